#pragma once

// The query's private state, shared with its fields.

#include "DataSource.h"
#include "DbError.h"
#include "Field.h"
#include "Provider.h"
#include "ProviderMessage.h"
#include "Query.h"
#include "RowOrder.h"
#include "RowStore.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace db {

// Runs a provider call; its failure becomes the provider's message, cleaned.
template <class F>
auto callProvider(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const DbError&) {
        throw;
    } catch (const std::exception& e) {
        throw DbError(providerMessage(e.what()));
    }
}

struct Query::Impl : ResultSink {
    Query& q;
    std::string name;
    Connection* connection = nullptr;

    std::vector<std::unique_ptr<Field>> fixed;   // the stored field list
    std::vector<std::unique_ptr<Field>> own;     // a result's own fields, when offered
    std::vector<std::unique_ptr<Field>> retired; // the previous own fields, kept one more open
    std::vector<Field*> offered;                 // field i reads store column i
    std::vector<std::string> origin;             // per offered field: table column, or empty

    bool loading = false;
    bool storedActive = false;
    std::vector<std::string> sql;
    QueryState state = QueryState::Inactive;

    // The result: slots in the store, in the order shown.
    RowStore store;
    RowOrder order;
    std::string table; // where rows are written back; empty: not updatable
    int cur = -1;
    bool eof = true;
    bool bof = true;

    // The row being changed or inserted.
    std::vector<Value> buffer;
    std::vector<char> changed;
    bool modified = false;
    int insertPos = -1;

    std::vector<DataSource*> sources;

    // Filled while a result streams in.
    struct Pending {
        bool gotResult = false;
        bool hasColumns = false;
        std::vector<std::unique_ptr<Field>> own;
        std::vector<Field*> offered;
        std::vector<std::string> origin;
        std::vector<int> source; // store column -> result column
        std::string table;
    } pending;

    explicit Impl(Query& query) : q(query) {}

    void notify(DataEvent event, Field* field = nullptr);
    [[noreturn]] void fail(const std::string& message) const; // "<name>: message"

    int count() const { return static_cast<int>(order.size()) + (state == QueryState::Insert ? 1 : 0); }
    bool bufferRow(int row) const
    {
        return (state == QueryState::Insert && row == insertPos) || (state == QueryState::Edit && row == cur);
    }
    std::uint32_t slotOf(int row) const
    {
        if (state == QueryState::Insert && row > insertPos)
            --row;
        return order[row];
    }
    bool isNull(int row, int column) const;
    Value valueAt(int row, int column) const;

    template <class F, class... Args>
    F& addField(Args&&... args)
    {
        auto field = std::make_unique<F>(q, std::forward<Args>(args)...);
        F& ref = *field;
        fixed.push_back(std::move(field));
        if (state == QueryState::Inactive && own.empty()) {
            offered.push_back(&ref);
            origin.emplace_back();
        }
        return ref;
    }
    void startNewRow(bool append);
    void finishChange(); // before a move: post a changed row, cancel an unchanged one
    void postNow();
    void dropChange();
    void ensureActive() const;
    Provider& provider() const;
    Provider::Values expectedValues(std::uint32_t slot) const;

    // ResultSink
    void beginResult(const std::vector<ProviderColumn>& columns, const std::string& updatableTable) override;
    void row(std::uint32_t recno, const Cell* cells) override;
};

} // namespace db
