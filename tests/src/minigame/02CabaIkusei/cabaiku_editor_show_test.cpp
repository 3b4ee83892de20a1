// The club-training editor under the pointer, its list icons, the accessories, the before-and-after show
// and its closing heat action, and a reset.
#include "src/minigame/02CabaIkusei/cabaiku_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

using namespace cabaiku_edit;
using namespace cabaiku_editor_fixture;

namespace {

// The editor with the mouse as the active device: the pointer is placed on the 1280 x 720 screen directly.
class CabaikuEditorMouse : public CabaikuEditor {
protected:
    std::vector<zelk_test::CabaikuItemRow> Items() const override {
        std::vector<zelk_test::CabaikuItemRow> rows;
        for (int32_t i = 0; i < 9; ++i) rows.push_back(Dress(i == 0 ? "0" : "100"));
        rows.push_back(ItemOf("RING", "30"));
        return rows;
    }
    void SetUp() override {
        CabaikuEditor::SetUp();
        savedKeyboard = g_pInputKeyboard.load();
        savedMouse = g_pInputMouse.load();
        savedStatus = g_pInputDeviceStatus;
        g_pInputKeyboard.store(&keyboard);
        g_pInputMouse.store(&mouse);
        g_pInputDeviceStatus = &status;
        keyboard.SetActiveDevice(1);
    }
    void TearDown() override {
        g_pInputKeyboard.store(savedKeyboard);
        g_pInputMouse.store(savedMouse);
        g_pInputDeviceStatus = savedStatus;
        CabaikuEditor::TearDown();
    }
    // One frame with the pointer at (x, y); click: the first button is clicked this frame.
    void Point(CCabaikuEdit& edit, int32_t x, int32_t y, bool click = false, float wheelDown = 0.0f) {
        mouse.m_cursorX = x;
        mouse.m_cursorY = y;
        mouse.m_clicks[0] = click ? 1 : 0;
        mouse.m_wheelDown = wheelDown;
        status.m_injectedButtons = -1;
        Frame(edit);
        mouse.m_clicks[0] = 0;
        mouse.m_wheelDown = 0.0f;
    }
    // The centre of plain menu row i and of scroll-window row i.
    static int32_t MenuRowY(int32_t i) { return 86 + 35 * i + 16; }
    static int32_t ListRowY(int32_t i) { return 121 + 50 * i + 22; }

