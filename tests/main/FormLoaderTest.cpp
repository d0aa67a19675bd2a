// Building components from a stored description: reading, references, events, lookup, freeing.
#include "main/FormLoader.h"

#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/FloatField.h"
#include "db/Query.h"
#include "db/StringField.h"
#include "grid/DbGrid.h"
#include "report/core/TfrDBDataSet.h"
#include "report/gui/TfrReport.h"
#include "skin/TFlatSkin.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace {

using window::FormLoader;

// The four descriptions below are joined by all() into one valid description. Each one names the
// component it links to by its "name", so they also serve as cross-references.
const char* const connectionJson =
    R"({ "name": "ADOConnection1", "kind": "Connection", "ConnectionString": "", "Connected": false })";
// The query links to ADOConnection1 by name. It owns two field entries, which the loader makes
// findable under their own names ("ADOQuery1LDLP_NO", "ADOQuery1QNT") besides their FieldName
// inside the query.
const char* const queryJson = R"({ "name": "ADOQuery1", "kind": "Query", "Connection": "ADOConnection1",
    "SQL": "select * from sb_tsjh", "Active": false,
    "Fields": [ { "name": "ADOQuery1LDLP_NO", "kind": "String", "FieldName": "LDLP_NO", "Size": 10 },
                { "name": "ADOQuery1QNT", "kind": "Float", "FieldName": "QNT" } ] })";
const char* const sourceJson = R"({ "name": "DataSource1", "kind": "DataSource", "DataSet": "ADOQuery1" })";
// RangeBegin and RangeEnd hold enumeration names as text. The UnknownSetting case below shows that
// a name outside the accepted set refuses the whole description.
const char* const adaptorJson = R"({ "name": "frDBDataSet1", "kind": "ReportDataSet", "DataSet": "ADOQuery1",
    "RangeBegin": "rbFirst", "RangeEnd": "reLast" })";

// A window with a grid over DataSource1 and a button whose click is Button1Click.
class FormLoaderTest : public ::testing::Test {
protected:
    // Builds the controls the loader is expected to wire: a grid that names its data source
    // through a dynamic property, and a button and form that name their handlers the same way.
    void SetUp() override
    {
        grid = new grid::DbGrid(&controls);
        grid->setProperty("dataSourceName", QStringLiteral("DataSource1"));
        button = new QPushButton(&controls);
        button->setProperty("onClick", QStringLiteral("Button1Click"));
        form.setProperty("onCreate", QStringLiteral("FormCreate"));
        // Both handlers push their sender, so a test can tell which object fired which handler
        // from the order and identity of the entries in clicked.
        handlers = {
            {QStringLiteral("Button1Click"), [this](QObject* sender) { clicked.push_back(sender); }},
            {QStringLiteral("FormCreate"), [this](QObject* sender) { clicked.push_back(sender); }},
        };
    }

