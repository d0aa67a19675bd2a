/*
 * Serializes a Layout to indented XML text through QXmlStreamWriter. The output has a report root
 * carrying the current format version, then a dictionary of variables and aliases if there are
 * any, then each page with its paper size, orientation and margins, its bands, and each band's
 * objects. writeObject chooses the element by object kind and calls writeBox for the name and box
 * that every kind shares. Most text style attributes are written only when they differ from a
 * default-constructed DrawStyle. Every number goes through num, so the text does not depend on the
 * locale.
 */
#include "LayoutWriter.h"

#include "LayoutFormat.h"

#include <QByteArray>
#include <QXmlStreamWriter>

#include <charconv>

namespace report {

namespace {

QString q(const std::string& s)
{
    // QString::fromStdString reads the bytes as UTF-8.
    return QString::fromStdString(s);
}

// The shortest text that reads back as the same number, with '.' whatever the locale.
QString num(double v)
{
    // std::to_chars without a precision gives the shortest round-tripping form, so 12.5 is written
    // "12.5" and 3.0 is written "3"; 32 bytes is more than the longest such form of a double.
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return QString::fromLatin1(buf, end - buf);
}

void writeBox(QXmlStreamWriter& w, const LayoutObject& o)
{
    // An empty name is left out, but the four box coordinates are always written, even when they
    // are zero.
    if (!o.name.empty())
        w.writeAttribute(QStringLiteral("name"), q(o.name));
    w.writeAttribute(QStringLiteral("left"), num(o.rect.x));
    w.writeAttribute(QStringLiteral("top"), num(o.rect.y));
    w.writeAttribute(QStringLiteral("width"), num(o.rect.width));
    w.writeAttribute(QStringLiteral("height"), num(o.rect.height));
}

void writeObject(QXmlStreamWriter& w, const LayoutObject& o)
{
    // A default-constructed style is the baseline: colours, alignments and the frame width are
    // written only when the object's value differs from it.
    const DrawStyle defaults;
    const DrawStyle& s = o.style;
    switch (o.kind) {
    case ObjectKind::Text:
        w.writeStartElement(QStringLiteral("text"));
        writeBox(w, o);
        // Font family and size are always written, even when they equal the defaults; the bold,
        // italic, underline, wrap and stretch flags appear only when set, as "1".
        w.writeAttribute(QStringLiteral("font"), q(s.fontFamily));
        w.writeAttribute(QStringLiteral("size"), num(s.fontSizePt));
        if (s.bold)
            w.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
        if (s.italic)
            w.writeAttribute(QStringLiteral("italic"), QStringLiteral("1"));
        if (s.underline)
            w.writeAttribute(QStringLiteral("underline"), QStringLiteral("1"));
        if (s.color != defaults.color)
            w.writeAttribute(QStringLiteral("color"), q(LayoutFormat::colorName(s.color)));
        if (s.fillColor != defaults.fillColor)
            w.writeAttribute(QStringLiteral("fill"), q(LayoutFormat::colorName(s.fillColor)));
        if (s.hAlign != defaults.hAlign)
            w.writeAttribute(QStringLiteral("align"), QLatin1String(LayoutFormat::hAlignName(s.hAlign)));
        if (s.vAlign != defaults.vAlign)
            w.writeAttribute(QStringLiteral("valign"), QLatin1String(LayoutFormat::vAlignName(s.vAlign)));
        // The frame is written only when s.frame tests true, as the name LayoutFormat gives it.
        if (s.frame)
            w.writeAttribute(QStringLiteral("frame"), q(LayoutFormat::frameName(s.frame)));
        if (s.frameWidthMm != defaults.frameWidthMm)
            w.writeAttribute(QStringLiteral("frameWidth"), num(s.frameWidthMm));
        if (s.frameColor != defaults.frameColor)
            w.writeAttribute(QStringLiteral("frameColor"), q(LayoutFormat::colorName(s.frameColor)));
        if (s.wordWrap)
            w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("1"));
        if (o.stretch)
            w.writeAttribute(QStringLiteral("stretch"), QStringLiteral("1"));
        if (!o.displayFormat.empty())
            w.writeAttribute(QStringLiteral("format"), q(o.displayFormat));
        // The object's text becomes the element's character data, which the writer escapes.
        w.writeCharacters(q(o.text));
        w.writeEndElement();
        break;
    case ObjectKind::Line:
        w.writeStartElement(QStringLiteral("line"));
        writeBox(w, o);
        if (s.color != defaults.color)
            w.writeAttribute(QStringLiteral("color"), q(LayoutFormat::colorName(s.color)));
        // A line object's stroke width comes from the style's frameWidthMm and is always written;
        // its colour is written only when it differs from the default.
        w.writeAttribute(QStringLiteral("lineWidth"), num(s.frameWidthMm));
        w.writeEndElement();
        break;
    case ObjectKind::Picture:
        w.writeStartElement(QStringLiteral("picture"));
        writeBox(w, o);
        // The raw image bytes are stored base64-encoded as character data, so an empty image gives
        // an empty element.
        w.writeCharacters(QString::fromLatin1(QByteArray::fromStdString(o.image).toBase64()));
        w.writeEndElement();
        break;
    case ObjectKind::SubReport:
        w.writeStartElement(QStringLiteral("subreport"));
        writeBox(w, o);
        w.writeAttribute(QStringLiteral("page"), q(o.subPage));
        w.writeEndElement();
        break;
    }
}

} // namespace

