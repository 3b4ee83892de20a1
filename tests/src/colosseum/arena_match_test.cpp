/*
 * Checks what surrounds an arena match: the bonus tally, the crowd's cue sheet, the announcer's
 * lines, the versus caption and the extra challenge HUD with its counter and timer. The tournament
 * kind, the opponents, the story flags and the fame are shared state that the tested actions read,
 * so a test sets them before it creates an action or asks it to choose. Layouts arrive through
 * CseProjects::Pump and are built by a later Update, while tables and pictures are delivered by
 * hand. The tests then make the calls of a match themselves and compare the sheets played, the
 * objects shown or the texts printed.
 */
#include "src/colosseum/arena_match.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/text_encoding.h"
#include "src/action/action_manager.h"
#include "src/colosseum/arena_actions.h"
#include "src/colosseum/arena_rating_hud.h"
#include "src/file/file_texture.h"
#include "src/hud/hud_timer.h"
#include "platform/sound/control.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/snd_sys_port/sheet_table.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/colosseum/arena_fixture.h"
#include "src/cse/font.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"
#include "tests/support/fighter_slots.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/sound_data_writer.h"
#include "tests/support/tougijyo_writer.h"

namespace {

// Each test starts with kind 1, an empty bonus tally and the fighters 7, 12 and 30 as opponents of
// rounds 0, 1 and 2. Tests that need another kind or other opponents overwrite these values first.
class ArenaMatch : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        g_pActionManager = &manager;
        ClearArenaBonus();
        ArenaModeActive = 1;
        ArenaTournamentKind = 1;
        const uint8_t ids[3] = {7, 12, 30};
        SetArenaOpponents(ids);
    }
    // The actions are destroyed while the global manager and the test's save data are still in
    // place; the base class puts the saved state back last.
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
        ClearArenaBonus();
        ArenaTest::TearDown();
    }
    template <class T>
    T* Create(int32_t id) {
        // The cast gives null when the id yields no action or one of another type, which is what
        // the tests' null checks catch.
        return dynamic_cast<T*>(CreateAction(id, nullptr));
    }
    static std::vector<int32_t> Played(const CActionColosseumSE& se) {
        // Copies only the first playedCount entries, the sheets played so far in their order.
        return std::vector<int32_t>(se.played, se.played + se.playedCount);
    }
    CActionManager manager;
};

// ---------------------------------------------------------------------------------------------- bonus

TEST_F(ArenaMatch, BonusMoneyFollowsTheKindAndThePrizeClass) {
    struct Case {
        int32_t kind, prizeClass, want;
    } cases[] = {
        {0, 0, 4000}, {0, 6, 500}, {1, 3, 0},  {2, 5, 300},  {3, 0, 5000}, {3, 6, 300}, {4, 1, 1500},
        {5, 0, -500}, {6, 2, -1000},
        {0, 9, 0}, {0, -1, 0},  // a class outside 0-6 adds nothing rather than reading past the table
    };
    for (const Case& c : cases) {
        // Clearing before each case keeps the expected count at 1. The count goes up even when no
        // money is paid: class 9 adds 0 but is still counted as one event of its kind.
        ClearArenaBonus();
        EXPECT_EQ(AddArenaBonus(c.kind, c.prizeClass), c.want) << c.kind << " " << c.prizeClass;
        EXPECT_EQ(ArenaBonusCount[c.kind], 1) << c.kind;
    }
    // Valid kinds are 0 to 6, so 7 and -1 are the nearest values outside on either side.
    EXPECT_EQ(AddArenaBonus(7, 0), 0);  // no such kind: nothing counted anywhere
    EXPECT_EQ(AddArenaBonus(-1, 0), 0);
}

TEST_F(ArenaMatch, BonusCountsSaturateAndSumsStayWithinTheLimit) {
    // 256 bonuses of 4000 would make 1024000, so the sum stops at 999999. The count stops at 255,
    // where a byte that went on counting would wrap to 0.
    for (int32_t i = 0; i < 256; ++i) AddArenaBonus(0, 0);
    EXPECT_EQ(ArenaBonusCount[0], 255);
    EXPECT_EQ(ArenaBonusSum[0], 999999);
    // Kind 6 takes money away, so this run reaches the same limit on the negative side.
    for (int32_t i = 0; i < 1200; ++i) AddArenaBonus(6, 0);
    EXPECT_EQ(ArenaBonusSum[6], -999999);
    ArenaTournamentKind = 13;  // a fighter-training match counts nothing
    EXPECT_EQ(AddArenaBonus(2, 0), 0);
    EXPECT_EQ(ArenaBonusCount[2], 0);
}

TEST_F(ArenaMatch, RatingNoticesAreBonusEventsAtTheRoundsPrizeClass) {
    // Round 0 gets prize class 6, and notice 0 is booked as a bonus of kind 0, which pays 500 in
    // that class.
    SetArenaRoundPrizeClass(0, 6);
    g_ArenaGlobals.arenaRound = 0;
    SendArenaNotice(0);
    EXPECT_EQ(ArenaBonusSum[0], 500);
    EXPECT_EQ(GetArenaType(), 1);
    auto* managerAction = Create<CActionColosseumManager>(kColosseumManagerActionId);
    ASSERT_NE(managerAction, nullptr);
    EXPECT_EQ(ArenaBonusSum[0], 0);  // every manager starts a fresh tally
}

