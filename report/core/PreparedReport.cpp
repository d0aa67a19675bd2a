/*
 * Keeps a prepared report in the form of PreparedPages. addPage encodes each page with PageCodec
 * into an open buffer, and each time a block's worth of pages is complete the buffer is packed
 * into a compressed block. A page is found by dividing its index by kPagesPerBlock to get the
 * block, then using its pageOffset within that block's unpacked bytes. One unpacked block is
 * cached for readers. Styles and pictures are deduplicated tables that commands refer to by index.
 * finish packs whatever remains open. Saving and loading go through PreparedReportFile and a
 * FileAccess.
 */
#include "PreparedReport.h"

#include "ByteReader.h"
#include "FileAccess.h"
#include "PageCodec.h"
#include "PreparedPages.h"
#include "PreparedReportFile.h"
#include "ReportError.h"
#include "ReportLimits.h"

#include <algorithm>
#include <stdexcept>

namespace report {

using limits::kPagesPerBlock;

struct PreparedReport::Impl {
    PreparedPages pages;
    std::string open; // the unpacked bytes of the block being filled
    bool finished = false;

    // These are mutable so that const readers can cache the most recently unpacked block.
    mutable int cachedBlock = -1;
    mutable std::string cachedRaw;

    std::string_view blockBytes(std::size_t block) const
    {
        // The index one past the last packed block means the open block, which is still held
        // unpacked.
        if (block == pages.blocks.size())
            return open;
        if (cachedBlock != static_cast<int>(block)) {
            // The marker is cleared before unpacking, so if unpack fails partway, cachedRaw is not
            // later taken for a valid block.
            cachedBlock = -1;
            const PreparedPages::Block& b = pages.blocks[block];
            if (!PageCodec::unpack(b.packed, b.rawSize, cachedRaw))
                throw ReportError("A prepared page cannot be unpacked");
            cachedBlock = static_cast<int>(block);
        }
        return cachedRaw;
    }

