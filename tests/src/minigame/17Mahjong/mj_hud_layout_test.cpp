#include "src/minigame/17Mahjong/mj_hud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/gs/texture_handle.h"
#include "engine/input/input_binding_config.h"
#include "engine/input/input_keyboard.h"
#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/stage/stage_action.h"
#include "tests/support/layout_tex_writer.h"
#include "src/cse/sprite.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_table_tasks.h"
#include "src/minigame/17Mahjong/mj_task.h"
#include "src/msg/language_index.h"
#include "src/minigame/17Mahjong/mj_ranking.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/save_data/save_data.h"
#include "tests/src/minigame/17Mahjong/mj_hud_layouts.h"
#include "tests/support/recording_context.h"
#include "tests/support/drawn_quads.h"
#include "tests/engine/gs/render_fixture.h"
#include "src/wanderer/random15.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "src/render_target/render_target.h"
#include "engine/gs/target_packets.h"
#include "src/minigame/17Mahjong/mj_tile_draw.h"
#include "tests/src/minigame/17Mahjong/mj_test_hands.h"
#include "src/string_tbl/text_tables.h"

namespace {

// The target binds a recording holds, in order: the texture each binds, -1 for the display's target.
std::vector<int64_t> Binds(const zelk_test::recording_context& gs) {
    std::vector<int64_t> out;
    for (const vqd::cpacket* p : gs.packets()) {
        const uint32_t kind = vqd::gs_packet_kind_of(p);
        if (kind == vqd::kPacketRtBindTex)
            out.push_back(int64_t(reinterpret_cast<const vqd::cpacket_cmd_rt_bind_tex*>(p)->target));
        else if (kind == vqd::kPacketRtBind)
            out.push_back(-1);
    }
    return out;
}

// The render state each immediate quad of a recording was drawn with, in the order immediate_quads lists
// them: the blend mode and the texture of pixel slot 0 (-1 none), as the draw packets carried them.
struct QuadState {
    uint32_t blend;
    int32_t texture;
};
std::vector<QuadState> ImmediateQuadStates(const zelk_test::recording_context& gs) {
    std::vector<QuadState> out;
    QuadState now{0, -1};
    for (const vqd::cpacket* p : gs.packets()) {
        if (vqd::gs_packet_kind_of(p) != vqd::kPacketDrawUp) continue;
        const auto* d = reinterpret_cast<const vqd::cpacket_draw_up*>(p);
        if ((p->state_mask & (1u << vqd::kDirtyBlend)) != 0) now.blend = uint32_t(d->base.blend_key & 0xF);
        if ((p->state_mask & (1u << vqd::kDirtyPixelTexture0)) != 0) now.texture = int32_t(d->base.ps_textures[0]) - 1;
        if (d->base.primitive_kind != vqd::kPrimitiveQuads || d->base.vertex_stride != 24) continue;
        for (uint32_t first = 0; first + 4 <= d->vertex_count; first += 4) out.push_back(now);
    }
    return out;
}

class MjHudLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        mj_test::FreshTable();
        hud.Refresh();
    }
    void TearDown() override { MjTableReset(); }
    bool Load() {
        for (int i = 0; i < 4 && !hud.IsReady(); ++i) zelk_test::CseProjects::Pump();
        return hud.IsReady();
    }
    std::vector<int32_t> ShownObjects() const {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < mng_mahjong::CMj2D::kMainObjects; ++i)
            if (hud.ObjectShown(i)) out.push_back(i);
        return out;
    }
    zelk_test::CseProjects layouts{mj_test::HudProjects()};
    mj_test::HudFont font;
    mng_mahjong::CMj2D hud;
};

TEST_F(MjHudLayoutTest, TheHudIsReadyOnlyOnceAllThreeLayoutsAreBuiltAndThenDressesThem) {
    EXPECT_FALSE(hud.IsReady());  // nothing read yet
    EXPECT_FALSE(hud.LayoutsBuilt());
    ASSERT_TRUE(Load());
    EXPECT_TRUE(hud.LayoutsBuilt());
    struct Depth {
        int32_t object;
        uint16_t depth;
    };
    for (const Depth& d : {Depth{0, 0xE000}, Depth{5, 0x9000}, Depth{7, 0xC000}, Depth{16, 0xE000}, Depth{17, 0xC000},
                           Depth{20, 0x9000}, Depth{23, 0xC000}, Depth{24, 0xA000}, Depth{29, 0xC000}})
        EXPECT_EQ(hud.MainObject(d.object)->m_priority, d.depth) << d.object;
    EXPECT_EQ(hud.LayoutObject(1, 6)->m_priority, 0xA000);
    for (int32_t i : {4, 14, 24, 25}) EXPECT_TRUE(hud.MainObject(i)->IsHidden()) << i;
    // The seat badges are posed at their wind's frame; the hand slots stand in a row along the bottom.
    for (int32_t k = 0; k < 4; ++k) {
        ASSERT_NE(hud.seatBadges[k], nullptr);
        EXPECT_FLOAT_EQ(hud.seatBadges[k]->FindNode(1)->frame, float(k));
        EXPECT_NE(hud.seatBadges[k]->FindNode(1)->flags & kCseNodeFrozen, 0u);
        EXPECT_FLOAT_EQ(hud.slotBadges[k]->FindNode(1)->frame, 0.0f);
    }
    EXPECT_NEAR(hud.handSlots[13]->m_x, 357.0f + 37.153847f * 13.0f, 1e-3);
    EXPECT_FLOAT_EQ(hud.handSlots[13]->m_y, 608.0f);
    EXPECT_TRUE(hud.IsReady());  // stays ready without building twice
}