    InputKeyboard keyboard{0};
    InputMouse mouse;
    InputDeviceStatus status;
    InputKeyboard* savedKeyboard = nullptr;
    InputMouse* savedMouse = nullptr;
    InputDeviceStatus* savedStatus = nullptr;
};

TEST_F(CabaikuEditorMouse, ThePointerPicksTopMenuRowsButNeverTheDisabledHairRow) {
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    struct Case {
        int32_t x, y;
        int32_t want;
    };
    const Case cases[] = {
        {100, MenuRowY(2), kTopMakeup},
        {100, MenuRowY(1), kTopMakeup},  // no hair styles: the row is disabled
        {100, MenuRowY(6), kTopFinish},
        {254, MenuRowY(0), kTopDresses},
        {100, MenuRowY(5) - 17, kTopDresses},  // the gap above row 5 is no row
        {600, MenuRowY(4), kTopDresses},       // right of the rows
    };
    for (const Case& c : cases) {
        Point(edit, c.x, c.y);
        EXPECT_EQ(edit.m_category, c.want) << c.x << "," << c.y;
    }
    Point(edit, 100, MenuRowY(4), true);
    EXPECT_EQ(edit.m_category, kTopReset);
    EXPECT_EQ(status.m_injectedButtons, 1) << "a click over a row is the decide command";
}

TEST_F(CabaikuEditorMouse, TheAnswerRectanglesChooseYesAndNo) {
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    Point(edit, 100, MenuRowY(6));
    ASSERT_EQ(edit.m_category, kTopFinish);
    Frame(edit, Decide());
    Frames(edit, 60);
    ASSERT_NE(edit.m_flags & kConfirm, 0u);
    ASSERT_EQ(edit.m_answer, 1) << "the prompt opens on no";
    Point(edit, 1000, 460);
    EXPECT_EQ(edit.m_answer, 0) << "the upper rectangle is yes";
    Point(edit, 1000, 520);
    EXPECT_EQ(edit.m_answer, 1);
    Point(edit, 900, 460);
    EXPECT_EQ(edit.m_answer, 1) << "left of the rectangles nothing changes";
}

TEST_F(CabaikuEditorMouse, TheWheelScrollsALongListAndRowsFollowTheWindow) {
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    Frame(edit, Decide());  // the dress list of nine dresses, on the worn dress 0
    Frames(edit, 60);
    ASSERT_EQ(edit.m_listCursor, 0);
    Point(edit, 200, ListRowY(3));
    EXPECT_EQ(edit.m_listCursor, 3);
    EXPECT_EQ(edit.Appearance()[98], 3) << "she wears the hovered dress";
    Point(edit, 200, ListRowY(0));
    ASSERT_EQ(edit.m_listCursor, 0);
    // Two rows are hidden below the window: the wheel scrolls twice, dragging the cursor along, then stops.
    const int32_t wantFirst[] = {1, 1, 2, 2, 2, 2};
    const int32_t wantCursor[] = {0, 1, 1, 2, 2, 2};
    for (int32_t k = 0; k < 6; ++k) {
        Point(edit, 700, 600, false, k % 2 == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(edit.m_scroll.first, wantFirst[k]) << k;
        EXPECT_EQ(edit.m_listCursor, wantCursor[k]) << k;
    }
    EXPECT_EQ(edit.m_cse->m_first, 2) << "the layout shows the same window";
    Point(edit, 200, ListRowY(6));
    EXPECT_EQ(edit.m_listCursor, 8) << "the last visible row is the last dress";
}

TEST_F(CabaikuEditorMouse, TheSlotMenuReadsItsRowsThroughTheTableOfEnabledSlots) {
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    Point(edit, 100, MenuRowY(3));
    Point(edit, 700, 650);
    Frame(edit, Decide());  // the accessory slots: only the ring slot and "done"
    Frames(edit, 60);
    ASSERT_EQ(edit.m_slot, 5);
    ASSERT_EQ(edit.m_scroll.rowCount, 2);
    const auto rowY = [](int32_t i) { return 51 + 35 * 2 + 35 * i + 16; };
    Point(edit, 100, rowY(1));
    EXPECT_EQ(edit.m_slot, 8) << "the second visible row is done";
    Point(edit, 100, rowY(0));
    EXPECT_EQ(edit.m_slot, 5);
    Point(edit, 100, rowY(2));
    EXPECT_EQ(edit.m_slot, 5) << "no third row";
}

TEST_F(CabaikuEditorMouse, DraggingTurnsAndTiltsHerAndLettingGoStopsTheDrag) {
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    mouse.m_buttons[0] = 1;
    mouse.m_moveRight = 25.0f * 0.1f;  // 0.1 a frame, more than the 0.025 a frame that counts
    mouse.m_moveDown = 25.0f * 0.01f;
    for (int32_t f = 0; f < 10; ++f) Point(edit, 700, 650);
    EXPECT_FLOAT_EQ(edit.m_dragX, 0.25f);
    EXPECT_FLOAT_EQ(edit.m_dragY, 0.1f);
    EXPECT_GT(edit.m_turn, 0) << "she turns toward the drag";
    EXPECT_EQ(edit.m_tilt, int16_t(std::trunc(0.1f * -1024.0f)));
    for (int32_t f = 0; f < 200; ++f) Point(edit, 700, 650);
    EXPECT_FLOAT_EQ(edit.m_dragX, 1.0f) << "the drag stops at a full turn of the stick";
    mouse.m_buttons[0] = 0;
    Point(edit, 700, 650);
    EXPECT_EQ(edit.m_dragX, 0.0f);
    EXPECT_EQ(edit.m_tilt, 0) << "without the drag the stick (at rest) tilts";
    mouse.m_moveRight = mouse.m_moveDown = 0.0f;
}

TEST_F(CabaikuEditorMouse, AClickOnAnArrowStepsTheMakeupOption) {
    uint8_t* girl = GetCurrentCabaikuGirl().Bytes();
    girl[100] = 1;  // eyebrow option 1 of 0-3
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    Point(edit, 100, MenuRowY(2));
    Point(edit, 700, 650);  // away from the rows
    Frame(edit, Decide());  // the make-up rows, on the eyebrow
    Frames(edit, 60);
    Frame(edit, Decide());  // open the eyebrow row
    Frames(edit, 60);
    ASSERT_NE(edit.m_flags & kMakeupRowOpen, 0u);
    Point(edit, 420, 490);
    EXPECT_EQ(edit.Appearance()[100], 1) << "hovering an arrow does nothing";
    Point(edit, 420, 490, true);
    EXPECT_EQ(edit.Appearance()[100], 2) << "the plus arrow";
    Frames(edit, 21);
    Point(edit, 240, 490, true);
    EXPECT_EQ(edit.Appearance()[100], 1) << "the minus arrow";
}

}  // namespace

namespace {

// An item list panel with its seven icon nodes (9-15), row names (23-29) and price node (30).
zelk_test::CsbProjectSpec ItemListLayout() {
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(72, 3);
    spec.objects[0] = zelk_test::csb_tree({9, 10, 11, 12, 13, 14, 15, 23, 24, 25, 26, 27, 28, 29, 30});
    spec.objects[cabaiku_edit_cse::kLanguageGlyph] = zelk_test::csb_tree({1});
    return spec;
}

class CabaikuEditIcons : public cabaiku_test::CabaikuTest {
protected:
    void SetUp() override {
        CabaikuTest::SetUp();
        ASSERT_TRUE(zelk_test::CseProjects::Build(layout));
        g_pFont = &font;
        Flag(650);  // no everyday-clothes row
    }
    void TearDown() override {
        g_pFont = nullptr;
        CabaikuTest::TearDown();
    }
    zelk_test::CseProjects projects{{{"pjs_kyabaikusei_edit", ItemListLayout()},
                                     {"pjs_kyabaikusei_back", zelk_test::simple_csb(1)}}};
    CCSEObjAll layout{"pjs_kyabaikusei_edit", 0};
    CFont font;
};

TEST_F(CabaikuEditIcons, ListRowsDrawTheirEntrysIconOnTheRowsIconNode) {
    CCabaikuEditCse cse(&layout, nullptr, 0);
    zelk_test::CseProjects::Pump();
    cse.Update();
    ASSERT_TRUE(cse.IsBackgroundReady());
    CabaikuItemEntry entries[3];
    entries[0].icon = 5;
    entries[1].icon = -1;  // no icon in the pack
    entries[2].icon = 8;
    CabaikuBits128 owned, colours;
    cse.OpenDressList(0, 64, 3, entries, &owned, &colours);
    zelk_test::ScopedBatchList batch;
    cse.Draw();
    std::vector<zelk_test::DrawnQuad> icons;
    for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads())
        if (q.priority == cabaiku_edit_cse::kIconOrder && q.texture >= 0) icons.push_back(q);  // not the glyphs
    ASSERT_EQ(icons.size(), 2u) << "rows 0 and 2 have icons";
    std::vector<int32_t> textures = {icons[0].texture, icons[1].texture};
    std::sort(textures.begin(), textures.end());
    EXPECT_EQ(textures, (std::vector<int32_t>{5, 8}));
    for (const zelk_test::DrawnQuad& q : icons) {
        EXPECT_FLOAT_EQ(q.width(), 16.0f) << "the node's size";
        EXPECT_FLOAT_EQ(q.height(), 16.0f);
    }
    const zelk_test::DrawnQuad& first = icons[0].texture == 5 ? icons[0] : icons[1];
    const zelk_test::DrawnQuad& third = icons[0].texture == 5 ? icons[1] : icons[0];
    EXPECT_FLOAT_EQ(third.centreX() - first.centreX(), 20.0f) << "nodes 9 and 11 stand 20 apart";
    EXPECT_FLOAT_EQ(third.centreY() - first.centreY(), 10.0f);
}

}  // namespace

