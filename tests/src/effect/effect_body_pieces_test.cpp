// The pieces a person's draw hands to the body effects: every part's sections for the pass, but none of the
// protagonists' cloth-driven base parts, whose bones and drawing belong to their suit or coat cloth. The
// bruises and the wetness redraw the person from these pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gs/render_context.h"
#include "src/action/action_manager.h"
#include "src/effect/body_effect_modules.h"
#include "src/effect/effect_body_damage.h"
#include "src/effect/effect_body_surface.h"
#include "src/effect/effect_body_wet.h"
#include "src/effect/effect_human_flash.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/human_draw_pass.h"
#include "src/mesh_human.h"
#include "src/stage/water_map.h"
#include "src/wanderer/random15.h"
#include "tests/src/effect/body_mesh_part.h"
#include "tests/support/body_test_human.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

namespace {
namespace effect_body_pieces_test {

class BodyPiecesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
        g_Random15State = 1234;
        savedMask = g_HumanPartMask;
        g_HumanPartMask = 0;  // every section of a part is for the pass
        body.human.m_fade = 1.0f;
        body.human.m_alpha = 1.0f;
    }
    void TearDown() override {
        g_HumanPartMask = savedMask;
        if (EntityModule* m = body.human.RemoveModuleByName(kHumanBodyDamageName)) delete m;
        manager->DestroyAll();
        delete manager;
        g_pActionManager = previous;
    }
    // The sections drawn per model while the callback draws.
    template <class F>
    std::map<const vqd::cgs_model*, uint32_t> DrawnSections(F draw) {
        std::map<const vqd::cgs_model*, uint32_t> drawn;
        zelk_test::recording_context rec;
        vqd::gs_render_state() = vqd::gs_render_state_block{};
        vqd::gs_set_immediate_execution(0);
        draw();
        vqd::gs_set_immediate_execution(1);
        const vqd::gs_render_state_block& log = vqd::gs_render_state();
        for (uint32_t i = 0; i < log.draw_count && i < vqd::kGsMeshDrawLog; ++i) ++drawn[log.draws[i].model];
        vqd::gs_render_state() = vqd::gs_render_state_block{};
        return drawn;
    }

    zelk_test::ScopedGraphics graphics;
    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
    uint64_t savedMask = 0;
    zelk_test::BodyTestHuman body{72};
};

// Each of the five base parts, spelled as the numbered part names are (lower case), is left out; a part that
// only starts like one, and the person's other parts, are collected whole and in order.
TEST_F(BodyPiecesTest, TheDrawLeavesOutOnlyTheProtagonistsClothDrivenBaseParts) {
    CHumanDraw* draw = body.human.GetDraw();
    zelk_test::BodyMeshPart head(draw, {{kBodyFormatA, kBodyFormatA}}, "c_cm_head_tester");
    std::vector<std::unique_ptr<zelk_test::BodyMeshPart>> base;
    for (const char* name : {"b0_c_cm_hodan", "b0_c_cm_sekimon", "b0_c_cm_sekimon_narikin", "b0_c_cm_sekimon_mohuku",
                             "b0_c_cm_torigai"})
        base.push_back(std::make_unique<zelk_test::BodyMeshPart>(draw, std::vector<std::vector<uint64_t>>{{kBodyFormatA}},
                                                                 name));
    zelk_test::BodyMeshPart lookalike(draw, {{kBodyFormatB}, {kBodyFormatA}}, "b1_c_cm_hodan");
    HumanMeshPiece pieces[16];
    const uint32_t n = draw->CollectMeshPieces(pieces, 16);
    ASSERT_EQ(n, 4u);
    const vqd::cgs_model* expected[] = {head.Model(), head.Model(), lookalike.Model(), lookalike.Model()};
    for (uint32_t i = 0; i < n; ++i) {
        EXPECT_EQ(pieces[i].mesh->model, expected[i]) << i;
        EXPECT_EQ(pieces[i].section, &expected[i]->meshes[i < 2 ? i : i - 2]) << i;
    }
    EXPECT_EQ(draw->CollectMeshPieces(pieces, 3), 3u) << "no more than the room";
    // The person's own part mask chooses the sections, not whatever mask the last drawn pass left.
    g_HumanPartMask = 1;
    EXPECT_EQ(draw->CollectMeshPieces(pieces, 16), 4u);
}

