/*
 * Appends values to a caller-owned string in the encoding ByteReader reads: unsigned varints of
 * seven bits per byte, zigzag signed varints, little-endian u32, f64 as two u32 words, low word
 * first, and byte runs prefixed by their u32 length.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace report {

// Appends little-endian numbers, varints and sized byte runs to a string; ByteReader reads them.
class ByteWriter {
public:
    explicit ByteWriter(std::string& out) : out_(out) {}

    void varint(std::uint64_t v)
    {
        // Low seven bits first; the high bit marks that more follow. 300 becomes 0xAC, 0x02.
        while (v >= 0x80) {
            out_ += static_cast<char>((v & 0x7F) | 0x80);
            v >>= 7;
        }
        out_ += static_cast<char>(v);
    }
    void signedVarint(std::int64_t v)
    {
        // Zigzag keeps small negatives short: 0 -> 0, -1 -> 1, 1 -> 2, -2 -> 3.
        varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
    void u8(std::uint8_t v) { out_ += static_cast<char>(v); }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out_ += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    void f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u32(static_cast<std::uint32_t>(bits));
        u32(static_cast<std::uint32_t>(bits >> 32));
    }
    void raw(std::string_view bytes) { out_ += bytes; }
    void bytes(std::string_view bytes) // sized
    {
        // The length prefix is what ByteReader::bytes() reads back to size the run.
        u32(static_cast<std::uint32_t>(bytes.size()));
        out_ += bytes;
    }

private:
    std::string& out_;
};

} // namespace report
