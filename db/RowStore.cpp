/*
 * Fills and reads the column store. reset builds one Column per kind over the shared pool. addSlot
 * and appendRow add a slot by pushing one cell onto each column's arrays, so every array stays as
 * long as slots_. The setters overwrite an existing slot, converting to the column's kind. value
 * reads a cell back, with NULL marked per kind by kNoText, a zero date or the reserved NaN.
 */
#include "RowStore.h"

#include "FieldText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <algorithm>
#include <stdexcept>

namespace db {

namespace {

// NULL in a number column: a NaN with a payload no computation produces.
constexpr std::uint64_t kNullBits = 0x7FF8DEADBEEF0001ull;
// The test compares bits because a NaN compares unequal even to itself, and only this exact
// pattern counts as NULL.
const double kNullNumber = std::bit_cast<double>(kNullBits);

bool isNullNumber(double v)
{
    return std::bit_cast<std::uint64_t>(v) == kNullBits;
}

// Month and day take the last four decimal digits; unpack reverses this with / and %.
std::int32_t pack(const Date& d)
{
    return d.year * 10000 + d.month * 100 + d.day;
}

Date unpack(std::int32_t v)
{
    return Date{v / 10000, v / 100 % 100, v % 100};
}

} // namespace

void RowStore::reset(const std::vector<Kind>& kinds)
{
    clear();
    columns_.reserve(kinds.size());
    for (Kind k : kinds)
        columns_.emplace_back(pool_, k);
}

// Columns go before pool_.clear(), since their arrays hold the pool's blocks.
void RowStore::clear()
{
    columns_.clear();
    columns_.shrink_to_fit();
    slots_ = 0;
    recnoListed_ = false;
    firstRecno_ = 0;
    recno_.clear();
    arena_.clear();
    arena_.shrink_to_fit();
    arenaTail_ = nullptr;
    arenaLeft_ = 0;
    arenaNext_ = 0;
    pool_.clear();
}

// recno(slot) is still derived from firstRecno_ here, because the flag is set only after the loop.
void RowStore::listRecnos()
{
    recno_.clear(); // a list cut short by a failure is started again
    for (std::uint32_t slot = 0; slot < slots_; ++slot)
        recno_.push_back(recno(slot));
    recnoListed_ = true;
}

void RowStore::newArenaBlock()
{
    // The limit keeps every offset below kNoText, so no text offset can equal the NULL marker.
    if (arena_.size() + 1 >= kNoText / kArenaBlock)
        throw std::length_error("Not enough memory to hold the result");
    char* block = static_cast<char*>(pool_.take(kArenaBlock));
    arena_.push_back(block);
    arenaTail_ = block;
    arenaLeft_ = kArenaBlock;
    // The next offset jumps to the new block's start, leaving the old block's tail unused so no
    // text straddles two blocks.
    arenaNext_ = static_cast<std::uint32_t>((arena_.size() - 1) * kArenaBlock);
}

std::uint32_t RowStore::addSlot(std::uint32_t recno)
{
    // nextSlot returns the old count, which equals each column's length, so pushNull lands exactly
    // at that slot.
    const std::uint32_t slot = nextSlot(recno);
    for (Column& c : columns_)
        pushNull(c);
    return slot;
}

void RowStore::appendRow(std::uint32_t recno, const Cell* cells, const std::vector<int>& source)
{
    const std::uint32_t slot = nextSlot(recno);
    // source holds one entry per store column, read in step with columns_.
    const int* from = source.data();
    for (Column& c : columns_) {
        const Cell& cell = cells[*from++];
        // The kinds that agree go straight in; anything else is converted as a single cell.
        switch (c.kind) {
        case Kind::Text:
            if (cell.type == Cell::Text) {
                c.text.push_back(storeShared(c, cell.text));
                continue;
            }
            break;
        case Kind::Float:
            if (cell.type == Cell::Number) {
                c.number.push_back(cell.number);
                continue;
            }
            break;
        case Kind::Date:
            if (cell.type == Cell::Date) {
                // A date that fails validDate is stored as 0 and so reads back as NULL.
                c.date.push_back(FieldText::validDate(cell.date) ? pack(cell.date) : 0);
                continue;
            }
            break;
        case Kind::Any:
            break;
        }
        appendConverted(c, slot, cell);
    }
}

void RowStore::pushNull(Column& c)
{
    switch (c.kind) {
    case Kind::Text: c.text.push_back(kNoText); break;
    case Kind::Date: c.date.push_back(0); break;
    case Kind::Float: c.number.push_back(kNullNumber); break;
    case Kind::Any:
        c.text.push_back(kNoText);
        c.number.push_back(kNullNumber);
        break;
    }
}

void RowStore::appendConverted(Column& c, std::uint32_t slot, const Cell& cell)
{
    // A NULL is pushed first so the converters only overwrite the cell at slot, and a Null cell
    // needs nothing more.
    pushNull(c);
    switch (cell.type) {
    case Cell::Null: break;
    case Cell::Text: convertText(c, slot, cell.text); break;
    case Cell::Number: convertNumber(c, slot, cell.number); break;
    case Cell::Date: convertDate(c, slot, cell.date); break;
    }
}

void RowStore::setNull(std::uint32_t slot, int column)
{
    Column& c = columns_[column];
    switch (c.kind) {
    case Kind::Text: c.text[slot] = kNoText; break;
    case Kind::Date: c.date[slot] = 0; break;
    case Kind::Float: c.number[slot] = kNullNumber; break;
    case Kind::Any:
        c.text[slot] = kNoText;
        c.number[slot] = kNullNumber;
        break;
    }
}

// Text written through here is stored fresh, not through storeShared.
void RowStore::convertText(Column& c, std::uint32_t slot, std::string_view utf8)
{
    switch (c.kind) {
    case Kind::Text: c.text[slot] = store(utf8); break;
    case Kind::Any:
        c.text[slot] = store(utf8);
        // An Any cell holds one form: the number is cleared so value() sees text.
        c.number[slot] = kNullNumber;
        c.sawText = true;
        break;
    case Kind::Float: {
        double v;
        // "." is the decimal separator; unparseable text becomes NULL.
        if (FieldText::parseFloat(utf8, ".", v))
            c.number[slot] = v;
        else
            c.number[slot] = kNullNumber;
        break;
    }
    case Kind::Date: {
        Date d;
        c.date[slot] = FieldText::readIsoDate(utf8, d) ? pack(d) : 0;
        break;
    }
    }
}

void RowStore::convertNumber(Column& c, std::uint32_t slot, double value)
{
    switch (c.kind) {
    case Kind::Float: c.number[slot] = value; break;
    case Kind::Any:
        c.number[slot] = value;
        // The text is cleared because value() checks an Any cell's text before its number.
        c.text[slot] = kNoText;
        break;
    case Kind::Text: c.text[slot] = store(FieldText::formatFloat(value, ".")); break;
    case Kind::Date: c.date[slot] = 0; break;
    }
}

void RowStore::convertDate(Column& c, std::uint32_t slot, const Date& value)
{
    switch (c.kind) {
    case Kind::Date: c.date[slot] = FieldText::validDate(value) ? pack(value) : 0; break;
    case Kind::Float: c.number[slot] = kNullNumber; break;
    case Kind::Text: c.text[slot] = store(FieldText::isoDate(value)); break;
    // An Any column keeps a date as ISO text and sets sawText through convertText.
    case Kind::Any: convertText(c, slot, FieldText::isoDate(value)); break;
    }
}

void RowStore::setDate(std::uint32_t slot, int column, const Date& value)
{
    convertDate(columns_[column], slot, value);
}

// Any Value alternative other than string, double or Date becomes NULL.
void RowStore::set(std::uint32_t slot, int column, const Value& value)
{
    if (const auto* s = std::get_if<std::string>(&value))
        setText(slot, column, *s);
    else if (const auto* n = std::get_if<double>(&value))
        setNumber(slot, column, *n);
    else if (const auto* d = std::get_if<Date>(&value))
        setDate(slot, column, *d);
    else
        setNull(slot, column);
}

bool RowStore::isNull(std::uint32_t slot, int column) const
{
    const Column& c = columns_[column];
    switch (c.kind) {
    case Kind::Text: return c.text[slot] == kNoText;
    case Kind::Date: return c.date[slot] == 0;
    case Kind::Float: return isNullNumber(c.number[slot]);
    // An Any cell is NULL only when both its text and its number are.
    case Kind::Any: return c.text[slot] == kNoText && isNullNumber(c.number[slot]);
    }
    return true;
}

bool RowStore::hasText(std::uint32_t slot, int column) const
{
    const Column& c = columns_[column];
    return (c.kind == Kind::Text || c.kind == Kind::Any) && c.text[slot] != kNoText;
}

std::string_view RowStore::text(std::uint32_t slot, int column) const
{
    return stored(columns_[column].text[slot]);
}

double RowStore::number(std::uint32_t slot, int column) const
{
    return columns_[column].number[slot];
}

Date RowStore::date(std::uint32_t slot, int column) const
{
    return unpack(columns_[column].date[slot]);
}

Value RowStore::value(std::uint32_t slot, int column) const
{
    const Column& c = columns_[column];
    switch (c.kind) {
    case Kind::Text:
        if (c.text[slot] == kNoText)
            return {};
        return std::string(text(slot, column));
    case Kind::Date:
        if (c.date[slot] == 0)
            return {};
        return unpack(c.date[slot]);
    case Kind::Float:
        if (isNullNumber(c.number[slot]))
            return {};
        return c.number[slot];
    case Kind::Any:
        // Text takes precedence over number in an Any cell.
        if (c.text[slot] != kNoText)
            return std::string(text(slot, column));
        if (isNullNumber(c.number[slot]))
            return {};
        return c.number[slot];
    }
    return {};
}

std::size_t RowStore::bytes() const
{
    // Capacities are summed, so reserved space counts. Arena blocks are counted within pool_,
    // since newArenaBlock takes them from it; the arena_ term covers only its pointer list.
    std::size_t n = pool_.bytes() + recno_.bytes() + arena_.capacity() * sizeof(char*)
                    + columns_.capacity() * sizeof(Column);
    for (const Column& c : columns_)
        n += c.text.bytes() + c.number.bytes() + c.date.bytes();
    return n;
}

} // namespace db
