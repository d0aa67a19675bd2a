#pragma once

#include "report/core/Layout.h"

#include <string>

// The sample report layout "look.frf": the batch total in the title, the batch's sales rows as a
// listing with its column titles on every page, page N of M in the footer, and a summary with
// the count of rows and the sum of USD_AMT.
class SampleLayout {
public:
    static report::Layout layout();
    static void write(const std::string& folder); // <folder>/look.frf; throws report::ReportError
};
