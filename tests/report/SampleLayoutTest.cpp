// The sample layout that quillmere-sample writes, read back and run over a sample database.
#include "KeptReport.h"
#include "ReportTestSupport.h"

#include "report/core/LayoutReader.h"
#include "report/core/LayoutWriter.h"
#include "report/core/PreparedReport.h"
#include "report/core/ValueText.h"
#include "sample/SampleDatabase.h"
#include "sample/SampleLayout.h"

#include "db/Field.h"
#include "db/FormatSettings.h"
#include "db/Query.h"
#include "tests/support/ReportComponents.h"
#include "tests/support/TempDrives.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

bool has(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Compares the writer's output for the read layout with its output for the built one. This checks
// the read-back layout field by field through a single text form.
TEST(SampleLayout, IsWrittenAsAFileTheReaderReadsAsItWasMade)
{
    testsupport::TempDrives drives;
    SampleLayout::write(drives.dateDir());
    std::ifstream in(drives.dateDir() + "/look.frf");
    std::stringstream bytes;
    bytes << in.rdbuf();
    const auto result = report::LayoutReader::read(bytes.str());
    ASSERT_EQ(result.outcome, report::LayoutReader::Outcome::Read) << result.fault;
    EXPECT_EQ(report::LayoutWriter::write(result.layout), report::LayoutWriter::write(SampleLayout::layout()));
    EXPECT_NE(bytes.str().find("<report version=\"25\">"), std::string::npos);
}

// A hundred sales rows are summed here by walking ADOQuery2 and parsing each USD_AMT text. The
// total is held for the purchase key on ADOQuery1's current row after opening.
TEST(SampleLayout, ListsTheSalesWithTheTotalTitlesOnEveryPagePageCountAndSummary)
{
    db::FormatSettings::setCurrent(db::FormatSettings{});
    testsupport::TempDrives drives;
    SampleDatabase::writeLarge(drives.dateDir(), 100);
    SampleLayout::write(drives.dateDir());
    testsupport::ReportComponents components;
    db::Query& ADOQuery1 = components.ADOQuery1;
    db::Query& ADOQuery2 = components.ADOQuery2;

    ADOQuery2.setSql("select * from sb_tssb");
    ADOQuery2.open();
    double sum = 0;
    for (ADOQuery2.first(); !ADOQuery2.eof(); ADOQuery2.next()) {
        double v = 0;
        report::ValueText::parseNumber(ADOQuery2.fieldByName("USD_AMT").asText(), v);
        sum += v;
    }
    ADOQuery1.setSql("select * from sb_tsjh");
    ADOQuery1.open();
    const std::string key = ADOQuery1.fieldByName("LDLP_NO").asText();
    components.holdTotal(key);
    double total = 0;
    report::ValueText::parseNumber(ADOQuery1.fieldByName("Thj").asText(), total);

    KeptReport kept;
    kept.run(components.lookup, drives.dateDir() + "/look.frf");
    // Stops here if KeptReport::run hit a fatal assertion inside.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(kept.errors, std::vector<std::string>{});

    // 38 rows on the first page under the title, 41 on the next, 21 and the summary on the last.
    const report::PreparedReport& pages = kept.pages;
    // The 38, 41 and 21 rows per page add up to 100, so exactly three pages are expected.
    ASSERT_EQ(pages.pageCount(), 3);
    const auto money = [](double v) { return report::ValueText::format(report::Value::ofNumber(v), "#,##0.00"); };
    EXPECT_TRUE(has(textsOn(pages, 0), "进货总额 Purchase total: " + money(total) + " 元"));
    for (int p = 0; p < 3; ++p) {
        const auto texts = textsOn(pages, p);
        EXPECT_TRUE(has(texts, "品名 CMNAME")) << "page " << p;
        const std::string n = std::to_string(p + 1);
        EXPECT_TRUE(has(texts, "第 " + n + " 页 共 3 页   Page " + n + " of 3")) << "page " << p;
    }
    // Row numbers mark the page breaks: 38 is the first page's last row and 79 = 38 + 41 is the
    // second's.
    EXPECT_TRUE(has(textsOn(pages, 0), "38"));
    EXPECT_FALSE(has(textsOn(pages, 0), "39"));
    EXPECT_TRUE(has(textsOn(pages, 1), "79"));
    EXPECT_TRUE(has(textsOn(pages, 2), "100"));
    EXPECT_TRUE(has(textsOn(pages, 2), "行数 Rows: 100"));
    EXPECT_TRUE(has(textsOn(pages, 2), "合计 USD_AMT: " + money(sum)));
    // After the build the cursor stays on index 99, the last of the hundred rows.
    EXPECT_EQ(ADOQuery2.currentRow(), 99);
}

} // namespace
