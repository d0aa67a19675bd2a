#pragma once

#include "TempDrives.h"

#include <string>

namespace bench {

// A drive map whose D:\date is the benchmark's folder, for the life of the object.
class FolderDrive {
public:
    explicit FolderDrive(const std::string& folder);

private:
    testsupport::TempDrives drives_;
};

} // namespace bench
