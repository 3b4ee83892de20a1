#include "tests/src/minigame/09chohan/chohan_visit_fixture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "src/camera/camera_manager.h"
#include "src/cse/layout.h"
#include "src/entity/entity_registry.h"
#include "src/hud/press_notice.h"
#include "src/minigame/09chohan/chohan_game.h"
#include "src/msg/language_index.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "tests/support/stream_fixture.h"

namespace chohan_test {

namespace {

bool OnActiveList(const CActEntityManager& registry, const Entity* e) {
    for (uint64_t i = 0; i < registry.ActiveCount(); ++i)
        if (registry.ActiveAt(i) == e) return true;
    return false;
}

}  // namespace

// The table's camera goes to the camera manager, which switches to it and, when the table closes, takes it
// back; the people at the mat stand on the entity manager's active list for as long as the table lives.
TEST_F(ChohanVisit, TheTableLendsItsCameraAndPeopleToTheWorldAndTakesThemBackWhenItCloses) {
    auto registry = std::make_unique<CActEntityManager>();
    CActEntityManager* const savedRegistry = g_pEntityManager;
    g_pEntityManager = registry.get();
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    const uint32_t camerasBefore = cameras->GetCameraCount();
    // The companion sits in only when the mission in hand says so.
    CMissionManager missions;
    missions.m_mainMission = &mission;
    CMissionManager* const savedMissions = g_pMissionManager;
    g_pMissionManager = &missions;
    struct Case { bool companion; };
    for (const Case c : {Case{false}, Case{true}}) {
        CScenarioState::SetNamedFlag(14, c.companion ? 1 : 0);
        if (action == nullptr) action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        ASSERT_NE(action, nullptr);
        Frame();
        CChohanGame* g = Game();
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->companion != nullptr, c.companion);

        ASSERT_GE(g->cameraId, 0) << c.companion;
        EXPECT_EQ(cameras->FindCamera(g->cameraId), g->camera);
        EXPECT_STREQ(g->camera->GetName(), "CCameraChohan");
        EXPECT_TRUE(g->camera->viewBuilt);
        const CameraRequest sw = cameras->GetPendingSwitch(cameras->GetPendingSwitches() - 1);
        EXPECT_EQ(sw.id, g->cameraId);
        EXPECT_EQ(sw.transition, 1);
        EXPECT_EQ(sw.delay, 0);
        cameras->Update();
        EXPECT_EQ(cameras->GetCurrentCamera(), g->camera);

        struct Placed { const ChohanBaseHuman* who; const char* name; int32_t entry; float lift; };
        const Placed placed[] = {{g->protagonist, "ChohanHodan", 4, 0.02f},
                                 {g->shaker, "CTuboFuriHuman", 2, 0.0f},
                                 {g->lookout, "ChohanMihariHuman", 1, 0.0f},
                                 {g->companion, "ChohanMihariHuman", 6, 0.0f}};
        for (const Placed& p : placed) {
            if (p.who == nullptr) continue;
            EXPECT_TRUE(OnActiveList(*registry, p.who)) << p.name;
            EXPECT_STREQ(p.who->GetName(), p.name);
            EXPECT_EQ(p.who->placementEntry, p.entry) << p.name;
            EXPECT_EQ(p.who->lift, p.lift) << p.name;
        }
        for (const CMngChohanNPC* gambler : g->gamblers) {
            ASSERT_NE(gambler, nullptr);
            EXPECT_TRUE(OnActiveList(*registry, gambler));
            EXPECT_STREQ(gambler->GetName(), "CMngChohanNPC");
        }
        // The shaker's two dice are entities of the world; his cup only runs with the update list.
        for (const CStagePartsChohan* die : g->shaker->dieParts) {
            ASSERT_NE(die, nullptr);
            EXPECT_TRUE(OnActiveList(*registry, die));
            EXPECT_STREQ(die->GetName(), "CStagePartsChohan");
        }
        ASSERT_NE(g->shaker->cupPart, nullptr);
        EXPECT_FALSE(OnActiveList(*registry, g->shaker->cupPart));
        EXPECT_TRUE(OnActiveList(*registry, g->camera));
        EXPECT_EQ(registry->ActiveCount(), (c.companion ? 5u : 4u) + uint32_t(kGamblerCount) + 2u);

        const int32_t id = g->cameraId;
        action->DestroyNow();
        action = nullptr;
        // The people have left the world; the camera waits for the manager, which deletes it.
        EXPECT_EQ(registry->ActiveCount(), 1u);
        EXPECT_EQ(cameras->GetPendingRemoval(0).id, id);
        cameras->Update();
        EXPECT_EQ(cameras->FindCamera(id), nullptr);
        EXPECT_EQ(cameras->GetCameraCount(), camerasBefore);
        EXPECT_EQ(registry->ActiveCount(), 0u);
        EXPECT_NE(cameras->GetCurrentCameraId(), id);
    }
    missions.m_mainMission = nullptr;
    g_pMissionManager = savedMissions;
    cameras->DestroyNow();
    g_pEntityManager = savedRegistry;
}

