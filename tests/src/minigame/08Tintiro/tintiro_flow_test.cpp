#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <functional>
#include <memory>
#include <set>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "src/action/action_manager.h"
#include "src/action/action_turn_page.h"
#include "src/camera/camera_manager.h"
#include "src/entity/entity_registry.h"
#include "src/input_device_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "tests/support/bare_conversation.h"
#include "src/action/action_pause.h"
#include "src/cse/sprite.h"
#include "src/minigame/minigame_bet.h"
#include "src/render_target/render_target.h"
#include "src/action/screen_fade.h"
#include "src/minigame/08Tintiro/mini08_tintiro.h"
#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/08Tintiro/tintiro_records.h"
#include "src/minigame/08Tintiro/tintiro_rules.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "src/wanderer/random15.h"
#include "tests/support/cse_projects.h"
#include "tests/support/recording_mission.h"
#include "tests/support/tintiro_throw_writer.h"
#include "tests/support/stake_typing.h"
#include "src/cse/font.h"
#include "src/scene/scene_pass.h"
#include "src/string_tbl/text_tables.h"
#include "port/button_assignment.h"
#include "engine/system/par_archive.h"

using namespace tintiro;

namespace {

// Where the game data keeps the table's visits played and its points won.
constexpr uint32_t kPlayCountWord = 63372;
constexpr uint32_t kPointsWonWord = 63376;

// The player's roll icon (object 11): three dice, nodes 0x001, 0x101 and 0x201, with a rolling animation (id 1).
zelk_test::CsbObjectSpec PlayersRollIcon() {
    zelk_test::CsbObjectSpec icon;
    for (int16_t d = 0; d < 3; ++d) {
        zelk_test::CsbNodeSpec group;
        group.kind = kCsbNodeGroup;
        icon.nodes.push_back(group);
        zelk_test::CsbNodeSpec die;
        die.parent = int16_t(2 * d);
        die.number = 1;
        icon.nodes.push_back(die);
    }
    icon.anims.push_back(zelk_test::CsbAnimSpec{0, 0, 0, {}});
    icon.anims.push_back(zelk_test::CsbAnimSpec{1, 0, 30, {}});
    return icon;
}

std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> TableLayouts(bool withSecond = true) {
    zelk_test::CsbProjectSpec table = zelk_test::simple_csb(12);
    table.objects[11] = PlayersRollIcon();
    std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> projects = {
        {"pjs_mg_chinchiro", table}, {kMinigameBetLayoutName, zelk_test::simple_csb(1)}};
    if (withSecond) projects.push_back({"pjs_mg_chin02", zelk_test::simple_csb(2)});
    return projects;
}

// The names a loaded string table gives the opponents (row n: "Gambler n") and the protagonists, while it lives.
class TableNames {
public:
    TableNames() {
        for (size_t i = 0; i < std::size(savedOpponents_); ++i) savedOpponents_[i] = CasinoOpponentNameTexts[i];
        for (size_t i = 0; i < std::size(savedProtagonists_); ++i) savedProtagonists_[i] = ProtagonistNameTexts[i];
        for (int32_t r = 0; r < 10; ++r) {
            opponents_[r] = "Gambler " + std::to_string(r);
            CasinoOpponentNameTexts[r + 3] = opponents_[r].c_str();
        }
        for (int32_t p = 0; p < 4; ++p) {
            protagonists_[p] = "Protagonist " + std::to_string(p);
            ProtagonistNameTexts[p] = protagonists_[p].c_str();
        }
    }
    ~TableNames() {
        for (size_t i = 0; i < std::size(savedOpponents_); ++i) CasinoOpponentNameTexts[i] = savedOpponents_[i];
        for (size_t i = 0; i < std::size(savedProtagonists_); ++i) ProtagonistNameTexts[i] = savedProtagonists_[i];
    }

private:
    const char* savedOpponents_[std::size(CasinoOpponentNameTexts)] = {};
    const char* savedProtagonists_[std::size(ProtagonistNameTexts)] = {};
    std::string opponents_[10];
    std::string protagonists_[4];
};

class TintiroVisit : public ::testing::Test {
protected:
    void SetUp() override {
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        savedFade = g_ScreenFade;
        ScreenFadeReset();
        g_pActionManager = &manager;
        save = std::make_unique<CSaveData>();
        g_pSaveData = save.get();
        for (int32_t n = 0; n < 1600; ++n) CScenarioState::SetNamedFlag(n, 0);
        mission.finishes = 0;
        CurrentMissionStandIn = &mission;
        g_Random15State = 1234;
    }
    void TearDown() override {
        manager.DestroyAll();
        UnmountThrows();
        layouts.reset();
        CurrentMissionStandIn = nullptr;
        CScenarioState::DiscardQueuedFlags();
        for (int32_t n = 0; n < 1600; ++n) CScenarioState::SetNamedFlag(n, 0);
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
        g_ScreenFade = savedFade;
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
    }
    // The table's pack of recorded throws, mounted where the game finds it.
    void MountThrows(const zelk_test::TintiroThrowFiles& files) {
        UnmountThrows();
        throwFolder = zelk_test::write_tintiro_minigame_folder(files);
        throwMount = vqd::archive_mount("data/minigame", throwFolder.data(), throwFolder.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(throwMount, 0u);
    }
    void UnmountThrows() {
        if (throwMount != 0) vqd::archive_unmount(throwMount);
        throwMount = 0;
    }
    void Open(int32_t held, bool bothLayouts = true, const zelk_test::TintiroThrowFiles* throws = nullptr) {
        // The file system may restart with the layouts: the throws are mounted again on the running one.
        UnmountThrows();
        layouts.reset();
        layouts = std::make_unique<zelk_test::CseProjects>(TableLayouts(bothLayouts));
        MountThrows(throws != nullptr ? *throws : zelk_test::tintiro_throw_files());
        save->SetCounterFor(2, held, 4);
        action = dynamic_cast<CActionMini08Tintiro*>(CreateAction(kTintiroActionId, nullptr));
        ASSERT_NE(action, nullptr);
        ASSERT_NE(action->manager, nullptr);
        m = action->manager;
    }
    CActionMinigameBet* StakeWindow() const {
        return dynamic_cast<CActionMinigameBet*>(GetActionById(kMinigameBetActionId));
    }
    // One frame: the pads are read, the table runs, then the stake window it keeps. When the table asks for
    // the player's bet, the player types the stake and decides, as a player at the window does.
    void Frame(uint32_t pressed = 0) {
        pads[0].pressed = pads[0].held = pressed;
        pads[0].device_index = -1;
        g_pInputDeviceManager->PreUpdate();
        zelk_test::CseProjects::Pump();
        if (flushQueuedFlags) CScenarioState::FlushQueuedFlags();
        action->Update();
        if (CActionMinigameBet* w = StakeWindow()) w->Update();
        g_pInputDeviceManager->PostUpdate();
        // The frame's draw: the table pass, then the panels' pass.
        for (int32_t pass : {10, 22}) {
            SceneCameras.currentPass = pass;
            action->Draw();
        }
        SceneCameras.currentPass = 0;
        pads[0].pressed = pads[0].held = 0;
        if (!typing && stake > 0) StakeIfAsked();
    }
    void Tap(uint32_t buttons) {
        Frame(buttons);
        Frame();
    }
    void StakeIfAsked() {
        CActionMinigameBet* w = StakeWindow();
        if (m == nullptr || m->state != CTintiroManager::kStateBetting || w == nullptr || !w->IsLayoutReady() ||
            (w->m_betFlags & kMinigameBetOpen) == 0 || (w->m_betFlags & (kMinigameBetConfirmed | kMinigameBetDecided)) != 0)
            return;
        typing = true;
        const int32_t amount = std::min(stake, w->m_limit);
        zelk_test::TypeStakeAmount(*w, amount, [&](uint32_t button) { Tap(button); });
        Frame(1u << ConfirmButtonIndex);
        typing = false;
    }
    // Frames until the condition holds (checked before each frame); the frames run, or -1 past the limit.
    int32_t RunUntil(const std::function<bool()>& done, int32_t limit = 40000) {
        for (int32_t n = 0; n < limit; ++n) {
            if (done()) return n;
            Frame();
        }
        return done() ? limit : -1;
    }
    // While the table asks whether to go on, the player answers `line` on the pad: one press a call, moving
    // the cursor to the line and then confirming it.
    void Answer(int32_t line) {
        if (m->state != CTintiroManager::kStateGoOnOrLeave || m->message.mode != CTintiroMessage::kModeChoice ||
            m->message.confirmed)
            return;
        Tap(m->message.cursor == line ? 1u << ConfirmButtonIndex : kPadMenuDown);
    }
    // The talk service, ready to take the table's talks (it has no talk data, so none starts): what it was
    // last asked to say is its own record.
    const CCCC::TalkRequest& ReadyTalkService() {
        CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
        EXPECT_NE(talk, nullptr);
        talk->talkDbDirty = 0;
        talk->state = kCCCCStateReady;
        // A talk starts only once the frame has applied the flags queued before it, as the game's frame does.
        flushQueuedFlags = true;
        return talk->m_lastTalk;
    }
    // The rest of the visit runs without the talk service (whose talk data this world does not keep).
    void DropTalkService() {
        if (CCCC* talk = GetCCCC()) talk->DestroyNow();
        flushQueuedFlags = false;
    }
    int32_t Held() const { return save->GetCounter(2); }
    int64_t TableTotal() const {
        int64_t total = 0;
        for (CTintiroEntity* s : {m->player, m->opponents[0], m->opponents[1], m->opponents[2]})
            total += s->holdings + static_cast<int64_t>(s->bet);
        return total;
    }
    void UsePlan(std::initializer_list<int32_t> plan) {
        int32_t i = 0;
        for (int32_t s : plan) m->throwerPlan[i++] = s;
    }

    CActionManager manager;
    std::unique_ptr<CSaveData> save = std::make_unique<CSaveData>();
    std::unique_ptr<zelk_test::CseProjects> layouts;
    zelk_test::RecordingMission mission;
    ScreenFadeState savedFade{};
    CActionMini08Tintiro* action = nullptr;
    CTintiroManager* m = nullptr;
    std::string throwFolder;
    uint32_t throwMount = 0;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    // What the player stakes whenever the table asks (0: the test answers the window itself).
    int32_t stake = 100;
    bool typing = false;
    bool flushQueuedFlags = false;
};

TEST_F(TintiroVisit, ArrivingWithNothingHeldSaysSoAndLeavesAfterItsWaitsAndTheFade) {
    CScenarioState::SetNamedFlag(kFlagAskGain500, 1);
    const CCCC::TalkRequest& said = ReadyTalkService();
    Open(0);
    ASSERT_GE(RunUntil([&] { return m->state != CTintiroManager::kStateStart; }, 20), 0);
    EXPECT_EQ(m->state, CTintiroManager::kStateBroke);
    EXPECT_EQ(said.speaker, m->opponents[0]->talkId);
    EXPECT_EQ(said.variant, 11) << "the player is broke";
    EXPECT_EQ(save->ReadS32(kPlayCountWord), 0) << "a visit that cannot be played is not counted";
    EXPECT_EQ(m->ambience, -1);

    // 0.8 s broke, 2.0 s leaving, then a 300-frame fade before the mission ends.
    const int32_t broke = RunUntil([&] { return m->state != CTintiroManager::kStateBroke; });
    EXPECT_NEAR(broke, 48, 1);
    EXPECT_EQ(m->state, CTintiroManager::kStateLeaving);
    const int32_t leaving = RunUntil([&] { return m->state != CTintiroManager::kStateLeaving; });
    EXPECT_NEAR(leaving, 120, 1);
    EXPECT_EQ(m->state, CTintiroManager::kStateFadingOut);
    EXPECT_EQ(mission.finishes, 0);
    const int32_t fade = RunUntil([&] { return mission.finishes != 0; });
    EXPECT_NEAR(fade, 300, 2);
    EXPECT_EQ(m->state, CTintiroManager::kStateLeft);
    EXPECT_TRUE(mission.lastSuccess);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kFlagGoalNotMet, 1), 1);
    RunUntil([] { return false; }, 30);
    EXPECT_EQ(mission.finishes, 1) << "the mission is ended once";
}