TEST_F(MjHudLayoutTest, ThePromptWordChoosesThePlatesBoardsAndButtonPrompts) {
    ASSERT_TRUE(Load());
    // The prompts name the buttons of the input context in use: the table's own (19) or the interface's.
    InputKeyboard keyboard(0);
    struct Restore {
        InputKeyboard* saved;
        ~Restore() { g_pInputKeyboard.store(saved); }
    } restore{g_pInputKeyboard.exchange(&keyboard)};
    struct Case {
        uint32_t flags;
        std::vector<int32_t> shown;
        std::vector<std::string> texts;
        int32_t context = kInputContextUI;
    };
    const Case cases[] = {
        {0x4, {0, 1, 2, 3}, {}},
        {0x4 | 0x1, {10, 11, 12, 13}, {}},
        {0x4 | 0x8, {}, {}},  // the plates are held back
        {0x10, {21}, {}},
        {0x2 | 0x40, {7, 8}, {}},
        {0x400, {18}, {"<Action:Button_Cross,UI>"}},
        {0x800, {18}, {"<Action:Button_Circle,UI>"}},
        {0x400 | 0x800, {18, 19}, {"<Action:Button_Cross,UI>", "<Action:Button_Circle,UI>"}},
        {0x400, {18}, {"<Action:Button_Cross,Mahjong>"}, 19},
        {0x800, {18}, {"<Action:Button_Circle,Mahjong>"}, 19},
        {0x400 | 0x800, {18, 19}, {"<Action:Button_Cross,Mahjong>", "<Action:Button_Circle,Mahjong>"}, 19},
        {0x400, {18}, {"<Action:Button_Cross,UI>"}, 18},  // the shogi board's context is not the table's
    };
    for (const Case& c : cases) {
        keyboard.m_context = c.context;
        g_MjTable.promptFlags = c.flags;
        const int32_t from = g_pFont->m_prints;
        hud.Draw2D();
        EXPECT_EQ(ShownObjects(), c.shown) << std::hex << c.flags;
        EXPECT_EQ(font.Since(from), c.texts) << std::hex << c.flags << std::dec << " in context " << c.context;
    }
    // A table whose main task is skipped shows none of them.
    MjTaskSystemInit();
    constexpr MjTaskOps kIdle = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    void* main = MjTaskCreateRoot(&kIdle, 8);
    g_MjTable.tasks[kMjSlotMain] = main;
    MjTaskSetSkipped(main, true);
    g_MjTable.promptFlags = 0x4 | 0x400;
    hud.Draw2D();
    EXPECT_TRUE(ShownObjects().empty());
    MjTaskSetSkipped(main, false);
    hud.Draw2D();
    EXPECT_EQ(ShownObjects(), (std::vector<int32_t>{0, 1, 2, 3, 18}));
    g_MjTable.tasks[kMjSlotMain] = nullptr;
    MjTaskSystemShutdown();
    // The next frame's reset hides them again, all but the stage frame object 24.
    hud.MainObject(24)->SetHidden(0);
    hud.ResetFrame();
    EXPECT_TRUE(ShownObjects().empty());
    EXPECT_TRUE(hud.MainObject(19)->IsHidden());
    EXPECT_FALSE(hud.MainObject(24)->IsHidden());
}

TEST_F(MjHudLayoutTest, TheRoundIndicatorWritesTheRoundNameAndTheCountersModuloAHundred) {
    ASSERT_TRUE(Load());
    const int32_t from = g_pFont->m_prints;
    hud.DrawRoundIndicator(21, 123, 7, 250);  // round 21 is the sixth name, South 2
    EXPECT_TRUE(hud.ObjectShown(15));
    EXPECT_EQ(font.Since(from), (std::vector<std::string>{"南二局", "23", "7", "50"}));
    // The first counter sits at node 4 of sibling 1, the last at node 2.
    EXPECT_EQ(g_pFont->m_recent[(from + 1) % 8].x, 440);
    EXPECT_EQ(g_pFont->m_recent[(from + 3) % 8].x, 420);
}

TEST_F(MjHudLayoutTest, TheHudPrintsTheStringTablesTextsWhereTheTableHasThem) {
    ASSERT_TRUE(Load());
    const uint8_t rules[4] = {1, 0, 0, 1};
    const char* const entries[1] = {"a"};
    struct Case {
        const char** slot;  // the table entry the loader fills
        const char* text;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {&MahjongRoundNameTexts[5], "South 2", [&] { hud.DrawRoundIndicator(21, 1, 2, 3); }},
        {&MahjongRuleLabelTexts[2], "Kan dora", [&] { hud.DrawRulePage(0, rules); }},
        {&MahjongScoreUnitTexts[7], "Quit", [&] { hud.DrawMenu(entries, 1, 0, true); }},
        {&MahjongScoreUnitTexts[4], "Dora", [&] { hud.DrawDoraStrip(true); }},
        {&MahjongScoreUnitTexts[6], "Points held", [&] {
             hud.moneyShown = 0;
             hud.DrawMoneyBoard(true);
         }},
    };
    for (const Case& c : cases) {
        const char* const builtin = *c.slot;
        hud.ResetFrame();
        *c.slot = c.text;
        const int32_t from = g_pFont->m_prints;
        c.draw();
        const std::vector<std::string> printed = font.Since(from);
        *c.slot = builtin;
        EXPECT_NE(std::find(printed.begin(), printed.end(), c.text), printed.end()) << c.text;
    }
    // With the entry empty the built-in name stands.
    const int32_t from = g_pFont->m_prints;
    hud.DrawRoundIndicator(21, 1, 2, 3);
    EXPECT_EQ(font.Since(from).front(), "南二局");
}

TEST_F(MjHudLayoutTest, ASeatPlateShowsItsPointsAndTheWindBadgeOfTheSeat) {
    ASSERT_TRUE(Load());
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    g_MjTable.dealerSeat = 2;
    for (int32_t s = 0; s < 4; ++s) g_MjTable.players[s]->tablePosition = s;
    g_MjTable.promptFlags = 0x4 | 0x1;
    hud.ResetFrame();
    const int32_t from = g_pFont->m_prints;
    hud.DrawSeatPlate(-1200, 1);
    EXPECT_EQ(ShownObjects(), std::vector<int32_t>{11});  // the small plate of slot 1
    const std::vector<std::string> texts = font.Since(from);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "-1,200 点");  // points, in the points unit, never with the money sign
    // Seat 1 sits three places after the dealer: North.
    EXPECT_FALSE(hud.seatBadges[3]->IsHidden());
    EXPECT_TRUE(hud.seatBadges[0]->IsHidden());
    EXPECT_FLOAT_EQ(hud.seatBadges[3]->m_x, 420.0f);
    EXPECT_FLOAT_EQ(hud.seatBadges[3]->m_y, 114.0f);
    // Nothing for hidden points or when the plates are held back.
    hud.ResetFrame();
    hud.DrawSeatPlate(kMjPointsNotShown, 1);
    g_MjTable.promptFlags = 0x4 | 0x8;
    hud.DrawSeatPlate(25000, 2);
    EXPECT_TRUE(ShownObjects().empty());
    MjDeletePlayers();
}

