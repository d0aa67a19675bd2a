// Feeds arbitrary bytes to the report as its layout file "look.frf", then builds what loaded over
// small data sets held in memory and paints its first pages. Every failure while building must be
// a ReportError, and what was built must save and load back; anything else (a crash, a sanitizer
// report, a hang, an exception of another kind) is a finding.
#include "tests/report/MemoryDataSet.h"

#include "report/core/BandEngine.h"
#include "report/core/LayoutReader.h"
#include "report/core/LayoutWriter.h"
#include "report/core/PreparedReport.h"
#include "report/core/ReportError.h"
#include "report/core/TextMeasure.h"
#include "report/gui/PagePainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr int kMaxPages = 12;

std::vector<MemoryDataSet::Row> rows(int count)
{
    std::vector<MemoryDataSet::Row> out;
    for (int i = 0; i < count; ++i)
        out.push_back({{"CMNAME", report::Value::ofText("钢管" + std::to_string(i))},
                       {"QNT", report::Value::ofNumber(i * 1.5)},
                       {"LJ_DATE", report::Value::ofDate({2003, 5, 1 + i % 28})},
                       {"Thj", report::Value::ofNumber(300.75)}});
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    report::LayoutReader::Result result = report::LayoutReader::read(bytes);
    if (result.outcome != report::LayoutReader::Outcome::Read)
        return 0;
    // What was read writes back and reads the same.
    const std::string written = report::LayoutWriter::write(result.layout);
    const auto again = report::LayoutReader::read(written);
    if (again.outcome != report::LayoutReader::Outcome::Read || report::LayoutWriter::write(again.layout) != written)
        std::abort();

    MemoryNames names;
    for (const char* name : {"frDBDataSet1", "frDBDataSet2", "ADOQuery1", "ADOQuery2"})
        names.add(name, rows(name[0] == 'f' && name[11] == '1' ? 1 : 30), {"CMNAME", "QNT"});
    static const report::PlainTextMeasure measure;
    report::PreparedReport pages;
    try {
        report::BandEngine engine(result.layout, names, measure, pages);
        while (engine.pagesBuilt() < kMaxPages && engine.buildNextPage()) {
        }
    } catch (const report::ReportError&) {
        return 0;
    }
    // What was built is saved and loads back.
    try {
        (void)report::PreparedReport::fromBytes(pages.toBytes(), "fuzz.frp");
    } catch (const report::ReportError&) {
        std::abort();
    }
    for (int p = 0; p < std::min(pages.pageCount(), 2); ++p) {
        const report::PageSize size = pages.pageSize(p);
        QImage image(static_cast<int>(std::min(size.widthMm, 400.0)), static_cast<int>(std::min(size.heightMm, 400.0)),
                     QImage::Format_RGB32);
        QPainter painter(&image);
        report::PagePainter::paint(pages, p, painter, 1.0);
    }
    return 0;
}