namespace {

// Application information whose only answer that matters is the confirm-button swap.
class SwappedAppInfo : public capp_info_impl {
public:
    // Published without touching the button roles the cases set up.
    void Initialize(int32_t, int32_t, int32_t, uint32_t) override {}
};

TEST_F(CabaikuEditIcons, TheLanguageThreeLayoutSwitchesItsGlyphNodeByTheButtonAssignment) {
    struct Case {
        int language;
        bool appInfo;
        int32_t want;
    };
    const Case cases[] = {{3, true, 1}, {3, false, 0}, {0, true, -7}};  // -7: left alone
    const int savedLanguage = GetLanguageIndex();
    SwappedAppInfo info;
    for (const Case& c : cases) {
        SetLanguageIndex(c.language);
        if (c.appInfo) SetAppInfo(&info);
        CSEObj* glyph = layout.GetObj(cabaiku_edit_cse::kLanguageGlyph);
        ASSERT_NE(glyph, nullptr);
        CSENodeRecord* node = glyph->FindNode(CseNodeId(0, 0, 1));
        ASSERT_NE(node, nullptr);
        node->value = -7;
        {
            CCabaikuEditCse cse(&layout, nullptr, 0);
            zelk_test::CseProjects::Pump();
            cse.Update();
            ASSERT_TRUE(cse.IsBackgroundReady());
        }
        EXPECT_EQ(node->value, c.want) << c.language << " " << c.appInfo;
        if (c.appInfo) ReleaseAppInfo();
    }
    SetLanguageIndex(savedLanguage);
}

}  // namespace

