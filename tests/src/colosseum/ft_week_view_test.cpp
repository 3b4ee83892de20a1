/*
 * Runs the training week window through its slots by hand and checks the movies, cues, voices,
 * pointers, badges and icons it leaves behind. SetUp builds the main action and its schedule, Plan
 * stores a week in that schedule, and Start opens the window on it and hands over made-up tables.
 * Tests then move the week with Frame, which also drives the movie kit, or call StepSlots directly
 * after setting the window's fields. Movies come from a map shared by all tests, so a test adds
 * its files before Start, where slot 0's movie is already asked for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/sound/control.h"
#include "platform/sound/movie_kit.h"
#include "src/action/action_movie.h"
#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_dojo_screens.h"
#include "src/colosseum/ikusei_week_tables.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/training_icons.h"
#include "src/wanderer/random15.h"
#include "tests/src/colosseum/dojo_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/training_icon_layout.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/ikusei_table_writer.h"
#include "tests/support/movie_writer.h"

namespace {
namespace ft_week_view_test {

using zelk_test::DeliverTable;

// The map sits in a function so that the plain callback below can reach it without a user pointer.
// It lives across tests, which is why SetUp clears it.
std::map<std::string, std::string>& MovieFiles() {
    static std::map<std::string, std::string> files;
    return files;
}
// Looks the path up with find, so asking for an unknown movie adds no entry. Returning false is
// how a test gets a missing movie: it leaves out AddMovie.
bool ServeMovie(const char* path, std::vector<uint8_t>* out, void*) {
    const auto it = MovieFiles().find(path);
    if (it == MovieFiles().end()) return false;
    out->assign(it->second.begin(), it->second.end());
    return true;
}

// Builds the bytes of a table whose cells are all "0"; Zeros(6, 5) gives six rows of five.
std::string Zeros(int32_t rows, int32_t columns) {
    zelk_test::IkuseiRows out(size_t(rows), std::vector<std::string>(size_t(columns), "0"));
    return zelk_test::write_ikusei_table(out, uint32_t(columns));
}

// The week's layout projects: the training project (anchor object 3 holds the slot anchors 12-16 and the
// wide anchors 17-19) and the icon project, every object with the animations its looks play.
std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> WeekProjects() {
    zelk_test::CsbProjectSpec training = zelk_test::simple_csb(14, 6);
    training.objects[3] = zelk_test::csb_tree({12, 13, 14, 15, 16, 17, 18, 19});
    return {{"pjs_t_ikusei_training", training}, {"pjs_t_ikusei_icon", zelk_test::TrainingIconLayoutSpec()}};
}

class FtWeekView : public DojoTest {
protected:
    // The base fixture comes first because the block and the flag list belong to it. A fatal
    // failure in here keeps the test body from running, so tests may use main and schedule
    // unchecked.
    void SetUp() override {
        DojoTest::SetUp();
        for (int32_t n : {1219, 1220, 1221, 1222, 1223, 1269, 1270, 1271, 1272, 1273, 1274, 1323, 1355, 1356, 1459})
            touchedFlags.push_back(n);
        // Adds flags 1307 to 1321, fifteen in a row, to the ones listed above.
        for (int32_t n = 1294 + 13; n <= 1294 + 27; ++n) touchedFlags.push_back(n);
        plat::sound::control().reset();
        MovieFiles().clear();
        plat::sound::set_movie_file_source(&ServeMovie, nullptr);
        Block().SetCurrentDisciple(1);
        Block().SetWord(0, kFdTurnsUsed, 10);
        Block().SetWord(1, kFdTurnsUsed, 10);
        // Starting figures of disciple 1. Tests that need a weak disciple lower single words
        // later, before Start.
        for (auto [w, v] : {std::pair{kFdHpMaxCap, 100}, {kFdHpMax, 100}, {kFdHp, 80}, {kFdCondition, 60}, {kFdMorale, 50}})
            Block().SetWord(1, w, v);
        for (int32_t f = 0; f < 9; ++f) Block().SetFacilityLevel(f, 0);
        // A fixed random state makes every run draw the same numbers.
        g_Random15State = 1;
        main = dynamic_cast<CActionFighterTrainingMain*>(CreateAction(kFighterTrainingMainActionId, nullptr));
        ASSERT_NE(main, nullptr);
        schedule = main->Child<CActionFT_Schedule>(300);
        ASSERT_NE(schedule, nullptr);
    }
    // Tests that leave their week open rely on this DestroyAll. The actions go before the sound
    // state and the base fixture they were built on.
    void TearDown() override {
        manager->DestroyAll();
        plat::sound::control().reset();
        DojoTest::TearDown();
    }
    // Needs at least four slots, as the index is not checked. Writing the fields is not enough:
    // the plan is stored too, so this has to run before Start.
    void Plan(std::vector<int32_t> slots, int32_t special) {
        for (int32_t i = 0; i < 4; ++i) schedule->m_slots[i] = slots[size_t(i)];
        schedule->m_special = special;
        schedule->StoreSchedule();
    }
    // Starts the planned week on the given layouts with zero deltas, no skips and the injury chance `hurt`.
    CActionFT_ScheduleExecWindow* Start(int32_t hurt, CCSEObjAll* training = nullptr, CCSEObjAll* icons = nullptr) {
        // An EXPECT with an early return, because an ASSERT cannot be used in a function that
        // returns a value. Callers therefore check the result for null themselves.
        auto* week = dynamic_cast<CActionFT_ScheduleExecWindow*>(CreateAction(kFtScheduleExecActionId, main));
        EXPECT_NE(week, nullptr);
        if (week == nullptr) return nullptr;
        // Layouts that are not given stay null, so the movie and voice tests run the week with no
        // pointers, badges or icons at all.
        CCSEObjAll* bound[kFtBoundLayouts] = {};
        bound[kFtBindTraining] = training;
        bound[kFtBindIcon] = icons;
        week->BindLayouts(bound);
        week->LoadParams();
        // Requests the file manager holds end (no such files here) before the tables are handed over.
        if (g_pFileManager != nullptr) zelk_test::CseProjects::Pump();
        // The bytes are kept in the fixture and not in locals, so they stay in place after this
        // function returns.
        bytes[0] = Zeros(29, 7);
        bytes[1] = Zeros(6, 5);
        bytes[2] = Zeros(3, 5);
        // Every cell holds the same chance, so the result does not depend on which row or column
        // the week reads: Start(100) fills the table with "100", Start(0) with "0".
        zelk_test::IkuseiRows hurtRows(5, std::vector<std::string>(6, std::to_string(hurt)));
        bytes[3] = zelk_test::write_ikusei_table(hurtRows, 6);
        DeliverTable(*week->m_training, bytes[0]);
        DeliverTable(*week->m_sabori, bytes[1]);
        DeliverTable(*week->m_selfTraining, bytes[2]);
        DeliverTable(*week->m_hurt, bytes[3]);
        // LoadParams runs a second time now that the four tables have arrived, and this call has
        // to end in phase 1, the phase in which the slots are stepped.
        week->LoadParams();
        EXPECT_EQ(week->m_phase, 1);
        return week;
    }
    // One frame: the movie action's own update, the kit's step, then the week's.
    void Frame(CActionFT_ScheduleExecWindow* week, bool decide) {
        // The movie action is looked up anew each frame, since the week drops or replaces it when
        // the slot changes. With no movie the cast gives null and the update is left out.
        if (auto* movie = dynamic_cast<CActionMovie*>(GetActionById(kMovieActionId))) movie->Update();
        plat::sound::movie_sync_pass();
        plat::sound::movie_execute_pass();
        plat::sound::control().advance_frames(1);
        week->StepSlots(decide);
    }
    // Takes the name as the week knows it: "training/ft_menu_punch_1" is stored under
    // "data/mvusm/training/ft_menu_punch_1.usm", the path ServeMovie is asked for.
    static void AddMovie(const std::string& name) { MovieFiles()["data/mvusm/" + name + ".usm"] = zelk_test::write_test_movie({}); }

    CActionFighterTrainingMain* main = nullptr;
    CActionFT_Schedule* schedule = nullptr;
    std::string bytes[4];
};

// Follows slot 0 into slot 1. Menu 0 plays the punch movie and menu 4 the loadwork movie, so the
// file name tells which slot the window is showing.
TEST_F(FtWeekView, EachSlotPlaysItsMovieAndGoesOnOnlyOnceItPlays) {
    AddMovie("training/ft_menu_punch_1");
    AddMovie("training/ft_menu_loadwork_1");
    Plan({0, 4, 11, 8}, 3);
    CActionFT_ScheduleExecWindow* week = Start(0);
    ASSERT_NE(week, nullptr);
    ASSERT_NE(week->m_movie, nullptr);
    EXPECT_STREQ(week->m_movie->GetFileName(), "data/mvusm/training/ft_menu_punch_1.usm");
    EXPECT_EQ(week->m_cuesPlayed, (std::vector<uint32_t>{0x91E0019}));
    // The decide button waits for the picture.
    int32_t f = 0;
    // Decide is held down on every frame, yet the slot must still be 0 when the loop ends. The
    // limit of 60 turns a movie that does not start into a failure instead of an endless loop.
    for (; f < 60 && week->m_moviePlaying == 0; ++f) Frame(week, true);
    ASSERT_EQ(week->m_moviePlaying, 1);
    EXPECT_EQ(week->m_slot, 0);
    EXPECT_EQ(week->m_movie->GetState(), kMovieStatePlaying);
    // Undecided frames let the slot's frame count grow before the button is accepted; the layout
    // tests get the same by setting m_frames to 6.
    for (int32_t i = 0; i < 6; ++i) Frame(week, false);
    // Emptied here so that the check below sees only the cues of the deciding frame.
    week->m_cuesPlayed.clear();
    Frame(week, true);
    EXPECT_EQ(week->m_slot, 1);
    ASSERT_NE(week->m_movie, nullptr);
    EXPECT_STREQ(week->m_movie->GetFileName(), "data/mvusm/training/ft_menu_loadwork_1.usm");
    EXPECT_EQ(week->m_moviePlaying, 0);
    // Exactly one movie action: the slot's old one went with its slot.
    EXPECT_EQ(GetActionById(kMovieActionId), week->m_movie);
    EXPECT_EQ(week->m_cuesPlayed, (std::vector<uint32_t>{0x91E0019, 0x10003}));
    // The skipped movie for a skipped slot; the week's end takes the movie down with the window.
    week->m_skipped = 1;
    week->PlaySlotMovie(week->CurrentMenu());
    EXPECT_STREQ(week->m_movieName, "training/ft_menu_sabori");
    week->DestroyNow();
    EXPECT_EQ(GetActionById(kMovieActionId), nullptr);
}

// A slot whose movie file is missing is still decided: the movie is dropped and the week goes on to the next
// slot, whose movie plays as usual.
TEST_F(FtWeekView, ASlotWhoseMovieIsMissingStillGoesOn) {
    // Only slot 1's movie exists. ServeMovie answers false for slot 0's, so m_slot can only change
    // by way of the missing file.
    AddMovie("training/ft_menu_loadwork_1");
    Plan({0, 4, 11, 8}, 3);
    CActionFT_ScheduleExecWindow* week = Start(0);
    ASSERT_NE(week, nullptr);
    for (int32_t f = 0; f < 60 && week->m_slot == 0; ++f) Frame(week, true);
    ASSERT_EQ(week->m_slot, 1);
    ASSERT_NE(week->m_movie, nullptr);
    EXPECT_STREQ(week->m_movie->GetFileName(), "data/mvusm/training/ft_menu_loadwork_1.usm");
    // Decide is released now, or the week could run past slot 1 before its movie is checked.
    for (int32_t f = 0; f < 60 && week->m_moviePlaying == 0; ++f) Frame(week, false);
    EXPECT_EQ(week->m_movie->GetState(), kMovieStatePlaying);
    EXPECT_EQ(GetActionById(kMovieActionId), week->m_movie);
    week->DestroyNow();
}

// Sets m_moviePlaying by hand, so no movie file is needed. Three draws are compared: before the
// start, the first after it, and the second after it.
TEST_F(FtWeekView, TheMoviePictureShowsFromTheSecondFrameWithTheFade) {
    zelk_test::ScopedBatchList batch;
    Plan({0, 1, 2, 3}, 4);
    CActionFT_ScheduleExecWindow* week = Start(0);
    ASSERT_NE(week, nullptr);
    ASSERT_NE(week->m_movie, nullptr);
    batch.clear();
    week->Draw();
    EXPECT_TRUE(zelk_test::batched_quads().empty());  // not playing yet
    week->m_moviePlaying = 1;
    // Half faded: the same 128 must come back in the top byte of the quad's colour.
    week->m_alpha = 128;
    week->Draw();
    EXPECT_TRUE(zelk_test::batched_quads().empty());  // the first frame after the start
    week->Draw();
    const std::vector<zelk_test::DrawnQuad> quads = zelk_test::batched_quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].width(), 384.0f);
    EXPECT_FLOAT_EQ(quads[0].height(), 288.0f);
    EXPECT_EQ(quads[0].colour[0] >> 24, 128u);
}

TEST_F(FtWeekView, AnInjuredOrSkippedSlotSoundsApart) {
    // Has to be set before Start, which already plays slot 0's cue. With condition 10 in place of
    // 60 the cue for menu 0 is 0x91E001A and not 0x91E0019.
    Block().SetWord(1, kFdCondition, 10);
    Plan({0, 1, 2, 3}, 4);
    CActionFT_ScheduleExecWindow* week = Start(0);
    ASSERT_NE(week, nullptr);
    EXPECT_EQ(week->m_cuesPlayed, (std::vector<uint32_t>{0x91E001A}));
}

TEST_F(FtWeekView, VoicesFollowTheDiscipleAndTheMenu) {
    Plan({0, 1, 2, 3}, 4);
    CActionFT_ScheduleExecWindow* week = Start(0);
    ASSERT_NE(week, nullptr);
    // disciple, menu, skipped, the frame the voice comes on, the first and last cue it may be.
    struct Case { int32_t disciple, menu, skipped, frame; uint32_t lo, hi; } cases[] = {
        {1, 0, 0, 121, 0x91E000A, 0x91E000D}, {4, 5, 0, 121, 0x91E0014, 0x91E0017}, {2, 2, 0, 121, 0x91E0000, 0x91E0003},
        {0, 8, 0, 241, 0x91E0009, 0x91E0009}, {3, 8, 0, 241, 0x91E0013, 0x91E0013}, {1, 3, 1, 240, 0x91E001B, 0x91E001B},
    };
    // All cases share one window, so each one rewrites the disciple, menu, slot and skip state and
    // restarts the frame count.
    for (const Case& c : cases) {
        week->m_disciple = c.disciple;
        week->m_slots[0] = c.menu;
        week->m_slot = 0;
        week->m_skipped = c.skipped;
        week->m_voiceFrames = 0;
        week->m_cuesPlayed.clear();
        // Uses up the silent calls: for frame 121 these are 120 calls without a cue, and the call
        // after the loop must be the one that speaks.
        for (int32_t f = 1; f < c.frame; ++f) week->PlayTrainingVoice();
        EXPECT_TRUE(week->m_cuesPlayed.empty()) << c.disciple << " " << c.menu;
        week->PlayTrainingVoice();
        ASSERT_EQ(week->m_cuesPlayed.size(), 1u) << c.disciple << " " << c.menu;
        EXPECT_GE(week->m_cuesPlayed[0], c.lo);
        EXPECT_LE(week->m_cuesPlayed[0], c.hi);
        // The count starts over with the cue, so the next voice waits its full time again.
        EXPECT_EQ(week->m_voiceFrames, 0);
    }
    // After the last slot nothing more is said.
    week->m_slot = 4;
    week->m_cuesPlayed.clear();
    for (int32_t f = 0; f < 500; ++f) week->PlayTrainingVoice();
    EXPECT_TRUE(week->m_cuesPlayed.empty());
    EXPECT_EQ(CActionFT_ScheduleExecWindow::TrainingVoiceCue(5, 0), 0u);
    EXPECT_EQ(CActionFT_ScheduleExecWindow::TrainingVoiceCue(0, 5), 0u);
}

// Runs the same week on built layouts. The base TearDown destroys the week before these members
// go, so the window does not outlive the layouts bound to it.
class FtWeekLayouts : public FtWeekView {
protected:
    void SetUp() override {
        FtWeekView::SetUp();
        // The members below have named their projects by now; the pump lets those loads end before
        // Setup builds the layouts.
        zelk_test::CseProjects::Pump();
        training.Setup(0);
        icons.Setup(0);
        ASSERT_TRUE(training.IsBuilt());
        ASSERT_TRUE(icons.IsBuilt());
    }
    // Must stay declared before the two layouts: members are built in this order and destroyed in
    // reverse, so the project files are there for as long as the layouts are.
    zelk_test::CseProjects projects{WeekProjects()};
    CCSEObjAll training{"pjs_t_ikusei_training", 0};
    CCSEObjAll icons{"pjs_t_ikusei_icon", 0};
};

TEST_F(FtWeekLayouts, ThePointerBadgesAndIconsFollowTheSlots) {
    Block().SetFacilityLevel(0, 2);
    // Slots 1 and 2 belong together: 4 is road work and 11 its continuation, so the week has three
    // steps for four slots.
    Plan({0, 4, 11, 3}, 2);
    CActionFT_ScheduleExecWindow* week = Start(0, &training, &icons);
    ASSERT_NE(week, nullptr);
    // Icons for the three slots and the special slot, none for the continuation, with their level looks.
    ASSERT_NE(week->m_icons[0], nullptr);
    EXPECT_EQ(week->m_icons[0]->GetIndex(), TrainingMenuIconObject(kTrainingIconRegular, 0, kTrainingIconSlot));
    EXPECT_FALSE(week->m_icons[0]->IsHidden());
    EXPECT_EQ(zelk_test::ShownTrainingIconMarks(week->m_icons[0]), 0b100);  // level 2's mark alone
    EXPECT_EQ(week->m_icons[2], nullptr);
    ASSERT_NE(week->m_icons[4], nullptr);
    EXPECT_EQ(week->m_icons[4]->GetIndex(), TrainingMenuIconObject(kTrainingIconSpecial, 2, kTrainingIconSlot));
    // The normal pointer on slot 0, on its anchor (node 12 of the anchor object at (120, 60)).
    CSEObj* pointer = training.GetObj(7);
    CSEObj* wide = training.GetObj(8);
    EXPECT_FALSE(pointer->IsHidden());
    EXPECT_TRUE(wide->IsHidden());
    const float slot0X = pointer->m_x, slot0Y = pointer->m_y;
    EXPECT_EQ(week->m_icons[0]->m_x, slot0X);
    EXPECT_EQ(week->m_icons[0]->m_y, slot0Y);
    EXPECT_TRUE(week->m_doneBadges[0]->IsHidden());
    // These two fields stand for a movie that has been playing long enough, so that the next
    // StepSlots accepts the decide button. The same pair is set before each step below.
    week->m_frames = 6;
    week->m_moviePlaying = 1;
    week->StepSlots(true);
    // Slot 0 done: its badge and done look; slot 1 is road work, so the wide pointer on road work's anchor.
    EXPECT_FALSE(week->m_doneBadges[0]->IsHidden());
    EXPECT_TRUE(week->m_skipBadges[0]->IsHidden());
    EXPECT_EQ(week->m_icons[0]->m_animId, TrainingMenuIconAnim(kTrainingIconDone));
    EXPECT_TRUE(pointer->IsHidden());
    EXPECT_FALSE(wide->IsHidden());
    EXPECT_NE(wide->m_x, slot0X);
    week->m_frames = 6;
    week->m_moviePlaying = 1;
    week->m_skipped = 1;
    week->StepSlots(true);
    // From slot 1 straight to 3, because slot 2 is only the continuation of the road work just
    // finished.
    EXPECT_EQ(week->m_slot, 3);
    // The finished road work keeps its skip badge on the wide anchor it ran on.
    EXPECT_FALSE(week->m_skipBadges[1]->IsHidden());
    EXPECT_TRUE(week->m_doneBadges[1]->IsHidden());
    week->PlacePointers();
    // The wide pointer is hidden by now but still stands where it was last placed, so its x can
    // serve as the road work anchor.
    EXPECT_EQ(week->m_skipBadges[1]->m_x, wide->m_x);
    EXPECT_FALSE(pointer->IsHidden());
    week->m_frames = 6;
    week->m_moviePlaying = 1;
    // Slot 3 is the last one, so this step ends the slots and moves the week to phase 2, where
    // Update fades it out.
    week->StepSlots(true);
    EXPECT_EQ(week->m_phase, 2);
    EXPECT_TRUE(pointer->IsHidden());
    EXPECT_TRUE(wide->IsHidden());
    // The fade runs out, then everything closes.
    for (int32_t f = 0; f < 20 && !week->IsFinished(); ++f) week->Update();
    ASSERT_TRUE(week->IsFinished());
    EXPECT_EQ(week->m_alpha, 0);
    EXPECT_EQ(training.GetObj(0)->m_animId, 2);
    EXPECT_EQ(week->m_doneBadges[0]->m_animId, 2);
    EXPECT_EQ(week->m_skipBadges[1]->m_animId, 2);
    EXPECT_EQ(week->m_doneBadges[2]->m_animId, 0);  // never shown: stays as it was
    EXPECT_EQ(week->m_icons[4]->m_animId, TrainingMenuIconAnim(kTrainingIconClose));
}

TEST_F(FtWeekLayouts, AnInjuryShowsItsBadgeAndRestIconsForTheRestOfTheWeek) {
    Plan({7, 0, 1, 2}, 0);
    // Low HP together with a chance of 100 in every cell of the injury table brings the injury on
    // at the first step.
    Block().SetWord(1, kFdHp, 10);
    CActionFT_ScheduleExecWindow* week = Start(100, &training, &icons);
    ASSERT_NE(week, nullptr);
    CSEObj* injury = training.GetObj(11);
    EXPECT_TRUE(injury->IsHidden());
    week->m_frames = 6;
    week->m_moviePlaying = 1;
    week->StepSlots(true);
    ASSERT_EQ(week->m_injured, 1);
    EXPECT_FALSE(injury->IsHidden());
    // Slots 2 and 3 were planned as menus 1 and 2; after the injury both carry the icon of code 8,
    // and the special slot goes from 0 to 4.
    for (int32_t i : {2, 3}) {
        ASSERT_NE(week->m_icons[i], nullptr);
        EXPECT_EQ(week->m_icons[i]->GetIndex(), TrainingMenuIconObject(kTrainingIconRegular, 8, kTrainingIconSlot));
    }
    EXPECT_EQ(week->m_icons[4]->GetIndex(), TrainingMenuIconObject(kTrainingIconSpecial, 4, kTrainingIconSlot));
}

TEST_F(FtWeekLayouts, ThePromptIsAlwaysPrintedAndTheMoviePictureWaitsAFrame) {
    Plan({0, 1, 2, 3}, 4);
    CActionFT_ScheduleExecWindow* week = Start(0, &training, &icons);
    ASSERT_NE(week, nullptr);
    CFont font;
    CFont* saved = g_pFont;
    // The global points at a local font until the restore at the end. Only EXPECTs stand in
    // between, since an ASSERT would leave early and keep g_pFont on a dead object.
    g_pFont = &font;
    week->Draw();
    EXPECT_EQ(font.m_prints, 1);
    EXPECT_STREQ(font.m_lastText, "<Action:Button_Cross@UI>");
    week->m_moviePlaying = 1;
    week->Draw();
    // The first draw with a playing movie only counts the delay up to 1; the picture comes with
    // the next one.
    EXPECT_EQ(week->m_drawDelay, 1);
    g_pFont = saved;
}

TEST(TrainingIcons, ObjectsPerKindVariantAndCode) {
    // The objects lie in blocks of nine codes, two kinds to a variant: variant * 18 + kind * 9 +
    // code. Kind 1, code 8, variant 1 gives 18 + 9 + 8 = 35. Codes past 8 must give -1, or code 9
    // of kind 0 would land on object 9, which is code 0 of kind 1.
    struct Case { int32_t kind, code, variant, object; } cases[] = {
        {0, 0, 0, 0}, {0, 8, 0, 8}, {1, 0, 0, 9}, {1, 8, 1, 35}, {0, 4, 1, 22}, {0, 9, 0, -1}, {0, 10, 0, -1}, {0, 11, 1, -1},
        {1, -1, 0, -1}, {2, 0, 0, -1}, {0, 0, 2, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(TrainingMenuIconObject(c.kind, c.code, c.variant), c.object) << c.kind << c.code << c.variant;
    EXPECT_EQ(MakeTrainingMenuIcon(nullptr, 0, 0, 0), nullptr);
    // Levels outside the range are clamped to the nearest look and not refused.
    EXPECT_EQ(TrainingIconLevelLook(5), kTrainingIconLevel2);
    EXPECT_EQ(TrainingIconLevelLook(-1), kTrainingIconLevel0);
}

}  // namespace ft_week_view_test
}  // namespace
