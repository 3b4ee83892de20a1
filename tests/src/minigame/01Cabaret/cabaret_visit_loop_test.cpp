// The club visit's frame loop through the manager's own frame: a scene's talk running and its end deciding
// how the next scene starts (under a fade, as a cut, or the way out), the hostess seeing the player out with
// the screen coming up while she talks, and the gaze test made, waited for and ended by the loop.
#include <gtest/gtest.h>

#include "src/action/screen_fade.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/01Cabaret/club_gaze.h"
#include "src/msg/wanderer_talk_db.h"
#include "tests/src/msg/conversation_fixture.h"
#include "tests/support/col_data_writer.h"

namespace {

constexpr int32_t kHostessTalks = 17;

class ClubVisitLoop : public msg_test::ConversationAction {
protected:
    void SetUp() override {
        ConversationAction::SetUp();
        if (HasFatalFailure()) return;
        savedFade = g_ScreenFade;
        ScreenFadeReset();
        savedIntro = g_CabaretGazeIntroRequested;
        g_CabaretGazeIntroRequested = true;  // the gaze test goes straight to the gaze
        save.ResetGameData();
        dir.write("data/minigame/cabaret/col_data.bin", zelk_test::write_col_data({}));
        visit = Visit();
    }
    void TearDown() override {
        if (visit != nullptr) visit->DestroyNow();
        for (int32_t w = 0; w <= kStoryMailWaiting; ++w) SetHostessStory(0, w, 0);
        g_CabaretGazeIntroRequested = savedIntro;
        g_ScreenFade = savedFade;
        ConversationAction::TearDown();
    }
    // Hostess 0 of club 0 and the player on stage, her talk list under the hostess variant; the visit is ready.
    CActCabaretManager* Visit() {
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
        person.image = Talks(8);
        WritePlacement({person});
        AddPerson(hostess);
        AddPerson(player);
        BringUp();
        if (HasFatalFailure()) return m;
        WriteScript(hostess, zelk_test::write_msg_image(Talks(8)));
        WandererTalkEntry* e = FindTalkEntryById(conversation->talkDb, hostess);
        EXPECT_NE(e, nullptr);
        if (e != nullptr) conversation->talkDb->Move(e, kHostessTalks);
        m->flags |= kCabaretReady;
        return m;
    }
    // One of the hostess's talks, open until its lines are confirmed.
    void OpenTalk() {
        const int32_t hostess = visit->param.GetActorEntityId(1), player = visit->param.GetActorEntityId(0);
        ASSERT_TRUE(conversation->RequestTalk(hostess, 3, kHostessTalks, player, 1) != 0);
        Frame();
        ASSERT_TRUE(conversation->IsTalkBusy());
    }
    void FinishTalk() {
        for (int32_t i = 0; i < 600 && conversation->IsTalkBusy(); ++i) Confirm();
        ASSERT_FALSE(conversation->IsTalkBusy());
    }
    // The visit's frame: files, the screen fade, then the manager's own frame.
    void LoopFrame() {
        FileFrame();
        ScreenFadeUpdate();
        visit->PostUpdate();
    }
    static void Black() {
        ScreenFadeReset();
        g_ScreenFade.alpha = 1.0f;
        g_ScreenFade.target = 1.0f;
    }
    static bool Fading() { return g_ScreenFade.mode != 0 && g_ScreenFade.alpha != g_ScreenFade.target; }
    CActCabaretHeatEyes* Gaze() const {
        return dynamic_cast<CActCabaretHeatEyes*>(GetActionById(kCabaretHeatEyesActionId));
    }

