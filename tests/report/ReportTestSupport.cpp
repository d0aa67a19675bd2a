/*
 * Helpers for the report tests. They read a layout body wrapped in a version 25 report element,
 * pick shown texts or a text's box off a prepared page, and make numbered rows.
 */
#include "ReportTestSupport.h"

#include "MemoryDataSet.h"

#include "report/core/LayoutReader.h"

#include <gtest/gtest.h>

report::Layout layoutOf(const std::string& body)
{
    auto result = report::LayoutReader::read("<report version=\"25\">" + body + "</report>");
    EXPECT_EQ(result.outcome, report::LayoutReader::Outcome::Read) << result.fault;
    return std::move(result.layout);
}

std::vector<std::string> textsOn(const report::PreparedReport& pages, int page)
{
    std::vector<std::string> texts;
    for (const auto& c : pages.page(page).commands)
        if (c.kind == report::CommandKind::Text)
            texts.push_back(pages.shownText(c));
    return texts;
}

report::RectMm boxOf(const report::PreparedReport& pages, int page, const std::string& text)
{
    for (const auto& c : pages.page(page).commands)
        if (c.kind == report::CommandKind::Text && pages.shownText(c) == text)
            return c.rect;
    // A non-fatal failure, so the caller gets an empty box and the test goes on.
    ADD_FAILURE() << "no text \"" << text << "\" on page " << page;
    return {};
}

std::vector<MemoryDataSet::Row> numberedRows(int count)
{
    std::vector<MemoryDataSet::Row> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({{"NAME", report::Value::ofText("row " + std::to_string(i))}, {"QTY", report::Value::ofNumber(i)}});
    return rows;
}
