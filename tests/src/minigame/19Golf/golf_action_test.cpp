/*
 * Runs the golf minigame's action through whole visits, from its creation through set-up to its
 * destruction, and checks what it takes, chooses and gives back. Scenario flags, the protagonist
 * and the save data are set before Start, because the action and its manager read them while
 * starting. The first late update binds the action to its manager and the second builds the round;
 * set-up then waits for the layouts and a sounding ambience. Tests that need a finished set-up
 * therefore call WithAmbience, Start and RunSetUp in that order, and EndGame before the next
 * visit.
 */
#include "src/minigame/19Golf/mini19_golf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/input_device_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/minigame/19Golf/golf_club.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/golf_play.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/minigame/19Golf/golf_score.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/string_tbl/text_tables.h"
#include "engine/system/par_archive.h"
#include "src/file/db_registry.h"
#include "engine/base/heap.h"
#include "src/file/db_table.h"
#include "src/string_tbl/str_tbl_text.h"
#include "tests/support/cabaiku_name_scope.h"
#include "tests/support/cse_projects.h"
#include "tests/support/db_table_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/csb_writer.h"
#include "tests/support/stream_fixture.h"
#include "tests/support/recording_context.h"
#include "engine/gs/packet.h"
#include "engine/gs/target_packets.h"

namespace {

using mng_golf::CGolfManager;

// The scenario flags these tests touch. They are cleared around each test and between the cases of
// several loops, so a flag used by a new case has to be listed here or it leaks into the next one.
constexpr int32_t kFlagsUsed[] = {14, 471, 472, 473, 474, 475, 476, 477, 478, 479, 480, 481, 482, 499, 583, 615, 625,
                                  939, 940, 941, 942, 943, 944, 945, 946, 947, 948, 949, 950, 951, 968, 1367, 1368, 1394};

// The golf action on a started sound core: every sheet the game holds is queued and counted, the ambience is
// a stream file on disc (or missing), and the three layouts load from projects of plain objects.
class GolfVisit : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        std::vector<zelk_test::SoundDefSheet> sheets;
        std::vector<uint32_t> ids = AllSheets();
        std::sort(ids.begin(), ids.end());  // the table is searched by id
        for (uint32_t s : ids) sheets.push_back({s, "golf_" + std::to_string(s)});
        InstallTable(sheets);
        // With deferred loading on, a request for a sheet stays in a queue with a count, and Holds
        // reads that count.
        snd_cue::SetDeferredLoading(1);
        StartActions();
        g_pSaveData = &save;
        save.ResetGameData();
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        context = vqd::g_library_context;
        // The pad table must be in place before the input device manager is created. The table
        // belongs to the fixture, so a test can press buttons by writing to it.
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        projects = std::make_unique<zelk_test::CseProjects>(std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{
            {mng_golf::kGolfPlayLayout, zelk_test::simple_csb(4)},
            {mng_golf::kGolfScoreLayout, zelk_test::simple_csb(4)},
            {mng_golf::kGolfWindowLayout, zelk_test::simple_csb(2)}});
    }
    void TearDown() override {
        // The actions go first, while the layouts, input devices, save data and sound queue they
        // use still exist. The context's pad table is taken away after the input manager that
        // reads it.
        manager_->DestroyAll();
        projects.reset();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::DiscardQueuedFlags();
        ProtagonistStandIn = 0;
        snd_cue::ResetDeferredQueue();
        g_pSaveData = nullptr;
        StreamTest::TearDown();
    }
    // Names each sheet a visit may ask for: the shared ones, the four protagonists' pairs and the
    // hostesses' rows. The sound table is built from it and the checks for a complete give-back
    // walk it, so a new sheet belongs here.
    static std::vector<uint32_t> AllSheets() {
        std::vector<uint32_t> all = {632, 1, 151, 1205, 1370, 1400, 1347, 1408, 1348, 1410};
        for (const auto& row : kGolfHostessSheets)
            for (uint32_t s : row) all.push_back(s);
        return all;
    }
    // The ambience plays from a stream file; without one it never does.
    void WithAmbience() {
        // Has to run before Start. Without the file and a started stream system the ambience never
        // sounds, and the set-up does not get past SelectMode.
        AddStream("data/snda2/stream/amb_golf.adx", 0);
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
    }
    void Start() {
        action = dynamic_cast<CActionMini19Golf*>(CreateAction(kMini19GolfActionId, nullptr));
        ASSERT_NE(action, nullptr);
    }
    void EndGame() {
        // Destroying the action is what ends a visit: it counts the game, sets and clears the
        // story flags and gives back the sheets. The pointer is cleared because the object is
        // gone.
        action->DestroyNow();
        action = nullptr;
    }
    // One frame as the action manager runs it: the update, the late update, then the stream clock.
    void Frame() {
        // Lets the layout loads make progress before the game looks at them in this frame.
        zelk_test::CseProjects::Pump();
        action->Update();
        action->LateUpdate();
        StreamFrames(1);
    }
    // Frames until the manager has left its set-up (or the limit).
    void RunSetUp(int32_t limit = 240) {
        // Stops without complaint at the limit, so callers check InSetUp afterwards. The tests of
        // a stalled set-up rely on exactly that.
        for (int32_t i = 0; i < limit && InSetUp(); ++i) Frame();
    }
    // The manager's state is its current update handler. Set-up is Init, which builds the round,
    // and then SelectMode, which waits and chooses the game; any other handler means it is over.
    bool InSetUp() const {
        const CGolfManager* m = action->m_manager;
        return m->m_updateHandler == &CGolfManager::Init || m->m_updateHandler == &CGolfManager::SelectMode;
    }
    // The count is the number of holders, so 2 would reveal a sheet taken twice. A sheet missing
    // from the queue reads as 0.
    static uint32_t Holds(uint32_t sheet) {
        for (int32_t i = 0; i < snd_cue::GetDeferredCount(); ++i)
            if (snd_cue::GetDeferredEntries()[i].sheetId == sheet) return snd_cue::GetDeferredEntries()[i].count;
        return 0;
    }
    static bool Flag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }
    // One frame of the screen with the buttons pressed on the second player's pad.
    void SecondPad(uint32_t buttons, CActionBase* screen) {
        constexpr int32_t kSecondPad = 8;
        // The pad must be written before PreUpdate picks it up, and the screen has to update
        // between PreUpdate and PostUpdate to see the press. The buttons are cleared at the end so
        // that they do not count as pressed in the next call.
        pads[kSecondPad].held = pads[kSecondPad].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        screen->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[kSecondPad].held = pads[kSecondPad].pressed = 0;
    }

    CSaveData save;
    std::unique_ptr<zelk_test::CseProjects> projects;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionMini19Golf* action = nullptr;
};

