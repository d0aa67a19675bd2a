/*
 * Builds prepared reports for the preview tests and gives the two FakeDialogs answers that are not
 * written inline. pages() puts every line in one 12-point style, numberedPages() asks it for a
 * single "Page N" line per page, askFind hands out the queued find requests first in, first out,
 * and choosePrinter records what the printer proposed before handing the decision to onPrint.
 */
#include "PreviewFakes.h"

#include <QPrinter>

namespace previewtest {

report::PreparedReport pages(int count, const std::function<std::vector<std::string>(int page)>& lines)
{
    report::PreparedReport prepared;
    report::DrawStyle style;
    style.fontSizePt = 12;
    const int styleIndex = prepared.addStyle(style);
    for (int page = 0; page < count; ++page) {
        report::PageContent content;
        // Lines start 20 units down and are 8 units tall at a 10-unit pitch, so the third line's
        // top is at 40.
        double y = 20;
        for (const std::string& line : lines(page)) {
            report::DrawCommand command;
            command.rect = {20, y, 170, 8};
            command.style = styleIndex;
            command.text = line;
            content.commands.push_back(command);
            y += 10;
        }
        prepared.addPage(content);
    }
    prepared.finish();
    return prepared;
}

report::PreparedReport numberedPages(int count)
{
    return pages(count, [](int page) { return std::vector<std::string>{"Page " + std::to_string(page + 1)}; });
}

std::optional<report::FindRequest> FakeDialogs::askFind(QWidget*, const report::FindRequest&)
{
    if (finds.empty())
        return std::nullopt;
    report::FindRequest next = finds.front();
    // Each request is removed as it is given, so a queue of two answers two finds and cancels the
    // third.
    finds.erase(finds.begin());
    return next;
}

bool FakeDialogs::choosePrinter(QPrinter& printer, QWidget*)
{
    ++printDialogs;
    // Copies and collation are read before onPrint runs, so the test sees what the preview
    // proposed, not what the handler changed.
    proposedCopies = printer.copyCount();
    proposedCollate = printer.collateCopies();
    return onPrint ? onPrint(printer) : false;
}

} // namespace previewtest
