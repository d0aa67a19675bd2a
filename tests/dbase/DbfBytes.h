#pragma once

// Builds .dbf files byte by byte, so tests can make the odd and damaged files that our own writer
// never makes.

#include "dbase/codec/DbfTable.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dbftest {

struct RawField {
    std::string name;
    char type;
    int length;
    int decimals = 0;
};

struct DbfBytes {
    std::uint8_t version = 0x03;
    std::uint8_t languageDriver = 0x4D;
    std::vector<RawField> fields;
    std::vector<std::string> records; // each the full record, deletion flag included
    bool terminator = true;           // the 0x0D after the descriptors
    int headerPadding = 0;            // bytes between the terminator and the first record
    bool endOfFile = true;            // the trailing 0x1A
    std::optional<std::uint32_t> count;
    std::optional<std::uint16_t> headerLength;
    std::optional<std::uint16_t> recordLength;
    std::string tail;                 // bytes after everything

    std::string bytes() const
    {
        int recLen = 1;
        for (const auto& f : fields)
            recLen += f.length;
        const int hdrLen = 32 + 32 * static_cast<int>(fields.size()) + (terminator ? 1 : 0) + headerPadding;
        std::string h(32, '\0');
        h[0] = static_cast<char>(version);
        h[1] = 103;
        h[2] = 5;
        h[3] = 7;
        put32(h, 4, count.value_or(static_cast<std::uint32_t>(records.size())));
        put16(h, 8, headerLength.value_or(static_cast<std::uint16_t>(hdrLen)));
        put16(h, 10, recordLength.value_or(static_cast<std::uint16_t>(recLen)));
        h[29] = static_cast<char>(languageDriver);
        for (const auto& f : fields) {
            std::string d(32, '\0');
            d.replace(0, f.name.size(), f.name);
            d[11] = f.type;
            d[16] = static_cast<char>(f.length);
            d[17] = static_cast<char>(f.decimals);
            h += d;
        }
        if (terminator)
            h += '\x0D';
        h += std::string(headerPadding, '\0');
        for (const auto& r : records)
            h += r;
        if (endOfFile)
            h += '\x1A';
        return h + tail;
    }

    void write(const std::string& path) const
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::string b = bytes();
        out.write(b.data(), static_cast<std::streamsize>(b.size()));
    }

    static void put16(std::string& s, int at, std::uint16_t v)
    {
        s[at] = static_cast<char>(v & 0xFF);
        s[at + 1] = static_cast<char>(v >> 8);
    }
    static void put32(std::string& s, int at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// GBK bytes written as UTF-8 source text would be wrong: spell them out.
inline std::string gbk(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// Every record that is not marked deleted, decoded, with its record number.
inline std::vector<std::pair<std::uint32_t, std::vector<dbase::DbfValue>>> liveRecords(const std::string& path)
{
    auto table = dbase::DbfTable::open(path);
    auto snap = table->snapshot();
    std::vector<std::pair<std::uint32_t, std::vector<dbase::DbfValue>>> out;
    for (std::uint32_t r = 1; r <= snap->recordCount(); ++r) {
        const std::uint8_t* rec = snap->record(r);
        if (dbase::DbfTable::isDeleted(rec))
            continue;
        std::vector<dbase::DbfValue> row;
        for (std::size_t f = 0; f < table->fields().size(); ++f)
            row.push_back(table->decode(f, rec));
        out.emplace_back(r, std::move(row));
    }
    return out;
}

// The same, the values alone.
inline std::vector<std::vector<dbase::DbfValue>> readRows(const std::string& path)
{
    std::vector<std::vector<dbase::DbfValue>> rows;
    for (auto& record : liveRecords(path))
        rows.push_back(std::move(record.second));
    return rows;
}

} // namespace dbftest