// The manager holds the crowd's cue sheet in the sound layer from its load to its release, once however
// often it is asked, and gives it back when it goes. The started sound core holds its loads back, so that
// the requests it holds for the sheet can be read.
TEST_F(ArenaMatch, TheManagerHoldsTheCrowdSheetInTheSoundLayerUntilReleasedOrDestroyed) {
    // A failed ASSERT leaves the test body at once, so the sound layer is taken down in a
    // destructor, which runs on that path too.
    struct SoundScope {
        ~SoundScope() {
            snd_cue::ResetDeferredQueue();
            ShutdownSoundMemory();
            snd_cue::ClearSheetTable();
            snd_cue::Core().initialised = 0;
            plat::sound::control().reset();
        }
    } sound;
    plat::sound::control().reset();
    ASSERT_NE(StartUpSoundCore(), 0);
    const std::string bytes = zelk_test::write_sound_def({{kArenaAnnouncerSheet, "arena_crowd"}});
    // The bytes are copied into 32-bit words to give the table their alignment. The word count is
    // rounded up, so 10 bytes would take (10 + 3) / 4 = 3 words, while the install call is given
    // the exact byte count.
    std::vector<uint32_t> table((bytes.size() + 3) / 4, 0);
    std::memcpy(table.data(), bytes.data(), bytes.size());
    ASSERT_EQ(snd_cue::InstallSheetTable(table.data(), uint32_t(bytes.size())), 1);
    snd_cue::SetDeferredLoading(1);
    // Returns the number of requests held for the crowd sheet, or 0 when the queue has no entry
    // for it.
    const auto requests = [] {
        for (int32_t i = 0; i < snd_cue::GetDeferredCount(); ++i)
            if (snd_cue::GetDeferredEntries()[i].sheetId == kArenaAnnouncerSheet) return snd_cue::GetDeferredEntries()[i].count;
        return uint32_t(0);
    };
    auto* managerAction = Create<CActionColosseumManager>(kColosseumManagerActionId);
    ASSERT_NE(managerAction, nullptr);
    EXPECT_EQ(requests(), 0u);
    managerAction->LoadArenaSheet();
    // The second load must add no request; if it did, the single release below would leave one
    // behind.
    managerAction->LoadArenaSheet();
    EXPECT_EQ(requests(), 1u);
    managerAction->ReleaseArenaSheet();
    EXPECT_EQ(requests(), 0u) << "one release gives back the one load";
    managerAction->LoadArenaSheet();
    ASSERT_EQ(requests(), 1u);
    // The action is gone only after the queue is flushed. The lookup that follows confirms this
    // before the count is read, so the 0 is the work of the manager's destruction.
    manager.DestroyAction(managerAction);
    manager.FlushDestroyQueue();
    ASSERT_EQ(GetActionById(kColosseumManagerActionId), nullptr);
    EXPECT_EQ(requests(), 0u) << "given back with the manager";
}

// ------------------------------------------------------------------------------------------- announcer

// The match opening's action (id 190) owns its layout and builds its objects hidden and held once the file
// has loaded; it never shows them itself.
TEST_F(ArenaMatch, TheStartActionBuildsItsOpeningLayoutHidden) {
    zelk_test::CseProjects projects({{"pjs_tougijyou_start", zelk_test::simple_csb(3)}});
    auto* start = Create<CActionColosseumStart>(kColosseumStartActionId);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(start->layout, nullptr);
    start->Update();  // the file has not arrived yet
    EXPECT_FALSE(start->layout->IsBuilt());
    zelk_test::CseProjects::Pump();
    // Several updates run after the file's arrival, so the check covers the frames after the build
    // as well: none of them may show an object.
    for (int32_t frame = 0; frame < 3; ++frame) start->Update();
    ASSERT_TRUE(start->layout->IsBuilt());
    for (int32_t n = 0; n < 3; ++n) {
        ASSERT_NE(start->layout->GetObj(n), nullptr) << n;
        EXPECT_TRUE(start->layout->GetObj(n)->IsHidden()) << n;
    }
    start->CreateDrawNode();
    int32_t nodes = 0;
    for (otl::link<CDrawBase>* l = start->DrawList().next_link(); l != nullptr && l->owner() != nullptr; l = l->next_link()) {
        ++nodes;
        EXPECT_EQ(l->owner()->GetPassMask(), 0x400000u);
        EXPECT_EQ(l->owner()->GetVisible(), nullptr);
    }
    EXPECT_EQ(nodes, 1);
}