namespace {

// Two hair accessories, three earrings and a necklace beside the two dresses.
class CabaikuEditorAccessories : public CabaikuEditor {
protected:
    std::vector<zelk_test::CabaikuItemRow> Items() const override {
        return {Dress("0"),           Dress("700"),         ItemOf("HAIRACC", "10"), ItemOf("HAIRACC", "20"),
                ItemOf("EARRING", "30"), ItemOf("EARRING", "40"), ItemOf("EARRING", "50"), ItemOf("NECKLACE", "60")};
    }
    void TearDown() override {
        actions.DestroyAll();
        CabaikuEditor::TearDown();
    }
    static uint32_t Cancel() { return 1u << CancelButtonIndex; }
};

TEST_F(CabaikuEditorAccessories, TheFirstHairAccessoryAndTheEarringsPlayTheirOwnSparkle) {
    ASSERT_NE(CreateAction(kActionIdPtcMan, nullptr), nullptr);
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    for (int32_t k = 0; k < 2; ++k) {  // dresses -> make-up (no hair styles) -> accessories
        Frame(edit, kDown);
        Frames(edit, 11);
    }
    ASSERT_EQ(edit.m_category, kTopAccessories);
    Frame(edit, Decide());
    Frames(edit, 60);
    ASSERT_EQ(edit.m_slot, 0) << "the hair accessories lead";
    struct Case {
        int32_t slot;
        int32_t entry;
        int32_t type;
        int32_t variant;
        float height;  // of the sparkle's placement
    };
    const Case cases[] = {
        {0, 0, 8, 0, 1.85f},   {0, 1, 7, 0, 1.85f},   // effect 8 only on the first hair accessory
        {2, 0, 10, 0, 1.65f},  {2, 1, 10, 1, 1.638f}, {2, 2, 10, 2, 1.662f},  // the earrings' variants
    };
    int32_t openSlot = -1;
    for (const Case& c : cases) {
        if (c.slot != openSlot) {
            if (openSlot >= 0) {  // back to the slot menu and down to the next slot
                Frame(edit, Cancel());
                Frames(edit, 30);
                Frame(edit, kDown);
                Frames(edit, 11);
            }
            ASSERT_EQ(edit.m_slot, c.slot);
            Frame(edit, Decide());
            Frames(edit, 60);
            ASSERT_NE(edit.m_flags & kSubLevel, 0u);
            ASSERT_EQ(edit.m_listCursor, -1) << "the list opens on the none row";
            openSlot = c.slot;
        }
        Frame(edit, kDown);
        ASSERT_EQ(edit.m_listCursor, c.entry);
        EXPECT_EQ(edit.m_effect->m_lastType, c.type) << c.slot << " " << c.entry;
        EXPECT_EQ(edit.m_effect->m_variant, c.variant) << c.slot << " " << c.entry;
        EXPECT_NEAR(edit.m_effect->m_lastPlacement[13], c.height, 1e-5f) << c.slot << " " << c.entry;
        Frames(edit, 21);
    }
}

TEST_F(CabaikuEditorAccessories, TheFourthHostessGoesOnToTheNecklaceAndMustWearAnAccessory) {
    Flag(650, 0);  // the first dress-up
    GetCabaikuTrainingState().Bytes()[cabaiku_block::kCurrentHostessAt] = 3;
    ASSERT_TRUE(IsCabaikuFourthHostess());
    uint8_t* girl = GetCurrentCabaikuGirl().Bytes();
    girl[98] = 0;  // dress 0, owned
    girl[99] = 0;
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    Funds(1000);
    ASSERT_NE(edit.m_flags & kFirstDressUp, 0u);
    Frame(edit, Decide());  // keep dress 0
    EXPECT_EQ(edit.m_category, kTopAccessories);
    EXPECT_EQ(edit.m_slot, 3);
    EXPECT_EQ(edit.m_cse->m_slotCursor, 3) << "the layout's slot menu stands on the necklace";
    Frames(edit, 60);
    ASSERT_NE(edit.m_flags & kSubLevel, 0u) << "straight into the necklace list";
    Frame(edit, Decide());  // nothing worn
    EXPECT_STREQ(CCabaikuInfo::Text(), "アクセサリーを選択して下さい");
    EXPECT_NE(edit.m_flags & kSubLevel, 0u) << "refused: the list stays";
    EXPECT_NE(edit.m_flags & kFirstDressUp, 0u);
    Frames(edit, 2);
    Frame(edit, Decide());  // closes the message
    Frames(edit, 12);
    Frame(edit, kDown);  // the necklace
    Frames(edit, 21);
    Frame(edit, Decide());
    EXPECT_EQ(edit.m_flags & kFirstDressUp, 0u) << "leaving the list commits the edit";
    EXPECT_EQ(edit.m_category, kTopFinish);
    EXPECT_EQ(g_pSaveData->GetCounter(kFundsCounter), 940) << "the necklace is paid";
}

TEST_F(CabaikuEditor, TheEverydayClothesCanBeNeitherChosenNorFinishedIn) {
    // The first dress-up's list leads with the everyday clothes, which cannot be confirmed.
    Flag(650, 0);
    {
        CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
        Open(edit);
        Frame(edit, 1u << 28);  // up to the everyday row
        ASSERT_EQ(edit.m_listCursor, -1);
        EXPECT_EQ(int8_t(edit.Appearance()[98]), -1);
        Frames(edit, 11);
        Frame(edit, Decide());
        EXPECT_STREQ(CCabaikuInfo::Text(), "普段着に着替える事は\n出来ません");
        EXPECT_NE(edit.m_flags & kInCategory, 0u);
        EXPECT_NE(edit.m_flags & kFirstDressUp, 0u) << "nothing committed";
        EXPECT_EQ(edit.m_category, kTopDresses);
    }
    // Past the first dress-up, a save that still wears them cannot finish.
    CCabaikuInfo::CloseInfo();
    Flag(650, 1);
    GetCurrentCabaikuGirl().Bytes()[98] = uint8_t(-1);
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    Funds(100000);
    for (int32_t k = 0; k < 5; ++k) {  // to the finish row (no hair styles)
        Frame(edit, kDown);
        Frames(edit, 11);
    }
    ASSERT_EQ(edit.m_category, kTopFinish);
    Frame(edit, Decide());
    EXPECT_STREQ(CCabaikuInfo::Text(), "衣装選択で普段着から\n着替えてください");
    EXPECT_EQ(edit.m_flags & (kConfirm | kInCategory), 0u) << "refused before the confirmation opens";
}

}  // namespace

