#include "report/core/PreparedReport.h"
#include "report/core/TextMeasure.h"
#include "report/gui/PagePainter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using report::CommandKind;
using report::DrawCommand;
using report::DrawStyle;

namespace {

// A page 100 x 50 mm: a red filled box at (10, 10) 30 x 10 mm framed in blue, a black line 1 mm
// wide across at 40 mm, large Chinese text in (50, 5) 40 x 20 mm.
report::PreparedReport onePage()
{
    report::PreparedReport r;
    DrawStyle box;
    box.fillColor = 0xFFFF0000;
    box.frame = report::FrameAll;
    box.frameColor = 0xFF0000FF;
    box.frameWidthMm = 1;
    DrawStyle line;
    line.frameWidthMm = 1;
    DrawStyle big;
    big.fontFamily = "宋体";
    big.fontSizePt = 36;
    const int boxStyle = r.addStyle(box), lineStyle = r.addStyle(line), bigStyle = r.addStyle(big);
    report::PageContent page;
    page.size = {100, 50};
    page.commands.push_back(DrawCommand{CommandKind::Text, {10, 10, 30, 10}, boxStyle, -1, ""});
    page.commands.push_back(DrawCommand{CommandKind::Line, {0, 40, 100, 0}, lineStyle, -1, ""});
    page.commands.push_back(DrawCommand{CommandKind::Text, {50, 5, 40, 20}, bigStyle, -1, "钢管"});
    r.addPage(page);
    r.finish();
    return r;
}

int inkIn(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}

class PagePainterScale : public testing::TestWithParam<double> {};

TEST_P(PagePainterScale, PaintsThePageAtAnyScale)
{
    const double ppm = GetParam();
    const report::PreparedReport pages = onePage();
    QImage image(static_cast<int>(100 * ppm), static_cast<int>(50 * ppm), QImage::Format_RGB32);
    image.fill(Qt::green); // the paper is painted over whatever was there
    {
        QPainter painter(&image);
        report::PagePainter::paint(pages, 0, painter, ppm);
    }
    auto at = [&](double xMm, double yMm) { return QColor(image.pixel(static_cast<int>(xMm * ppm), static_cast<int>(yMm * ppm))); };
    EXPECT_EQ(at(5, 5), QColor(Qt::white));
    EXPECT_EQ(at(95, 48), QColor(Qt::white));
    EXPECT_EQ(at(25, 15), QColor(Qt::red));   // the fill
    EXPECT_EQ(at(10.1, 15), QColor(Qt::blue)); // its frame's left side
    EXPECT_EQ(at(50, 40), QColor(Qt::black));  // the line
    EXPECT_EQ(at(50, 42), QColor(Qt::white));
    // The Chinese text leaves ink inside its box and none outside it.
    const QRect textBox(static_cast<int>(50 * ppm), static_cast<int>(5 * ppm), static_cast<int>(40 * ppm), static_cast<int>(20 * ppm));
    EXPECT_GT(inkIn(image, textBox), textBox.width() * textBox.height() / 50);
    EXPECT_EQ(inkIn(image, QRect(static_cast<int>(91 * ppm), 0, static_cast<int>(8 * ppm), static_cast<int>(30 * ppm))), 0);
}

// Screen 100 %, a low zoom, a 300 dpi printer.
INSTANTIATE_TEST_SUITE_P(Scales, PagePainterScale, testing::Values(96 / 25.4, 2.0, 300 / 25.4));

TEST(PagePainter, PaintsTheTotalPageCountKnownOnlyAtTheEnd)
{
    report::PreparedReport r;
    DrawStyle big;
    big.fontSizePt = 30;
    const int style = r.addStyle(big);
    for (int i = 0; i < 2; ++i) {
        report::PageContent page;
        page.size = {60, 20};
        page.commands.push_back(DrawCommand{CommandKind::Text, {0, 0, 60, 20}, style, -1, i ? std::string("\x01") : std::string("8")});
        r.addPage(page);
    }
    r.finish();
    // The mark paints as "2": the page with a literal 2 looks the same.
    auto paint = [&](const report::PreparedReport& pages, int index) {
        QImage image(120, 40, QImage::Format_RGB32);
        QPainter painter(&image);
        report::PagePainter::paint(pages, index, painter, 2);
        return image;
    };
    report::PreparedReport literal;
    literal.addStyle(big);
    report::PageContent page;
    page.size = {60, 20};
    page.commands.push_back(DrawCommand{CommandKind::Text, {0, 0, 60, 20}, 0, -1, "2"});
    literal.addPage(page);
    literal.finish();
    EXPECT_EQ(paint(r, 1), paint(literal, 0));
    EXPECT_NE(paint(r, 0), paint(literal, 0));
}

// Text set flush against either side of its box still keeps off the box's edge, so a number in
// one column never runs into the text of the next.
class PagePainterTextGap : public testing::TestWithParam<report::HAlign> {};

TEST_P(PagePainterTextGap, KeepsTextOffTheSidesOfItsBox)
{
    report::PreparedReport r;
    DrawStyle style;
    style.fontSizePt = 24;
    style.hAlign = GetParam();
    const int s = r.addStyle(style);
    report::PageContent page;
    page.size = {40, 10};
    page.commands.push_back(DrawCommand{CommandKind::Text, {0, 0, 40, 10}, s, -1, "888"});
    r.addPage(page);
    r.finish();
    const double ppm = 10;
    QImage image(400, 100, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        report::PagePainter::paint(r, 0, painter, ppm);
    }
    const int gap = static_cast<int>(report::kTextGapMm * ppm) - 1;
    EXPECT_EQ(inkIn(image, QRect(0, 0, gap, 100)), 0);
    EXPECT_EQ(inkIn(image, QRect(400 - gap, 0, gap, 100)), 0);
    EXPECT_GT(inkIn(image, QRect(gap + 2, 0, 396 - 2 * gap, 100)), 0);
}

INSTANTIATE_TEST_SUITE_P(Alignments, PagePainterTextGap,
                         testing::Values(report::HAlign::Left, report::HAlign::Right));

// The smallest rectangle holding all the ink of an image; an empty one when there is none.
QRect inkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// One text command in a box of `boxMm` on a page of its own, painted at `ppm`.
QImage paintText(const DrawStyle& style, const std::string& text, report::RectMm boxMm, double ppm)
{
    report::PreparedReport r;
    const int s = r.addStyle(style);
    report::PageContent page;
    page.size = {boxMm.x + boxMm.width + 10, boxMm.y + boxMm.height + 10};
    page.commands.push_back(DrawCommand{CommandKind::Text, boxMm, s, -1, text});
    r.addPage(page);
    r.finish();
    QImage image(static_cast<int>(page.size.widthMm * ppm), static_cast<int>(page.size.heightMm * ppm), QImage::Format_RGB32);
    QPainter painter(&image);
    report::PagePainter::paint(r, 0, painter, ppm);
    return image;
}

struct LineCase {
    const char* family;
    const char* text;
};

// A one-line text lands where a full text layout puts it. The wrapping style lays the same text
// out in full (it fits on one line, so nothing wraps); the plain style draws it as one line.
class PagePainterPlainLine
    : public testing::TestWithParam<std::tuple<report::HAlign, report::VAlign, LineCase>> {};

TEST_P(PagePainterPlainLine, PlacesTheLineAsAFullLayoutDoes)
{
    const auto [hAlign, vAlign, line] = GetParam();
    DrawStyle plain;
    plain.fontFamily = line.family;
    plain.fontSizePt = 18;
    plain.hAlign = hAlign;
    plain.vAlign = vAlign;
    DrawStyle wrapped = plain;
    wrapped.wordWrap = true;
    const report::RectMm box{5.3, 4.7, 60, 20};
    for (const double ppm : {96 / 25.4, 300 / 25.4}) {
        SCOPED_TRACE(ppm);
        const QRect expected = inkBounds(paintText(wrapped, line.text, box, ppm));
        const QRect actual = inkBounds(paintText(plain, line.text, box, ppm));
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_NEAR(actual.left(), expected.left(), 1);
        EXPECT_NEAR(actual.right(), expected.right(), 1);
        EXPECT_NEAR(actual.top(), expected.top(), 1);
        EXPECT_NEAR(actual.bottom(), expected.bottom(), 1);
    }
}

// A face with the Chinese glyphs, the same text in a face without them (the glyphs come from a
// fallback face with other metrics), trailing blanks as a padded field has them, and a mix.
const LineCase kLines[] = {
    {"Arial", "Q235 1250.50"},
    {"Arial", "1250.50   "},
    {"WenQuanYi Micro Hei", "钢管角钢"},
    {"WenQuanYi Micro Hei", "Q235 钢管  "},
    {"Arial", "钢管角钢"},
    {"Arial", "Q235 钢管"},
};

INSTANTIATE_TEST_SUITE_P(Alignments, PagePainterPlainLine,
                         testing::Combine(testing::Values(report::HAlign::Left, report::HAlign::Center, report::HAlign::Right),
                                          testing::Values(report::VAlign::Top, report::VAlign::Center, report::VAlign::Bottom),
                                          testing::ValuesIn(kLines)));

struct OverflowCase {
    const char* text;
    report::HAlign hAlign;
    report::VAlign vAlign;
    report::RectMm box;
};

// A text larger than its box is cut at the box (less the side gap), one line or several.
class PagePainterOverflow : public testing::TestWithParam<OverflowCase> {};

TEST_P(PagePainterOverflow, CutsTheTextAtItsBox)
{
    const OverflowCase c = GetParam();
    DrawStyle style;
    style.fontSizePt = 24;
    style.hAlign = c.hAlign;
    style.vAlign = c.vAlign;
    const double ppm = 10;
    const QImage image = paintText(style, c.text, c.box, ppm);
    const QRectF inside((c.box.x + report::kTextGapMm) * ppm, c.box.y * ppm,
                        (c.box.width - 2 * report::kTextGapMm) * ppm, c.box.height * ppm);
    const QRect bounds = inkBounds(image);
    ASSERT_FALSE(bounds.isEmpty());
    EXPECT_TRUE(inside.adjusted(-1, -1, 1, 1).contains(QRectF(bounds))) << bounds.x() << "," << bounds.y() << " "
                                                                       << bounds.width() << "x" << bounds.height();
}

INSTANTIATE_TEST_SUITE_P(Texts, PagePainterOverflow,
                         testing::Values(OverflowCase{"88888888", report::HAlign::Left, report::VAlign::Top, {10, 10, 20, 20}},
                                         OverflowCase{"88888888", report::HAlign::Right, report::VAlign::Center, {10, 10, 20, 20}},
                                         OverflowCase{"88888888", report::HAlign::Center, report::VAlign::Center, {10, 10, 20, 20}},
                                         OverflowCase{"8", report::HAlign::Left, report::VAlign::Center, {10, 10, 20, 4}},
                                         OverflowCase{"8", report::HAlign::Left, report::VAlign::Bottom, {10, 10, 20, 4}},
                                         OverflowCase{"88888888\n8", report::HAlign::Right, report::VAlign::Top, {10, 10, 20, 20}}));

} // namespace

#include "report/gui/FontTextMeasure.h"

namespace {

TEST(FontTextMeasure, CountsTheLinesAWrappedTextTakes)
{
    const report::FontTextMeasure measure;
    DrawStyle style;
    style.fontFamily = "新宋体";
    style.fontSizePt = 10;
    const double line = measure.lineHeightMm(style);
    EXPECT_GT(line, 3.0); // 10 pt is 3.5 mm; a line is that and its leading
    EXPECT_LT(line, 6.0);
    EXPECT_EQ(measure.lineCount(style, "short", 50), 1);
    EXPECT_EQ(measure.lineCount(style, "one\ntwo\nthree", 50), 3);
    const int wrapped = measure.lineCount(style, "钢管角钢钢管角钢钢管角钢钢管角钢钢管角钢", 20);
    EXPECT_GE(wrapped, 3); // twenty characters of 3.5 mm in 20 mm
    EXPECT_LE(wrapped, 5);
    style.fontSizePt = 20;
    EXPECT_NEAR(measure.lineHeightMm(style), 2 * line, 0.5);
}

} // namespace