TEST_F(ArenaMatch, AFirstRoundAnnouncesThePlayerTheFixedLineTheOpponentAndTheClosing) {
    ProtagonistStandIn = 1;
    auto* se = Create<CActionColosseumSE>(kColosseumSEActionId);
    auto* caption = Create<CActionTougijyoCaption>(kTougijyoCaptionActionId);
    ASSERT_NE(se, nullptr);
    ASSERT_NE(caption, nullptr);
    // The sheets are chosen for round 0 before the first line is announced. Fighter 7 is that
    // round's opponent, and no final line is chosen for it.
    se->LoadSheets(0);
    EXPECT_EQ(se->introSheet, 749);  // fame level 0
    EXPECT_EQ(se->opponentSheet, 801);  // fighter 7
    EXPECT_EQ(se->finalSheet, kArenaNoSheet);
    EXPECT_TRUE(se->AreSheetsReady());
    se->AnnounceStep();  // call 0
    EXPECT_EQ(se->announceStep, 1);
    EXPECT_EQ(caption->textsPending, 1);  // the player's side came in
    // After two calls the caption has the opponent's row 7 and its sides timer runs. The third
    // call must add no line, which the list of played sheets confirms at the end.
    se->AnnounceOpponent();
    se->AnnounceOpponent();
    EXPECT_EQ(caption->opponentRow, 7);
    EXPECT_EQ(caption->sidesTimerOn, 1);
    se->AnnounceOpponent();  // nothing further
    // These three steps add only the closing line, 1506, so four sheets are played in all.
    for (int32_t call = 1; call <= 3; ++call) se->AnnounceStep();
    EXPECT_EQ(Played(*se), (std::vector<int32_t>{749, 747, 801, 1506}));
}

TEST_F(ArenaMatch, ALateRoundOrATitleMatchOpensWithTheFinalLine) {
    for (int32_t title = 0; title < 2; ++title) {
        // The first pass is round 2 of kind 2 with flag 838 set; the second is the title match,
        // kind 0, with that flag cleared. Both must have a final line.
        ArenaTournamentKind = title != 0 ? 0 : 2;
        if (title == 0) Flag(838);
        else CScenarioState::SetNamedFlag(838, 0);
        auto* se = Create<CActionColosseumSE>(kColosseumSEActionId);
        ASSERT_NE(se, nullptr);
        se->LoadSheets(2);
        ASSERT_NE(se->finalSheet, kArenaNoSheet) << title;
        // The number is taken from the action itself, since the test only requires that the chosen
        // sheet is the one played first.
        const int32_t finalSheet = se->finalSheet;
        // The final line takes step 0 and moves the others back by one: the player's side comes at
        // step 1 and the closing line at step 4, where a first round has them at 0 and 3.
        se->AnnounceStep();  // 0: the final line
        se->AnnounceStep();  // 1: the player's side
        se->AnnounceOpponent();
        se->AnnounceOpponent();
        se->AnnounceStep();
        se->AnnounceStep();
        se->AnnounceStep();  // 4: the closing line
        const std::vector<int32_t> played = Played(*se);
        ASSERT_EQ(played.size(), 5u) << title;
        EXPECT_EQ(played[0], finalSheet);
        EXPECT_EQ(played[2], 747);
        EXPECT_EQ(played[3], ChooseArenaOpponentSheet(2));
        EXPECT_EQ(played[4], 1506);
        // The next pass needs a new action, created after the kind has changed.
        se->DestroyNow();
    }
}

TEST_F(ArenaMatch, ThePlayerSideSheetFollowsProtagonistTagAndFame) {
    // In the tag kinds 4 and 5, protagonists 0 and 1 get 821 and 822. In kind 1 the fame decides
    // for protagonist 1, and its bound is inclusive: 300000 gives 1496, while 299999 still gives
    // 1504.
    struct Case {
        int32_t protagonist, kind;
        uint32_t fame;
        int32_t want;
    } cases[] = {{0, 4, 0, 821}, {0, 1, 0, 1505}, {1, 5, 0, 822}, {1, 1, 300000, 1496}, {1, 1, 299999, 1504}, {2, 3, 10000, 1497}};
    for (const Case& c : cases) {
        ProtagonistStandIn = c.protagonist;
        ArenaTournamentKind = c.kind;
        SetArenaFame(c.fame);
        EXPECT_EQ(ChooseArenaPlayerSideSheet(), c.want) << c.protagonist << " " << c.kind << " " << c.fame;
    }
    // A training match with no trained style names no line; a style picks from its own sheets.
    ArenaTournamentKind = 14;
    ProtagonistStandIn = 1;
    EXPECT_EQ(ChooseArenaPlayerSideSheet(), kArenaNoSheet);
    Flag(882);
    // The test accepts any of the four sheets from 788 to 791 and does not fix which one is
    // chosen.
    const int32_t s = ChooseArenaPlayerSideSheet();
    EXPECT_TRUE(s >= 788 && s <= 791) << s;
}

TEST_F(ArenaMatch, OpponentIdsOutsideTheirTablesNameNoLine) {
    // One id for each round: 50 is just past the last single fighter, 200 lies far outside and 3
    // is valid. An id outside gives kArenaNoSheet and is not used as an index.
    const uint8_t bad[3] = {50, 200, 3};
    SetArenaOpponents(bad);
    EXPECT_EQ(ChooseArenaOpponentSheet(0), kArenaNoSheet);
    EXPECT_EQ(ChooseArenaOpponentSheet(2), 752);
    // In a tag kind the same ids count pairs, so id 3 now gives 838 where the single fighters gave
    // 752.
    ArenaTournamentKind = 4;
    EXPECT_EQ(ChooseArenaOpponentSheet(2), 838);  // pair 3
    EXPECT_EQ(ChooseArenaOpponentSheet(1), kArenaNoSheet);
}

