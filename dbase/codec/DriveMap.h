#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dbase {

// Finds drive-letter paths on a system without drive letters. The drive map is a directory
// ($QUILLMERE_DRIVES, else ~/.local/share/quillmere/drives) with one entry per drive letter, a
// directory or a symbolic link: D:\date is <drives>/d/date. Folder and file names match without
// regard to letter case.
class DriveMap {
public:
    // The drive map's directory.
    static std::string root();

    // X:\rest (or X:/rest) -> <root>/x/rest, each component taken as the entry that matches it
    // without letter case; a component with no such entry is kept as written, so the caller
    // finds the path missing. Throws DbaseError for a path that does not start with a drive.
    static std::string resolve(std::string_view windowsPath);

    struct TableFile {
        std::string name; // the file's base name in lower case: SB_TSJH.DBF is sb_tsjh
        std::string path;
    };
    // The .dbf files of a folder (any letter case of the extension), sorted by table name; of two
    // files with the same table name, the first in byte order of the file names wins.
    static std::vector<TableFile> listTables(const std::string& folder);

    // The file of one table in a folder, its name matched without letter case; empty when absent.
    static std::string findTable(const std::string& folder, std::string_view name);
};

} // namespace dbase
