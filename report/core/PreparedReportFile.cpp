/*
 * Turns prepared pages into the bytes of a prepared-report file and back. write lays out a fixed
 * sequence of sections and ends with a CRC-32 of everything before it. read checks the magic, the
 * version and the checksum first, then reads the sections in the same order, bounding each count
 * by the bytes left. Every page of every block is decoded once on reading, so a file that loads is
 * one whose pages can all be unpacked; blocks of the older version are repacked into the current
 * form.
 */
#include "PreparedReportFile.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "PageCodec.h"
#include "ReportError.h"
#include "ReportLimits.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace report {

namespace {

using Damage = ByteReader::Damage;
using limits::kPagesPerBlock;

// Compared byte for byte against the start of the file before anything else is read.
constexpr char kMagic[8] = {'Q', 'M', 'F', 'R', 'P', '\r', '\n', '\x1a'};
// Versions 1 up to kFileVersion are read; 0 counts as damage, and a larger one is refused as
// coming from a newer program.
constexpr std::uint32_t kDeflatedVersion = 1; // blocks packed with zlib
constexpr std::uint32_t kFileVersion = 2;     // blocks packed with zstd

// zlib's CRC-32 started from 0; write stores it over every byte before it, the magic included, and
// read checks it over the same span.
std::uint32_t checksum(std::string_view bytes)
{
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

void putStyle(ByteWriter& w, const DrawStyle& s)
{
    w.bytes(s.fontFamily);
    w.f64(s.fontSizePt);
    w.u8(static_cast<std::uint8_t>((s.bold ? 1 : 0) | (s.italic ? 2 : 0) | (s.underline ? 4 : 0) | (s.wordWrap ? 8 : 0)));
    w.u32(s.color);
    w.u32(s.fillColor);
    w.u8(static_cast<std::uint8_t>(s.hAlign));
    w.u8(static_cast<std::uint8_t>(s.vAlign));
    w.u8(s.frame);
    w.f64(s.frameWidthMm);
    w.u32(s.frameColor);
}

// Reverses putStyle and refuses values a style cannot hold: a family over 1000 bytes, a font size
// outside (0, 1000], flag bits above 8, alignment or frame values past their last member, or a
// frame width outside [0, 100] mm.
DrawStyle takeStyle(ByteReader& in)
{
    DrawStyle s;
    const std::string_view family = in.bytes();
    if (family.size() > 1000)
        throw Damage{};
    s.fontFamily = std::string(family);
    s.fontSizePt = in.f64();
    if (!std::isfinite(s.fontSizePt) || s.fontSizePt <= 0 || s.fontSizePt > 1000)
        throw Damage{};
    const std::uint8_t flags = in.u8();
    if (flags > 15)
        throw Damage{};
    s.bold = flags & 1;
    s.italic = flags & 2;
    s.underline = flags & 4;
    s.wordWrap = flags & 8;
    s.color = in.u32();
    s.fillColor = in.u32();
    const std::uint8_t h = in.u8(), v = in.u8(), frame = in.u8();
    if (h > static_cast<std::uint8_t>(HAlign::Center) || v > static_cast<std::uint8_t>(VAlign::Bottom) || frame > FrameAll)
        throw Damage{};
    s.hAlign = static_cast<HAlign>(h);
    s.vAlign = static_cast<VAlign>(v);
    s.frame = frame;
    s.frameWidthMm = in.f64();
    if (!std::isfinite(s.frameWidthMm) || s.frameWidthMm < 0 || s.frameWidthMm > 100)
        throw Damage{};
    s.frameColor = in.u32();
    return s;
}

} // namespace

std::string PreparedReportFile::write(const PreparedPages& pages, std::string_view openBlock)
{
    std::string out(kMagic, sizeof kMagic);
    ByteWriter w(out);
    w.u32(kFileVersion);
    w.u32(static_cast<std::uint32_t>(pages.styles.size()));
    for (const DrawStyle& s : pages.styles)
        putStyle(w, s);
    w.u32(static_cast<std::uint32_t>(pages.pictures.size()));
    for (const std::string& p : pages.pictures)
        w.bytes(p);
    w.u32(static_cast<std::uint32_t>(pages.sizes.size()));
    for (const PageSize& s : pages.sizes) {
        // Sizes are stored in hundredths of a millimetre: 210 mm becomes 21000, and read divides
        // by 100 again.
        w.u32(static_cast<std::uint32_t>(PageCodec::hundredths(s.widthMm)));
        w.u32(static_cast<std::uint32_t>(PageCodec::hundredths(s.heightMm)));
    }
    w.u32(static_cast<std::uint32_t>(pages.pageSize.size()));
    for (std::uint16_t s : pages.pageSize) {
        // Each page's index into the size table goes as two bytes, low byte first.
        w.u8(static_cast<std::uint8_t>(s & 0xFF));
        w.u8(static_cast<std::uint8_t>(s >> 8));
    }
    const bool open = !openBlock.empty();
    // When an open block is given, it is counted and packed here like a finished one, so the file
    // reads back as if finish() had run.
    w.u32(static_cast<std::uint32_t>(pages.blocks.size() + (open ? 1 : 0)));
    for (const auto& b : pages.blocks) {
        w.u32(b.rawSize);
        w.bytes(b.packed);
    }
    if (open) {
        w.u32(static_cast<std::uint32_t>(openBlock.size()));
        w.bytes(PageCodec::pack(openBlock));
    }
    w.u32(checksum(out));
    return out;
}

PreparedPages PreparedReportFile::read(std::string_view bytes, const std::string& name)
{
    if (bytes.size() < sizeof kMagic + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        throw ReportError("\"" + name + "\" is not a prepared report file");
    ByteReader head(bytes.substr(sizeof kMagic));
    const std::uint32_t version = head.u32();
    // Checked before the checksum, so a file from a newer program gets its own message even if its
    // layout differs.
    if (version > kFileVersion)
        throw ReportError("\"" + name + "\" was saved by a newer version of the program");
    const std::string damaged = "\"" + name + "\" is damaged and cannot be loaded";
    // The magic check above ensures at least 16 bytes, so the last four are the stored checksum
    // and the body holds the rest.
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    ByteReader tail(bytes.substr(bytes.size() - 4));
    if (version == 0 || tail.u32() != checksum(body))
        throw ReportError(damaged);
    PreparedPages r;
    try {
        ByteReader in(body.substr(sizeof kMagic + 4));
        const std::uint32_t styles = in.u32();
        // Each style takes at least one byte, so a count above the bytes left cannot be sound;
        // this keeps a forged count from driving a huge loop.
        if (styles > in.left())
            throw Damage{};
        for (std::uint32_t i = 0; i < styles; ++i)
            r.styles.push_back(takeStyle(in));
        const std::uint32_t pictures = in.u32();
        if (pictures > in.left())
            throw Damage{};
        for (std::uint32_t i = 0; i < pictures; ++i) {
            r.pictures.emplace_back(in.bytes());
            r.pictureBytes += r.pictures.back().size();
        }
        const std::uint32_t sizes = in.u32();
        // Page-size indices are two bytes, so no more than 0xFFFF sizes can be addressed.
        if (sizes > 0xFFFF || sizes > in.left())
            throw Damage{};
        for (std::uint32_t i = 0; i < sizes; ++i) {
            const std::uint32_t w = in.u32(), h = in.u32();
            if (w == 0 || h == 0 || w > limits::kMaxHundredths || h > limits::kMaxHundredths)
                throw Damage{};
            r.sizes.push_back(PageSize{w / 100.0, h / 100.0});
        }
        const std::uint32_t pages = in.u32();
        // Each page entry takes two bytes, so at most half the bytes left.
        if (pages > in.left() / 2)
            throw Damage{};
        for (std::uint32_t i = 0; i < pages; ++i) {
            const std::uint32_t s = in.u8() | static_cast<std::uint32_t>(in.u8()) << 8;
            if (s >= sizes)
                throw Damage{};
            r.pageSize.push_back(static_cast<std::uint16_t>(s));
        }
        const std::uint32_t blocks = in.u32();
        // Blocks hold kPagesPerBlock pages, the last one partly: with 64 per block, 130 pages need
        // exactly 3 blocks.
        if (blocks != (pages + kPagesPerBlock - 1) / kPagesPerBlock)
            throw Damage{};
        std::string raw;
        for (std::uint32_t b = 0; b < blocks; ++b) {
            const std::uint32_t rawSize = in.u32();
            const std::string_view packed = in.bytes();
            if (rawSize > limits::kMaxBlockBytes)
                throw Damage{};
            const bool unpacked = version == kDeflatedVersion ? PageCodec::unpackDeflated(packed, rawSize, raw)
                                                              : PageCodec::unpack(packed, rawSize, raw);
            if (!unpacked)
                throw Damage{};
            ByteReader pageBytes(raw);
            const std::uint32_t first = b * kPagesPerBlock;
            // For the third block of 130 pages, first is 128 and last is 130.
            const std::uint32_t last = std::min(pages, first + kPagesPerBlock);
            for (std::uint32_t p = first; p < last; ++p) {
                r.pageOffset.push_back(static_cast<std::uint32_t>(pageBytes.position()));
                // Decoded with no output, against the table sizes, only to prove the page sound;
                // its start offset within the block is kept for later lookup.
                PageCodec::decode(pageBytes, nullptr, r.styles.size(), r.pictures.size());
            }
            // Bytes left over after the block's pages mean damage.
            if (!pageBytes.atEnd())
                throw Damage{};
            // Version 1 blocks are repacked from their unpacked bytes, so every held block uses
            // the current packing; current ones are kept as read.
            r.blocks.push_back(PreparedPages::Block{
                version == kDeflatedVersion ? PageCodec::pack(raw) : std::string(packed), rawSize});
        }
        if (!in.atEnd())
            throw Damage{};
    } catch (const Damage&) {
        throw ReportError(damaged);
    }
    return r;
}

} // namespace report
