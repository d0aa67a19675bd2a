#include "ReportTestSupport.h"

#include "MemoryDataSet.h"

#include "report/LayoutReader.h"
#include "report/TfrDBDataSet.h"

#include "db/Query.h"
#include "dbase/AsciiCase.h"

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

db::Query* ComponentList::query(std::string_view name) const
{
    for (db::Query* q : queries_)
        if (dbase::equalNoCase(q->name(), name))
            return q;
    return nullptr;
}

report::TfrDBDataSet* ComponentList::dataSet(std::string_view name) const
{
    for (report::TfrDBDataSet* d : dataSets_)
        if (dbase::equalNoCase(d->name(), name))
            return d;
    return nullptr;
}
