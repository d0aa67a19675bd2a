// quillmere-bench FOLDER [name-filter]: runs the registered benchmarks on the tables of FOLDER.

#include "Benchmark.h"
#include "OffscreenApplication.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    // A wrong argument count prints the usage and every registered name, then exits with 2.
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: quillmere-bench FOLDER [name-filter]\nbenchmarks:\n");
        for (const auto& b : bench::Benchmark::all())
            std::fprintf(stderr, "  %s\n", b.name.c_str());
        return 2;
    }
    const bench::Context context{argv[1]};
    // An empty filter is found in every name, so without a filter all benchmarks run.
    const std::string filter = argc == 3 ? argv[2] : "";
    int failures = 0, run = 0;
    for (const auto& b : bench::Benchmark::all()) {
        if (b.name.find(filter) == std::string::npos)
            continue;
        ++run;
        // A throwing benchmark is reported and counted, and the ones after it still run.
        try {
            b.function(context);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s failed: %s\n", b.name.c_str(), e.what());
            ++failures;
        }
    }
    bench::releaseApplication();
    // A filter that matches nothing is a usage error (2), not success; any failure gives 1.
    if (run == 0) {
        std::fprintf(stderr, "no benchmark matches '%s'\n", filter.c_str());
        return 2;
    }
    return failures ? 1 : 0;
}