TEST_F(GolfVisit, TheFirstFramesDrawOnlyClearsAndTheManagerRunsFromTheSecondLateUpdate) {
    Start();
    EXPECT_EQ(action->m_drawHandler, &CActionMini19Golf::DrawBlank);
    // The manager is already willing to draw the round, so the draw count staying at 0 shows that
    // it is the action's own blank handler that holds the first frame back.
    action->m_manager->m_drawHandler = &CGolfManager::DrawRound;
    action->Draw();
    action->Update();
    action->LateUpdate();
    EXPECT_EQ(action->m_drawHandler, &CActionMini19Golf::DrawForward);
    EXPECT_EQ(action->m_lateUpdateHandler, &CActionMini19Golf::LateUpdateForward);
    EXPECT_EQ(action->m_manager->m_updateHandler, &CGolfManager::Init) << "binding runs no manager step";
    // This second late update is the first one passed on: it runs Init, which creates the round
    // and moves on to SelectMode.
    action->LateUpdate();
    ASSERT_NE(action->m_manager->m_play, nullptr);
    EXPECT_EQ(action->m_manager->m_updateHandler, &CGolfManager::SelectMode);
    EXPECT_EQ(action->m_manager->m_play->m_draws, 0);
    action->Draw();
    EXPECT_EQ(action->m_manager->m_play->m_draws, 1) << "the pass-12 draw reaches the round once bound";
    action->Update();
    EXPECT_EQ(action->m_manager->m_play->m_poseUpdates, 1) << "the action's update poses the golfers";
}

// With nothing to bind to, the late update keeps trying to bind and the draw stays blank, however
// many frames pass. Ending the game must also cope with the missing manager.
TEST_F(GolfVisit, WithoutAManagerTheActionForwardsNothingAndAllowsPause) {
    Start();
    delete action->m_manager;
    action->m_manager = nullptr;
    action->Update();
    action->LateUpdate();
    action->LateUpdate();
    EXPECT_EQ(action->m_drawHandler, &CActionMini19Golf::DrawBlank);
    EXPECT_EQ(action->m_lateUpdateHandler, &CActionMini19Golf::LateUpdateBind);
    EXPECT_EQ(action->QueryPauseMode(), kPauseNoOpinion);
    EXPECT_TRUE(action->CanPause());
    EndGame();
    EXPECT_EQ(save.Record()[0x1204E], 1) << "the game still counts";
}