// The table's files can fail while its mission still starts: the table fades out then, and ends the mission
// only once a mission switch can be asked for (asked during the switch, the field's request is dropped).
TEST_F(TintiroVisit, ATableLeavingWhileItsMissionStillStartsEndsTheMissionOnlyOnceTheSwitchIsOver) {
    Open(1000);
    m->state = CTintiroManager::kStateFadingOut;
    ScreenFadeReset();
    ScreenFadeStart(10, 1.0f, -1);  // a short fade out, over before the switch is
    CMissionManager starting;
    starting.m_switchState = 3;
    g_pMissionManager = &starting;
    RunUntil([] { return false; }, 30);
    g_pMissionManager = nullptr;
    EXPECT_EQ(mission.finishes, 0) << "not while the switch is under way";
    EXPECT_EQ(m->state, CTintiroManager::kStateFadingOut);
    RunUntil([&] { return mission.finishes != 0; }, 30);
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_EQ(m->state, CTintiroManager::kStateLeft);
}

TEST_F(TintiroVisit, PauseIsRefusedOnlyAtTheStakeWindowAndTheGoOnChoice) {
    Open(1000);
    for (int32_t state = 0; state <= 36; ++state) {
        m->state = state;
        EXPECT_EQ(action->CanPause(), state != 8 && state != 26) << state;
        EXPECT_EQ(action->QueryPauseMode() == kPauseBlocked, state == 8 || state == 26) << state;
    }
    // Without its table the action never refuses.
    CTintiroManager* table = action->manager;
    action->manager = nullptr;
    EXPECT_TRUE(action->CanPause());
    action->manager = table;
}

