#pragma once

#include "ReportDataSet.h"

namespace db { class Query; }

namespace report {

// A query as the report reads it: fields as values of their own kind.
class QueryDataSet : public ReportDataSet {
public:
    explicit QueryDataSet(db::Query& query, bool openWhenClosed = true);

    void openIfClosed() override;
    void first() override;
    void next() override;
    bool eof() const override;
    std::optional<Value> value(std::string_view field) const override;
    std::string name() const override;

    db::Query& query() const { return query_; }

private:
    db::Query& query_;
    bool open_;
};

} // namespace report