TEST_F(GolfVisit, ThePauseFollowsTheRoundsAnswer) {
    Start();
    EXPECT_EQ(action->QueryPauseMode(), kPauseNoOpinion) << "no round yet";
    // One frame binds the handlers and the next runs Init, so the round exists after two.
    Frame();
    Frame();
    ASSERT_NE(action->m_manager->m_play, nullptr);
    // The answer is a member function pointer on the round, so the test can switch it without
    // playing on to a moment that blocks the pause.
    action->m_manager->m_play->m_pauseAnswer = &mng_golf::CGolfPlay::PauseBlocked;
    EXPECT_EQ(action->QueryPauseMode(), mng_golf::kGolfPauseBlocked);
    EXPECT_FALSE(action->CanPause());
    action->m_manager->m_play->m_pauseAnswer = &mng_golf::CGolfPlay::PauseAllowed;
    EXPECT_TRUE(action->CanPause());
    EndGame();
}

TEST_F(GolfVisit, ThePass12DrawOfTheFirstFrameRecordsOnlyAClearOfTheFrame) {
    Start();
    // The recorder has to exist before the draw whose packets it is to catch.
    zelk_test::recording_context rec;
    action->Draw();
    const auto packets = rec.packets();
    ASSERT_EQ(packets.size(), 1u);
    ASSERT_EQ(uint32_t(packets[0]->class_word), uint32_t{vqd::kPacketClear});
    const auto* clear = reinterpret_cast<const vqd::cpacket_cmd_clear*>(packets[0]);
    EXPECT_EQ(clear->flags, 7u);
    EXPECT_EQ(clear->colour, 0u);
    EXPECT_TRUE(rec.draws().empty());
}

TEST_F(GolfVisit, TheGameSetsThePauseScreensUpForItsPlayersAndGivesThemBackAtTheEnd) {
    struct AttributeScope {
        // The destructor restores the attribute even when a failed assertion leaves the test
        // early.
        uint32_t saved = MissionAttributeStandIn;
        ~AttributeScope() { MissionAttributeStandIn = saved; }
    } scope;
    MissionAttributeStandIn = 1u << 27;  // a minigame mission: the pause screens take the game's settings
    auto* pause = dynamic_cast<CActionPauseMan*>(CreateAction(kPauseManagerId, nullptr));
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(select, nullptr);
    const struct {
        bool pauseSetBefore;  // flag 615: an earlier visit already gave the pause manager its flags
        bool twoPlayers;      // flag 625
        uint32_t pauseFlags;
    } cases[] = {{false, false, 3}, {true, false, 0}, {false, true, 3}};  // the second pad, once joined, stays
    // Flag 615 marks that the pause manager already got its flags. The second case has it set, so
    // the zero written below must survive Start; in the other two Start writes 3.
    for (const auto& c : cases) {
        CScenarioState::SetNamedFlag(615, c.pauseSetBefore ? 1 : 0);
        CScenarioState::SetNamedFlag(625, c.twoPlayers ? 1 : 0);
        pause->m_pauseFlags = 0;
        // Both start at 1, so the zeros after Start and the ones after the end are changes made by
        // the game.
        select->m_menuKind = select->m_menuFlag = 1;
        Start();
        EXPECT_EQ(pause->m_pauseFlags, c.pauseFlags) << c.pauseSetBefore << c.twoPlayers;
        EXPECT_EQ(select->m_menuKind, 0) << "the select menu stays shut during the game";
        EXPECT_EQ(select->m_menuFlag, 0);
        // In a two-player game the second player's pad works both screens beside the first's (the select
        // menu is let open for the look).
        select->m_menuKind = 1;
        select->OpenMenu();
        select->m_menuKind = 0;
        ASSERT_TRUE(select->IsBusy());
        // Confirm closes the menu from the second pad in the two-player case alone; with one
        // player that pad must have no effect and the menu stays busy.
        SecondPad(1u << ConfirmButtonIndex, select);
        EXPECT_EQ(select->IsBusy(), !c.twoPlayers) << "confirm on the second pad closes the select menu";
        // In the one-player cases the menu is still open here, and an open menu would disturb the
        // pause check that follows.
        select->CloseMenu();
        SecondPad(kPadStartButton, pause);
        EXPECT_EQ(pause->m_layer, c.twoPlayers ? 0 : -1) << "start on the second pad opens the pause menu";
        // An opened pause menu is taken down by hand and the layer put back to -1, so the next
        // case starts with it closed.
        if (CActionPauseRoot* root = GetPauseRoot()) root->DestroyNow();
        pause->m_layer = -1;
        // The player in turn moved the pause screens to the second pad.
        pause->SetMode(0, 1);
        select->SetMode(0, 1);
        EndGame();
        EXPECT_EQ(select->m_menuKind, 1) << "the select menu may open again";
        EXPECT_EQ(select->m_menuFlag, 1);
        EXPECT_TRUE(Flag(615)) << "the pause manager's flags are given once";
        // Both screens had been moved to mode 0, 1 just before the end, so 1, 0 here is the work
        // of the ending game.
        EXPECT_EQ(pause->m_mode, 1) << "the screens go back to the first pad";
        EXPECT_EQ(pause->m_subMode, 0);
        EXPECT_EQ(select->m_modePair[0], 1);
        EXPECT_EQ(select->m_modePair[1], 0);
    }
}