// --------------------------------------------------------------------------------------------- caption

TEST_F(ArenaMatch, CaptionPicturesFollowKindRoundAndOpponents) {
    // Kinds 0, 13 and 27 go to round 2 whatever round is asked for, while kinds 28 and 3 keep the
    // round they are given. The title picture goes with round 2: kind 3 has it there but not in
    // round 0.
    struct Case {
        int32_t kind, round, wantRound;
        bool title;
    } cases[] = {{0, 0, 2, true}, {13, 1, 2, true}, {27, 0, 2, true}, {28, 1, 1, false}, {3, 2, 2, true}, {3, 0, 0, false}};
    for (const Case& c : cases) {
        ArenaTournamentKind = c.kind;
        auto* caption = Create<CActionTougijyoCaption>(kTougijyoCaptionActionId);
        ASSERT_NE(caption, nullptr);
        caption->Setup(c.round);
        EXPECT_EQ(caption->round, c.wantRound) << c.kind;
        EXPECT_EQ(caption->titlePicture != nullptr, c.title) << c.kind;
        caption->DestroyNow();
    }
    ArenaTournamentKind = 4;
    const uint8_t pairs[3] = {4, 0, 0};  // pair 4 is fighters 50 and 51
    SetArenaOpponents(pairs);
    SetArenaTagPartner(49);
    auto* caption = Create<CActionTougijyoCaption>(kTougijyoCaptionActionId);
    caption->Setup(0);
    ASSERT_NE(caption->opponentTagPicture1, nullptr);
    // The number in the file name is not the fighter's id: 50 and 51 read fighter56 and fighter57,
    // while partner 49 reads fighter50.
    EXPECT_NE(std::strstr(caption->opponentTagPicture1->path, "fighter56.dds"), nullptr) << caption->opponentTagPicture1->path;
    EXPECT_NE(std::strstr(caption->opponentTagPicture2->path, "fighter57.dds"), nullptr);
    EXPECT_NE(std::strstr(caption->partnerPicture->path, "fighter50.dds"), nullptr);
    // A tag match loads the two pictures of the pair and leaves the single opponent's picture
    // null.
    EXPECT_EQ(caption->opponentPicture, nullptr);
}

TEST_F(ArenaMatch, FlagPicturesComeFromTheNationalityCode) {
    char path[kCaptionPathChars];
    char fullWidth[8] = {};
    // The Shift-JIS bytes are converted to UTF-8 first, and the result must lead to the same
    // picture as the plain question mark.
    vqd::sjis_to_utf8(fullWidth, int(sizeof fullWidth), "\x81\x48");
    // Letters are lowered for the file name, so JPN reads the picture ending in jpn. A code with a
    // slash, an empty or null one and one of 36 letters are refused; the long one is not cut to
    // fit.
    struct Case {
        const char* code;
        bool ok;
        const char* want;
    } cases[] = {
        {"?", true, "data/tougijyo/2d_mn_flag_movie_que.dds"},
        {fullWidth, true, "data/tougijyo/2d_mn_flag_movie_que.dds"},
        {"JPN", true, "data/tougijyo/2d_mn_flag_movie_jpn.dds"},
        {"../x", false, ""},
        {"a/b", false, ""},
        {"", false, ""},
        {nullptr, false, ""},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ", false, ""},
    };
    for (const Case& c : cases) {
        // A refused code must leave an empty path. The cases share one buffer, so a path left over
        // from the case before would fail the comparison. The message guards against the null
        // code, which must not be streamed.
        EXPECT_EQ(ArenaFlagPicturePath(path, sizeof path, c.code), c.ok) << (c.code ? c.code : "null");
        EXPECT_STREQ(path, c.want);
    }
    const char code[] = "USA";
    ArenaFlagPicturePath(path, sizeof path, code);
    EXPECT_STREQ(code, "USA");  // the table's text is not lowered in place
}

TEST_F(ArenaMatch, TheCaptionSequencerShowsTitleAndOutroByStep) {
    zelk_test::CseProjects projects({{"pjs_t_vs", zelk_test::simple_csb(kCaptionLayoutObjects, 3, 4)}});
    ArenaTournamentKind = 0;  // the title match: the final's sequence
    auto* caption = Create<CActionTougijyoCaption>(kTougijyoCaptionActionId);
    ASSERT_NE(caption, nullptr);
    zelk_test::CseProjects::Pump();
    // The pump delivers the layout and this Update builds it, with objects 11 and 16 hidden until
    // a step shows them.
    caption->Update();
    ASSERT_TRUE(caption->IsLayoutBuilt());
    EXPECT_TRUE(caption->Object(11)->IsHidden());
    EXPECT_TRUE(caption->Object(16)->IsHidden());
    // The step number is a global that goes up with each StepArenaCaption while a caption exists,
    // so the sequence is set to its start here.
    ArenaCaptionStep = 0;
    StepArenaCaption();  // 0: the title
    EXPECT_FALSE(caption->Object(16)->IsHidden());
    EXPECT_TRUE(caption->Object(0)->IsHidden());
    StepArenaCaption();  // 1: the base objects, the title leaves
    EXPECT_FALSE(caption->Object(0)->IsHidden());
    EXPECT_EQ(caption->Object(16)->m_animId, 2);
    // Steps 2 and 3 must leave the outro idle; it starts at step 4 and not before.
    StepArenaCaption();
    StepArenaCaption();
    EXPECT_EQ(caption->outroState, CActionTougijyoCaption::kIdle);
    StepArenaCaption();  // 4: the outro
    EXPECT_EQ(caption->outroState, CActionTougijyoCaption::kOutroPlaying);
    EXPECT_EQ(ArenaCaptionStep, 5);
    caption->DestroyNow();
    StepArenaCaption();  // no caption: nothing, not even the count
    EXPECT_EQ(ArenaCaptionStep, 5);
}

