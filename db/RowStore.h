#pragma once

#include "ChunkedArray.h"
#include "Provider.h"
#include "Value.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace db {

// A query's rows held column by column: a text cell is an offset into one shared byte arena,
// a number a double, a date a packed integer. No object per cell; every block comes from one pool.
class RowStore {
public:
    enum class Kind { Text, Date, Float, Any }; // Any: a computed column, text or number

    RowStore() = default;
    RowStore(const RowStore&) = delete; // the arrays point at the store's own pool
    RowStore& operator=(const RowStore&) = delete;

    void reset(const std::vector<Kind>& kinds);
    void clear();

    std::size_t columnCount() const { return columns_.size(); }
    Kind kind(int column) const { return columns_[column].kind; }
    bool sawText(int column) const { return columns_[column].sawText; }
    std::uint32_t slotCount() const { return slots_; }
    std::uint32_t recno(std::uint32_t slot) const
    {
        return recnoListed_ ? recno_[slot] : firstRecno_ == 0 ? 0 : firstRecno_ + slot;
    }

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
        out = stored(offset);
        return true;
    }
    double number(std::uint32_t slot, int column) const;
    Date date(std::uint32_t slot, int column) const;

    std::size_t bytes() const; // memory held

private:
    static constexpr std::uint32_t kNoText = 0xFFFFFFFFu;
    static constexpr std::size_t kRecentTexts = 64;

    struct Column {
        Column(SlabPool& pool, Kind k) : kind(k), text(pool), number(pool), date(pool) { recent.fill(kNoText); }
        Kind kind;
        bool sawText = false;
        ChunkedArray<std::uint32_t> text; // arena offset; kNoText for NULL
        ChunkedArray<double> number;      // Float and Any
        ChunkedArray<std::int32_t> date;  // yyyymmdd; 0 for NULL
        // Texts of this column already in the arena, by a hash of their bytes: a column's values
        // repeat (units, goods, a batch's key on each of its rows) and are then held once.
        std::array<std::uint32_t, kRecentTexts> recent;
    };
    static constexpr std::size_t kArenaBlock = SlabPool::kMaxBlock;

    // Every text: its length, then its bytes, never across two arena blocks. A length below
    // 255 takes one byte; a longer one is 255 and then 16 bits. An offset is the block's number
    // times the block size plus the place in it, so 32 bits reach 4 GiB.
    std::uint32_t store(std::string_view utf8)
    {
        const std::size_t n = utf8.size() < 0xFFFF ? utf8.size() : 0xFFFF;
        const std::size_t head = n < 0xFF ? 1 : 3;
        if (head + n > arenaLeft_) [[unlikely]]
            newArenaBlock();
        char* p = arenaTail_;
        if (head == 1) {
            p[0] = static_cast<char>(n);
        } else {
            p[0] = static_cast<char>(0xFF);
            p[1] = static_cast<char>(n & 0xFF);
            p[2] = static_cast<char>(n >> 8);
        }
        copy(p + head, utf8.data(), n);
        const auto at = arenaNext_;
        arenaTail_ += head + n;
        arenaLeft_ -= head + n;
        arenaNext_ += static_cast<std::uint32_t>(head + n);
        return at;
    }
    // A text as it is filled in: the arena's copy when the column held the same bytes lately.
    std::uint32_t storeShared(Column& c, std::string_view utf8)
    {
        std::uint32_t& slot = c.recent[recentIndex(utf8)];
        if (slot != kNoText) {
            const std::string_view held = stored(slot);
            if (held.size() == utf8.size() && std::memcmp(held.data(), utf8.data(), utf8.size()) == 0)
                return slot;
        }
        if (utf8.size() >= 0xFFFF)
            return store(utf8); // cut to its stored length; not worth sharing
        slot = store(utf8);
        return slot;
    }
    // A cheap hash of a short text: its length, and its first and last bytes read a word at a time.
    static std::size_t recentIndex(std::string_view s)
    {
        const char* p = s.data();
        const std::size_t n = s.size();
        std::uint64_t a = n, b = 0;
        if (n >= 8) {
            std::memcpy(&a, p, 8);
            std::memcpy(&b, p + n - 8, 8);
            b += n;
        } else if (n >= 4) {
            std::uint32_t x, y;
            std::memcpy(&x, p, 4);
            std::memcpy(&y, p + n - 4, 4);
            a = x;
            b = (std::uint64_t(y) << 8) + n;
        } else if (n > 0) {
            a = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
                static_cast<unsigned char>(p[n - 1]) << 16;
            b = n;
        }
        const std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
        return static_cast<std::size_t>((h ^ (h >> 29)) * 0x165667B19E3779F9ull >> 58); // 6 bits: kRecentTexts
    }

    std::string_view stored(std::uint32_t offset) const
    {
        const char* p = at(offset);
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        if (u[0] != 0xFF)
            return std::string_view(p + 1, u[0]);
        return std::string_view(p + 3, u[1] | (u[2] << 8));
    }
    // Field texts are short: two overlapping moves of a fixed width each, without a call.
    static void copy(char* to, const char* from, std::size_t n)
    {
        if (n >= 16) {
            if (n > 32) {
                std::memcpy(to, from, n);
                return;
            }
            std::memcpy(to, from, 16);
            std::memcpy(to + n - 16, from + n - 16, 16);
        } else if (n >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else if (n) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        }
    }
    const char* at(std::uint32_t offset) const
    {
        return arena_[offset / kArenaBlock] + offset % kArenaBlock;
    }
    void newArenaBlock();
    void convertText(Column& c, std::uint32_t slot, std::string_view utf8);
    void convertNumber(Column& c, std::uint32_t slot, double value);
    void convertDate(Column& c, std::uint32_t slot, const Date& value);
    static void pushNull(Column& c); // a NULL cell at the end of the column
    void appendConverted(Column& c, std::uint32_t slot, const Cell& cell);

    SlabPool pool_; // first: the arrays below hold its blocks
    std::vector<Column> columns_;
    // Record numbers: a whole-table read numbers its slots on from the first (a result that is
    // not updatable gives 0 throughout), so they are only listed once a slot breaks the run.
    std::uint32_t nextSlot(std::uint32_t recno)
    {
        if (!recnoListed_) {
            if (slots_ == 0)
                firstRecno_ = recno;
            else if (recno != (firstRecno_ == 0 ? 0 : std::uint64_t(firstRecno_) + slots_))
                listRecnos();
        }
        if (recnoListed_)
            recno_.push_back(recno);
        return slots_++;
    }
    void listRecnos();

    std::uint32_t slots_ = 0;
    bool recnoListed_ = false;
    std::uint32_t firstRecno_ = 0;
    ChunkedArray<std::uint32_t> recno_{pool_}; // once listed
    std::vector<char*> arena_;
    char* arenaTail_ = nullptr;    // where the next text goes
    std::size_t arenaLeft_ = 0;    // in the last block
    std::uint32_t arenaNext_ = 0;  // the offset of the next text
};

} // namespace db
