/*
 * Checks how dbase::Engine parses its connection string, finds its folder and turns every .dbf
 * file into an SQLite table. The EngineFixture provides drives, the sample tables, kConnection,
 * run() and errorOf(). Error cases compare the exact message text. The folder is read again for
 * each statement, so tables that are added, removed, reshaped or dropped by SQL show up in the
 * next query.
 */
#include "EngineFixture.h"

#include "dbase/codec/DbaseError.h"

#include <filesystem>

namespace {

using enginetest::EngineFixture;
using enginetest::kConnection;

class EngineConnect : public EngineFixture {};

// One connection string the engine must refuse.
struct RefusedSource {
    const char* connection;
};

class EngineDataSource : public EngineFixture, public ::testing::WithParamInterface<RefusedSource> {};

TEST_P(EngineDataSource, OnlyDbaseFilesConnects)
{
    // Any data source other than "dBASE Files", including an empty or absent one, gets this
    // message.
    EXPECT_EQ(errorOf([&] { dbase::Engine e(GetParam().connection); }),
              "Data source name not found and no default driver specified");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineDataSource,
    ::testing::Values(RefusedSource{"Provider=MSDASQL.1;Data Source=Excel Files;Initial Catalog=D:\\date"},
                      RefusedSource{"Provider=MSDASQL.1;Initial Catalog=D:\\date"},
                      RefusedSource{"Data Source=dBASE Files2;Initial Catalog=D:\\date"},
                      RefusedSource{"Data Source=;Initial Catalog=D:\\date"}));

TEST_F(EngineConnect, DataSourceNameIgnoresLetterCase)
{
    // Key names and the data source value match without case, and the value may be quoted.
    for (const char* text : {"Data Source=DBASE FILES;Initial Catalog=D:\\date",
                             "data source='dbase files';initial catalog=d:\\DATE"}) {
        dbase::Engine e(text);
        EXPECT_TRUE(std::filesystem::equivalent(e.folder(), drives.dateDir())) << text;
    }
}

TEST_F(EngineConnect, MissingFolderNamesThePathAsWrittenAndWhereItWasLooked)
{
    // The message quotes the path as written and the resolved place, with the drive letter
    // lowered.
    const std::string expectedPlace = drives.root() + "/d/nowhere";
    EXPECT_EQ(errorOf([] { dbase::Engine e("Data Source=dBASE Files;Initial Catalog=D:\\nowhere"); }),
              "The database folder 'D:\\nowhere' was not found: looked for " + expectedPlace);
}

TEST_F(EngineConnect, MissingDriveIsAMissingFolder)
{
    EXPECT_EQ(errorOf([] { dbase::Engine e("Data Source=dBASE Files;Initial Catalog=E:\\date"); }),
              "The database folder 'E:\\date' was not found: looked for " + drives.root() + "/e/date");
}

TEST_F(EngineConnect, FileInPlaceOfTheFolderIsRefused)
{
    const std::string file = drives.root() + "/d/plain";
    { std::ofstream(file) << "x"; }
    // A plain file where the folder should be gets its own message with the resolved path.
    EXPECT_EQ(errorOf([] { dbase::Engine e("Data Source=dBASE Files;Initial Catalog=D:\\plain"); }),
              "The database folder 'D:\\plain' is not a folder: " + file);
}

TEST_F(EngineConnect, MalformedConnectionStringIsRefused)
{
    // The quote opened before dBASE is never closed.
    EXPECT_EQ(errorOf([] { dbase::Engine e("Data Source='dBASE Files;Initial Catalog=D:\\date"); }),
              "The connection string is malformed: a key has no value or a quote is not closed");
}

TEST_F(EngineConnect, EveryDbfFileIsATableNamedAfterItsBaseName)
{
    drives.writeTable("EXTRA.DBF", {testsupport::field("A", 'C', 4)}, {{"x"}});
    drives.writeTable("Mixed.Dbf", {testsupport::field("B", 'N', 5)}, {{2.0}});
    { std::ofstream(drives.dateDir() + "/notes.txt") << "not a table"; }
    dbase::Engine e(kConnection);
    EXPECT_EQ(run(e, "select a from extra"), (enginetest::Rows{{"x"}}));
    EXPECT_EQ(run(e, "select b from MIXED"), (enginetest::Rows{{"2"}}));
    // The tables are listed in sqlite_temp_master under their lower-case base names; notes.txt
    // adds none.
    EXPECT_EQ(run(e, "select name from sqlite_temp_master where type='table' order by name"),
              (enginetest::Rows{{"extra"}, {"mixed"}, {"sb_tsjh"}, {"sb_tssb"}}));
}

TEST_F(EngineConnect, FolderIsLookedAtAgainForEachStatement)
{
    // Copied in after connecting: found.
    drives.writeTable("later", {testsupport::field("A", 'C', 4)}, {{"new"}});
    EXPECT_EQ(run("select * from later"), (enginetest::Rows{{"new"}}));

    // Removed: gone, with SQLite's own message.
    std::filesystem::remove(salesPath);
    EXPECT_EQ(errorOf([&] { run("select * from sb_tssb"); }), "no such table: sb_tssb");
    // Removing one table leaves the other as it was; the fixture's purchase table holds 5 rows.
    EXPECT_EQ(run("select count(*) from sb_tsjh"), (enginetest::Rows{{"5"}}));

    // Put back with other fields: the new ones are declared.
    drives.writeTable("sb_tssb", {testsupport::field("OTHER", 'C', 3)}, {{"abc"}});
    EXPECT_EQ(run("select other from sb_tssb"), (enginetest::Rows{{"abc"}}));
}

} // namespace

namespace {

TEST_F(EngineConnect, TableDroppedBySqlComesBackWithTheNextStatement)
{
    // Dropping the table in SQL leaves the file, so the next statement finds it again with the
    // fixture's 2 sales rows.
    run("drop table sb_tssb");
    EXPECT_TRUE(std::filesystem::exists(salesPath)); // the file stays
    EXPECT_EQ(run("select count(*) from sb_tssb"), (enginetest::Rows{{"2"}}));
}

} // namespace
