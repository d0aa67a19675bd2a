#pragma once

#include <string>
#include <vector>

namespace db {

class Field;
class Query;

enum class DataEvent {
    DataSetChange,  // opened, closed, reopened, rows inserted or removed: redraw everything
    LayoutChange,   // the offered field list changed
    Scroll,         // the current row moved
    RecordChange,   // a value of the current row changed (field given when one field changed)
    StateChange,    // browse / edit / insert / inactive
    UpdateRecord,   // about to post: listeners store pending editor text into the fields now
};

// Links a query to its listeners (the grids).
class DataSource {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void dataEvent(DataEvent event, Field* field) = 0;
    };

    explicit DataSource(std::string name, Query* dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    const std::string& name() const;
    Query* dataSet() const;
    void setDataSet(Query* dataSet);
    bool autoEdit() const; // always on: typing into a bound control starts editing

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // Called by the query.
    void notify(DataEvent event, Field* field = nullptr);

private:
    std::string name_;
    Query* dataSet_ = nullptr;
    std::vector<Listener*> listeners_;
};

} // namespace db
