#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

struct PageSize {
    double widthMm = 210;
    double heightMm = 297;
    friend bool operator==(const PageSize&, const PageSize&) = default;
};

struct RectMm {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const RectMm&, const RectMm&) = default;
};

struct TextPosition {
    int page = 0;
    int item = 0;   // the drawing command on the page
    int offset = 0; // bytes into its text (UTF-8)
    friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

struct TextHit {
    TextPosition at;
    int length = 0; // bytes
    RectMm rect;    // the hit's text box on its page
};

enum class HAlign : std::uint8_t { Left, Right, Center };
enum class VAlign : std::uint8_t { Top, Center, Bottom };

// Frame sides of a text box.
enum FrameSide : std::uint8_t { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

// How a drawing command looks; shared by every command of a report that looks alike.
struct DrawStyle {
    std::string fontFamily = "Arial";
    double fontSizePt = 10;
    bool bold = false, italic = false, underline = false;
    std::uint32_t color = 0xFF000000;     // ARGB: text colour, or a line's colour
    std::uint32_t fillColor = 0;          // ARGB; alpha 0 = no fill
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = false;
    std::uint8_t frame = 0;               // FrameSide bits
    double frameWidthMm = 0.2;            // also a line's width
    std::uint32_t frameColor = 0xFF000000;
    friend bool operator==(const DrawStyle&, const DrawStyle&) = default;
};

enum class CommandKind : std::uint8_t { Text, Line, Picture };

// The text of a command holds this character where the total page count goes; it is filled in
// when the page is painted or searched.
inline constexpr char kPageCountMark = '\x01';

// One drawing command of a prepared page. Text: `text` in `rect`. Line: from the rect's top left
// corner to its bottom right corner (width or height 0 for a straight line). Picture: image
// `picture` scaled into `rect`.
struct DrawCommand {
    CommandKind kind = CommandKind::Text;
    RectMm rect;
    int style = 0;   // into styles()
    int picture = -1; // into pictures()
    std::string text;
    friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

struct PageContent {
    PageSize size;
    std::vector<DrawCommand> commands;
};

// The pages a build prepared, kept compact: each page is a list of drawing commands pointing into
// a style table and a picture table shared by all pages; pages are packed into compressed
// blocks with an index. The same blocks make the prepared-report file (".frp"). Move-only.
class PreparedReport {
public:
    PreparedReport();
    ~PreparedReport();
    PreparedReport(PreparedReport&&) noexcept;
    PreparedReport& operator=(PreparedReport&&) noexcept;
    PreparedReport(const PreparedReport&) = delete;
    PreparedReport& operator=(const PreparedReport&) = delete;

    int pageCount() const;
    PageSize pageSize(int index) const;
    // The next occurrence of `text` at or after `from`; none when there is none up to the end.
    std::optional<TextHit> find(std::string_view text, TextPosition from, bool caseSensitive) const;

    // Writes the whole file or nothing (a temporary file renamed into place); throws ReportError.
    void save(const std::string& path) const;
    // Throws ReportError with a clear message when the file cannot be read or is no sound
    // prepared-report file.
    static PreparedReport load(const std::string& path);
    void save(const std::string& path, class FileAccess& files) const;
    static PreparedReport load(const std::string& path, class FileAccess& files);
    // The file's bytes; reading them back throws ReportError naming `name` when they are not sound.
    std::string toBytes() const;
    static PreparedReport fromBytes(std::string_view bytes, const std::string& name);

    // Reading pages (painting, finding). Pages are unpacked a block at a time; the last block
    // unpacked is kept.
    PageContent page(int index) const; // throws std::out_of_range for a bad index
    const std::vector<DrawStyle>& styles() const;
    const std::vector<std::string>& pictures() const; // encoded images (PNG, JPEG, BMP)
    // The text of a command as shown: the page-count mark replaced.
    std::string shownText(const DrawCommand& command) const;

    // Building: styles and pictures are interned; pages are appended in order. finish() packs the
    // last block; pages are readable after it.
    int addStyle(const DrawStyle& style);
    int addPicture(std::string encodedImage);
    void addPage(const PageContent& page);
    void finish();

    std::size_t bytesHeld() const; // the memory the pages take, tables and index included

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace report
