#include "src/minigame/29TableTennis/tt_hud.h"

#include <gtest/gtest.h>

#include <memory>

#include "src/cse/layout.h"
#include "src/minigame/29TableTennis/tt_court.h"
#include "src/minigame/29TableTennis/tt_globals.h"
#include "src/minigame/29TableTennis/tt_match.h"
#include "src/minigame/29TableTennis/tt_player.h"
#include "tests/src/minigame/29TableTennis/tt_layouts.h"
#include "tests/support/cse_projects.h"

namespace {

// The HUD over the layouts the loader brings in (the ranking run's too).
class TTennisHud : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_TTennis;
        g_TTennis = MGTTennisGlobals{};
        savedLoad = MGTTennisLoader::loadSheet;
        savedRelease = MGTTennisLoader::releaseSheet;
        MGTTennisLoader::loadSheet = [](uint32_t) { return true; };
        MGTTennisLoader::releaseSheet = [](uint32_t) {};
        settings.rankingGame = 1;
        g_TTennis.settings = &settings;
        loader = std::make_unique<MGTTennisLoader>();
        ASSERT_TRUE(loader->Load());
        for (int f = 0; f < 10 && !loader->IsReady(); ++f) zelk_test::CseProjects::Pump();
        ASSERT_TRUE(loader->IsReady());
        ASSERT_EQ(loader->ready, 3u);
        list = std::make_unique<MGTTennisInfoList>();
    }
    void TearDown() override {
        list.reset();
        loader.reset();
        MGTTennisLoader::loadSheet = savedLoad;
        MGTTennisLoader::releaseSheet = savedRelease;
        g_TTennis = saved;
    }
    static bool NodeShown(CSEPlayState* o, uint32_t node) {
        const CSENodeRecord* r = o->FindNode(node);
        return r != nullptr && (r->flags & kCseNodeForcedHidden) == 0;
    }
    static float NodeFrame(CSEPlayState* o, uint32_t node) {
        const CSENodeRecord* r = o->FindNode(node);
        return r != nullptr && (r->flags & kCseNodeFrozen) != 0 ? r->frame : -1.0f;
    }
    zelk_test::CseProjects projects{tt_test::TTennisProjects()};
    MGTTennisGlobals saved;
    MGTTennisSettings settings;
    bool (*savedLoad)(uint32_t) = nullptr;
    void (*savedRelease)(uint32_t) = nullptr;
    std::unique_ptr<MGTTennisLoader> loader;
    std::unique_ptr<MGTTennisInfoList> list;
};

TEST_F(TTennisHud, TheRallyCounterUsesAsManyDigitsAsTheCountAndReplaysItsEntryAtTenAndAHundred) {
    struct Case {
        uint32_t n;
        bool entry;  // the entry animation starts again
        uint32_t visible[3];
        float frames[3];
    };
    CSEObj* counter = MGTTennisInfoList::MainObj(3);
    ASSERT_NE(counter, nullptr);
    int32_t shown = 0;
    const Case cases[] = {
        {7, true, {3, 6, 1}, {7, 7, -1}},
        {8, false, {3, 6, 1}, {8, 8, -1}},
        {10, true, {10, 11, 8}, {0, 1, -1}},
        {42, false, {10, 11, 14}, {2, 4, 2}},
        {100, true, {19, 20, 21}, {0, 0, 1}},
        {4321, false, {19, 20, 21}, {9, 9, 9}},
    };
    for (const Case& c : cases) {
        counter->SetAnim(1, 0);  // the loop of an earlier entry
        ShowTTennisRallyCount(&shown, c.n, counter);
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(counter->IsHidden());
        EXPECT_EQ(counter->m_animId, c.entry ? 0 : 1) << c.n;
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(NodeShown(counter, c.visible[i])) << c.n << " node " << c.visible[i];
            if (c.frames[i] >= 0.0f) { EXPECT_FLOAT_EQ(NodeFrame(counter, c.visible[i]), c.frames[i]) << c.n << " node " << c.visible[i]; }
        }
    }
    EXPECT_FALSE(NodeShown(counter, 3));   // the one-digit places are gone from 10 on
    EXPECT_FALSE(NodeShown(counter, 10));  // and the two-digit ones from 100
    HideTTennisRallyCount(&shown, counter);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(counter->m_animId, 2);
}

