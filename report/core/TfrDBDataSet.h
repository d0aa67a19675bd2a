#pragma once

#include <string>

namespace db { class Query; }

namespace report {

enum class RangeBegin { rbFirst, rbCurrent };
enum class RangeEnd { reLast, reCurrent, reCount };

// The adaptor that offers a query to report layouts under its component name.
class TfrDBDataSet {
public:
    explicit TfrDBDataSet(std::string name, db::Query* dataSet = nullptr);

    const std::string& name() const { return name_; }
    db::Query* DataSet = nullptr;
    bool OpenDataSource = true;   // a closed query is opened when a band starts over it
    bool CloseDataSource = false; // the query stays open afterwards
    RangeBegin rangeBegin = RangeBegin::rbFirst;
    RangeEnd rangeEnd = RangeEnd::reLast;

private:
    std::string name_;
};

} // namespace report
