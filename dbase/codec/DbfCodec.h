#pragma once

#include "CodePage.h"
#include "DbfField.h"
#include "DbfValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dbase {

// The bytes of a table's records and values, both ways: decoding a field of a record's bytes and
// encoding a value into them. It reads and writes no file.
class DbfCodec {
public:
    DbfCodec(std::string path, std::vector<DbfField> fields, CodePage codePage);

    const std::vector<DbfField>& fields() const { return fields_; }
    const CodePage& codePage() const { return codePage_; }

    // The typed forms return false for NULL. decodeText gives a C field's text (never NULL:
    // blanks read as empty text); for the other kinds a plain form: N/F the digits as stored,
    // D YYYY-MM-DD, L T or F.
    DbfValue decode(std::size_t field, const std::uint8_t* record) const;
    std::string_view textView(std::size_t field, const std::uint8_t* record, std::string& scratch) const;
    bool decodeText(std::size_t field, const std::uint8_t* record, std::string& out) const;
    bool decodeNumber(std::size_t field, const std::uint8_t* record, double& out) const;
    bool decodeDate(std::size_t field, const std::uint8_t* record, DbfDate& out) const;
    bool decodeLogical(std::size_t field, const std::uint8_t* record, bool& out) const;

    // Throws DbaseError naming the field for a refused value; the record is then untouched.
    void encode(std::size_t field, const DbfValue& value, std::uint8_t* record) const;

private:
    const DbfField& checkedField(std::size_t index) const;

    std::string path_; // for messages
    std::vector<DbfField> fields_;
    CodePage codePage_;
};

} // namespace dbase
