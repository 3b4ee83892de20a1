/*
 * Drives the arena's two information screens, one for single fighters and one for tag pairs, by
 * hand: a test creates the screen as an action, feeds it inputs with Step and reads back its page,
 * selection and drawings. A screen starts on a loading page, reaches the grid once its layout and
 * files are there, opens a detail page on a confirm and closes on a cancel. The tests share the
 * global action manager and the arena records in the save data, where a written win makes a
 * fighter or pair open to view. The cursor and record line functions are tested without a screen.
 */
#include "src/colosseum/arena_info.h"

#include <gtest/gtest.h>

#include <string>

#include "src/action/action_manager.h"
#include "src/file/file_texture.h"
#include "src/file/file_tougijyo.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/string_tbl/str_tbl_text.h"
#include "tests/src/colosseum/arena_fixture.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/tougijyo_writer.h"

namespace {

// Left and right stay inside the cursor's row, while up and down step by the column count and wrap
// over the entry count. With 10 columns and 50 entries, left from 0 gives 9, up from 3 gives 3 -
// 10 + 50 = 43 and down from 45 gives 55 - 50 = 5. With nothing fired the cursor stays where it
// is.
TEST(ArenaGrid, CursorWrapsInsideRowsAndOverTheEntries) {
    struct Case {
        int32_t from, columns, count;
        uint32_t fired;
        int32_t to;
    } cases[] = {
        {0, 10, 50, kArenaGridLeft, 9},   {9, 10, 50, kArenaGridRight, 0},  {13, 10, 50, kArenaGridLeft, 12},
        {3, 10, 50, kArenaGridUp, 43},    {45, 10, 50, kArenaGridDown, 5},  {20, 10, 50, kArenaGridDown, 30},
        {0, 5, 20, kArenaGridLeft, 4},    {2, 5, 20, kArenaGridUp, 17},     {19, 5, 20, kArenaGridDown, 4},
        {7, 10, 50, 0, 7},
        // Only the first direction that fires counts: left before right, up and down.
        {12, 10, 50, kArenaGridLeft | kArenaGridDown, 11}, {12, 10, 50, kArenaGridRight | kArenaGridUp, 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoveArenaGridCursor(c.from, c.columns, c.count, c.fired), c.to) << c.from << " " << c.fired;
}

// The last argument is the cap on each count: with 999, the 1500 matches and 1200 wins both print
// as 999 while the 300 losses stay as they are. Counts are padded to four places and the ratio to
// three.
TEST(ArenaGrid, RecordLinesCapTheirNumbers) {
    CActionManager manager;
    g_pActionManager = &manager;
    {
        // Text 71 has no ratio field, so the -1 passed with it does not show; text 72 has one.
        zelk_test::ScopedDbTextTables texts({{{1, 71}, "[${match}|${win}|${lose}]"},
                                             {{1, 72}, "[${match}|${win}|${lose}|${ratio}]"}});
        ASSERT_TRUE(texts.Ready());
        EXPECT_EQ(FormatArenaRecordLine(71, 1500, 1200, 300, -1, 999), "[ 999| 999| 300]");
        EXPECT_EQ(FormatArenaRecordLine(72, 12000, 10000, 2000, 83, 9999), "[9999|9999|2000| 83]");
        EXPECT_EQ(FormatArenaRecordLine(72, 0, 0, 0, 0, 999), "[   0|   0|   0|  0]");
    }
    manager.DestroyAll();
    g_pActionManager = nullptr;
}

// The table bytes are members because DeliverArenaTable makes the table's buffer point into the
// string, so they must outlive the screens that read them.
class ArenaInfo : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        g_pActionManager = &manager;
        // Action 37 is the conversation whose talk player is released when a screen is destroyed,
        // so it exists before a screen is opened.
        conversation = dynamic_cast<CCCC*>(CreateAction(37, nullptr));
        fighterBytes = zelk_test::write_tougijyo({{3, 0, "Three"}, {64, 0, "???"}});
        tagBytes = zelk_test::write_tougijyo_tag({{1, 0, "Pair one"}}, false);
    }
    // The screens go first, while the global manager, the byte strings and the test's save data
    // are still there; the base class then puts the saved globals back.
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
        ArenaTest::TearDown();
    }
    // A screen on the grid page: its layout built and its files delivered.
    template <class T>
    T* Open(int32_t id) {
        auto* s = dynamic_cast<T*>(CreateAction(id, nullptr));
        EXPECT_NE(s, nullptr);
        zelk_test::CseProjects::Pump();
        DeliverArenaTable(*s->singleTable, fighterBytes);
        // Only the tag screen is given a table of pairs. The constexpr test also keeps the other
        // instantiation from touching tagTable.
        if constexpr (std::is_same_v<T, CActionColosseumTagInfo>) DeliverArenaTable(*s->tagTable, tagBytes);
        // The face picture is marked as loaded by hand. With layout, tables and picture in place,
        // the one Step below is enough to leave the loading page.
        s->faces->loaded = true;
        s->faces->result = 1;
        s->Step({});
        EXPECT_EQ(s->page, CArenaInfoScreen::kGrid);
        return s;
    }
    static ArenaInfoInput Confirm() {
        ArenaInfoInput in;
        in.confirm = true;
        return in;
    }
    static ArenaInfoInput Cancel() {
        ArenaInfoInput in;
        in.cancel = true;
        return in;
    }
    CActionManager manager;
    CCCC* conversation = nullptr;
    std::string fighterBytes, tagBytes;
    zelk_test::CseProjects projects{{{"pjs_mg_tougijyou", zelk_test::simple_csb(30, 3, 4)}}};
};

