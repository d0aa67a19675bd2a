/*
 * Reads a layout's XML bytes into a Layout through Qt's streaming reader and reports one of three
 * outcomes: read, newer format, or damaged with a reason and the line where reading stopped.
 * Reading descends from report to pages, bands and objects, and each level loops on next() until
 * its own end tag. Any fault in structure or value throws the private Damage, which read() catches
 * once and answers by discarding the partial layout. Expressions that fail to parse are not
 * damage: their error is kept on the variable or object for building to report. After the whole
 * file is read, checkPlacement follows sub-report references to reject missing pages, circles,
 * deep nesting and objects placed out of range.
 */
#include "LayoutReader.h"

#include "LayoutFormat.h"
#include "ReportError.h"
#include "ReportLimits.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <unordered_set>

namespace report {

namespace {

using limits::kMaxFontPt;
using limits::kMaxMm;
using limits::kMaxSubReportDepth;

// Thrown anywhere below read() and caught only there, so the helpers need no error returns.
struct Damage {
    std::string what;
};

class Reader {
public:
    // fromRawData wraps the bytes without copying them, so they must outlive the Reader. data_ is
    // declared before xml_, so it is built first.
    explicit Reader(std::string_view bytes)
        : data_(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))), xml_(data_)
    {
    }

    LayoutReader::Result read()
    {
        LayoutReader::Result result;
        try {
            // Empty input, or input with no element at all, fails here.
            if (!xml_.readNextStartElement())
                throw Damage{"no root element"};
            if (xml_.name() != QLatin1String("report"))
                throw Damage{"the root element is not <report>"};
            const std::string version = attr("version");
            long long v = 0;
            // The version must be a plain decimal integer of at least 1: from_chars rejects a
            // leading space or "+", and the end check rejects "25x".
            const auto [end, ec] = std::from_chars(version.data(), version.data() + version.size(), v);
            if (ec != std::errc() || end != version.data() + version.size() || v < 1)
                throw Damage{"no sound format version"};
            // A newer file is reported before any of its content is read, so its unknown parts are
            // never taken for damage, and the layout is left empty.
            if (v > Layout::kFormatVersion) {
                result.outcome = LayoutReader::Outcome::Newer;
                result.fault = "format version " + version + " is newer than " + std::to_string(Layout::kFormatVersion)
                               + ", the newest this program reads";
                return result;
            }
            readReport(result.layout);
            // The trailing loop in readReport can stop on an XML error without throwing, so the
            // error is checked here.
            if (xml_.hasError())
                throw Damage{xml_.errorString().toStdString()};
            // Placement is checked only after every page is read, because a sub-report may name a
            // page that comes later in the file.
            checkPlacement(result.layout);
            result.outcome = LayoutReader::Outcome::Read;
            result.unknownKinds = unknown_;
        } catch (const Damage& damage) {
            // The layout is reset so that a damaged file gives no half-read layout. The fault adds
            // Qt's own reason when there is one.
            result.outcome = LayoutReader::Outcome::Damaged;
            result.layout = Layout();
            result.fault = damage.what + (xml_.hasError() ? " (" + xml_.errorString().toStdString() + ")" : "");
            result.fault += " at line " + std::to_string(xml_.lineNumber());
        }
        return result;
    }

private:
    void readReport(Layout& layout)
    {
        // A second <dictionary> fails the condition below and falls to the else branch, so it is
        // damage.
        bool dictionarySeen = false;
        while (next()) {
            if (xml_.name() == QLatin1String("page"))
                layout.pages.push_back(readPage());
            else if (xml_.name() == QLatin1String("dictionary") && !dictionarySeen) {
                dictionarySeen = true;
                readDictionary(layout.dictionary);
            } else
                throw Damage{"unexpected <" + xml_.name().toString().toStdString() + "> in <report>"};
        }
        // Anything after the root element is damage too.
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement() || (xml_.isCharacters() && !xml_.isWhitespace()))
                throw Damage{"content after </report>"};
        }
    }

    // The next child element of the current one; false at its end tag. Fails on a broken file.
    bool next()
    {
        const bool more = xml_.readNextStartElement();
        if (xml_.hasError())
            throw Damage{"broken XML"};
        return more;
    }

    // The fallback applies only when the attribute is absent: an attribute that is present but
    // empty gives "", which the callers' checks then reject.
    std::string attr(const char* name, const char* fallback = "") const
    {
        const auto a = xml_.attributes();
        if (!a.hasAttribute(QLatin1String(name)))
            return fallback;
        return a.value(QLatin1String(name)).toString().toStdString();
    }

    // Example: " 12.5 " is trimmed to 12.5, "+3" skips the sign, and "1e3" is read as 1000. "1,5"
    // stops early and fails, and "" or a lone "+" fails the first == last test. isfinite rejects
    // the infinities and NaNs that from_chars can parse. The bounds are inclusive.
    double number(const char* name, double fallback, double low, double high) const
    {
        const auto a = xml_.attributes();
        if (!a.hasAttribute(QLatin1String(name)))
            return fallback;
        // A '.' in every locale; space around the number is allowed, as XML writers pad.
        const std::string text = a.value(QLatin1String(name)).trimmed().toString().toStdString();
        const char* first = text.data();
        const char* last = first + text.size();
        if (first != last && *first == '+')
            ++first;
        double v = 0;
        const auto [end, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || end != last || first == last || !std::isfinite(v) || v < low || v > high)
            throw Damage{std::string("bad ") + name};
        return v;
    }

    // Only "1", "true", "0" and "false" are accepted, in exactly that case; "True" is damage.
    bool flag(const char* name, bool fallback) const
    {
        const std::string v = attr(name, fallback ? "1" : "0");
        if (v == "1" || v == "true")
            return true;
        if (v == "0" || v == "false")
            return false;
        throw Damage{std::string("bad ") + name};
    }

    // Reads up to the element's end tag, so the caller need not skip it. A child element inside
    // the text is treated as an error.
    std::string text()
    {
        const QString t = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml_.hasError())
            throw Damage{"an element where text belongs"};
        return t.toStdString();
    }

    void readDictionary(Dictionary& dictionary)
    {
        while (next()) {
            if (xml_.name() == QLatin1String("variable")) {
                Variable v;
                v.name = attr("name");
                if (v.name.empty())
                    throw Damage{"a variable without a name"};
                // The text is read before parsing because readElementText consumes the element. A
                // variable that fails to parse is still kept, with its error stored.
                v.source = text();
                try {
                    v.expression = Expression::parse(v.source);
                } catch (const ReportError& e) {
                    v.parseError = e.what();
                }
                dictionary.variables.push_back(std::move(v));
            } else if (xml_.name() == QLatin1String("alias")) {
                Alias a{attr("name"), attr("dataset")};
                if (a.name.empty() || a.dataSet.empty())
                    throw Damage{"an alias without a name or data set"};
                dictionary.aliases.push_back(std::move(a));
                // An alias has no text to read, so it is skipped explicitly to reach its end tag.
                xml_.skipCurrentElement();
            } else
                throw Damage{"unexpected element in <dictionary>"};
        }
    }

    LayoutPage readPage()
    {
        LayoutPage page;
        page.name = attr("name");
        // Without attributes a page is 210 by 297 mm, upright, with 10 mm margins.
        page.paper.widthMm = number("width", 210, 1, kMaxMm);
        page.paper.heightMm = number("height", 297, 1, kMaxMm);
        const std::string orientation = attr("orientation", "portrait");
        if (orientation != "portrait" && orientation != "landscape")
            throw Damage{"bad orientation"};
        page.landscape = orientation == "landscape";
        page.leftMm = number("left", 10, 0, kMaxMm);
        page.topMm = number("top", 10, 0, kMaxMm);
        page.rightMm = number("right", 10, 0, kMaxMm);
        page.bottomMm = number("bottom", 10, 0, kMaxMm);
        page.subReport = flag("subreport", false);
        const PageSize size = page.size();
        // Margins are checked against the size after the landscape swap: a landscape 210 by 297
        // page is 297 wide, so left plus right must stay below 297.
        if (page.leftMm + page.rightMm >= size.widthMm || page.topMm + page.bottomMm >= size.heightMm)
            throw Damage{"margins leave no room"};
        while (next()) {
            if (xml_.name() != QLatin1String("band"))
                throw Damage{"unexpected element in <page>"};
            page.bands.push_back(readBand());
            // Each new band is compared with the ones before it. Duplicates are rejected, so a
            // page holds at most one band of each of the seven kinds.
            for (std::size_t i = 0; i + 1 < page.bands.size(); ++i)
                if (page.bands[i].kind == page.bands.back().kind)
                    throw Damage{"two bands of one kind on a page"};
        }
        return page;
    }

    Band readBand()
    {
        Band band;
        const auto kind = LayoutFormat::bandKind(attr("kind"));
        if (!kind)
            throw Damage{"unknown band kind"};
        band.kind = *kind;
        band.name = attr("name");
        // A height of 0 is allowed.
        band.heightMm = number("height", 10, 0, kMaxMm);
        band.dataSet = attr("dataset");
        while (next()) {
            const std::string element = xml_.name().toString().toStdString();
            if (element == "text")
                band.objects.push_back(readText());
            else if (element == "line")
                band.objects.push_back(readLine());
            else if (element == "picture")
                band.objects.push_back(readPicture());
            else if (element == "subreport")
                band.objects.push_back(readSubReport());
            else {
                // An unknown object element is skipped rather than treated as damage. insert
                // reports true only the first time a name is seen, so unknown_ lists each name
                // once, in first-met order.
                if (unknownSeen_.insert(element).second)
                    unknown_.push_back(element);
                xml_.skipCurrentElement();
            }
        }
        return band;
    }

    // Positions may be negative, down to -kMaxMm; widths and heights may not.
    void readBox(LayoutObject& o)
    {
        o.name = attr("name");
        o.rect.x = number("left", 0, -kMaxMm, kMaxMm);
        o.rect.y = number("top", 0, -kMaxMm, kMaxMm);
        o.rect.width = number("width", 0, 0, kMaxMm);
        o.rect.height = number("height", 0, 0, kMaxMm);
    }

    // An attribute that is missing or empty gives the fallback; anything else must be a valid "#"
    // colour.
    std::uint32_t color(const char* name, std::uint32_t fallback) const
    {
        const std::string v = attr(name);
        if (v.empty())
            return fallback;
        const auto c = LayoutFormat::color(v);
        if (!c)
            throw Damage{std::string("bad ") + name};
        return *c;
    }

    LayoutObject readText()
    {
        LayoutObject o;
        o.kind = ObjectKind::Text;
        readBox(o);
        DrawStyle& s = o.style;
        s.fontFamily = attr("font", "Arial");
        s.fontSizePt = number("size", 10, 1, kMaxFontPt);
        s.bold = flag("bold", false);
        s.italic = flag("italic", false);
        s.underline = flag("underline", false);
        s.color = color("color", 0xFF000000);
        s.fillColor = color("fill", 0);
        const auto h = LayoutFormat::hAlign(attr("align", "left"));
        const auto v = LayoutFormat::vAlign(attr("valign", "top"));
        const auto f = LayoutFormat::frame(attr("frame", "none"));
        // Alignment defaults are "left", "top" and "none". An unknown name in any of the three is
        // damage.
        if (!h || !v || !f)
            throw Damage{"bad alignment or frame"};
        s.hAlign = *h;
        s.vAlign = *v;
        s.frame = *f;
        s.frameWidthMm = number("frameWidth", 0.2, 0, 100);
        s.frameColor = color("frameColor", 0xFF000000);
        s.wordWrap = flag("wrap", false);
        o.stretch = flag("stretch", false);
        o.displayFormat = attr("format");
        // text() moves the reader past the element, so every attribute must be read before this
        // call.
        o.text = text();
        try {
            // A text that fails to parse keeps its raw text and stores the error, and the object
            // stays in the band.
            o.parts = LayoutReader::parseText(o.text);
        } catch (const ReportError& e) {
            o.parseError = e.what();
        }
        return o;
    }

    LayoutObject readLine()
    {
        LayoutObject o;
        o.kind = ObjectKind::Line;
        readBox(o);
        o.style.color = color("color", 0xFF000000);
        // A line keeps its width in frameWidthMm, and its colour in the same field a text uses for
        // its font.
        o.style.frameWidthMm = number("lineWidth", 0.2, 0, 100);
        xml_.skipCurrentElement();
        return o;
    }

    LayoutObject readPicture()
    {
        LayoutObject o;
        o.kind = ObjectKind::Picture;
        readBox(o);
        const QByteArray encoded = QByteArray::fromStdString(text());
        // Any character outside base64 makes the decoding fail instead of being dropped.
        auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw Damage{"a picture that is no base64"};
        o.image = decoded.decoded.toStdString();
        return o;
    }

    LayoutObject readSubReport()
    {
        LayoutObject o;
        o.kind = ObjectKind::SubReport;
        readBox(o);
        o.subPage = attr("page");
        // Only the presence of the name is checked here; whether that page exists is checked in
        // checkPlacement.
        if (o.subPage.empty())
            throw Damage{"a sub-report without its page"};
        xml_.skipCurrentElement();
        return o;
    }

    // How far a page's objects reach across, from its left edge, and how deep its sub-reports go.
    struct Reach {
        // low and high are the leftmost and rightmost object x on the page, widened by the ranges
        // of its sub-report pages. depth counts sub-report levels below the page. done is false
        // while the page is still being walked, which marks a circle.
        double low = 0;
        double high = 0;
        int depth = 0;
        bool done = false;
    };

    // Every sub-report names a sub-report page, none contains itself, and every object lands
    // inside the limits of a prepared page, sub-reports' offsets added up. Each page is walked
    // once, however often it is used.
    void checkPlacement(const Layout& layout)
    {
        // try_emplace keeps the first page of a given name, which matches the first-match rule of
        // Layout::pageNamed.
        std::map<std::string, const LayoutPage*> named;
        for (const LayoutPage& page : layout.pages)
            named.try_emplace(page.name, &page);
        std::map<const LayoutPage*, Reach> reaches;
        // Only ordinary pages are walked from the top. A sub-report page is checked only through
        // the pages that use it.
        for (const LayoutPage& page : layout.pages) {
            if (page.subReport)
                continue;
            const Reach r = reach(page, named, reaches, 0);
            const double height = page.size().heightMm;
            if (page.leftMm + r.low < -kMaxMm || page.leftMm + r.high > kMaxMm)
                throw Damage{"objects placed beyond " + std::to_string(int(kMaxMm)) + " mm across on page \"" + page.name + "\""};
            // Headers and footers are put at their place whatever room they take.
            for (const Band& band : page.bands)
                for (const LayoutObject& o : band.objects)
                    if (o.rect.y + height > kMaxMm)
                        throw Damage{"objects placed beyond " + std::to_string(int(kMaxMm)) + " mm down on page \"" + page.name + "\""};
        }
    }

    // The result is a reference into reaches. std::map never moves its entries when others are
    // inserted, so the reference stays valid across the recursive calls.
    const Reach& reach(const LayoutPage& page, const std::map<std::string, const LayoutPage*>& named,
                       std::map<const LayoutPage*, Reach>& reaches, int level)
    {
        // level counts only the current path, which bounds recursion depth even for a long chain
        // with no circle.
        if (level > kMaxSubReportDepth)
            throw Damage{"sub-reports nested too deeply or in a circle"};
        auto [it, fresh] = reaches.try_emplace(&page);
        Reach& r = it->second;
        // An entry that is present but not done is still on the current path, so reaching it again
        // means a circle. A finished entry is reused, so each page is walked once.
        if (!fresh) {
            if (!r.done)
                throw Damage{"sub-reports nested too deeply or in a circle"};
            return r;
        }
        bool first = true;
        for (const Band& band : page.bands)
            for (const LayoutObject& o : band.objects) {
                double low = o.rect.x, high = o.rect.x;
                if (o.kind == ObjectKind::SubReport) {
                    const auto sub = named.find(o.subPage);
                    if (sub == named.end() || !sub->second->subReport)
                        throw Damage{"a sub-report whose page is missing"};
                    const Reach& inner = reach(*sub->second, named, reaches, level + 1);
                    // The inner range is shifted by the sub-report's x and only widens the
                    // object's range. Example: x 50 with an inner range of -5 to 30 gives 45 to
                    // 80; an inner range of 10 to 30 gives 50 to 80.
                    low += std::min(inner.low, 0.0);
                    high += std::max(inner.high, 0.0);
                    r.depth = std::max(r.depth, inner.depth + 1);
                    // A reused page skips the level check, so the depth it carries is checked here
                    // as well.
                    if (r.depth > kMaxSubReportDepth)
                        throw Damage{"sub-reports nested too deeply or in a circle"};
                }
                // The first object sets the range. A page without objects keeps 0 to 0.
                r.low = first ? low : std::min(r.low, low);
                r.high = first ? high : std::max(r.high, high);
                first = false;
            }
        r.done = true;
        return r;
    }

    QByteArray data_;
    QXmlStreamReader xml_;
    std::vector<std::string> unknown_;          // in the order first met
    std::unordered_set<std::string> unknownSeen_; // the same, to keep each once in linear time
};

} // namespace