// The ambience is faded out when the game ends while it still sounds; an ambience that has ended is left.
TEST_F(GolfVisit, AnEndedGameFadesOutAnAmbienceThatStillSounds) {
    WithAmbience();
    Start();
    Frame();
    Frame();
    // The handle is copied because EndGame destroys the action and clears the pointer, while the
    // stream sounds on for the length of its fade.
    const uint32_t ambience = action->m_manager->m_ambience;
    ASSERT_TRUE(snd_stream::IsPlaying(ambience));
    EndGame();
    EXPECT_TRUE(snd_stream::IsStopping(ambience));
    StreamFrames(20);
    EXPECT_TRUE(snd_stream::IsActive(ambience)) << "a fade of 30 frames";
    // 20 + 20 = 40 frames are past the 30-frame fade, so the stream must have ended by now.
    StreamFrames(20);
    EXPECT_FALSE(snd_stream::IsActive(ambience));
}

TEST_F(GolfVisit, TheGameHoldsItsSheetsAndTheGolfersVoicesAndGivesBackExactlyThose) {
    // Indexed by protagonist: the two voice sheets of each. Just the pair of the current
    // protagonist may be held, once each, and the other three pairs not at all.
    const uint32_t pairs[4][2] = {{151, 1205}, {1370, 1400}, {1347, 1408}, {1348, 1410}};
    for (int32_t protagonist = 0; protagonist < 4; ++protagonist) {
        ProtagonistStandIn = protagonist;
        Start();
        EXPECT_EQ(Holds(632), 1u);
        EXPECT_EQ(Holds(1), 1u);
        for (int32_t other = 0; other < 4; ++other)
            for (uint32_t s : pairs[other]) EXPECT_EQ(Holds(s), other == protagonist ? 1u : 0u) << protagonist << " " << s;
        for (const auto& row : kGolfHostessSheets)
            for (uint32_t s : row) EXPECT_EQ(Holds(s), 0u) << "no hostess flag, no hostess voices";
        EndGame();
        // Checking the whole list, and not the pair alone, also catches a shared sheet or a
        // hostess sheet left behind.
        for (uint32_t s : AllSheets()) EXPECT_EQ(Holds(s), 0u) << protagonist << " " << s;
    }
}

// Each slot asks for the same pair, yet the count must be 1 and not 2. Otherwise one release at
// the end would leave the sheets held.
TEST_F(GolfVisit, TwoPlayersOnTheSameCharacterShareOnePairOfVoices) {
    CScenarioState::SetNamedFlag(625, 1);
    Start();  // both player slots choose character 0
    EXPECT_EQ(Holds(151), 1u);
    EXPECT_EQ(Holds(1205), 1u);
    EndGame();
    EXPECT_EQ(Holds(151), 0u);
    EXPECT_EQ(Holds(1205), 0u);
}

TEST_F(GolfVisit, TheFirstHostessFlagSetChoosesTheHostessVoices) {
    for (int32_t hostess = 0; hostess < 10; ++hostess) {
        // Flag 941 + n stands for hostess n, so hostess 3 is flag 944. Flag 950 is hostess 9, set
        // as well for the other nine to prove that the lowest flag wins.
        CScenarioState::SetNamedFlag(941 + hostess, 1);
        if (hostess < 9) CScenarioState::SetNamedFlag(950, 1);  // a later flag loses
        Start();
        for (int32_t row = 0; row < 10; ++row)
            for (uint32_t s : kGolfHostessSheets[row])
                if (row != 9 || hostess == 9) {
                    EXPECT_EQ(Holds(s), row == hostess ? 1u : 0u) << hostess << " " << s;
                }
        EndGame();
        for (uint32_t s : AllSheets()) EXPECT_EQ(Holds(s), 0u) << hostess << " " << s;
        // Both flags are cleared after each round, since a lower flag left set would win over the
        // next hostess.
        CScenarioState::SetNamedFlag(941 + hostess, 0);
        CScenarioState::SetNamedFlag(950, 0);
    }
}