TEST_F(TintiroVisit, AWholeVisitPassesTheBankRoundTheTableMovesNoChipsFromNowhereAndEndsTheMission) {
    // Named opponents stake by their styles, shares with fractions among them.
    const TableNames names;
    const CCCC::TalkRequest& said = ReadyTalkService();
    Open(100000);
    const int32_t startFrames = RunUntil([&] { return m->state == 3; }, 20);
    ASSERT_GE(startFrames, 0);
    EXPECT_EQ(save->ReadS32(kPlayCountWord), 1);
    EXPECT_EQ(said.speaker, m->player->talkId) << "the player opens the visit";
    EXPECT_EQ(said.variant, 0);
    DropTalkService();
    EXPECT_EQ(m->holdingsAtStart, 100000);
    const int64_t total = TableTotal();
    int64_t roundTotal = total;
    int32_t rounds = 0;

    std::set<int32_t> seen;
    std::vector<int32_t> bankers;
    int32_t lastState = -1;
    int32_t reactionsBefore = 0;
    int32_t frame = 0, payoutFrom = 0, seatCallsBefore = 0, pointResults = 0;
    const auto reactions = [&] { return m->sound.callsOf[static_cast<int32_t>(TintiroCall::kReaction)]; };
    const int32_t frames = RunUntil([&] {
        if (m->state != lastState) {
            // After each result the other seats react one after another, three of them.
            if (lastState == 13 || lastState == 17) { EXPECT_EQ(reactions() - reactionsBefore, 3) << lastState; }
            if (m->state == 13 || m->state == 17) {
                reactionsBefore = reactions();
                seatCallsBefore = m->sound.calls;
            }
            // A player's point against the banker's: the win or lose call, and none for an equal point.
            if (lastState == 17 && IsOpenPoint(m->players[m->currentPlayer]->rollCode)) {
                const int32_t mine = m->players[m->currentPlayer]->rollCode, bankers = m->banker->rollCode;
                ++pointResults;
                EXPECT_EQ(m->sound.calls - seatCallsBefore, mine == bankers ? 0 : 1);
                if (mine != bankers) { EXPECT_EQ(m->sound.lastCallEntry, mine > bankers ? kCallWin : kCallLose); }
            }
            // With no talk the payout is booked at once and held 4 s, however long the result took.
            if (lastState == 22 || lastState == 23) { EXPECT_NEAR(frame - payoutFrom, 241, 1) << lastState; }
            if (m->state == 22 || m->state == 23) payoutFrom = frame;
            seen.insert(m->state);
            if (m->state == 7 && m->banker != nullptr) bankers.push_back(m->banker->seatId);
            // Each round ends with every chip accounted for, but for the fractions of the opponents' bets
            // that their settlements cut off: less than a point for each seat.
            if (m->state == 25 || m->state == 26) {
                EXPECT_LT(std::abs(TableTotal() - roundTotal), 4) << m->state;
                roundTotal = TableTotal();
                ++rounds;
                EXPECT_EQ(Held(), m->player->holdings) << "the player's points balance exactly";
            }
            lastState = m->state;
        }
        Answer(CTintiroMessage::kLineLeave);
        ++frame;
        return m->state == CTintiroManager::kStateLeft;
    });
    ASSERT_GE(frames, 0) << "state " << m->state;
    EXPECT_EQ(mission.finishes, 1);
    EXPECT_EQ(bankers, (std::vector<int32_t>{1, 2, 3, 0})) << "the bank passes once round the table";
    for (int32_t s : {3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 22, 24, 25, 26, 29, 30}) EXPECT_TRUE(seen.count(s)) << s;
    EXPECT_LT(std::abs(TableTotal() - total), 4 * int64_t(rounds));
    EXPECT_GT(pointResults, 0) << "the visit met a point against a point";
    EXPECT_EQ(Held(), m->player->holdings) << "the player's points are the save data's";
    EXPECT_EQ(m->ambience, -1);

    manager.DestroyAll();
    EXPECT_EQ(CScenarioState::TestNamedFlag(kTintiroPlayedFlag, 1), 1);
}

TEST_F(TintiroVisit, EachVisitIsCountedUpTo999AndTheCountSetsThePayoutRate) {
    struct Case { int32_t flag; int32_t countBefore; int32_t wantCount; float wantRate; };
    constexpr Case kCases[] = {
        {0, 0, 1, 1.0f}, {0, 9, 10, 2.5f}, {2, 4, 5, 2.5f}, {2, 14, 15, 5.0f}, {28, 14, 15, 4.0f},
        {0, 998, 999, 2.5f}, {0, 999, 999, 2.5f},
        // A damaged record's count reads as the limit and is stored back as it.
        {2, 5000, 999, 5.0f}, {0, -1, 999, 2.5f},
    };
    for (const Case& c : kCases) {
        TearDown();
        SetUp();
        if (c.flag != 0) CScenarioState::SetNamedFlag(c.flag, 1);
        save->WriteS32(kPlayCountWord, c.countBefore);
        Open(1000);
        ASSERT_GE(RunUntil([&] { return m->state == 3; }, 20), 0);
        EXPECT_EQ(save->ReadS32(kPlayCountWord), c.wantCount) << c.countBefore;
        // The rate is taken from the visits before this one.
        EXPECT_FLOAT_EQ(m->payoutRate, c.wantRate) << c.flag << " " << c.countBefore;
    }
}

TEST_F(TintiroVisit, TheVisitsPlayedAreSavedSoALaterVisitAfterAReloadRaisesThePayoutRate) {
    CScenarioState::SetNamedFlag(2, 1);
    // Each visit plays against the record the last one saved, read back into a fresh game data.
    std::vector<uint8_t> saved(CSaveData::kImageSize);
    save->WriteImage(saved.data());
    std::vector<float> rates;
    for (int32_t visit = 1; visit <= 5; ++visit) {
        auto reloaded = std::make_unique<CSaveData>();
        ASSERT_TRUE(reloaded->ReadImage(saved.data(), saved.size()));
        save = std::move(reloaded);
        g_pSaveData = save.get();
        Open(1000);
        ASSERT_GE(RunUntil([&] { return m->state == 3; }, 20), 0) << visit;
        rates.push_back(m->payoutRate);
        action->DestroyNow();
        EXPECT_EQ(save->ReadS32(kPlayCountWord), visit);
        save->WriteImage(saved.data());
    }
    // With named flag 2 the rate rises once more than three visits have been played.
    EXPECT_EQ(rates, (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f, 2.5f}));
}

TEST_F(TintiroVisit, TheStoryGoalIsMetByExactlyTheAskedGainWhenThePlayerLeaves) {
    struct Case { int32_t ask; int32_t gain; int32_t want; };
    constexpr Case kCases[] = {
        {kFlagAskGain500, 500, kFlagGoalMet},   {kFlagAskGain500, 499, kFlagGoalNotMet},
        {kFlagAskGain500, -100, kFlagGoalNotMet}, {kFlagAskGain1000, 1000, kFlagGoalMet},
        {kFlagAskGain1000, 999, kFlagGoalNotMet}, {kFlagAskGain1000, 600, kFlagGoalNotMet},
    };
    for (const Case& c : kCases) {
        TearDown();
        SetUp();
        CScenarioState::SetNamedFlag(c.ask, 1);
        Open(5000);
        ASSERT_GE(RunUntil([&] { return m->state == CTintiroManager::kStateGoOnOrLeave; }), 0) << c.gain;
        m->player->holdings = m->holdingsAtStart + c.gain;
        ASSERT_GE(RunUntil([&] {
            Answer(CTintiroMessage::kLineLeave);
            return m->state == CTintiroManager::kStateLeft;
        }), 0);
        for (int32_t f : {kFlagGoalMet, kFlagGoalNotMet})
            EXPECT_EQ(CScenarioState::TestNamedFlag(f, 1), f == c.want ? 1 : 0) << c.ask << " " << c.gain;
    }
}