TEST_F(TTennisHud, TheHeatGaugeNeedsSixtyCallsFromEmptyToFullAndFlashesWhileRising) {
    MGTTennisInfoHeat* heat = MGTTennisInfoHeat::Show();
    ASSERT_NE(heat, nullptr);
    EXPECT_EQ(MGTTennisInfoHeat::Show(), heat);  // one gauge
    CSEObj* bar = MGTTennisInfoList::MainObj(2);
    CSEObj* flash = MGTTennisInfoList::MainObj(1);
    CSEObj* full = MGTTennisInfoList::MainObj(4);
    EXPECT_FALSE(bar->IsHidden());
    EXPECT_FALSE(MGTTennisInfoList::MainObj(0)->IsHidden());
    EXPECT_EQ(bar->m_animId, 1);
    zelk_test::CseProjects::Frames(tt_test::kTTennisAnimFrames + 2);
    EXPECT_EQ(bar->m_animId, 4);  // the running animation follows the entry
    heat->SetLevel(1.0f);
    EXPECT_NE(heat->shown & 4u, 0u);  // the rise flash
    EXPECT_FALSE(flash->IsHidden());
    EXPECT_EQ(flash->m_animId, 3);
    EXPECT_NE(heat->shown & 2u, 0u);  // the full indicator
    EXPECT_FALSE(full->IsHidden());
    int calls = 0;
    while (heat->displayed < 1.0f && calls < 1000) {
        list->Update(1.0f);
        ++calls;
        if (calls == 30) { EXPECT_NEAR(NodeFrame(bar, 1), 155.0f, 0.5f); }
    }
    EXPECT_EQ(calls, 60);
    EXPECT_EQ(heat->shown & 4u, 0u);  // the flash goes when the bar has arrived
    EXPECT_TRUE(flash->IsHidden());
    EXPECT_FLOAT_EQ(NodeFrame(bar, 1), 310.0f);
    heat->SetLevel(0.5f);
    EXPECT_EQ(heat->shown & 2u, 0u);
    EXPECT_EQ(full->m_animId, 2);
    MGTTennisInfoHeat::Hide();
    EXPECT_EQ(heat->shown, 0u);
    EXPECT_EQ(bar->m_animId, 2);
}

// The board's digits, badges and serve mark are instances standing at the board's places.
TEST_F(TTennisHud, TheScoreBoardShowsPointsGamesAndTheServerAtTheBoardsPlaces) {
    MGTTennisInfoPoint* board = MGTTennisInfoPoint::Create();
    ASSERT_NE(board, nullptr);
    CSEObj* places = MGTTennisInfoList::MainObj(5);
    CSEObj* mark = MGTTennisInfoList::MainObj(8);
    // csb_tree puts node n at (10 n, 5 n): the digit places are 23 and 24, the badge places 25-28.
    EXPECT_FLOAT_EQ(board->digits[1]->m_x, 240.0f);
    EXPECT_FLOAT_EQ(board->digits[1]->m_y, 120.0f);
    EXPECT_FLOAT_EQ(board->badges[1][1]->m_x, 280.0f);
    board->SetGames(0, 1);
    board->Show();
    EXPECT_FALSE(places->IsHidden());
    EXPECT_FALSE(board->badges[0][0]->IsHidden());
    EXPECT_TRUE(board->badges[0][1]->IsHidden());
    EXPECT_TRUE(board->badges[1][0]->IsHidden());
    EXPECT_EQ(board->digits[0]->m_animId, 0);
    board->SetGames(1, 5);  // at most two badges
    EXPECT_FALSE(board->badges[1][0]->IsHidden());
    EXPECT_FALSE(board->badges[1][1]->IsHidden());
    struct Case {
        uint32_t n;
        bool single, units, tens;
        float frame;  // of the single digit, or of the units
    };
    const Case cases[] = {{7, true, false, false, 7}, {12, false, true, true, 2}, {30, false, true, true, 0}, {105, false, true, false, 5}};
    for (const Case& c : cases) {
        board->SetPoints(1, c.n);
        CSEObj* d = board->digits[1];
        EXPECT_EQ(NodeShown(d, 2), c.single) << c.n;
        EXPECT_EQ(NodeShown(d, 4), c.units) << c.n;
        EXPECT_EQ(NodeShown(d, 5), c.tens) << c.n;
        EXPECT_FLOAT_EQ(NodeFrame(d, c.single ? 2 : 4), c.frame) << c.n;
    }
    EXPECT_TRUE(NodeShown(board->digits[0], 2));  // the other side is untouched
    board->SetServer(1);
    EXPECT_FALSE(mark->IsHidden());
    EXPECT_FLOAT_EQ(mark->m_x, 220.0f);
    EXPECT_FLOAT_EQ(mark->m_y, 110.0f);
    board->SetServer(0);
    EXPECT_FLOAT_EQ(mark->m_x, 210.0f);
    board->Hide();
    EXPECT_TRUE(places->IsHidden());
    EXPECT_TRUE(mark->IsHidden());
    EXPECT_TRUE(board->badges[0][0]->IsHidden());
    EXPECT_EQ(board->digits[1]->m_animId, 2);
    delete board;
}