namespace {

// An edit that changes nothing, or leaves every style low, closes with the before-after display: she poses,
// then shows the reaction of the outcome.
class CabaikuEditorLowStyle : public CabaikuEditor {
protected:
    std::vector<zelk_test::CabaikuItemRow> Items() const override {
        zelk_test::CabaikuItemRow neat = Dress("700");
        neat.style[0] = "60";  // 60 x 40: a neat look that stays below 5000 after its training
        return {Dress("0"), neat};
    }
};

TEST_F(CabaikuEditorLowStyle, TheBeforeAfterShowPosesHerAndThenReactsToTheOutcome) {
    struct Case {
        bool changeDress;
        uint64_t outcome;  // the editor bit the commit sets
        uint32_t reaction;  // the face's event after the pose
    };
    const Case cases[] = {{false, kNoStyleChange, 12}, {true, kAllStylesLow, 13}};
    for (const Case& c : cases) {
        GetCurrentCabaikuGirl().Bytes()[98] = 0;
        CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
        Open(edit);
        Funds(1000);
        if (c.changeDress) {
            Frame(edit, Decide());  // the dress list
            Frames(edit, 60);
            Frame(edit, kDown);
            Frames(edit, 12);
            Frame(edit, Decide());
            Frames(edit, 60);
        }
        for (int32_t k = 0; k < 5; ++k) {  // to the finish row (no hair styles)
            Frame(edit, kDown);
            Frames(edit, 11);
        }
        ASSERT_EQ(edit.m_category, kTopFinish) << c.reaction;
        Frame(edit, Decide());
        Frames(edit, 60);
        Frame(edit, kDown);  // answer yes
        Frames(edit, 11);
        ASSERT_EQ(edit.m_answer, 0);
        Frame(edit, Decide());
        ASSERT_NE(edit.m_flags & c.outcome, 0u) << c.reaction;
        ASSERT_NE(edit.m_flags & kBeforeAfter, 0u) << c.reaction;
        bool posed = false, reacted = false;
        for (int32_t f = 0; f < 20 * ActionStandardFadeFrames && (edit.m_flags & kFinished) == 0; ++f) {
            Frame(edit);
            const CCabaikuFace& face = *edit.m_face;
            ASSERT_LE(face.m_expression, 5u) << "the draw only has patterns 0-5";
            if (face.m_event == 11 && !reacted) {
                posed = true;
                EXPECT_NE(face.m_flags & kCabFacePosing, 0u);
                EXPECT_EQ(face.m_expression, 1u);
            }
            if (face.m_event == c.reaction) reacted = true;
            EXPECT_NE(face.m_event, 25u - c.reaction) << "the other outcome's reaction";
        }
        EXPECT_TRUE(posed) << c.reaction;
        EXPECT_TRUE(reacted) << c.reaction << ": the outcome's reaction follows the pose";
        EXPECT_NE(edit.m_flags & kFinished, 0u);
    }
}

}  // namespace

