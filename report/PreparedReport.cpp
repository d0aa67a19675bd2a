/*
 * Stores a prepared report compactly: each page's draw commands are encoded with varints into
 * blocks of 64 pages, and each full block is deflated with zlib. Styles, pictures and distinct
 * page sizes are each held once and referenced by index. addPage appends to the open block,
 * packing the previous one when a new block begins, and finish packs the last block and forbids
 * more pages. page() unpacks a block into a one-block cache and decodes a single page from its
 * recorded offset. toBytes and fromBytes write and read magic, version, tables, blocks and a
 * trailing CRC-32, and fromBytes checks every page once while loading.
 */
#include "PreparedReport.h"

#include "FileAccess.h"
#include "ReportError.h"
#include "ReportLimits.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace report {

namespace {

constexpr int kPagesPerBlock = 64;
constexpr char kMagic[8] = {'Q', 'M', 'F', 'R', 'P', '\r', '\n', '\x1a'};
constexpr std::uint32_t kFileVersion = 1;
using limits::kMaxBlockBytes;
using limits::kMaxHundredths;

// Coordinates are kept in hundredths of a millimetre.
std::int64_t hundredths(double mm)
{
    // NaN or an infinite value becomes 0.
    if (!std::isfinite(mm))
        return 0;
    // The clamp keeps the product within int64; 12.34 mm becomes 1234.
    return static_cast<std::int64_t>(std::llround(std::clamp(mm, -1e7, 1e7) * 100));
}

void putVarint(std::string& out, std::uint64_t v)
{
    // Seven bits per byte, lowest first, with the high bit meaning more follow: 300 becomes 0xAC
    // 0x02.
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

void putSigned(std::string& out, std::int64_t v)
{
    // Zigzag: 0, -1, 1 and -2 become 0, 1, 2 and 3, so small negative numbers stay short.
    putVarint(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

void putU32(std::string& out, std::uint32_t v)
{
    // Little-endian, lowest byte first.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putF64(std::string& out, double v)
{
    // The double's bit pattern, written as two 32-bit halves, low half first.
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    putU32(out, static_cast<std::uint32_t>(bits));
    putU32(out, static_cast<std::uint32_t>(bits >> 32));
}

void putBytes(std::string& out, std::string_view bytes)
{
    putU32(out, static_cast<std::uint32_t>(bytes.size()));
    out += bytes;
}

// Thrown while decoding and turned into a ReportError by the callers.
struct Damage {};

// Reads what the put functions wrote; any overrun or bad value is damage.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : s_(bytes) {}

    bool atEnd() const { return i_ == s_.size(); }
    std::size_t left() const { return s_.size() - i_; }

    std::uint64_t varint()
    {
        std::uint64_t v = 0;
        // At most ten bytes, for shifts 0 to 63; a tenth byte that still says more follow is
        // damage.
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
        // Undoes the zigzag: 3 becomes 1 ^ -1 = -2.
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
        const std::uint64_t bits = lo | hi << 32;
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    std::string_view take(std::size_t n)
    {
        if (left() < n)
            throw Damage{};
        const std::string_view v = s_.substr(i_, n);
        i_ += n;
        return v;
    }
    // Reads a 32-bit length and then that many bytes; the view points into the cursor's input.
    std::string_view bytes() { return take(u32()); }

private:
    std::string_view s_;
    std::size_t i_ = 0;
};

void encodePage(std::string& out, const PageContent& page)
{
    // The command count, then per command: kind byte, style or picture index, four zigzag
    // coordinates in hundredths, and for text its length and bytes.
    putVarint(out, page.commands.size());
    for (const DrawCommand& c : page.commands) {
        out += static_cast<char>(c.kind);
        // A negative index is written as 0.
        putVarint(out, static_cast<std::uint64_t>(c.kind == CommandKind::Picture ? std::max(c.picture, 0) : std::max(c.style, 0)));
        putSigned(out, hundredths(c.rect.x));
        putSigned(out, hundredths(c.rect.y));
        putSigned(out, hundredths(c.rect.width));
        putSigned(out, hundredths(c.rect.height));
        if (c.kind == CommandKind::Text) {
            putVarint(out, c.text.size());
            out += c.text;
        }
    }
}

// Decodes one page at the cursor; with `into` null it only checks it.
void decodePage(Cursor& in, PageContent* into, std::size_t styles, std::size_t pictures)
{
    const std::uint64_t count = in.varint();
    // Each command takes at least one byte, so a larger count is damage; this also bounds the
    // reserve below.
    if (count > in.left())
        throw Damage{};
    if (into)
        into->commands.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t kind = in.u8();
        // Values above Picture's are rejected.
        if (kind > static_cast<std::uint8_t>(CommandKind::Picture))
            throw Damage{};
        const std::uint64_t index = in.varint();
        // The index must name an existing entry: pictures for picture commands, styles for every
        // other kind.
        if (index >= (kind == static_cast<std::uint8_t>(CommandKind::Picture) ? pictures : styles))
            throw Damage{};
        std::int64_t r[4];
        for (auto& v : r) {
            v = in.signedVarint();
            if (v < -kMaxHundredths || v > kMaxHundredths)
                throw Damage{};
        }
        std::string_view text;
        if (kind == static_cast<std::uint8_t>(CommandKind::Text))
            text = in.take(static_cast<std::size_t>(in.varint()));
        // In check mode the bytes are still consumed, so the cursor reaches the next page.
        if (!into)
            continue;
        DrawCommand c;
        c.kind = static_cast<CommandKind>(kind);
        if (c.kind == CommandKind::Picture)
            c.picture = static_cast<int>(index);
        else
            c.style = static_cast<int>(index);
        // Back to millimetres: 1234 becomes 12.34.
        c.rect = RectMm{r[0] / 100.0, r[1] / 100.0, r[2] / 100.0, r[3] / 100.0};
        c.text = std::string(text);
        into->commands.push_back(std::move(c));
    }
}

std::string deflate(const std::string& raw)
{
    // compressBound gives the worst-case size; the string is cut to the real size afterwards.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 6)
        != Z_OK)
        throw std::runtime_error("compression failed");
    out.resize(size);
    out.shrink_to_fit();
    return out;
}

bool inflateInto(std::string_view packed, std::size_t rawSize, std::string& out)
{
    out.resize(rawSize);
    uLongf size = static_cast<uLongf>(rawSize);
    const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                              reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size()));
    // The unpacked size must also match exactly, so a short stream counts as a failure.
    return rc == Z_OK && size == rawSize;
}

void putStyle(std::string& out, const DrawStyle& s)
{
    putBytes(out, s.fontFamily);
    putF64(out, s.fontSizePt);
    // One flags byte: bold 1, italic 2, underline 4, word wrap 8; takeStyle refuses any value
    // above 15.
    out += static_cast<char>((s.bold ? 1 : 0) | (s.italic ? 2 : 0) | (s.underline ? 4 : 0) | (s.wordWrap ? 8 : 0));
    putU32(out, s.color);
    putU32(out, s.fillColor);
    out += static_cast<char>(s.hAlign);
    out += static_cast<char>(s.vAlign);
    out += static_cast<char>(s.frame);
    putF64(out, s.frameWidthMm);
    putU32(out, s.frameColor);
}

DrawStyle takeStyle(Cursor& in)
{
    DrawStyle s;
    const std::string_view family = in.bytes();
    // The limits on every style field turn absurd values into damage instead of loading them.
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

struct PreparedReport::Impl {
    // The deflated bytes and the unpacked size needed to inflate them exactly.
    struct Block {
        std::string packed;
        std::uint32_t rawSize = 0;
    };
    std::vector<DrawStyle> styles;
    std::vector<std::string> pictures;
    std::vector<PageSize> sizes;             // the distinct page sizes
    std::vector<std::uint16_t> pageSize;     // per page, into sizes
    std::vector<std::uint32_t> pageOffset;   // per page, into its block's unpacked bytes
    std::vector<Block> blocks;
    std::string open;                        // the unpacked bytes of the block being filled
    std::size_t pictureBytes = 0;

    // The last unpacked block, mutable so that const reads can fill it; -1 means none.
    mutable int cachedBlock = -1;
    mutable std::string cachedRaw;

    std::string_view blockBytes(std::size_t block) const
    {
        // The index one past the packed blocks is the open block, whose bytes are still unpacked.
        if (block == blocks.size())
            return open;
        if (cachedBlock != static_cast<int>(block)) {
            // Cleared first so that a failed inflate leaves no cache claiming the block.
            cachedBlock = -1;
            if (!inflateInto(blocks[block].packed, blocks[block].rawSize, cachedRaw))
                throw ReportError("A prepared page cannot be unpacked");
            cachedBlock = static_cast<int>(block);
        }
        // The view lasts until another block is unpacked; decodePage copies the text out before
        // that.
        return cachedRaw;
    }

    void pack()
    {
        blocks.push_back(Block{deflate(open), static_cast<std::uint32_t>(open.size())});
        open.clear();
    }
    bool finished = false;
};

PreparedReport::PreparedReport() : d(std::make_unique<Impl>()) {}
PreparedReport::~PreparedReport() = default;
PreparedReport::PreparedReport(PreparedReport&&) noexcept = default;
PreparedReport& PreparedReport::operator=(PreparedReport&&) noexcept = default;

int PreparedReport::pageCount() const
{
    return static_cast<int>(d->pageSize.size());
}

PageSize PreparedReport::pageSize(int index) const
{
    // Out of range throws std::out_of_range.
    if (index < 0 || index >= pageCount())
        throw std::out_of_range("no such prepared page");
    return d->sizes[d->pageSize[static_cast<std::size_t>(index)]];
}

PageContent PreparedReport::page(int index) const
{
    PageContent content;
    content.size = pageSize(index);
    // Page index divided by 64 gives the block: page 130 lies in block 2.
    const std::string_view raw = d->blockBytes(static_cast<std::size_t>(index / kPagesPerBlock));
    // The cursor runs to the block's end, but decodePage stops after this page's commands.
    Cursor in(raw.substr(d->pageOffset[static_cast<std::size_t>(index)]));
    try {
        decodePage(in, &content, d->styles.size(), d->pictures.size());
    } catch (const Damage&) {
        throw ReportError("A prepared page is damaged");
    }
    return content;
}

const std::vector<DrawStyle>& PreparedReport::styles() const
{
    return d->styles;
}

const std::vector<std::string>& PreparedReport::pictures() const
{
    return d->pictures;
}

std::string PreparedReport::shownText(const DrawCommand& command) const
{
    // Text without the page-count mark is returned unchanged.
    if (command.text.find(kPageCountMark) == std::string::npos)
        return command.text;
    const std::string count = std::to_string(pageCount());
    std::string out;
    // Each mark character becomes the page count, so with 12 pages every mark turns into "12".
    for (char c : command.text) {
        if (c == kPageCountMark)
            out += count;
        else
            out += c;
    }
    return out;
}

int PreparedReport::addStyle(const DrawStyle& style)
{
    // A style equal to a stored one reuses that index instead of adding a copy.
    const auto it = std::find(d->styles.begin(), d->styles.end(), style);
    if (it != d->styles.end())
        return static_cast<int>(it - d->styles.begin());
    d->styles.push_back(style);
    return static_cast<int>(d->styles.size()) - 1;
}

int PreparedReport::addPicture(std::string encodedImage)
{
    const auto it = std::find(d->pictures.begin(), d->pictures.end(), encodedImage);
    if (it != d->pictures.end())
        return static_cast<int>(it - d->pictures.begin());
    // Only newly stored pictures add to the byte count used by bytesHeld.
    d->pictureBytes += encodedImage.size();
    d->pictures.push_back(std::move(encodedImage));
    return static_cast<int>(d->pictures.size()) - 1;
}

void PreparedReport::addPage(const PageContent& page)
{
    if (d->finished)
        throw std::logic_error("no pages can be added to a finished report");
    // When the page count reaches a non-zero multiple of 64 the open block is full, so page index
    // / 64 always names a page's block.
    if (!d->pageSize.empty() && d->pageSize.size() % kPagesPerBlock == 0)
        d->pack();
    auto size = std::find(d->sizes.begin(), d->sizes.end(), page.size);
    if (size == d->sizes.end()) {
        // Page size indexes are stored as 16 bits, allowing at most 65535 distinct sizes.
        if (d->sizes.size() >= 0xFFFF)
            throw ReportError("Too many page sizes");
        d->sizes.push_back(page.size);
        size = d->sizes.end() - 1;
    }
    d->pageSize.push_back(static_cast<std::uint16_t>(size - d->sizes.begin()));
    // The page's offset is where its encoding starts in the open block.
    d->pageOffset.push_back(static_cast<std::uint32_t>(d->open.size()));
    encodePage(d->open, page);
}

void PreparedReport::finish()
{
    // Packs the last partial block; an empty open block is not packed.
    if (!d->open.empty())
        d->pack();
    d->open.shrink_to_fit();
    d->finished = true;
}

std::size_t PreparedReport::bytesHeld() const
{
    // An estimate of the memory held, counting capacities rather than sizes.
    std::size_t n = sizeof(Impl) + d->pageSize.capacity() * sizeof(std::uint16_t)
                    + d->pageOffset.capacity() * sizeof(std::uint32_t) + d->open.capacity() + d->pictureBytes
                    + d->blocks.capacity() * sizeof(Impl::Block);
    for (const auto& b : d->blocks)
        n += b.packed.capacity();
    for (const auto& s : d->styles)
        n += sizeof(DrawStyle) + s.fontFamily.capacity();
    return n;
}

std::optional<TextHit> PreparedReport::find(std::string_view text, TextPosition from, bool caseSensitive) const
{
    if (text.empty())
        return std::nullopt;
    auto fold = [caseSensitive](char c) {
        // Folds only ASCII A to Z; every other byte is compared as it is.
        return caseSensitive || c < 'A' || c > 'Z' ? c : static_cast<char>(c + ('a' - 'A'));
    };
    for (int p = std::max(from.page, 0); p < pageCount(); ++p) {
        const PageContent content = page(p);
        // Only the starting page begins at from.item; later pages start at their first command.
        const int firstItem = p == from.page ? std::max(from.item, 0) : 0;
        for (int i = firstItem; i < static_cast<int>(content.commands.size()); ++i) {
            const DrawCommand& c = content.commands[static_cast<std::size_t>(i)];
            if (c.kind != CommandKind::Text)
                continue;
            const std::string shown = shownText(c);
            // Only the starting command uses from.offset, clamped to the text's length below.
            const std::size_t start = p == from.page && i == from.item ? static_cast<std::size_t>(std::max(from.offset, 0)) : 0;
            const auto it = std::search(shown.begin() + static_cast<std::ptrdiff_t>(std::min(start, shown.size())),
                                        shown.end(), text.begin(), text.end(),
                                        [&](char a, char b) { return fold(a) == fold(b); });
            if (it != shown.end())
                return TextHit{TextPosition{p, i, static_cast<int>(it - shown.begin())}, static_cast<int>(text.size()), c.rect};
        }
    }
    return std::nullopt;
}

std::string PreparedReport::toBytes() const
{
    std::string out(kMagic, sizeof kMagic);
    putU32(out, kFileVersion);
    putU32(out, static_cast<std::uint32_t>(d->styles.size()));
    for (const DrawStyle& s : d->styles)
        putStyle(out, s);
    putU32(out, static_cast<std::uint32_t>(d->pictures.size()));
    for (const std::string& p : d->pictures)
        putBytes(out, p);
    putU32(out, static_cast<std::uint32_t>(d->sizes.size()));
    for (const PageSize& s : d->sizes) {
        putU32(out, static_cast<std::uint32_t>(hundredths(s.widthMm)));
        putU32(out, static_cast<std::uint32_t>(hundredths(s.heightMm)));
    }
    putU32(out, static_cast<std::uint32_t>(d->pageSize.size()));
    for (std::uint16_t s : d->pageSize) {
        // Each page's size index as two bytes, low byte first.
        out += static_cast<char>(s & 0xFF);
        out += static_cast<char>(s >> 8);
    }
    const bool openBlock = !d->open.empty(); // a report still being built is saved as it stands
    // The count includes the open block when there is one.
    putU32(out, static_cast<std::uint32_t>(d->blocks.size() + (openBlock ? 1 : 0)));
    for (const auto& b : d->blocks) {
        putU32(out, b.rawSize);
        putBytes(out, b.packed);
    }
    if (openBlock) {
        putU32(out, static_cast<std::uint32_t>(d->open.size()));
        // The open block is deflated for the file only; the report keeps it unpacked.
        putBytes(out, deflate(d->open));
    }
    // A CRC-32 over everything before it, which fromBytes checks first.
    putU32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()))));
    return out;
}

