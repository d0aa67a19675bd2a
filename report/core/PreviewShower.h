#pragma once

namespace report {

class PreparedReport;
class TfrReport;

// Shows prepared pages to the user (the preview window); takes them over.
class PreviewShower {
public:
    virtual void show(PreparedReport pages, const TfrReport& report) = 0;
    virtual ~PreviewShower() = default;
};

} // namespace report