TEST_F(MjHudLayoutTest, AMenuUsesTheNodeListOfItsEntryCountAndTheQuitOptionCountsAsOne) {
    ASSERT_TRUE(Load());
    const char* const texts[4] = {"a", "b", "c", "d"};
    struct Case {
        int32_t count;
        bool quit;
        int32_t selected;
        uint32_t cursorNode;
        const char* last;
    };
    const Case cases[] = {
        {1, false, 0, 0x80101, "a"},
        {3, false, 1, 0x80104, "c"},
        {3, true, 1, 0x80107, "<Action:Button_Circle@Mahjong>やめる"},
        {3, true, 3, 0x10E, "<Action:Button_Circle@Mahjong>やめる"},
        {4, true, 4, 0x10E, "<Action:Button_Circle@Mahjong>やめる"},
    };
    for (const Case& c : cases) {
        hud.ResetFrame();
        const int32_t from = g_pFont->m_prints;
        hud.DrawMenu(texts, c.count, c.selected, c.quit);
        EXPECT_EQ(hud.menuCursorNode, c.cursorNode) << c.count << c.quit << c.selected;
        const std::vector<std::string> printed = font.Since(from);
        EXPECT_EQ(int32_t(printed.size()), c.count + (c.quit ? 1 : 0));
        EXPECT_STREQ(g_pFont->m_lastText, c.last);
        EXPECT_EQ(ShownObjects(), (std::vector<int32_t>{8, 9}));
    }
    // Entries in colour 3, at size 26, and 24 in language 2.
    const int savedLanguage = g_LanguageIndex;
    for (const int language : {2, 3}) {
        g_LanguageIndex = language;
        hud.ResetFrame();
        const int32_t from = g_pFont->m_prints;
        hud.DrawMenu(texts, 2, 0, false);
        EXPECT_EQ(g_pFont->m_size, language == 2 ? 24 : 26) << language;
        ASSERT_EQ(g_pFont->m_prints - from, 2);
        for (int32_t k = from; k < g_pFont->m_prints; ++k) EXPECT_EQ(g_pFont->m_recent[k % 8].colour, GetUiColor(3)) << language;
    }
    g_LanguageIndex = savedLanguage;
    hud.ResetFrame();
    hud.DrawMenu(texts, 4, 0, true);  // five entries: node list 0x8010A-0x8010E
    EXPECT_EQ(hud.menuCursorNode, 0x8010Au);
    hud.DrawMenu(texts, 5, 0, true);  // six is more than any list holds
    EXPECT_EQ(hud.menuCursorNode, 0u);
}

TEST_F(MjHudLayoutTest, TheRulePageSetsEachRowsSwitchAndMarksTheSelectedRow) {
    ASSERT_TRUE(Load());
    const uint8_t rules[4] = {1, 0, 0, 1};
    const int32_t from = g_pFont->m_prints;
    hud.DrawRulePage(2, rules);
    EXPECT_EQ(ShownObjects(), (std::vector<int32_t>{5, 6}));
    CSEObj* page = hud.MainObject(5);
    for (int32_t r = 0; r < 4; ++r) {
        EXPECT_FLOAT_EQ(page->FindNode(0x111 + r)->frame, rules[r] != 0 ? 1.0f : 0.0f) << r;
        EXPECT_FLOAT_EQ(page->FindNode(0x121 + r)->frame, rules[r] != 0 ? 0.0f : 1.0f) << r;
    }
    ASSERT_EQ(g_pFont->m_prints - from, 4);
    EXPECT_EQ(g_pFont->m_recent[(from + 2) % 8].colour, GetUiColor(3));
    EXPECT_EQ(g_pFont->m_recent[(from + 1) % 8].colour, GetUiColor(2));
    EXPECT_EQ(hud.ruleCursorRow, 2);
    EXPECT_FLOAT_EQ(hud.ruleCursorWidth, 10.0f / 2.0f * 24.0f + 96.0f);  // the widest label: five full-width
}

TEST_F(MjHudLayoutTest, TheRuleScreensSelectionFrameSpansTheWidestLabelOnTheSelectedRow) {
    ASSERT_TRUE(Load());
    const uint8_t rules[4] = {0, 1, 1, 0};
    // What the page draws with no row selected: the frame is whatever a selection adds to it.
    auto drawn = [&](int32_t selected) {
        zelk_test::ScopedBatchList batch;
        hud.DrawRulePage(selected, rules);
        return zelk_test::batched_quads();
    };
    const std::vector<zelk_test::DrawnQuad> plain = drawn(-1);
    auto same = [](const zelk_test::DrawnQuad& a, const zelk_test::DrawnQuad& b) {
        return a.left() == b.left() && a.top() == b.top() && a.right() == b.right() && a.bottom() == b.bottom();
    };
    for (int32_t selected : {0, 3}) {
        std::vector<zelk_test::DrawnQuad> frame;
        for (const zelk_test::DrawnQuad& q : drawn(selected))
            if (std::none_of(plain.begin(), plain.end(), [&](const zelk_test::DrawnQuad& p) { return same(p, q); }))
                frame.push_back(q);
        ASSERT_FALSE(frame.empty()) << selected;
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (const zelk_test::DrawnQuad& q : frame) {
            left = std::min(left, q.left());
            right = std::max(right, q.right());
            top = std::min(top, q.top());
            bottom = std::max(bottom, q.bottom());
        }
        float label[2] = {-1.0f, -1.0f};
        CSEObj* page = hud.MainObject(5);
        page->AttachNodePosition(0x101 + uint32_t(selected), label, 1);
        page->Evaluate();
        EXPECT_FLOAT_EQ(right - left, 10.0f / 2.0f * 24.0f + 96.0f) << selected;
        EXPECT_FLOAT_EQ((left + right) * 0.5f, label[0]) << selected;
        EXPECT_FLOAT_EQ((top + bottom) * 0.5f, label[1]) << selected;
    }
}

}  // namespace

