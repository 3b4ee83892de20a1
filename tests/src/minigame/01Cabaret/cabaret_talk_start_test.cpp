// A club scene's talk started through the conversation action: the talk system finds the scene's talk number
// in the hostess's talk list of the variant, and the see-out talks keep the screen to the club.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/action/screen_fade.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/msg/scenario_state.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/snd_sys_port/sheet_table.h"
#include "platform/sound/control.h"
#include "tests/src/msg/conversation_fixture.h"
#include "tests/support/sound_data_writer.h"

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

namespace {

// The club visit over a started sound core whose sheet table names hostess 0's voice sheet (1344).
class ClubVoiceSheet : public ClubTalkStart {
protected:
    static constexpr uint32_t kHostessSheet = 1344;
    void SetUp() override {
        ClubTalkStart::SetUp();
        if (HasFatalFailure()) return;
        plat::sound::control().reset();
        StartUpSoundCore();
        snd_cue::CreateVoicePools();
        dir.write("data/snda2/hostess_voice.acb", zelk_test::write_test_cue_sheet(zelk_test::numbered_cues(4)));
        const std::string bytes = zelk_test::write_sound_def({{kHostessSheet, "hostess_voice"}});
        table.assign((bytes.size() + 3) / 4, 0);
        std::memcpy(table.data(), bytes.data(), bytes.size());
        ASSERT_EQ(snd_cue::InstallSheetTable(table.data(), uint32_t(bytes.size())), 1);
    }
    void TearDown() override {
        snd_cue::StopEverything();
        ShutdownSoundMemory();
        snd_cue::ClearSheetTable();
        snd_cue::Core().initialised = 0;
        plat::sound::control().reset();
        ClubTalkStart::TearDown();
    }
    // The references the sound system keeps on the sheet (0 when no live slot has it).
    static int32_t References(uint32_t sheet) {
        for (const snd_sys_port::cuesheet_port* s = snd_sys_port::ActiveSlots().head; s != nullptr; s = s->m_next)
            if (s->m_sheetId == sheet && s->m_state != snd_sys_port::kSlotInval && s->m_state != snd_sys_port::kSlotCache)
                return s->m_refCount;
        return 0;
    }
    std::vector<uint32_t> table;
};

// A scene restarting with the same hostess while her sheet is still loading does not take it again, so the
// visit's end lets it go; while it is loading or loaded the visit holds it once.
TEST_F(ClubVoiceSheet, TheVisitHoldsTheHostesssSheetOnceAcrossSceneStartsAndLetsItGoAtTheEnd) {
    CActCabaretManager* m = Visit(112);
    ASSERT_NE(m, nullptr);
    g_ScreenFade.alpha = 1.0f;  // each scene starts under the black screen
    g_ScreenFade.target = 1.0f;
    m->nextScene = kSceneGreeting;
    ASSERT_TRUE(m->StartSceneFaded());
    EXPECT_EQ(m->cueSheets[1], int32_t(kHostessSheet));
    ASSERT_EQ(snd_cue::IsSheetReady(kHostessSheet), 0) << "still loading";
    EXPECT_EQ(References(kHostessSheet), 1);
    m->DecideNextScene();
    m->nextScene = kSceneGreeting;
    ASSERT_TRUE(m->StartSceneFaded());
    EXPECT_EQ(References(kHostessSheet), 1) << "the same hostess: no second hold while it loads";
    for (int32_t i = 0; i < 600 && snd_cue::IsSheetReady(kHostessSheet) == 0; ++i) {
        FileFrame();
        snd_cue::Update();
    }
    ASSERT_EQ(snd_cue::IsSheetReady(kHostessSheet), 1);
    m->DecideNextScene();
    m->nextScene = kSceneGreeting;
    ASSERT_TRUE(m->StartSceneFaded());
    EXPECT_EQ(References(kHostessSheet), 1) << "loaded: kept as it is";
    // Dropped by the sound system meanwhile: the next scene start takes it again.
    snd_cue::ReleaseSheet(kHostessSheet, 0, 0);
    ASSERT_EQ(References(kHostessSheet), 0);
    m->DecideNextScene();
    m->nextScene = kSceneGreeting;
    ASSERT_TRUE(m->StartSceneFaded());
    EXPECT_EQ(References(kHostessSheet), 1) << "a dropped sheet is taken again";
    m->DestroyNow();
    EXPECT_EQ(References(kHostessSheet), 0) << "the visit's end lets the sheet go";
}

}  // namespace
