// A club scene's talk started through the conversation action: the talk system finds the scene's talk number
// in the hostess's talk list of the variant, and the see-out talks keep the screen to the club.
#include <gtest/gtest.h>

#include "src/action/screen_fade.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/msg/scenario_state.h"
#include "src/msg/wanderer_talk_db.h"
#include "tests/src/msg/conversation_fixture.h"

namespace {

class ClubTalkStart : public msg_test::ConversationAction {
protected:
    void SetUp() override {
        ConversationAction::SetUp();
        if (HasFatalFailure()) return;
        savedFade = g_ScreenFade;
        ScreenFadeReset();
        save.ResetGameData();
    }
    void TearDown() override {
        for (int32_t w = 0; w <= kStoryMailWaiting; ++w) SetHostessStory(0, w, 0);
        g_ScreenFade = savedFade;
        ConversationAction::TearDown();
    }
    // The hostess and the player of club 0 on stage, the hostess with a talk list of `talks` talks under
    // variant 16.
    CActCabaretManager* Visit(int talks) {
        auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
        if (m == nullptr) return nullptr;
        m->param.club = 0;
        SetHostessStory(0, kStoryCurrent, 1);
        m->SelectCurrentHostess();
        const uint32_t hostess = uint32_t(m->param.GetActorEntityId(1));
        const uint32_t player = uint32_t(m->param.GetActorEntityId(0));
        zelk_test::PlacementRecordSpec person;
        person.id = hostess;
        person.hasImage = true;
        person.image = Talks(talks);
        WritePlacement({person});
        AddPerson(hostess);
        AddPerson(player);
        BringUp();
        if (HasFatalFailure()) return nullptr;
        WriteScript(hostess, zelk_test::write_msg_image(Talks(talks)));
        WandererTalkEntry* e = FindTalkEntryById(conversation->talkDb, hostess);
        EXPECT_NE(e, nullptr);
        if (e != nullptr) conversation->talkDb->Move(e, 16);
        return m;
    }

    ScreenFadeState savedFade{};
};

struct TalkStartCase {
    int32_t scene;
    int8_t affection;
    uint16_t talk;
    int32_t fadeBlock;
};
class ClubSceneTalk : public ClubTalkStart, public ::testing::WithParamInterface<TalkStartCase> {};

// A normal talk (the first topic) starts once the screen is clear; the see-out talk 99 starts under black and
// keeps the screen to the club, whose leave timer fades it in while she talks.
INSTANTIATE_TEST_SUITE_P(Scenes, ClubSceneTalk,
                         ::testing::Values(TalkStartCase{kSceneNormalTalk, 0, 0, 0},
                                           TalkStartCase{kSceneLeaveShop, 30, 99, 1}));

TEST_P(ClubSceneTalk, TheScenesTalkNumberIsFoundInTheVariantsListAndTheSeeOutKeepsTheScreen) {
    const TalkStartCase& c = GetParam();
    CActCabaretManager* m = Visit(110);
    ASSERT_NE(m, nullptr);
    HostessSaveRecord(GetHostessRecordBytes(0)).SetAffection(c.affection);
    m->currentScene = c.scene;
    m->ChooseSceneTalk();
    ASSERT_EQ(m->talkNumber, c.talk);
    if (c.scene == kSceneLeaveShop) {
        g_ScreenFade.alpha = 1.0f;
        g_ScreenFade.target = 1.0f;
    }
    m->phase = 4;
    m->RunPhase();
    EXPECT_EQ(m->phase, 5);
    EXPECT_EQ(conversation->talkSpeaker, m->param.GetActorEntityId(1));
    EXPECT_EQ(conversation->fadeBlock, c.fadeBlock);
}

TEST_F(ClubTalkStart, TheFirstSceneWithTheHostessAsksForHerEntryTalkOnce) {
    CActCabaretManager* m = Visit(112);
    ASSERT_NE(m, nullptr);
    g_ScreenFade.alpha = 1.0f;
    g_ScreenFade.target = 1.0f;
    m->nextScene = kSceneGreeting;
    ASSERT_TRUE(m->StartSceneFaded());
    EXPECT_NE(m->flags & kCabaretEntryTalkAsked, 0u);
    EXPECT_EQ(conversation->talkSpeaker, m->param.GetActorEntityId(1));
    EXPECT_NE(conversation->talkPlayer, nullptr);
    const int32_t requests = conversation->m_talkRequests;
    m->DecideNextScene();
    m->nextScene = kSceneGreeting;
    ASSERT_TRUE(m->StartSceneFaded());
    EXPECT_EQ(conversation->m_talkRequests, requests);
}

}  // namespace