// Without a camera manager the table keeps its camera to itself and still plays.
TEST_F(ChohanVisit, WithoutACameraManagerTheTableKeepsItsOwnCamera) {
    Frame();
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Game()->cameraId, -1);
    ASSERT_NE(Game()->camera, nullptr);
    ASSERT_TRUE(RunToState(kStateIntro));
    EXPECT_EQ(Game()->camera->lastShot, ChohanShot::Intro);
}

namespace {

// A visit with the sound side running, and the table's ambience on disc (read from its "snda2" twin).
class ChohanSound : public ChohanVisitOn<zelk_test::StreamTest> {
protected:
    void SetUp() override {
        ChohanVisitOn::SetUp();
        AddStream("data/snda2/stream/amb_toba.adx", 0);
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
    }
};

}  // namespace

// The ambience starts at the volume the intro's fade holds, so that the fade is not heard as a drop.
TEST_F(ChohanSound, TheAmbienceStartsAtTheVolumeTheIntroHolds) {
    Frame();
    ASSERT_NE(Game(), nullptr);
    ASSERT_NE(Game()->ambientHandle, -1);
    const uint32_t ambience = uint32_t(Game()->ambientHandle);
    StreamFrames(5);
    EXPECT_TRUE(snd_stream::IsPlaying(ambience));
    EXPECT_EQ(snd_stream::GetVolume(ambience), 100);
    for (int32_t f = 0; f < 400 && Game()->state <= kStateIntro; ++f) {
        Frame();
        StreamFrames(1);
        EXPECT_EQ(snd_stream::GetVolume(ambience), 100) << "frame " << f;
    }
    EXPECT_GT(Game()->state, kStateIntro);
}

TEST_F(ChohanVisit, TheActionBuildsTheTableOnceTheStageHasLoadedAndAnswersItsQuestions) {
    EXPECT_EQ(action->QueryPauseMode(), 11);
    EXPECT_TRUE(action->CanPause());
    EXPECT_EQ(action->Query(nullptr), 1u);
    StageLoadedStandIn = false;
    for (int32_t f = 0; f < 5; ++f) Frame();
    EXPECT_EQ(Game(), nullptr);
    StageLoadedStandIn = true;
    Frame();
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Game()->state, kStateLoad);
    EXPECT_EQ(Game()->gamblerFile->path, std::string("data/minigame/chohan/bakuto") + GetLanguageSuffix() + ".bin");
    EXPECT_NE(GetActionById(kMinigameBetActionId), nullptr);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kFlagChohanVisited, 1), 1);
    EXPECT_EQ(Game()->talk.id, kTalkTable);
}