namespace {

TEST_F(MjHudLayoutTest, TheResultPanelWritesItsLinesAndTotalsAtThePanelsNodes) {
    ASSERT_TRUE(Load());
    struct Case {
        int32_t language;
        const char* limit;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {0, nullptr, {"3飜", "Riichi", "3飜", "40符", "5200点"}},
        {3, nullptr, {"3 飜", "Riichi", "3 飜", "40 符", "5,200 点"}},
        {0, "満貫", {"3飜", "Riichi", "3飜", "満貫", "5200点"}},
    };
    const int saved = GetLanguageIndex();
    for (const Case& c : cases) {
        SetLanguageIndex(c.language);
        const int32_t from = g_pFont->m_prints;
        hud.DrawYakuLine(2, 3);
        hud.DrawYakuName(2, "Riichi");
        hud.DrawYakuLine(3, 0);  // no han, no line
        hud.DrawTotals(3, 40, 5200, c.limit);
        EXPECT_EQ(font.Since(from), c.texts) << c.language;
        EXPECT_TRUE(hud.ObjectShown(7));
    }
    SetLanguageIndex(saved);
    // The han of row 2 sits at node 3 of sibling 1, its name at node 13.
    hud.DrawYakuLine(2, 3);
    EXPECT_EQ(g_pFont->m_x, 430);
    hud.DrawYakuName(2, "Riichi");
    EXPECT_EQ(g_pFont->m_x, 530);
    // A sliding name starts at the panel's centre at twice the size and ends on its node.
    hud.DrawYakuNameSliding("Riichi", 2, 0.0f);
    EXPECT_EQ(g_pFont->m_x, 640);
    EXPECT_EQ(g_pFont->m_y, 332);
    EXPECT_EQ(g_pFont->m_size, 56);
    hud.DrawYakuNameSliding("Riichi", 2, 1.0f);
    EXPECT_EQ(g_pFont->m_x, 530);
    EXPECT_EQ(g_pFont->m_size, 28);
}

TEST_F(MjHudLayoutTest, AScoreChangeIsWrittenBesideTheSeatsSmallPlateInItsColour) {
    ASSERT_TRUE(Load());
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    for (int32_t s = 0; s < 4; ++s) g_MjTable.players[s]->tablePosition = (s + 1) & 3;
    g_MjTable.promptFlags = 0x2;
    struct Case {
        int32_t delta;
        const char* text;
        uint32_t colour;
    };
    for (const Case& c : {Case{8000, "+8,000 点", 0xFF72DC4Du}, Case{-3900, "-3,900 点", 0xFF5A4DDCu}}) {
        hud.DrawScoreChange(c.delta, 2);
        EXPECT_STREQ(g_pFont->m_lastText, c.text);
        EXPECT_EQ(g_pFont->m_colour, c.colour);
        EXPECT_EQ(g_pFont->m_size, 24);
        EXPECT_EQ(g_pFont->m_align, 18);
    }
    const int32_t prints = g_pFont->m_prints;
    hud.DrawScoreChange(0, 2);
    g_MjTable.promptFlags = 0x4;  // the large plates carry no change
    hud.DrawScoreChange(1000, 2);
    EXPECT_EQ(g_pFont->m_prints, prints);
    MjDeletePlayers();
}

}  // namespace

namespace {

TEST_F(MjHudLayoutTest, TheGaugeOfALongResultShowsTheNineLinesInViewAlongItsTrack) {
    ASSERT_TRUE(Load());
    zelk_test::recording_context gs;
    hud.DrawGauge(0, 9);  // everything fits: no gauge
    EXPECT_FALSE(hud.lastGauge.drawn);
    EXPECT_TRUE(gs.draws().empty());
    hud.DrawGauge(3, 12);
    ASSERT_TRUE(hud.lastGauge.drawn);
    EXPECT_TRUE(hud.ObjectShown(17));
    // The track runs between the object's nodes 1 and 2 of sibling 1: y 107 to 114.
    const auto draws = gs.draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].count, 8u);
    struct V {
        float x, y, z;
        uint32_t colour;
    };
    ASSERT_EQ(draws[0].stride, sizeof(V));
    const V* v = reinterpret_cast<const V*>(draws[0].vertices.data());
    EXPECT_FLOAT_EQ(v[0].y, 107.0f);
    EXPECT_FLOAT_EQ(v[2].y, 114.0f);
    EXPECT_EQ(v[0].colour, 0xFF808080u);
    EXPECT_FLOAT_EQ(v[4].y, 107.0f + 7.0f * 3.0f / 12.0f);  // the thumb: lines 3-11 of 12
    EXPECT_FLOAT_EQ(v[6].y, 114.0f);
    EXPECT_EQ(v[4].colour, 0xFFD8D8D8u);
    EXPECT_FLOAT_EQ(v[1].x, 420.0f);
    hud.DrawGauge(50, 12);  // a scroll past the end stays on the last nine lines
    EXPECT_FLOAT_EQ(hud.lastGauge.thumbBottom, 114.0f);
}

TEST_F(MjHudLayoutTest, TheHandStripLaysTheRowAsTheTableDoesAndTurnsASidewaysMeldTile) {
    ASSERT_TRUE(Load());
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    g_MjTable.players[1]->tablePosition = 1;
    mj_test::SetHand(1, "123m456p", "777z");
    const MjSeatTiles& t = g_MjTable.seatTiles[1];
    // The seat on the right lays its row along y.
    for (int32_t i = 0; i < t.hand.count; ++i) {
        MjDisplaySlot& s = g_MjDisplaySlots[t.hand.entries[i]];
        s.y = -5.0f + 1.57f * float(i);
        s.angle = 0x4000;
    }
    for (int32_t i = 0; i < t.melds.count; ++i) {
        MjDisplaySlot& s = g_MjDisplaySlots[t.melds.entries[i]];
        s.y = -5.0f + 1.57f * float(7 + i);
        s.angle = i == 0 ? 0x8000 : 0x4000;  // the called tile lies across
    }
    hud.DrawHandStrip(1, 608.0f, 400.0f);
    ASSERT_EQ(hud.handStripCount, 9);
    EXPECT_FLOAT_EQ(hud.handStrip[0].x, 608.0f);
    EXPECT_NEAR(hud.handStrip[5].x, 608.0f + 5 * 32.0f, 1e-3);
    EXPECT_NEAR(hud.handStrip[6].x, 608.0f + 7 * 32.0f, 1e-3) << "the melds keep their gap";
    EXPECT_EQ(hud.handStrip[6].angle, 0x4000);
    EXPECT_FLOAT_EQ(hud.handStrip[6].y, 401.0f);
    EXPECT_EQ(hud.handStrip[7].angle, 0);
    EXPECT_EQ(hud.handStrip[8].tile, t.melds.entries[2]);
    MjTileSlotsReset();
    MjDeletePlayers();
}

}  // namespace