// A confirm on a fighter in state 3 stays on the grid and only sets a cue. Once a win is recorded,
// the same confirm opens the detail page and creates the preview, and a cancel undoes both.
TEST_F(ArenaInfo, ALockedFighterIsRefusedAndABeatenOneIsMarkedSeen) {
    auto* s = Open<CActionColosseumHumanInfo>(kColosseumHumanInfoActionId);
    s->selection = 3;  // never fought, in no open kind: locked
    ASSERT_EQ(GetArenaFighterState(3, false), 3);
    s->Step(Confirm());
    EXPECT_EQ(s->page, CArenaInfoScreen::kGrid);
    EXPECT_EQ(s->lastCue, 0x10000u);
    // The win lands at 256 + 100 * 2 + 2 * 3 = byte 462 of protagonist 1's copy, which turns the
    // fighter's state from 3 to 0.
    Record(1, kWinsAt, 2, 3, 1);  // beaten once
    ASSERT_EQ(GetArenaFighterState(3, false), 0);
    EXPECT_FALSE(IsArenaFighterSeen(3));
    // The win alone did not mark the fighter as seen; opening the detail page does.
    s->Step(Confirm());
    EXPECT_EQ(s->page, CArenaInfoScreen::kDetail);
    EXPECT_NE(s->preview, nullptr);
    EXPECT_TRUE(IsArenaFighterSeen(3));
    s->Step(Cancel());
    EXPECT_EQ(s->page, CArenaInfoScreen::kGrid);
    EXPECT_EQ(s->preview, nullptr);
}

// The cancel itself only changes the page. The next 30 steps must leave the action alive, and the
// 31st sets its killed flag.
TEST_F(ArenaInfo, BackingOutClosesAfterThirtyOneFramesAndTellsTheScript) {
    auto* s = Open<CActionColosseumTagInfo>(kColosseumTagInfoActionId);
    s->Step(Cancel());
    EXPECT_EQ(s->page, CArenaInfoScreen::kClosing);
    for (int32_t i = 0; i < 30; ++i) s->Step({});
    EXPECT_EQ(s->GetFlags() & kActionFlagKilled, 0u);
    s->Step({});
    EXPECT_NE(s->GetFlags() & kActionFlagKilled, 0u);
    // This destroys the conversation as well, so the fixture's pointer to it is cleared.
    manager.DestroyAll();
    conversation = nullptr;
}

TEST_F(ArenaInfo, DestroyingAScreenReleasesTheRunningTalksWait) {
    auto* s = Open<CActionColosseumHumanInfo>(kColosseumHumanInfoActionId);
    CMsgPlay player;
    conversation->talkPlayer = &player;
    s->DestroyNow();
    EXPECT_EQ(player.releaseFlag, 1);
    // The player is a local, and the conversation lives on until TearDown, so it must not keep the
    // address.
    conversation->talkPlayer = nullptr;
}

// The selection starts at 0, so moving left in a row of five ends on 4.
TEST_F(ArenaInfo, TheTagGridMovesInRowsOfFiveAndShowsBadgesOfUnseenWins) {
    auto* s = Open<CActionColosseumTagInfo>(kColosseumTagInfoActionId);
    ArenaInfoInput left;
    left.fired = kArenaGridLeft;
    s->Step(left);
    EXPECT_EQ(s->selection, 4);
    // Tag rows are 40 bytes long, two for each pair, so this win is at 2936 + 40 * 5 + 2 * 4 =
    // byte 3144. The badge needs a win and no seen mark.
    ArenaTest::Record(1, kTagWinsAt, 5, 4, 1, 40);  // a tag win against pair 4
    EXPECT_TRUE(CActionColosseumTagInfo::PairBadgeShown(4));
    FlagArenaTagPairSeen(4);
    EXPECT_FALSE(CActionColosseumTagInfo::PairBadgeShown(4));
}

