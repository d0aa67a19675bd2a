/*
 * Reads, front to back, the encoding ByteWriter appends: varints, zigzag signed varints,
 * little-endian u32 and f64, and u32-sized byte runs. The reader does not copy the bytes; each
 * read moves one position, and any read past the end throws Damage.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace report {

// Reads what ByteWriter wrote; any overrun or bad value throws ByteReader::Damage.
class ByteReader {
public:
    struct Damage {};

    explicit ByteReader(std::string_view bytes) : s_(bytes) {}

    bool atEnd() const { return i_ == s_.size(); }
    std::size_t left() const { return s_.size() - i_; }
    std::size_t position() const { return i_; }

    std::uint64_t varint()
    {
        std::uint64_t v = 0;
        // Seven bits per byte, lowest first; a tenth byte that still sets the high bit throws.
        for (int shift = 0; shift < 64; shift += 7) {
            if (i_ >= s_.size())
                throw Damage{};
            const auto b = static_cast<unsigned char>(s_[i_++]);
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        throw Damage{};
    }
    std::int64_t signedVarint()
    {
        const std::uint64_t z = varint();
        // Undoes zigzag: z = 4 gives 2, z = 3 gives 1 ^ -1 = -2.
        return static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
    }
    std::uint8_t u8()
    {
        if (i_ >= s_.size())
            throw Damage{};
        return static_cast<std::uint8_t>(s_[i_++]);
    }
    std::uint32_t u32()
    {
        if (left() < 4)
            throw Damage{};
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s_[i_ + i])) << (8 * i);
        i_ += 4;
        return v;
    }
    double f64()
    {
        const std::uint64_t lo = u32();
        const std::uint64_t hi = u32();
        // The low word comes first, as ByteWriter::f64 writes it.
        const std::uint64_t bits = lo | hi << 32;
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    std::string_view take(std::size_t n)
    {
        if (left() < n)
            throw Damage{};
        // The view points into the caller's bytes and is valid only while they live.
        const std::string_view v = s_.substr(i_, n);
        i_ += n;
        return v;
    }
    std::string_view bytes() { return take(u32()); } // sized

private:
    std::string_view s_;
    std::size_t i_ = 0;
};

} // namespace report