namespace {

TEST_F(MjHudLayoutTest, TheMoneyBoardWritesItsCaptionAndAmountEndingAtItsRightEdgeAndShrinksALongAmount) {
    ASSERT_TRUE(Load());
    hud.moneyShown = 0;  // no save data: the player holds 0, nothing to count
    const int32_t from = g_pFont->m_prints;
    hud.DrawMoneyBoard(true);
    EXPECT_EQ(font.Since(from), (std::vector<std::string>{"総所持点棒", " 0"}));
    EXPECT_EQ(g_pFont->m_x, 1168);
    EXPECT_EQ(g_pFont->m_y, 84);
    EXPECT_NE(g_pFont->m_align & kFontAlignRight, 0);
    EXPECT_EQ(hud.moneyTextSize, 24);
    hud.moneyLinger = 0;
    const int32_t quiet = g_pFont->m_prints;
    hud.DrawMoneyBoard(false);  // counted and lingered out: nothing
    EXPECT_EQ(g_pFont->m_prints, quiet);
    // A very long amount is written at the largest size from 24 down to 15 at which it fits 130 pixels (the
    // western language measures its widest form instead, which always fits).
    const int language = GetLanguageIndex();
    SetLanguageIndex(0);
    hud.moneyShown = -1999999999;
    hud.DrawMoneyBoard(false);
    SetLanguageIndex(language);
    const std::string amount = g_pFont->m_lastText;
    const int32_t size = hud.moneyTextSize;
    ASSERT_GE(size, 15);
    ASSERT_LE(size, 24);
    auto width = [&](int32_t s) {
        g_pFont->ResetDrawState();
        g_pFont->SetSize(s);
        return g_pFont->GetTextWidth(amount.c_str());
    };
    EXPECT_LT(size, 24);
    if (size > 15) { EXPECT_LE(width(size), 130.0f); }
    if (size < 24) { EXPECT_GT(width(size + 1), 130.0f); }
}

class MjHudBoardTest : public MjHudLayoutTest {
protected:
    void SetUp() override {
        MjHudLayoutTest::SetUp();
        g_pSaveData = &save;
        ladder = std::make_unique<mng_mahjong::CMjRanking>();
        saved = g_MjVisit.ranking;
        g_MjVisit.ranking = ladder.get();
    }
    void TearDown() override {
        g_MjVisit.ranking = saved;
        ladder.reset();
        g_pSaveData = nullptr;
        MjHudLayoutTest::TearDown();
    }
    CSaveData save;
    std::unique_ptr<mng_mahjong::CMjRanking> ladder;
    mng_mahjong::CMjRanking* saved = nullptr;
};

TEST_F(MjHudBoardTest, TheRankingBoardMarksThePlayersRowAndShowsOnlyTheArrowsWhereMorePlacesLie) {
    ASSERT_TRUE(Load());
    mng_mahjong::CMjRanking& l = *ladder;
    std::swap(l.entries[l.ProtagonistPlace()].character, l.entries[5].character);  // the player in sixth place
    struct Case {
        int32_t first;
        bool up, down;
        float frames[4];
    };
    const Case cases[] = {{0, false, true, {0, 0, 0, 0}}, {3, true, true, {0, 0, 1, 0}}, {26, true, false, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        hud.ResetFrame();
        hud.DrawRanking(c.first, 4);
        ASSERT_TRUE(hud.ObjectShown(22));
        CSEObj* board = hud.MainObject(22);
        EXPECT_EQ((board->FindNode(0x121)->flags & kCseNodeForcedHidden) == 0, c.up) << c.first;
        EXPECT_EQ((board->FindNode(0x122)->flags & kCseNodeForcedHidden) == 0, c.down) << c.first;
        for (int32_t r = 0; r < 4; ++r) EXPECT_FLOAT_EQ(board->FindNode(0x123 + r)->frame, c.frames[r]) << c.first << " " << r;
    }
    // The last row's place was written in the row's colour at its node.
    hud.DrawRanking(3, 3);
    const std::vector<std::string> texts = font.Since(g_pFont->m_prints - 8);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "<Color:15>6"), texts.end());
}

// Each row's score node shows the entry's trend badge as a frame (none for no trend), written as no text; a row
// scrolled onto a place without a trend hides the badge the row showed before, and the top player's own badge
// gives way to the defence streak.
TEST_F(MjHudBoardTest, TheRankingRowsShowTheirTrendBadgeAsAFrameOfTheScoreNode) {
    ASSERT_TRUE(Load());
    mng_mahjong::CMjRanking& l = *ladder;
    std::swap(l.entries[l.ProtagonistPlace()].character, l.entries[0].character);  // the player on top
    constexpr uint8_t kTrends[5] = {1, 0, 3, 2, 0};
    for (mng_mahjong::CMjRanking::Entry& e : l.entries) e.trend = e.place < 5 ? kTrends[e.place] : 0;
    struct Case {
        int32_t first, streak;
        int32_t frames[4];  // -1: no badge
    };
    const Case cases[] = {
        {0, 0, {0, -1, 2, 1}},
        {1, 0, {-1, 2, 1, -1}},
        {0, 3, {-1, -1, 2, 1}},  // the streak stands in for the player's badge
    };
    for (const Case& c : cases) {
        l.streak = c.streak;
        const int32_t from = g_pFont->m_prints;
        hud.ResetFrame();
        hud.DrawRanking(c.first, 4);
        CSEObj* board = hud.MainObject(22);
        for (int32_t r = 0; r < 4; ++r) {
            const CSENodeRecord* badge = board->FindNode(0x104 + 4 * uint32_t(r));
            ASSERT_NE(badge, nullptr);
            EXPECT_EQ((badge->flags & kCseNodeForcedHidden) == 0, c.frames[r] >= 0) << c.first << " " << r;
            if (c.frames[r] >= 0) { EXPECT_FLOAT_EQ(badge->frame, float(c.frames[r])) << c.first << " " << r; }
        }
        for (const std::string& text : font.Since(from))
            EXPECT_TRUE(text.size() != 1 || text[0] < '0' || text[0] > '9') << "a badge printed as " << text;
    }
}

}  // namespace