TEST_F(ArenaMatch, TheCaptionWaitsForItsTablesAndPictures) {
    zelk_test::CseProjects projects({{"pjs_t_vs", zelk_test::simple_csb(kCaptionLayoutObjects, 3, 4)}});
    auto* caption = Create<CActionTougijyoCaption>(kTougijyoCaptionActionId);
    caption->Setup(0);
    zelk_test::CseProjects::Pump();
    for (int32_t i = 0; i < 5; ++i) caption->Update();
    EXPECT_TRUE(caption->IsLayoutBuilt());
    EXPECT_EQ(caption->picturesBound, 0);  // no table and no picture loads here
    EXPECT_EQ(caption->opponentFlag, nullptr);
    // The timer is switched on by hand. Its frame count stays at 0, so the time for showing the
    // sides does not run down while their pictures are still missing.
    caption->sidesTimerOn = 1;
    caption->Update();
    EXPECT_EQ(caption->sidesFrames, 0);  // held before the sides timer
}

// ---------------------------------------------------------------------------------------- extra HUD

TEST_F(ArenaMatch, TheExtraChallengeLevelComesFromItsFlags) {
    // Level 4 is the border between two forms of the HUD: from 4 up it is timed and has the timer
    // layout, below 4 it has the counter layout. The play timer itself exists in both.
    struct Case {
        std::vector<int32_t> flags;
        int32_t level;
    } cases[] = {{{}, 0}, {{1259}, 4}, {{1039}, 2}, {{1044, 1256}, 1}, {{1262}, 7}};
    for (const Case& c : cases) {
        // The flags are set before the HUD is created, because the level is checked without an
        // Update in between. They are cleared after the case so that the next one does not inherit
        // them.
        for (int32_t n : c.flags) Flag(n);
        auto* hud = Create<CActionColosseumExtra>(kColosseumExtraActionId);
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->level, c.level);
        EXPECT_EQ(hud->timed, c.level >= 4 ? 1 : 0);
        EXPECT_EQ(hud->timerLayout != nullptr, c.level >= 4);
        EXPECT_EQ(hud->counterLayout != nullptr, c.level < 4);
        ASSERT_NE(hud->timer, nullptr);
        hud->DestroyNow();
        EXPECT_EQ(GetActionById(kPlayTimerActionId), nullptr);  // the timer goes with it
        for (int32_t n : c.flags) CScenarioState::SetNamedFlag(n, 0);
    }
}

TEST_F(ArenaMatch, TheKillCounterShowsItsDigitsAndHidesInPause) {
    zelk_test::CseProjects projects({{"pjs_kill_counter", zelk_test::simple_csb(2, 4, 4)}});
    auto* hud = Create<CActionColosseumExtra>(kColosseumExtraActionId);
    zelk_test::CseProjects::Pump();
    hud->Update();
    ASSERT_EQ(hud->counterBuilt, 1);
    hud->Start();
    ASSERT_NE(hud->timer, nullptr);
    EXPECT_EQ(hud->timer->m_state, CActionTimer::kRunning);
    // One digit is shown for each place the count needs, so 9 shows one and 999 shows three. A
    // count of 100000 is cut to 99999 in kills itself, not just on screen, and shows five.
    struct Case {
        int32_t kills, shown;
    } cases[] = {{9, 1}, {10, 2}, {999, 3}, {100000, 5}};
    for (const Case& c : cases) {
        hud->kills = c.kills;
        hud->Update();
        int32_t shown = 0;
        for (CSEObj* d : hud->digits) shown += d->IsHidden() ? 0 : 1;
        EXPECT_EQ(shown, c.shown) << c.kills;
    }
    EXPECT_EQ(hud->kills, 99999);
    // Game mode 3 hides the digits at the next Update, and leaving it shows them again without
    // another Start.
    manager.m_gameMode = 3;
    hud->Update();
    EXPECT_EQ(hud->hidden, 1);
    for (CSEObj* d : hud->digits) EXPECT_TRUE(d->IsHidden());
    manager.m_gameMode = 0;
    hud->Update();
    EXPECT_EQ(hud->hidden, 0);
    EXPECT_FALSE(hud->digits[0]->IsHidden());
    // Reporting the challenge as cleared stops the timer and sets flag 979.
    hud->OnCleared();
    EXPECT_EQ(hud->timer->m_state, CActionTimer::kStopped);
    EXPECT_EQ(CScenarioState::TestNamedFlag(979, 1), 1);
    // The HUD set this flag itself and not through Flag, so it is added by hand to the list that
    // TearDown clears.
    touchedFlags.push_back(979);
}