namespace {

// An edit that raises a style closes with one of the four heat actions; the heat action brings its own hostess,
// so the edit figure leaves the picture when it starts.
class CabaikuEditorHeatAction : public CabaikuEditor {
protected:
    std::vector<zelk_test::CabaikuItemRow> Items() const override {
        zelk_test::CabaikuItemRow neat = Dress("700");
        neat.style[0] = "200";  // 200 x 40: a neat look far above the start
        return {Dress("0"), neat};
    }
    void SetUp() override {
        CabaikuEditor::SetUp();
        new IActEntityManager(kEntityRegistryActionId, 11, 2, kActionNoParent);
        zelk_test::HActCsvSpec spec;
        for (int32_t v = 0; v < 4; ++v) {
            zelk_test::HActCsvEntry e;
            e.archiveNo = GetCabaikuEventNumber(v);
            e.name = "TO_" + std::to_string(e.archiveNo);
            spec.entries.push_back(e);
        }
        table = zelk_test::write_hact_table(spec);
        heat = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
    }
    // The table as its loader delivers it, once the frames' file steps have settled its own request.
    void InstallTable() {
        ASSERT_TRUE(zelk_test::InstallHActTable(heat, table));
        heat->m_state = eHActIdle;  // the manager has started and waits for a request
        heat->m_flags |= kHActFlagEnabled;
    }
    void TearDown() override {
        actions.DestroyAll();
        CabaikuEditor::TearDown();
    }
    std::string table;
    CActionHActManager* heat = nullptr;
};

TEST_F(CabaikuEditorHeatAction, TheFigureIsHiddenWhenTheClosingHeatActionStarts) {
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    InstallTable();
    Funds(1000);
    Frame(edit, Decide());  // the dress list
    Frames(edit, 60);
    Frame(edit, kDown);  // the neat dress
    Frames(edit, 12);
    Frame(edit, Decide());
    Frames(edit, 60);
    for (int32_t k = 0; k < 5; ++k) {  // to the finish row
        Frame(edit, kDown);
        Frames(edit, 11);
    }
    ASSERT_EQ(edit.m_category, kTopFinish);
    Frame(edit, Decide());
    Frames(edit, 60);
    Frame(edit, kDown);  // yes
    Frames(edit, 11);
    Frame(edit, Decide());
    ASSERT_EQ(edit.m_flags & (kBeforeAfter | kNoStyleChange | kAllStylesLow), 0u) << "a changed look";
    const int32_t archive = GetCabaikuEventNumber(edit.m_variant);
    HActArchiveSlot* slot = heat->GetResources()->FindSlot(archive);
    ASSERT_NE(slot, nullptr) << "the variant's archive is asked for";
    ASSERT_NE(slot->loader, nullptr);
    slot->loader->loaded = true;
    slot->loader->result = 1;
    for (int32_t f = 0; f < 80 && (edit.m_flags & kHeatAction) == 0; ++f) Frame(edit);
    ASSERT_NE(edit.m_flags & kHeatAction, 0u) << "the heat action is requested";
    ASSERT_NE(edit.m_human, nullptr);
    EXPECT_EQ(edit.m_human->m_hidden, 0) << "still on show while the heat action sets up";
    heat->m_state = eHActPlay;
    heat->m_playData = new CHActPlayData(0, heat->GetActorSlots(), heat);  // at its frame 0
    Frame(edit);
    EXPECT_NE(edit.m_human->m_hidden, 0);
}

}  // namespace

