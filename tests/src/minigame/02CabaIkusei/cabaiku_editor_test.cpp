/*
 * Drives the hostess dress-up editor with simulated button presses and checks the results in her
 * look, the item cost, the funds, the presets and the drawn layout. An editor test writes the
 * starting record or preset first, builds a CCabaikuEdit, opens it, walks the menus with one-frame
 * presses and idle frames between them, and reads flags, cursors and appearance bytes directly.
 * Fixtures change the item catalogue by overriding Items(), and the position of a row there is
 * also the item's bit number in the ownership sets. Tests that use CCabaikuEditCse alone check
 * lists, arrows, badges, cursors and panels without an editor behind them.
 */
#include "src/minigame/02CabaIkusei/cabaiku_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/input/pad_state.h"
#include "engine/system/par_archive.h"
#include "port/button_assignment.h"
#include "src/app/app_information.h"
#include "src/app_info.h"
#include "src/msg/language_index.h"
#include "src/action/action_common_popup.h"
#include "src/action/action_fade_length.h"
#include "src/action/action_frame_double_step.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/input_device_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_camera.h"
#include "src/minigame/02CabaIkusei/cabaiku_effects.h"
#include "src/minigame/02CabaIkusei/cabaiku_figure.h"
#include "src/cse/font.h"
#include "src/entity/entity_registry.h"
#include "src/file/file_hact_archive.h"
#include "src/hact/hact_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/minigame/02CabaIkusei/cabaiku_edit_human.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_office.h"
#include "src/minigame/02CabaIkusei/cabaiku_game_menu.h"
#include "src/minigame/02CabaIkusei/cabaiku_office_hooks.h"
#include "src/minigame/cabaret_selection.h"
#include "src/minigame/club_hostess.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/ptc/ptc_manager.h"
#include "src/save_data/save_data.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/src/minigame/02CabaIkusei/cabaiku_editor_fixture.h"
#include "tests/src/minigame/02CabaIkusei/cabaiku_fixture.h"
#include "tests/support/cabaiku_table_writer.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/par_writer.h"

namespace {

using namespace cabaiku_edit;
using namespace cabaiku_editor_fixture;

// These helpers need no game state, so a plain TEST is enough. The cases pin the numbers the
// editor tests rely on: lists show seven rows at a time, and twelve colours make a grid of four
// columns by three rows.
TEST(CabaikuEditLayout, ColourGridsAndScrollArrowsFollowTheirCounts) {
    struct Grid {
        int32_t n, columns, rows;
    };
    // An empty palette gives zero rows but still five columns, so code that divides by the column
    // count has a non-zero divisor even when there is nothing to show.
    for (const Grid g : {Grid{12, 4, 3}, Grid{10, 5, 2}, Grid{8, 4, 2}, Grid{0, 5, 0}}) {
        int32_t c = 0, r = 0;
        CabaikuColourGrid(g.n, &c, &r);
        EXPECT_EQ(c, g.columns) << g.n;
        EXPECT_EQ(r, g.rows) << g.n;
    }
    struct Arrows {
        int32_t count, first;
        bool top, bottom;
    };
    // The window is seven rows high. With 12 rows and the first visible row at 2, rows 2 to 8 are
    // shown, so there is something above and below and both arrows appear. With 8 rows starting at
    // 1, row 7 is the last one visible and only the top arrow remains.
    for (const Arrows a : {Arrows{7, 0, false, false}, Arrows{3, 0, false, false}, Arrows{8, 0, false, true},
                           Arrows{8, 1, true, false}, Arrows{12, 2, true, true}}) {
        // Both outputs start as true, so a case that expects false also proves that the function
        // writes them and does not leave the caller's value in place.
        bool top = true, bottom = true;
        CabaikuScrollArrows(a.count, a.first, &top, &bottom);
        EXPECT_EQ(top, a.top) << a.count << " " << a.first;
        EXPECT_EQ(bottom, a.bottom) << a.count << " " << a.first;
    }
    // With a null layout the object still does its cursor and window arithmetic, which lets the
    // scrolling be tested without building any graphics.
    CCabaikuEditCse list(nullptr);
    list.OpenHairList(0, 7, nullptr, nullptr);
    EXPECT_FALSE(list.m_arrowTop || list.m_arrowBottom) << "seven rows: no arrows";
    // Opening on row 9 of 12 scrolls just far enough to bring the cursor to the bottom of the
    // window: 9 - 6 = 3, so rows 3 to 9 are visible. Moving to row 11 gives 11 - 6 = 5, which is
    // also the last possible position (12 - 7).
    list.OpenHairList(9, 12, nullptr, nullptr);
    EXPECT_EQ(list.m_first, 3);
    EXPECT_TRUE(list.m_arrowTop && list.m_arrowBottom);
    list.MoveListCursor(11);
    EXPECT_EQ(list.m_first, 5);
    EXPECT_FALSE(list.m_arrowBottom) << "the last row is visible";
    // The checks have an order: a first argument of -1 is refused with 1 even though funds of 100
    // cover a cost of 0. After that, funds below the cost give 2, and funds equal to the cost are
    // accepted, so the player may spend everything.
    EXPECT_EQ(CabaikuFinishRefusal(-1, 100, 0), 1);
    EXPECT_EQ(CabaikuFinishRefusal(0, 99, 100), 2);
    EXPECT_EQ(CabaikuFinishRefusal(0, 100, 100), 0);
    EXPECT_STREQ(CabaikuEditMusic(21), "data/sound/stream/minig_caba_custmize_01.adx");
    EXPECT_STREQ(CabaikuEditMusic(11), "data/sound/stream/minig_caba_custmize_02.adx");
    EXPECT_STREQ(CabaikuEditMusic(10), "data/sound/stream/minig_caba_custmize_03.adx");
}

// Follows one purchase from the dress list to the closing show. The same 700 cost is tried first
// with funds one short and then with enough, so the refusal is shown to leave the editor in a
// state from which finishing still works.
TEST_F(CabaikuEditor, FinishIsRefusedAboveTheFundsThenPaysAndCloses) {
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    EXPECT_TRUE(edit.m_cse->m_topOpen);
    ASSERT_EQ(edit.m_catalogue.dresses.size(), 2u);
    // Choose the unowned dress in the dress list.
    Frame(edit, Decide());
    ASSERT_NE(edit.m_flags & kInCategory, 0u);
    // Idle frames after a press matter: they release the button and give the opening animation and
    // the input lock time to end. Shorten them and the next press may be ignored, which then shows
    // up as a wrong cursor or category further down. Cursor moves need fewer frames than opening
    // or closing a menu.
    Frames(edit, 60);
    Frame(edit, kDown);
    EXPECT_EQ(edit.Appearance()[98], 1) << "the model wears the dress under the cursor";
    Frames(edit, 12);
    Frame(edit, Decide());
    // Putting the cursor on a dress only changes the model; the 700 is added to the cost when the
    // choice is decided.
    EXPECT_EQ(edit.m_own.cost, 700);
    Frames(edit, 60);
    // To the finish row (hair has no styles and is skipped).
    for (int32_t k = 0; k < 5; ++k) {
        // Five presses pass make-up, accessories, reset and presets and land on finish. A
        // catalogue that contains hair styles adds a row to this walk, so the number of presses
        // depends on Items().
        Frame(edit, kDown);
        Frames(edit, 11);
    }
    ASSERT_EQ(edit.m_category, kTopFinish);
    // One below the cost of 700, the closest value that must still be refused.
    Funds(699);
    Frame(edit, Decide());
    EXPECT_EQ(edit.m_flags & kConfirm, 0u) << "refused before the confirmation opens";
    EXPECT_TRUE(CCabaikuInfo::IsInfoShown());
    Frames(edit, 2);
    // The button that closes the message is the one that would ask to finish again. The idle
    // frames after it keep this press from being taken as a new request while the funds are still
    // too low.
    Frame(edit, Decide());  // closes the message
    EXPECT_FALSE(CCabaikuInfo::IsInfoShown());
    Frames(edit, 12);
    Funds(1000);
    Frame(edit, Decide());
    ASSERT_NE(edit.m_flags & kConfirm, 0u);
    Frames(edit, 60);
    EXPECT_TRUE(edit.m_cse->m_promptOpen);
    // The finish prompt opens on "no", so one step down is needed to reach "yes" (answer 0). The
    // preset and make-up prompts open on "yes" instead, and a press of down there selects "no".
    Frame(edit, kDown);  // answer yes
    Frames(edit, 11);
    ASSERT_EQ(edit.m_answer, 0);
    Frame(edit, Decide());
    // Payment is taken in the frame of the confirmation, not at the end of the closing show: 1000
    // - 700 = 300. The pending cost drops to 0 in the same frame, so the amount cannot be charged
    // again while the show runs.
    EXPECT_EQ(g_pSaveData->GetCounter(kFundsCounter), 300) << "paid";
    EXPECT_EQ(edit.m_own.cost, 0);
    // Ownership is a bit set with one bit for each catalogue row. Bit 0 is the free dress and bit
    // 1 the dress just bought, so the first byte becomes binary 11, which is 3.
    EXPECT_EQ(GetCabaikuTrainingState().Bytes()[cabaiku_block::kOwnedItemsAt], 3) << "dress 1 is owned now";
    // The bound turns a closing show that never finishes into a failed expectation instead of an
    // endless loop. It is tied to the standard fade length so that it grows with it.
    for (int32_t f = 0; f < 20 * ActionStandardFadeFrames && (edit.m_flags & kFinished) == 0; ++f) Frame(edit);
    EXPECT_NE(edit.m_flags & kFinished, 0u) << "the closing show ends and the office may delete the editor";
}

// A dress with a neat and a gorgeous look over an everyday dress with none: what the finished edit writes
// into her record and into the manager's stress of the day.
class CabaikuEditorStyledDress : public CabaikuEditor {
protected:
    std::vector<zelk_test::CabaikuItemRow> Items() const override {
        zelk_test::CabaikuItemRow styled = Dress("700");
        styled.style[0] = "50";  // neat 50 x 40 = 2000
        styled.style[1] = "75";  // gorgeous 75 x 40 = 3000
        return {Dress("0"), styled};
    }
};

// Traces one confirmed edit through all the values it trains. The starting numbers are chosen so
// that the old values cannot pass for results: the dominant style starts at 3 and must become 1,
// and the stored styles start at 9000 and must be replaced, not added to.
TEST_F(CabaikuEditorStyledDress, AConfirmedEditTrainsHerStylesMotivationAndStress) {
    uint8_t* girl = GetCurrentCabaikuGirl().Bytes();
    // No hair and make-up options that add nothing: only the dress moves her styles.
    girl[96] = uint8_t(-1);
    for (const uint32_t at : {100u, 102u, 104u, 106u, 108u, 109u, 111u, 113u, 114u}) girl[at] = 9;
    Girl().Set(cabaiku_block::kMotivationAt, 5000);
    // The hostess and the manager start with different stress values, 1000 for her and 40 for the
    // day. The edit adds the same 2400 to both, so a mix-up of the two totals would be visible at
    // the end.
    Girl().Set(cabaiku_block::kStressAt, 1000);
    Girl().Bytes()[cabaiku_block::kDominantStyleAt] = 3;
    for (int32_t k = 0; k < 4; ++k) Girl().Set(cabaiku_block::kStoredStyleAt + 2 * uint32_t(k), 9000);
    manager->SetFactor(kCabaikuGorgeousFactor, 250);
    manager->SetFactor(kCabaikuMotivationFactor, 4000);
    manager->SetFactor(kCabaikuStressFactor, 6000);
    manager->SetStressToday(40);

    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    // The styled dress costs 700, so the funds must cover it or the finish row refuses before the
    // prompt opens and nothing is trained.
    Funds(1000);
    Frame(edit, Decide());  // the dress list
    Frames(edit, 60);
    Frame(edit, kDown);
    Frames(edit, 12);
    Frame(edit, Decide());
    Frames(edit, 60);
    for (int32_t k = 0; k < 5; ++k) {  // to the finish row (no hair styles)
        Frame(edit, kDown);
        Frames(edit, 11);
    }
    ASSERT_EQ(edit.m_category, kTopFinish);
    Frame(edit, Decide());
    Frames(edit, 60);
    Frame(edit, kDown);  // answer yes
    Frames(edit, 11);
    ASSERT_EQ(edit.m_answer, 0);
    Frame(edit, Decide());

    // Gains: neat 500 (motivation alone), gorgeous 750 (with its factor); the others did not move.
    const int16_t trained[4] = {2500, 3750, 0, 0};
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(Girl().StoredStyle(k), trained[k]) << "stored style " << k;
        // The look's style values are 16-bit numbers stored one after another, hence the step of
        // two bytes. They must equal the stored styles, because the finished edit writes the same
        // result to both places.
        EXPECT_EQ(int16_t(CabaikuRead16(girl + cabaiku_block::kAppearanceStyleAt + 2 * uint32_t(k))), trained[k]) << "look " << k;
    }
    EXPECT_EQ(Girl().Bytes()[cabaiku_block::kDominantStyleAt], 1) << "gorgeous leads";
    // Motivation: (2500 + 3750) / 5 = 1250, plus 1250 / 10000 x 4000 = 500.
    EXPECT_EQ(Girl().Motivation(), 6750);
    // Every style at or below 5000 with the first dress-up behind her: stress 5000 / 2 = 2500, less
    // 2500 / 10000 x (10000 - 6000) x 0.1 = 100.
    EXPECT_NE(edit.m_flags & kAllStylesLow, 0u);
    // The starting stress of 1000 plus 2500 minus 100 gives 3400; the day's total moves by the
    // same 2400, from 40 to 2440.
    EXPECT_EQ(Girl().Stress(), 3400);
    EXPECT_EQ(manager->GetStressToday(), 2440);
}

