#pragma once

#include "Expression.h"
#include "PreparedReport.h"

#include <memory>
#include <string>
#include <vector>

namespace report {

enum class ObjectKind { Text, Line, Picture, SubReport };

// A piece of a text object's content: literal text, or an expression written in square brackets.
struct TextPart {
    std::string literal;
    std::shared_ptr<const Expression> expression; // set for an expression part
    std::string source;                            // the expression as written, without brackets
};

struct LayoutObject {
    ObjectKind kind = ObjectKind::Text;
    std::string name;
    RectMm rect; // relative to the band's top left corner (inside the page margins)
    DrawStyle style;
    // Text
    std::string text;          // as written, brackets included
    std::vector<TextPart> parts; // parsed at load
    std::string parseError;    // when an expression does not parse: building reports it
    std::string displayFormat; // "#,##0.00" for numbers, "yyyy-MM-dd" for dates; empty: general
    bool stretch = false;      // the band grows to show every line of a wrapped text
    // Picture: the encoded image (PNG, JPEG, BMP)
    std::string image;
    // Sub-report: the name of the page whose bands are drawn inside this object's band
    std::string subPage;
};

enum class BandKind { ReportTitle, PageHeader, MasterHeader, MasterData, MasterFooter, PageFooter, ReportSummary };

struct Band {
    BandKind kind = BandKind::MasterData;
    std::string name;
    double heightMm = 10;
    std::string dataSet; // a data band's source: an adaptor's name, maybe "Form1."-prefixed
    std::vector<LayoutObject> objects;
};

struct LayoutPage {
    std::string name;
    PageSize paper;        // as held upright
    bool landscape = false;
    double leftMm = 10, topMm = 10, rightMm = 10, bottomMm = 10;
    bool subReport = false; // a band set drawn inside another band, not a page of its own
    std::vector<Band> bands;

    PageSize size() const { return landscape ? PageSize{paper.heightMm, paper.widthMm} : paper; }
    const Band* bandOf(BandKind kind) const; // the first band of that kind, if any
};

struct Variable {
    std::string name;
    std::string source; // the expression as written
    std::shared_ptr<const Expression> expression;
    std::string parseError;
};

struct Alias {
    std::string name;    // the name a layout may use
    std::string dataSet; // the component it stands for
};

// The layout's named variables and aliases.
struct Dictionary {
    std::vector<Variable> variables;
    std::vector<Alias> aliases;
    void clear()
    {
        variables.clear();
        aliases.clear();
    }
    bool empty() const { return variables.empty() && aliases.empty(); }
};

// A report layout: pages of bands of objects, and the dictionary.
class Layout {
public:
    static constexpr int kFormatVersion = 25;

    std::vector<LayoutPage> pages;
    Dictionary dictionary;

    bool empty() const { return pages.empty(); }
    const LayoutPage* pageNamed(const std::string& name) const;
};

} // namespace report