TEST_F(TTennisHud, TheRankingBoardStandsAtItsSourceNodeAndCountsWithPercentD) {
    MGTTennisInfoRankingPoint* counter = MGTTennisInfoRankingPoint::Create();
    ASSERT_NE(counter, nullptr);
    EXPECT_STREQ(counter->text, "0");
    CSEObj* board = MGTTennisInfoList::RankingObj(0);
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->IsHidden());  // set up hidden
    counter->Show();
    EXPECT_FALSE(board->IsHidden());
    EXPECT_EQ(board->m_animId, 0);
    EXPECT_FLOAT_EQ(board->m_x, 640.0f);
    EXPECT_FLOAT_EQ(board->m_y, 96.0f);
    counter->SetCount(123);
    EXPECT_STREQ(counter->text, "123");
    counter->Hide();
    EXPECT_EQ(board->m_animId, 2);
    delete counter;
}

TEST_F(TTennisHud, AServeGaugeLeftChargingSettlesAtZeroAndFadesOutOfTheList) {
    MGTTennisInfoServePower* gauge = MGTTennisInfoServePower::Create();
    ASSERT_NE(gauge, nullptr);
    EXPECT_FLOAT_EQ(gauge->pop, 1.5f);
    EXPECT_EQ(gauge->visible, 1);
    const auto savedStop = MGTTennisInfoServePower::stopPressed;
    MGTTennisInfoServePower::stopPressed = [] { return false; };
    gauge->Start(20.0f);
    for (int i = 0; i < 10; ++i) list->Update(1.0f);
    EXPECT_NEAR(gauge->GetLevel(), 1.0f, 1e-5f);  // the top at half the period
    for (int i = 0; i < 30; ++i) list->Update(1.0f);
    EXPECT_FLOAT_EQ(gauge->elapsed, gauge->period);
    EXPECT_EQ(gauge->GetLevel(), 0.0f);
    gauge->visible = 0;
    for (int i = 0; i < 8; ++i) list->Update(1.0f);  // fades out in six steps and goes
    EXPECT_TRUE(list->elements.empty());
    MGTTennisInfoServePower::stopPressed = savedStop;
}

// An element that goes during the list's update takes the next one with it: the walk goes on unharmed.
TEST_F(TTennisHud, AnElementMayDestroyTheNextOneDuringTheUpdate) {
    struct Killer final : MGTTennisInfoBase {
        MGTTennisInfoBase* victim = nullptr;
        int updates = 0;
        bool Update(float) override {
            ++updates;
            delete victim;
            victim = nullptr;
            return true;
        }
    };
    struct Counted final : MGTTennisInfoBase {
        int* updates = nullptr;
        bool Update(float) override {
            ++*updates;
            return true;
        }
    };
    int after = 0;
    auto* killer = new Killer;
    auto* victim = new Counted;
    auto* last = new Counted;
    victim->updates = &after;
    last->updates = &after;
    killer->victim = victim;
    list->Update(1.0f);
    EXPECT_EQ(killer->updates, 1);
    EXPECT_EQ(after, 1);  // only the last one was left to update
    EXPECT_EQ(list->elements.size(), 2u);
}

// The loader starts both players' models (three per character, where the character has them) and reports
// ready once they are in along with the layouts.
TEST_F(TTennisHud, TheLoaderStartsEachModelOfBothCharacters) {
    const int32_t rows[2] = {GetTTennisProtagonistRow(settings.protagonist), GetTTennisOpponentRow(settings.hostessIndex)};
    int made = 0;
    for (int i = 0; i < 6; ++i) {
        const char* model = GetTTennisCharacterModel(rows[i / 3], i % 3);
        EXPECT_EQ(loader->draws[i] != nullptr, model != nullptr && model[0] != '\0') << i;
        made += loader->draws[i] != nullptr ? 1 : 0;
    }
    EXPECT_GE(made, 2);  // at least one model per character
    EXPECT_TRUE(loader->IsReady());
}