// The editor lights her with its own set, which the stage's light areas must leave alone while it runs.
TEST_F(CabaikuEditor, TheLightAreasAreLockedWhileTheEditorRuns) {
    // The light manager is created before the editor, so there is something for the editor's
    // constructor to lock.
    auto* lights = dynamic_cast<CActLightManager*>(CreateAction(kLightManagerActionId, nullptr));
    ASSERT_NE(lights, nullptr);
    {
        // The lock is tied to the lifetime of the editor, not to opening it: it is set as soon as
        // the constructor has run, and the end of this block releases it through the destructor.
        CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
        EXPECT_EQ(lights->lightsLocked, 1);
        Open(edit);
        EXPECT_EQ(lights->lightsLocked, 1);
    }
    EXPECT_EQ(lights->lightsLocked, 0);
}

TEST_F(CabaikuEditor, AResetRestoresTheStartAppearanceCostAndOwnership) {
    // The whole walk runs once for each value of FrameDoubleStep, since the reset goes through
    // timed steps that must reach the same end in both modes.
    for (const uint8_t step : {0, 1}) {
        FrameDoubleStep = step;
        // The dress byte is set before the editor is built so that both passes begin from dress 0,
        // the look the reset has to return to.
        GetCurrentCabaikuGirl().Bytes()[98] = 0;
        CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
        Open(edit);
        Frame(edit, Decide());
        Frames(edit, 60);
        Frame(edit, kDown);
        Frames(edit, 12);
        Frame(edit, Decide());
        ASSERT_EQ(edit.m_own.cost, 700) << int(step);
        Frames(edit, 60);
        for (int32_t k = 0; k < 3; ++k) {  // dresses -> make-up -> accessories -> reset
            Frame(edit, kDown);
            Frames(edit, 11);
        }
        ASSERT_EQ(edit.m_category, kTopReset);
        Frame(edit, Decide());
        Frames(edit, 60);
        // The reset prompt opens on "no", like the finish prompt, so one step down selects "yes".
        Frame(edit, kDown);
        Frames(edit, 11);
        Frame(edit, Decide());
        // The reset does not take effect in the frame of the answer, so the loop waits for the
        // cost to be cleared. After 200 frames it gives up and the expectations below report the
        // failure.
        for (int32_t f = 0; f < 200 && edit.m_own.cost != 0; ++f) Frame(edit);
        EXPECT_EQ(edit.m_own.cost, 0) << int(step);
        EXPECT_EQ(edit.Appearance()[98], 0) << int(step);
        // Bit 1 is the dress chosen earlier. It must be cleared along with the cost, or the dress
        // would still count as selected although the model no longer wears it.
        EXPECT_FALSE(edit.m_own.selected.Test(1)) << int(step);
        EXPECT_EQ(edit.m_category, 0);
        // The input lock counts frames down, and it must not be left below zero in either step
        // mode.
        EXPECT_GE(edit.m_inputLock, 0);
    }
}

// Two dresses, two hair styles and two rings.
class CabaikuEditorWithHair : public CabaikuEditor {
protected:
    // The positions matter to the tests below: dresses are items 0 and 1, hair styles 2 and 3,
    // rings 4 and 5. Inside its own list each kind is numbered from 0 again, so hair style 1 is
    // item 3. Inserting a row shifts the bit numbers that the tests look up.
    std::vector<zelk_test::CabaikuItemRow> Items() const override {
        return {Dress("0"), Dress("700"), ItemOf("HAIR", "50"), ItemOf("HAIR", "80"), ItemOf("RING", "30"), ItemOf("RING", "40")};
    }
};