TEST_F(TintiroVisit, ABankerWhoScoresNothingOnItsThirdThrowLosesTheRoundAtOnce) {
    Open(5000);
    // The player draws the bank and is planned to throw three times running.
    UsePlan({3, 0, 0, 0, 1, 2, 3, 0, 1, 2, 3, 0});
    int32_t throwsSeen = 0;
    int32_t last = -1;
    ASSERT_GE(RunUntil([&] {
        if (m->state != last && m->state == CTintiroManager::kStatePlayerThrow) ++throwsSeen;
        last = m->state;
        return m->state == 23 || m->state == CTintiroManager::kStateCpuThrow;
    }), 0);
    EXPECT_EQ(m->banker, m->player);
    EXPECT_EQ(throwsSeen, 3);
    EXPECT_EQ(m->player->rollCode, kCodeNoScore);
    EXPECT_EQ(m->state, 23) << "no opponent throws";
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(m->playerTargets[i], 2.0f * m->players[i]->bet) << i;
        EXPECT_EQ(m->players[i]->label, kLabelWon) << i;
    }
    EXPECT_EQ(m->player->label, kLabelLost);
}

TEST_F(TintiroVisit, APlayerWhosePointEqualsTheBankersKeepsItsBet) {
    bool met = false;
    for (uint32_t seed = 1; seed < 400 && !met; ++seed) {
        TearDown();
        SetUp();
        Open(5000);
        g_Random15State = seed;
        // The first round that the banker leaves open, played to its payout.
        ASSERT_GE(RunUntil([&] { return m->state == 22 || m->state == 23; }), 0) << seed;
        if (m->state != 22) continue;
        for (int32_t i = 0; i < 3; ++i) {
            CTintiroEntity* p = m->players[i];
            if (p->rollCode != m->banker->rollCode) continue;
            met = true;
            EXPECT_FLOAT_EQ(m->playerTargets[i], p->bet) << seed;
            EXPECT_EQ(m->playerColours[i], kColourNone) << seed;
            EXPECT_EQ(p->label, kLabelEven) << seed;
        }
    }
    EXPECT_TRUE(met) << "no seed gave a point equal to the banker's";
}

TEST_F(TintiroVisit, TheTripleOnesItemDressesTheDiceAndTheBankersTripleOnesTakesFiveTimesEveryBet) {
    Open(5000);
    UsePlan({3, 0, 0, 0, 1, 2, 3, 0, 1, 2, 3, 0});
    ASSERT_GE(RunUntil([&] { return m->state == 7; }), 0);
    ASSERT_EQ(m->banker, m->player);
    m->message.chosenItem = 466;
    ASSERT_GE(RunUntil([&] { return m->state == 20; }), 0);
    float bets[3];
    for (int32_t i = 0; i < 3; ++i) bets[i] = m->players[i]->bet;
    for (CDiceEntity* d : m->diceEntities) EXPECT_EQ(d->model, TintiroDiceModel::kTripleOnes);
    EXPECT_EQ(m->itemFlags & (kItemUsed | kItemTripleOnesDice), kItemUsed | kItemTripleOnesDice);
    ASSERT_GE(RunUntil([&] { return m->state == 24; }), 0);
    EXPECT_EQ(m->player->rollCode, kCodeTripleOnes);
    float stakes = 0.0f;
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_GT(bets[i], 0.0f) << i;
        EXPECT_FLOAT_EQ(m->playerTargets[i], -4.0f * bets[i]) << i;
        stakes += 5.0f * bets[i];
    }
    EXPECT_FLOAT_EQ(m->bankerTarget, stakes);
    const int32_t before = m->player->holdings;
    ASSERT_GE(RunUntil([&] { return m->state != 24; }), 0);
    EXPECT_EQ(m->player->holdings, before + static_cast<int32_t>(stakes));
    EXPECT_EQ(Held(), m->player->holdings);
    // The round's dice go back to the ordinary ones when the next seat throws; no second item this visit.
    EXPECT_EQ(m->itemFlags, kItemUsed);
}

TEST_F(TintiroVisit, AFailedLoadShowsTheErrorAndLeavesWhileASlowLoadWaits) {
    zelk_test::TintiroThrowFiles shortRecords = zelk_test::tintiro_throw_files();
    shortRecords.shonbenThrow.resize(287);
    zelk_test::TintiroThrowFiles shortFrames = zelk_test::tintiro_throw_files();
    shortFrames.normalDice.resize(691199);
    zelk_test::TintiroThrowFiles missing = zelk_test::tintiro_throw_files();
    struct Case { const char* what; const zelk_test::TintiroThrowFiles* files; bool noPack; bool bothLayouts; bool leaves; };
    const Case kCases[] = {
        {"no pack", nullptr, true, true, true},
        {"a record file one byte short", &shortRecords, false, true, true},
        {"a frame file one byte short", &shortFrames, false, true, true},
        {"second layout missing", &missing, false, false, true},
    };
    for (const Case& c : kCases) {
        TearDown();
        SetUp();
        if (c.noPack) {
            UnmountThrows();
            layouts.reset();
            layouts = std::make_unique<zelk_test::CseProjects>(TableLayouts(c.bothLayouts));
            save->SetCounterFor(2, 1000, 4);
            action = dynamic_cast<CActionMini08Tintiro*>(CreateAction(kTintiroActionId, nullptr));
            ASSERT_NE(action, nullptr);
            m = action->manager;
        } else {
            Open(1000, c.bothLayouts, c.files);
        }
        RunUntil([] { return false; }, 600);
        EXPECT_EQ(m->message.loadErrorShown, c.leaves) << c.what;
        {
            // The table's draw says why the visit ends.
            CFont font;
            g_pFont = &font;
            SceneCameras.currentPass = 10;
            action->Draw();
            SceneCameras.currentPass = 0;
            g_pFont = nullptr;
            EXPECT_EQ(std::string(font.m_lastText) == "賭場の準備ができませんでした", c.leaves) << c.what;
        }
        EXPECT_EQ(mission.finishes, c.leaves ? 1 : 0) << c.what;
        EXPECT_EQ(m->state, c.leaves ? CTintiroManager::kStateLeft : CTintiroManager::kStateStart) << c.what;
    }
    // A slow load waits: the throw files are asked for once the pack is in, and the table holds its first
    // state while they are still on their way, then plays on once they arrive.
    TearDown();
    SetUp();
    Open(1000);
    Frame();  // the layouts and the pack arrive
    for (int32_t n = 0; n < 600; ++n) action->Update();
    EXPECT_EQ(m->dice.filesRequested, 1);
    EXPECT_EQ(m->dice.PollLoad(), CTintiroDice::kLoading);
    EXPECT_FALSE(m->message.loadErrorShown);
    EXPECT_EQ(m->state, CTintiroManager::kStateStart);
    EXPECT_GE(RunUntil([&] { return m->state == 3; }, 5), 0) << "a slow load that finishes plays on";
}