TEST_F(GolfVisit, EachGameCountsUpToTenAndTheFifthSetsItsStoryFlag) {
    // A count of 3 becomes 4 without the flag, 4 becomes 5 with it, and 9 becomes 10. A count of
    // 10 stays 10, and the flag is still set by visits past the fifth.
    const struct {
        uint8_t before, after;
        bool flag;
    } cases[] = {{0, 1, false}, {3, 4, false}, {4, 5, true}, {9, 10, true}, {10, 10, true}};
    for (const auto& c : cases) {
        // Cleared for each case because the flag stays set once given, and a leftover would hide a
        // visit that fails to set it.
        CScenarioState::SetNamedFlag(968, 0);
        save.Record()[0x1204E] = c.before;
        Start();
        EXPECT_TRUE(Flag(499));
        EXPECT_TRUE(Flag(583));
        // Set by hand during the game to show that the end clears it.
        CScenarioState::SetNamedFlag(940, 1);
        EndGame();
        EXPECT_EQ(save.Record()[0x1204E], c.after) << int(c.before);
        EXPECT_EQ(Flag(968), c.flag) << int(c.before);
        EXPECT_FALSE(Flag(499));
        EXPECT_TRUE(Flag(615));
        EXPECT_FALSE(Flag(940));
    }
}

// One set of flags and the game it must lead to: the mode, the hole it starts at, the score card's
// draw handler and the partner. A false named means the name is not compared with the
// protagonist's; the row without flags is checked for an empty name instead.
struct ModeCase {
    std::vector<int32_t> flags;
    int32_t mode;
    uint32_t hole;
    mng_golf::CGolfScore::Handler card;
    int32_t partnerKind;
    bool named;  // the card carries the protagonist's name
};

// The rows with several flags fix the order of choice: 472 beats 473 and 625, and 951 with 625
// gives doubles, not the two-player game. With 1367 the mode becomes competition even after 951,
// but partner kind 7 chosen by 951 remains.
const ModeCase kModeCases[] = {
    {{}, mng_golf::kGolfModeCompetition, 1, &mng_golf::CGolfScore::DrawCompetitionCard, 0, false},
    {{471}, mng_golf::kGolfModeCompetition, 1, &mng_golf::CGolfScore::DrawCompetitionCard, 0, true},
    {{472, 473, 625}, mng_golf::kGolfModeNearestPin, 2, &mng_golf::CGolfScore::DrawChallengeCard, 0, true},
    {{473}, mng_golf::kGolfModePractice, 1, &mng_golf::CGolfScore::DrawCompetitionCard, 0, true},
    {{473, 480, 477}, mng_golf::kGolfModePractice, 4, &mng_golf::CGolfScore::DrawCompetitionCard, 0, true},
    {{939, 951}, mng_golf::kGolfModeVersus, 1, &mng_golf::CGolfScore::DrawVersusCard, 0, true},
    {{951, 625}, mng_golf::kGolfModeDoubles, 1, &mng_golf::CGolfScore::DrawDoublesCard, 7, false},
    {{625}, mng_golf::kGolfModeTwoPlayer, 1, &mng_golf::CGolfScore::DrawTwoPlayerCard, 0, true},
    // The story's challenges decide the game whatever flag chose the mode.
    {{472, 1367}, mng_golf::kGolfModeCompetition, 1, &mng_golf::CGolfScore::DrawCompetitionCard, 0, true},
    {{951, 1367}, mng_golf::kGolfModeCompetition, 1, &mng_golf::CGolfScore::DrawCompetitionCard, 7, false},
    {{471, 1368}, mng_golf::kGolfModeNearestPin, 2, &mng_golf::CGolfScore::DrawChallengeCard, 0, true},
};

