#pragma once

#include "FileIo.h"

#include <memory>
#include <string>

namespace dbase {

// Opens files; the codec reaches the disk only through this, so tests can inject faults.
class FileSystem {
public:
    enum class Mode {
        Read,      // an existing file, read only
        ReadWrite, // an existing file
        Create,    // a new file, or an existing one emptied
    };

    virtual ~FileSystem() = default;

    // Throws DbaseError naming the file when it cannot be opened.
    virtual std::unique_ptr<FileIo> open(const std::string& path, Mode mode) = 0;
    virtual bool exists(const std::string& path) = 0;

    // The process's real file system.
    static FileSystem& real();
};

} // namespace dbase