TEST_F(ChohanVisit, AFirstVisitExplainsPlaysOneThrowAndLeavesThroughTheMissionEnd) {
    SetMoney(1000);
    ASSERT_TRUE(RunToState(kStateIntro));
    EXPECT_EQ(Game()->protagonist->attachmentWeights[0], 1.0f);  // the intro pose
    EXPECT_EQ(Game()->protagonist->attachmentWeights[1], 1.0f);
    ASSERT_TRUE(RunToState(kStateFirstExplanation));
    EXPECT_EQ(Game()->talk.id, kTalkUnlock);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kFlagFirstExplanation, 1), 1);
    ASSERT_TRUE(RunToState(kStateGreeting));
    ASSERT_TRUE(RunToState(kStateShake));
    ASSERT_TRUE(RunToBetChoice());
    // Every gambler has bet: both sides hold stakes before the player chooses.
    EXPECT_GT(Game()->totalCho, 0u);
    EXPECT_GT(Game()->totalHan, 0u);
    EXPECT_EQ(Game()->choiceWindow->count, 2);  // no bet kind unlocked yet
    EXPECT_EQ(Game()->stake, 200);              // no throws recorded
    Choose(kHan);
    ASSERT_TRUE(RunToStakeWindow());
    const uint32_t hanBefore = Game()->totalHan;
    ConfirmStake(150);
    ASSERT_TRUE(RunToState(kStateClose, 10));
    EXPECT_EQ(Game()->amount, 150);
    EXPECT_EQ(Game()->totalHan, hanBefore + 150);
    EXPECT_EQ(Game()->moneyShown, 850);
    ASSERT_TRUE(RunUntil([&] { return Game()->talk.id == kTalkPairCall; }));
    EXPECT_EQ(Game()->state, kStateClose);
    EXPECT_EQ(Game()->timer, 259);  // called at 258
    const int32_t lo = std::min(Game()->die1, Game()->die2);
    const int32_t hi = std::max(Game()->die1, Game()->die2);
    // The call names the pair's place in the list (1,1), (1,2) ... (1,6), (2,2) ... (6,6).
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t a = 1; a <= 6; ++a)
        for (int32_t b = a; b <= 6; ++b) pairs.emplace_back(a, b);
    ASSERT_LT(Game()->talk.entry, int32_t(pairs.size()));
    EXPECT_EQ(pairs[size_t(Game()->talk.entry)], std::make_pair(lo, hi));
    EXPECT_EQ(Game()->shaker->faces[0], Game()->die1);
    EXPECT_EQ(Game()->shaker->faces[1], Game()->die2);
    ASSERT_TRUE(RunToState(kStateSettle));
    ASSERT_EQ(Game()->history->Total(), 1);
    EXPECT_EQ(Game()->history->last.a, Game()->die1);
    const int32_t payout = Game()->payout;
    EXPECT_EQ(Game()->won, Game()->parity == kHan ? 1 : 0);
    EXPECT_EQ(Game()->net, Game()->won ? payout - 150 : -150);
    EXPECT_EQ(Game()->amount, 0);  // the settled stake is not carried into the next throw
    EXPECT_EQ(Money(), 850 + payout);  // paid at once: no double-up yet
    EXPECT_EQ(GameDataWord(kWinningsByte), uint32_t(payout));
    ASSERT_TRUE(RunToState(kStateContinue));
    EXPECT_EQ(GameDataWord(kThrowsByte), 1u);
    ASSERT_TRUE(RunUntil([&] { return Game()->choiceWindow->active; }, 200));
    Choose(1);  // "やめる"
    ASSERT_TRUE(RunToState(kStateLeave, 10));
    ASSERT_TRUE(RunToState(kStateEnd));
    EXPECT_EQ(GameDataWord(kLeavesByte), 1u);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kChohanPlayedFlag, 1), 1);
    EXPECT_EQ(mission.finishes, 0);
    for (int32_t f = 0; f < 200; ++f) Frame();
    EXPECT_EQ(mission.finishes, 1);  // once, at frame 140 of the end
    EXPECT_TRUE(mission.lastSuccess);
}

TEST_F(ChohanVisit, ALaterVisitGreetsAfterTheLongerIntro) {
    CScenarioState::SetNamedFlag(kFlagFirstExplanation, 1);
    ASSERT_TRUE(RunToState(kStateIntro));
    int32_t frames = 0;
    while (Game()->state == kStateIntro && frames < 400) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(Game()->nextState, kStateGreeting);
    EXPECT_GE(frames, 140);
    EXPECT_LT(frames, 150);
}