TEST_F(GolfVisit, TheModeFlagsChooseTheGameInTheirOrderAndTheStoryChallengesOverrideIt) {
    WithAmbience();
    // A protagonist other than 0, so that a name taken from the wrong index would show.
    ProtagonistStandIn = 1;
    for (const ModeCase& c : kModeCases) {
        // Flags from the previous row have to go first: a leftover 471 or 472 would decide the
        // mode in place of this row's flag.
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        for (int32_t n : c.flags) CScenarioState::SetNamedFlag(n, 1);
        Start();
        RunSetUp();
        const CGolfManager& m = *action->m_manager;
        ASSERT_FALSE(InSetUp()) << c.flags.size();
        EXPECT_EQ(m.m_mode, c.mode) << c.flags[0];
        EXPECT_EQ(m.m_play->m_mode, c.mode);
        EXPECT_EQ(m.m_hole, c.hole) << c.mode;
        EXPECT_EQ(m.m_partnerKind, c.partnerKind) << c.mode;
        // Player 1's turn takes the saved equipment levels unless the players chose their characters.
        if (!Flag(625)) { EXPECT_EQ(m.m_play->m_clubLevel, mng_golf::GolfCheckedLevel(mng_golf::GetGolfSaveBlock().ClubLevel())) << c.mode; }
        const bool story = Flag(1367) || Flag(1368);
        // Flag 1394 has to follow the two story challenges exactly, so it is checked as clear in
        // the other rows too.
        EXPECT_EQ(Flag(1394), story) << c.mode;
        EXPECT_EQ(m.m_score->m_drawHandler, c.card) << c.mode;
        if (c.named) {
            EXPECT_STREQ(m.m_score->m_playerName, ProtagonistNameTexts[1]) << c.mode;
        }
        if (c.flags.empty()) {
            EXPECT_STREQ(m.m_score->m_playerName, "");
        }
        // The two-player game stops to ask for the players and has a second golfer; the other
        // modes go straight on to the next hole.
        if (c.mode == mng_golf::kGolfModeTwoPlayer) {
            EXPECT_EQ(m.m_updateHandler, &CGolfManager::UpdateAskPlayers);
            EXPECT_NE(m.m_play->m_golfer2, nullptr);
        } else {
            EXPECT_EQ(m.m_updateHandler, &CGolfManager::UpdateNextHole) << c.mode;
        }
        EXPECT_TRUE(snd_stream::IsStopping(m.m_ambience)) << "the set-up's ambience fades out";
        EndGame();
        StreamFrames(40);  // the ambience's port is free again for the next game
    }
}

TEST_F(GolfVisit, TheStoryCompanionJoinsWhileTheStalkerManagerRunsAndHisFlagIsSet) {
    WithAmbience();
    struct Case {
        const char* what;
        bool stalkerManager;
        bool companionFlag;
        std::vector<int32_t> flags;
        int32_t partnerKind;
        uint32_t besidePlayer;  // the play object's partner model: 5 the companion, 7 the hostess, 0 none
    } cases[] = {
        {"both", true, true, {}, mng_golf::kGolfPartnerMission, 5},
        {"no companion flag", true, false, {}, 0, 0},
        {"no stalker manager", false, true, {}, 0, 0},
        // The companion joins after the doubles hostess was chosen, and the manager's partner kind is his;
        // the hostess is built after him and is the one who walks beside the player.
        {"both, doubles", true, true, {951}, mng_golf::kGolfPartnerMission, 7},
    };
    for (const Case& c : cases) {
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        for (int32_t n : c.flags) CScenarioState::SetNamedFlag(n, 1);
        CScenarioState::SetNamedFlag(14, c.companionFlag ? 1 : 0);
        // The stalker manager must exist before the game starts, since the set-up looks for it.
        // Null stands for its absence and is the expected value in that case.
        CActionBase* stalkers = c.stalkerManager ? CreateAction(mng_golf::kGolfStalkerManagerActionId, nullptr) : nullptr;
        if (c.stalkerManager) { ASSERT_NE(stalkers, nullptr) << c.what; }
        Start();
        RunSetUp();
        ASSERT_FALSE(InSetUp()) << c.what;
        EXPECT_EQ(action->m_manager->m_partnerKind, c.partnerKind) << c.what;
        // The manager and the round each keep a partner kind, and they can differ: in the last
        // case the manager holds the companion's while the round holds 7, the hostess built after
        // him.
        EXPECT_EQ(action->m_manager->m_play->m_partnerKind, c.besidePlayer) << c.what;
        EXPECT_EQ(action->m_manager->m_play->m_partnerHuman != nullptr, c.besidePlayer != 0) << c.what;
        EndGame();
        // Removed after the game, because the case without a stalker manager would otherwise find
        // the previous one.
        if (stalkers != nullptr) stalkers->DestroyNow();
        StreamFrames(40);
    }
}

