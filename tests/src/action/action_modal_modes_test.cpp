// The world-freezing modes: an action takes its steps while a mode is held only when its own mode mask has
// that mode's bit, which a modal screen adds for the mode it holds; the rest of the world holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/action/action_shop.h"
#include "src/action/action_sound_se_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/activity/coin_locker_hunt.h"
#include "src/input_device_manager.h"
#include "src/minigame/minigame_bet.h"
#include "src/save_data/save_data.h"
#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "tests/src/action/action_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"
#include "tests/support/talk_window_layout.h"
#include "tests/support/held_mode.h"

namespace {
namespace action_modal_modes {

class ModalModesTest : public ActionManagerTest {
protected:
    // Holds the mode from the next frame on, as a modal screen's push does.
    void Hold(uint32_t mode) { zelk_test::HoldMode(*manager, mode); }
    void Release() {
        zelk_test::ReleaseMode(*manager);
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

// The screens that live under a mode another screen (or they themselves) hold, driven by the manager's frame:
// each takes its first step in the modes it lives under and holds still in the others. The stake window
// builds its layout in its update, the talk window in its post-update, and the coin-locker hunt leaves its
// entry state in its update.
class HeldModeScreensTest : public ModalModesTest {
protected:
    void SetUp() override {
        ModalModesTest::SetUp();
        g_pSaveData = &save;
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
    }
    void TearDown() override {
        manager->DestroyAll();
        manager->FlushDestroyQueue();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_pSaveData = nullptr;
        ModalModesTest::TearDown();
    }
    CSaveData save;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    zelk_test::CseProjects projects{{{kMinigameBetLayoutName, zelk_test::simple_csb(1)},
                                     {"pjs_window_talk", zelk_test::TalkWindowLayout()}}};
};

TEST_F(HeldModeScreensTest, EachScreenStepsInTheModesItLivesUnderAndHoldsInTheOthers) {
    struct Screen {
        const char* name;
        std::function<CActionBase*()> open;
        std::function<bool(CActionBase*)> stepped;
        std::vector<uint32_t> steps;  // modes it steps in
        std::vector<uint32_t> holds;  // modes it holds still in
    };
    const Screen screens[] = {
        {"stake window", [] { return CreateAction(kMinigameBetActionId, nullptr); },
         [](CActionBase* a) { return static_cast<CActionMinigameBet*>(a)->IsLayoutReady(); },
         {0, 12},
         {3, 18}},
        {"talk window", [] { return CreateAction(kMessageActionId, nullptr); },
         [](CActionBase* a) { return static_cast<CActionMessage*>(a)->built != 0; },
         {0, 4, 12, 14, 18},
         {3, 16}},
        {"coin-locker hunt", [] { return CreateCoinLockerHunt(kCoinLockerHazuroActionId, 1); },
         [](CActionBase* a) { return static_cast<CActionCoinLockerBase*>(a)->m_nextState != kLockerEnter; },
         {0, 3, 4},
         {12, 18}},
    };
    for (const Screen& s : screens) {
        for (const bool expectSteps : {true, false}) {
            for (uint32_t mode : expectSteps ? s.steps : s.holds) {
                SCOPED_TRACE(testing::Message() << s.name << " in mode " << mode);
                if (mode != 0) Hold(mode);
                CActionBase* a = s.open();
                ASSERT_NE(a, nullptr);
                zelk_test::CseProjects::Pump();
                manager->RunFrame();
                EXPECT_EQ(s.stepped(a), expectSteps);
                a->DestroyNow();
                if (mode != 0) Release();
            }
        }
    }
}

// The sound managers go on stepping under a popup and under the pause menu, where the world holds: a sheet
// load the effect manager waits on finishes there, and the system manager's start-up moves on.
TEST_F(ModalModesTest, TheSoundManagersStepUnderAPopupAndThePauseMenu) {
    struct Manager {
        const char* name;
        std::function<CActionBase*()> open;
        std::function<bool(CActionBase*)> stepped;
    };
    const Manager managers[] = {
        {"effect manager",
         [] {
             auto* se = dynamic_cast<CActionSoundSEManager*>(CreateAction(kSoundSEManagerActionId, nullptr));
             if (se != nullptr) se->m_state = 1;  // a load under way with no sheet left to wait for
             return se;
         },
         [](CActionBase* a) { return static_cast<CActionSoundSEManager*>(a)->m_state == 0; }},
        {"system manager", [] { return CreateAction(kSoundSysManagerActionId, nullptr); },
         [](CActionBase* a) { return static_cast<CActionSoundSysManager*>(a)->m_startupState != 0; }},
    };
    const struct {
        uint32_t mode;
        bool steps;
    } modes[] = {{0, true}, {3, true}, {4, true}, {12, false}, {18, false}};
    for (const Manager& m : managers) {
        for (const auto& c : modes) {
            SCOPED_TRACE(testing::Message() << m.name << " in mode " << c.mode);
            if (c.mode != 0) Hold(c.mode);
            CActionBase* a = m.open();
            ASSERT_NE(a, nullptr);
            manager->RunFrame();  // the first-frame set-up
            manager->RunFrame();
            EXPECT_EQ(m.stepped(a), c.steps);
            a->DestroyNow();
            if (c.mode != 0) Release();
        }
    }
}