    void pack()
    {
        // The raw size is recorded so that unpacking can demand exactly that many bytes back.
        pages.blocks.push_back(PreparedPages::Block{PageCodec::pack(open), static_cast<std::uint32_t>(open.size())});
        open.clear();
    }
};

PreparedReport::PreparedReport() : d(std::make_unique<Impl>()) {}
PreparedReport::~PreparedReport() = default;
PreparedReport::PreparedReport(PreparedReport&&) noexcept = default;
PreparedReport& PreparedReport::operator=(PreparedReport&&) noexcept = default;

int PreparedReport::pageCount() const
{
    return static_cast<int>(d->pages.pageSize.size());
}

PageSize PreparedReport::pageSize(int index) const
{
    if (index < 0 || index >= pageCount())
        throw std::out_of_range("no such prepared page");
    // Each page stores an index into the shared sizes table rather than its own size.
    return d->pages.sizes[d->pages.pageSize[static_cast<std::size_t>(index)]];
}

PageContent PreparedReport::page(int index) const
{
    PageContent content;
    content.size = pageSize(index);
    // addPage packs exactly kPagesPerBlock pages into each block, so integer division finds the
    // block that holds the page.
    const std::string_view raw = d->blockBytes(static_cast<std::size_t>(index / kPagesPerBlock));
    // The view starts at the page's offset; decode reads exactly one page from there.
    ByteReader in(raw.substr(d->pages.pageOffset[static_cast<std::size_t>(index)]));
    try {
        PageCodec::decode(in, &content, d->pages.styles.size(), d->pages.pictures.size());
    } catch (const ByteReader::Damage&) {
        throw ReportError("A prepared page is damaged");
    }
    return content;
}

const std::vector<DrawStyle>& PreparedReport::styles() const
{
    return d->pages.styles;
}

const std::vector<std::string>& PreparedReport::pictures() const
{
    return d->pages.pictures;
}

std::string PreparedReport::shownText(const DrawCommand& command) const
{
    // Each kPageCountMark character is replaced by the current total page count, which is only
    // final once all pages are added; for example, with 12 pages each mark becomes "12".
    if (command.text.find(kPageCountMark) == std::string::npos)
        return command.text;
    const std::string count = std::to_string(pageCount());
    std::string out;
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
    // A linear search makes equal styles share one index.
    const auto it = std::find(d->pages.styles.begin(), d->pages.styles.end(), style);
    if (it != d->pages.styles.end())
        return static_cast<int>(it - d->pages.styles.begin());
    d->pages.styles.push_back(style);
    return static_cast<int>(d->pages.styles.size()) - 1;
}

int PreparedReport::addPicture(std::string encodedImage)
{
    const auto it = std::find(d->pages.pictures.begin(), d->pages.pictures.end(), encodedImage);
    if (it != d->pages.pictures.end())
        return static_cast<int>(it - d->pages.pictures.begin());
    // Only distinct pictures are counted, since duplicates return earlier.
    d->pages.pictureBytes += encodedImage.size();
    d->pages.pictures.push_back(std::move(encodedImage));
    return static_cast<int>(d->pages.pictures.size()) - 1;
}

void PreparedReport::addPage(const PageContent& page)
{
    if (d->finished)
        throw std::logic_error("no pages can be added to a finished report");
    // What a file could not load again, or a page too big to paint or search quickly, is
    // refused here, where every built page passes.
    const std::string refused = "Page " + std::to_string(pageCount() + 1) + " cannot be prepared: ";
    for (const DrawCommand& c : page.commands) {
        if (c.text.size() > limits::kMaxTextBytes)
            throw ReportError(refused + "a text on it is longer than " + std::to_string(limits::kMaxTextBytes) + " bytes");
        for (double v : {c.rect.x, c.rect.y, c.rect.width, c.rect.height}) {
            // The same conversion that encode uses, so a page accepted here also passes decode's
            // coordinate limits.
            const std::int64_t h = PageCodec::hundredths(v);
            if (h < -limits::kMaxHundredths || h > limits::kMaxHundredths)
                throw ReportError(refused + "an object on it lies beyond " + std::to_string(limits::kMaxHundredths / 100) + " mm");
        }
    }
    // A full block is packed only when the next page arrives, so page i always falls in block i /
    // kPagesPerBlock.
    if (!d->pages.pageSize.empty() && d->pages.pageSize.size() % kPagesPerBlock == 0)
        d->pack();
    const std::size_t start = d->open.size();
    PageCodec::encode(d->open, page);
    if (d->open.size() - start > limits::kMaxPageBytes) {
        // The open buffer is trimmed back to the state it had before this page, so a refused page
        // leaves no bytes behind.
        d->open.resize(start);
        throw ReportError(refused + "it holds more than " + std::to_string(limits::kMaxPageBytes) + " bytes of drawing");
    }
    auto size = std::find(d->pages.sizes.begin(), d->pages.sizes.end(), page.size);
    if (size == d->pages.sizes.end()) {
        // Size indices are stored as uint16_t, so at most 0xFFFF sizes are allowed, with indices 0
        // to 0xFFFE.
        if (d->pages.sizes.size() >= 0xFFFF) {
            d->open.resize(start);
            throw ReportError("Too many page sizes");
        }
        d->pages.sizes.push_back(page.size);
        size = d->pages.sizes.end() - 1;
    }
    // The page is recorded only after all checks have passed, so pageCount never counts a refused
    // page.
    d->pages.pageSize.push_back(static_cast<std::uint16_t>(size - d->pages.sizes.begin()));
    d->pages.pageOffset.push_back(static_cast<std::uint32_t>(start));
}

void PreparedReport::finish()
{
    if (!d->open.empty())
        d->pack();
    // clear() in pack kept the buffer's capacity; this releases it.
    d->open.shrink_to_fit();
    d->finished = true;
}

std::size_t PreparedReport::bytesHeld() const
{
    // This is an estimate from capacities and fixed sizes: picture bytes use the tracked total,
    // and strings other than font names are not counted.
    std::size_t n = sizeof(Impl) + d->pages.pageSize.capacity() * sizeof(std::uint16_t)
                    + d->pages.pageOffset.capacity() * sizeof(std::uint32_t) + d->open.capacity() + d->pages.pictureBytes
                    + d->pages.blocks.capacity() * sizeof(PreparedPages::Block);
    for (const auto& b : d->pages.blocks)
        n += b.packed.capacity();
    for (const auto& s : d->pages.styles)
        n += sizeof(DrawStyle) + s.fontFamily.capacity();
    return n;
}

std::optional<TextHit> PreparedReport::find(std::string_view text, TextPosition from, bool caseSensitive) const
{
    if (text.empty())
        return std::nullopt;
    auto fold = [caseSensitive](char c) {
        // Case folding covers ASCII letters only; other bytes must match exactly.
        return caseSensitive || c < 'A' || c > 'Z' ? c : static_cast<char>(c + ('a' - 'A'));
    };
    for (int p = std::max(from.page, 0); p < pageCount(); ++p) {
        const PageContent content = page(p);
        const int firstItem = p == from.page ? std::max(from.item, 0) : 0;
        for (int i = firstItem; i < static_cast<int>(content.commands.size()); ++i) {
            const DrawCommand& c = content.commands[static_cast<std::size_t>(i)];
            if (c.kind != CommandKind::Text)
                continue;
            const std::string shown = shownText(c);
            // The offset applies only to the exact starting item and is the first byte searched,
            // so a match that begins at that offset is found again; the caller has to move past
            // it.
            const std::size_t start = p == from.page && i == from.item ? static_cast<std::size_t>(std::max(from.offset, 0)) : 0;
            // min keeps an offset past the end from moving the iterator beyond shown.end().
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
    // A report still being built is saved as it stands.
    return PreparedReportFile::write(d->pages, d->open);
}

PreparedReport PreparedReport::fromBytes(std::string_view bytes, const std::string& name)
{
    PreparedReport report;
    // A loaded report is marked finished, so no pages can be added to it.
    report.d->pages = PreparedReportFile::read(bytes, name);
    report.d->finished = true;
    return report;
}

void PreparedReport::save(const std::string& path) const
{
    save(path, FileAccess::system());
}

void PreparedReport::save(const std::string& path, FileAccess& files) const
{
    const std::string bytes = toBytes();
    try {
        files.writeWhole(path, bytes);
    } catch (const FileError& e) {
        // FileError is rewrapped with the path so the message names the file.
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
    return fromBytes(bytes, path);
}

} // namespace report