TEST_F(TintiroVisit, TheTableTakesItsSettingsWithTheActionAndGivesThemBack) {
    auto* pause = dynamic_cast<CActionPauseMan*>(CreateAction(kPauseManagerId, nullptr));
    ASSERT_NE(pause, nullptr);
    CRenderTarget targets;
    CRenderTarget* savedTargets = g_pRenderTarget;
    g_pRenderTarget = &targets;
    targets.m_pingPongRequest = 0;
    CScenarioState::SetNamedFlag(kFlagAskGain1000, 1);
    Open(1000);
    EXPECT_EQ(targets.m_pingPongRequest, 1u);
    EXPECT_EQ(CScenarioState::TestNamedFlag(572, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(604, 1), 1);
    EXPECT_NE(GetActionPauseFlags(pause), 0u) << "the first visit sets the pause flags";
    ASSERT_GE(RunUntil([&] { return m->state == 5; }, 20), 0);
    EXPECT_NE(GetActionById(kMinigameBetActionId), nullptr) << "the stake window is kept up";
    // Left in the middle of a round: the goal it served is answered "not met", and the flag is played.
    action->DestroyNow();
    EXPECT_EQ(targets.m_pingPongRequest, 0u);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kFlagGoalNotMet, 1), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kFlagGoalMet, 1), 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kTintiroPlayedFlag, 1), 1);

    // A goal already answered is left alone; a later visit keeps the pause flags as they are.
    SetActionPauseFlags(pause, 0);
    const uint32_t cleared = GetActionPauseFlags(pause);
    CScenarioState::SetNamedFlag(kFlagGoalNotMet, 0);
    CScenarioState::SetNamedFlag(kFlagGoalMet, 1);
    Open(1000);
    ASSERT_GE(RunUntil([&] { return m->state == 3; }, 20), 0);
    action->DestroyNow();
    EXPECT_EQ(CScenarioState::TestNamedFlag(kFlagGoalNotMet, 1), 0);
    EXPECT_EQ(GetActionPauseFlags(pause), cleared);
    g_pRenderTarget = savedTargets;
}

TEST_F(TintiroVisit, TheTableHasItsOwnCameraAndDiceForTheVisit) {
    CActEntityManager registry;
    g_pEntityManager = &registry;
    struct Unset {
        ~Unset() { g_pEntityManager = nullptr; }
    } unset;
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    const uint64_t activeBefore = registry.ActiveCount();
    Open(1000);
    ASSERT_NE(m->camera, nullptr);
    CCameraBase* listed = cameras->FindCamera(int32_t(m->cameraId));
    EXPECT_EQ(listed, m->camera);
    ASSERT_NE(listed, nullptr);
    EXPECT_STREQ(listed->GetName(), "CCameraTintiro");
    std::vector<Entity*> dice;
    for (uint64_t i = activeBefore; i < registry.ActiveCount(); ++i) dice.push_back(registry.ActiveAt(i));
    ASSERT_EQ(dice.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(dice[size_t(i)], m->diceEntities[i]);
    ASSERT_EQ(cameras->GetPendingSwitches(), 1u);
    const CameraRequest to = cameras->GetPendingSwitch(0);
    EXPECT_EQ(to.id, int32_t(m->cameraId));
    EXPECT_EQ(to.transition, 1);
    EXPECT_EQ(to.delay, 0);
    const int32_t id = int32_t(m->cameraId);
    action->DestroyNow();
    ASSERT_EQ(cameras->GetPendingRemovals(), 1u);
    EXPECT_EQ(cameras->GetPendingRemoval(0).id, id);
    EXPECT_EQ(cameras->GetPendingRemoval(0).transition, 0);
    EXPECT_EQ(registry.ActiveCount(), activeBefore) << "the dice leave the world with the table";
}

TEST_F(TintiroVisit, TheThrowPromptOffersTheItemsUntilOneIsUsed) {
    const CCCC::TalkRequest& said = ReadyTalkService();
    Open(5000);
    UsePlan({3, 0, 0, 0, 1, 2, 3, 0, 1, 2, 3, 0});
    ASSERT_GE(RunUntil([&] { return m->state == CTintiroManager::kStateWait; }), 0);
    EXPECT_EQ(said.speaker, m->player->talkId);
    EXPECT_EQ(said.variant, 4) << "the player is about to throw";
    DropTalkService();
    EXPECT_EQ(m->returnState, CTintiroManager::kStatePlayerThrow);
    m->message.talkRunning = true;  // message 7 is up: the throw waits for the player
    Frame();
    EXPECT_EQ(m->state, CTintiroManager::kStateWait);
    m->message.talkRunning = false;
    Frame();
    ASSERT_EQ(m->state, CTintiroManager::kStatePlayerThrow);
    m->message.talkRunning = true;
    const auto promptOffered = [] {
        for (const SpriteCommandRecord& r : GetSubmittedSpriteCommands())
            if (r.words[3] == 18) return true;
        return false;
    };
    ClearSubmittedSpriteCommands();
    Frame();
    Frame();
    EXPECT_TRUE(promptOffered());
    EXPECT_TRUE(m->sound.IsHandlePlaying());
    EXPECT_FALSE(m->dice.shown);
    m->message.chosenItem = 484;
    m->message.talkRunning = false;
    Frame();
    EXPECT_EQ(m->state, 20);
    EXPECT_FALSE(m->sound.IsHandlePlaying());
    EXPECT_NE(m->itemFlags & kItemUsed, 0u);
    ClearSubmittedSpriteCommands();
    // The next throw prompt of the visit no longer offers an item.
    ASSERT_GE(RunUntil([&] {
        Answer(CTintiroMessage::kLineGoOn);
        if (m->state == CTintiroManager::kStatePlayerThrow) m->message.talkRunning = true;
        return (m->roundFlags & CTintiroManager::kRoundPrompt) != 0;
    }), 0) << m->state;
    Frame();
    EXPECT_FALSE(promptOffered());
}

TEST_F(TintiroVisit, TheStakeWindowRaisesTheSelectPausesTwoMenuFlags) {
    struct Case { const char* what; bool playerBanks; int32_t want; };
    constexpr Case kCases[] = {
        {"an opponent banks: the player stakes", false, 1},
        {"the player banks: no stake window", true, 0},
    };
    for (const Case& c : kCases) {
        TearDown();
        SetUp();
        auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
        ASSERT_NE(select, nullptr);
        Open(5000);
        UsePlan(c.playerBanks ? std::initializer_list<int32_t>{3, 0, 0, 0, 1, 2, 3, 0, 1, 2, 3, 0}
                              : std::initializer_list<int32_t>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3});
        ASSERT_GE(RunUntil([&] { return m->state == 7; }), 0) << c.what;
        EXPECT_EQ(select->m_karaokeFlags[0], 0) << c.what;
        EXPECT_EQ(select->m_karaokeFlags[1], 0) << c.what;
        ASSERT_GE(RunUntil([&] { return m->state == 10 || m->state == CTintiroManager::kStateWait; }), 0) << c.what;
        EXPECT_EQ(m->banker == m->player, c.playerBanks) << c.what;
        EXPECT_EQ(select->m_karaokeFlags[0], c.want) << c.what;
        EXPECT_EQ(select->m_karaokeFlags[1], c.want) << c.what;
    }
}

