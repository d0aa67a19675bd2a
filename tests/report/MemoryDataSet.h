#pragma once

#include "report/core/ReportDataSet.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// Rows held in memory, for building reports without a database.
class MemoryDataSet : public report::ReportDataSet {
public:
    using Row = std::map<std::string, report::Value>;

    // `fields`: what an empty data set offers (as empty text); a data set with rows offers the
    // fields of its rows.
    MemoryDataSet(std::string name, std::vector<Row> rows, std::vector<std::string> fields = {})
        : name_(std::move(name)), rows_(std::move(rows)), fields_(std::move(fields))
    {
    }

    void openIfClosed() override
    {
        if (!open_)
            ++opens;
        open_ = true;
    }
    void first() override
    {
        current = 0;
        eof_ = rows_.empty();
    }
    void next() override
    {
        if (current + 1 < static_cast<int>(rows_.size()))
            ++current;
        else
            eof_ = true;
    }
    bool eof() const override { return !open_ || eof_; }
    std::optional<report::Value> value(std::string_view field) const override
    {
        if (!open_)
            return std::nullopt;
        if (rows_.empty()) {
            for (const std::string& f : fields_)
                if (f == field)
                    return report::Value::ofText("");
            return std::nullopt;
        }
        const Row& row = rows_[static_cast<std::size_t>(current)];
        const auto it = row.find(std::string(field));
        if (it == row.end())
            return std::nullopt;
        return it->second;
    }
    std::string name() const override { return name_; }

    int current = -1;
    int opens = 0;

private:
    std::string name_;
    std::vector<Row> rows_;
    std::vector<std::string> fields_;
    bool open_ = false;
    bool eof_ = true;
};

// Data sets by name, exactly as written.
class MemoryNames : public report::DataNames {
public:
    MemoryDataSet& add(const std::string& name, std::vector<MemoryDataSet::Row> rows, std::vector<std::string> fields = {})
    {
        auto& slot = sets_[name];
        slot = std::make_unique<MemoryDataSet>(name, std::move(rows), std::move(fields));
        return *slot;
    }
    report::ReportDataSet* bandSource(std::string_view name) override { return find(name); }
    report::ReportDataSet* fieldSource(std::string_view name) override { return find(name); }

private:
    MemoryDataSet* find(std::string_view name)
    {
        const auto it = sets_.find(std::string(name));
        return it == sets_.end() ? nullptr : it->second.get();
    }
    std::map<std::string, std::unique_ptr<MemoryDataSet>> sets_;
};

// Rows of one numbered text field and one number field: NAME "row 1".., QTY 1..
std::vector<MemoryDataSet::Row> numberedRows(int count);
