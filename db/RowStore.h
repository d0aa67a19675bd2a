#pragma once

#include "Value.h"

#include <cstddef>
#include <cstdint>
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
    void finish(); // gives back the spare capacity once the result is complete

    std::size_t columnCount() const { return columns_.size(); }
    Kind kind(int column) const { return columns_[column].kind; }
    bool sawText(int column) const { return columns_[column].sawText; }
    std::uint32_t slotCount() const { return static_cast<std::uint32_t>(recno_.size()); }
    std::uint32_t recno(std::uint32_t slot) const { return recno_[slot]; }

    // A new slot, every cell NULL.
    std::uint32_t addSlot(std::uint32_t recno);

    void setNull(std::uint32_t slot, int column);
    void setText(std::uint32_t slot, int column, std::string_view utf8);
    void setNumber(std::uint32_t slot, int column, double value);
    void setDate(std::uint32_t slot, int column, const Date& value);
    void set(std::uint32_t slot, int column, const Value& value);

    bool isNull(std::uint32_t slot, int column) const;
    Value value(std::uint32_t slot, int column) const;
    // Valid while the store is unchanged; only for a cell that holds text.
    std::string_view text(std::uint32_t slot, int column) const;
    bool hasText(std::uint32_t slot, int column) const;
    double number(std::uint32_t slot, int column) const;
    Date date(std::uint32_t slot, int column) const;

    std::size_t bytes() const; // memory held

private:
    struct Column {
        Kind kind = Kind::Text;
        bool sawText = false;
        std::vector<std::uint32_t> text;  // arena offset; kNoText for NULL
        std::vector<double> number;       // Float and Any
        std::vector<std::int32_t> date;   // yyyymmdd; 0 for NULL
    };
    static constexpr std::uint32_t kNoText = 0xFFFFFFFFu;

    std::uint32_t store(std::string_view utf8);

    std::vector<Column> columns_;
    std::vector<std::uint32_t> recno_;
    std::string arena_; // each text: a 16-bit length, then its bytes
};

} // namespace db
