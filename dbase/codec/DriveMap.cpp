/*
 * Maps drive-letter paths onto a directory tree whose root comes from the QUILLMERE_DRIVES
 * environment variable or the user's home, and lists or finds .dbf tables in a folder. resolve()
 * folds the part after the drive into components and drops "." and "..", then walks down from
 * root(). At each step matchEntry() picks an existing entry that matches without letter case.
 * listTables() scans one folder, and findTable() searches what it returns.
 */
#include "DriveMap.h"

#include "base/AsciiCase.h"

#include "DbaseError.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace dbase {

namespace {

// The entry of dir whose name equals name without letter case; an exact match first.
std::string matchEntry(const fs::path& dir, const std::string& name)
{
    std::error_code ec;
    // An exact spelling is taken without scanning the directory.
    if (fs::exists(dir / name, ec))
        return name;
    const std::string want = base::lowerAscii(name);
    std::vector<std::string> found;
    // Any error, including an unreadable directory, ends the scan quietly; the name is then kept
    // as written.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (base::lowerAscii(entry) == want)
            found.push_back(std::move(entry));
    }
    if (found.empty())
        return name;
    // With several case variants, the smallest in byte order wins, so the choice does not depend
    // on directory order: of "Data" and "DATA", "DATA" is taken.
    return *std::min_element(found.begin(), found.end());
}

} // namespace

std::string DriveMap::root()
{
    // A set, non-empty QUILLMERE_DRIVES overrides everything else.
    if (const char* env = std::getenv("QUILLMERE_DRIVES"); env && *env)
        return env;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h)
        home = h;
    else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        home = pw->pw_dir;
    // When neither HOME nor the password entry gives a home, the result starts at "/.local/share".
    return home + "/.local/share/quillmere/drives";
}

std::string DriveMap::resolve(std::string_view windowsPath)
{
    // Only an ASCII letter followed by a colon counts as a drive.
    const bool drive = windowsPath.size() >= 2 && windowsPath[1] == ':' &&
                       ((windowsPath[0] >= 'A' && windowsPath[0] <= 'Z') || (windowsPath[0] >= 'a' && windowsPath[0] <= 'z'));
    if (!drive)
        throw DbaseError("'" + std::string(windowsPath) + "' is not a path on a drive (such as D:\\date)");

    std::vector<std::string> parts;
    std::string part;
    // A ".." never climbs above the drive: "D:\a\..\..\b" gives [a], then [], then still [], then
    // [b]. Empty components from doubled separators are skipped.
    auto flush = [&] {
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    };
    for (char c : windowsPath.substr(2)) {
        if (c == '\\' || c == '/')
            flush();
        else
            part.push_back(c);
    }
    // Takes in the last component, which has no separator after it.
    flush();

    fs::path path = root();
    // The drive letter is lowered first, so an entry named "d" is found by the exact-match
    // shortcut.
    path /= matchEntry(path, base::lowerAscii(windowsPath.substr(0, 1)));
    for (const std::string& p : parts)
        path /= matchEntry(path, p);
    return path.string();
}

std::vector<DriveMap::TableFile> DriveMap::listTables(const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> files; // file name, table name
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A name must be longer than four characters, so a file called just ".dbf" is skipped.
        if (name.size() <= 4 || base::lowerAscii(name.substr(name.size() - 4)) != ".dbf")
            continue;
        std::error_code fileEc;
        // Directories, and links that point at nothing, are skipped.
        if (!fs::is_regular_file(it->path(), fileEc)) // follows symbolic links
            continue;
        files.emplace_back(name, base::lowerAscii(name.substr(0, name.size() - 4)));
    }
    // Sorting by file name first lets the byte-smallest file win each table name at the check
    // below.
    std::sort(files.begin(), files.end());
    std::vector<TableFile> tables;
    for (const auto& [file, table] : files) {
        const std::string& name = table; // a lambda cannot capture a structured binding in clang 14
        if (std::any_of(tables.begin(), tables.end(), [&](const TableFile& t) { return t.name == name; }))
            continue;
        tables.push_back({table, (fs::path(folder) / file).string()});
    }
    // Sorts again because file order can differ from table order: "B.dbf" sorts before "a.dbf",
    // but table "a" comes before "b".
    std::sort(tables.begin(), tables.end(), [](const TableFile& a, const TableFile& b) { return a.name < b.name; });
    return tables;
}

std::string DriveMap::findTable(const std::string& folder, std::string_view name)
{
    // Rescans the folder on every call.
    const std::string want = base::lowerAscii(name);
    for (const TableFile& t : listTables(folder))
        if (t.name == want)
            return t.path;
    return {};
}

} // namespace dbase