    CActCabaretManager* visit = nullptr;
    ScreenFadeState savedFade{};
    bool savedIntro = false;
};

// While the talk is open the loop stays in the talk; its end decides the next scene and how it starts.
TEST_F(ClubVisitLoop, TheTalksEndStartsTheNextSceneUnderAFadeAsACutOrOnTheWayOut) {
    ASSERT_NE(visit, nullptr);
    struct Case {
        int32_t forced;  // the scene the talk's script asked for
        int32_t phase;   // the phase its end leads to
        bool fades;      // the frame after starts a fade to black
    };
    const Case cases[] = {{kSceneDrinkOrder, 0, true}, {kSceneRumourIn, 1, false}, {kSceneNull, 8, true}};
    for (const Case& c : cases) {
        ScreenFadeReset();
        visit->currentScene = kSceneGreeting;
        visit->phase = 5;
        OpenTalk();
        visit->forcedNextScene = c.forced;
        for (int32_t i = 0; i < 3; ++i) LoopFrame();
        EXPECT_EQ(visit->phase, 5) << c.forced << ": the talk still runs";
        FinishTalk();
        LoopFrame();
        ASSERT_EQ(visit->phase, c.phase) << c.forced;
        EXPECT_EQ(visit->nextScene, c.forced);
        LoopFrame();
        EXPECT_EQ(Fading(), c.fades) << c.forced;
        if (c.phase == 1) {
            // The cut sets the scene up at once and goes on to its talk.
            EXPECT_EQ(visit->phase, 4);
            EXPECT_EQ(visit->currentScene, kSceneRumourIn);
        } else {
            EXPECT_EQ(visit->phase, c.phase) << c.forced << ": waits under the fade";
        }
    }
}

// Seeing the player out (the leave scene with talks 99-102) the screen, black since the scene start, comes up
// 60 frames into the talk while she still talks; another leave talk keeps it black.
TEST_F(ClubVisitLoop, TheSeeOutTalkFadesTheScreenInSixtyFramesAfterItBegan) {
    ASSERT_NE(visit, nullptr);
    struct Case {
        uint16_t talk;
        bool fadesIn;
    };
    for (const Case& c : {Case{99, true}, Case{102, true}, Case{98, false}}) {
        Black();
        visit->currentScene = kSceneLeaveShop;
        visit->talkNumber = c.talk;
        visit->phase = 5;
        OpenTalk();
        for (int32_t i = 0; i < 59; ++i) LoopFrame();
        EXPECT_FALSE(Fading()) << c.talk << ": not before the 60th frame";
        LoopFrame();
        EXPECT_EQ(Fading() && g_ScreenFade.target == 0.0f, c.fadesIn) << c.talk;
        EXPECT_EQ(visit->phase, 5);
        for (int32_t i = 0; i < 50; ++i) LoopFrame();
        EXPECT_EQ(g_ScreenFade.alpha == 0.0f, c.fadesIn) << c.talk;
        FinishTalk();
        LoopFrame();
        EXPECT_NE(visit->phase, 5);
        EXPECT_EQ(visit->leaveTimer, 0) << "the next see-out counts from 0 again";
    }
}

// The gaze scene: the loop makes the gaze test once, waits for it to bring the screen up, waits for it to end
// and fade out, kills it and decides the next scene.
TEST_F(ClubVisitLoop, TheGazeSceneMakesTheTestWaitsForItsFadeInAndEndKillsItAndDecides) {
    ASSERT_NE(visit, nullptr);
    struct Case {
        int32_t forced;
        int32_t phase;
    };
    for (const Case& c : {Case{kSceneGreeting, 0}, Case{kSceneRumourIn, 1}, Case{kSceneNull, 8}}) {
        Black();  // the gaze scene settled under black
        visit->currentScene = kSceneGaze;
        visit->phase = 6;
        LoopFrame();
        CActCabaretHeatEyes* gaze = Gaze();
        ASSERT_NE(gaze, nullptr) << "made in the first frame";
        EXPECT_EQ(gaze->GetParent(), visit);
        for (int32_t i = 0; i < 100 && visit->phase == 6; ++i) {
            LoopFrame();
            ASSERT_EQ(Gaze(), gaze) << "one test only";
        }
        ASSERT_EQ(visit->phase, 7);
        EXPECT_EQ(g_ScreenFade.alpha, 0.0f) << "ready once the screen is up";
        for (int32_t i = 0; i < 5; ++i) LoopFrame();
        EXPECT_EQ(visit->phase, 7) << "waits while the test runs";
        EXPECT_FALSE(Fading());
        gaze->done = true;  // the closing line has ended
        visit->forcedNextScene = c.forced;
        LoopFrame();
        EXPECT_TRUE(Fading() && g_ScreenFade.target == 1.0f) << "the test's end fades to black";
        EXPECT_EQ(visit->phase, 7);
        for (int32_t i = 0; i < 100 && visit->phase == 7; ++i) LoopFrame();
        EXPECT_EQ(visit->phase, c.phase) << c.forced;
        EXPECT_EQ(visit->nextScene, c.forced);
        manager.FlushDestroyQueue();
        EXPECT_EQ(Gaze(), nullptr) << "killed";
        if (c.phase == 1) {
            // The cut starts the decided scene on the next frame.
            LoopFrame();
            EXPECT_EQ(visit->currentScene, c.forced);
            EXPECT_EQ(visit->phase, 4);
        }
    }
}

}  // namespace
