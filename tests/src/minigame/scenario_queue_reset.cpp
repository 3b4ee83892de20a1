// Every minigame test starts with no scenario flags queued. A talk waits while flags are queued, and some tables'
// teardown queues flags after the fixture has gone, so without this a test's talk would depend on which tests ran
// before it.
#include <gtest/gtest.h>

#include "src/msg/scenario_state.h"

namespace {

class QueuedFlagsReset final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { CScenarioState::DiscardQueuedFlags(); }
};

const bool g_queuedFlagsResetRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new QueuedFlagsReset);
    return true;
}();

}  // namespace
