/*
 * Sets up database tests over an in-memory provider. SetUp installs a provider factory that counts
 * connects, can be made to fail through connectError, and gives each new MemoryProvider a copy of
 * results, keeping a raw pointer to the newest one in provider. The purchase query gets its fields
 * and the data source starts reporting to log before any test body runs. Tests fill results before
 * opening a query. TearDown removes the factory and resets the format settings, so neither carries
 * over into the next test.
 */
#pragma once

#include "MemoryProvider.h"

#include "db/Connection.h"
#include "db/DataSource.h"
#include "db/DateField.h"
#include "db/FloatField.h"
#include "db/FormatSettings.h"
#include "db/Query.h"
#include "db/StringField.h"
#include "tests/support/ProgramQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dbtest {

// Records every event a data source passes on.
struct EventLog : db::DataSource::Listener {
    std::vector<db::DataEvent> events;
    // An optional hook that runs after the event is recorded, so when it runs, events already
    // holds the current event.
    std::function<void(db::DataEvent)> onEvent;
    void dataEvent(db::DataEvent event, db::Field*) override
    {
        events.push_back(event);
        if (onEvent)
            onEvent(event);
    }
    bool saw(db::DataEvent e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
};

// A connection whose provider is a MemoryProvider, and the purchase query ADOQuery1 with its
// six fields over it.
class MemoryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The format settings are process-wide, so every test starts from the defaults, whatever
        // the previous test set.
        db::FormatSettings::setCurrent(db::FormatSettings{});
        // The lambda captures this, so it must not outlive the fixture; TearDown clears it for
        // that reason.
        db::Connection::setProviderFactory([this](const std::string&) -> std::unique_ptr<db::Provider> {
            ++connects;
            if (!connectError.empty())
                throw std::runtime_error(connectError);
            // The provider gets results as they stand at connect time; entries added afterwards
            // never reach a provider that already exists.
            auto p = std::make_unique<MemoryProvider>();
            p->results = results;
            // The connection owns the provider; this pointer only lets tests read executed and
            // writes and set refuseWrites.
            provider = p.get();
            return p;
        });
        connection.setConnectionString("Provider=MSDASQL.1;Data Source=dBASE Files;Initial Catalog=D:\\date");
        testsupport::addPurchaseFields(query);
        source.addListener(&log);
    }
    void TearDown() override
    {
        db::Connection::setProviderFactory({});
        db::FormatSettings::setCurrent(db::FormatSettings{});
    }

    // The same six columns in the same order as the values purchase() returns, so a purchase row
    // lines up with them cell by cell.
    static std::vector<db::ProviderColumn> purchaseColumns()
    {
        return {textColumn("LDLP_NO", 10), dateColumn("KPDATE"), textColumn("CMNAME", 20), textColumn("CMUNIT", 8),
                floatColumn("QNT"), floatColumn("AMT")};
    }
    static std::vector<db::Value> purchase(const std::string& key, double amt)
    {
        return {key, db::Date{2003, 5, 7}, std::string("钢管"), std::string("吨"), 1.5, amt};
    }
    // The purchase table under "select * from sb_tsjh", updatable.
    void purchaseRows(std::vector<std::vector<db::Value>> rows, const std::string& text = "select * from sb_tsjh")
    {
        // The table name makes the result updatable; writes against it land in provider->writes.
        results[text] = MemoryProvider::Result{purchaseColumns(), std::move(rows), "sb_tsjh", {}};
    }
    void openOn(const std::string& text)
    {
        query.setSql(text);
        query.open();
    }
    std::string text(const char* field) { return query.fieldByName(field).asText(); }

    std::map<std::string, MemoryProvider::Result> results; // copied into each new provider
    std::string connectError;
    int connects = 0;
    MemoryProvider* provider = nullptr;
    EventLog log; // outlives the data source that tells it
    // Connection, query and source are declared in dependency order, because each takes a pointer
    // to the one before; destruction runs in reverse, so the source goes first.
    db::Connection connection{"ADOConnection1"};
    db::Query query{"ADOQuery1", &connection};
    db::DataSource source{"DataSource1", &query};
};

} // namespace dbtest