TEST_F(CabaikuEditorWithHair, TheFirstHairStyleSkipsTheColourGridAndTakesColourOne) {
    uint8_t* girl = GetCurrentCabaikuGirl().Bytes();
    // Byte 96 of the look holds the hair style and byte 97 its colour. The worn colour 3 differs
    // from the expected 1, so the test can tell that the colour is really set and not just left
    // alone.
    girl[96] = 1;  // worn hair style 1, colour 3
    girl[97] = 3;
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    Frame(edit, kDown);  // to the hair row
    Frames(edit, 11);
    ASSERT_EQ(edit.m_category, kTopHair);
    Frame(edit, Decide());
    Frames(edit, 60);
    EXPECT_EQ(edit.m_listCursor, 1) << "the list opens on the worn style";
    Frame(edit, 1u << 28);  // up to style 0
    EXPECT_EQ(edit.Appearance()[96], 0);
    Frames(edit, 21);
    // Deciding on style 0 finishes the hair choice in one step and returns to the top menu, while
    // style 1 would open the colour grid first.
    Frame(edit, Decide());
    EXPECT_EQ(edit.m_flags & kSubLevel, 0u) << "no colour grid";
    EXPECT_EQ(edit.m_flags & kInCategory, 0u);
    EXPECT_EQ(edit.Appearance()[97], 1);
    EXPECT_EQ(edit.m_own.cost, 50) << "another style costs its price";
    // Bit 2 is hair style 0 in the catalogue. A hair style adds its price to the cost each time it
    // is newly chosen, but it is not entered among the purchases, unlike the ring in the next
    // test.
    EXPECT_FALSE(edit.m_own.purchases.Test(2)) << "hair is never bought for keeps";
}

// Tries the same ring twice, once cancelled and once decided, to show that looking at an item
// changes only the preview and that the charge and the purchase come with the decision.
TEST_F(CabaikuEditorWithHair, AChosenRingIsChargedAndCancelRestoresTheLook) {
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    for (int32_t k = 0; k < 3; ++k) {  // dresses -> hair -> make-up -> accessories
        Frame(edit, kDown);
        Frames(edit, 11);
    }
    ASSERT_EQ(edit.m_category, kTopAccessories);
    Frame(edit, Decide());
    Frames(edit, 60);
    // Only rings are in the catalogue, and they belong to slot 5, so the menu opens there instead
    // of on slot 0.
    EXPECT_EQ(edit.m_slot, 5) << "the cursor skips the slots without items";
    Frame(edit, Decide());
    Frames(edit, 60);
    ASSERT_NE(edit.m_flags & kSubLevel, 0u);
    EXPECT_EQ(edit.m_listCursor, -1) << "no ring worn: the none row";
    // From the "none" row at -1, one step down reaches entry 0, and the model puts the ring on at
    // once. Its price is not added yet, as the cost of 0 after the cancel shows.
    Frame(edit, kDown);
    EXPECT_EQ(GetCabaikuDressOption(5, edit.Appearance()), 0);
    Frames(edit, 21);
    Frame(edit, 1u << CancelButtonIndex);
    EXPECT_EQ(GetCabaikuDressOption(5, edit.Appearance()), -1) << "cancel restores the look";
    EXPECT_EQ(edit.m_own.cost, 0);
    Frames(edit, 30);
    Frame(edit, Decide());  // the slot again
    Frames(edit, 60);
    Frame(edit, kDown);
    Frames(edit, 21);
    Frame(edit, Decide());
    EXPECT_EQ(edit.m_own.cost, 30);
    // Ring 0 is the fifth catalogue row, so its bit is 4. The purchase is recorded by catalogue
    // position and not by its place in the ring list.
    EXPECT_TRUE(edit.m_own.purchases.Test(4));
}

// The office as the editor's owner, with twelve hair colours and twelve eyebrow colours (grids of 4 x 3).
class CabaikuEditorColours : public CabaikuEditorWithHair {
protected:
    void SetUp() override {
        // The base fixture is set up first because the office is built on top of the state it
        // prepares.
        CabaikuEditorWithHair::SetUp();
        std::vector<zelk_test::CabaikuDressupRow> rows;
        for (const char* key : {"HAIR", "EYEBLOW"})
            for (int32_t i = 0; i < 12; ++i) rows.push_back({key, std::to_string(i * 10), "50", "0", "1", {"1", "2", "3", "4"}});
        dressup = zelk_test::write_cabaiku_dressup_value(rows);
        office = std::make_unique<CCabaiku>();
        Flag(650);  // an unranked hostess starts the office over at the first dress-up
        Deliver(office->GetDressupValues(), dressup);
        office->LoadDressupValues();
        // Every move in the tests below counts on a grid of four columns by three rows, which only
        // twelve colours produce. Asserting the count here makes a badly loaded table fail at its
        // cause.
        ASSERT_EQ(office->GetMakeupColorCount(10), 12u);
    }
    void TearDown() override {
        // The office goes before the base fixture takes down the state it was built on, the
        // reverse of the order in SetUp.
        office.reset();
        CabaikuEditorWithHair::TearDown();
    }
    // A press of one direction, then its release.
    void Press(CCabaikuEdit& edit, uint32_t direction) {
        // The direction is held for a single frame. The 21 idle frames after it release the button
        // and let the move finish, so two calls in a row count as two separate moves.
        Frame(edit, direction);
        Frames(edit, 21);
    }
    static constexpr uint32_t kUp = 1u << 28, kLeft = 1u << 30, kRight = 1u << 31;
    std::string dressup;
    std::unique_ptr<CCabaiku> office;
};

// Covers the three ways through the grid: moving with the colour previewed on the model,
// cancelling back to the saved colour, and deciding on a new one.
TEST_F(CabaikuEditorColours, TheHairGridMovesInItsColumnAndAcrossRowsCancelsAndApplies) {
    uint8_t* girl = GetCurrentCabaikuGirl().Bytes();
    girl[96] = 1;  // hair style 1 in colour 4: column 1, row 1
    girl[97] = 4;
    CCabaikuEdit edit(&camera, nullptr, nullptr, office.get());
    Open(edit);
    Frame(edit, kDown);  // to the hair row
    Frames(edit, 11);
    Frame(edit, Decide());
    Frames(edit, 60);
    Frame(edit, Decide());  // style 1 opens the grid
    Frames(edit, 60);
    ASSERT_NE(edit.m_flags & kSubLevel, 0u);
    // A colour's number is 3 x column + row. From 4 (column 1, row 1), down gives 5 and down again
    // wraps to 3. From 5, right adds 3 to give 8 and then 11, and once more wraps to column 0 in
    // the same row, which is 2.
    struct Move {
        uint32_t button;
        int32_t colour;
    };
    // Columns hold 3 colours each: up and down wrap inside the column, left and right keep the row.
    const Move moves[] = {{kDown, 5}, {kDown, 3}, {kUp, 5}, {kRight, 8}, {kRight, 11}, {kRight, 2}, {kLeft, 11}, {kDown, 9}};
    for (const Move m : moves) {
        Press(edit, m.button);
        EXPECT_EQ(int8_t(edit.Appearance()[97]), m.colour) << m.button;
    }
    Frame(edit, 1u << CancelButtonIndex);
    EXPECT_EQ(edit.Appearance()[97], 4) << "cancel restores the saved colour";
    EXPECT_EQ(edit.m_flags & kSubLevel, 0u);
    // The cancel leaves this flag behind for the hair list, which clears it when it opens again.
    // That is why it is set right after the press and gone 30 frames later, with the cursor back
    // on style 1.
    EXPECT_NE(edit.m_flags & kHairGridCancelled, 0u);
    Frames(edit, 30);
    EXPECT_EQ(edit.m_flags & kHairGridCancelled, 0u) << "the hair list took the cancelled grid";
    EXPECT_EQ(edit.m_listCursor, 1);
    Frame(edit, Decide());  // the grid again
    Frames(edit, 60);
    // Right from colour 4 is one column further: 4 + 3 = 7.
    Press(edit, kRight);
    ASSERT_EQ(edit.Appearance()[97], 7);
    Frame(edit, Decide());
    EXPECT_EQ(edit.m_flags & (kSubLevel | kInCategory), 0u) << "the hair is chosen";
    // The style was already worn when the editor opened, yet its full price of 80 is charged,
    // because a new colour counts as a new hairdo unless the style was owned at the start.
    EXPECT_EQ(edit.m_own.cost, 80) << "a style not owned at start is paid for in a new colour";
    Frames(edit, 60);
    EXPECT_EQ(edit.Appearance()[96], 1);
    EXPECT_EQ(edit.Appearance()[97], 7);
}

