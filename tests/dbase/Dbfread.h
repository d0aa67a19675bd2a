#pragma once

// Runs tests/dbase/dbf_crosscheck.py with Debian's /usr/bin/python3, whose python3-dbf and
// python3-dbfread share no code with ours. Values travel in the script's notation: N (NULL),
// S:text, F:number, D:YYYY-MM-DD, B:True/False.

#include "dbase/codec/DbfValue.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace dbftest {

inline const char* const kPython = "/usr/bin/python3";

inline std::string crossCheckScript() { return std::string(QUILLMERE_TEST_SOURCE_DIR) + "/dbf_crosscheck.py"; }

// Runs the helper script; returns its exit code and fills out with its output.
inline int runPython(const std::string& args, std::string* out = nullptr)
{
    const std::string cmd = std::string(kPython) + " '" + crossCheckScript() + "' " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    std::string text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    const int status = ::pclose(p);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool havePythonModule(const char* module)
{
    std::ifstream probe(kPython);
    return probe.good() && runPython(std::string("check ") + module) == 0;
}

// One value in the script's notation.
inline std::string show(const dbase::DbfValue& v)
{
    if (dbase::isNull(v))
        return "N";
    if (auto s = std::get_if<std::string>(&v))
        return "S:" + *s;
    if (auto d = std::get_if<double>(&v)) {
        std::ostringstream o;
        o.precision(17);
        o << *d;
        return "F:" + o.str();
    }
    if (auto d = std::get_if<dbase::DbfDate>(&v)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d->year, d->month, d->day);
        return std::string("D:") + buf;
    }
    return std::get<bool>(v) ? "B:True" : "B:False";
}

inline dbase::DbfValue parse(const std::string& s)
{
    if (s == "N")
        return {};
    const std::string body = s.substr(2);
    switch (s[0]) {
    case 'S': return body;
    case 'F': return std::strtod(body.c_str(), nullptr);
    case 'D':
        return dbase::DbfDate{std::stoi(body.substr(0, 4)), std::stoi(body.substr(5, 2)), std::stoi(body.substr(8, 2))};
    default: return body == "True";
    }
}

// The rows python3-dbfread shows for a table, each value as show() gives it: the same notation
// for numbers as ours, so rows compare as they are. Fills log with the script's output on failure.
inline bool dbfreadRows(const std::string& path, std::vector<std::vector<std::string>>& rows, std::string& log)
{
    rows.clear();
    if (runPython("read '" + path + "'", &log) != 0)
        return false;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> row;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t'))
            row.push_back(show(parse(cell)));
        rows.push_back(std::move(row));
    }
    return true;
}

inline std::vector<std::vector<std::string>> shown(const std::vector<std::vector<dbase::DbfValue>>& rows)
{
    std::vector<std::vector<std::string>> out;
    for (const auto& row : rows) {
        out.emplace_back();
        for (const auto& v : row)
            out.back().push_back(show(v));
    }
    return out;
}

} // namespace dbftest
