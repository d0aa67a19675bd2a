/*
 * Turns one page's draw commands into compact bytes and back, and compresses or decompresses
 * blocks of those bytes. encode writes a command count; for each command it writes a kind byte, a
 * style or picture index, four coordinates as signed varints of hundredths of a millimetre, and
 * the text of text commands. decode reads the same sequence and treats any value beyond the limits
 * or the table sizes as damage. With a null target it only validates. pack compresses with zstd
 * through a per-thread context and buffer. unpack (zstd) and unpackDeflated (zlib) expand to a
 * known size and return false on any mismatch.
 */
#include "PageCodec.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "ReportLimits.h"

#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace report {

namespace {

// Level 3 packs the pages smaller than zlib's level 6 at several times its speed; measured on
// the sample listing.
constexpr int kZstdLevel = 3;

// A single deleter type with one overload per context kind, so both unique_ptrs can share it.
struct ContextFree {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
    void operator()(ZSTD_DCtx* c) const { ZSTD_freeDCtx(c); }
};

// One context per thread, kept: making one per block costs more than packing a small block.
ZSTD_CCtx* packContext()
{
    // Created on a thread's first call and freed when that thread ends; if creation returned null,
    // every later call on that thread throws.
    thread_local std::unique_ptr<ZSTD_CCtx, ContextFree> context(ZSTD_createCCtx());
    if (!context)
        throw std::bad_alloc();
    return context.get();
}

ZSTD_DCtx* unpackContext()
{
    thread_local std::unique_ptr<ZSTD_DCtx, ContextFree> context(ZSTD_createDCtx());
    if (!context)
        throw std::bad_alloc();
    return context.get();
}

} // namespace

std::int64_t PageCodec::hundredths(double mm)
{
    // NaN and infinities are encoded as 0.
    if (!std::isfinite(mm))
        return 0;
    // Clamping to ±1e7 mm before scaling keeps the product well inside llround's range; for
    // example 12.3456 mm gives 1234.56, which rounds to 1235.
    return static_cast<std::int64_t>(std::llround(std::clamp(mm, -1e7, 1e7) * 100));
}

void PageCodec::encode(std::string& out, const PageContent& page)
{
    ByteWriter w(out);
    w.varint(page.commands.size());
    for (const DrawCommand& c : page.commands) {
        w.u8(static_cast<std::uint8_t>(c.kind));
        // The second field is the picture index for picture commands and the style index
        // otherwise; a negative index is written as 0.
        w.varint(static_cast<std::uint64_t>(c.kind == CommandKind::Picture ? std::max(c.picture, 0) : std::max(c.style, 0)));
        w.signedVarint(hundredths(c.rect.x));
        w.signedVarint(hundredths(c.rect.y));
        w.signedVarint(hundredths(c.rect.width));
        w.signedVarint(hundredths(c.rect.height));
        if (c.kind == CommandKind::Text) {
            w.varint(c.text.size());
            w.raw(c.text);
        }
    }
}

void PageCodec::decode(ByteReader& in, PageContent* into, std::size_t styles, std::size_t pictures)
{
    using Damage = ByteReader::Damage;
    const std::size_t start = in.position();
    const std::uint64_t count = in.varint();
    // Every command takes at least six bytes, so a count larger than the bytes left cannot be
    // genuine; rejecting it here also keeps reserve from being asked for a huge size.
    if (count > in.left() || count > limits::kMaxPageBytes)
        throw Damage{};
    if (into)
        into->commands.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t kind = in.u8();
        // Any kind value above Picture is treated as damage.
        if (kind > static_cast<std::uint8_t>(CommandKind::Picture))
            throw Damage{};
        const std::uint64_t index = in.varint();
        // The index is checked against the picture table for picture commands and against the
        // style table otherwise, so an empty table rejects every command of that sort.
        if (index >= (kind == static_cast<std::uint8_t>(CommandKind::Picture) ? pictures : styles))
            throw Damage{};
        std::int64_t r[4];
        for (auto& v : r) {
            v = in.signedVarint();
            if (v < -limits::kMaxHundredths || v > limits::kMaxHundredths)
                throw Damage{};
        }
        std::string_view text;
        if (kind == static_cast<std::uint8_t>(CommandKind::Text)) {
            const std::uint64_t size = in.varint();
            if (size > limits::kMaxTextBytes)
                throw Damage{};
            text = in.take(static_cast<std::size_t>(size));
        }
        // This bounds the bytes consumed by this page, measured from its count, as well as the
        // size of each field.
        if (in.position() - start > limits::kMaxPageBytes)
            throw Damage{};
        // With no target, the page has been fully checked and nothing is built.
        if (!into)
            continue;
        DrawCommand c;
        c.kind = static_cast<CommandKind>(kind);
        if (c.kind == CommandKind::Picture)
            c.picture = static_cast<int>(index);
        else
            c.style = static_cast<int>(index);
        c.rect = RectMm{r[0] / 100.0, r[1] / 100.0, r[2] / 100.0, r[3] / 100.0};
        // The text is copied because the view points into the reader's buffer.
        c.text = std::string(text);
        into->commands.push_back(std::move(c));
    }
}

std::string PageCodec::pack(std::string_view raw)
{
    // Packed into a kept buffer and copied out at its size: no block pays for zeroing the
    // worst-case size and shrinking afterwards.
    thread_local std::string buffer;
    // The buffer only grows to the worst-case compressed size and keeps its capacity for later
    // calls on this thread.
    const std::size_t bound = ZSTD_compressBound(raw.size());
    if (buffer.size() < bound)
        buffer.resize(bound);
    const std::size_t size = ZSTD_compressCCtx(packContext(), buffer.data(), bound, raw.data(), raw.size(), kZstdLevel);
    if (ZSTD_isError(size))
        throw std::runtime_error(std::string("compression failed: ") + ZSTD_getErrorName(size));
    return std::string(buffer.data(), size);
}

bool PageCodec::unpack(std::string_view packed, std::size_t rawSize, std::string& out)
{
    out.resize(rawSize);
    // The frame cannot write past rawSize, so a lying frame costs no more than the size it names.
    const std::size_t size = ZSTD_decompressDCtx(unpackContext(), out.data(), out.size(), packed.data(), packed.size());
    // Success requires exactly rawSize bytes, so a frame that produces fewer bytes is also a
    // failure.
    return !ZSTD_isError(size) && size == rawSize;
}

bool PageCodec::unpackDeflated(std::string_view packed, std::size_t rawSize, std::string& out)
{
    out.resize(rawSize);
    // On input this is the space available; uncompress overwrites it with the number of bytes it
    // produced.
    uLongf size = static_cast<uLongf>(rawSize);
    const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                              static_cast<uLong>(packed.size()));
    return rc == Z_OK && size == rawSize;
}

} // namespace report
