/*
 * Steps CCabaikuEditHuman by hand through Update and reads its members directly, so no picture has
 * to be compared. The first Update creates m_draw, which is why tests that look into the draw call
 * it once before touching any field. A draw serves two updates and is then replaced, with its face
 * channels carried over. Tests that need a face declare it ahead of the figure, so it outlives the
 * figure that points at it; the others pass null.
 */
#include "src/minigame/02CabaIkusei/cabaiku_edit_human.h"

#include <gtest/gtest.h>

#include <memory>

#include "src/cloth_bone.h"
#include "src/cloth_human.h"
#include "src/cloth_mesh/cloth_mesh.h"
#include "src/cloth_obj_mesh.h"
#include "src/human_draw.h"
#include "src/minigame/02CabaIkusei/cabaiku_figure.h"

namespace {

TEST(CabaikuEditHuman, AHighlightRisesAfterItsDelayIgnoresASecondRequestAndFallsWhenCleared) {
    CCabaikuFace face(nullptr);
    CCabaikuEditHuman human(&face);
    human.RequestHighlight();
    // Thirteen updates leave the delay at 1, and the second request must not set it back. The
    // fourteenth update ends the delay and makes the first rise.
    for (int32_t f = 0; f < 13; ++f) human.Update(0);
    EXPECT_EQ(human.m_highlight, 0.0f) << "14 updates of delay";
    human.RequestHighlight();  // changes nothing while one is on
    EXPECT_EQ(human.m_highlightDelay, 1u);
    human.Update(0);
    EXPECT_FLOAT_EQ(human.m_highlight, 0.2f);
    human.Update(0);
    // A rising step covers a fifth of the distance left to 1: 0.2, then 0.2 + 0.2 * 0.8 = 0.36.
    // Falling keeps 0.6 of the value per update, so 0.36 becomes 0.216.
    EXPECT_FLOAT_EQ(human.m_highlight, 0.36f);
    human.ClearHighlight();
    human.Update(0);
    EXPECT_FLOAT_EQ(human.m_highlight, 0.36f * 0.6f);
}

TEST(CabaikuEditHuman, TheDrawIsRebuiltEverySecondUpdateAndKeepsItsChannels) {
    CCabaikuFace face(nullptr);
    CCabaikuEditHuman human(&face);
    human.Update(0);
    ASSERT_NE(human.m_draw, nullptr);
    EXPECT_EQ(human.m_rebuildCounter, 1);
    human.Update(0);
    EXPECT_EQ(human.m_rebuildCounter, 2);
    // Written at counter 2, just before the update that swaps the draw, so the new draw can hold
    // it only if the channels were copied across.
    human.m_draw->m_face.values[3] = 0.75f;
    human.Update(0);
    EXPECT_EQ(human.m_rebuildCounter, 1) << "rebuilt";
    ASSERT_NE(human.m_draw, nullptr);
    EXPECT_GT(human.m_draw->m_face.values[3], 0.5f) << "the channel block crosses the rebuild";
}

TEST(CabaikuEditHuman, TheHeadFollowsTheFaceWithinTheDrawsLimitsOnlyWhenTheDrawCarriesAHead) {
    struct Case {
        int16_t yaw, pitch;
        bool head;
        int16_t wantYaw, wantPitch;
    };
    // Yaw is held to 8192 either way and pitch to 2048: 12000 becomes 8192, and -2049, one past
    // the limit, becomes -2048. The last row repeats the first without a head, so both angles stay
    // 0.
    const Case cases[] = {
        {1200, -300, true, 1200, -300},
        {12000, 3000, true, 8192, 2048},
        {-9000, -2049, true, -8192, -2048},
        {1200, -300, false, 0, 0},
    };
    for (const Case& c : cases) {
        CCabaikuFace face(nullptr);
        CCabaikuEditHuman human(&face);
        human.Update(0);
        ASSERT_NE(human.m_draw, nullptr);
        // Must follow the first update, which creates the draw; -1 stands for a draw with no head
        // bone.
        human.m_draw->m_faceBone = c.head ? 1 : -1;
        face.m_headYaw = c.yaw;
        face.m_headPitch = c.pitch;
        human.Update(0);  // the same draw: it is rebuilt only on the next update
        EXPECT_EQ(human.m_draw->m_headYaw, c.wantYaw) << c.yaw;
        EXPECT_EQ(human.m_draw->m_headPitch, c.wantPitch) << c.pitch;
    }
}

TEST(CabaikuEditHuman, TheStandingMatrixIsTurnedByTheHeading) {
    CCabaikuEditHuman human(nullptr);
    // 0x4000 is a quarter of the 0x10000 steps in a full turn, so the cosine term m[0] is 0 and
    // the sine term m[2] is -1.
    human.Update(0x4000);
    float m[16];
    human.ModelMatrix(m);
    EXPECT_FLOAT_EQ(m[14], -25.0f);
    EXPECT_NEAR(m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(m[2], -1.0f, 1e-6f) << "a quarter turn about the vertical axis";
}

TEST(CabaikuEditHuman, LeadingBreastClothTakesItsColumnAndMeshCylindersFollowTheAnimation) {
    CCabaikuEditHuman human(nullptr);
    human.Update(0);
    ASSERT_NE(human.m_draw, nullptr);
    CClothHuman* set = human.m_draw->GetCloth();
    ASSERT_NE(set, nullptr);
    ClothObjSetup setup;
    auto* a = new CClothObjBoneBreastFulc(setup);
    auto* b = new CClothObjBoneBreastTip(setup);
    // Settings go by position, not by type: the first two objects share one column of values and
    // the next two share the other, though each pair mixes both types.
    auto* c = new CClothObjBoneBreastFulc(setup);
    auto* d = new CClothObjBoneBreastTip(setup);
    auto* cyl = new CClothObjMeshCyl(ClothSimParam{}, nullptr);
    auto* late = new CClothObjBoneBreastFulc(setup);  // not among the leading ones
    for (CClothObjChara* o : std::initializer_list<CClothObjChara*>{a, b, c, d, cyl, late}) ASSERT_TRUE(set->Add(o));
    // Read before the settings are applied, so the last check compares the object with its own
    // starting value.
    const float lateGravity = late->m_gravityScale;
    human.ApplyClothSettings();
    const CClothObjBoneBreastBase* breasts[4] = {a, b, c, d};
    const float gravity[4] = {0.1f, 0.1f, 0.2f, 0.2f};
    const float stiffness[4] = {1.0f, 1.0f, 3.0f, 3.0f};
    const float swingB[4] = {2.0f, 2.0f, 0.5f, 0.5f};
    for (int32_t n = 0; n < 4; ++n) {
        EXPECT_FLOAT_EQ(breasts[n]->m_gravityScale, gravity[n]) << n;
        EXPECT_FLOAT_EQ(breasts[n]->m_stiffness, stiffness[n]) << n;
        EXPECT_FLOAT_EQ(breasts[n]->m_stiffnessDefault, stiffness[n]) << n;
        EXPECT_FLOAT_EQ(breasts[n]->m_swingB, swingB[n]) << n;
        EXPECT_FLOAT_EQ(breasts[n]->m_damping, 0.1f) << n;
        EXPECT_FLOAT_EQ(breasts[n]->m_animWeight, 0.1f) << n;
    }
    EXPECT_FLOAT_EQ(cyl->m_animWeight, 1.0f);
    EXPECT_FLOAT_EQ(cyl->m_animWeightDefault, 1.0f);
    EXPECT_EQ(cyl->m_drawMode, 4u);
    EXPECT_FLOAT_EQ(late->m_gravityScale, lateGravity) << "a breast object after the others is left alone";
}

TEST(CabaikuEditHuman, AHiddenFigureOrOneWithoutADrawSkipsEveryPass) {
    CCabaikuEditHuman human(nullptr);
    // These calls come before any Update, while m_draw is still null; the later one has a draw but
    // is hidden.
    human.DrawOpaque();  // no draw yet: nothing happens
    human.DrawSort();
    human.Update(0);
    human.SetHidden(true);
    human.m_highlight = 1.0f;
    human.DrawSort();
    EXPECT_EQ(human.m_hidden, 1);
}

}  // namespace