LayoutReader::Result LayoutReader::read(std::string_view bytes)
{
    return Reader(bytes).read();
}

// Splits text into literal and expression parts. "[[" is a literal "["; a lone "]" stays literal.
// Example: "Total: [SUM(x)] of [[n]" gives the literal "Total: ", the expression SUM(x), and the
// literal " of [n]".
std::vector<TextPart> LayoutReader::parseText(std::string_view text)
{
    std::vector<TextPart> parts;
    std::string literal;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '[') {
            literal += c;
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '[') {
            literal += '[';
            i += 2;
            continue;
        }
        // An expression: up to the matching ']' outside quotes; nested brackets are counted.
        std::size_t j = i + 1;
        int depth = 1;
        char quote = 0;
        for (; j < text.size(); ++j) {
            const char d = text[j];
            // Inside quotes every character counts as text, so "['a]b']" gives the source 'a]b'.
            if (quote) {
                if (d == quote)
                    quote = 0;
            } else if (d == '\'' || d == '"') {
                quote = d;
            } else if (d == '[') {
                ++depth;
            } else if (d == ']' && --depth == 0) {
                break;
            }
        }
        // An unclosed bracket fails the whole text with a ReportError, which readText stores as
        // the object's parse error.
        if (j >= text.size())
            throw ReportError("\"]\" expected after \"" + std::string(text.substr(i)) + "\"");
        if (!literal.empty()) {
            parts.push_back(TextPart{std::move(literal), nullptr, {}});
            // A moved-from string has an unspecified value, so it is cleared before more literal
            // text is added.
            literal.clear();
        }
        TextPart part;
        part.source = std::string(text.substr(i + 1, j - i - 1));
        // A parse failure throws out of parseText, so no part of this text is kept.
        part.expression = Expression::parse(part.source);
        parts.push_back(std::move(part));
        i = j + 1;
    }
    // Text after the last expression becomes the final literal part. Text with no brackets gives a
    // single part, and empty text gives no parts.
    if (!literal.empty())
        parts.push_back(TextPart{std::move(literal), nullptr, {}});
    return parts;
}

} // namespace report
