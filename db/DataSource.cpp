/*
 * Binds one query to a list of listeners. setDataSet moves the registration from the old query to
 * the new one, then tells listeners that the layout and data set changed. notify passes each query
 * event to the listeners. The destructor unbinds, so the query is left holding no pointer to a
 * destroyed source.
 */
#include "DataSource.h"

#include "Query.h"

#include <algorithm>
#include <span>

namespace db {

DataSource::DataSource(std::string name, Query* dataSet) : name_(std::move(name))
{
    setDataSet(dataSet);
}

DataSource::~DataSource()
{
    setDataSet(nullptr);
}

const std::string& DataSource::name() const { return name_; }
Query* DataSource::dataSet() const { return dataSet_; }
bool DataSource::autoEdit() const { return true; }

void DataSource::setDataSet(Query* dataSet)
{
    if (dataSet == dataSet_)
        return;
    Query* old = dataSet_;
    dataSet_ = dataSet;
    if (old)
        old->detach(this);
    if (dataSet)
        dataSet->attach(this);
    notify(DataEvent::LayoutChange);
    notify(DataEvent::DataSetChange);
}

void DataSource::addListener(Listener* listener)
{
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void DataSource::removeListener(Listener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void DataSource::notify(DataEvent event, Field* field)
{
    if (listeners_.empty())
        return;
    // A listener may remove itself while it is told. A walk tells at every row, so the usual
    // few listeners are copied without the heap.
    constexpr std::size_t kFew = 4;
    Listener* few[kFew];
    std::vector<Listener*> many;
    std::span<Listener* const> copy;
    if (listeners_.size() <= kFew) {
        std::copy(listeners_.begin(), listeners_.end(), few);
        copy = {few, listeners_.size()};
    } else {
        many = listeners_;
        copy = many;
    }
    // Each listener is told only if it is still registered, so one removed by an earlier listener
    // during this event is skipped. One added during the event waits for the next.
    for (Listener* l : copy)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
            l->dataEvent(event, field);
}

} // namespace db
