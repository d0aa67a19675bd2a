// quillmere-sample FOLDER [--rows N]: writes the sample purchase and sales tables and the sample
// report layout "look.frf" into FOLDER.

#include "SampleDatabase.h"
#include "SampleLayout.h"

#include "dbase/codec/DbaseError.h"
#include "report/core/ReportError.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    std::string folder;
    // -1 means no --rows was given and selects writeSmall; any count from 0 selects writeLarge.
    long long rows = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // "--rows" as the last argument falls to the branches below and, since it starts with
        // "--", ends in the usage message.
        if (arg == "--rows" && i + 1 < argc) {
            char* end = nullptr;
            errno = 0;
            rows = std::strtoll(argv[++i], &end, 10);
            // errno catches out-of-range input and *end catches trailing characters. The upper
            // bound keeps the count within uint32 before the cast below.
            if (errno || *end || rows < 0 || rows > 100000000) {
                std::fprintf(stderr, "quillmere-sample: --rows takes a count from 0 to 100000000\n");
                return 2;
            }
        } else if (folder.empty() && arg.rfind("--", 0) != 0) {
            folder = arg;
        } else {
            folder.clear();
            break;
        }
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: quillmere-sample FOLDER [--rows N]\n"
                             "Writes the purchase table sb_tsjh.dbf, the sales table sb_tssb.dbf (GBK) and the report\n"
                             "layout look.frf into FOLDER; with --rows, N rows in each table, about 20 per batch key.\n");
        return 2;
    }
    try {
        if (rows >= 0)
            SampleDatabase::writeLarge(folder, static_cast<std::uint32_t>(rows));
        else
            SampleDatabase::writeSmall(folder);
        // The layout is written after the tables, so a table failure leaves no layout file written
        // by this run.
        SampleLayout::write(folder);
    } catch (const dbase::DbaseError& e) {
        std::fprintf(stderr, "quillmere-sample: %s\n", e.what());
        // Exit code 1 means writing failed; code 2 above means the arguments were rejected.
        return 1;
    } catch (const report::ReportError& e) {
        std::fprintf(stderr, "quillmere-sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