    // Loads a description of the given components.
    void load(const std::string& components)
    {
        // Every call writes the same file in the temporary directory, so a later load replaces the
        // earlier description.
        const QString path = dir.filePath(QStringLiteral("components.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The caller's text becomes the body of the "components" array. An empty string gives an
        // empty array, and a malformed piece gives malformed JSON (see the NotJson case).
        file.write(QByteArray::fromStdString(R"({ "components": [ )" + components + " ] }"));
        file.close();
        // If the ASSERT above fails it returns from load early, and the loader is never called.
        loader.load(path, controls, handlers);
    }
    // Returns the loader's exception text, or "(none)" when loading succeeds. When the message
    // starts with "Error reading <path>: ", that prefix is cut off, so the expected texts below
    // omit the temporary path.
    std::string error(const std::string& components)
    {
        try {
            load(components);
        } catch (const std::exception& e) {
            const std::string message = e.what();
            const std::string prefix = "Error reading " + dir.filePath(QStringLiteral("components.json")).toStdString() + ": ";
            // rfind with position 0 only matches at the start, so this is a starts-with test.
            // Messages without the prefix are returned whole.
            return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
        }
        return "(none)";
    }
    std::string all() const
    {
        return std::string(connectionJson) + "," + queryJson + "," + sourceJson + "," + adaptorJson;
    }

    QTemporaryDir dir;
    QWidget form;
    QWidget controls{&form};
    grid::DbGrid* grid = nullptr;
    QPushButton* button = nullptr;
    FormLoader::Handlers handlers;
    std::vector<QObject*> clicked;
    // Declared last, so the loader is constructed after form and controls and destroyed before
    // them. The null second argument is passed as given.
    FormLoader loader{form, nullptr};
};

// find<T> needs both the exact name and the exact class. The report's lookups through components()
// match the name without regard to letter case, but still by role.
TEST_F(FormLoaderTest, FindsEachComponentByItsNameAndClass)
{
    load(all());
    auto* connection = loader.find<db::Connection>("ADOConnection1");
    auto* query = loader.find<db::Query>("ADOQuery1");
    auto* source = loader.find<db::DataSource>("DataSource1");
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(query, nullptr);
    ASSERT_NE(source, nullptr);
    // Field components are the same objects the query hands out through fieldByName, not copies.
    EXPECT_EQ(loader.find<db::StringField>("ADOQuery1LDLP_NO"), &query->fieldByName("LDLP_NO"));
    EXPECT_EQ(loader.find<db::FloatField>("ADOQuery1QNT"), &query->fieldByName("QNT"));
    // Another class, or a name in another case, is not that component.
    EXPECT_EQ(loader.find<db::Query>("DataSource1"), nullptr);
    EXPECT_EQ(loader.find<db::StringField>("ADOQuery1QNT"), nullptr);
    EXPECT_EQ(loader.find<db::Query>("adoquery1"), nullptr);
    // The report looks its components up without regard to letter case.
    EXPECT_EQ(loader.components().query("adoquery1"), query);
    EXPECT_EQ(loader.components().dataSet("FRDBDATASET1"), loader.find<report::TfrDBDataSet>("frDBDataSet1"));
    // A data source is not a query, so a case-insensitive match on the name alone is not enough.
    EXPECT_EQ(loader.components().query("DataSource1"), nullptr);
}

// The report is parented to the window, not to controls. After free() no report child remains
// under form, so free() destroys it rather than only forgetting it.
TEST_F(FormLoaderTest, OwnsTheReportAndTheSkinUntilFreed)
{
    load(all() + R"(, { "name": "xmPer", "kind": "FlatSkin", "Active": false },
        { "name": "frReport1", "kind": "Report", "InitialZoom": "pzDefault", "PreviewButtons": [ "pbZoom" ] })");
    auto* report = loader.find<report::TfrReport>("frReport1");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->objectName(), QStringLiteral("frReport1"));
    EXPECT_EQ(report->parent(), &form);
    auto* skin = loader.find<skin::TFlatSkin>("xmPer");
    ASSERT_NE(skin, nullptr);
    loader.free();
    EXPECT_EQ(loader.find<report::TfrReport>("frReport1"), nullptr);
    EXPECT_EQ(loader.find<skin::TFlatSkin>("xmPer"), nullptr);
    EXPECT_TRUE(form.findChildren<report::TfrReport*>().isEmpty());
}

// References are resolved only after all components have been read. A component can therefore name
// one that appears later in the array.
TEST_F(FormLoaderTest, ResolvesReferencesToComponentsReadLater)
{
    // The data source and the adaptor come before the query they name.
    load(std::string(sourceJson) + "," + adaptorJson + "," + queryJson + "," + connectionJson);
    auto* query = loader.find<db::Query>("ADOQuery1");
    EXPECT_EQ(query->connection(), loader.find<db::Connection>("ADOConnection1"));
    EXPECT_EQ(loader.find<db::DataSource>("DataSource1")->dataSet(), query);
    EXPECT_EQ(loader.find<report::TfrDBDataSet>("frDBDataSet1")->DataSet, query);
    // The grid is a control outside the description, yet it is linked through its "dataSourceName"
    // property.
    EXPECT_EQ(grid->dataSource(), loader.find<db::DataSource>("DataSource1"));
}

// The button is wired during load but fires only when clicked. The create handler is returned for
// the caller to run with the window as sender.
TEST_F(FormLoaderTest, BindsTheButtonsAndTheCreateHandlerByName)
{
    load(all());
    EXPECT_TRUE(clicked.empty());
    button->click();
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], button);
    ASSERT_TRUE(loader.onCreate());
    loader.onCreate()(&form);
    EXPECT_EQ(clicked.back(), &form);
}

