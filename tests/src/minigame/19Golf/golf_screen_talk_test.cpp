// The golf screens opened by the talk scripts hold the running talk and hide it while they are open, and let
// it run and draw again when they go; their pad listener is detached before it is deleted.
#include <gtest/gtest.h>

#include "src/minigame/19Golf/golf_gear_select.h"
#include "src/minigame/19Golf/golf_present.h"
#include "src/minigame/19Golf/golf_record.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/system_event.h"
#include "src/msg/talk_state.h"
#include "src/sixaxis_listener.h"
#include "tests/src/minigame/19Golf/golf_screen_fixture.h"
#include "tests/support/bare_conversation.h"

namespace {

class GolfScreenTalk : public golf_test::GolfScreen {};

TEST_F(GolfScreenTalk, EachScreenHoldsTheTalkWhileOpenAndReleasesItsListenerWhenItGoes) {
    const struct {
        const char* what;
        int32_t id;
    } cases[] = {{"present", kGolfPresentActionId}, {"gear select", kGolfGearSelectActionId}, {"record", kGolfRecordActionId}};
    for (const auto& c : cases) {
        CMsgPlay play;
        GetTalkState().msgPlay = &play;
        play.active = 1;
        play.visible = 1;
        CActionBase* screen = CreateAction(c.id, nullptr);
        ASSERT_NE(screen, nullptr) << c.what;
        EXPECT_EQ(play.active, 0) << c.what;
        EXPECT_EQ(play.visible, 0) << c.what;
        CSIXAXISListener* listener = nullptr;
        if (auto* s = dynamic_cast<CActionGolfPresent*>(screen)) listener = s->m_listener;
        if (auto* s = dynamic_cast<CActionGolfGearSelect*>(screen)) listener = s->m_listener;
        if (auto* s = dynamic_cast<CActionGolfScore*>(screen)) listener = s->m_listener;
        ASSERT_NE(listener, nullptr) << c.what;
        EXPECT_NE(listener->GetInputState(), nullptr) << "attached to input slot 0: " << c.what;
        screen->DestroyNow();
        // A listener deleted while still attached would be read by the next input frame.
        g_pInputDeviceManager->PreUpdate();
        g_pInputDeviceManager->PostUpdate();
        EXPECT_EQ(play.active, 1) << c.what;
        EXPECT_EQ(play.visible, 1) << c.what;
        GetTalkState().msgPlay = nullptr;
    }
}

TEST_F(GolfScreenTalk, TheTalkScriptCommandsOpenTheScreens) {
    const struct {
        int32_t command, id;
    } cases[] = {{70, kGolfPresentActionId}, {100, kGolfGearSelectActionId}, {101, kGolfRecordActionId}};
    // The commands run in a talk: the conversation action is there.
    ASSERT_NE(zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); }), nullptr);
    for (const auto& c : cases) {
        RunSystemEvent(c.command);
        CActionBase* screen = GetActionById(c.id);
        ASSERT_NE(screen, nullptr) << c.command;
        const bool right = c.id == kGolfPresentActionId       ? dynamic_cast<CActionGolfPresent*>(screen) != nullptr
                           : c.id == kGolfGearSelectActionId ? dynamic_cast<CActionGolfGearSelect*>(screen) != nullptr
                                                             : dynamic_cast<CActionGolfScore*>(screen) != nullptr;
        EXPECT_TRUE(right) << c.command;
        screen->DestroyNow();
    }
}

}  // namespace