// A player that reports a number of defeats credited to it this frame.
class Scorer : public Fighter {
public:
    using Fighter::Fighter;
    int32_t defeats = 0;
    int32_t GetFrameEventCount() const override { return defeats; }
};

// The counter adds the player's defeats of every frame once started, up to 99999, and shows the digits
// the count needs.
TEST_F(ArenaMatch, TheKillCounterAddsThePlayersDefeatsOfEachFrame) {
    zelk_test::CseProjects projects({{"pjs_kill_counter", zelk_test::simple_csb(2, 4, 4)}});
    zelk_test::TestFighterSlots slots;
    Scorer player(fighter_test::Record(kRolePlayer), nullptr);
    slots.SetPlayer(&player);
    auto* hud = Create<CActionColosseumExtra>(kColosseumExtraActionId);
    zelk_test::CseProjects::Pump();
    player.defeats = 4;
    // This Update builds the counter. The four defeats it could see are not added, because Start
    // has not been called.
    hud->Update();
    ASSERT_EQ(hud->counterBuilt, 1);
    EXPECT_EQ(hud->kills, 0);  // nothing counts before the start
    hud->Start();
    // Three frames of 4 defeats make 12, which takes two digits.
    for (int32_t frame = 0; frame < 3; ++frame) hud->Update();
    EXPECT_EQ(hud->kills, 12);
    int32_t shown = 0;
    for (CSEObj* d : hud->digits) shown += d->IsHidden() ? 0 : 1;
    EXPECT_EQ(shown, 2);
    // The first frame gives 12 + 60000 = 60012; the second would reach 120012 and is held at
    // 99999.
    player.defeats = 60000;
    hud->Update();
    hud->Update();
    EXPECT_EQ(hud->kills, 99999);
    // The HUD goes first, then the slots are reset while the player still exists. As a local
    // declared after the slots, the player would otherwise be destroyed before them.
    hud->DestroyNow();
    slots.Reset();
}

// The timer shows minutes mod 60, seconds and hundredths in its six digit nodes, and hides in the pause mode.
TEST_F(ArenaMatch, TheTimerShowsMinutesModSixtySecondsAndHundredths) {
    // The layout has one object whose tree holds the nodes 7 to 12, one for each digit from the
    // tens of minutes down to the last place of the hundredths.
    zelk_test::CsbProjectSpec layout;
    layout.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    layout.objects.push_back(zelk_test::csb_tree({7, 8, 9, 10, 11, 12}));
    zelk_test::CseProjects projects({{"pjs_timer", layout}});
    // Flag 1259 gives level 4, which makes the HUD timed. It must be set before the HUD is
    // created.
    Flag(1259);
    auto* hud = Create<CActionColosseumExtra>(kColosseumExtraActionId);
    ASSERT_EQ(hud->timed, 1);
    zelk_test::CseProjects::Pump();
    hud->Update();
    ASSERT_EQ(hud->timerBuilt, 1);
    CSEObj* face = hud->timerLayout->GetObj(0);
    ASSERT_NE(face, nullptr);
    // The count is in frames, 60 to a second, and hundredths are cut off, not rounded. (61 * 60 +
    // 5) * 60 + 30 = 219930 frames are 61:05.50, shown as 01:05.50. In the third case 59 frames
    // are 59 * 100 / 60 = 98.33, shown as 98, and in the last one 3 frames are 05.
    struct Case {
        int32_t frames;
        float digits[6];
    } cases[] = {
        {0, {0, 0, 0, 0, 0, 0}},
        {(61 * 60 + 5) * 60 + 30, {0, 1, 0, 5, 5, 0}},     // 61:05 and half a second: the minutes wrap
        {(59 * 60 + 59) * 60 + 59, {5, 9, 5, 9, 9, 8}},   // 59:59.98
        {(12 * 60 + 34) * 60 + 3, {1, 2, 3, 4, 0, 5}},
    };
    for (const Case& c : cases) {
        // The count is written directly, so that an hour of play need not be run frame by frame.
        hud->timer->m_count = c.frames;
        hud->Update();
        for (uint32_t i = 0; i < 6; ++i) {
            const CSENodeRecord* r = face->FindNode(7 + i);
            ASSERT_NE(r, nullptr) << i;
            // A digit is shown by freezing its node at the animation frame of the same number, so
            // digit 5 is frame 5.
            EXPECT_NE(r->flags & kCseNodeFrozen, 0u) << c.frames << " " << i;
            EXPECT_FLOAT_EQ(r->frame, c.digits[i]) << c.frames << " " << i;
        }
    }
    EXPECT_FALSE(face->IsHidden());
    manager.m_gameMode = 3;
    hud->Update();
    EXPECT_TRUE(face->IsHidden());
    manager.m_gameMode = 0;
    hud->Update();
    EXPECT_FALSE(face->IsHidden());
}

}  // namespace

