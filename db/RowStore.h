#pragma once

#include "ChunkedArray.h"
#include "Provider.h"
#include "Value.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db {

// A query's rows held column by column: a text cell is an offset into one shared byte arena,
// a number a double, a date a packed integer. No object per cell.
class RowStore {
public:
    enum class Kind { Text, Date, Float, Any }; // Any: a computed column, text or number

    void reset(const std::vector<Kind>& kinds);
    void clear();

    std::size_t columnCount() const { return columns_.size(); }
    Kind kind(int column) const { return columns_[column].kind; }
    bool sawText(int column) const { return columns_[column].sawText; }
    std::uint32_t slotCount() const { return static_cast<std::uint32_t>(recno_.size()); }
    std::uint32_t recno(std::uint32_t slot) const { return recno_[slot]; }

    // A new slot, every cell NULL.
    std::uint32_t addSlot(std::uint32_t recno);
    // A new slot from a provider's row: store column i takes cells[source[i]].
    void appendRow(std::uint32_t recno, const Cell* cells, const std::vector<int>& source);

    void setNull(std::uint32_t slot, int column);
    void setText(std::uint32_t slot, int column, std::string_view utf8)
    {
        Column& c = columns_[column];
        if (c.kind == Kind::Text)
            c.text[slot] = store(utf8);
        else
            convertText(c, slot, utf8);
    }
    void setNumber(std::uint32_t slot, int column, double value)
    {
        Column& c = columns_[column];
        if (c.kind == Kind::Float)
            c.number[slot] = value;
        else
            convertNumber(c, slot, value);
    }
    void setDate(std::uint32_t slot, int column, const Date& value);
    void set(std::uint32_t slot, int column, const Value& value);

    bool isNull(std::uint32_t slot, int column) const;
    Value value(std::uint32_t slot, int column) const;
    // Valid while the store is unchanged; only for a cell that holds text.
    std::string_view text(std::uint32_t slot, int column) const;
    bool hasText(std::uint32_t slot, int column) const;
    // The text of a Text column's cell, or false for NULL: one look-up for the common case.
    bool textOf(std::uint32_t slot, int column, std::string_view& out) const
    {
        const std::uint32_t offset = columns_[column].text[slot];
        if (offset == kNoText)
            return false;
        const char* p = at(offset);
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        out = std::string_view(p + 2, u[0] | (u[1] << 8));
        return true;
    }
    double number(std::uint32_t slot, int column) const;
    Date date(std::uint32_t slot, int column) const;

    std::size_t bytes() const; // memory held

private:
    struct Column {
        Kind kind = Kind::Text;
        bool sawText = false;
        ChunkedArray<std::uint32_t> text; // arena offset; kNoText for NULL
        ChunkedArray<double> number;      // Float and Any
        ChunkedArray<std::int32_t> date;  // yyyymmdd; 0 for NULL
    };
    static constexpr std::uint32_t kNoText = 0xFFFFFFFFu;
    static constexpr std::size_t kArenaBlock = std::size_t(1) << 20;

    // Every text: a 16-bit length, then its bytes, never across two arena blocks. An offset
    // is the block's number times the block size plus the place in it, so 32 bits reach 4 GiB.
    std::uint32_t store(std::string_view utf8)
    {
        const std::size_t n = utf8.size() < 0xFFFF ? utf8.size() : 0xFFFF;
        if (arenaUsed_ + n + 2 > kArenaBlock || arena_.empty())
            newArenaBlock();
        char* p = arena_.back().get() + arenaUsed_;
        p[0] = static_cast<char>(n & 0xFF);
        p[1] = static_cast<char>(n >> 8);
        std::memcpy(p + 2, utf8.data(), n);
        const auto at = static_cast<std::uint32_t>((arena_.size() - 1) * kArenaBlock + arenaUsed_);
        arenaUsed_ += n + 2;
        return at;
    }
    const char* at(std::uint32_t offset) const
    {
        return arena_[offset / kArenaBlock].get() + offset % kArenaBlock;
    }
    void newArenaBlock();
    void convertText(Column& c, std::uint32_t slot, std::string_view utf8);
    void convertNumber(Column& c, std::uint32_t slot, double value);

    std::vector<Column> columns_;
    ChunkedArray<std::uint32_t> recno_;
    std::vector<std::unique_ptr<char[]>> arena_;
    std::size_t arenaUsed_ = 0; // in the last block
};

} // namespace db
