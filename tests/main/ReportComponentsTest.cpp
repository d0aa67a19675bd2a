// The report components of the window's stored description and how the report finds the
// window's components by name.
#include "MainWindowFixture.h"

#include "db/Query.h"
#include "report/core/TfrDBDataSet.h"
#include "report/gui/TfrReport.h"

namespace {

// One row in each table, so both queries open and start-up raises no box before the report
// components are checked.
class ReportComponents : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        writeTables({purchaseRow("K1")}, {salesRow("K1")});
        start();
        ASSERT_TRUE(boxes.empty());
    }
};

TEST_F(ReportComponents, HoldTheirStoredSettingsAndTheDefaults)
{
    ASSERT_NE(form->frDBDataSet1, nullptr);
    ASSERT_NE(form->frDBDataSet2, nullptr);
    ASSERT_NE(form->frReport1, nullptr);

    // Both adaptor and query pairs are checked alike: each adaptor is bound to its own query,
    // opens its source but does not close it, and covers the whole range from first record to
    // last.
    for (auto [adaptor, query] : {std::pair{form->frDBDataSet1, form->ADOQuery1}, std::pair{form->frDBDataSet2, form->ADOQuery2}}) {
        EXPECT_EQ(adaptor->DataSet, query);
        EXPECT_TRUE(adaptor->OpenDataSource);
        EXPECT_FALSE(adaptor->CloseDataSource);
        EXPECT_EQ(adaptor->rangeBegin, report::RangeBegin::rbFirst);
        EXPECT_EQ(adaptor->rangeEnd, report::RangeEnd::reLast);
    }
    EXPECT_EQ(form->frDBDataSet1->name(), "frDBDataSet1");
    EXPECT_EQ(form->frDBDataSet2->name(), "frDBDataSet2");

    // The report must be a child of the window, so that it is freed with the window.
    const report::TfrReport& r = *form->frReport1;
    EXPECT_EQ(r.parent(), form.get()) << "owned by the window";
    EXPECT_EQ(r.initialZoom, report::InitialZoom::pzDefault);
    // The preview buttons are compared as one unsigned bitmask of exactly seven flags, so any
    // added or missing flag fails.
    EXPECT_EQ(r.previewButtons, unsigned(report::pbZoom | report::pbLoad | report::pbSave | report::pbPrint
                                         | report::pbFind | report::pbHelp | report::pbExit))
        << "no page-setup button";
    EXPECT_FALSE(r.rebuildPrinter);
    EXPECT_EQ(r.reportForm, 25u);
    EXPECT_TRUE(r.showProgress);
    EXPECT_TRUE(r.modalPreview);
    EXPECT_FALSE(r.mdiPreview);
    EXPECT_EQ(r.title(), "");
    EXPECT_TRUE(r.showPrintDialog);
    EXPECT_EQ(r.defaultCopies, 1);
    EXPECT_TRUE(r.defaultCollate);
    EXPECT_TRUE(r.printIfEmpty);
    EXPECT_EQ(r.fileName(), "") << "no layout is stored in the window";
}

TEST_F(ReportComponents, AreFoundByNameWithoutRegardToLetterCase)
{
    const report::ComponentLookup& lookup = form->components();
    // Three spellings of one name, differing only in letter case, must all resolve to the same
    // adaptor.
    for (const char* name : {"frDBDataSet2", "FRDBDATASET2", "frdbdataset2"})
        EXPECT_EQ(lookup.dataSet(name), form->frDBDataSet2) << name;
    EXPECT_EQ(lookup.dataSet("frDBDataSet1"), form->frDBDataSet1);
    for (const char* name : {"ADOQuery1", "adoquery1"})
        EXPECT_EQ(lookup.query(name), form->ADOQuery1) << name;
    EXPECT_EQ(lookup.query("ADOQuery2"), form->ADOQuery2);

    // Each kind is found only among its own kind, and a name that is no component finds nothing.
    EXPECT_EQ(lookup.dataSet("ADOQuery1"), nullptr);
    EXPECT_EQ(lookup.query("frDBDataSet1"), nullptr);
    EXPECT_EQ(lookup.query("DataSource1"), nullptr);
    EXPECT_EQ(lookup.dataSet("frDBDataSet3"), nullptr);
    // An empty name also finds nothing, rather than matching the first component.
    EXPECT_EQ(lookup.dataSet(""), nullptr);
}

} // namespace
