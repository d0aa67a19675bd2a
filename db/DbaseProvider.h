#pragma once

#include "Provider.h"

#include "dbase/codec/DbfValue.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dbase { class Engine; }

namespace db {

// The provider over the dBASE engine: SQL over the .dbf files of the database folder.
class DbaseProvider : public Provider {
public:
    // Connects; throws dbase::DbaseError with the engine's message.
    explicit DbaseProvider(const std::string& connectionString);
    ~DbaseProvider() override;

    void execute(const std::string& text, ResultSink& sink) override;
    void updateRow(const std::string& table, std::uint32_t recno, const Values& expected,
                   const Values& changes) override;
    std::uint32_t insertRow(const std::string& table, const Values& values) override;
    void deleteRow(const std::string& table, std::uint32_t recno, const Values& expected) override;


private:
    std::vector<std::pair<std::string, dbase::DbfValue>> asRead(const std::string& table, const Values& expected);

    std::unique_ptr<dbase::Engine> engine_;
};

} // namespace db