TEST(TTennisHudNoLayout, TheScoreBoardIsNotMadeWithoutTheMainLayout) {
    const MGTTennisGlobals saved = g_TTennis;
    g_TTennis = MGTTennisGlobals{};
    {
        MGTTennisInfoList list;
        EXPECT_EQ(MGTTennisInfoPoint::Create(), nullptr);
        EXPECT_TRUE(list.elements.empty());
    }
    g_TTennis = saved;
}

}  // namespace

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"

namespace {
// A charging serve gauge stops on the mouse's left button while the keyboard and mouse are the active
// device or the mouse reports itself in use, never on the mouse while the pad is active and it is not used.
TEST_F(TTennisHud, TheMouseStopsTheServeGaugeWhileItIsTheActiveDeviceOrInUse) {
    InputKeyboard keyboard(0);
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    g_pInputKeyboard.store(&keyboard);
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    struct Case {
        int32_t device;
        int32_t button;  // the mouse button held, -1 none
        uint8_t inUse;   // the mouse's own in-use flag
        bool stops;
    };
    const Case cases[] = {{kInputDeviceKeyboardMouse, 0, 0, true}, {kInputDeviceKeyboardMouse, 1, 0, false},
                          {kInputDeviceKeyboardMouse, -1, 0, false}, {0, 0, 0, false},
                          {0, 0, 1, true}, {0, 1, 1, false}, {0, -1, 1, false}};
    for (const Case& c : cases) {
        keyboard.SetActiveDevice(c.device);
        mouse.m_pointerMode.store(c.inUse);
        for (int32_t b = 0; b < 2; ++b) mouse.m_buttons[b] = b == c.button ? 1 : 0;
        g_TTennisInput = TTennisInput{};
        MGTTennisInfoServePower* gauge = MGTTennisInfoServePower::Create();
        ASSERT_NE(gauge, nullptr);
        gauge->Start(20.0f);
        list->Update(1.0f);
        EXPECT_EQ(gauge->charging == 0, c.stops) << c.device << " " << c.button << " " << int(c.inUse);
        delete gauge;
    }
    g_pInputMouse.store(savedMouse);
    g_pInputKeyboard.store(savedKeyboard);
}
}  // namespace

#include <cstring>

#include "engine/gs/draw_packets.h"
#include "engine/gs/texture_handle.h"
#include "src/render_target/render_target.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/recording_context.h"