namespace {

// On the headless render backend, so that the HUD's render textures exist: what goes into them and how they
// are shown.
class MjHudTextureTest : public render_test::RenderBackend {
protected:
    void SetUp() override {
        RenderBackend::SetUp();
        render_test::wait_render_idle();
        vqd::gs_set_render_thread_enabled(0);
        vqd::gs_set_immediate_execution(1);
        mj_test::FreshTable();
        layouts = std::make_unique<zelk_test::CseProjects>(mj_test::HudProjects());
        font = std::make_unique<mj_test::HudFont>();
        hud = std::make_unique<mng_mahjong::CMj2D>();
        hud->Refresh();
        for (int i = 0; i < 4 && !hud->IsReady(); ++i) zelk_test::CseProjects::Pump();
        ASSERT_TRUE(hud->IsReady());
        for (CRenderTexture* t : {hud->doraTexture, hud->uraDoraTexture, hud->waitsTexture, hud->handTexture}) {
            ASSERT_NE(t, nullptr);
            ASSERT_GE(t->m_colourId, 0);
        }
    }
    void TearDown() override {
        hud.reset();
        font.reset();
        layouts.reset();
        MjTileSlotsReset();
        MjDeletePlayers();
        MjTableReset();
        RenderBackend::TearDown();
    }
    // The batched quad that shows a texture, or none.
    static std::optional<zelk_test::DrawnQuad> Showing(const CRenderTexture* t) {
        for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads())
            if (q.texture == t->m_colourId) return q;
        return std::nullopt;
    }
    std::unique_ptr<zelk_test::CseProjects> layouts;
    std::unique_ptr<mj_test::HudFont> font;
    std::unique_ptr<mng_mahjong::CMj2D> hud;
};

TEST_F(MjHudTextureTest, TheHandStripIsDrawnIntoTheHandTextureAndShownAtHalfSize) {
    EXPECT_EQ(hud->handTexture->m_width, 2048);
    EXPECT_EQ(hud->handTexture->m_height, 128);
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    mj_test::SetHand(0, "123m456p", "777z");
    const MjSeatTiles& t = g_MjTable.seatTiles[0];
    for (int32_t i = 0; i < t.hand.count; ++i) g_MjDisplaySlots[t.hand.entries[i]].x = -5.0f + 1.57f * float(i);
    for (int32_t i = 0; i < t.melds.count; ++i) g_MjDisplaySlots[t.melds.entries[i]].x = -5.0f + 1.57f * float(7 + i);
    zelk_test::ScopedBatchList batch;
    zelk_test::recording_context gs;
    const int32_t before = g_MjScreenTiles;
    hud->DrawHandStrip(0, 608.0f, 400.0f);
    EXPECT_EQ(g_MjScreenTiles - before, 9);
    const std::vector<int64_t> binds = Binds(gs);
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0], hud->handTexture->m_colourId);
    EXPECT_NE(binds[1], hud->handTexture->m_colourId) << "the caller's target comes back";
    // Full size in the texture, 64 pixels a step from its centre: the last meld tile nine steps on.
    EXPECT_NEAR(g_MjLastScreenTile.pose.x, 9.0f * 64.0f * 0.0225f, 1e-3);
    EXPECT_NEAR(g_MjLastScreenTile.pose.y, 0.0f, 1e-4);
    const std::optional<zelk_test::DrawnQuad> shown = Showing(hud->handTexture);
    ASSERT_TRUE(shown.has_value());
    EXPECT_FLOAT_EQ(shown->width(), 1024.0f);
    EXPECT_FLOAT_EQ(shown->height(), 64.0f);
    EXPECT_FLOAT_EQ(shown->centreX(), 608.0f);
    EXPECT_FLOAT_EQ(shown->centreY(), 400.0f);
    EXPECT_EQ(shown->priority, 0xB000);
}

TEST_F(MjHudTextureTest, WhileDeclaringRiichiTheWaitsPopupGrowsARowPerFourKindsAndShowsItsTexture) {
    struct Case {
        uint64_t kinds;
        int32_t tiles;
        float height;
    };
    const Case cases[] = {
        {0, 0, 0.0f},                                     // no waits: no popup
        {1ull << 3, 1, 76.0f},                            // one kind: one row
        {(1ull << 0) | (1ull << 8) | (1ull << 9) | (1ull << 27) | (1ull << 33), 5, 120.0f},  // five: two rows
    };
    for (const Case& c : cases) {
        zelk_test::ScopedBatchList batch;
        zelk_test::recording_context gs;
        hud->waitCount = 0;
        for (int32_t kind = 0; kind < 34; ++kind)
            if ((c.kinds >> kind & 1u) != 0) hud->waits[hud->waitCount++] = {kind * 4, 2};
        hud->hasWaits = hud->waitCount > 0;
        const int32_t before = g_MjScreenTiles;
        hud->Draw3D();
        EXPECT_EQ(hud->lastWaits.drawn, c.tiles > 0) << c.tiles;
        EXPECT_EQ(g_MjScreenTiles - before, c.tiles);
        const std::vector<int64_t> binds = Binds(gs);
        const std::optional<zelk_test::DrawnQuad> shown = Showing(hud->waitsTexture);
        if (c.tiles == 0) {
            EXPECT_TRUE(binds.empty());
            EXPECT_FALSE(shown.has_value());
            continue;
        }
        EXPECT_FLOAT_EQ(hud->lastWaits.height, c.height);
        ASSERT_EQ(binds.size(), 2u);
        EXPECT_EQ(binds[0], hud->waitsTexture->m_colourId);
        // The last tile sits in its row and column of four: from (48, 56), 68 across and 88 down.
        const int32_t last = c.tiles - 1;
        EXPECT_NEAR(g_MjLastScreenTile.pose.x, (48.0f + 68.0f * float(last % 4) - 256.0f) * 0.0225f, 1e-3);
        EXPECT_NEAR(g_MjLastScreenTile.pose.y, (56.0f + 88.0f * float(last / 4) - 256.0f) * 0.0225f, 1e-3);
        ASSERT_TRUE(shown.has_value());
        EXPECT_FLOAT_EQ(shown->left(), 1032.0f);
        EXPECT_FLOAT_EQ(shown->top(), 56.0f);
        EXPECT_FLOAT_EQ(shown->width(), 256.0f);
        EXPECT_FLOAT_EQ(shown->height(), 256.0f);
    }
    hud->waitCount = 0;
    hud->hasWaits = false;
}

