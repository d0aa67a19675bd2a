#pragma once

// The benchmark registry. Each benchmark is a function in its own source file, registered by
// name, that measures something on the tables of the folder it is given and prints its figures:
//
//   QUILLMERE_BENCHMARK(dbf_decode)
//   {
//       ...
//       bench::report("dbf_decode_rows", rowsPerSecond, "rows/s");
//   }
//
// quillmere-bench FOLDER [name-filter] runs every benchmark whose name holds the filter.

#include <string>
#include <vector>

namespace bench {

struct Context {
    std::string folder; // the folder of tables the benchmarks run on
};

using Function = void (*)(const Context&);

class Benchmark {
public:
    struct Entry {
        std::string name;
        Function function;
    };

    static void add(const char* name, Function function);
    static const std::vector<Entry>& all(); // sorted by name
};

// Prints one figure: "name: value unit".
void report(const std::string& name, double value, const std::string& unit);

// Seconds on a steady clock, for timing.
double now();

// The path of the table `name` of the benchmarks' folder; throws, saying how to write the
// large tables, when the folder has none.
std::string tablePath(const Context& context, const std::string& name);

struct Registration {
    Registration(const char* name, Function function) { Benchmark::add(name, function); }
};

} // namespace bench

#define QUILLMERE_BENCHMARK(name)                                                                 \
    static void name(const ::bench::Context&);                                                   \
    static const ::bench::Registration name##_registration(#name, name);                         \
    static void name([[maybe_unused]] const ::bench::Context& context)
