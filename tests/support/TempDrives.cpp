#include "TempDrives.h"

#include "dbase/DbfTable.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testsupport {

TempDrives::TempDrives()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmere-drives-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary drive map in " + pattern);
    root_ = pattern;
    std::filesystem::create_directories(dateDir());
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
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::string TempDrives::dateDir() const { return root_ + "/d/date"; }

dbase::DbfField field(const std::string& name, char type, int length, int decimals)
{
    dbase::DbfField f;
    f.name = name;
    f.type = type;
    f.length = static_cast<std::uint8_t>(length);
    f.decimals = static_cast<std::uint8_t>(decimals);
    return f;
}

std::vector<dbase::DbfField> TempDrives::purchaseFields()
{
    return {field("LDLP_NO", 'C', 10), field("KPDATE", 'D', 8), field("CMNAME", 'C', 20),
            field("CMUNIT", 'C', 8), field("QNT", 'N', 12, 3), field("AMT", 'N', 14, 2)};
}

std::vector<dbase::DbfField> TempDrives::salesFields()
{
    return {field("LDLP_NO", 'C', 10), field("LJ_DATE", 'D', 8), field("USD_AMT", 'N', 14, 2),
            field("CMNAME", 'C', 20), field("CMUNIT", 'C', 8), field("QNT", 'N', 12, 3),
            field("SB_NO", 'C', 4)};
}

std::string TempDrives::writePurchase(const std::vector<Row>& rows)
{
    return writeTable("sb_tsjh", purchaseFields(), rows);
}

std::string TempDrives::writeSales(const std::vector<Row>& rows)
{
    return writeTable("sb_tssb", salesFields(), rows);
}

std::string TempDrives::writeTable(const std::string& fileName, const std::vector<dbase::DbfField>& fields,
                                   const std::vector<Row>& rows, int codePage)
{
    std::string name = fileName;
    if (name.find('.') == std::string::npos)
        name += ".dbf";
    const std::string path = dateDir() + "/" + name;
    writeTableAt(path, fields, rows, codePage);
    return path;
}

void TempDrives::writeTableAt(const std::string& path, const std::vector<dbase::DbfField>& fields,
                              const std::vector<Row>& rows, int codePage)
{
    dbase::DbfTable::create(path, fields, codePage);
    auto table = dbase::DbfTable::open(path);
    // Every record encoded first, then one append for them all.
    const std::size_t length = table->recordLength();
    std::vector<std::uint8_t> records(rows.size() * length, ' ');
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].size() > fields.size())
            throw std::runtime_error("a row of " + path + " has more values than the table has fields");
        for (std::size_t i = 0; i < rows[r].size(); ++i)
            table->encode(i, rows[r][i], records.data() + r * length);
    }
    auto writer = table->beginWrite();
    writer->appendEncoded(records.data(), static_cast<std::uint32_t>(rows.size()));
    writer->commit();
}

} // namespace testsupport
