// Every minigame test starts with no scenario flags queued and an empty layout play list.
// A talk waits while flags are queued, and some tables' teardown queues flags after the fixture has gone, so
// without this a test's talk would depend on which tests ran before it. The game empties the play list when it
// draws its 2-D layer each frame; tests that update layouts without drawing that layer leave their entries
// behind, and after enough of them the full list refuses the layouts of a later test.
#include <gtest/gtest.h>

#include "src/cse/layout.h"
#include "src/msg/scenario_state.h"

namespace {

class SharedStateReset final : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        CScenarioState::DiscardQueuedFlags();
        CseResetPlayTable(0);  // the list is made again at its resting size by its first entry
    }
};

const bool g_sharedStateResetRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SharedStateReset);
    return true;
}();

}  // namespace
