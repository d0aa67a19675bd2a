#pragma once

#include <functional>
#include <string>

namespace report {

// Thrown out of a build whose cancel check said stop; the pages built so far are abandoned.
struct BuildCancelled {};

// A build in progress, driven one page at a time.
class ReportBuild {
public:
    virtual bool buildNextPage() = 0; // false once the report is complete; throws BuildError
    virtual int pagesBuilt() const = 0;
    // Asked now and then while a page is built, so a long page can be stopped too: true throws
    // BuildCancelled out of buildNextPage(). None by default.
    virtual void setCancelCheck(std::function<bool()> check) { (void)check; }
    virtual ~ReportBuild() = default;
};

// Drives a build to its end. The report's progress window is one; the plain loop below serves
// when no window is wanted.
class BuildRunner {
public:
    // False when the user cancelled. Build errors propagate out of run() after the runner has
    // closed itself.
    virtual bool run(const std::string& title, ReportBuild& build) = 0;
    virtual ~BuildRunner() = default;
};

// Builds every page at once, with no window; never cancels.
class LoopBuildRunner : public BuildRunner {
public:
    bool run(const std::string& title, ReportBuild& build) override;
};

} // namespace report