PreparedReport PreparedReport::fromBytes(std::string_view bytes, const std::string& name)
{
    // At least the magic, the version and the CRC, 16 bytes, must be present.
    if (bytes.size() < sizeof kMagic + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        throw ReportError("\"" + name + "\" is not a prepared report file");
    Cursor head(bytes.substr(sizeof kMagic));
    const std::uint32_t version = head.u32();
    // Newer versions get their own message; version 0 is treated as damage below.
    if (version > kFileVersion)
        throw ReportError("\"" + name + "\" was saved by a newer version of the program");
    const std::string damaged = "\"" + name + "\" is damaged and cannot be loaded";
    // The body excludes the trailing CRC.
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    Cursor tail(bytes.substr(bytes.size() - 4));
    if (version == 0
        || tail.u32() != static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))))
        throw ReportError(damaged);
    PreparedReport report;
    Impl& r = *report.d;
    try {
        Cursor in(body.substr(sizeof kMagic + 4));
        const std::uint32_t styles = in.u32();
        // Counts larger than the bytes left are damage, which stops huge loops before any parsing.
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
        // More sizes than 16-bit indexes can name is damage.
        if (sizes > 0xFFFF || sizes > in.left())
            throw Damage{};
        for (std::uint32_t i = 0; i < sizes; ++i) {
            const std::uint32_t w = in.u32(), h = in.u32();
            if (w == 0 || h == 0 || w > kMaxHundredths || h > kMaxHundredths)
                throw Damage{};
            r.sizes.push_back(PageSize{w / 100.0, h / 100.0});
        }
        const std::uint32_t pages = in.u32();
        // Each page's size index takes two bytes.
        if (pages > in.left() / 2)
            throw Damage{};
        for (std::uint32_t i = 0; i < pages; ++i) {
            const std::uint32_t s = in.u8() | static_cast<std::uint32_t>(in.u8()) << 8;
            if (s >= sizes)
                throw Damage{};
            r.pageSize.push_back(static_cast<std::uint16_t>(s));
        }
        const std::uint32_t blocks = in.u32();
        // The block count must be pages divided by 64, rounded up: 130 pages need 3 blocks.
        if (blocks != (pages + kPagesPerBlock - 1) / kPagesPerBlock)
            throw Damage{};
        // Every page is checked once here, so that showing it later cannot fail.
        std::string raw;
        for (std::uint32_t b = 0; b < blocks; ++b) {
            const std::uint32_t rawSize = in.u32();
            const std::string_view packed = in.bytes();
            // The size limit is checked before inflateInto allocates the unpacked bytes.
            if (rawSize > kMaxBlockBytes || !inflateInto(packed, rawSize, raw))
                throw Damage{};
            Cursor pageBytes(raw);
            const std::uint32_t first = b * kPagesPerBlock;
            const std::uint32_t last = std::min(pages, first + kPagesPerBlock);
            for (std::uint32_t p = first; p < last; ++p) {
                // A page's offset is the number of block bytes consumed before it.
                r.pageOffset.push_back(static_cast<std::uint32_t>(rawSize - pageBytes.left()));
                decodePage(pageBytes, nullptr, r.styles.size(), r.pictures.size());
            }
            // Bytes left after the block's last page are damage.
            if (!pageBytes.atEnd())
                throw Damage{};
            // Only the packed bytes are kept; the first page() read inflates the block again.
            r.blocks.push_back(Impl::Block{std::string(packed), rawSize});
        }
        if (!in.atEnd())
            throw Damage{};
        // A loaded report is finished, so addPage refuses further pages.
        r.finished = true;
    } catch (const Damage&) {
        throw ReportError(damaged);
    }
    return report;
}

void PreparedReport::save(const std::string& path) const
{
    save(path, FileAccess::system());
}

void PreparedReport::save(const std::string& path, FileAccess& files) const
{
    // The whole file is built in memory before anything is written.
    const std::string bytes = toBytes();
    try {
        files.writeWhole(path, bytes);
    } catch (const FileError& e) {
        // A FileError becomes a ReportError naming the path.
        throw ReportError("Cannot save file \"" + path + "\". " + e.what());
    }
}

PreparedReport PreparedReport::load(const std::string& path)
{
    return load(path, FileAccess::system());
}

PreparedReport PreparedReport::load(const std::string& path, FileAccess& files)
{
    std::string bytes;
    try {
        bytes = files.readAll(path);
    } catch (const FileError& e) {
        throw ReportError("Cannot open file \"" + path + "\". " + e.what());
    }
    // The path is the name used in fromBytes' messages.
    return fromBytes(bytes, path);
}

} // namespace report
