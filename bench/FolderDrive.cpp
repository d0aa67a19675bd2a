#include "FolderDrive.h"

#include <filesystem>

namespace bench {

FolderDrive::FolderDrive(const std::string& folder)
{
    // The temporary map's empty date folder gives way to a link to the tables.
    std::filesystem::remove(drives_.dateDir());
    std::filesystem::create_directory_symlink(std::filesystem::absolute(folder), drives_.dateDir());
}

} // namespace bench