TEST_F(CabaikuEditorColours, MakeupRevertTakesTheOpeningLookBackAndDoneLeaves) {
    uint8_t* girl = GetCurrentCabaikuGirl().Bytes();
    // Bytes 100 to 117 are the make-up part of the look. For the eyebrows, 100 is the option and
    // 101 its colour. All of them get known values so that the later comparison of the whole range
    // is meaningful.
    for (int32_t at = 100; at <= 117; ++at) girl[at] = 0;
    girl[100] = 1;  // eyebrow option 1 in colour 2
    girl[101] = 2;
    girl[116] = 0xFF;  // no gloss while the lip option is not 1
    // A copy of the 18 bytes, taken before the editor can change them, so that a revert can be
    // compared byte for byte.
    std::vector<uint8_t> opening(girl + 100, girl + 118);
    CCabaikuEdit edit(&camera, nullptr, nullptr, office.get());
    Open(edit);
    Frame(edit, kDown);  // hair
    Frames(edit, 11);
    Frame(edit, kDown);  // make-up
    Frames(edit, 11);
    ASSERT_EQ(edit.m_category, kTopMakeup);
    Frame(edit, Decide());
    Frames(edit, 60);
    ASSERT_EQ(edit.m_row, 0);
    Frame(edit, Decide());  // the eyebrow row
    Frames(edit, 60);
    // In an open make-up row, left and right change the option, here from 1 to 2. Up and down move
    // between rows only while no row is open.
    Press(edit, kRight);
    ASSERT_EQ(edit.Appearance()[100], 2);
    Frame(edit, Decide());  // its colours
    Frames(edit, 60);
    ASSERT_NE(edit.m_flags & kSubLevel, 0u);
    // The eyebrow colours use the same column order as the hair grid, so one column to the right
    // turns colour 2 into 2 + 3 = 5.
    Press(edit, kRight);  // column 0 row 2 -> column 1 row 2
    ASSERT_EQ(edit.Appearance()[101], 5);
    Frame(edit, Decide());
    EXPECT_EQ(edit.m_flags & (kSubLevel | kMakeupRowOpen), 0u) << "the grid and the row close together";
    Frames(edit, 60);
    struct Step {
        const char* what;
        int32_t row;     // the command row the cursor is brought to
        int32_t answer;  // 0 yes, 1 no
        bool reverted, left;
    };
    // The three steps run in one editor and build on each other. "No" must keep the changed look,
    // "yes" then restores it but stays in the category, and "done" leaves. The last step still
    // expects the opening look because nothing was changed after the revert.
    const Step steps[] = {{"revert, no", 9, 1, false, false},
                          {"revert, yes", 9, 0, true, false},
                          {"done, yes", 10, 0, true, true}};
    for (const Step& st : steps) {
        Frame(edit, 1u << CancelButtonIndex);  // nothing open: to the done row
        Frames(edit, 21);
        // Cancel puts the cursor on the done row, number 10; the revert row is the one above it,
        // number 9.
        if (st.row == 9) Press(edit, kUp);
        ASSERT_EQ(edit.m_row, st.row) << st.what;
        Frame(edit, Decide());
        Frames(edit, 60);
        ASSERT_NE(edit.m_flags & kMakeupConfirm, 0u) << st.what;
        // This prompt opens on "yes", so only the case that answers "no" has to move.
        if (st.answer != 0) Press(edit, kDown);
        ASSERT_EQ(edit.m_answer, st.answer) << st.what;
        Frame(edit, Decide());
        EXPECT_EQ(edit.m_flags & kMakeupConfirm, 0u) << st.what;
        Frames(edit, 60);
        // By the time the prompt has closed, the accepted flag must have been used up. If it
        // stayed set, the answer could be applied a second time in the next step.
        EXPECT_EQ(edit.m_flags & kMakeupAccepted, 0u) << st.what;
        const std::vector<uint8_t> now(edit.Appearance() + 100, edit.Appearance() + 118);
        if (st.reverted) {
            EXPECT_EQ(now, opening) << st.what;
        }
        else EXPECT_EQ(edit.Appearance()[101], 5) << st.what;
        EXPECT_EQ((edit.m_flags & kInCategory) == 0, st.left) << st.what;
    }
}

TEST_F(CabaikuEditor, PresetsCopyTheWholeAppearanceAndIgnoreSlotsPastSix) {
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    uint8_t* look = edit.Appearance();
    ASSERT_NE(look, nullptr);
    // Multiplying by 7 gives 128 different byte values even after wrapping at 256, for example 37
    // x 7 = 259, which is stored as 3. A shifted or shortened copy therefore cannot match by
    // chance.
    for (uint32_t i = 0; i < 128; ++i) look[i] = uint8_t(i * 7);
    edit.SavePreset(6);
    edit.SavePreset(7);  // nothing
    // Clearing the look between saving and loading means that the bytes found afterwards can only
    // come from the preset.
    std::memset(look, 0, 128);
    edit.LoadPreset(7);
    // Byte 5 held 35 when slot 7 was passed to SavePreset. It is still 0 here, so neither the save
    // nor the load touched a slot beyond the seven numbered 0 to 6.
    EXPECT_EQ(look[5], 0) << "slot 7 does not exist";
    edit.LoadPreset(6);
    for (uint32_t i = 0; i < 128; ++i) ASSERT_EQ(look[i], uint8_t(i * 7)) << i;
    EXPECT_EQ(GetCabaikuPreset(6)[cabaiku_block::kPresetAppearanceAt - 1], 0) << "bytes before the appearance stay";
}

TEST_F(CabaikuEditor, TheFirstDressUpOpensInTheDressListAndCancelStaysThere) {
    // With flag 650 cleared, the editor treats this as her first dress-up and goes straight into
    // the dress list. The flag must be set before the editor is built and opened.
    Flag(650, 0);
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    EXPECT_NE(edit.m_flags & kFirstDressUp, 0u);
    EXPECT_NE(edit.m_flags & kInCategory, 0u);
    // The catalogue has two dresses; the everyday row in front of them makes three.
    EXPECT_EQ(edit.m_catalogue.DressRows(), 3) << "the everyday row leads";
    Frame(edit, 1u << CancelButtonIndex);
    Frames(edit, 30);
    EXPECT_NE(edit.m_flags & kInCategory, 0u) << "cancel does not leave the first dress-up";
}

}  // namespace