// String table 14 as the database holds it: row 1's column 142 is the doubles title's template.
class GolfDoublesVisit : public GolfVisit {
protected:
    void SetUp() override {
        GolfVisit::SetUp();
        // A failed assertion in the base class leaves only the base's SetUp, so it has to be asked
        // for here before going on with a half-made fixture.
        if (HasFatalFailure()) return;
        zelk_test::DbFileWriter w;
        zelk_test::DbTableSpec t;
        t.row_count = 2;
        t.strings = {"", "${name1} & ${name2}"};
        // Columns are found by position, so all of them up to and including 142 must exist, 143 in
        // total. Each cell is an index into the strings: 1, the template, in row 1 of the title
        // column, and 0, the empty string, elsewhere.
        for (int32_t column = 0; column <= mng_golf::kGolfDoublesTitleColumn; ++column) {
            zelk_test::DbColumnMajor cells;
            cells.code = kDbColU32;
            cells.cells = zelk_test::db_cells<uint32_t>({0, column == mng_golf::kGolfDoublesTitleColumn ? 1u : 0u});
            t.columns.push_back(cells);
        }
        w.set_root(w.add_table(t));
        char path[260];
        DbTablePath(path, 14);
        // The archive is mounted at the database's own path, so the member's name is what follows
        // that prefix.
        const std::string member = std::string(path).substr(std::strlen("data/db.vosk/"));
        // Kept in a member and not a local, because the archive is mounted on these bytes in
        // memory and they must last until TearDown unmounts it.
        pack = zelk_test::write_par({{member, w.bytes}});
        archive = vqd::archive_mount("data/db.vosk", pack.data(), pack.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(archive, 0u);
        auto* db = static_cast<CActionDB*>(CreateAction(kActionIdDb, nullptr));
        ASSERT_NE(db, nullptr);
        db->Resize(kDbTableCount);
        DbRequestTable(14, vqd::cfunctor_function(), nullptr, vqd::eHEAP_CATEGORY_INSTANCE);
        // The table loads over several frames. The limit turns a load that never finishes into a
        // failure of the assertion below, not an endless loop.
        for (int32_t i = 0; i < 600 && !DbIsTableLoaded(14); ++i) Step();
        ASSERT_STREQ(GetStrTbl14Text(1, mng_golf::kGolfDoublesTitleColumn), "${name1} & ${name2}");
    }
    void TearDown() override {
        // Zero means that SetUp stopped before the mount, and then there is nothing to undo.
        if (archive != 0) vqd::archive_unmount(archive);
        GolfVisit::TearDown();
    }
    std::string pack;
    uint32_t archive = 0;
};

TEST_F(GolfDoublesVisit, TheDoublesCardIsTitledWithBothNamesAndTheChosenHostessPartnersTheProtagonist) {
    WithAmbience();
    ProtagonistStandIn = 2;
    // Flag 943 gives hostess 943 - 941 = 2 with her built-in name, and 948 gives hostess 7, whose
    // name comes from the training game's entry 7 - 7 = 0. With no flag the index stays 0 and a
    // partner is still built, but the title ends after the separator with an empty name.
    struct Case {
        int32_t hostessFlag;  // 0: none
        int32_t hostess;
        std::string title;
    } cases[] = {
        {943, 2, std::string(ProtagonistNameTexts[2]) + " & " + mng_golf::GolfHostessName(2)},
        // A hostess the player raised and named in the cabaret-training game goes by that name.
        {948, 7, std::string(ProtagonistNameTexts[2]) + " & Sakura"},
        {0, 0, std::string(ProtagonistNameTexts[2]) + " & "},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the name set here ends with it.
        zelk_test::CabaikuNameScope names;
        names.Set(0, "Sakura");
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::SetNamedFlag(951, 1);
        if (c.hostessFlag != 0) CScenarioState::SetNamedFlag(c.hostessFlag, 1);
        Start();
        RunSetUp();
        ASSERT_FALSE(InSetUp());
        const CGolfManager& m = *action->m_manager;
        EXPECT_EQ(m.m_mode, mng_golf::kGolfModeDoubles);
        EXPECT_EQ(m.m_partnerKind, mng_golf::kGolfPartnerHostess);
        EXPECT_EQ(int32_t(m.m_play->m_hostessIndex), c.hostess) << c.hostessFlag;
        EXPECT_NE(m.m_play->m_partnerHuman, nullptr) << c.hostessFlag;
        EXPECT_EQ(m.m_play->m_partnerCharacter, c.hostess) << c.hostessFlag;
        EXPECT_EQ(std::string(m.m_score->m_playerName), c.title) << c.hostessFlag;
        EndGame();
        StreamFrames(40);
    }
}

TEST_F(GolfVisit, WithoutAPlayingAmbienceTheSetUpWaitsAndTheScreenStaysCleared) {
    Start();  // the stream system has no port: the ambience cannot start
    RunSetUp(120);
    // After 120 frames the manager is still in SelectMode. The player must be able to pause during
    // such a wait, hence the check of the pause answer.
    EXPECT_EQ(action->m_manager->m_updateHandler, &CGolfManager::SelectMode);
    EXPECT_EQ(action->m_manager->m_drawHandler, &CGolfManager::DrawBlank);
    EXPECT_EQ(action->QueryPauseMode(), mng_golf::kGolfPauseAllowed);
    EndGame();
}

TEST_F(GolfVisit, TheSetUpWaitsForEveryLayoutToBeBuilt) {
    WithAmbience();
    // Released before the new set is made: the assignment alone would build the new one while the
    // old still stands and destroy the old one afterwards.
    projects.reset();
    projects = std::make_unique<zelk_test::CseProjects>(std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{
        {mng_golf::kGolfPlayLayout, zelk_test::simple_csb(4)}, {mng_golf::kGolfScoreLayout, zelk_test::simple_csb(4)}});
    // The ambience is available and two of the three layouts load, so the absent window layout is
    // the one thing that holds the set-up.
    Start();
    RunSetUp(120);
    EXPECT_EQ(action->m_manager->m_updateHandler, &CGolfManager::SelectMode);
    EndGame();
}

// An over-long protagonist name reaches the round cut: the name buffers keep 271 characters, the doubles
// title made from it as well, and the score card's player name 259.
TEST_F(GolfDoublesVisit, AnOverLongNameIsCutToTheNameBuffersAndTheScoreCardsName) {
    WithAmbience();
    ProtagonistStandIn = 2;
    const std::string longName(400, 'p');
    const char* savedName = ProtagonistNameTexts[2];
    // The table now points into longName, a local string, so the saved pointer has to be put back
    // before the function returns.
    ProtagonistNameTexts[2] = longName.c_str();
    const struct {
        int32_t flag;
        int32_t mode;
    } cases[] = {{473, mng_golf::kGolfModePractice}, {951, mng_golf::kGolfModeDoubles}};
    for (const auto& c : cases) {
        for (int32_t n : kFlagsUsed) CScenarioState::SetNamedFlag(n, 0);
        CScenarioState::SetNamedFlag(c.flag, 1);
        Start();
        RunSetUp();
        ASSERT_FALSE(InSetUp()) << c.flag;
        const CGolfManager& m = *action->m_manager;
        EXPECT_EQ(m.m_mode, c.mode);
        EXPECT_EQ(std::string(m.m_name1), std::string(mng_golf::kGolfNameBytes - 1, 'p')) << c.flag;
        // In doubles the title begins with the protagonist's name, which fills the buffer by
        // itself: the separator and the hostess's name fall off, and the card shows 259 letters p
        // in both modes.
        EXPECT_EQ(std::string(m.m_score->m_playerName), std::string(259, 'p')) << c.flag;
        EndGame();
        StreamFrames(40);
    }
    ProtagonistNameTexts[2] = savedName;
}

TEST(GolfNames, NamesAndTitlesAreCutToTheirBuffers) {
    const std::string longName(400, 'a');
    char buffer[mng_golf::kGolfNameBytes];
    // The size passed includes the terminating zero, so at most kGolfNameBytes - 1 characters of
    // the 400 are kept.
    mng_golf::CopyGolfName(buffer, sizeof(buffer), longName.c_str());
    EXPECT_EQ(std::strlen(buffer), size_t(mng_golf::kGolfNameBytes - 1));
    mng_golf::CGolfScore score(nullptr);
    score.SetPlayerName(longName.c_str());
    EXPECT_EQ(std::strlen(score.m_playerName), 259u);
    // A null name must empty the card's name, not leave the long one from before.
    score.SetPlayerName(nullptr);
    EXPECT_STREQ(score.m_playerName, "");
}

TEST(GolfNames, TheRaisedHostessesAreNamedAsInTheCabaretTrainingGame) {
    // An index below the range gives an empty string and not null, so callers can print the result
    // without a check.
    EXPECT_STREQ(mng_golf::GolfHostessName(-1), "");
    EXPECT_STRNE(mng_golf::GolfHostessName(0), "");
    for (int32_t hostess = 7; hostess < 10; ++hostess) {
        // Hostesses 7, 8 and 9 are entries 0, 1 and 2 of the training game. An entry without a
        // name reads as null there and as an empty string here.
        const char* own = GetCabaikuGirlName(uint32_t(hostess - 7));
        EXPECT_STREQ(mng_golf::GolfHostessName(hostess), own != nullptr ? own : "") << hostess;
    }
}

}  // namespace
