#pragma once

#include "ReportTestSupport.h"
#include "report/core/ComponentLookup.h"
#include "report/core/ReportMessages.h"
#include "report/core/TextMeasure.h"
#include "report/gui/TfrReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A whole report run as the print-preview command makes it, with the pages and the error
// messages kept instead of shown.
class KeptReport : public KeptPages, public report::ReportMessages {
public:
    void error(const std::string& text) override { errors.push_back(text); }

    // Loads the layout at `path` over `lookup`, builds it and hands the pages over.
    void run(const report::ComponentLookup& lookup, const std::string& path)
    {
        frReport1.setComponents(&lookup);
        frReport1.setMessages(this);
        frReport1.setPreviewShower(this);
        frReport1.setTextMeasure(&measure);
        ASSERT_TRUE(frReport1.LoadFromFile(path));
        ASSERT_TRUE(frReport1.PrepareReport());
        frReport1.ShowPreparedReport();
    }

    std::vector<std::string> errors;
    report::PlainTextMeasure measure;
    report::TfrReport frReport1;
};