namespace {
// The serve gauge draws three screen quads: the frame picture at its texture's size times the pop,
// centred on the screen, the liquid rising from the frame's bottom with the level, and the overlay.
TEST_F(TTennisHud, TheServeGaugeDrawsItsFrameCentredAndTheLiquidUpToItsLevel) {
    zelk_test::ScopedGraphics graphics(false);  // the projects' handle table
    const std::string dds = zelk_test::sized_dds(64, 32);
    const int32_t texture = vqd::gs_create_texture_from_memory(dds.data(), dds.size(), "gauge.dds", -1, 3);
    ASSERT_GE(texture, 0);
    MGTTennisInfoServePower* gauge = MGTTennisInfoServePower::Create();
    ASSERT_NE(gauge, nullptr);
    gauge->frameTexture = gauge->overlayTexture = texture;
    const float uv[4] = {0.0f, 0.0f, 0.5f, 1.0f};
    std::memcpy(gauge->frameUv, uv, sizeof uv);
    std::memcpy(gauge->overlayUv, uv, sizeof uv);
    gauge->period = 20.0f;
    gauge->elapsed = 10.0f / 3.0f;  // a sixth of the period: level sin(pi / 6) = 0.5
    zelk_test::recording_context rc;
    list->Draw2D();
    struct V {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    std::vector<std::vector<V>> quads;
    for (const zelk_test::recorded_draw& d : rc.draws()) {
        if (d.kind != vqd::kPrimitiveQuads) continue;
        ASSERT_EQ(d.count, 4u);
        ASSERT_EQ(d.stride, sizeof(V));
        std::vector<V> v(4);
        std::memcpy(v.data(), d.vertices.data(), sizeof(V) * 4);
        quads.push_back(v);
    }
    ASSERT_EQ(quads.size(), 3u);
    const float sw = CRenderTarget::GetWidth(2), sh = CRenderTarget::GetHeight(2);
    const float w = 32.0f * 1.5f, h = 32.0f * 1.5f;  // half the width and all the height, popped by 1.5
    for (int q : {0, 2}) {
        EXPECT_FLOAT_EQ(quads[q][0].x, (sw - w) * 0.5f) << q;
        EXPECT_FLOAT_EQ(quads[q][0].y, (sh - h) * 0.5f) << q;
        EXPECT_FLOAT_EQ(quads[q][2].x, (sw + w) * 0.5f) << q;
        EXPECT_FLOAT_EQ(quads[q][2].y, (sh + h) * 0.5f) << q;
        EXPECT_FLOAT_EQ(quads[q][2].u, 0.5f) << q;
        EXPECT_EQ(quads[q][0].colour >> 24, 0xFFu) << q;
    }
    EXPECT_FLOAT_EQ(quads[1][0].y, (sh + h) * 0.5f - h * 0.5f);  // the liquid's top at half the frame
    EXPECT_FLOAT_EQ(quads[1][2].y, (sh + h) * 0.5f);
    // The fill's tint at level 0.5 and pulse 1: halfway from (0.25, 0.5, 1) to (0.5, 1, 2).
    EXPECT_FLOAT_EQ(gauge->fillConstants[1][0], 0.375f);
    EXPECT_FLOAT_EQ(gauge->fillConstants[1][2], 1.5f);
    EXPECT_FLOAT_EQ(gauge->fillConstants[0][1], 0.375f);
    EXPECT_FLOAT_EQ(gauge->fillConstants[0][3], 1.0f);  // the gauge's alpha
    delete gauge;
    vqd::gs_release_texture(texture);
}
}  // namespace

#include "engine/gs/render_context.h"

namespace {
// The liquid's draw is given its colours and scroll: tint = (low + (full - low) x level) x pulse with low
// (0.25, 0.5, 1, 0) and full (0.5, 1, 2, 0); first tint x 0.5 with the gauge's alpha, then the tint, then
// -0.4 x phase; so it brightens as it fills, flares when the charge stops and scrolls with the phase.
TEST_F(TTennisHud, TheLiquidFillsDrawIsGivenItsTintAlphaAndScroll) {
    zelk_test::ScopedGraphics graphics(false);
    const std::string dds = zelk_test::sized_dds(64, 32);
    const int32_t texture = vqd::gs_create_texture_from_memory(dds.data(), dds.size(), "gauge.dds", -1, 3);
    ASSERT_GE(texture, 0);
    struct Case {
        float elapsed;  // of a period of 20: 0 level 0, 10/3 level 0.5, 10 level 1
        float pulse, alpha, phase;
        float tint[3];
    };
    const Case cases[] = {
        {0.0f, 1.0f, 1.0f, 0.0f, {0.25f, 0.5f, 1.0f}},
        {10.0f / 3.0f, 1.0f, 0.5f, 0.25f, {0.375f, 0.75f, 1.5f}},
        {10.0f, 4.0f, 0.75f, 2.0f, {2.0f, 4.0f, 8.0f}},
    };
    for (const Case& c : cases) {
        MGTTennisInfoServePower* gauge = MGTTennisInfoServePower::Create();
        ASSERT_NE(gauge, nullptr);
        gauge->frameTexture = texture;
        const float uv[4] = {0.0f, 0.0f, 0.5f, 1.0f};
        std::memcpy(gauge->frameUv, uv, sizeof uv);
        gauge->period = 20.0f;
        gauge->elapsed = c.elapsed;
        gauge->pulse = c.pulse;
        gauge->alpha = c.alpha;
        gauge->phase = c.phase;
        zelk_test::recording_context rc;
        list->Draw2D();
        const vqd::float4* r = &rc.context()->ps_registers[kTTennisFillRegister];
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(r[0].v[i], c.tint[i] * 0.5f, 1e-5f) << c.elapsed << " " << i;
            EXPECT_NEAR(r[1].v[i], c.tint[i], 1e-5f) << c.elapsed << " " << i;
        }
        EXPECT_FLOAT_EQ(r[0].v[3], c.alpha) << c.elapsed;
        EXPECT_FLOAT_EQ(r[1].v[3], 0.0f) << c.elapsed;
        EXPECT_FLOAT_EQ(r[2].v[0], -0.4f * c.phase) << c.elapsed;
        delete gauge;
    }
    vqd::gs_release_texture(texture);
}
}  // namespace
