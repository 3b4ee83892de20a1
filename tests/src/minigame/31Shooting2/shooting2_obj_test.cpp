// The second gallery's object list: the drawable list an object enters and leaves with its pass mask,
// the order of the draw walk, the phase records, and the fade-out mask and ranking screen that live in it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "src/minigame/26Shooting/shooting2_cube_form_grid_table.h"
#include "src/minigame/31Shooting2/shooting2_bg_mask.h"
#include "src/minigame/31Shooting2/shooting2_obj.h"
#include "src/minigame/31Shooting2/shooting2_ranking.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "tests/support/recording_context.h"

using namespace MGShooting;

namespace {

std::vector<int32_t>* g_drawn = nullptr;

class Probe final : public MGShooting2Obj {
public:
    explicit Probe(int32_t id) : m_id(id) {}
    int32_t Update(const MGShooting2UpdateContext&) override {
        ++m_updates;
        return 1;
    }
    void Draw(int32_t pass) override {
        if (g_drawn != nullptr) g_drawn->push_back(m_id * 10 + pass);
    }
    int32_t m_id;
    int32_t m_updates = 0;
};

TEST(Shooting2ObjList, PassMaskMovesAnObjectInAndOutOfTheDrawableList) {
    MGShooting2ObjList list;
    auto* a = new Probe(1);
    ASSERT_TRUE(MGShooting2Obj::Register(a));
    EXPECT_EQ(list.FirstDrawable(), nullptr);
    a->AddPass(3);
    EXPECT_EQ(list.FirstDrawable(), a);
    a->AddPass(0);  // a second pass does not link it twice
    EXPECT_EQ(a->m_passMask, 9u);
    EXPECT_EQ(a->m_drawLink.nextOwner, nullptr);
    a->RemovePass(3);
    EXPECT_EQ(list.FirstDrawable(), a);
    a->RemovePass(0);
    EXPECT_EQ(list.FirstDrawable(), nullptr);
    list.UpdatePassMask();
    EXPECT_EQ(list.m_passMask, 0u);
    // Still in the list of all objects and still updated.
    list.Update(1.0f);
    EXPECT_EQ(a->m_updates, 1);
    EXPECT_EQ(list.First(), a);
}

TEST(Shooting2ObjList, DrawsInReverseOrderOfBecomingDrawableAndPassesInTheirOrder) {
    MGShooting2ObjList list;
    std::vector<int32_t> drawn;
    g_drawn = &drawn;
    Probe* p[3];
    for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(MGShooting2Obj::Register(p[i] = new Probe(i + 1)));
    p[0]->AddPass(6);
    p[1]->AddPass(0);
    p[2]->AddPass(0);
    p[2]->AddPass(4);
    list.UpdatePassMask();
    EXPECT_EQ(list.m_passMask, 0x51u);
    zelk_test::recording_context rec;
    list.Draw();
    g_drawn = nullptr;
    // Pass 0 (newest drawable first), pass 4, then pass 6.
    EXPECT_EQ(drawn, (std::vector<int32_t>{30, 20, 34, 16}));
    // Destroying an object takes it off both lists.
    p[1]->Destroy(1);
    EXPECT_EQ(list.FirstDrawable(), p[2]);
    EXPECT_EQ(p[2]->m_drawLink.nextOwner, p[0]);
    EXPECT_EQ(list.First(), p[0]);
    EXPECT_EQ(p[0]->m_link.nextOwner, p[2]);
}

TEST(Shooting2ObjList, WithoutAListRegisteringRefusesAndTheFactoryDestroys) {
    auto* orphan = new Probe(1);
    EXPECT_FALSE(MGShooting2Obj::Register(orphan));
    EXPECT_EQ(MGShooting2Obj::RegisterOrDestroy(orphan), nullptr);
}

TEST(Shooting2Phase, LevelsFallIntoThreePhases) {
    struct Case { int32_t level, phase, inPhase; };
    constexpr Case kCases[] = {{0, 0, 0}, {19, 0, 19}, {20, 1, 0}, {49, 1, 29}, {50, 2, 0}, {99, 2, 49}, {130, 2, 80}};
    for (const Case& c : kCases) {
        EXPECT_EQ(MGShooting2PhaseOf(c.level), c.phase) << c.level;
        EXPECT_EQ(MGShooting2LevelInPhase(c.level), c.inPhase) << c.level;
    }
}

TEST(Shooting2Phase, TargetsGrowFrom12To216AndRepeatedShapesScoreHigher) {
    EXPECT_EQ(MGShooting2PhaseTarget(0, 20), 12);
    EXPECT_EQ(MGShooting2PhaseTarget(19, 20), 216);
    int32_t last = 0;
    for (uint32_t i = 0; i < 20; ++i) {
        const int32_t t = MGShooting2PhaseTarget(i, 20);
        EXPECT_GE(t, last) << i;
        // The fast power may leave a truncated target one off the exact one.
        EXPECT_NEAR(t, int32_t(216.0 * std::pow(18.0, double(i) / 19.0 - 1.0)), 1) << i;
        last = t;
    }
    auto table = std::make_unique<MGShooting2CubeFormGridTable>();
    table->Build();
    MGShooting2PhaseInfo info;
    info.Set(0, *table);
    EXPECT_EQ(info.count, 20u);
    const auto* first = &table->m_entries[info.entries[0]];
    EXPECT_EQ(first->first * first->second * first->third, 12);  // an exact fit, never chosen before
    EXPECT_EQ(first->uses, 1);
    // Chosen once, it scores 216 more: the next phase record starts on another shape.
    const uint32_t firstIndex = info.entries[0];
    MGShooting2PhaseInfo again;
    again.Set(0, *table);
    EXPECT_NE(again.entries[0], firstIndex);
    EXPECT_EQ(first->uses, 1);
    info.Set(2, *table);
    EXPECT_EQ(info.count, 50u);
    // Fifty choices over one table: no shape is taken twice while fresh ones fit about as well.
    uint32_t repeats = 0;
    for (uint32_t i = 0; i < 50; ++i)
        for (uint32_t j = 0; j < i; ++j) repeats += info.entries[i] == info.entries[j];
    EXPECT_EQ(repeats, 0u);
    // Taken by the level's position within its phase, wrapped by the count.
    EXPECT_EQ(info.EntryFor(25, *table), &table->m_entries[info.entries[25]]);
    EXPECT_EQ(info.EntryFor(49, *table), &table->m_entries[info.entries[49]]);
    EXPECT_EQ(info.EntryFor(50, *table), &table->m_entries[info.entries[0]]);
}

TEST(Shooting2BGMask, IsDarkWithoutAMaskAndFadesBackFromWhereItWas) {
    MGShooting2ObjList list;
    EXPECT_TRUE(MGShooting2BGMask::IsDark());
    MGShooting2BGMask::Hide();  // nothing to hide
    ASSERT_TRUE(MGShooting2BGMask::Show());
    MGShooting2BGMask* m = MGShooting2BGMask::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_passMask, 1u << 4);
    EXPECT_FALSE(MGShooting2BGMask::IsDark());
    for (int32_t i = 0; i < 30; ++i) list.Update(1.0f);
    EXPECT_NEAR(m->m_level, 0.5f, 1e-4f);
    MGShooting2BGMask::Hide();
    for (int32_t i = 0; i < 10; ++i) list.Update(1.0f);
    EXPECT_NEAR(m->m_level, 1.0f / 3.0f, 1e-4f);
    ASSERT_TRUE(MGShooting2BGMask::Show());  // on again during the fade-out: the same object
    EXPECT_EQ(MGShooting2BGMask::Instance(), m);
    for (int32_t i = 0; i < 60; ++i) list.Update(1.0f);
    EXPECT_TRUE(MGShooting2BGMask::IsDark());
    EXPECT_EQ(m->Colour(), 0xFFFFFFFFu);
    MGShooting2BGMask::Hide();
    EXPECT_FALSE(MGShooting2BGMask::IsDark());
    for (int32_t i = 0; i < 61 && MGShooting2BGMask::Instance() != nullptr; ++i) list.Update(1.0f);
    EXPECT_EQ(MGShooting2BGMask::Instance(), nullptr);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(Shooting2BGMask, ColourLosesBlueFirstThenGreenThenRed) {
    MGShooting2ObjList list;
    ASSERT_TRUE(MGShooting2BGMask::Show());
    MGShooting2BGMask* m = MGShooting2BGMask::Instance();
    struct Case { float level; uint32_t want; };
    constexpr Case kCases[] = {{0.0f, 0xFF000000u}, {0.5f, 0xFF808C99u}, {0.85f, 0xFFD9EFFFu}, {0.95f, 0xFFF3FFFFu}};
    for (const Case& c : kCases) {
        m->m_level = c.level;
        EXPECT_EQ(m->Colour(), c.want) << c.level;
    }
    m->m_level = 0.5f;
    zelk_test::recording_context rec;
    list.UpdatePassMask();
    list.Draw();
    const auto draws = rec.draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].count, 4u);
    uint32_t colour;
    std::memcpy(&colour, draws[0].vertices.data() + 12, 4);
    EXPECT_EQ(colour, 0xFF808C99u);
}