namespace {

// Checks that an open row saves and restores its own option only, and that taking a part off
// closes the row without going through a colour choice.
TEST_F(CabaikuEditor, CancelInAMakeupRowRestoresOnlyItsOptionAndOptionMinusOneHasNoGrid) {
    uint8_t* girl = GetCurrentCabaikuGirl().Bytes();
    girl[100] = 2;  // eyebrow option 2
    // The eyeliner is row 2 and its option is byte 104, which is 100 + 2 x 2, since an option and
    // its colour take two bytes. Giving the eyebrows a different value makes a cancel that
    // restores the wrong row visible.
    girl[104] = 0;  // eyeliner option 0
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    Frame(edit, kDown);  // dresses -> make-up (no hair styles)
    Frames(edit, 11);
    ASSERT_EQ(edit.m_category, kTopMakeup);
    Frame(edit, Decide());
    Frames(edit, 60);
    for (int32_t k = 0; k < 2; ++k) {
        Frame(edit, kDown);
        Frames(edit, 21);
    }
    ASSERT_EQ(edit.m_row, 2) << "the eyeliner row";
    Frame(edit, Decide());
    Frames(edit, 60);
    ASSERT_NE(edit.m_flags & kMakeupRowOpen, 0u);
    for (int32_t k = 0; k < 2; ++k) {
        Frame(edit, 1u << 31);
        Frames(edit, 21);
    }
    EXPECT_EQ(int8_t(edit.Appearance()[104]), 2);
    Frame(edit, 1u << CancelButtonIndex);
    // The cast to int8_t matters for options: "no part" is -1, which the byte array holds as 255.
    EXPECT_EQ(int8_t(edit.Appearance()[104]), 0) << "the row's option comes back";
    EXPECT_EQ(int8_t(edit.Appearance()[100]), 2) << "other rows are left alone";
    EXPECT_EQ(edit.m_flags & kMakeupRowOpen, 0u);
    Frames(edit, 30);
    Frame(edit, Decide());
    Frames(edit, 60);
    // One step left of option 0 is -1, the row without a part. There is nothing to colour then, so
    // deciding closes the row at once where options with a part may open the grid.
    Frame(edit, 1u << 30);  // left: option -1
    Frames(edit, 21);
    ASSERT_EQ(int8_t(edit.Appearance()[104]), -1);
    Frame(edit, Decide());
    EXPECT_EQ(edit.m_flags & kSubLevel, 0u) << "no part, no colour grid";
    EXPECT_EQ(edit.m_flags & kMakeupRowOpen, 0u) << "the row closes";
    EXPECT_NE(edit.m_flags & kInCategory, 0u);
}

TEST_F(CabaikuEditor, RecallingAPresetAndAnsweringNoRestoresTheLookAndTheCost) {
    uint8_t* preset = GetCabaikuPreset(0);
    // The preset starts as a full copy of her current look, so that byte 98, the dress, is the
    // only difference and the cost of recalling it is exactly that dress's 700.
    std::memcpy(preset + cabaiku_block::kPresetAppearanceAt, GetCurrentCabaikuGirl().Bytes(), 128);
    preset[cabaiku_block::kPresetAppearanceAt + 98] = 1;  // the unowned dress
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    for (int32_t k = 0; k < 4; ++k) {  // dresses -> make-up -> accessories -> reset -> presets
        Frame(edit, kDown);
        Frames(edit, 11);
    }
    ASSERT_EQ(edit.m_category, kTopPresets);
    Frame(edit, Decide());
    Frames(edit, 60);
    Frame(edit, Decide());  // the command row
    Frames(edit, 60);
    ASSERT_NE(edit.m_flags & kSubLevel, 0u);
    Frame(edit, 1u << 31);  // register -> recall
    Frames(edit, 11);
    // Recalling dresses the model and adds the cost before the question is answered, so the player
    // can see the result. Answering "no" therefore has to put back two things, the look and the
    // cost that belonged to it.
    Frame(edit, Decide());
    EXPECT_EQ(edit.Appearance()[98], 1) << "the preview wears the preset";
    EXPECT_EQ(edit.m_own.cost, 700);
    Frames(edit, 60);
    ASSERT_NE(edit.m_flags & kPresetConfirm, 0u);
    Frame(edit, kDown);  // answer no
    Frames(edit, 11);
    ASSERT_EQ(edit.m_answer, 1);
    Frame(edit, Decide());
    EXPECT_EQ(edit.Appearance()[98], 0) << "the look before the preview";
    EXPECT_EQ(edit.m_own.cost, 0) << "and its cost";
    EXPECT_EQ(edit.m_flags & kPresetConfirm, 0u);
}

// Checks the hand-over between the editor and the name entry popup: the current name goes in, and
// after the popup has gone the editor reads the result back.
TEST_F(CabaikuEditor, RenamingAPresetStartsTheEntryFromItsNameAndKeepsItWhenConfirmed) {
    uint8_t* preset = GetCabaikuPreset(0);
    std::memcpy(preset + cabaiku_block::kPresetAppearanceAt, GetCurrentCabaikuGirl().Bytes(), 128);
    CabaikuSetPresetName(0, "Mai");
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    for (int32_t k = 0; k < 4; ++k) {  // dresses -> make-up -> accessories -> reset -> presets
        Frame(edit, kDown);
        Frames(edit, 11);
    }
    ASSERT_EQ(edit.m_category, kTopPresets);
    Frame(edit, Decide());
    Frames(edit, 60);
    Frame(edit, Decide());  // the command row
    Frames(edit, 60);
    for (int32_t k = 0; k < 2; ++k) {  // register -> recall -> rename
        Frame(edit, 1u << 31);
        Frames(edit, 11);
    }
    Frame(edit, Decide());  // "rename?"
    Frames(edit, 60);
    ASSERT_NE(edit.m_flags & kPresetConfirm, 0u);
    Frame(edit, Decide());  // yes
    // The popup is not there in the frame of the answer, so the loop waits up to 60 frames for it
    // to appear.
    for (int32_t f = 0; f < 60 && GetActionById(kCommonPopupId) == nullptr; ++f) Frame(edit);
    auto* popup = dynamic_cast<CActionCommonPopup*>(GetActionById(kCommonPopupId));
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(edit.m_flags & kPresetNameRunning, 0u);
    EXPECT_STREQ(popup->m_text[0], "名前を入力してください") << "the prompt is the caption";
    EXPECT_STREQ(popup->m_entry.text, "Mai") << "the entry starts from the current name";
    // Confirming without typing hands the entry back as it stands.
    popup->Answer(1);
    // The test removes the popup itself and then runs one more frame. The editor finishes the
    // rename when it finds the popup gone, which is what clears the running flag.
    actions.DestroyAction(popup);
    Frame(edit);
    EXPECT_EQ(edit.m_flags & kPresetNameRunning, 0u);
    EXPECT_STREQ(CabaikuPresetName(0), "Mai");
}

// A name longer than the entry's twelve bytes shows cut in the entry; confirmed untouched, the whole name
// is kept (a named row) or stored (an unnamed row takes its default name); what the player types is stored.
TEST_F(CabaikuEditor, AnUntouchedRenameKeepsANameLongerThanTheEntry) {
    struct Case {
        const char* what;
        const char* name;         // the row's name before the rename
        const char* defaultName;  // text 115 of group 1 of string table 14
        const char* typed;        // null: confirmed without typing
        const char* shown;        // the entry's text as it opens
        const char* stored;
    };
    const Case cases[] = {
        {"unnamed, long default", "", "Preset number ${value}", nullptr, "Preset numbe", "Preset number 1"},
        {"unnamed, short default", "", "Set ${value}", nullptr, "Set 1", "Set 1"},
        {"named, long name", "Evening dress", "Set ${value}", nullptr, "Evening dres", "Evening dress"},
        {"unnamed, typed", "", "Preset number ${value}", "Rina", "Preset numbe", "Rina"},
        {"named, typed over", "Evening dress", "Set ${value}", "Mai", "Evening dres", "Mai"},
    };
    uint8_t* preset = GetCabaikuPreset(0);
    std::memcpy(preset + cabaiku_block::kPresetAppearanceAt, GetCurrentCabaikuGirl().Bytes(), 128);
    // Each case sets the text table and the name before it builds a new editor, so nothing is
    // carried over from the previous case. The default name counts from 1, which is why slot 0
    // appears as "Set 1" once ${value} has been replaced.
    for (const Case& c : cases) {
        zelk_test::ScopedDbTextTables texts({{{1, 115}, c.defaultName}});
        ASSERT_TRUE(texts.Ready()) << c.what;
        CabaikuSetPresetName(0, c.name);
        CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
        Open(edit);
        for (int32_t k = 0; k < 4; ++k) {  // dresses -> make-up -> accessories -> reset -> presets
            Frame(edit, kDown);
            Frames(edit, 11);
        }
        ASSERT_EQ(edit.m_category, kTopPresets) << c.what;
        Frame(edit, Decide());
        Frames(edit, 60);
        Frame(edit, Decide());  // the command row
        Frames(edit, 60);
        for (int32_t k = 0; k < 2; ++k) {  // register -> recall -> rename
            Frame(edit, 1u << 31);
            Frames(edit, 11);
        }
        Frame(edit, Decide());  // "rename?"
        Frames(edit, 60);
        Frame(edit, Decide());  // yes
        for (int32_t f = 0; f < 60 && GetActionById(kCommonPopupId) == nullptr; ++f) Frame(edit);
        auto* popup = dynamic_cast<CActionCommonPopup*>(GetActionById(kCommonPopupId));
        ASSERT_NE(popup, nullptr) << c.what;
        EXPECT_STREQ(popup->m_entry.text, c.shown) << c.what;
        // Only the typed cases write into the entry. The others confirm with the shortened text
        // still in it, and the full name must be kept: "Evening dres" is displayed but "Evening
        // dress" is stored.
        if (c.typed != nullptr) popup->SetEnteredText(c.typed);
        popup->Answer(1);
        actions.DestroyAction(popup);
        Frame(edit);
        ASSERT_EQ(edit.m_flags & kPresetNameRunning, 0u) << c.what;
        EXPECT_STREQ(CabaikuPresetName(0), c.stored) << c.what;
    }
}

// The action the office steps the editor under: the action manager steps it each frame.
class EditorOwnerAction final : public CActionBase {
public:
    // The step is a callable that refers to the test's editor, so the action must be destroyed
    // before that editor is.
    explicit EditorOwnerAction(std::function<void()> step) : CActionBase(1, 0, 2, kActionNoParent), m_step(std::move(step)) {}
    void Update() override { m_step(); }

private:
    std::function<void()> m_step;
};

// With the name entry open, the frame holds the editor behind it: what the player types while it is open
// comes back when it closes; confirmed untouched, the name stays.
TEST_F(CabaikuEditor, ARenameTypedWhileTheFrameHoldsTheEditorIsStored) {
    struct Case {
        const char* typed;  // null: confirmed without typing
        const char* stored;
    };
    for (const Case c : {Case{"Rina", "Rina"}, Case{nullptr, "Mai"}}) {
        const char* what = c.typed != nullptr ? c.typed : "untouched";
        uint8_t* preset = GetCabaikuPreset(0);
        std::memcpy(preset + cabaiku_block::kPresetAppearanceAt, GetCurrentCabaikuGirl().Bytes(), 128);
        CabaikuSetPresetName(0, "Mai");
        CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
        auto* owner = new EditorOwnerAction([&] { Frame(edit); });
        // Gone before the editor it steps, however the case ends (a failed assertion returns early).
        struct OwnerGone {
            decltype(actions)& manager;
            CActionBase* action;
            // Local objects are destroyed in the reverse order of their declaration. This guard is
            // declared after the editor, so the action is gone before the editor's destructor
            // runs.
            ~OwnerGone() { manager.DestroyAction(action); }
        } ownerGone{actions, owner};
        Open(edit);
        for (int32_t k = 0; k < 4; ++k) {  // dresses -> make-up -> accessories -> reset -> presets
            Frame(edit, kDown);
            Frames(edit, 11);
        }
        ASSERT_EQ(edit.m_category, kTopPresets) << what;
        Frame(edit, Decide());
        Frames(edit, 60);
        Frame(edit, Decide());  // the command row
        Frames(edit, 60);
        for (int32_t k = 0; k < 2; ++k) {  // register -> recall -> rename
            Frame(edit, 1u << 31);
            Frames(edit, 11);
        }
        Frame(edit, Decide());  // "rename?"
        Frames(edit, 60);
        Frame(edit, Decide());  // yes
        for (int32_t f = 0; f < 60 && GetActionById(kCommonPopupId) == nullptr; ++f) Frame(edit);
        auto* popup = dynamic_cast<CActionCommonPopup*>(GetActionById(kCommonPopupId));
        ASSERT_NE(popup, nullptr) << what;
        // From here the frame steps everything: the popup and, once it has gone, the editor's action.
        for (int32_t f = 0; f < 5; ++f) actions.RunFrame();
        ASSERT_EQ(GetActionById(kCommonPopupId), popup) << what << ": the entry waits for the player";
        EXPECT_NE(edit.m_flags & kPresetNameRunning, 0u) << what << ": the editor waits behind it";
        if (c.typed != nullptr) popup->SetEnteredText(c.typed);
        actions.RunFrame();
        popup->Answer(1);
        // The test does not destroy the popup here. It closes through the action manager after its
        // answer, and then the editor's action has to be stepped again before it can store the
        // name, so several frames may pass.
        for (int32_t f = 0; f < 30 && (edit.m_flags & kPresetNameRunning) != 0; ++f) actions.RunFrame();
        EXPECT_EQ(GetActionById(kCommonPopupId), nullptr) << what;
        EXPECT_EQ(edit.m_flags & kPresetNameRunning, 0u) << what;
        EXPECT_STREQ(CabaikuPresetName(0), c.stored) << what;
    }
}

class CabaikuEditPanels : public cabaiku_test::CabaikuTest {
protected:
    // The layout is built from the fake projects before any drawing, and the global font pointer
    // is set to a recording font that remembers what was printed.
    void SetUp() override {
        CabaikuTest::SetUp();
        ASSERT_TRUE(zelk_test::CseProjects::Build(layout));
        g_pFont = &font;
    }
    void TearDown() override {
        // The global pointer is cleared while the font member still exists, so later code does not
        // find a pointer to a destroyed object.
        g_pFont = nullptr;
        CabaikuTest::TearDown();
    }
    // Members are created in the order they are declared, so the fake projects exist before the
    // layout that names one of them, and they outlive it.
    zelk_test::CseProjects projects{{{"pjs_kyabaikusei_edit", zelk_test::simple_csb(72, 3)},
                                     {"pjs_kyabaikusei_back", zelk_test::simple_csb(1)}}};
    CCSEObjAll layout{"pjs_kyabaikusei_edit", 0};
    CFont font;
};

TEST_F(CabaikuEditPanels, TheCostTurnsRedExactlyWhenTheFundsAreBelowIt) {
    CCabaikuEditCse cse(&layout, nullptr, 1);
    int32_t cost = 500;
    cse.ShowCostPanel(cabaiku_edit_cse::kCostAtTop, &cost);
    for (const int32_t funds : {499, 500, 501}) {
        // The counter can only be changed by an amount, so the difference to the wanted value is
        // added: going from 499 to 500 adds 1.
        g_pSaveData->AddCounter(kFundsCounter, funds - g_pSaveData->GetCounter(kFundsCounter), 0, 0, 4);
        const int32_t before = font.m_prints;
        cse.Draw();
        ASSERT_GE(font.m_prints - before, 2) << funds;
        // The font keeps its last eight prints in a ring, so the newest is at (count - 1) modulo
        // 8. The mask drops the top byte and leaves only the colour to compare.
        const uint32_t colour = font.m_recent[(font.m_prints - 1) % 8].colour & 0xFFFFFFu;
        EXPECT_EQ(colour == 0xFF0000u, funds < cost) << funds;
    }
}

TEST_F(CabaikuEditPanels, ListRowsShowTheirNamesAndNewEntriesTheirBadge) {
    CCabaikuEditCse cse(&layout, nullptr, 0);
    zelk_test::CseProjects::Pump();
    cse.Update();
    ASSERT_TRUE(cse.IsBackgroundReady());
    // The font remembers only eight prints, so text from other panels would push the list's rows
    // out of its memory. Object 0 stays visible because the loop starts at 1.
    for (int32_t n = 1; n < layout.GetObjCount(); ++n) layout.GetObj(n)->SetHidden(1);  // only the item list
    CabaikuItemEntry entries[3];
    std::snprintf(entries[0].name, sizeof entries[0].name, "ring A");
    std::snprintf(entries[1].name, sizeof entries[1].name, "ring B");
    entries[1].newBadge = 1;
    std::snprintf(entries[2].name, sizeof entries[2].name, "ring C");
    CabaikuBits128 owned;
    cse.OpenAccessoryList(-1, 3, 5, entries, &owned);
    cse.Draw();
    EXPECT_EQ(cse.m_listLength, 4) << "the none row leads";
    EXPECT_FALSE(cse.m_arrowTop || cse.m_arrowBottom) << "four rows: no arrows";
    bool none = false, ringB = false;
    for (const auto& r : font.m_recent) {
        none |= std::strcmp(r.text, "なし") == 0;
        ringB |= std::strcmp(r.text, "ring B") == 0;
    }
    EXPECT_TRUE(none && ringB);
    // The "none" row shifts the entries down by one, so entry 1 (ring B) is list row 2 and uses
    // badge 2.
    ASSERT_NE(cse.NewBadge(2), nullptr);
    EXPECT_FALSE(cse.NewBadge(2)->IsHidden()) << "row 2 (ring B) has the new badge";
    EXPECT_TRUE(cse.NewBadge(1)->IsHidden());
}

// The editor on its built layout.
class CabaikuEditorOnLayout : public CabaikuEditor {
protected:
    std::vector<zelk_test::CabaikuItemRow> Items() const override {
        return {Dress("0"), Dress("700"), ItemOf("HAIRACC", "10"), ItemOf("HAIRACC", "20"), ItemOf("EARRING", "30"),
                ItemOf("BRACELET", "40")};
    }
    void SetUp() override {
        CabaikuEditor::SetUp();
        ASSERT_TRUE(zelk_test::CseProjects::Build(layout));
        g_pFont = &font;
    }
    void TearDown() override {
        g_pFont = nullptr;
        CabaikuEditor::TearDown();
    }
    // A frame of the office: the editor's update, then its draw.
    void Step(CCabaikuEdit& edit, uint32_t buttons = 0) {
        Frame(edit, buttons);
        edit.Draw();
    }
    static std::pair<float, float> NodeAt(CSEObj* o, uint32_t node) {
        // The starting value lies far outside the screen, so a node that is not found gives a
        // position no badge can match.
        float at[2] = {-1.0e9f, -1.0e9f};
        o->AttachNodePosition(node, at, 1);
        o->Evaluate();
        return {at[0], at[1]};
    }
    CCSEObjAll layout{"pjs_kyabaikusei_edit", 0};
    CFont font;
};

// The slot menu stays shown while a slot's list is open; the list's rows then own the badges, so no badge
// is moved between a slot row and a list row from one frame to the next, and the slot badges come back with
// the slot menu.
TEST_F(CabaikuEditorOnLayout, EachNewBadgeStaysAtItsRowWhileAnAccessoryListIsOpen) {
    CCabaikuEdit edit(&camera, &layout, nullptr, nullptr);
    Open(edit);
    ASSERT_NE(edit.m_cse->NewBadge(0), nullptr) << "the badges are made with the background";
    // The second hair accessory, the earring and the bracelet are new.
    ASSERT_EQ(edit.m_catalogue.accessories[0].size(), 2u);
    ASSERT_EQ(edit.m_catalogue.accessories[2].size(), 1u);
    ASSERT_EQ(edit.m_catalogue.accessories[7].size(), 1u);
    // The entries are marked directly in the catalogue, and this has to happen before the
    // accessory menu opens and decides which badges to show.
    for (CabaikuItemEntry* e : {&edit.m_catalogue.accessories[0][1], &edit.m_catalogue.accessories[2][0],
                                &edit.m_catalogue.accessories[7][0]})
        e->newBadge = 1;
    for (int32_t k = 0; k < 2; ++k) {  // dresses -> make-up -> accessories
        Step(edit, kDown);
        for (int32_t f = 0; f < 11; ++f) Step(edit);
    }
    ASSERT_EQ(edit.m_category, kTopAccessories);
    Step(edit, Decide());
    for (int32_t f = 0; f < 60; ++f) Step(edit);
    ASSERT_TRUE(edit.m_cse->m_slotsOpen);
    CSEObj* list = layout.GetObj(cabaiku_edit_cse::kItemList);
    // A badge counts as shown at a row only if it is visible and stands exactly at the row's node
    // plus the horizontal offset, which is 100 for slot rows and 300 for list rows.
    auto shownAt = [&](int32_t badge, CSEObj* row, uint32_t node, float dx) {
        CSEObj* b = edit.m_cse->NewBadge(badge);
        const auto at = NodeAt(row, node);
        return b != nullptr && !b->IsHidden() && b->m_x == at.first + dx && b->m_y == at.second;
    };
    auto slotBadgesShown = [&](const char* when) {
        for (const int32_t slot : {0, 2, 7})
            EXPECT_TRUE(shownAt(slot, layout.GetObj(cabaiku_edit_cse::kSlotRowObjects[slot]), CseNodeId(0, 0, 0), 100.0f))
                << when << ": slot " << slot;
        EXPECT_TRUE(edit.m_cse->NewBadge(1)->IsHidden()) << when;
    };
    slotBadgesShown("slot menu");
    // Open the hair accessories' list: the cursor starts on the "none" row, entry 1 is list row 2.
    Step(edit, Decide());
    for (int32_t f = 0; f < 60; ++f) Step(edit);
    ASSERT_NE(edit.m_flags & kSubLevel, 0u);
    ASSERT_TRUE(edit.m_cse->m_listOpen && edit.m_cse->m_slotsOpen) << "the slot menu stays beside the list";
    for (int32_t f = 0; f < 3; ++f) {
        // Checking after the update and again after the draw catches a badge that one of the two
        // puts in the wrong place and the other corrects, which would look right if only one
        // moment were tested.
        for (const bool afterDraw : {false, true}) {
            if (afterDraw) edit.Draw();
            else Frame(edit);
            const char* when = afterDraw ? "after the draw" : "after the update";
            EXPECT_TRUE(shownAt(2, list, CseNodeId(0, 0, 25), 300.0f)) << when << ": the new entry's row";
            for (const int32_t other : {0, 1, 3, 4, 5, 6, 7})
                EXPECT_TRUE(edit.m_cse->NewBadge(other)->IsHidden()) << when << ": badge " << other;
        }
    }
    // Back to the slot menu.
    Step(edit, 1u << CancelButtonIndex);
    for (int32_t f = 0; f < 30; ++f) Step(edit);
    ASSERT_EQ(edit.m_flags & kSubLevel, 0u);
    slotBadgesShown("slot menu again");
}

// Choosing the first hair style starts the layout's close timer: forty frames later the cost panel and
// the hostess panel's level badges close, the panel itself stays.
class CabaikuEditorHairOnLayout : public CabaikuEditorOnLayout {
protected:
    std::vector<zelk_test::CabaikuItemRow> Items() const override {
        return {Dress("0"), Dress("700"), ItemOf("HAIR", "50"), ItemOf("HAIR", "80")};
    }
};

TEST_F(CabaikuEditorHairOnLayout, TheCloseTimerClosesTheCostPanelAndTheLevelBadges) {
    CCabaikuEdit edit(&camera, &layout, nullptr, nullptr);
    Open(edit);
    ASSERT_NE(edit.m_cse->LevelBadge(0), nullptr);
    Step(edit, kDown);  // dresses -> hair
    for (int32_t f = 0; f < 11; ++f) Step(edit);
    ASSERT_EQ(edit.m_category, kTopHair);
    Step(edit, Decide());
    for (int32_t f = 0; f < 60; ++f) Step(edit);
    ASSERT_NE(edit.m_flags & kInCategory, 0u);
    // Steps down until the cursor reaches style 0, wherever the list opened. The limit of 12
    // presses keeps the loop from running on if the cursor never gets there, and the assertion
    // below then fails.
    for (int32_t f = 0; f < 12 && edit.m_listCursor != 0; ++f) {  // to the first style
        Step(edit, kDown);
        for (int32_t g = 0; g < 20; ++g) Step(edit);
    }
    ASSERT_EQ(edit.m_listCursor, 0);
    Step(edit, Decide());  // a single colour: no grid, the close timer starts
    ASSERT_EQ(edit.m_flags & kInCategory, 0u);
    const auto closing = [](const CSEObj* o) { return o != nullptr && o->m_animId == cabaiku_edit_cse::kAnimClose; };
    struct Part {
        const char* what;
        const CSEObj* object;
        bool closes;
    };
    const Part parts[] = {
        {"cost panel", layout.GetObj(cabaiku_edit_cse::kCostPanel), true},
        {"looks badge", edit.m_cse->LevelBadge(0), true},
        {"intelligence badge", edit.m_cse->LevelBadge(1), true},
        {"conversation badge", edit.m_cse->LevelBadge(2), true},
        {"hostess panel", layout.GetObj(cabaiku_edit_cse::kHostessPanel), false},
    };
    // The two checks close in on the forty frames: after 38 nothing may be closing yet, and after
    // two more the cost panel and the three badges must be, while the hostess panel stays open.
    for (int32_t f = 0; f < 38; ++f) Step(edit);
    for (const Part& p : parts) EXPECT_FALSE(closing(p.object)) << p.what << " before the timer ends";
    for (int32_t f = 0; f < 2; ++f) Step(edit);
    for (const Part& p : parts) EXPECT_EQ(closing(p.object), p.closes) << p.what;
}

// The editor's layout with row nodes on the hair list (9-15) and the make-up panel (10-16), and reference nodes
// in fourteen top-level siblings of object 19 (the cost panel's places are siblings 12 and 13).
zelk_test::CsbProjectSpec MovingPartsLayout() {
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(72, 3);
    spec.objects[cabaiku_edit_cse::kHairList] = zelk_test::csb_tree({9, 10, 11, 12, 13, 14, 15, 16});
    spec.objects[cabaiku_edit_cse::kMakeupPanel] = zelk_test::csb_tree({9, 10, 11, 12, 13, 14, 15, 16, 27, 28, 29});
    zelk_test::CsbObjectSpec refs;
    // Sibling i stands at (10 x i, 20 x i). This places sibling 12 at (120, 240) and sibling 13 at
    // (130, 260), the two positions the cost panel test expects.
    for (int i = 0; i < 14; ++i) {
        zelk_test::CsbNodeSpec n;
        n.x = 10.0f * float(i);
        n.y = 20.0f * float(i);
        refs.nodes.push_back(n);
    }
    refs.anims.push_back({});
    spec.objects[cabaiku_edit_cse::kReferenceNodes] = refs;
    return spec;
}

class CabaikuEditMovingParts : public cabaiku_test::CabaikuTest {
protected:
    void SetUp() override {
        CabaikuTest::SetUp();
        ASSERT_TRUE(zelk_test::CseProjects::Build(layout));
        zelk_test::CseProjects::Pump();
        // The background is only ready after the pending loads have been pumped and an update has
        // picked them up. The badges are made with it, so the tests could not ask for them
        // earlier.
        cse.Update();
        ASSERT_TRUE(cse.IsBackgroundReady());
    }
    // Where a node of an object stands now.
    static std::pair<float, float> NodeAt(CSEObj* o, uint32_t node) {
        float at[2] = {-1.0e9f, -1.0e9f};
        o->AttachNodePosition(node, at, 1);
        o->Evaluate();
        return {at[0], at[1]};
    }
    CSEObj* Obj(int32_t n) { return layout.GetObj(n); }
    zelk_test::CseProjects projects{{{"pjs_kyabaikusei_edit", MovingPartsLayout()},
                                     {"pjs_kyabaikusei_back", zelk_test::simple_csb(1)}}};
    CCSEObjAll layout{"pjs_kyabaikusei_edit", 0};
    CCabaikuEditCse cse{&layout, nullptr, 0};
};

// A part that is placed only when its menu opens would stay behind while the row slides in, so its
// position has to be taken from the row again in each update.
TEST_F(CabaikuEditMovingParts, BadgesAndCursorsFollowTheirRowsEveryFrame) {
    // Each case opens a menu or panel, lets its row slide on as its animation would, and runs a frame.
    struct Case {
        const char* what;
        void (*open)(CCabaikuEditCse&);
        int32_t row;      // the object that slides
        uint32_t node;    // the node of it the part is placed at
        int32_t part;     // the layout object placed, or -1 - n for new badge n
        float dx;
    };
    // Rows map to nodes by a fixed start: make-up row 3 is node 10 + 3 = 13, and preset 2 is node
    // 9 + 2 = 11. These nodes must exist in MovingPartsLayout.
    const Case cases[] = {
        {"top-menu badge", [](CCabaikuEditCse& c) { c.OpenTopMenu(0, -1, 0b101u); }, 27, CseNodeId(0, 0, 0), -1 - 8,
         100.0f},
        {"top-menu cursor", [](CCabaikuEditCse& c) { c.OpenTopMenu(2, -1, 0b101u); }, 27, CseNodeId(0, 0, 0),
         cabaiku_edit_cse::kMenuCursor, 0.0f},
        {"slot badge", [](CCabaikuEditCse& c) { c.OpenSlotMenu(0, 0b10u, 0); }, 33, CseNodeId(0, 0, 0), -1 - 1, 100.0f},
        {"slot cursor", [](CCabaikuEditCse& c) { c.OpenSlotMenu(1, 0b10u, 0); }, 33, CseNodeId(0, 0, 0),
         cabaiku_edit_cse::kMenuCursor, 0.0f},
        {"make-up indicator", [](CCabaikuEditCse& c) { c.OpenMakeupPanel(3, false); }, cabaiku_edit_cse::kMakeupPanel,
         CseNodeId(0, 0, 13), cabaiku_edit_cse::kOptionIndicator, 0.0f},
        {"preset sub-cursor",
         [](CCabaikuEditCse& c) {
             c.OpenPresetPanel();
             c.MovePresetCursor(2);
             c.OpenPresetCommands(1);
         },
         cabaiku_edit_cse::kHairList, CseNodeId(0, 0, 11), cabaiku_edit_cse::kPresetCursor, 0.0f},
    };
    for (const Case& c : cases) {
        c.open(cse);
        CSEObj* row = Obj(c.row);
        // Negative part numbers stand for badges, because 0 is a valid layout object. The value -9
        // turns back into badge 8: -1 - (-9) = 8.
        CSEObj* part = c.part >= 0 ? Obj(c.part) : cse.NewBadge(-1 - c.part);
        ASSERT_NE(part, nullptr) << c.what;
        row->SetPosition(row->m_x + 40.0f, row->m_y + 6.0f);  // the row's opening animation moves it
        cse.Update();
        const auto at = NodeAt(row, c.node);
        EXPECT_FLOAT_EQ(part->m_x, at.first + c.dx) << c.what;
        EXPECT_FLOAT_EQ(part->m_y, at.second) << c.what;
    }
}

// Two places use a reference node as it stands. The accessory place shares the node of the lists
// but lies 32 lower: 240 + 32 = 272.
TEST_F(CabaikuEditMovingParts, TheCostPanelStandsAtItsPlaceAndLowerForAccessoryLists) {
    struct Case {
        int32_t place;
        float x, y;  // reference sibling 12 stands at (120, 240), sibling 13 at (130, 260)
    };
    const int32_t cost = 0;
    for (const Case c : {Case{cabaiku_edit_cse::kCostAtLists, 120.0f, 240.0f},
                         Case{cabaiku_edit_cse::kCostAtTop, 130.0f, 260.0f},
                         Case{cabaiku_edit_cse::kCostAtAccessories, 120.0f, 272.0f}}) {
        cse.ShowCostPanel(c.place, &cost);
        CSEObj* panel = Obj(cabaiku_edit_cse::kCostPanel);
        EXPECT_FLOAT_EQ(panel->m_x, c.x) << c.place;
        EXPECT_FLOAT_EQ(panel->m_y, c.y) << c.place;
    }
}

}  // namespace