namespace {

// The texts the font printed last (at most eight), oldest first.
std::vector<std::string> RecentPrints(const CFont& font) {
    std::vector<std::string> out;
    // The font keeps its last eight prints in a ring, where print i is at i % 8. After 14 prints
    // the loop takes prints 6 to 13, from the places 6, 7 and then 0 to 5.
    const int32_t n = font.m_prints < 8 ? font.m_prints : 8;
    for (int32_t i = font.m_prints - n; i < font.m_prints; ++i) out.emplace_back(font.m_recent[i % 8].text);
    return out;
}

TEST_F(ArenaMatch, CaptionTextsPrintTableCellsAsTextNeverAsFormats) {
    zelk_test::CseProjects projects({{"pjs_t_vs", zelk_test::simple_csb(kCaptionLayoutObjects, 3, 4)}});
    CFont font;
    g_pFont = &font;
    auto* caption = Create<CActionTougijyoCaption>(kTougijyoCaptionActionId);
    zelk_test::CseProjects::Pump();
    // Each cell is given as row, column and text. The percent sequences would change or read
    // missing arguments if a cell were used as a format, so they must come out exactly as written.
    std::string single = zelk_test::write_tougijyo({{1, 0, "Opp %s%n"}, {1, 1, "Title %d"}});
    std::string tag = zelk_test::write_tougijyo_tag({{1, 0, "Team %x"}, {1, 1, "Tag title"}}, false);
    DeliverArenaTable(*caption->singleTable, single);
    DeliverArenaTable(*caption->tagTable, tag);
    caption->Update();
    ASSERT_TRUE(caption->IsLayoutBuilt());
    ScopedArenaText presenter(TorigaiTeamNameTexts[0], "Presenter %s");  // protagonist 1: the second set
    caption->ShowOpponentSide(1, true);
    // The tag switch is set by hand, so one caption can be drawn in both forms. The tag form
    // prints two lines for each side.
    caption->tag = 1;
    font.m_prints = 0;
    caption->Draw();
    EXPECT_EQ(RecentPrints(font), (std::vector<std::string>{"Presenter %s", TorigaiTeamNameTexts[1], "Tag title", "Team %x"}));
    caption->tag = 0;
    font.m_prints = 0;
    caption->Draw();
    // Each side prints a title and a name and then five profile lines, so the two sides make 14
    // prints.
    EXPECT_EQ(font.m_prints, 2 + 5 + 2 + 5);
    // Only prints 6 to 13 are still held. Entry 0 is the player's last line, so entries 1 and 2
    // are the opponent's title and name.
    const std::vector<std::string> last = RecentPrints(font);
    EXPECT_EQ(last[1], "Title %d");
    EXPECT_EQ(last[2], "Opp %s%n");
    g_pFont = nullptr;
}

TEST_F(ArenaMatch, CaptionProtagonistLinesComeFromTheBoundTextsOfHisSet) {
    zelk_test::CseProjects projects({{"pjs_t_vs", zelk_test::simple_csb(kCaptionLayoutObjects, 3, 4)}});
    CFont font;
    g_pFont = &font;
    auto* caption = Create<CActionTougijyoCaption>(kTougijyoCaptionActionId);
    zelk_test::CseProjects::Pump();
    std::string single = zelk_test::write_tougijyo({{1, 0, "Opp"}});
    std::string tag = zelk_test::write_tougijyo_tag({{1, 0, "Team"}}, false);
    DeliverArenaTable(*caption->singleTable, single);
    DeliverArenaTable(*caption->tagTable, tag);
    caption->Update();
    ASSERT_TRUE(caption->IsLayoutBuilt());
    caption->ShowPlayerSide(false);
    // Only the protagonist's side prints: the opponent's text blocks are left out.
    caption->objects[8] = nullptr;
    caption->objects[12] = nullptr;
    ScopedArenaText epithet(ArenaTopTitleText, "Legend");
    ScopedArenaText fame0(ArenaTitleNameTexts[0], "Rookie");
    const char* hodan[6] = {"H name", "H nat", "H cm", "H kg", "H style", "H age"};
    const char* torigai[6] = {"T name", "T nat", "T cm", "T kg", "T style", "T age"};
    // ScopedArenaText cannot be copied, so the vector holds pointers to the scopes. They last
    // until the test ends and then put the old texts back.
    std::vector<std::unique_ptr<ScopedArenaText>> bound;
    for (int32_t i = 0; i < 6; ++i) {
        bound.push_back(std::make_unique<ScopedArenaText>(HodanFighterProfileTexts[i], hodan[i]));
        bound.push_back(std::make_unique<ScopedArenaText>(TorigaiFighterProfileTexts[i], torigai[i]));
    }
    ScopedArenaText hodanTeam0(HodanTeamNameTexts[0], "H presents");
    ScopedArenaText hodanTeam1(HodanTeamNameTexts[1], "H team");
    struct Case {
        int32_t protagonist;
        bool tagMatch;
        std::vector<std::string> want;
    } cases[] = {
        {0, false, {"Legend", "H name", "H nat", "H cm", "H kg", "H style", "H age"}},
        {1, false, {"Rookie", "T name", "T nat", "T cm", "T kg", "T style", "T age"}},
        {0, true, {"H presents", "H team"}},
    };
    for (const Case& c : cases) {
        // The protagonist and the tag switch are changed on the same caption between draws, so the
        // lines must be chosen at drawing time and not when the caption is created.
        ProtagonistStandIn = c.protagonist;
        caption->tag = c.tagMatch ? 1 : 0;
        // Restarting the count makes RecentPrints return this case's lines alone. At most seven
        // are printed, so all fit into the font's eight places.
        font.m_prints = 0;
        caption->Draw();
        EXPECT_EQ(RecentPrints(font), c.want) << c.protagonist << c.tagMatch;
    }
    g_pFont = nullptr;
}

}  // namespace

