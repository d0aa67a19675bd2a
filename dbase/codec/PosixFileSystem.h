#pragma once

#include "FileSystem.h"

namespace dbase {

// Files of the local disk, opened with POSIX calls.
class PosixFileSystem : public FileSystem {
public:
    std::unique_ptr<FileIo> open(const std::string& path, Mode mode) override;
    bool exists(const std::string& path) override;
};

} // namespace dbase