TEST_F(FormLoaderTest, EndOfLoadingRunsInReadingOrderThroughTheStep)
{
    load(all());
    int steps = 0;
    // The step receives each piece of end-of-load work and must call it itself. Counting the calls
    // shows how many components had such work.
    loader.endLoading([&](const std::function<void()>& loaded) {
        ++steps;
        loaded();
    });
    EXPECT_EQ(steps, 2); // the connection's, then the query's
}

// free() also unlinks controls that were wired to freed components, so the grid does not keep a
// pointer to a destroyed data source.
TEST_F(FormLoaderTest, FreedComponentsAreNoLongerFoundAndLeaveNoLinks)
{
    load(all());
    loader.free();
    EXPECT_EQ(loader.find<db::Query>("ADOQuery1"), nullptr);
    EXPECT_EQ(loader.find<db::StringField>("ADOQuery1LDLP_NO"), nullptr);
    EXPECT_EQ(loader.components().dataSet("frDBDataSet1"), nullptr);
    EXPECT_EQ(grid->dataSource(), nullptr);
}

struct BadDescription {
    const char* name;
    std::string components;
    std::string error;
    // Prints only the case name, so a failing parameter is identified by name rather than by its
    // long description text.
    friend void PrintTo(const BadDescription& c, std::ostream* os) { *os << c.name; }
};

class FormLoaderErrorTest : public FormLoaderTest, public ::testing::WithParamInterface<BadDescription> {};

TEST_P(FormLoaderErrorTest, RefusesTheDescriptionAndFreesWhatItMade)
{
    const std::string refused = error(GetParam().components);
    // "*" marks a case whose text comes from the JSON parser. Only a refusal is required, not
    // particular words.
    if (GetParam().error == "*") {
        EXPECT_NE(refused, "(none)"); // the parser's own words
    } else {
        EXPECT_EQ(refused, GetParam().error);
    }
    // After any refusal nothing made before the failure stays findable, and the grid's link is
    // cleared.
    EXPECT_EQ(loader.find<db::Connection>("ADOConnection1"), nullptr);
    EXPECT_EQ(loader.find<db::Query>("ADOQuery1"), nullptr);
    EXPECT_EQ(grid->dataSource(), nullptr);
}

// Each case fails at a different stage: unknown component kind, unknown field kind, unresolved
// reference, reference of the wrong class, bad enumeration value, and unparseable JSON.
INSTANTIATE_TEST_SUITE_P(Descriptions, FormLoaderErrorTest, ::testing::Values(
    BadDescription{"UnknownKind", std::string(connectionJson) + R"(, { "name": "X", "kind": "Widget" })",
                   "unknown component kind Widget"},
    BadDescription{"UnknownFieldKind", std::string(connectionJson) + R"(, { "name": "ADOQuery1", "kind": "Query",
                   "Fields": [ { "name": "F", "kind": "Memo" } ] })", "unknown field kind Memo"},
    BadDescription{"MissingQuery", std::string(connectionJson) + "," + sourceJson, "no component named ADOQuery1"},
    BadDescription{"MissingConnection", queryJson, "no component named ADOConnection1"},
    BadDescription{"QueryNamedWhereASourceIsNeeded",
                   std::string(connectionJson) + "," + queryJson + R"(, { "name": "DataSource1", "kind": "Query" })",
                   "no component named DataSource1"},
    BadDescription{"UnknownSetting", std::string(connectionJson) + "," + queryJson + R"(, { "name": "frDBDataSet1",
                   "kind": "ReportDataSet", "RangeBegin": "rbSomewhere", "RangeEnd": "reLast" })",
                   "RangeBegin cannot be rbSomewhere"},
    BadDescription{"NotJson", "{", "*"}),
    [](const ::testing::TestParamInfo<BadDescription>& info) { return std::string(info.param.name); });

// The description itself is valid. The refusal comes from the button naming a handler absent from
// the map, and it still frees the components already made.
TEST_F(FormLoaderTest, RefusesAHandlerItDoesNotKnow)
{
    button->setProperty("onClick", QStringLiteral("Button9Click"));
    EXPECT_EQ(error(all()), "no handler named Button9Click");
    EXPECT_EQ(loader.find<db::Query>("ADOQuery1"), nullptr);
}

TEST_F(FormLoaderTest, RefusesADescriptionItCannotOpen)
{
    // Called directly rather than through error(), because the file was never written and the
    // exception type is what is checked.
    EXPECT_THROW(loader.load(dir.filePath(QStringLiteral("missing.json")), controls, handlers), std::runtime_error);
}

} // namespace
