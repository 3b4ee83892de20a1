// The world-freezing modes: an action takes its steps while a mode is held only when its own mode mask has
// that mode's bit, which a modal screen adds for the mode it holds; the rest of the world holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/action_shop.h"
#include "tests/src/action/action_fixture.h"

namespace {
namespace action_modal_modes {

class ModalModesTest : public ActionManagerTest {
protected:
    // Holds the mode from the next frame on, as a modal screen's push does.
    void Hold(uint32_t mode) {
        manager->PushModeRequest(mode);
        manager->RunFrame();
        ASSERT_EQ(manager->m_gameMode, mode);
    }
    void Release() {
        manager->PushModeRequest(0x7FFFFFFDu);  // pop
        manager->RunFrame();
        manager->RunFrame();
    }
    static bool Stepped(int32_t id) {
        return std::count(ActionLog().begin(), ActionLog().end(), "U" + std::to_string(id)) == 1;
    }
};

class MaskedProbe : public ProbeAction {
public:
    MaskedProbe(int32_t id, uint32_t extraModes, uint32_t flags) : ProbeAction(id, 0) {
        m_modeMask |= extraModes;
        m_flags |= flags;
    }
};

struct Case {
    uint32_t extraModes;  // bits added to the default mode mask
    uint32_t flags;       // further flag bits raised (they have no say in the modes)
    uint32_t mode;        // the mode held
    bool steps;
};

}  // namespace action_modal_modes
}  // namespace

using namespace action_modal_modes;

TEST_F(ModalModesTest, AnActionStepsInAHeldModeOnlyWhenItsModeMaskHasThatModesBit) {
    const Case cases[] = {
        {0, 0, 12, false},
        {1u << 12, 0, 12, true},
        {1u << 12, 0, 18, false},
        {1u << 12, 0, 3, false},
        {1u << 18, 0, 18, true},
        {1u << 18, 0, 12, false},
        {1u << 18 | 1u << 12, 0, 12, true},
        {1u << 18 | 1u << 12, 0, 4, false},
        {0, 0, 14, true},  // in the default mask
        // The bits a mode would have as flag bits do not let an action step in it.
        {0, 0x1000, 12, false},
        {0, 0x40000, 18, false},
        {0, 0x2000, 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "modes 0x" << std::hex << c.extraModes << ", flags 0x" << c.flags
                                        << std::dec << ", mode " << c.mode);
        auto* probe = new MaskedProbe(1, c.extraModes, c.flags);
        Hold(c.mode);
        ActionLog().clear();
        manager->RunFrame();
        EXPECT_EQ(Stepped(1), c.steps);
        probe->Kill();
        Release();
    }
}

// The shop layout lives beside the shop window, which holds the game in menu mode: the layout plays its
// opening through that mode while an ordinary action beside it holds still.
TEST_F(ModalModesTest, TheShopLayoutOpensWhileItsWindowHoldsTheMenuMode) {
    auto* layout = dynamic_cast<CActionShop*>(CreateAction(kShopLayoutActionId, nullptr));
    ASSERT_NE(layout, nullptr);
    new ProbeAction(1, 0);
    Hold(kActionMenuGameMode);
    ActionLog().clear();
    for (int32_t i = 0; i < CActionShop::kOpenFrames; ++i) manager->RunFrame();
    EXPECT_TRUE(layout->IsReady());
    EXPECT_TRUE(std::none_of(ActionLog().begin(), ActionLog().end(), [](const std::string& e) { return e == "U1"; }));
}

// The screens that live under a mode another screen (or they themselves) hold keep that mode in their masks,
// as made by the action type table: the stake window under the money input's menu mode, the talk window under
// the menu, arena and chase screens, the survival-tag help under its own mode.
TEST_F(ModalModesTest, ScreensBesideAHeldModeCarryItInTheirMasks) {
    struct Row {
        int32_t id;
        std::vector<uint32_t> modes;    // it steps in these
        std::vector<uint32_t> stopped;  // and holds still in these
    };
    const Row rows[] = {
        {141, {12}, {}},              // the stake window
        {75, {4, 12, 14, 18}, {}},    // the talk window
        {226, {16}, {}},              // the survival-tag help
        {kShopLayoutActionId, {12}, {}},
        {84, {3, 4}, {12}},           // a coin-locker hunt: a menu window stops it
    };
    for (const Row& r : rows) {
        CActionBase* a = CreateAction(r.id, nullptr);
        ASSERT_NE(a, nullptr) << r.id;
        for (uint32_t mode : r.modes) EXPECT_NE(a->GetModeMask() & (1u << mode), 0u) << r.id << " mode " << mode;
        for (uint32_t mode : r.stopped) EXPECT_EQ(a->GetModeMask() & (1u << mode), 0u) << r.id << " mode " << mode;
        EXPECT_EQ(a->GetFlags() & 0x18u, 0u) << r.id << ": mode bits are no state flags";
        a->DestroyNow();
    }
}
