#include "src/entity/render_umbrella.h"

#include <gtest/gtest.h>

#include "src/entity/geom_rigid_mesh.h"
#include "tests/src/entity/entity_fixture.h"

namespace {

class UmbrellaTest : public EntityWorldTest {};

TEST_F(UmbrellaTest, TheManagerLivesExactlyAsLongAsItsUmbrellas) {
    geomRigidMesh g1(nullptr, 0, 0, 0), g2(nullptr, 0, 0, 0);
    EXPECT_EQ(GetUmbrellaManager(), nullptr);
    renderUmbrella* a = CreateUmbrellaRenderer(&g1);
    ASSERT_NE(a, nullptr);
    renderUmbrellaMngr* first = GetUmbrellaManager();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->m_registered);
    EXPECT_EQ(first->m_kind, 1);
    EXPECT_EQ(first->Setup(), 1);
    EXPECT_EQ(first->m_group, kUmbrellaUpdateGroup);
    renderUmbrella* b = CreateUmbrellaRenderer(&g2);
    EXPECT_EQ(GetUmbrellaManager(), first);
    EXPECT_EQ(first->Ring().count(), 2u);
    delete a;
    EXPECT_EQ(GetUmbrellaManager(), first);
    delete b;
    EXPECT_EQ(GetUmbrellaManager(), nullptr);
    renderUmbrella* c = CreateUmbrellaRenderer(&g1);
    EXPECT_NE(GetUmbrellaManager(), nullptr);
    delete c;
    EXPECT_EQ(GetUmbrellaManager(), nullptr);
}

TEST_F(UmbrellaTest, OnlyUmbrellasInPass18AreDrawn) {
    geomRigidMesh g1(nullptr, 0, 0, 0), g2(nullptr, 0, 0, 0);
    renderUmbrella* a = CreateUmbrellaRenderer(&g1);
    renderUmbrella* b = CreateUmbrellaRenderer(&g2);
    a->Setup(registryAction, &g1, kRenderPassMask, 1);  // registered outside pass 18
    b->Setup(registryAction, &g2, kRenderPassMask, 1);
    GetUmbrellaManager()->RunPass(18);
    EXPECT_EQ(GetUmbrellaManager()->m_lastDrawn, 0u);
    b->Register();
    EXPECT_EQ(b->GetPassMask(), kUmbrellaPassMask);
    GetUmbrellaManager()->RunPass(18);
    EXPECT_EQ(GetUmbrellaManager()->m_lastDrawn, 1u);
    EXPECT_EQ(DrawUmbrellasMask(), 1u);
    delete a;
    delete b;
}

TEST_F(UmbrellaTest, DisabledRenderersDrawNothingButStayRegistered) {
    struct Counting : render {
        using render::render;
        void DrawBody() override { ++draws; }
        int draws = 0;
    };
    geometry g;
    Counting r(&g);
    r.Register();
    r.Draw();
    r.m_enabled = 0;
    r.Draw();
    EXPECT_EQ(r.draws, 1);
    EXPECT_EQ(r.GetPassMask(), kRenderPassMask);
}

}  // namespace
