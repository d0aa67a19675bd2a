// Printing the prepared pages: through QPrinter into a PDF file, read back with pdftotext.
#include "PreviewFakes.h"

#include "report/gui/PreviewWindow.h"
#include "report/gui/TfrReport.h"

#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using previewtest::FakeDialogs;
using previewtest::FakeMessages;

namespace {

// The text of each page of a PDF file.
QStringList pdfPages(const QString& path)
{
    // With "-layout" and "-" as the output name, pdftotext writes the text to standard output and
    // separates pages with form feeds.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // On a timeout or a non-zero exit, the result is a single line carrying the error output, so
    // the failed comparison shows why.
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {QStringLiteral("pdftotext failed: ") + QString::fromUtf8(pdftotext.readAllStandardError())};
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\f'));
    // A form feed after the last page leaves an empty last piece, which is dropped so the count
    // matches the number of pages.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.pop_back();
    // simplified() folds line breaks and runs of spaces into single spaces, so the lines "Page 1"
    // and "steel" become "Page 1 steel".
    for (QString& page : pages)
        page = page.simplified();
    return pages;
}

// The page sizes of a PDF file in points, as pdfinfo gives them.
QStringList pdfPageSizes(const QString& path, int pages)
{
    // "-f 1 -l N" asks pdfinfo for a size line for each of the first N pages, not just the first
    // one.
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"),
                  {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QString::number(pages), path});
    pdfinfo.waitForFinished(60000);
    QStringList sizes;
    for (const QString& line : QString::fromUtf8(pdfinfo.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Page")) && line.contains(QLatin1String("size:")))
            sizes << line.section(QLatin1Char(':'), 1).section(QLatin1String("pts"), 0, 0).simplified();
    return sizes;
}

class PrintTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FakeDialogs dialogs;
    FakeMessages messages;
    // `pdf` is initialised from `dir`, which is declared first and so is constructed first.
    QString pdf = dir.filePath("out.pdf");

    // Opens a preview of `pages` and prints it; `choose` sets the dialog's choices.
    void print(report::PreparedReport pages, const std::function<void(QPrinter&)>& choose = {})
    {
        // onPrint receives the printer the dialog would configure. It sends the output to the PDF,
        // applies the test's choices and returns true so the print goes ahead.
        dialogs.onPrint = [this, choose](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            if (choose)
                choose(printer);
            return true;
        };
        report::PreviewWindow::Settings settings;
        settings.buttons = report::pbPrint;
        // The window is never shown, so printing runs straight from the button click, with no
        // window on screen.
        report::PreviewWindow window(std::move(pages), settings, dialogs, messages);
        window.printButton()->click();
        EXPECT_EQ(window.pages().pageCount() > 0, true) << "the pages stay in the preview";
    }
};

TEST_F(PrintTest, PrintsEachPreparedPageWithItsTexts)
{
    print(previewtest::pages(3, [](int page) {
        return std::vector<std::string>{"Page " + std::to_string(page + 1), page == 1 ? "批次 钢管" : "steel"};
    }));
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_EQ(pdfPages(pdf), (QStringList{"Page 1 steel", "Page 2 批次 钢管", "Page 3 steel"}));
    // A4 in points is 210/25.4 × 72 ≈ 595.3 by 297/25.4 × 72 ≈ 841.9, which pdfinfo shows as "595
    // x 842".
    EXPECT_EQ(pdfPageSizes(pdf, 1), (QStringList{"595 x 842"})) << "A4, as prepared";
}

struct RangeCase {
    const char* name;
    bool range;
    int from, to;
    int copies;
    bool collate;
    QStringList printed;
};

class PrintRanges : public PrintTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PrintRanges, FollowThePrintDialogsChoices)
{
    const RangeCase& c = GetParam();
    print(previewtest::numberedPages(3), [&c](QPrinter& printer) {
        if (c.range) {
            // The page range is one-based, as QPrinter's from and to pages are, so from 2 to 3
            // prints the second and third pages.
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(c.from, c.to);
        }
        printer.setCopyCount(c.copies);
        printer.setCollateCopies(c.collate);
    });
    EXPECT_TRUE(messages.errors.empty());
    EXPECT_EQ(pdfPages(pdf), c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, PrintRanges,
    ::testing::Values(
        RangeCase{"AllPages", false, 0, 0, 1, true, {"Page 1", "Page 2", "Page 3"}},
        RangeCase{"PageRange", true, 2, 3, 1, true, {"Page 2", "Page 3"}},
        RangeCase{"OnePage", true, 2, 2, 1, true, {"Page 2"}},
        RangeCase{"CollatedCopies", true, 1, 2, 2, true, {"Page 1", "Page 2", "Page 1", "Page 2"}},
        RangeCase{"UncollatedCopies", true, 1, 2, 2, false, {"Page 1", "Page 1", "Page 2", "Page 2"}}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(PrintTest, GivesEachPagePaperOfItsOwnSize)
{
    report::PreparedReport pages;
    // One style is added before any page, and every text command refers to it by the index
    // addStyle() returns.
    const int style = pages.addStyle({});
    for (const report::PageSize size : {report::PageSize{210, 297}, report::PageSize{297, 210}, report::PageSize{100, 50}}) {
        report::PageContent page;
        page.size = size;
        report::DrawCommand text;
        text.rect = {10, 10, 80, 10};
        text.style = style;
        text.text = "W" + std::to_string(int(size.widthMm));
        page.commands.push_back(text);
        pages.addPage(page);
    }
    // finish() is called after the last addPage(), before the pages are handed to print().
    pages.finish();
    print(std::move(pages));
    EXPECT_EQ(pdfPages(pdf), (QStringList{"W210", "W297", "W100"}));
    // Each page gets paper of its own size: 297 by 210 mm becomes "842 x 595", and 100 by 50 mm
    // gives 283.5 by 141.7 points, shown as "283 x 142".
    EXPECT_EQ(pdfPageSizes(pdf, 3), (QStringList{"595 x 842", "842 x 595", "283 x 142"}));
}

} // namespace
