// Feeds arbitrary bytes to the engine as the purchase table and runs the program's statements
// over it. Every failure must be a DbaseError; anything else (a crash, a sanitizer report, an
// exception of another kind) is a finding.
#include "dbase/codec/DbaseError.h"
#include "dbase/engine/Engine.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const char* const kStatements[] = {
    "select * from sb_tsjh",
    "select * from sb_tsjh where ldlp_no='K1'",
    "select sum(AMT) as Thj from sb_tsjh where LDLP_NO='K1'",
};

struct Folder {
    std::string root;
    std::string table;
    std::unique_ptr<dbase::Engine> engine;

    Folder()
    {
        root = (std::filesystem::temp_directory_path() / "quillmere-fuzz-XXXXXX").string();
        if (!::mkdtemp(root.data()))
            std::abort();
        std::filesystem::create_directories(root + "/d/date");
        ::setenv("QUILLMERE_DRIVES", root.c_str(), 1);
        table = root + "/d/date/sb_tsjh.dbf";
        engine = std::make_unique<dbase::Engine>(
            "Provider=MSDASQL.1;Persist Security Info=False;Data Source=dBASE Files;Initial Catalog=D:\\date");
    }

    ~Folder()
    {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

void readAll(dbase::Engine::Statement& st)
{
    const int columns = static_cast<int>(st.columns().size());
    while (st.step()) {
        (void)st.recno();
        for (int i = 0; i < columns; ++i) {
            switch (st.type(i)) {
            case dbase::ValueType::Text:
                (void)st.text(i).size();
                break;
            case dbase::ValueType::Real:
                (void)st.real(i);
                break;
            case dbase::ValueType::Integer:
                (void)st.integer(i);
                break;
            default:
                break;
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Folder folder;
    if (std::FILE* f = std::fopen(folder.table.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        std::abort();
    }
    for (const char* sql : kStatements) {
        try {
            auto st = folder.engine->prepare(sql);
            readAll(*st);
        } catch (const dbase::DbaseError&) {
            // A damaged table fails its statement; that is the expected outcome.
        }
    }
    return 0;
}