// Builds the whole document in memory; QXmlStreamWriter writes UTF-8 into the QByteArray, and this
// is returned as a std::string.
std::string LayoutWriter::write(const Layout& layout)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    // The version written is always Layout::kFormatVersion, whatever version the layout was read
    // from.
    w.writeAttribute(QStringLiteral("version"), QString::number(Layout::kFormatVersion));
    // The dictionary element is left out entirely when the dictionary is empty; when present, all
    // variables come before all aliases.
    if (!layout.dictionary.empty()) {
        w.writeStartElement(QStringLiteral("dictionary"));
        for (const Variable& v : layout.dictionary.variables) {
            w.writeStartElement(QStringLiteral("variable"));
            w.writeAttribute(QStringLiteral("name"), q(v.name));
            w.writeCharacters(q(v.source));
            w.writeEndElement();
        }
        for (const Alias& a : layout.dictionary.aliases) {
            w.writeStartElement(QStringLiteral("alias"));
            w.writeAttribute(QStringLiteral("name"), q(a.name));
            w.writeAttribute(QStringLiteral("dataset"), q(a.dataSet));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    for (const LayoutPage& page : layout.pages) {
        w.writeStartElement(QStringLiteral("page"));
        if (!page.name.empty())
            w.writeAttribute(QStringLiteral("name"), q(page.name));
        w.writeAttribute(QStringLiteral("width"), num(page.paper.widthMm));
        w.writeAttribute(QStringLiteral("height"), num(page.paper.heightMm));
        // Orientation is stored as a word, separately from the paper's width and height.
        w.writeAttribute(QStringLiteral("orientation"), page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        w.writeAttribute(QStringLiteral("left"), num(page.leftMm));
        w.writeAttribute(QStringLiteral("top"), num(page.topMm));
        w.writeAttribute(QStringLiteral("right"), num(page.rightMm));
        w.writeAttribute(QStringLiteral("bottom"), num(page.bottomMm));
        if (page.subReport)
            w.writeAttribute(QStringLiteral("subreport"), QStringLiteral("1"));
        // Bands and their objects keep their vector order in the file.
        for (const Band& band : page.bands) {
            w.writeStartElement(QStringLiteral("band"));
            w.writeAttribute(QStringLiteral("kind"), QLatin1String(LayoutFormat::bandName(band.kind)));
            if (!band.name.empty())
                w.writeAttribute(QStringLiteral("name"), q(band.name));
            w.writeAttribute(QStringLiteral("height"), num(band.heightMm));
            if (!band.dataSet.empty())
                w.writeAttribute(QStringLiteral("dataset"), q(band.dataSet));
            for (const LayoutObject& o : band.objects)
                writeObject(w, o);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    // This closes the report element; writeEndDocument then closes anything still open.
    w.writeEndElement();
    w.writeEndDocument();
    return out.toStdString();
}

} // namespace report
