/*
 * Stores the component name and the query the adaptor offers.
 */
#include "TfrDBDataSet.h"

namespace report {

TfrDBDataSet::TfrDBDataSet(std::string name, db::Query* dataSet) : DataSet(dataSet), name_(std::move(name)) {}

} // namespace report