TEST_F(MjHudTextureTest, TheDoraIndicatorsAreDrawnIntoTheDoraTextureAndShownLeftOfTheirLabel) {
    g_MjTable.doraShown = 2;
    g_MjTable.deadWall[0] = 8;
    g_MjTable.deadWall[2] = 100;
    zelk_test::ScopedBatchList batch;
    zelk_test::recording_context gs;
    const int32_t before = g_MjScreenTiles;
    hud->DrawDoraStrip(false);
    EXPECT_EQ(g_MjScreenTiles - before, 2);
    const std::vector<int64_t> binds = Binds(gs);
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0], hud->doraTexture->m_colourId);
    EXPECT_NEAR(g_MjLastScreenTile.pose.x, (48.0f + 64.0f - 256.0f) * 0.0225f, 1e-3) << "the second at x 112";
    EXPECT_EQ(g_MjLastScreenTile.face, 100 / 4);
    const std::optional<zelk_test::DrawnQuad> shown = Showing(hud->doraTexture);
    ASSERT_TRUE(shown.has_value());
    EXPECT_FLOAT_EQ(shown->width(), 256.0f);
    EXPECT_FLOAT_EQ(shown->height(), 64.0f);
}

}  // namespace

namespace {

TEST_F(MjHudTextureTest, ThePortraitsAreRenderedOnceIntoTheirOwnTexturesWithoutTouchingTheTablesGenerator) {
    g_Random15State = 1234;
    zelk_test::recording_context gs;
    for (int32_t frame = 0; frame < 8 && !hud->portraitsReady; ++frame) hud->DrawPortraits();
    EXPECT_EQ(g_Random15State, 1234u);
    std::vector<int64_t> portraitIds;
    for (int32_t i = 0; i < mng_mahjong::CMj2D::kPortraits; ++i) {
        ASSERT_NE(hud->portraits[i], nullptr) << i;
        ASSERT_NE(hud->portraitModels[i], nullptr) << i;
        EXPECT_EQ(hud->portraits[i]->m_width, 128);
        EXPECT_EQ(hud->portraits[i]->m_height, 128);
        portraitIds.push_back(hud->portraits[i]->m_colourId);
    }
    ASSERT_TRUE(hud->portraitsReady);
    // Each portrait's texture is bound once, in table order, and the caller's target comes back after each.
    std::vector<int64_t> bound;
    for (int64_t b : Binds(gs))
        if (std::find(portraitIds.begin(), portraitIds.end(), b) != portraitIds.end()) bound.push_back(b);
    EXPECT_EQ(bound, portraitIds);
    gs.clear();
    hud->DrawPortraits();  // done: nothing more
    EXPECT_TRUE(Binds(gs).empty());
    g_Random15State = 0;
}

}  // namespace

namespace {

// Once drawn, a seat's portrait shows on its large plate at half size beside the name (16 left of the name
// node, 248 further right on slots 1 and 2), never on the small plates of play, and on the standings at
// three-eighths size.
TEST_F(MjHudTextureTest, TheLargePlatesAndTheStandingsShowEachSeatsPortrait) {
    zelk_test::recording_context gs;
    for (int32_t frame = 0; frame < 8 && !hud->portraitsReady; ++frame) hud->DrawPortraits();
    ASSERT_TRUE(hud->portraitsReady);
    mj_test::SeatPlayers({kMjSeatHuman, kMjSeatPassive, kMjSeatPassive, kMjSeatPassive});
    const int32_t characters[4] = {3, 17, 40, 51};
    for (int32_t s = 0; s < 4; ++s) {
        g_MjTable.players[s]->tablePosition = s;
        g_MjTable.seatInfo[s].character = characters[s];
        g_MjTable.seatInfo[s].finalRank = s + 1;
    }
    struct Case {
        int32_t seat;
        uint32_t flags;
        float shift;  // from the name node; NaN: no portrait
    };
    const float none = std::nanf("");
    const Case cases[] = {{0, 0x4, -16.0f}, {1, 0x4, 232.0f}, {2, 0x4, 232.0f}, {3, 0x4, -16.0f}, {1, 0x4 | 0x1, none}};
    for (const Case& c : cases) {
        zelk_test::ScopedBatchList batch;
        g_MjTable.promptFlags = c.flags;
        hud->ResetFrame();
        hud->DrawSeatPlate(25000, c.seat);
        const std::optional<zelk_test::DrawnQuad> shown = Showing(hud->portraits[characters[c.seat]]);
        if (std::isnan(c.shift)) {
            EXPECT_FALSE(shown.has_value()) << c.seat;
            continue;
        }
        ASSERT_TRUE(shown.has_value()) << c.seat;
        float nx = 0.0f, ny = 0.0f;
        ASSERT_TRUE(mng_mahjong::CMj2D::NodeCentre(hud->MainObject(c.seat), 0x101, nx, ny));
        EXPECT_FLOAT_EQ(shown->width(), 64.0f) << c.seat;
        EXPECT_FLOAT_EQ(shown->height(), 64.0f) << c.seat;
        EXPECT_FLOAT_EQ(shown->centreX(), nx + c.shift) << c.seat;
        EXPECT_FLOAT_EQ(shown->centreY(), ny) << c.seat;
    }
    zelk_test::ScopedBatchList batch;
    for (int32_t s = 0; s < 4; ++s) g_MjTable.players[s]->points = 25000;
    hud->DrawStandings();
    for (int32_t s = 0; s < 4; ++s) {
        const std::optional<zelk_test::DrawnQuad> shown = Showing(hud->portraits[characters[s]]);
        ASSERT_TRUE(shown.has_value()) << s;
        EXPECT_FLOAT_EQ(shown->width(), 48.0f) << s;
    }
    MjDeletePlayers();
}

}  // namespace

