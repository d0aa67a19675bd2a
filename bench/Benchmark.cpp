/*
 * Holds the benchmark registry, which the static registration objects fill before main runs, and
 * the helpers the benchmarks share: printing one figure per line, reading a steady clock, and
 * finding a named table in the folder.
 */
#include "Benchmark.h"

#include "dbase/codec/DriveMap.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace bench {

namespace {
// A function-local static, so registrations made by other files' static initialisers find the
// registry built, whatever their order.
std::vector<Benchmark::Entry>& registry()
{
    static std::vector<Benchmark::Entry> entries;
    return entries;
}
} // namespace

void Benchmark::add(const char* name, Function function)
{
    auto& r = registry();
    r.push_back({name, function});
    // Sorted again on each add, so all() is in name order whatever order the files register in.
    std::sort(r.begin(), r.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
}

const std::vector<Benchmark::Entry>& Benchmark::all() { return registry(); }

void report(const std::string& name, double value, const std::string& unit)
{
    const double magnitude = std::fabs(value);
    // Decimals by size: 1234.6 prints as 1235, 3.14159 as 3.14 and 0.012345 as 0.0123.
    const int decimals = magnitude >= 100 ? 0 : magnitude >= 1 ? 2 : 4;
    // Always a '.', whatever LC_NUMERIC the run has: the lines are read by scripts.
    char number[64];
    const auto written = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, decimals);
    std::printf("%s: %.*s %s\n", name.c_str(), static_cast<int>(written.ptr - number), number, unit.c_str());
    std::fflush(stdout);
}

double now()
{
    // Counted from the clock's own epoch, so only differences of two calls mean anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string tablePath(const Context& context, const std::string& name)
{
    std::string path = dbase::DriveMap::findTable(context.folder, name);
    // An empty path from findTable means that the folder has no such table.
    if (path.empty())
        throw std::runtime_error("no table " + name + " in " + context.folder +
                                 " (write the large tables with: quillmere-sample FOLDER --rows 1000000)");
    return path;
}

} // namespace bench
