#pragma once

#include <sqlite3.h>

namespace dbase {

// The SQLite module "dbf": each virtual table of it is one .dbf file of the folder. Its entry
// points turn exceptions into SQLite error codes and messages.
class DbfModule {
public:
    static const char* name() { return "dbf"; }
    static const sqlite3_module& module();
};

} // namespace dbase