namespace {

// The table's opaque pass lays the stage's overlay texture over the whole screen, drawn at once (behind the
// tiles, not in the 2-D batch), once the stage is loaded.
TEST_F(MjHudTextureTest, TheOpaquePassLaysTheStagesOverlayOverTheWholeScreen) {
    const std::string dds = zelk_test::sized_dds(64, 32);
    const int32_t overlay = vqd::gs_create_texture_from_memory(dds.data(), dds.size(), "s_sak_mahjong_always.dds", -1, 1);
    ASSERT_GE(overlay, 0);
    CActionManager manager;
    g_pActionManager = &manager;
    auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
    mng_mahjong::CMj2D* const savedHud = g_MjTable.hud;
    g_MjTable.hud = hud.get();
    for (const bool loaded : {false, true}) {
        zelk_test::ScopedBatchList batch;
        zelk_test::recording_context gs;
        if (loaded) stage->stageStateFlags |= CActionStage::kStageLoaded;
        // The bound pixel shader samples slot 0, as the screen's 2-D shaders do, so the draws carry its texture.
        gs.context()->ps_entry[0] |= 1;
        const int32_t before = hud->overlayDraws;
        MjDrawOpaque();
        // The overlay is the immediate quad the size of the screen, drawn from the stage's texture with blend 1.
        std::optional<zelk_test::DrawnQuad> shown;
        std::optional<QuadState> state;
        const std::vector<zelk_test::DrawnQuad> quads = zelk_test::immediate_quads(gs);
        const std::vector<QuadState> states = ImmediateQuadStates(gs);
        ASSERT_EQ(states.size(), quads.size());
        for (size_t i = 0; i < quads.size(); ++i)
            if (quads[i].width() == 1280.0f && quads[i].height() == 720.0f) {
                shown = quads[i];
                state = states[i];
            }
        for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads()) EXPECT_NE(q.texture, overlay) << "not batched";
        ASSERT_EQ(shown.has_value(), loaded);
        EXPECT_EQ(hud->overlayDraws - before, loaded ? 1 : 0);
        if (!loaded) continue;
        EXPECT_FLOAT_EQ(shown->centreX(), 640.0f) << "over the screen, from its top-left corner";
        EXPECT_FLOAT_EQ(shown->centreY(), 360.0f);
        EXPECT_EQ(state->texture, overlay) << "the stage's overlay texture";
        EXPECT_EQ(state->blend, 1u);
        EXPECT_EQ(gs.context()->blend_key & 0xF, 0u) << "the blend mode is put back";
    }
    g_MjTable.hud = savedHud;
    manager.DestroyAll();
    g_pActionManager = nullptr;
    vqd::gs_release_texture(overlay);  // the table only looks the overlay up: the reference is the test's
}

}  // namespace

namespace {

// A seat's message is drawn: its window at the message's place, as wide as the text, fading in, and the text
// on it; a yes/no question stands on a window as wide as its text.
TEST_F(MjHudTextureTest, ASeatMessageAndAQuestionAreDrawnOnTheirWindows) {
    auto windowAt = [](float x, float y, float width) {
        for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads())
            if (std::fabs(q.centreX() - x) < 0.5f && std::fabs(q.centreY() - y) < 0.5f && std::fabs(q.width() - width) < 1.0f)
                return true;
        return false;
    };
    {
        zelk_test::ScopedBatchList batch;
        const int32_t from = g_pFont->m_prints;
        hud->DrawSeatMessage("ロン!", 1, 15);
        EXPECT_TRUE(windowAt(960.0f, 360.0f, 5 * 12.0f + 32.0f)) << "the window under the message at its near point";
        ASSERT_EQ(g_pFont->m_prints - from, 1);
        const auto& printed = g_pFont->m_recent[from % 8];
        EXPECT_STREQ(printed.text, "ロン!");
        EXPECT_EQ(printed.colour >> 24, 255u) << "fully in at frame 15";
    }
    {
        zelk_test::ScopedBatchList batch;
        const int32_t from = g_pFont->m_prints;
        hud->DrawSeatMessage("ab", 0, 5);
        ASSERT_EQ(g_pFont->m_prints - from, 1);
        EXPECT_EQ(g_pFont->m_recent[from % 8].colour >> 24, uint32_t(255.0f / 9.0f)) << "a ninth of the way in";
    }
    {
        zelk_test::ScopedBatchList batch;
        hud->DrawDialog("はい?", 0);
        EXPECT_GT(hud->dialogWidth, 32.0f);
        EXPECT_TRUE(windowAt(640.0f, 360.0f, hud->dialogWidth)) << "the question's window";
    }
}

// The money board's caption and amount stand on a window that spans them both, behind them.
TEST_F(MjHudTextureTest, TheMoneyBoardStandsOnAWindowBehindItsCaptionAndAmount) {
    zelk_test::ScopedBatchList batch;
    hud->moneyShown = 0;
    const int32_t from = g_pFont->m_prints;
    hud->DrawMoneyBoard(true);
    ASSERT_EQ(g_pFont->m_prints - from, 2);
    // The caption ends where the amount's 130 pixels begin; the amount ends at x 1168; both from y 84 down.
    g_pFont->ResetDrawState();
    g_pFont->SetSize(24);
    const float captionLeft = 1168.0f - 130.0f - g_pFont->GetTextWidth("総所持点棒");
    std::optional<zelk_test::DrawnQuad> window;
    for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads())
        if (!window || q.width() * q.height() > window->width() * window->height()) window = q;
    ASSERT_TRUE(window.has_value()) << "a window is drawn";
    EXPECT_LE(window->left(), captionLeft);
    EXPECT_GE(window->right(), 1168.0f);
    EXPECT_LE(window->top(), 84.0f);
    EXPECT_GE(window->bottom(), 84.0f + 24.0f);
    EXPECT_LT(window->right() - window->left(), 1168.0f - captionLeft + 64.0f) << "no wider than its line and margins";
    EXPECT_LT(window->priority, 0xD000) << "behind the texts";
    // Counted and lingered out, the board and its window are gone.
    batch.clear();
    hud->moneyLinger = 0;
    hud->DrawMoneyBoard(false);
    EXPECT_TRUE(zelk_test::batched_quads().empty());
}

}  // namespace