namespace {

// A raised style whose closing heat action cannot run (no heat actions at all, or a request they refuse) closes
// with the before-after display instead, from its opening: the pose, the camera move and the sparkle, then the
// full length of the show before the fade.
class CabaikuEditorUnplayableHeatAction : public CabaikuEditorHeatAction {
protected:
    void SetUp() override { CabaikuEditor::SetUp(); }  // the heat actions are added by the case that wants them
    void AddHeatActions() {
        new IActEntityManager(kEntityRegistryActionId, 11, 2, kActionNoParent);
        heat = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);  // no table: every name refused
    }
};

TEST_F(CabaikuEditorUnplayableHeatAction, TheBeforeAfterDisplayRunsFromItsOpening) {
    const int32_t fade = ActionStandardFadeFrames;
    ASSERT_NE(CreateAction(kActionIdPtcMan, nullptr), nullptr);  // the sparkle's particles
    for (const bool withHeatActions : {false, true}) {
        if (withHeatActions) AddHeatActions();
        GetCurrentCabaikuGirl().Bytes()[98] = 0;
        CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
        Open(edit);
        Funds(100000);
        Frame(edit, Decide());  // the dress list
        Frames(edit, 60);
        Frame(edit, kDown);  // the neat dress
        Frames(edit, 12);
        Frame(edit, Decide());
        Frames(edit, 60);
        for (int32_t k = 0; k < 5; ++k) {  // to the finish row
            Frame(edit, kDown);
            Frames(edit, 11);
        }
        ASSERT_EQ(edit.m_category, kTopFinish) << withHeatActions;
        Frame(edit, Decide());
        Frames(edit, 60);
        Frame(edit, kDown);  // yes
        Frames(edit, 11);
        Frame(edit, Decide());
        ASSERT_EQ(edit.m_flags & (kNoStyleChange | kAllStylesLow), 0u) << withHeatActions << ": a changed look";
        if (withHeatActions) {
            HActArchiveSlot* slot = heat->GetResources()->FindSlot(GetCabaikuEventNumber(edit.m_variant));
            ASSERT_NE(slot, nullptr);
            ASSERT_NE(slot->loader, nullptr);
            slot->loader->loaded = true;
            slot->loader->result = 1;
        }
        int32_t opened = -1, frames = 0;
        for (; frames < 40 * fade && (edit.m_flags & kFinished) == 0; ++frames) {
            Frame(edit);
            if (opened < 0 && (edit.m_flags & kBeforeAfter) != 0 && edit.m_wait == 0) {
                opened = frames;
                EXPECT_EQ(edit.m_flags & kHeatAction, 0u) << withHeatActions;
                EXPECT_EQ(edit.m_showTimer, 11 * fade) << withHeatActions << ": the show's length is set";
                EXPECT_EQ(edit.m_face->m_pendingEvent, 11u) << withHeatActions << ": she poses for the before view";
                EXPECT_EQ(edit.m_effect->m_lastType, 18) << withHeatActions;
                EXPECT_EQ(camera.m_remainingFrames, 3 * fade) << withHeatActions << ": the camera moves to the after view";
            }
        }
        ASSERT_GE(opened, 0) << withHeatActions << ": the display runs";
        EXPECT_NE(edit.m_flags & kFinished, 0u) << withHeatActions;
        EXPECT_GE(frames - opened, 12 * fade) << withHeatActions << ": the whole show plays before the fade ends it";
    }
}

}  // namespace

