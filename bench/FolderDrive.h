#pragma once

#include <optional>
#include <string>

namespace bench {

// A drive map whose D:\date is the benchmark's folder, for the life of the object.
class FolderDrive {
public:
    explicit FolderDrive(const std::string& folder);
    ~FolderDrive();
    FolderDrive(const FolderDrive&) = delete;
    FolderDrive& operator=(const FolderDrive&) = delete;

private:
    std::string root_;
    std::optional<std::string> saved_;
};

} // namespace bench
