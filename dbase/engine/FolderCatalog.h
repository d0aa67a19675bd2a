#pragma once

#include "dbase/codec/DbfField.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace dbase {

class DbfTable;

// The tables of the database folder as the connection knows them: every .dbf file is a virtual
// table in the temp schema, named after the file's base name. refresh() looks at the folder
// again and creates, replaces or drops tables so that the schema matches the files.
class FolderCatalog {
public:
    struct Table {
        std::string name;  // as the schema names it
        std::string path;
        std::vector<DbfField> fields; // as declared to SQLite
        std::string declaration;      // CREATE TABLE text given to sqlite3_declare_vtab
    };

    FolderCatalog(sqlite3* db, std::string folder);

    const std::string& folder() const { return folder_; }

    // Throws DbaseError when the folder cannot be listed.
    void refresh();

    // Letter case ignored; nullptr when the folder holds no such table.
    const Table* find(std::string_view name) const;
    // The codec's message for a table file of the folder that cannot be opened; nullptr if none.
    const std::string* damage(std::string_view name) const;

    // The declaration of a table with these fields; throws DbaseError when SQLite could not
    // tell two of its columns apart.
    static std::string declaration(const std::string& path, const std::vector<DbfField>& fields);
    // Throws the codec's "structure changed" error when the file's fields are no longer the
    // declared ones (the file was replaced after the statement was prepared).
    static void checkStructure(const std::string& path, const std::vector<DbfField>& declared, const DbfTable& file);
    // The declared type of a field: CHAR(10), DATE, NUMERIC(14,2), LOGICAL, or MEMO etc.
    static std::string declaredType(const DbfField& field);

private:
    bool drop(const std::string& name);
    bool create(const Table& table, std::string& error);

    sqlite3* db_;
    std::string folder_;
    std::map<std::string, Table> tables_;         // by lower-case name
    std::map<std::string, std::string> damaged_;  // by lower-case name
    const Table* creating_ = nullptr;             // while its CREATE VIRTUAL TABLE runs
};

} // namespace dbase
