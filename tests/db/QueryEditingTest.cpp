// The query's editing over a scripted provider: edit, insert, post, cancel, delete, and the rows
// written back.
#include "ErrorOf.h"
#include "MemoryFixture.h"

namespace {

using namespace dbtest;
using db::DataEvent;
using db::QueryState;

using Editing = MemoryFixture;

// The scripted result has one computed column and an empty updatable table, so the query treats it
// as read-only. Each of edit, insert and append must throw the component-named message and leave
// the state at Browse. remove is still attempted, is expected to fail with "Not updatable", and
// keeps the single row.
TEST_F(Editing, ReadOnlyResultRefusesChangesButPassesDeletesToTheProvider)
{
    results["select sum(AMT) as Thj from sb_tsjh"] = {{computedColumn("Thj")}, {{1.0}}, "", {}};
    openOn("select sum(AMT) as Thj from sb_tsjh");
    // Pointers to member functions let one loop drive all three ways into editing. The state check
    // after each failure ensures the next call starts from Browse, not from a half-entered editing
    // state.
    for (auto op : {&db::Query::edit, &db::Query::insert, &db::Query::append}) {
        EXPECT_EQ(errorOf([&] { (query.*op)(); }), "ADOQuery1: Cannot modify a read-only dataset");
        EXPECT_EQ(query.state(), QueryState::Browse);
    }
    EXPECT_FALSE(query.fields()[0]->canModify());
    EXPECT_EQ(errorOf([&] { query.remove(); }), "Not updatable");
    EXPECT_EQ(query.recordCount(), 1);
}

// With no rows there is nothing to edit, so edit is expected to start an insert. The pending blank
// row is already counted, giving a record count of 1.
TEST_F(Editing, EditOnAnEmptyResultInserts)
{
    purchaseRows({});
    openOn("select * from sb_tsjh");
    query.edit();
    EXPECT_EQ(query.state(), QueryState::Insert);
    EXPECT_EQ(query.recordCount(), 1);
}

TEST_F(Editing, PostWritesChangedFieldsWithTheValuesReadForTheCheck)
{
    purchaseRows({purchase("K1", 1), purchase("K2", 2)});
    openOn("select * from sb_tsjh");
    query.next();
    query.edit();
    query.fieldByName("CMUNIT").setAsText("件");
    EXPECT_TRUE(query.modified());
    query.post();
    // Only CMUNIT was changed, so the update carries one value. expected holds all six values as
    // read from the second row, so the provider can check the row is unchanged: index 0 is its key
    // K2 and index 3 its unit before the edit. The test expects record number 2 for that row.
    ASSERT_EQ(provider->writes.size(), 1u);
    const auto& w = provider->writes[0];
    EXPECT_EQ(w.kind, MemoryProvider::Write::Update);
    EXPECT_EQ(w.table, "sb_tsjh");
    EXPECT_EQ(w.recno, 2u);
    ASSERT_EQ(w.values.size(), 1u);
    EXPECT_EQ(w.values[0].first, "CMUNIT");
    EXPECT_EQ(std::get<std::string>(w.values[0].second), "件");
    ASSERT_EQ(w.expected.size(), 6u);
    EXPECT_EQ(std::get<std::string>(w.expected[0].second), "K2");
    EXPECT_EQ(std::get<std::string>(w.expected[3].second), "吨");
    EXPECT_EQ(query.state(), QueryState::Browse);
    EXPECT_EQ(text("CMUNIT"), "件");
}

TEST_F(Editing, MovingPostsAChangedRowAndCancelsAnUnchangedOne)
{
    purchaseRows({purchase("K1", 1), purchase("K2", 2), purchase("K3", 3)});
    openOn("select * from sb_tsjh");
    query.edit();
    query.next(); // unchanged: cancelled
    EXPECT_EQ(query.state(), QueryState::Browse);
    EXPECT_TRUE(provider->writes.empty());

    query.insert(); // an untouched new row disappears on a move
    // The pending new row is counted, so three read rows plus one gives 4. The move drops the
    // untouched row without writing and the count returns to 3. The insert was made at index 1,
    // before K2, and the test expects the cursor to end on K3.
    EXPECT_EQ(query.recordCount(), 4);
    query.next();
    EXPECT_EQ(query.recordCount(), 3);
    EXPECT_TRUE(provider->writes.empty());
    EXPECT_EQ(text("LDLP_NO"), "K3");

    query.edit();
    query.fieldByName("AMT").setAsText("9");
    query.prior(); // changed: posted first
    ASSERT_EQ(provider->writes.size(), 1u);
    EXPECT_EQ(text("LDLP_NO"), "K2");
    // textAt reads a row by index without moving the cursor. After prior, the cursor is on K2 at
    // index 1, so index 2 is K3's row, whose posted amount must read 9 even though the cursor has
    // left it.
    EXPECT_EQ(query.textAt(2, query.fieldByName("AMT")), "9");
}

// finishChange settles a pending change without moving: it posts a changed row and cancels an
// unchanged one. An untouched new row is dropped, and a query that is only browsing is left alone.
TEST_F(Editing, FinishingAChangePostsAChangedRowAndCancelsAnUnchangedOne)
{
    purchaseRows({purchase("K1", 1), purchase("K2", 2)});
    openOn("select * from sb_tsjh");
    query.finishChange(); // browsing: nothing
    EXPECT_EQ(query.state(), QueryState::Browse);

    query.edit();
    query.finishChange();
    EXPECT_EQ(query.state(), QueryState::Browse);
    EXPECT_TRUE(provider->writes.empty());

    query.insert();
    query.finishChange(); // an untouched new row goes away
    EXPECT_EQ(query.recordCount(), 2);
    // The cursor never moved from row 0, so the insert went in at row 0. Dropping it leaves the
    // cursor back on row 0, with the two read rows.
    EXPECT_EQ(query.currentRow(), 0);
    EXPECT_TRUE(provider->writes.empty());

    query.edit();
    query.fieldByName("AMT").setAsText("9");
    query.finishChange();
    EXPECT_EQ(query.state(), QueryState::Browse);
    ASSERT_EQ(provider->writes.size(), 1u);
    EXPECT_EQ(query.currentRow(), 0);
    EXPECT_EQ(text("AMT"), "9");
}

TEST_F(Editing, NewRowIsWrittenWithTheTypedValuesAndStaysWhereItWasTyped)
{
    purchaseRows({purchase("K1", 1), purchase("K2", 2)});
    openOn("select * from sb_tsjh");
    query.next();
    query.insert(); // before K2
    // insert puts the new row at the current index, so the cursor stays at 1 and K2 is pushed down
    // to index 2.
    EXPECT_EQ(query.currentRow(), 1);
    query.fieldByName("LDLP_NO").setAsText("K9");
    query.fieldByName("AMT").setAsText("5.5");
    query.post();
    ASSERT_EQ(provider->writes.size(), 1u);
    const auto& w = provider->writes[0];
    EXPECT_EQ(w.kind, MemoryProvider::Write::Insert);
    ASSERT_EQ(w.values.size(), 2u); // only what was typed; the rest stays blank
    EXPECT_EQ(w.values[0].first, "LDLP_NO");
    EXPECT_EQ(w.values[1].first, "AMT");
    EXPECT_EQ(query.recordCount(), 3);
    EXPECT_EQ(query.currentRow(), 1);
    EXPECT_EQ(text("LDLP_NO"), "K9");
    // CMNAME was never typed, so after the post the new row reads it as empty text.
    EXPECT_EQ(text("CMNAME"), "");
    EXPECT_EQ(query.textAt(2, query.fieldByName("LDLP_NO")), "K2");

    // append places the new row after the last one, at index 3 of four. first moves away from it,
    // and that move posts it as the second write, with K10 kept at index 3.
    query.append();
    EXPECT_EQ(query.currentRow(), 3);
    query.fieldByName("LDLP_NO").setAsText("K10");
    query.first();
    EXPECT_EQ(provider->writes.size(), 2u);
    EXPECT_EQ(query.textAt(3, query.fieldByName("LDLP_NO")), "K10");
}

TEST_F(Editing, ListenersStoreTheirEditorTextBeforeAPost)
{
    purchaseRows({purchase("K1", 1), purchase("K2", 2)});
    openOn("select * from sb_tsjh");
    query.edit();
    // UpdateRecord comes before the post decides whether the row changed, so a listener can still
    // store an editor's text. Setting CMNAME here is what turns an unchanged row into one that is
    // posted.
    log.onEvent = [&](DataEvent e) {
        if (e == DataEvent::UpdateRecord)
            query.fieldByName("CMNAME").setAsText("typed");
    };
    query.next(); // the editor's text makes the row changed, so it is posted
    // The handler is cleared so it cannot set the field again on later events.
    log.onEvent = nullptr;
    ASSERT_EQ(provider->writes.size(), 1u);
    EXPECT_EQ(std::get<std::string>(provider->writes[0].values[0].second), "typed");
}

TEST_F(Editing, RefusedPostKeepsTheRowInEditingWithTheTypedValues)
{
    purchaseRows({purchase("K1", 1), purchase("K2", 2)});
    openOn("select * from sb_tsjh");
    query.edit();
    query.fieldByName("AMT").setAsText("12");
    // The provider's message ends in a full stop, and the expected error below is the same text
    // without it.
    provider->refuseWrites = "Row cannot be located for updating. Some values may have been changed since it was last read.";
    EXPECT_EQ(errorOf([&] { query.post(); }),
              "Row cannot be located for updating. Some values may have been changed since it was last read");
    // A refused post keeps the row in Edit with its typed amount and modified flag, so the post
    // can be tried again.
    EXPECT_EQ(query.state(), QueryState::Edit);
    EXPECT_EQ(text("AMT"), "12");
    EXPECT_TRUE(query.modified());
    // A move posts first, so a refusal there does not move.
    provider->refuseWrites = "refused";
    EXPECT_EQ(errorOf([&] { query.next(); }), "refused");
    EXPECT_EQ(query.currentRow(), 0);
    // refuseWrites was not set again, and this post is expected to succeed, so the refusal covered
    // only the one write.
    query.post();
    EXPECT_EQ(query.state(), QueryState::Browse);
    EXPECT_EQ(text("AMT"), "12");

    query.insert();
    query.fieldByName("LDLP_NO").setAsText("K5");
    provider->refuseWrites = "refused";
    EXPECT_EQ(errorOf([&] { query.post(); }), "refused");
    EXPECT_EQ(query.state(), QueryState::Insert);
    EXPECT_EQ(text("LDLP_NO"), "K5");
    // cancel drops the refused new row, leaving the two read rows and the cursor on K1.
    query.cancel();
    EXPECT_EQ(query.recordCount(), 2);
    EXPECT_EQ(text("LDLP_NO"), "K1");
}

TEST_F(Editing, DeleteWritesAtOnce)
{
    purchaseRows({purchase("K1", 1), purchase("K2", 2)});
    openOn("select * from sb_tsjh");
    query.next();
    query.remove();
    ASSERT_EQ(provider->writes.size(), 1u);
    EXPECT_EQ(provider->writes[0].kind, MemoryProvider::Write::Delete);
    EXPECT_EQ(provider->writes[0].recno, 2u);
    EXPECT_EQ(query.recordCount(), 1);
    EXPECT_EQ(text("LDLP_NO"), "K1");
    provider->refuseWrites = "refused";
    EXPECT_EQ(errorOf([&] { query.remove(); }), "refused");
    EXPECT_EQ(query.recordCount(), 1);
    // Removing the only remaining row empties the result, so eof is true. A further remove is then
    // refused by the query itself, in a message carrying its component name.
    query.remove();
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(errorOf([&] { query.remove(); }), "ADOQuery1: Cannot perform this operation on an empty dataset");
    query.insert(); // deleting a new row only drops it
    query.remove();
    EXPECT_EQ(query.recordCount(), 0);
    // Only the two successful deletes of read rows were written. The refused delete and the
    // dropped new row added none.
    EXPECT_EQ(provider->writes.size(), 2u);
}

TEST_F(Editing, ClosingOrANewTextDropsAPendingChangeWithoutWriting)
{
    purchaseRows({purchase("K1", 1)});
    openOn("select * from sb_tsjh");
    query.edit();
    query.fieldByName("AMT").setAsText("7");
    // Setting a text closes the query and drops the pending edit without writing it. close does
    // the same for the pending insert.
    query.setSql("select * from sb_tsjh");
    EXPECT_FALSE(query.active());
    query.open();
    query.insert();
    query.fieldByName("LDLP_NO").setAsText("K7");
    query.close();
    EXPECT_TRUE(provider->writes.empty());
    query.open();
    // Reopening reads the scripted row again, whose amount is still 1, not the 7 that was typed
    // and never written.
    EXPECT_EQ(text("AMT"), "1");
}

TEST_F(Editing, SettingAFieldOutsideEditingFails)
{
    purchaseRows({purchase("K1", 1)});
    openOn("select * from sb_tsjh");
    // Fields can be set only in Edit or Insert state; in Browse, setAsText throws and names the
    // component.
    EXPECT_EQ(errorOf([&] { query.fieldByName("AMT").setAsText("7"); }),
              "ADOQuery1: Dataset not in edit or insert mode");
}

TEST_F(Editing, DataSourcesHearOfStateRowAndValueChanges)
{
    purchaseRows({purchase("K1", 1), purchase("K2", 2)});
    openOn("select * from sb_tsjh");
    EXPECT_TRUE(log.saw(DataEvent::DataSetChange));
    log.events.clear();
    query.next();
    EXPECT_EQ(log.events, (std::vector<DataEvent>{DataEvent::Scroll}));
    log.events.clear();
    query.edit();
    query.fieldByName("AMT").setAsText("3");
    query.post();
    // The expected order of events: edit changes the state, setting the field changes the record,
    // and post first asks listeners to store editor texts with UpdateRecord. It then returns to
    // Browse and reports the record once more.
    EXPECT_EQ(log.events, (std::vector<DataEvent>{DataEvent::StateChange, DataEvent::RecordChange,
                                                  DataEvent::UpdateRecord, DataEvent::StateChange,
                                                  DataEvent::RecordChange}));
    log.events.clear();
    query.close();
    EXPECT_TRUE(log.saw(DataEvent::StateChange));
    EXPECT_TRUE(log.saw(DataEvent::DataSetChange));
}

} // namespace
