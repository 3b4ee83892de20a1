// A passer-by is culled as a crowd member: it fades out far away and loses its cloth while its draw
// reloads, unless it is flagged to be drawn as a plain human; it is culled through its own node.
#include <gtest/gtest.h>

#include "src/camera/camera_base.h"
#include "src/cloth_human.h"
#include "src/human_draw.h"
#include "src/human_render.h"
#include "src/wanderer/wanderer.h"

namespace {
namespace wanderer_visibility_test {

class StillCamera : public CCameraBase {
public:
    void Update() override {}
};

class WandererVisibility : public ::testing::Test {
protected:
    void SetUp() override { LiveHumanList = {nullptr, nullptr, 0}; }
    void TearDown() override { LiveHumanList = {nullptr, nullptr, 0}; }
};

// Far beyond the crowd's last level of detail: the walker fades over four visibility passes and then is
// not drawn; the same walker flagged as a plain human stays drawn at the finest level.
TEST_F(WandererVisibility, AFarWalkerFadesOutUnlessItIsDrawnAsAPlainHuman) {
    StillCamera camera;
    for (const bool plain : {false, true}) {
        Wanderer w(EntityVec4{0, 0, -60.0f, 1}, "c_em_a", -1, 0, 0, -1);
        CHumanDraw::UpdateLoadState(w.GetDraw());
        if (plain) w.m_statusWord |= kWalkerNotCrowd;
        w.m_lodLevel = 4;
        Human& human = w;
        const float fades[4] = {0.75f, 0.5f, 0.25f, 0.0f};
        for (int i = 0; i < 4; ++i) {
            human.PrepareDraw(&camera, 2 | 4);  // the visibility pass's call
            if (plain) {
                EXPECT_FLOAT_EQ(w.m_fade, 1.0f) << i;
                EXPECT_EQ(w.m_lodLevel, 1) << i;
                EXPECT_EQ(w.m_passFlags & 3, 3) << i;
            } else {
                EXPECT_FLOAT_EQ(w.m_fade, fades[i]) << i;
            }
        }
        if (!plain) {
            EXPECT_EQ(w.m_lodLevel, 5);
            EXPECT_EQ(w.m_passFlags, 0);
        }
    }
}

// A crowd walker whose draw reloads drops its cloth set (the next level of detail wakes it); a plain one
// keeps it.
TEST_F(WandererVisibility, AnUnreadyCrowdWalkerDropsItsCloth) {
    for (const bool plain : {false, true}) {
        Wanderer w(EntityVec4{0, 0, -5.0f, 1}, "c_em_a", -1, 0, 0, -1);
        auto* cloth = new CClothHuman();
        w.GetDraw()->m_cloth = cloth;
        w.GetDraw()->m_state = 1;
        if (plain) w.m_statusWord |= kWalkerNotCrowd;
        static_cast<Human&>(w).UpdateVisibility(nullptr, 0x1F);
        EXPECT_EQ(cloth->m_state, plain ? kClothSetActive : 0) << plain;
        EXPECT_EQ(w.m_passFlags, 0);
    }
}

TEST_F(WandererVisibility, TheSetUpCullsTheWalkerThroughItsOwnNode) {
    Wanderer w(EntityVec4{0, 0, 0, 1}, "c_em_a", -1, 0, 0, -1);
    w.OnSetup();
    ASSERT_NE(w.Geometries().first(), nullptr);
    geometry* main = w.Geometries().first()->element;
    EXPECT_NE(dynamic_cast<WandererGeometry*>(main), nullptr);
    ASSERT_NE(w.m_renderNodes[0], nullptr);
    EXPECT_EQ(w.m_renderNodes[0]->GetGeometry(), main);
    int geometries = 0;
    for (auto* n = w.Geometries().first(); n != nullptr; n = n->next) ++geometries;
    EXPECT_EQ(geometries, 2);  // its own node and the shadow node: no plain human node beside it
}

}  // namespace wanderer_visibility_test
}  // namespace
