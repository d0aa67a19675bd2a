#pragma once

#include "report/ComponentLookup.h"
#include "report/Layout.h"
#include "report/PreparedReport.h"
#include "report/PreviewShower.h"

#include <string>
#include <vector>

// A layout read from the body of a <report> element; the test fails when it does not read.
report::Layout layoutOf(const std::string& body);

// The shown texts of a prepared page's text commands, in drawing order.
std::vector<std::string> textsOn(const report::PreparedReport& pages, int page);

// A text command's box on a prepared page, found by its text.
report::RectMm boxOf(const report::PreparedReport& pages, int page, const std::string& text);

// The window's components as the report looks them up: by name, letter case ignored.
class ComponentList : public report::ComponentLookup {
public:
    ComponentList(std::vector<db::Query*> queries, std::vector<report::TfrDBDataSet*> dataSets)
        : queries_(std::move(queries)), dataSets_(std::move(dataSets))
    {
    }
    db::Query* query(std::string_view name) const override;
    report::TfrDBDataSet* dataSet(std::string_view name) const override;

private:
    std::vector<db::Query*> queries_;
    std::vector<report::TfrDBDataSet*> dataSets_;
};

// A preview that keeps the pages it is handed and counts the showings.
class KeptPages : public report::PreviewShower {
public:
    void show(report::PreparedReport shown, const report::TfrReport&) override
    {
        ++shows;
        pages = std::move(shown);
    }
    int shows = 0;
    report::PreparedReport pages;
};