// The layout arrives, but no table and no face picture. The cancels have no effect either, as the
// page is still loading after all five.
TEST_F(ArenaInfo, WithoutItsTablesAScreenStaysLoading) {
    auto* s = dynamic_cast<CActionColosseumHumanInfo*>(CreateAction(kColosseumHumanInfoActionId, nullptr));
    zelk_test::CseProjects::Pump();
    for (int32_t i = 0; i < 5; ++i) s->Step(Cancel());
    EXPECT_EQ(s->page, CArenaInfoScreen::kLoading);
}

}  // namespace

namespace {

TEST_F(ArenaInfo, TheGridDrawsEveryFaceWithItsCellAndTheSelectedOneLarge) {
    zelk_test::ScopedBatchList batch;
    auto* s = Open<CActionColosseumHumanInfo>(kColosseumHumanInfoActionId);
    s->faces->texture = 3;
    Record(1, kWinsAt, 2, 7, 1);  // fighter 7 beaten: its own cell; the others locked: the hidden face
    s->selection = 7;
    // Drops whatever was batched before, so the 51 quads come from this one Draw: 50 faces in
    // fighter order and the selection last.
    batch.clear();
    s->Draw();
    const std::vector<zelk_test::DrawnQuad> quads = zelk_test::batched_quads();
    ASSERT_EQ(quads.size(), 51u);
    // Fighter i's face in its grid place (the hidden face while it is locked), then the selection at 128.
    int32_t locked = 0;
    for (int32_t i = 0; i < 50; ++i) {
        const ArenaFaceRect cell = GetArenaFaceCell(i, true, false);
        EXPECT_EQ(quads[size_t(i)].texture, 3);
        EXPECT_FLOAT_EQ(quads[size_t(i)].uv[0], cell.left) << i;
        EXPECT_FLOAT_EQ(quads[size_t(i)].uv[1], cell.top) << i;
        locked += GetArenaFighterState(i, false) == 3 ? 1 : 0;
        // The expected left edges fit eight cells to a row: 70 mod 8 = 6 gives 6 / 8 = 0.75, and
        // cell 7 gives 7 / 8 = 0.875.
        if (GetArenaFighterState(i, false) == 3) { EXPECT_FLOAT_EQ(cell.left, 0.75f) << i; }  // cell 70
    }
    // Without a locked fighter the hidden face check in the loop would not have run at all.
    EXPECT_GT(locked, 0);
    EXPECT_FLOAT_EQ(quads[50].uv[0], 0.875f);  // cell 7
    EXPECT_GT(quads[50].width(), quads[7].width() * 1.5f);
}

}  // namespace

#include "tests/src/fighter/fighter_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

// Runs every draw node of a screen once, as one frame of the scene does.
void DrawOneFrame(CActionBase* screen) {
    // The walk ends at a null link or at one without an owner.
    for (otl::link<CDrawBase>* l = screen->DrawList().next_link(); l != nullptr && l->owner() != nullptr; l = l->next_link())
        l->owner()->Draw();
}

// The detail page's figure is drawn by the preview node alone: one frame draws it once, the grid never.
TEST_F(ArenaInfo, OneFrameDrawsTheDetailFigureOnceThroughThePreviewNode) {
    zelk_test::ScopedBatchList batch;
    zelk_test::TestFighterSlots slots;
    fighter_test::Probe figure(fighter_test::Record(kRoleMannequin), nullptr);
    slots.Place(5, &figure, kRoleMannequin);
    Record(1, kWinsAt, 2, 3, 1);  // fighter 3 beaten: its detail opens
    ArenaTest::Record(1, kTagWinsAt, 5, 0, 1, 40);
    for (bool tag : {false, true}) {
        // The cast gives both arms of the choice one type, the base that the two screens share.
        CArenaInfoScreen* s = tag ? static_cast<CArenaInfoScreen*>(Open<CActionColosseumTagInfo>(kColosseumTagInfoActionId))
                                  : Open<CActionColosseumHumanInfo>(kColosseumHumanInfoActionId);
        s->CreateDrawNode();
        int32_t previewNodes = 0;
        for (otl::link<CDrawBase>* l = s->DrawList().next_link(); l != nullptr && l->owner() != nullptr; l = l->next_link()) {
            CDrawBase* n = l->owner();
            EXPECT_EQ(n->GetPassMask(), 0x400000u);
            const bool preview = tag ? dynamic_cast<CDrawColosseumTagInfoMannequin*>(n) != nullptr
                                     : dynamic_cast<CDrawColosseumHumanInfoMannequin*>(n) != nullptr;
            if (preview) {
                ++previewNodes;
                EXPECT_EQ(n->m_sortKey2D, 3);
            }
        }
        EXPECT_EQ(previewNodes, 1) << tag;
        s->selection = tag ? 0 : 3;
        s->Step(Confirm());
        ASSERT_EQ(s->page, CArenaInfoScreen::kDetail) << tag;
        ASSERT_NE(s->preview, nullptr);
        s->preview->fighterA = 5;
        DrawOneFrame(s);
        // The fade counter goes up when the preview is drawn, so 1 means drawn once; a second
        // drawing in the same frame would make it 2.
        EXPECT_EQ(s->preview->fadeFrames, 1) << tag;
        // Slot 5 was filled by the test, so the preview lets go of it before the screen is
        // destroyed, and the tag pass can use the same figure.
        s->preview->fighterA = -1;
        s->DestroyNow();
    }
    // Locals are destroyed in reverse order, so the figure would go before the slots; they are
    // reset while it still exists.
    slots.Reset();
}

