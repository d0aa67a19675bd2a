// Feeds arbitrary bytes to the preview as a prepared-report file (".frp"), then finds text in it,
// paints its first pages and saves it again. Half the inputs get a correct checksum appended, so
// that damage inside the file reaches the reader past the checksum. A file that loads must save
// to the same bytes (one of an earlier version: to bytes that load and save to themselves);
// every refusal must be a ReportError.
#include "report/core/PreparedReport.h"
#include "report/core/ReportError.h"
#include "report/gui/PagePainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((crc >> (8 * i)) & 0xFF);
    }
    report::PreparedReport pages;
    try {
        pages = report::PreparedReport::fromBytes(bytes, "fuzz.frp");
    } catch (const report::ReportError&) {
        return 0;
    }
    const std::string saved = pages.toBytes();
    if (saved != bytes && report::PreparedReport::fromBytes(saved, "saved.frp").toBytes() != saved)
        std::abort();
    if (saved != bytes && bytes[8] == saved[8])
        std::abort(); // a file of the current version changed on saving
    (void)pages.find("a", {}, false);
    (void)pages.find("钢", {pages.pageCount() / 2, 1, 1}, true);
    for (int p = 0; p < std::min(pages.pageCount(), 2); ++p) {
        const report::PageSize size = pages.pageSize(p);
        QImage image(static_cast<int>(std::min(size.widthMm, 300.0)), static_cast<int>(std::min(size.heightMm, 300.0)),
                     QImage::Format_RGB32);
        QPainter painter(&image);
        report::PagePainter::paint(pages, p, painter, 1.0);
    }
    return 0;
}