TEST_F(ChohanVisit, AGamblerFileThatFailedEndsTheVisitButASlowOneIsWaitedFor) {
    struct Case { bool done; int32_t result; int32_t wantFinishes; };
    constexpr Case kCases[] = {{false, 0, 0}, {true, 0, 1}, {true, 1, 0}};
    for (const Case& c : kCases) {
        if (action == nullptr) action = dynamic_cast<CActionMini09Chohan*>(CreateAction(kChohanActionId, nullptr));
        mission.finishes = 0;
        Frame();
        ASSERT_NE(Game(), nullptr);
        zelk_test::CseProjects::Pump();
        // The file has arrived by now: the case puts its loader back to a load still under way or failed.
        Game()->gamblerFile->result = c.done ? c.result : -1;
        bool messageShown = false;
        for (int32_t f = 0; f < 600 && Game()->state == kStateLoad; ++f) {
            Frame();
            messageShown = messageShown || ShowsLoadFailure();
        }
        EXPECT_EQ(messageShown, c.done && c.result != 1) << c.done << c.result;
        EXPECT_EQ(mission.finishes, c.wantFinishes) << c.done << c.result;
        EXPECT_EQ(Game()->state == kStateLoad, c.result != 1) << c.done << c.result;
        EXPECT_EQ(Game()->loadFailed, c.done && c.result != 1 ? 1 : 0);
        manager.DestroyAll();
        action = nullptr;
    }
}

}  // namespace chohan_test

namespace chohan_test {

TEST_F(ChohanVisit, TheCloseUpAsksEveryoneForDetailAndTheSettlementLetsItGo) {
    SetMoney(1000);
    ASSERT_TRUE(RunToBetChoice());
    Choose(kCho);
    ASSERT_TRUE(RunToStakeWindow());
    ConfirmStake(100);
    auto everyone = [&](int32_t want) {
        int32_t wrong = 0;
        for (ChohanBaseHuman* h : {static_cast<ChohanBaseHuman*>(Game()->protagonist), static_cast<ChohanBaseHuman*>(Game()->shaker),
                               static_cast<ChohanBaseHuman*>(Game()->lookout)})
            if (h->detailFlag != want) ++wrong;
        for (CMngChohanNPC* g : Game()->gamblers)
            if (g->detailFlag != want) ++wrong;
        return wrong;
    };
    ASSERT_TRUE(RunToState(kStateClose, 10));
    Frame();  // handed over at the next frame
    EXPECT_EQ(everyone(1), 0);
    EXPECT_EQ(Game()->camera->lastShot, ChohanShot::Close);
    ASSERT_TRUE(RunToState(kStateSettle));
    Frame();
    EXPECT_EQ(everyone(0), 0);
}

TEST_F(ChohanVisit, TheDrawShowsTheWindowsThatTheMomentAllows) {
    struct Case { int32_t state; bool historyOpen; bool overlay; bool itemPhase; int32_t wantBoard, wantChoice, wantHistory; };
    constexpr Case kCases[] = {
        {kStateBet, false, false, false, 1, 1, 1},
        {kStateHint, false, false, false, 0, 1, 1},   // no board or balloons over the hint
        {kStateBet, true, false, false, 0, 0, 1},     // the history covers the table
        {kStateBet, false, true, false, 0, 0, 0},     // a menu overlay is up
        {kStateBet, false, false, true, 0, 0, 0},     // the item menu is choosing
    };
    Frame();
    ASSERT_NE(Game(), nullptr);
    for (const Case& c : kCases) {
        CChohanGame* g = Game();
        g->state = c.state;
        g->history->open = c.historyOpen;
        g->itemPhase = c.itemPhase ? 1 : 0;
        manager.m_overlayWindow = c.overlay ? action : nullptr;  // any window that owns the screen
        const int32_t board = g->betBoard->draws;
        const int32_t choice = g->choiceWindow->draws;
        const int32_t history = g->history->draws;
        action->Draw();
        EXPECT_EQ(g->betBoard->draws - board, c.wantBoard) << c.state << c.historyOpen << c.overlay << c.itemPhase;
        EXPECT_EQ(g->choiceWindow->draws - choice, c.wantChoice) << c.state << c.historyOpen << c.overlay;
        EXPECT_EQ(g->history->draws - history, c.wantHistory) << c.state << c.historyOpen << c.overlay;
    }
    manager.m_overlayWindow = nullptr;
}

}  // namespace chohan_test

