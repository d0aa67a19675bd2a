// The program's three statements through the engine over large purchase and sales tables: the
// whole table, one batch and the batch total, each as time per statement. Beside them the
// codec's own full decode of the same file (the whole table's bar: at most twice that) and
// GDAL's ogrinfo computing the same total (the total's bar: at least ten times as fast).

#include "Benchmark.h"
#include "FolderDrive.h"
#include "ProgramQueries.h"

#include "dbase/codec/DbfTable.h"
#include "dbase/engine/Engine.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/wait.h>

namespace {

// Prepares, steps to the end and reads every value, as the data-access layer does.
double runStatement(dbase::Engine& engine, const std::string& sql, std::uint64_t& rows, double& checksum)
{
    const double start = bench::now();
    auto st = engine.prepare(sql);
    const int columns = static_cast<int>(st->columns().size());
    rows = 0;
    while (st->step()) {
        ++rows;
        for (int i = 0; i < columns; ++i) {
            switch (st->type(i)) {
            case dbase::ValueType::Text:
                checksum += static_cast<double>(st->text(i).size());
                break;
            case dbase::ValueType::Real:
                checksum += st->real(i);
                break;
            case dbase::ValueType::Integer:
                checksum += static_cast<double>(st->integer(i));
                break;
            default:
                break;
            }
        }
    }
    return bench::now() - start;
}

double best(int times, const auto& measure)
{
    double t = 1e300;
    for (int i = 0; i < times; ++i)
        t = std::min(t, measure());
    return t;
}

// Every field of every live record through the codec's typed decoders.
double codecDecode(const std::string& path, double& checksum)
{
    const double start = bench::now();
    auto table = dbase::DbfTable::open(path);
    auto snap = table->snapshot();
    const auto& fields = table->fields();
    std::string text;
    double number;
    dbase::DbfDate date;
    bool logical;
    for (std::uint32_t recno = 1; recno <= snap->recordCount(); ++recno) {
        const std::uint8_t* rec = snap->record(recno);
        if (dbase::DbfTable::isDeleted(rec))
            continue;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            switch (fields[f].type) {
            case 'C':
                table->decodeText(f, rec, text);
                checksum += static_cast<double>(text.size());
                break;
            case 'N':
            case 'F':
                if (table->decodeNumber(f, rec, number))
                    checksum += number;
                break;
            case 'D':
                if (table->decodeDate(f, rec, date))
                    checksum += date.day;
                break;
            case 'L':
                if (table->decodeLogical(f, rec, logical))
                    checksum += logical;
                break;
            default:
                break;
            }
        }
    }
    return bench::now() - start;
}

// An SQL string literal: single quotes doubled.
std::string quoted(const std::string& key)
{
    std::string out = "'";
    for (const char c : key)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// The key of the record in the middle of the table: one batch of the sample's about 20 rows.
std::string middleKey(const std::string& path)
{
    auto table = dbase::DbfTable::open(path);
    auto snap = table->snapshot();
    if (snap->recordCount() == 0)
        throw std::runtime_error(path + " has no records");
    std::string key;
    table->decodeText(static_cast<std::size_t>(table->fieldIndex("LDLP_NO")), snap->record(snap->recordCount() / 2 + 1), key);
    return key;
}

// Seconds that ogrinfo takes for the same total; nothing when it is not installed or fails.
std::optional<double> ogrinfoTotal(const std::string& path, const std::string& sql)
{
    if (!std::filesystem::exists("/usr/bin/ogrinfo"))
        return std::nullopt;
    const std::string cmd = "/usr/bin/ogrinfo -ro -q '" + path + "' -sql \"" + sql + "\" > /dev/null 2>&1";
    const double start = bench::now();
    const int status = std::system(cmd.c_str());
    const double seconds = bench::now() - start;
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return seconds;
}

} // namespace

QUILLMERE_BENCHMARK(engine_sql)
{
    bench::FolderDrive drive(context.folder);
    dbase::Engine engine(testsupport::kConnectionString);
    double checksum = 0;

    struct Table {
        const char* name;
        const char* amount;
    };
    for (const Table& t : {Table{"sb_tsjh", "AMT"}, Table{"sb_tssb", "USD_AMT"}}) {
        const std::string path = bench::tablePath(context, t.name);
        const std::string key = middleKey(path);
        const std::string prefix = std::string("engine_") + t.name;
        const std::string whole = std::string("select * from ") + t.name;
        const std::string literal = quoted(key);
        const std::string batch = whole + " where ldlp_no=" + literal;
        const std::string total = std::string("select sum(") + t.amount + ") as Thj from " + t.name +
                                  " where LDLP_NO=" + literal;

        std::uint64_t rows = 0, batchRows = 0;
        const double wholeTime = best(5, [&] { return runStatement(engine, whole, rows, checksum); });
        const double batchTime = best(5, [&] { return runStatement(engine, batch, batchRows, checksum); });
        std::uint64_t one = 0;
        const double totalTime = best(5, [&] { return runStatement(engine, total, one, checksum); });
        const double decodeTime = best(5, [&] { return codecDecode(path, checksum); });

        bench::report(prefix + "_whole_table", wholeTime * 1e3, "ms");
        bench::report(prefix + "_codec_decode", decodeTime * 1e3, "ms");
        bench::report(prefix + "_whole_vs_decode", wholeTime / decodeTime, "x");
        bench::report(prefix + "_batch", batchTime * 1e3, "ms");
        bench::report(prefix + "_total", totalTime * 1e3, "ms");
        std::fprintf(stderr, "(%s: %llu rows, batch '%s' of %llu rows)\n", t.name, static_cast<unsigned long long>(rows),
                     key.c_str(), static_cast<unsigned long long>(batchRows));

        std::optional<double> ogr;
        for (int i = 0; i < 3; ++i) {
            const auto seconds = ogrinfoTotal(path, total);
            if (!seconds) {
                ogr.reset();
                break;
            }
            ogr = ogr ? std::min(*ogr, *seconds) : *seconds;
        }
        if (ogr) {
            bench::report(prefix + "_ogrinfo_total", *ogr * 1e3, "ms");
            bench::report(prefix + "_total_vs_ogrinfo", *ogr / totalTime, "x faster");
        } else {
            std::fprintf(stderr, "ogrinfo comparison skipped: /usr/bin/ogrinfo did not run\n");
        }
    }
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, checksum);
    std::fprintf(stderr, "(checksum %.*s)\n", static_cast<int>(written.ptr - text), text);
}