namespace {

using ClubHostessRecords = cabaiku_test::CabaikuTest;

// The hooks have to be installed first, since the club functions get their answers through them.
// Records 0 to 3 exist, and index 4 must give null instead of a pointer past the last one.
TEST_F(ClubHostessRecords, TheHumanDrawReadsTheRaisedHostessesFromTheGameData) {
    InstallCabaikuHooks();
    for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(GetClubSavedDress(n), GetCabaikuGirlRecord(n).Bytes()) << n;
    EXPECT_EQ(GetClubSavedDress(4), nullptr);
    EXPECT_EQ(GetClubEditorRecord(), GetCurrentCabaikuGirl().Bytes()) << "the editor works on the current record";
    EXPECT_FALSE(IsClubEditorOpen()) << "no office, no editor";
    GetCabaikuTrainingState().SetCurrentHostess(2);
    manager->SetTimeDisplayOn(0);
    // The value 4 means that no hostess is selected. It is returned although hostess 2 is current,
    // because the selection counts only while the time display is on.
    EXPECT_EQ(GetCabaretSelection(), 4) << "no time panel";
    manager->SetTimeDisplayOn(1);
    EXPECT_EQ(GetCabaretSelection(), 2);
    // The hook is a global pointer, so it is cleared here to keep later tests from calling into
    // this one's setup.
    g_CabaretSelectionQuery = nullptr;
}

}  // namespace