// Two people, one showing its optional glove sections ("gl_" objects) and one not: each person's pieces, and
// the sections its flash redraws, follow that person's own material mask, whichever person the last pass
// drew (the pass leaves its person's mask behind).
TEST_F(BodyPiecesTest, EachPersonsPiecesFollowItsOwnMaterialMaskWhoeverWasDrawnLast) {
    Human other;
    CHumanDraw* gloved = body.human.GetDraw();
    CHumanDraw* bare = other.GetDraw();
    float matrices[72][16] = {};
    gloved->m_boneMatrices = matrices;
    struct Unpose {
        CHumanDraw* draw;
        ~Unpose() { draw->m_boneMatrices = nullptr; }
    } unpose{gloved};
    zelk_test::BodyMeshPart glovesA(gloved, {{kBodyFormatA, kBodyFormatA}}, "c_cm_glove_a", "gl_hand");
    zelk_test::BodyMeshPart bodyA(gloved, {{kBodyFormatA}}, "c_cm_body_a");
    zelk_test::BodyMeshPart glovesB(bare, {{kBodyFormatA, kBodyFormatA}}, "c_cm_glove_b", "gl_hand");
    zelk_test::BodyMeshPart bodyB(bare, {{kBodyFormatA}}, "c_cm_body_b");
    gloved->m_materialMask = 0x80;  // shows the "gl_" group
    bare->m_materialMask = 0;

    HumanFlashData d = *GetHumanFlashData(0);
    d.fadeIn = 0.0f;
    ASSERT_NE(StartHumanFlashByData(&body.human, d), nullptr);
    struct Person {
        const char* name;
        CHumanDraw* draw;
        uint32_t want;
    };
    const Person people[] = {{"gloved", gloved, 3}, {"bare", bare, 1}};
    for (const Person& lastDrawn : people) {
        const uint64_t left = HumanRenderMask(lastDrawn.draw->m_materialMask);
        for (const Person& p : people) {
            g_HumanPartMask = left;
            HumanMeshPiece pieces[16];
            EXPECT_EQ(p.draw->CollectMeshPieces(pieces, 16), p.want) << p.name << " after " << lastDrawn.name;
        }
        g_HumanPartMask = left;
        const auto flashed = DrawnSections([] { EffectHumanFlashMngr::GetInstance()->RunPass(7); });
        ASSERT_EQ(flashed.count(glovesA.Model()), 1u) << "after " << lastDrawn.name;
        EXPECT_EQ(flashed.at(glovesA.Model()), 2u) << "after " << lastDrawn.name;
        EXPECT_EQ(flashed.at(bodyA.Model()), 1u) << "after " << lastDrawn.name;
    }
    if (EntityModule* m = body.human.RemoveModuleByName(kHumanFlashName)) delete m;
}

// The bruises and the wetness draw the person's other parts and leave the cloth-driven base part as it is.
TEST_F(BodyPiecesTest, BruisesAndWetnessAreNotDrawnOnTheClothDrivenBasePart) {
    CHumanDraw* draw = body.human.GetDraw();
    float matrices[72][16] = {};
    draw->m_boneMatrices = matrices;  // a posed draw
    struct Unpose {
        CHumanDraw* draw;
        ~Unpose() { draw->m_boneMatrices = nullptr; }
    } unpose{draw};
    zelk_test::BodyMeshPart suit(draw, {{kBodyFormatA, kBodyFormatA}}, "b0_c_cm_hodan");
    zelk_test::BodyMeshPart arms(draw, {{kBodyFormatA}, {kBodyFormatB}}, "b1_c_cm_hodan");
    ASSERT_NE(suit.Model(), nullptr);
    ASSERT_NE(arms.Model(), nullptr);

    ASSERT_TRUE(AddHumanBodyDamagePart(&body.human, 0, 0.0f));
    EffectBodyDamage* bruises = GetHumanBodyDamage(&body.human);
    ASSERT_NE(bruises, nullptr);
    bruises->noiseMap->Render();
    const auto bruised = DrawnSections([] { EffectBodyDamageMngr::GetInstance()->RunPass(3); });
    EXPECT_EQ(bruised.count(suit.Model()), 0u);
    ASSERT_EQ(bruised.count(arms.Model()), 1u);
    EXPECT_EQ(bruised.at(arms.Model()), 2u);

    EffectBodyWetHumanDraw* wet = EffectBodyWetHumanDraw::Acquire(draw);
    ASSERT_NE(wet, nullptr);
    const auto wetted = DrawnSections([] { EffectBodyWetMngr::GetInstance()->RunPass(3); });
    EffectBodyWetHumanDraw::Release(wet);
    EXPECT_EQ(wetted.count(suit.Model()), 0u);
    ASSERT_EQ(wetted.count(arms.Model()), 1u);
    EXPECT_EQ(wetted.at(arms.Model()), 2u);
}

}  // namespace effect_body_pieces_test
}  // namespace
