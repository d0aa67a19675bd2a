// Decoding every field of every record of the sales table, beside a plain read of the same file
// and beside python3-dbfread reading it.

#include "Benchmark.h"

#include "dbase/codec/DbfTable.h"
#include "dbase/codec/FileSystem.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace {

// The totals of one pass over the table: rows counts live records only, while bytes counts every
// record read, deleted ones included.
struct DecodeResult {
    std::uint64_t rows = 0;
    std::uint64_t bytes = 0;
    std::uint64_t checksum = 0; // keeps the work from being optimised away
};

// Walks records 1 to count of one snapshot of the table, skips deleted ones and decodes each field
// by its type letter; fields of any other type are not decoded. The text buffer and the scratch
// values are reused across fields and records.
DecodeResult decodeAll(const dbase::DbfTable& table)
{
    DecodeResult r;
    auto snap = table.snapshot();
    const auto& fields = table.fields();
    std::string text;
    double number;
    dbase::DbfDate date;
    bool logical;
    const std::uint32_t count = snap->recordCount();
    // Record numbers start at 1, so the last record is count itself.
    for (std::uint32_t recno = 1; recno <= count; ++recno) {
        const std::uint8_t* rec = snap->record(recno);
        // Added before the deleted check, so the MB/s figure covers the whole record area, not
        // only the live rows.
        r.bytes += table.recordLength();
        if (dbase::DbfTable::isDeleted(rec))
            continue;
        ++r.rows;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            switch (fields[f].type) {
            case 'C':
                table.decodeText(f, rec, text);
                r.checksum += text.size();
                break;
            case 'N':
            case 'F':
                // Only a value that decoded adds to the checksum; when a decoder returns false,
                // nothing is added.
                if (table.decodeNumber(f, rec, number))
                    r.checksum += static_cast<std::uint64_t>(number);
                break;
            case 'D':
                if (table.decodeDate(f, rec, date))
                    r.checksum += static_cast<std::uint64_t>(date.day);
                break;
            case 'L':
                if (table.decodeLogical(f, rec, logical))
                    r.checksum += logical;
                break;
            default:
                break;
            }
        }
    }
    return r;
}

// Times a read of the whole file in 1 MiB blocks at growing offsets and stops at the first short
// read, which marks the end; a file of exactly 2 MiB takes a third read that returns 0.
double plainRead(const std::string& path, std::uint64_t& bytes)
{
    auto io = dbase::FileSystem::real().open(path, dbase::FileSystem::Mode::Read);
    std::vector<char> buffer(1 << 20);
    const double start = bench::now();
    bytes = 0;
    for (;;) {
        const std::size_t n = io->readAt(bytes, buffer.data(), buffer.size());
        bytes += n;
        if (n < buffer.size())
            break;
    }
    return bench::now() - start;
}

} // namespace

QUILLMERE_BENCHMARK(dbf_decode)
{
    const std::string path = bench::tablePath(context, "sb_tssb");
    auto table = dbase::DbfTable::open(path);

    std::uint64_t fileBytes = 0;
    plainRead(path, fileBytes); // warms the page cache for both measurements
    double best = 1e300;
    // The best of three, so a one-off stall on the machine does not count.
    for (int i = 0; i < 3; ++i)
        best = std::min(best, plainRead(path, fileBytes));
    // Bytes per second divided by a million: 50,000,000 bytes in 0.1 s reports 500 MB/s.
    bench::report("dbf_plain_read", fileBytes / best / 1e6, "MB/s");

    DecodeResult result;
    double decodeBest = 1e300;
    for (int i = 0; i < 3; ++i) {
        const double start = bench::now();
        // Only the last pass's counts are kept; every pass reads the same table, so they match.
        result = decodeAll(*table);
        decodeBest = std::min(decodeBest, bench::now() - start);
    }
    const double rowsPerSecond = result.rows / decodeBest;
    bench::report("dbf_decode_rows", rowsPerSecond, "rows/s");
    bench::report("dbf_decode_bytes", result.bytes / decodeBest / 1e6, "MB/s");
    bench::report("dbf_decode_time", decodeBest, "s");
    std::fprintf(stderr, "(%llu rows, checksum %llu)\n", static_cast<unsigned long long>(result.rows),
                 static_cast<unsigned long long>(result.checksum));

    // The same file read by python3-dbfread, the bar to clear twenty times over.
    const std::string script = std::string(QUILLMERE_BENCH_SOURCE_DIR) + "/dbfread_time.py";
    // Without python3 the comparison is skipped and the benchmark returns normally, so it is not
    // counted as failed.
    if (!std::ifstream("/usr/bin/python3").good()) {
        std::fprintf(stderr, "dbfread comparison skipped: no /usr/bin/python3\n");
        return;
    }
    // Both paths go to the shell inside single quotes.
    const std::string cmd = "/usr/bin/python3 '" + script + "' '" + path + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    unsigned long long pyRows = 0;
    double pySeconds = 0;
    // The script's output must hold a row count and then seconds; anything else leaves got below
    // 2.
    const int got = p ? std::fscanf(p, "%llu %lf", &pyRows, &pySeconds) : 0;
    const int status = p ? ::pclose(p) : -1;
    // Unparsed output, a nonzero exit or a zero time each skip the ratios, which divide by
    // pySeconds.
    if (got != 2 || status != 0 || pySeconds <= 0) {
        std::fprintf(stderr, "dbfread comparison skipped: python3-dbfread did not run\n");
        return;
    }
    const double pyRowsPerSecond = pyRows / pySeconds;
    bench::report("dbfread_rows", pyRowsPerSecond, "rows/s");
    // Above 1 means faster than dbfread; the bar named above is 20.
    bench::report("dbf_decode_vs_dbfread", rowsPerSecond / pyRowsPerSecond, "x");
}