TEST_F(TintiroVisit, WhatThePlayerTakesBackFromTheTableCountsTowardsThePointsWonUpToTheLimit) {
    struct Case { const char* what; bool tripleOnes; uint32_t before; bool wins; };
    constexpr Case kCases[] = {
        {"the banker's triple ones", true, 0, true},
        {"the banker's triple ones near the limit", true, 99999990u, true},
        {"the banker scores nothing", false, 1234, false},
    };
    for (const Case& c : kCases) {
        TearDown();
        SetUp();
        save->WriteS32(kPointsWonWord, int32_t(c.before));
        Open(5000);
        // The player draws the bank; planned to throw three times running, it scores nothing without an item.
        UsePlan({3, 0, 0, 0, 1, 2, 3, 0, 1, 2, 3, 0});
        ASSERT_GE(RunUntil([&] { return m->state == 7; }), 0) << c.what;
        ASSERT_EQ(m->banker, m->player) << c.what;
        if (c.tripleOnes) m->message.chosenItem = 466;
        ASSERT_GE(RunUntil([&] { return m->state == 24; }), 0) << c.what;
        const float settled = m->bankerTarget;
        EXPECT_EQ(settled > 0.0f, c.wins) << c.what;
        ASSERT_GE(RunUntil([&] { return m->state != 24; }), 0) << c.what;
        const uint64_t want =
            c.wins ? std::min<uint64_t>(uint64_t(c.before) + uint64_t(settled), 99999999u) : c.before;
        EXPECT_EQ(uint32_t(save->ReadS32(kPointsWonWord)), want) << c.what;
    }
}

// The table read through a live input device manager over a pad table the test writes.
class TintiroVisitWithPad : public TintiroVisit {
protected:
    void PadFrame(uint32_t pressed) { Frame(pressed); }
};

TEST_F(TintiroVisitWithPad, TheDiceStandStillBehindTheRulePagesAndStillSoundTheirImpacts) {
    std::vector<zelk_test::TintiroRecordingSpec> ordinary(12);
    for (auto& r : ordinary) {
        r.frameCount = 40;
        r.soundFrames[0] = 20;
        r.soundFrames[1] = 30;
    }
    const zelk_test::TintiroThrowFiles files = zelk_test::tintiro_throw_files(ordinary);
    Open(5000, true, &files);
    ASSERT_GE(RunUntil([&] { return m->state == 10 && m->dice.playbackFrame >= 3; }), 0);
    PadFrame(1u << 2);
    CActionBase* viewer = GetActionById(kTurnPageActionId);
    ASSERT_NE(viewer, nullptr);
    const int32_t frozenAt = m->dice.playbackFrame;
    ASSERT_LT(frozenAt, 20);
    for (int32_t n = 0; n < 60; ++n) PadFrame(0);
    EXPECT_EQ(m->dice.playbackFrame, frozenAt) << "the throw waits with the table";
    viewer->DestroyNow();
    std::set<uint32_t> heard;
    int32_t plays = m->sound.plays;
    ASSERT_GE(RunUntil([&] {
        if (m->sound.plays != plays) heard.insert(m->sound.lastCue);
        plays = m->sound.plays;
        return m->state != 10;
    }, 2000), 0) << m->state << " " << m->dice.playbackFrame;
    EXPECT_TRUE(heard.count(0x950011u)) << "the first impact is heard after the pages close";
    EXPECT_TRUE(heard.count(0x950012u)) << "and the second";
}

TEST_F(TintiroVisitWithPad, TheRulePagesOpenDuringTheRoundsOnlyAndHoldTheTableWhileUp) {
    // Arriving with nothing held, the table never offers its rules on the way out.
    Open(0);
    for (int32_t n = 0; n < 600 && m->state != CTintiroManager::kStateLeft; ++n) {
        PadFrame(1u << 2);
        ASSERT_EQ(GetActionById(kTurnPageActionId), nullptr) << m->state;
    }
    EXPECT_EQ(m->state, CTintiroManager::kStateLeft);

    TearDown();
    SetUp();
    CCCC* talk = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(talk, nullptr);
    CMsgPlay window;
    struct Detach {
        CCCC* talk;
        ~Detach() {
            if (GetActionById(kCCCCActionId) == talk) talk->talkPlayer = nullptr;
        }
    } detach{talk};
    Open(5000);
    ASSERT_GE(RunUntil([&] { return m->state == 5; }, 20), 0);
    talk->talkPlayer = &window;  // the count round the table is being talked over
    EXPECT_EQ(window.visible, 1);
    PadFrame(1u << 2);
    CActionBase* viewer = GetActionById(kTurnPageActionId);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(window.visible, 0) << "the talk's window gives way to the pages";
    const float countDown = m->countAroundTimer;
    for (int32_t n = 0; n < 120; ++n) PadFrame(0);
    EXPECT_EQ(m->state, 5) << "the table waits while the pages are up";
    EXPECT_EQ(m->countAroundTimer, countDown);
    viewer->DestroyNow();
    PadFrame(0);
    EXPECT_EQ(window.visible, 1);
    talk->talkPlayer = nullptr;  // the talk ends: the table goes on
    ASSERT_GE(RunUntil([&] { return m->state == 6; }, 2000), 0);
}

TEST_F(TintiroVisit, TheDiceComeFromThePackAndHideAtThePlayersPromptUntilTheThrowIsUnderWay) {
    std::vector<zelk_test::TintiroRecordingSpec> ordinary(12);
    for (int32_t n = 0; n < 12; ++n) {
        ordinary[size_t(n)].frameCount = 20 + n;
        ordinary[size_t(n)].soundFrames[0] = 2;
        ordinary[size_t(n)].soundFrames[1] = 9;
    }
    const zelk_test::TintiroThrowFiles files = zelk_test::tintiro_throw_files(ordinary);
    Open(5000, true, &files);
    UsePlan({3, 0, 0, 0, 1, 2, 3, 0, 1, 2, 3, 0});
    ASSERT_GE(RunUntil([&] { return m->dice.IsReady(); }, 5), 0);
    for (int32_t n = 0; n < 12; ++n) EXPECT_EQ(m->dice.ordinary[n].frameCount, 20 + n) << n;
    ASSERT_GE(RunUntil([&] { return m->state == CTintiroManager::kStatePlayerThrow; }), 0);
    Frame();
    for (CDiceEntity* d : m->diceEntities) EXPECT_EQ(d->Shown(), false) << "hidden at the prompt";
    int32_t plays = m->sound.plays;
    std::vector<std::pair<int32_t, int32_t>> seen;  // playback frame, shown
    std::vector<std::pair<uint32_t, int32_t>> impacts;  // dice cue, the frame it played in
    ASSERT_GE(RunUntil([&] {
        if (m->sound.plays != plays && (m->sound.lastCue == 0x950011u || m->sound.lastCue == 0x950012u))
            impacts.push_back({m->sound.lastCue, m->dice.playbackFrame});
        plays = m->sound.plays;
        // The draw posed the dice in the frame before the one it moved the playback on to.
        if (m->state == 20) seen.push_back({m->dice.playbackFrame - 1, m->diceEntities[0]->Shown() ? 1 : 0});
        return m->state != CTintiroManager::kStatePlayerThrow && m->state != 20 && m->state != CTintiroManager::kStateWait;
    }), 0);
    ASSERT_FALSE(seen.empty());
    for (const auto& [frame, shown] : seen) EXPECT_EQ(shown, frame >= 4 ? 1 : 0) << "frame " << frame;
    EXPECT_GE(seen.back().first, 18) << "the throw plays its recording to the end";
    // Each of the player's throws sounds both impacts, each in the frame the recording names (seen after the
    // draw has moved the playback one frame on).
    const std::pair<uint32_t, int32_t> want[2] = {{0x950011u, 3}, {0x950012u, 10}};
    ASSERT_FALSE(impacts.empty());
    EXPECT_EQ(impacts.size() % 2, 0u);
    for (size_t i = 0; i < impacts.size(); ++i) EXPECT_EQ(impacts[i], want[i % 2]) << i;
}