namespace chohan_test {

TEST_F(ChohanVisit, ATableLayoutThatCannotBeReadEndsTheVisitInsteadOfWaiting) {
    UnmountGamblerFile();  // it lives on the file system that goes with the layouts
    projects.reset();  // "pjs_mg_chouhan" is nowhere to be found
    bool messageShown = false;
    for (int32_t f = 0; f < 400 && mission.finishes == 0; ++f) {
        Frame();
        messageShown = messageShown || ShowsLoadFailure();
    }
    EXPECT_TRUE(messageShown);  // the table says why before the visit ends
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Game()->state, kStateLoad);
    EXPECT_EQ(Game()->loadFailed, 1);
    EXPECT_EQ(mission.finishes, 1);
}

}  // namespace chohan_test

#include "tests/support/bare_conversation.h"

namespace chohan_test {

TEST_F(ChohanVisit, TalksGoToTheTalkServiceWithTheTableAsSpeakerAndPartner) {
    CCCC* service = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(RunToState(kStateFirstExplanation));
    EXPECT_EQ(Game()->talk.talk, service);
    EXPECT_EQ(service->m_lastTalk.speaker, int32_t(kTalkUnlock));
    EXPECT_EQ(service->m_lastTalk.variant, 3);
    EXPECT_EQ(service->m_lastTalk.number, 2);
    EXPECT_EQ(service->m_lastTalk.partner, int32_t(kTalkUnlock));
    EXPECT_EQ(service->m_lastTalk.flag, 1);
    // A service with no talk player holds nothing up: the greeting follows.
    EXPECT_TRUE(RunToState(kStateGreeting));
    EXPECT_EQ(service->m_lastTalk.speaker, int32_t(kTalkTable));
}

}  // namespace chohan_test

namespace chohan_test {

// The HUD prompt's object 5 is out of the way while the table is up; object 6 is put back when it goes.
TEST_F(ChohanVisit, TheTableMovesTheHudPromptPartsAsideAndBack) {
    auto* button = dynamic_cast<CActionButton*>(CreateAction(kButtonActionId, nullptr));
    ASSERT_NE(button, nullptr);
    for (int32_t f = 0; f < 3; ++f) {
        zelk_test::CseProjects::Pump();
        button->Update();
    }
    CCSEObjAll* hud = button->GetLayout();
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->IsBuilt());
    hud->GetObj(6)->SetPosition(40.0f, 30.0f);
    Frame();
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(hud->GetObj(5)->m_x, 0.0f);
    EXPECT_EQ(hud->GetObj(5)->m_y, -100.0f);
    EXPECT_EQ(hud->GetObj(6)->m_x, 40.0f);  // untouched while the table runs
    manager.DestroyAction(action);
    action = nullptr;
    EXPECT_EQ(hud->GetObj(6)->m_x, 0.0f);
    EXPECT_EQ(hud->GetObj(6)->m_y, 0.0f);
}

// Under a pause-like screen (modes 3 and 4) the table's layout is drawn fully transparent.
TEST_F(ChohanVisit, TheTableLayoutIsClearUnderThePauseScreens) {
    struct Case { uint32_t mode; float wantAlpha; };
    constexpr Case kCases[] = {{0, 1.0f}, {2, 1.0f}, {3, 0.0f}, {4, 0.0f}, {5, 1.0f}};
    ASSERT_TRUE(RunUntil([&] { return Game() != nullptr && Game()->layoutReady != 0; }, 20));
    Game()->state = kStateBet;
    for (const Case& c : kCases) {
        manager.m_gameMode = c.mode;
        action->Draw();
        for (int32_t i = 0; i < Game()->layout->GetObjCount(); ++i)
            EXPECT_EQ(Game()->layout->GetObj(i)->m_alpha, c.wantAlpha) << c.mode << " object " << i;
    }
    manager.m_gameMode = 0;
}

}  // namespace chohan_test