namespace {

// With two dresses, a step right from the last and a step left from the first both have to wrap.
// The model changes in the same frame as the cursor.
TEST_F(CabaikuEditor, LeftAndRightJumpBetweenDressesAndWrap) {
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    Frame(edit, Decide());  // the dress list, on the worn dress 0
    Frames(edit, 60);
    ASSERT_EQ(edit.m_listCursor, 0);
    Frame(edit, 1u << 31);
    EXPECT_EQ(edit.m_listCursor, 1);
    EXPECT_EQ(edit.Appearance()[98], 1) << "she wears the next dress";
    Frames(edit, 11);
    Frame(edit, 1u << 31);
    EXPECT_EQ(edit.m_listCursor, 0) << "past the last dress: the first";
    Frames(edit, 11);
    Frame(edit, 1u << 30);
    EXPECT_EQ(edit.m_listCursor, 1) << "left from the first: the last";
}

}  // namespace

namespace {

TEST_F(CabaikuEditPanels, TheHostessPanelShowsHerNameRankAndSales) {
    uint8_t block[cabaiku_block::kValuesBytes] = {};
    // Three bytes are copied without a terminator; the zero-filled block provides it.
    std::memcpy(block + cabaiku_block::kNameAt, "Aya", 3);
    CabaikuValues values(block);
    values.Set(cabaiku_block::kRankAt, 5);
    values.Set(cabaiku_block::kSalesAt, 12);
    CCabaikuEditCse cse(&layout, block, 0);
    zelk_test::CseProjects::Pump();
    cse.Update();
    ASSERT_TRUE(cse.IsBackgroundReady());
    // All other objects are hidden, including the item list, so that the eight prints the font
    // remembers come from the hostess panel.
    for (int32_t n = 0; n < layout.GetObjCount(); ++n)
        if (n != cabaiku_edit_cse::kHostessPanel) layout.GetObj(n)->SetHidden(1);
    cse.Draw();
    std::vector<std::string> texts;
    for (const auto& r : font.m_recent) texts.emplace_back(r.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Aya"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "No.5"), texts.end());
    EXPECT_NE(std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.find("12") != std::string::npos && t != "No.5"; }),
              texts.end()) << "sales in thousands";
    for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(cse.LevelBadge(i)->IsHidden()) << i;
}

}  // namespace