// While the player's dice are in flight the camera is held at the rest view every frame, whatever turned or
// moved it meanwhile, as it is for the seats' throws.
TEST_F(TintiroVisit, ThePlayersThrowInFlightIsWatchedFromTheRestView) {
    CActEntityManager registry;
    g_pEntityManager = &registry;
    struct Unset {
        ~Unset() { g_pEntityManager = nullptr; }
    } unset;
    ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
    Open(5000);
    UsePlan({3, 0, 0, 0, 1, 2, 3, 0, 1, 2, 3, 0});
    ASSERT_GE(RunUntil([&] { return m->state == 20; }), 0);
    ASSERT_NE(m->camera, nullptr);
    int32_t frames = 0;
    while (m->state == 20 && frames < 2000) {
        const float away[3] = {1.0f, 1.0f, 1.0f};
        m->camera->SetEyeTo(away);
        m->camera->SetYawSpeed(500);
        Frame();
        ++frames;
        const float* eye = m->camera->GetEye();
        EXPECT_FLOAT_EQ(eye[0], 0.0f) << frames;
        EXPECT_FLOAT_EQ(eye[1], 4.9f) << frames;
        EXPECT_FLOAT_EQ(eye[2], -2.0f) << frames;
        EXPECT_EQ(m->camera->yawSpeed, 0) << frames;
        if (HasFailure()) break;
    }
    EXPECT_GT(frames, 1);
    EXPECT_NE(m->state, 20) << "the throw lands";
}

TEST_F(TintiroVisit, APlayerWhosePointEqualsTheBankersEndsTheRoundWithThePointsItHadBeforeBetting) {
    bool met = false;
    for (uint32_t seed = 1; seed < 600 && !met; ++seed) {
        TearDown();
        SetUp();
        Open(5000);
        g_Random15State = seed;
        int32_t beforeBet = -1;
        ASSERT_GE(RunUntil([&] {
            if (m->state == CTintiroManager::kStateBetting && beforeBet < 0) beforeBet = Held();
            return m->state == 22 || m->state == 23;
        }), 0) << seed;
        if (m->state != 22 || m->banker == m->player || m->player->rollCode != m->banker->rollCode) continue;
        met = true;
        ASSERT_GE(beforeBet, 0);
        EXPECT_LT(Held(), beforeBet) << "the stake is on the table";
        ASSERT_GE(RunUntil([&] { return m->state != 22 && m->state != 23 && m->state != 24; }), 0);
        EXPECT_EQ(Held(), beforeBet) << seed;
        EXPECT_EQ(m->player->holdings, beforeBet) << seed;
    }
    EXPECT_TRUE(met) << "no seed gave the player a point equal to the banker's";
}

TEST_F(TintiroVisit, ThePlayerStakesThroughTheStakeWindowUpToTheRatesLargestBet) {
    stake = 0;  // this test answers the window itself
    Open(5000);
    ASSERT_GE(RunUntil([&] { return m->state == CTintiroManager::kStateBetting || m->state == 9; }), 0);
    if (m->banker == m->player) GTEST_SKIP() << "the player banks this round";
    Frame();
    CActionMinigameBet* w = StakeWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->m_betFlags & kMinigameBetOpen, 0u);
    EXPECT_EQ(w->m_limit, CTintiroHodan::LargestBet(m->payoutRate));
    EXPECT_EQ(w->m_counterKind, 2);
    typing = true;
    zelk_test::TypeStakeAmount(*w, 150, [&](uint32_t button) { Tap(button); });
    typing = false;
    EXPECT_EQ(m->state, CTintiroManager::kStateBetting) << "nothing is staked before the decision";
    EXPECT_EQ(m->player->shownBet, 150.0f) << "the shown bet follows the window";
    EXPECT_EQ(Held(), 5000);
    Frame(1u << ConfirmButtonIndex);
    ASSERT_GE(RunUntil([&] { return m->state != CTintiroManager::kStateBetting; }, 200), 0);
    EXPECT_EQ(m->player->bet, 150.0f);
    EXPECT_EQ(m->player->holdings, 4850);
    EXPECT_EQ(Held(), 4850) << "the window took the stake out of the points held";
    EXPECT_EQ(w->m_betFlags & kMinigameBetOpen, 0u) << "the window is closed";
}

TEST_F(TintiroVisit, ThePanelsNumberTheThrowUnderWayOfTheSeatThatThrows) {
    Open(5000);
    ASSERT_GE(RunUntil([&] { return m->state == CTintiroManager::kStateCpuThrow; }), 0);
    CFont font;
    g_pFont = &font;
    struct Unset { ~Unset() { g_pFont = nullptr; } } unset;
    const auto printed = [&](const char* text) {
        for (const CFont::PrintRecord& r : font.m_recent)
            if (std::string(r.text) == text) return true;
        return false;
    };
    const char* kNumbers[3] = {"一投目", "二投目", "三投目"};
    const int32_t n = m->PanelThrowNumber();
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 3);
    m->DrawPanels();
    EXPECT_EQ(font.m_prints, 9) << "name and bet of four seats, and the thrower's throw";
    EXPECT_TRUE(printed(kNumbers[n - 1]));
    // Before the table starts nothing is printed.
    m->state = CTintiroManager::kStateStart;
    const int32_t before = font.m_prints;
    m->DrawPanels();
    EXPECT_EQ(font.m_prints, before);
}

