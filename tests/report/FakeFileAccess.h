#pragma once

#include "report/core/FileAccess.h"

#include <map>
#include <string>

// Files held in memory; a path can be made to fail reading or writing with a reason.
class FakeFileAccess : public report::FileAccess {
public:
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> readFailures;  // path -> reason
    std::map<std::string, std::string> writeFailures; // path -> reason

    bool isRegularFile(const std::string& path) override { return files.count(path) || readFailures.count(path); }
    std::string readAll(const std::string& path) override
    {
        if (const auto it = readFailures.find(path); it != readFailures.end())
            throw report::FileError(it->second);
        const auto it = files.find(path);
        if (it == files.end())
            throw report::FileError("No such file or directory");
        return it->second;
    }
    void writeWhole(const std::string& path, std::string_view bytes) override
    {
        if (const auto it = writeFailures.find(path); it != writeFailures.end())
            throw report::FileError(it->second);
        files[path] = std::string(bytes);
    }
};
