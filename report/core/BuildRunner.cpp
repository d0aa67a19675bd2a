/*
 * Runs a build to its end by calling buildNextPage() until it returns false.
 */
#include "BuildRunner.h"

namespace report {

bool LoopBuildRunner::run(const std::string&, ReportBuild& build)
{
    while (build.buildNextPage()) {
    }
    return true;
}

} // namespace report
