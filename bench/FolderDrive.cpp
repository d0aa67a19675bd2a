#include "FolderDrive.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace bench {

FolderDrive::FolderDrive(const std::string& folder)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmere-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a drive map in " + pattern);
    root_ = pattern;
    std::filesystem::create_directories(root_ + "/d");
    std::filesystem::create_directory_symlink(std::filesystem::absolute(folder), root_ + "/d/date");
    if (const char* old = std::getenv("QUILLMERE_DRIVES"))
        saved_ = old;
    ::setenv("QUILLMERE_DRIVES", root_.c_str(), 1);
}

FolderDrive::~FolderDrive()
{
    if (saved_)
        ::setenv("QUILLMERE_DRIVES", saved_->c_str(), 1);
    else
        ::unsetenv("QUILLMERE_DRIVES");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

} // namespace bench