namespace {

TEST(CabaikuEditLayout, OptionPatternsAndFirstVisibleRows) {
    struct Pattern {
        int32_t row, option, count, want;
    };
    // The lowest option gives pattern 5 in these cases, but what is lowest depends on the row: 0
    // in row 1, and -1 in rows 2 and 3, which can go without a part. Option 0 in row 3 therefore
    // gives 6 and not 5.
    for (const Pattern p : {Pattern{1, 0, 3, 5}, Pattern{1, 2, 3, 1}, Pattern{2, -1, 5, 5}, Pattern{3, 0, 2, 6},
                            Pattern{3, -1, 2, 5}, Pattern{0, 2, 4, 2}, Pattern{8, 1, 3, 1}})
        EXPECT_EQ(CabaikuOptionPattern(p.row, p.option, p.count), p.want) << p.row << " " << p.option;
    struct Window {
        int32_t first, cursor, length, want;
    };
    // The window moves only as far as the cursor demands: cursor 6 still fits from row 0, cursor 7
    // moves it to 1, and cursor 2 above a window at 5 pulls it back to 2. A list of seven rows
    // starts at 0, and a cursor past the end stops at 12 - 7 = 5.
    for (const Window w : {Window{0, 6, 12, 0}, Window{0, 7, 12, 1}, Window{5, 2, 12, 2}, Window{0, 11, 12, 5},
                           Window{3, 5, 7, 0}, Window{9, 20, 12, 5}})
        EXPECT_EQ(CabaikuFirstVisibleRow(w.first, w.cursor, w.length), w.want) << w.cursor << " of " << w.length;
}

TEST_F(CabaikuEditor, PresetNamesAreCutToTheirSlotOnACharacterBoundary) {
    // Eleven three-byte characters are 33 bytes; the slot keeps 23 and a terminator: seven whole characters.
    std::string name;
    for (int32_t i = 0; i < 11; ++i) name += "名";
    CabaikuSetPresetName(2, name.c_str());
    // Cutting at 23 bytes would leave two bytes of an eighth character, so the cut goes back to 7
    // x 3 = 21 and the name stays valid text.
    EXPECT_EQ(std::string(CabaikuPresetName(2)), name.substr(0, 21));
    EXPECT_EQ(GetCabaikuPreset(2)[23], 0);
    // A short name after a long one must end after its own letters, with nothing of the old name
    // showing behind it.
    CabaikuSetPresetName(2, "Mai");
    EXPECT_STREQ(CabaikuPresetName(2), "Mai");
    // A slot number past the last preset is reported as empty, so callers can ask before they use
    // it.
    EXPECT_TRUE(CabaikuPresetEmpty(7)) << "no slot 7";
}

}  // namespace

