/*
 * Builds the sample report layout in memory and writes it as look.frf. Small helpers make text
 * objects, horizontal lines and bands. layout() stacks six bands on one 210 × 297 mm page whose 15
 * mm side margins leave the 180 mm width that the columns divide. Before the layout is returned,
 * parseText turns each text's bracketed expressions into parts. write serialises that same layout
 * through LayoutWriter into a single file.
 */
#include "SampleLayout.h"

#include "report/core/FileAccess.h"
#include "report/core/LayoutReader.h"
#include "report/core/LayoutWriter.h"
#include "report/core/ReportError.h"

namespace {

using report::Band;
using report::BandKind;
using report::HAlign;
using report::LayoutObject;
using report::ObjectKind;
using report::VAlign;

constexpr const char* kFace = "新宋体";
constexpr std::uint32_t kGrey = 0xFF606060;

// Every text object gets kFace, vertical centring and the given size. Callers adjust the remaining
// style fields after it returns.
LayoutObject text(std::string name, double x, double y, double w, double h, std::string content, double size = 9,
                  HAlign align = HAlign::Left)
{
    LayoutObject o;
    o.kind = ObjectKind::Text;
    o.name = std::move(name);
    o.rect = {x, y, w, h};
    o.style.fontFamily = kFace;
    o.style.fontSizePt = size;
    o.style.hAlign = align;
    o.style.vAlign = VAlign::Center;
    o.text = std::move(content);
    return o;
}

// A horizontal line: zero height, w long, with its thickness carried in frameWidthMm.
LayoutObject line(std::string name, double x, double y, double w, double width = 0.3)
{
    LayoutObject o;
    o.kind = ObjectKind::Line;
    o.name = std::move(name);
    o.rect = {x, y, w, 0};
    o.style.frameWidthMm = width;
    return o;
}

Band band(BandKind kind, std::string name, double height, std::vector<LayoutObject> objects, std::string dataSet = {})
{
    Band b;
    b.kind = kind;
    b.name = std::move(name);
    b.heightMm = height;
    b.dataSet = std::move(dataSet);
    b.objects = std::move(objects);
    return b;
}

// The listing's columns: left edge and width, in mm, inside 180 mm.
struct Column {
    double x, w;
};
// Each column starts where the previous one ends (0 + 14 = 14, 14 + 26 = 40, …), and cTicket ends
// at 164 + 16 = 180, the printable width.
constexpr Column cNo{0, 14}, cDate{14, 26}, cName{40, 50}, cUnit{90, 16}, cQnt{106, 28}, cAmt{134, 30}, cTicket{164, 16};

} // namespace

