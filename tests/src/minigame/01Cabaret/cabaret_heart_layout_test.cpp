// The heart gauge over its loaded texture pack and layout: hearts stand on the layout's addressed nodes and
// draw with the pack's textures found by name, whatever else the layout and the pack hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/system/par_archive.h"
#include "src/cse/layout.h"
#include "src/file/file_archive_tex.h"
#include "src/minigame/01Cabaret/cabaret_heart.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/01Cabaret/cabaret_records.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "tests/src/action/action_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"

namespace {

constexpr int32_t kLayoutHostess = 4;

// Where top-level node i of the anchor object stands: ten to a row, 34 apart, a gap of 10 between the
// groups of five, rows 40 apart.
float AnchorX(int32_t i) { return 100.0f + 34.0f * float(i % 10) + (i % 10 >= 5 ? 10.0f : 0.0f); }
float AnchorY(int32_t i) { return 200.0f + 40.0f * float(i / 10); }

// Object 0 holds the twenty anchors, each a top-level group (number 0) with a child of its own, so that
// anchor i is not the i-th node; object 1 is the heart with three animations.
zelk_test::CsbProjectSpec KyabaProject() {
    zelk_test::CsbProjectSpec p = zelk_test::simple_csb(2, 3, 10);
    zelk_test::CsbObjectSpec& anchors = p.objects[0];
    anchors.nodes.clear();
    anchors.anims = {zelk_test::CsbAnimSpec{0, 0, 0, {}}};
    for (int32_t i = 0; i < kCabaretHeartMaxHearts; ++i) {
        zelk_test::CsbNodeSpec top;
        top.kind = kCsbNodeGroup;
        top.number = 0;
        top.x = AnchorX(i);
        top.y = AnchorY(i);
        anchors.nodes.push_back(top);
        zelk_test::CsbNodeSpec child;
        child.parent = int16_t(anchors.nodes.size() - 1);
        child.number = 1;
        child.x = 7.0f;
        child.y = 3.0f;
        anchors.nodes.push_back(child);
    }
    return p;
}

class CabaretHeartLayout : public ActionManagerTest {
protected:
    void SetUp() override {
        ActionManagerTest::SetUp();
        savedData = g_pSaveData;
        data = std::make_unique<CSaveData>();
        data->ResetGameData();
        g_pSaveData = data.get();
        for (int32_t n = 0; n < 2000; ++n) CScenarioState::SetNamedFlag(n, 0);
        SetHostessStory(kLayoutHostess, kStoryCurrent, 1);
        HostessSaveRecord r(GetHostessRecordBytes(kLayoutHostess));
        r.SetMaxAffection(80);
        r.SetAffection(6);
        // The empty container comes first in the pack's walk (its folder is offered before the loose
        // member), and the pack holds a texture that is neither.
        std::vector<zelk_test::ParMember> textures = {{"back/heart_back.dds", zelk_test::small_dds(1), 0, -1},
                                                      {"heart.dds", zelk_test::small_dds(2), 0, -1},
                                                      {"shine.dds", zelk_test::small_dds(3), 0, -1}};
        pack = zelk_test::write_par({{"heart.par", zelk_test::write_par(textures), 0, -1}});
        mount = vqd::archive_mount("data/minigame/Cabaret", pack.data(), pack.size(), 0, vqd::kArchiveOnMemory);
        ASSERT_NE(mount, 0u);
    }
    void TearDown() override {
        ActionManagerTest::TearDown();
        if (mount != 0) vqd::archive_unmount(mount);
        for (int32_t n = 0; n < 2000; ++n) CScenarioState::SetNamedFlag(n, 0);
        SetHostessStory(kLayoutHostess, kStoryCurrent, 0);
        g_pSaveData = savedData;
    }

    zelk_test::CseProjects projects{{{"pjs_kyaba", KyabaProject()}}};
    zelk_test::ScopedGraphics graphics{false};  // on the projects' handle table
    zelk_test::ScopedBatchList batch;
    std::unique_ptr<CSaveData> data;
    CSaveData* savedData = nullptr;
    std::string pack;
    uint32_t mount = 0;
};

}  // namespace

TEST_F(CabaretHeartLayout, HeartsStandOnTheAddressedNodesAndDrawWithTheTexturesNamedForThem) {
    auto* heart = dynamic_cast<CActCabaretHeart*>(CreateAction(kCabaretHeartActionId, nullptr));
    ASSERT_NE(heart, nullptr);
    zelk_test::CseProjects::Pump();
    ASSERT_TRUE(heart->archive->IsLoaded());
    ASSERT_EQ(heart->archive->result, 1);
    const int32_t heartTexture = heart->archive->FindTexture("heart");
    const int32_t backTexture = heart->archive->FindTexture("heart_back");
    ASSERT_GE(heartTexture, 0);
    ASSERT_GE(backTexture, 0);
    ASSERT_NE(heart->archive->first, nullptr);
    ASSERT_NE(heart->archive->first->texture, heartTexture) << "the filled heart is not the pack's first texture";

    heart->PostUpdate();  // builds the layout
    zelk_test::CseProjects::Frames(1);
    for (int32_t f = 0; f < 40; ++f) heart->PostUpdate();
    ASSERT_TRUE(heart->layout->IsBuilt());
    EXPECT_EQ(heart->heartTexture, heartTexture);
    EXPECT_EQ(heart->backTexture, backTexture);

    batch.clear();
    heart->Draw();
    struct Case {
        int32_t heart;
    };
    // Heart objects rest on their anchors, the first, across the group gap and in the second row.
    for (const Case& c : {Case{0}, Case{4}, Case{5}, Case{10}, Case{19}}) {
        ASSERT_NE(heart->hearts[c.heart], nullptr) << c.heart;
        EXPECT_FLOAT_EQ(heart->hearts[c.heart]->m_x, AnchorX(c.heart)) << c.heart;
        EXPECT_FLOAT_EQ(heart->hearts[c.heart]->m_y, AnchorY(c.heart)) << c.heart;
    }
    std::vector<zelk_test::DrawnQuad> containers, quarters;
    for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads()) {
        if (q.texture == backTexture) containers.push_back(q);
        else if (q.texture == heartTexture) quarters.push_back(q);
        else ADD_FAILURE() << "a quad of texture " << q.texture;
    }
    ASSERT_EQ(containers.size(), 20u);
    ASSERT_EQ(quarters.size(), 6u);
    for (const Case& c : {Case{0}, Case{1}, Case{4}, Case{5}, Case{9}, Case{10}, Case{19}}) {
        const zelk_test::DrawnQuad& q = containers[size_t(c.heart)];
        EXPECT_FLOAT_EQ(q.centreX(), AnchorX(c.heart)) << c.heart;
        EXPECT_FLOAT_EQ(q.centreY(), AnchorY(c.heart)) << c.heart;
    }
    // The fifth and sixth quarters are heart 1's upper and lower left.
    for (size_t q : {4u, 5u}) {
        EXPECT_LT(quarters[q].centreX(), AnchorX(1)) << q;
        EXPECT_GT(quarters[q].centreX(), AnchorX(0) + 16.0f) << q;
    }
    heart->DestroyNow();
}
