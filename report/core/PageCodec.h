#pragma once

#include "PreparedReport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace report {

class ByteReader;

// The bytes of prepared pages and of the compressed blocks that hold them.
class PageCodec {
public:
    // Coordinates are kept in hundredths of a millimetre.
    static std::int64_t hundredths(double mm);

    static void encode(std::string& out, const PageContent& page);
    // Decodes one page at `in`; with `into` null it only checks it. A page or a text over the
    // limits, or an index past the style or picture table, is damage (ByteReader::Damage).
    static void decode(ByteReader& in, PageContent* into, std::size_t styles, std::size_t pictures);

    // Blocks are zstd frames; the first file version packed them with zlib.
    static std::string pack(std::string_view raw);
    static bool unpack(std::string_view packed, std::size_t rawSize, std::string& out);
    static bool unpackDeflated(std::string_view packed, std::size_t rawSize, std::string& out);
};

} // namespace report
