#pragma once

#include "report/core/Layout.h"
#include "report/core/PreparedReport.h"
#include "report/core/PreviewShower.h"

#include <string>
#include <vector>

// A layout read from the body of a <report> element; the test fails when it does not read.
report::Layout layoutOf(const std::string& body);

// The shown texts of a prepared page's text commands, in drawing order.
std::vector<std::string> textsOn(const report::PreparedReport& pages, int page);

// A text command's box on a prepared page, found by its text.
report::RectMm boxOf(const report::PreparedReport& pages, int page, const std::string& text);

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