// A pair's detail asks the fighter manager for both figures turned sideways, facing each other, and the
// preview node draws them side by side rather than one inside the other.
TEST_F(ArenaInfo, ThePairDetailStandsItsTwoFiguresApartFacingEachOther) {
    zelk_test::ScopedBatchList batch;
    zelk_test::TestFighterSlots slots;
    CActionFighterManager* fighters = slots.Manager();
    ArenaTest::Record(1, kTagWinsAt, 5, 0, 1, 40);  // pair 0 fought and beaten: its detail opens
    auto* s = Open<CActionColosseumTagInfo>(kColosseumTagInfoActionId);
    s->CreateDrawNode();
    s->selection = 0;
    s->Step(Confirm());
    ASSERT_EQ(s->page, CArenaInfoScreen::kDetail);
    ASSERT_NE(s->preview, nullptr);
    const int32_t slotA = s->preview->fighterA, slotB = s->preview->fighterB;
    ASSERT_GE(slotA, 0);
    ASSERT_GE(slotB, 0);
    // While a slot is pending, its entry in fighters is a spawn record and not yet a fighter, so
    // the casts below hold only after these two checks.
    ASSERT_NE(fighters->pendingMask & SlotBit(slotA), 0u);
    ASSERT_NE(fighters->pendingMask & SlotBit(slotB), 0u);
    // The headings differ by 0x8000, half of a 16-bit turn, so the two figures look in opposite
    // directions.
    EXPECT_EQ(static_cast<const FighterSpawnRecord*>(fighters->fighters[slotA])->heading, 0x4000);
    EXPECT_EQ(static_cast<const FighterSpawnRecord*>(fighters->fighters[slotB])->heading, 0xC000);
    // The fighter manager builds the two figures in the slots it gave out.
    fighter_test::Probe first(fighter_test::Record(kRoleMannequin), nullptr);
    fighter_test::Probe second(fighter_test::Record(kRoleMannequin), nullptr);
    // Takes the pending requests back, so that the test's own figures can be placed in the same
    // slots.
    fighters->RequestRemoval(slotA);
    fighters->RequestRemoval(slotB);
    slots.Place(slotA, &first, kRoleMannequin);
    slots.Place(slotB, &second, kRoleMannequin);
    // Drawing also positions the figures: at the same depth, half a unit apart around x = 0.
    DrawOneFrame(s);
    EntityVec4 a, b;
    first.GetPosition(&a);
    second.GetPosition(&b);
    EXPECT_NEAR(a.x, 0.25f, 1e-4f);
    EXPECT_NEAR(b.x, -0.25f, 1e-4f);
    EXPECT_NEAR(a.z, -100.0f, 1e-4f);
    EXPECT_NEAR(b.z, -100.0f, 1e-4f);
    s->DestroyNow();
    slots.Reset();
}

}  // namespace

#include "src/cse/font.h"
#include "src/cse/sprite.h"

namespace {

// The tag grid's summary is printed at its own place and in the UI palette's colour 15, not at a node.
TEST_F(ArenaInfo, TheTagSummaryPrintsAtItsFixedPlaceInThePaletteColour) {
    CFont font;
    g_pFont = &font;
    auto* s = Open<CActionColosseumTagInfo>(kColosseumTagInfoActionId);
    // Counting from zero here makes m_recent[0] and m_recent[1] the first two prints of the Draw
    // below, whatever was printed while opening.
    font.m_prints = 0;
    s->Draw();
    // The pair's name at its node comes first, then the summary.
    ASSERT_GE(font.m_prints, 2);
    EXPECT_NE(font.m_recent[0].x, 1120);
    EXPECT_EQ(font.m_recent[1].x, 1120);
    EXPECT_EQ(font.m_recent[1].y, 443);
    EXPECT_EQ(font.m_recent[1].colour, GetUiColor(15));
    // The font is a local, so the global must not go on pointing to it.
    g_pFont = nullptr;
}

}  // namespace
