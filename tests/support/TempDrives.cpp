/*
 * Gives each test a private temporary directory, points QUILLMERE_DRIVES at it and writes dBASE
 * tables into its d/date folder. Every write helper ends in writeTableAt, so all tables go through
 * the same SampleDatabase call. The destructor restores the variable and deletes the directory.
 */
#include "TempDrives.h"

#include "sample/SampleDatabase.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

TempDrives::TempDrives()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmere-drives-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX inside pattern itself, so afterwards pattern holds the
    // real directory name.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary drive map in " + pattern);
    root_ = pattern;
    // The date folder must exist before any table is written into it.
    std::filesystem::create_directories(dateDir());
    // Keeping the old value in an optional lets the destructor tell "was set" from "was unset".
    if (const char* old = std::getenv("QUILLMERE_DRIVES"))
        savedDrives_ = old;
    ::setenv("QUILLMERE_DRIVES", root_.c_str(), 1);
}

TempDrives::~TempDrives()
{
    if (savedDrives_)
        ::setenv("QUILLMERE_DRIVES", savedDrives_->c_str(), 1);
    else
        ::unsetenv("QUILLMERE_DRIVES");
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::string TempDrives::dateDir() const { return root_ + "/d/date"; }

dbase::DbfField field(const std::string& name, char type, int length, int decimals)
{
    dbase::DbfField f;
    f.name = name;
    f.type = type;
    // Length and decimals are each stored in one byte.
    f.length = static_cast<std::uint8_t>(length);
    f.decimals = static_cast<std::uint8_t>(decimals);
    return f;
}

std::string TempDrives::writePurchase(const std::vector<Row>& rows)
{
    return writeTable("sb_tsjh", SampleDatabase::purchaseFields(), rows);
}

std::string TempDrives::writeSales(const std::vector<Row>& rows)
{
    return writeTable("sb_tssb", SampleDatabase::salesFields(), rows);
}

std::string TempDrives::writeTable(const std::string& fileName, const std::vector<dbase::DbfField>& fields,
                                   const std::vector<Row>& rows, int codePage)
{
    std::string name = fileName;
    // Only a name with no dot gets ".dbf": "t" becomes t.dbf, while "EXTRA.DBF" is kept exactly as
    // given.
    if (name.find('.') == std::string::npos)
        name += ".dbf";
    const std::string path = dateDir() + "/" + name;
    writeTableAt(path, fields, rows, codePage);
    return path;
}

void TempDrives::writeTableAt(const std::string& path, const std::vector<dbase::DbfField>& fields,
                              const std::vector<Row>& rows, int codePage)
{
    SampleDatabase::writeTable(path, fields, rows, codePage);
}

} // namespace testsupport