namespace {

// A reset starts the editor over on the catalogue it has built: only that survives in the flag word, and the
// start step runs again on the next frame, fading the screen in afresh.
TEST_F(CabaikuEditor, AResetStartsTheEditorOverOnItsBuiltCatalogue) {
    const int32_t fade = ActionStandardFadeFrames;
    CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
    Open(edit);
    Frame(edit, Decide());  // the dress list
    Frames(edit, 60);
    Frame(edit, kDown);
    Frames(edit, 12);
    Frame(edit, Decide());
    ASSERT_EQ(edit.m_own.cost, 700);
    Frames(edit, 60);
    for (int32_t k = 0; k < 3; ++k) {  // dresses -> make-up -> accessories -> reset
        Frame(edit, kDown);
        Frames(edit, 11);
    }
    ASSERT_EQ(edit.m_category, kTopReset);
    Frame(edit, Decide());
    Frames(edit, 60);
    Frame(edit, kDown);  // yes
    Frames(edit, 11);
    Frame(edit, Decide());
    for (int32_t f = 0; f < 200 && edit.m_own.cost != 0; ++f) Frame(edit);
    ASSERT_EQ(edit.m_own.cost, 0) << "the reset ran";
    EXPECT_EQ(edit.m_flags, (kInitialFlags & ~kFirstFrame) | kCatalogueBuilt);
    g_ScreenFade.remaining = 0;  // a fade the start step does not restart runs out
    Frame(edit);
    EXPECT_NE(edit.m_flags & kStarted, 0u);
    EXPECT_EQ(edit.m_inputLock, fade - 1);
    EXPECT_TRUE(ScreenFadeIsActive()) << "the fade-in starts again";
    EXPECT_EQ(g_ScreenFade.target, 0.0f);
    EXPECT_EQ(edit.m_flags & (kInCategory | kFirstDressUp), 0u) << "past the first dress-up the top menu stays";
}

}  // namespace

namespace {

// A long dress list led by the everyday-clothes row opens its window at the first dress while the cursor is near
// the top, on the everyday row when she wears everyday clothes, and six rows above a cursor further down.
TEST_F(CabaikuEditorMouse, TheDressListsWindowOpensAtTheFirstDressNearTheTop) {
    struct Case {
        int8_t worn;       // the dress she wears, -1 everyday clothes
        int32_t first;     // the window's first row as a cursor value
        int32_t hoveredRow1;  // the cursor the pointer over the second visible row gives
    };
    const Case cases[] = {{0, 0, 1}, {3, 0, 1}, {-1, -1, 0}, {8, 2, 3}};
    Flag(650, 0);  // the first dress-up: the editor opens in the dress list, with the everyday row
    for (const Case& c : cases) {
        GetCurrentCabaikuGirl().Bytes()[98] = uint8_t(c.worn);
        GetCurrentCabaikuGirl().Bytes()[99] = 0;
        mouse.m_cursorX = 700;  // off the rows while the editor opens
        mouse.m_cursorY = 600;
        CCabaikuEdit edit(&camera, nullptr, nullptr, nullptr);
        Open(edit);
        for (int32_t f = 0; f < 60 && edit.m_inputLock > 0; ++f) Point(edit, 700, 600);
        ASSERT_EQ(edit.m_category, kTopDresses) << int(c.worn);
        ASSERT_EQ(edit.m_listCursor, c.worn) << int(c.worn);
        Point(edit, 700, 600);  // the pointer off the rows: the window is set from the cursor
        EXPECT_EQ(edit.m_scroll.first, c.first) << int(c.worn);
        EXPECT_EQ(edit.m_cse->m_first, c.first + 1) << int(c.worn) << ": the layout counts the everyday row first";
        Point(edit, 200, ListRowY(1));
        EXPECT_EQ(edit.m_listCursor, c.hoveredRow1) << int(c.worn);
    }
}

}  // namespace