TEST_F(TintiroVisit, PanelsSlideAwayFromTheTableWhileAResultShowsAndComeBackAfter) {
    Open(5000);
    ASSERT_GE(RunUntil([&] { return m->state == 10 || m->state == CTintiroManager::kStateWait; }), 0);
    // While a seat throws its throw indicator is shown (from the next frame of the table); the others' are
    // hidden.
    Frame();
    CCSEObjAll* layout = m->layouts[0];
    for (CTintiroEntity* s : {m->player, m->opponents[0], m->opponents[1], m->opponents[2]}) {
        ASSERT_TRUE(s->panelBound);
        EXPECT_EQ(layout->GetObj(s->panelParts[2].object)->IsHidden(), !s->isThrowing) << s->seatId;
        EXPECT_FALSE(layout->GetObj(s->panelParts[0].object)->IsHidden()) << s->seatId;
    }
    ASSERT_GE(RunUntil([&] { return m->state == 12 || m->state == 16; }), 0);
    for (int32_t n = 0; n < 60; ++n) Frame();
    struct Away { int32_t seat; float dx, dy; };
    for (const Away a : {Away{0, 0, 470}, Away{1, -470, 0}, Away{2, 0, -470}, Away{3, 470, 0}}) {
        const CTintiroEntity* s = m->FindEntity(a.seat);
        for (const CTintiroEntity::PanelPart& part : s->panelParts) {
            EXPECT_FLOAT_EQ(part.current[0], part.rest[0] + a.dx) << a.seat;
            EXPECT_FLOAT_EQ(part.current[1], part.rest[1] + a.dy) << a.seat;
            EXPECT_FLOAT_EQ(layout->GetObj(part.object)->m_y, part.rest[1] + a.dy) << a.seat;
        }
    }
    ASSERT_GE(RunUntil([&] { return m->state != 12 && m->state != 13 && m->state != 16 && m->state != 17; }), 0);
    Frame();
    for (CTintiroEntity* s : {m->player, m->opponents[0], m->opponents[1], m->opponents[2]})
        for (const CTintiroEntity::PanelPart& part : s->panelParts) {
            EXPECT_FLOAT_EQ(part.current[0], part.rest[0]) << s->seatId;
            EXPECT_FLOAT_EQ(layout->GetObj(part.object)->m_x, part.rest[0]) << s->seatId;
        }
}

TEST_F(TintiroVisit, PanelLabelsNameTheBankerAndPlayersThenEachPlayersOutcome) {
    Open(5000);
    ASSERT_GE(RunUntil([&] { return m->state == 7; }), 0);
    Frame();
    EXPECT_EQ(m->banker->shownLabelFrame, 0);
    for (CTintiroEntity* p : m->players) EXPECT_EQ(p->shownLabelFrame, 1) << p->seatId;
    ASSERT_GE(RunUntil([&] { return m->state == 24; }), 0);
    Frame();
    for (CTintiroEntity* p : m->players) {
        const int32_t want = p->label == kLabelWon ? 2 : p->label == kLabelLost ? 3 : 4;
        EXPECT_EQ(p->shownLabelFrame, want) << p->seatId;
        ASSERT_NE(p->labelObject, nullptr);
        EXPECT_FALSE(p->labelObject->IsHidden());
    }
}

}  // namespace

// Three different opponents of rows 1-9 sit down, each with its row's name and the player's points rounded up
// to a hundred (at most 10,000); the player sits as the protagonist, by name.
TEST_F(TintiroVisit, TheVisitSeatsThreeNamedOpponentsAndThePlayerByTheProtagonistsName) {
    const TableNames names;
    struct Case { int32_t held; int32_t opponentsHold; };
    const Case kCases[] = {{5000, 5000}, {1, 100}, {1234, 1300}, {100000, 10000}};
    for (const Case& c : kCases) {
        for (uint32_t seed : {7u, 99u, 4242u}) {
            TearDown();
            SetUp();
            g_Random15State = seed;
            Open(c.held);
            ASSERT_GE(RunUntil([&] { return m->state == 3; }, 20), 0) << c.held;
            EXPECT_STREQ(m->player->name, GetCurrentProtagonistName()) << c.held;
            EXPECT_EQ(std::string(m->player->name).rfind("Protagonist ", 0), 0u);
            EXPECT_EQ(m->player->seatId, 0);
            std::set<int32_t> rows;
            for (int32_t i = 0; i < 3; ++i) {
                auto* o = dynamic_cast<CTintiroEnemy*>(m->opponents[i]);
                ASSERT_NE(o, nullptr);
                EXPECT_GE(o->row, 1) << seed;
                EXPECT_LE(o->row, 9) << seed;
                rows.insert(o->row);
                EXPECT_EQ(o->seatId, i + 1);
                EXPECT_EQ(std::string(o->name), "Gambler " + std::to_string(o->row)) << seed;
                EXPECT_EQ(o->holdings, c.opponentsHold) << c.held;
            }
            EXPECT_EQ(rows.size(), 3u) << "three different opponents, seed " << seed;
        }
    }
}

// Until the player has thrown, its roll icon's dice roll; once it has, they show its roll; the next round they
// roll again rather than keep the last roll's faces.
TEST_F(TintiroVisit, ThePlayersRollIconRollsAgainEachRoundAfterShowingItsRoll) {
    Open(100000);
    const auto icon = [&] { return m->layouts[0]->GetObj(11); };
    const auto frozen = [&] {
        const CSENodeRecord* r = icon()->FindNode(0x101);
        return r != nullptr && (r->flags & kCseNodeFrozen) != 0;
    };
    ASSERT_GE(RunUntil([&] { return m->state == 7; }), 0);
    ASSERT_NE(icon(), nullptr);
    ASSERT_NE(icon()->FindNode(0x101), nullptr);
    int32_t rounds = 0;
    bool wasDone = false;
    ASSERT_GE(RunUntil([&] {
        // The panel was updated before the state ran: it followed the flag as it stood a frame ago.
        const bool done = m->player->isDone;
        if (m->state >= 8 && m->state <= 24) {
            if (wasDone) {
                EXPECT_TRUE(frozen()) << "the icon shows the roll, state " << m->state;
            }
            else {
                EXPECT_FALSE(frozen()) << "the icon's dice roll, state " << m->state << " round " << rounds;
                EXPECT_EQ(icon()->m_animId, 1);
            }
        }
        if (wasDone && !done) ++rounds;
        wasDone = done;
        Answer(CTintiroMessage::kLineLeave);
        return rounds >= 2 || m->state == CTintiroManager::kStateLeft;
    }), 0);
    EXPECT_GE(rounds, 2) << "the player threw in two rounds";
}

// Opening the item window starts the panels' animations again from their first frame and hides the label.
TEST_F(TintiroVisit, OpeningTheItemWindowRestartsThePanelsAndHidesTheLabel) {
    Open(5000);
    UsePlan({3, 0, 0, 0, 1, 2, 3, 0, 1, 2, 3, 0});
    ASSERT_GE(RunUntil([&] { return m->state == CTintiroManager::kStatePlayerThrow && m->player->labelObject != nullptr; }), 0);
    for (int32_t n = 0; n < 5; ++n) Frame();
    CSEObj* box = m->layouts[0]->GetObj(m->player->BoxObject());
    ASSERT_NE(box, nullptr);
    // The player asks for the item window at the throw prompt.
    bool opened = false;
    for (int32_t n = 0; n < 600 && !opened; ++n) {
        box->Stop();
        Frame(1u << 3);
        opened = m->message.HasItemChoice();
    }
    ASSERT_TRUE(opened);
    EXPECT_TRUE(box->IsPlaying()) << "the box plays again from its first frame";
    EXPECT_TRUE(m->player->labelObject->IsHidden());
}