namespace {

// An all-star caption with its layout built, its tables delivered and its pictures bound.
struct BoundAllStarCaption {
    // The table strings below are members with initialisers, so they are ready before this body
    // runs, and they stay alive as long as this struct while the tables point into them.
    explicit BoundAllStarCaption(CActionTougijyoCaption* c) : caption(c) {
        caption->Setup(0);
        EXPECT_EQ(caption->opponentPicture, nullptr);
        zelk_test::CseProjects::Pump();
        DeliverArenaTable(*caption->singleTable, single);
        DeliverArenaTable(*caption->tagTable, tag);
        DeliverArenaTable(*caption->allStarTable, all);
        DeliverArenaTable(*caption->allStarTagTable, allTag);
        // With all four tables in place, this Update chooses the opponent's flag from the all-star
        // table: row 2 holds USA in column 6, which leads to the usa picture.
        caption->Update();
        EXPECT_NE(caption->opponentFlag, nullptr);
        // The path check below needs the picture, and an EXPECT does not stop the constructor, so
        // it returns here.
        if (caption->opponentFlag == nullptr) return;
        EXPECT_NE(std::strstr(caption->opponentFlag->path, "2d_mn_flag_movie_usa.dds"), nullptr) << caption->opponentFlag->path;
        // Marks the three pictures as loaded by hand. There is no opponent picture in an all-star
        // match, and its absence must not keep the next Update from binding the rest.
        for (CFileTexture* p : {caption->playerPicture, caption->opponentFlag, caption->homeFlag}) {
            p->loaded = true;
            p->result = 1;
            p->texture = 3;
        }
        caption->Update();
        EXPECT_EQ(caption->picturesBound, 1);
    }
    CActionTougijyoCaption* caption;
    std::string single = zelk_test::write_tougijyo({});
    std::string tag = zelk_test::write_tougijyo_tag({});
    std::string all = zelk_test::write_tougijyo_all({{2, 6, "USA"}});
    std::string allTag = zelk_test::write_tougijyo_tag_all({});
};

TEST_F(ArenaMatch, AnAllStarCaptionBindsWithoutAnOpponentPictureAndPlaysItsOutro) {
    zelk_test::CseProjects projects({{"pjs_t_vs", zelk_test::simple_csb(kCaptionLayoutObjects, 3, 4)}});
    ArenaTournamentKind = 30;
    // Opponent 2 is the row that the delivered all-star table fills.
    const uint8_t ids[3] = {2, 0, 1};
    SetArenaOpponents(ids);
    BoundAllStarCaption bound(Create<CActionTougijyoCaption>(kTougijyoCaptionActionId));
    CActionTougijyoCaption* caption = bound.caption;
    ASSERT_EQ(caption->picturesBound, 1);
    caption->StartOutro();
    EXPECT_EQ(caption->outroState, CActionTougijyoCaption::kOutroPlaying);
    // The caption is updated and the layout's animation is moved on by one frame in turn. The
    // limit of 40 turns ends the loop if the exit is not reached, and the check after it then
    // fails.
    for (int32_t i = 0; i < 40 && caption->outroState != CActionTougijyoCaption::kExitPlaying; ++i) {
        caption->Update();
        zelk_test::CseProjects::Frames(1);
    }
    EXPECT_EQ(caption->outroState, CActionTougijyoCaption::kExitPlaying);
}

// Every opponent side stays 127 frames: a second one on the same caption counts afresh.
TEST_F(ArenaMatch, EachOpponentSideStaysItsFullTimeBeforeTheSidesExit) {
    zelk_test::CseProjects projects({{"pjs_t_vs", zelk_test::simple_csb(kCaptionLayoutObjects, 3, 4)}});
    ArenaTournamentKind = 30;
    const uint8_t ids[3] = {2, 0, 1};
    SetArenaOpponents(ids);
    BoundAllStarCaption bound(Create<CActionTougijyoCaption>(kTougijyoCaptionActionId));
    CActionTougijyoCaption* caption = bound.caption;
    ASSERT_EQ(caption->picturesBound, 1);
    for (int32_t side = 0; side < 2; ++side) {
        // The timer must still run after one update fewer than the full time and stop on the next.
        // The second pass would stop too early if the frame count of the first were kept.
        caption->ShowOpponentSide(2, false);
        for (int32_t i = 0; i < kCaptionSidesFrames - 1; ++i) caption->Update();
        EXPECT_EQ(caption->sidesTimerOn, 1) << side;
        caption->Update();
        EXPECT_EQ(caption->sidesTimerOn, 0) << side;
    }
}

}  // namespace
