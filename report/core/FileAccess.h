#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace report {

// The failure of a file operation; what() is the system's reason ("Permission denied").
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The files the report reads and writes go through here, so tests can make a read or a write fail.
class FileAccess {
public:
    virtual bool isRegularFile(const std::string& path) = 0; // a directory is no file
    virtual std::string readAll(const std::string& path) = 0; // throws FileError
    // The whole file or nothing: written beside it and renamed into place. Throws FileError.
    virtual void writeWhole(const std::string& path, std::string_view bytes) = 0;
    virtual ~FileAccess() = default;

    static FileAccess& system(); // the real file system
};

} // namespace report