report::Layout SampleLayout::layout()
{
    std::vector<Band> bands;

    auto heading = text("Firm", 0, 0, 180, 10, "云岫商贸集团", 18, HAlign::Center);
    heading.style.fontFamily = "隶书";
    auto total = text("Total", 0, 11, 180, 7, "进货总额 Purchase total: [ADOQuery1.\"Thj\"] 元", 11, HAlign::Center);
    total.style.bold = true;
    total.displayFormat = "#,##0.00";
    // The title band's 22 mm holds the heading (0 to 10), the total (11 to 18) and the rule at 20.
    bands.push_back(band(BandKind::ReportTitle, "ReportTitle1", 22, {heading, total, line("TitleLine", 0, 20, 180, 0.5)}));

    auto caption = text("Caption", 0, 0, 120, 6, "销售清单 Sales of the batch", 8);
    caption.style.color = kGrey;
    auto printed = text("Printed", 120, 0, 60, 6, "[DATE] [TIME]", 8, HAlign::Right);
    printed.style.color = kGrey;
    bands.push_back(band(BandKind::PageHeader, "PageHeader1", 8, {caption, printed}));

    std::vector<LayoutObject> titles;
    std::vector<LayoutObject> cells;
    struct Spec {
        Column c;
        const char* title;
        const char* value;
        HAlign align;
        const char* format;
    };
    // Each spec pairs a column's title with the cell expression printed under it, using the same
    // alignment. Only the date and amount cells carry a display format.
    const Spec specs[] = {{cNo, "序号", "[LINE#]", HAlign::Right, ""},
                          {cDate, "日期 LJ_DATE", "[LJ_DATE]", HAlign::Left, "yyyy-MM-dd"},
                          {cName, "品名 CMNAME", "[CMNAME]", HAlign::Left, ""},
                          {cUnit, "单位", "[CMUNIT]", HAlign::Left, ""},
                          {cQnt, "数量 QNT", "[QNT]", HAlign::Right, ""},
                          {cAmt, "美元 USD_AMT", "[USD_AMT]", HAlign::Right, "#,##0.00"},
                          {cTicket, "单号", "[SB_NO]", HAlign::Left, ""}};
    int n = 1;
    for (const Spec& s : specs) {
        // Titles and cells are named by position, Title1/Cell1 through Title7/Cell7. Titles are 7
        // mm high and cells 6 mm, matching the heights of the bands they go into.
        auto title = text("Title" + std::to_string(n), s.c.x, 0, s.c.w, 7, s.title, 8, s.align);
        title.style.bold = true;
        title.style.fillColor = 0xFFE8E8E8;
        title.style.frame = report::FrameAll;
        titles.push_back(title);
        auto cell = text("Cell" + std::to_string(n), s.c.x, 0, s.c.w, 6, s.value, 9, s.align);
        cell.style.frame = report::FrameBottom;
        cell.style.frameWidthMm = 0.1;
        cell.style.frameColor = 0xFFB0B0B0;
        cell.displayFormat = s.format;
        cells.push_back(cell);
        ++n;
    }
    bands.push_back(band(BandKind::MasterHeader, "MasterHeader1", 7, titles));
    // Only the data band names a data set; the header band placed just before it carries the
    // matching titles.
    bands.push_back(band(BandKind::MasterData, "MasterData1", 6, cells, "frDBDataSet2"));

    auto count = text("RowCount", 0, 2, 90, 7, "行数 Rows: [COUNT()]", 10);
    count.style.bold = true;
    // The sum spans 90 to 164 mm, so its right-aligned figure ends at the amount column's right
    // edge (134 + 30).
    auto sum = text("AmountSum", 90, 2, 74, 7, "合计 USD_AMT: [SUM(USD_AMT)]", 10, HAlign::Right);
    sum.style.bold = true;
    sum.displayFormat = "#,##0.00";
    bands.push_back(band(BandKind::ReportSummary, "ReportSummary1", 10, {line("SummaryLine", 0, 1, 180, 0.5), count, sum}));

    auto pageNo = text("PageNo", 0, 1, 180, 6, "第 [PAGE#] 页 共 [TOTALPAGES] 页   Page [PAGE#] of [TOTALPAGES]", 8, HAlign::Center);
    bands.push_back(band(BandKind::PageFooter, "PageFooter1", 7, {pageNo}));

    report::LayoutPage page;
    page.name = "Page1";
    // 210 − 15 − 15 leaves the 180 mm that the columns and full-width objects use.
    page.paper = {210, 297};
    page.leftMm = 15;
    page.rightMm = 15;
    page.topMm = 12;
    page.bottomMm = 12;
    page.bands = std::move(bands);

    report::Layout layout;
    layout.pages.push_back(std::move(page));
    // Parse the texts as the reader would, so the layout can be built without a file.
    for (auto& b : layout.pages[0].bands)
        for (auto& o : b.objects)
            if (o.kind == ObjectKind::Text)
                o.parts = report::LayoutReader::parseText(o.text);
    return layout;
}

void SampleLayout::write(const std::string& folder)
{
    const std::string path = folder + "/look.frf";
    try {
        report::FileAccess::system().writeWhole(path, report::LayoutWriter::write(layout()));
    } catch (const report::FileError& e) {
        // The FileError is rethrown as ReportError carrying the path and the file error's text, so
        // main's catch for report errors reports it.
        throw report::ReportError("Cannot save file \"" + path + "\". " + e.what());
    }
}
