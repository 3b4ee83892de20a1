// The modal screens' flags: an action that raises the bit of a world-freezing mode takes its steps while
// another action holds that mode, and only then; the rest of the world holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "src/action/action_manager.h"
#include "tests/src/action/action_fixture.h"

namespace {
namespace action_modal_flags {

class ModalFlagsTest : public ActionManagerTest {};

class FlaggedProbe : public ProbeAction {
public:
    FlaggedProbe(int32_t id, uint32_t flag) : ProbeAction(id, 0) { m_flags |= flag; }
};

struct Case {
    uint32_t flag;   // the flag the probe raises (0: none)
    uint32_t mode;   // the mode held
    bool steps;
};

}  // namespace action_modal_flags
}  // namespace

using namespace action_modal_flags;

TEST_F(ModalFlagsTest, AnActionStepsInTheHeldModeWhoseBitItRaisesAndInNoOtherFrozenMode) {
    const Case cases[] = {
        {0, 12, false},      {0x1000, 12, true},  {0x1000, 18, false}, {0x1000, 3, false},
        {0x40000, 18, true}, {0x40000, 12, false}, {0x45000, 18, true}, {0x45000, 12, true},
        {0x45000, 4, false}, {0x4000, 14, true},   {0, 14, true},       {0x2000, 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag 0x" << std::hex << c.flag << std::dec << ", mode " << c.mode);
        auto* probe = new FlaggedProbe(1, c.flag);
        manager->PushModeRequest(c.mode);
        manager->RunFrame();
        ASSERT_EQ(manager->m_gameMode, c.mode);
        ActionLog().clear();
        manager->RunFrame();
        EXPECT_EQ(std::count(ActionLog().begin(), ActionLog().end(), "U1") == 1, c.steps);
        probe->Kill();
        manager->PushModeRequest(0x7FFFFFFDu);  // pop
        manager->RunFrame();
        manager->RunFrame();
    }
}