TEST(Shooting2BGMask, TheListDrawsTheMaskWithThePlainMaterialWhateverWasSetBefore) {
    MGShooting2ObjList list;
    ASSERT_TRUE(MGShooting2BGMask::Show());
    MGShooting2BGMask::Instance()->m_level = 0.5f;
    zelk_test::recording_context rec;
    vqd::render_context* c = rec.context();
    c->draw_params[2] = 7;  // the material a model draw left behind
    list.UpdatePassMask();
    list.Draw();
    ASSERT_EQ(rec.draws().size(), 1u);
    EXPECT_EQ(c->draw_params[2], 0u);
    EXPECT_EQ(vqd::gs_get_depth_mode(), 3u);
    EXPECT_EQ(c->blend_key & 0xF, 5u) << "the colour is taken away from the picture";
}

}  // namespace

namespace {

TEST(Shooting2Ranking, WaitsWithoutAPadAndLeavesTheListWhenClosed) {
    MGShooting2ObjList list;
    MGShooting2RankSnapshot snapshot;
    snapshot.place = 40;  // out of range: shown as not ranked
    ASSERT_TRUE(MGShooting2Ranking::Show(snapshot));
    MGShooting2Ranking* screen = MGShooting2Ranking::Instance();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->m_place, 32);
    EXPECT_FLOAT_EQ(screen->m_scroll, 32 * -27.2f);
    for (int32_t i = 0; i < 40; ++i) list.Update(1.0f);
    EXPECT_EQ(screen->m_state, 3);
    EXPECT_FALSE(MGShooting2Ranking::IsDone());
    MGShooting2Ranking::Close();
    ASSERT_TRUE(MGShooting2Ranking::Show(snapshot));  // shown again before it went: the same screen stays
    EXPECT_EQ(MGShooting2Ranking::Instance(), screen);
    EXPECT_EQ(screen->m_closing, 0);
    MGShooting2Ranking::Close();
    list.Update(1.0f);
    EXPECT_EQ(MGShooting2Ranking::Instance(), nullptr);
    EXPECT_TRUE(MGShooting2Ranking::IsDone());
    EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
