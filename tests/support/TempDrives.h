#pragma once

#include "dbase/codec/DbfField.h"
#include "dbase/codec/DbfValue.h"

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// One row to write: the values in field order (fewer values leave the other fields blank).
// Text is UTF-8, numbers are double, dates DbfDate, NULL is std::monostate{} (or DbfValue{}).
using Row = std::vector<dbase::DbfValue>;

// A temporary drive map for one test.
//
//   testsupport::TempDrives drives;                 // QUILLMERE_DRIVES now points at it
//   drives.writePurchase({{"LD001", dbase::DbfDate{2003, 5, 7}, "钢管", "吨", 1.5, 300.75}});
//   drives.writeSales({});                          // an empty sales table
//   // D:\date is drives.dateDir(); connect with the program's connection string as usual.
//
// The constructor makes a fresh directory <tmp>/quillmere-drives-XXXXXX holding d/date and sets
// QUILLMERE_DRIVES to it; the destructor removes the directory and puts QUILLMERE_DRIVES back as
// it was. Tables are written in GBK through the codec, so they are real .dbf files.
// Throws (std::runtime_error or dbase::DbaseError) when something cannot be written.
class TempDrives {
public:
    TempDrives();
    ~TempDrives();
    TempDrives(const TempDrives&) = delete;
    TempDrives& operator=(const TempDrives&) = delete;

    const std::string& root() const { return root_; } // the drive map directory
    std::string dateDir() const;                      // <root>/d/date, where D:\date leads

    // Write <dateDir>/sb_tsjh.dbf or sb_tssb.dbf (replacing it) with the sample database's
    // fields (SampleDatabase::purchaseFields(), salesFields()) and return its path.
    std::string writePurchase(const std::vector<Row>& rows);
    std::string writeSales(const std::vector<Row>& rows);

    // Writes any table into dateDir(). fileName is "name" (".dbf" is added) or a full file name
    // in any letter case ("SB_TSJH.DBF"). Returns the file's path.
    std::string writeTable(const std::string& fileName, const std::vector<dbase::DbfField>& fields,
                           const std::vector<Row>& rows, int codePage = 936);

    // Writes a table at any path (for tables outside the drive map).
    static void writeTableAt(const std::string& path, const std::vector<dbase::DbfField>& fields,
                             const std::vector<Row>& rows, int codePage = 936);

private:
    std::string root_;
    std::optional<std::string> savedDrives_;
};

// Field descriptor shorthand: field("AMT", 'N', 14, 2).
dbase::DbfField field(const std::string& name, char type, int length, int decimals = 0);

} // namespace testsupport
