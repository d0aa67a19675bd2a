// Telling a source's listeners while one of them changes the list.
#include "db/DataSource.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using db::DataEvent;

// Appends its index to the shared `told` vector on each event, then runs `onEvent`, which lets a
// listener change the source's list mid-notification.
struct Recorder : db::DataSource::Listener {
    int index = 0;
    std::vector<int>* told = nullptr;
    std::function<void()> onEvent;
    void dataEvent(DataEvent, db::Field*) override
    {
        told->push_back(index);
        if (onEvent)
            onEvent();
    }
};

struct ChangeCase {
    const char* name;
    int listeners; // a few fit the source's own room, more take the heap
};

class TellingListeners : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(TellingListeners, ThoseRemovedWhileToldAreSkippedAndThoseAddedWaitForTheNextEvent)
{
    // Registers n listeners; `recorders[n]` is built too but kept out, to be added while the first
    // event is being told.
    const int n = GetParam().listeners;
    db::DataSource source("DataSource1");
    std::vector<int> told;
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (int i = 0; i <= n; ++i) {
        recorders.push_back(std::make_unique<Recorder>());
        recorders.back()->index = i;
        recorders.back()->told = &told;
    }
    for (int i = 0; i < n; ++i)
        source.addListener(recorders[i].get());
    Recorder& added = *recorders[n];
    // The first removes itself and the last and adds one more.
    recorders[0]->onEvent = [&] {
        source.removeListener(recorders[0].get());
        source.removeListener(recorders[n - 1].get());
        source.addListener(&added);
    };

    // With n = 4, listener 0 is told, removes itself and 3, and adds 4. Then 1 and 2 are told, 3
    // is skipped and 4 waits, giving 0, 1, 2.
    source.notify(DataEvent::Scroll);
    std::vector<int> expected;
    for (int i = 0; i < n - 1; ++i)
        expected.push_back(i);
    EXPECT_EQ(told, expected);

    told.clear();
    // The second round tells the survivors 1..n-2 and then the added one. With n = 2 that is only
    // the added listener, giving just 2.
    source.notify(DataEvent::Scroll);
    expected.clear();
    for (int i = 1; i < n - 1; ++i)
        expected.push_back(i);
    expected.push_back(n);
    EXPECT_EQ(told, expected);
}

INSTANTIATE_TEST_SUITE_P(ListenerCounts, TellingListeners,
                         ::testing::Values(ChangeCase{"Two", 2}, ChangeCase{"Four", 4}, ChangeCase{"Seven", 7}),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

} // namespace
