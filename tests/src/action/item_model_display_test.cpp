// The model the item model window shows: loaded by its name from the object models, waited for, filmed
// turned by the window's heading and pitch, and let go when the window closes.
#include "src/menu/item_model_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "src/action/action_manager.h"
#include "src/entity/model_meshes.h"
#include "src/file/file_mesh.h"
#include "src/mesh.h"
#include "tests/src/file/human_fixture.h"
#include "tests/support/item_table_texts.h"

namespace {
namespace item_model_display_test {

// Gives the file fixture an action manager of its own, published through the global pointer for
// the length of one test.
class ItemModelDisplay : public file_test::HumanData {
protected:
    void SetUp() override {
        HumanData::SetUp();
        g_pActionManager = &actions;
    }
    // The order matters: the actions are destroyed while g_pActionManager still points at their
    // manager, and the base fixture goes last, after the windows that use its files.
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = nullptr;
        HumanData::TearDown();
    }
    // The object models under "data/reactive_obj/object/", one model file per name.
    void MountModels(std::initializer_list<const char*> names) {
        // The member path and the mount point join up to the path the window builds: "object/" +
        // "o_hs_bearcarvedwood" + ".gmd" under "data/reactive_obj".
        std::vector<zelk_test::ParMember> members;
        for (const char* n : names) members.push_back({std::string("object/") + n + ".gmd", Model(n)});
        // The archive bytes are kept in the fixture and not in a local, so they outlast this call
        // for loads that happen later in the test.
        pack = zelk_test::write_par(members);
        ASSERT_NE(MountInMemory("data/reactive_obj", pack), 0u);
    }
    // No test deletes the returned pointer: one ends its windows with DestroyNow, the others leave
    // them to DestroyAll in TearDown.
    CActionItemModelWindow* Window() {
        return new CActionItemModelWindow(kItemModelWindowActionId, 18, 2, kActionNoParent);
    }
    CActionManager actions;
    std::string pack;
};

TEST_F(ItemModelDisplay, ShowsTheNamedModelOnceItHasLoadedAndDrawsItWithItsOwnCamera) {
    MountModels({"o_hs_bearcarvedwood"});
    CActionItemModelWindow* w = Window();
    ASSERT_TRUE(w->SetModel(989, 0, 1));
    EXPECT_STREQ(w->m_modelPath, "data/reactive_obj/object/o_hs_bearcarvedwood.gmd");
    // An Update before the first Pump must not move the state on. The load finishes in Pump, and
    // the Update after it is what turns kLoading into kShown.
    w->Update();
    EXPECT_EQ(w->m_state, CActionItemModelWindow::kLoading) << "no input before the model is there";
    Pump();
    w->Update();
    ASSERT_EQ(w->m_state, CActionItemModelWindow::kShown);
    CMesh* mesh = w->GetModelMesh();
    ASSERT_NE(mesh, nullptr);

    // The draw counter is shared by the whole program, so the checks compare against its value
    // here and not against zero.
    const uint32_t before = RigidModelDrawCount();
    w->Draw();
    ASSERT_EQ(RigidModelDrawCount(), before + 1);
    EXPECT_EQ(LastRigidModelDraw().model, mesh->model);
    ASSERT_NE(LastRigidModelDraw().palette, nullptr);
    float facing[16];
    // Copied out because the second draw below replaces the record it is compared with.
    std::memcpy(facing, LastRigidModelDraw().palette[0], sizeof facing);
    // A quarter turn: angles count 0x10000 to the full circle.
    w->m_yaw = 0x4000;
    w->Draw();
    ASSERT_EQ(RigidModelDrawCount(), before + 2);
    EXPECT_NE(std::memcmp(facing, LastRigidModelDraw().palette[0], sizeof facing), 0) << "the heading turns the model";

    // Close lets the model go at once, with no Update in between, so the Draw that follows adds
    // nothing and the count stays at before + 2.
    w->Close();
    EXPECT_EQ(w->m_modelFile, nullptr) << "the model goes with the input";
    EXPECT_EQ(w->GetModelMesh(), nullptr);
    w->Draw();
    EXPECT_EQ(RigidModelDrawCount(), before + 2);
}

// A failed load must still end in kShown, or the window would wait in kLoading and take no input
// to close it. It then has no mesh, and Draw has to cope with that.
TEST_F(ItemModelDisplay, AModelThatCannotBeReadLeavesTheFrameToTakeInput) {
    MountModels({"o_hs_bearcarvedwood"});
    zelk_test::ItemTableTexts items;
    // Column 28 holds the prize's model name. Item 301 gets a name the pack lacks; item 302 gets
    // none, so its path comes out empty.
    items.Set(301, 28, "o_crane_missing");
    struct Case {
        const char* what;
        int32_t item;  // 0: the carving 985
        const char* path;
    };
    const Case cases[] = {
        {"a file the pack does not hold", 0, "data/reactive_obj/object/o_hs_woodcarving_success_adv.gmd"},
        {"a prize whose model is missing", 301, "data/reactive_obj/object/o_crane_missing.gmd"},
        {"a prize without a model name", 302, ""},
    };
    for (const Case& c : cases) {
        CActionItemModelWindow* w = Window();
        ASSERT_TRUE(c.item == 0 ? w->SetModel(985, 0, 1) : w->ShowItem(c.item)) << c.what;
        EXPECT_STREQ(w->m_modelPath, c.path) << c.what;
        Pump();
        w->Update();
        EXPECT_EQ(w->m_state, CActionItemModelWindow::kShown) << c.what;
        EXPECT_EQ(w->GetModelMesh(), nullptr) << c.what;
        const uint32_t before = RigidModelDrawCount();
        w->Draw();
        EXPECT_EQ(RigidModelDrawCount(), before) << c.what;
        // The next pass makes a window with the same action id, so this one has to be gone first.
        w->DestroyNow();
    }
}

TEST_F(ItemModelDisplay, ANewModelLetsTheOneBeforeGo) {
    MountModels({"o_hs_bearcarvedwood", "o_hs_woodcarving_adv_b"});
    CActionItemModelWindow* w = Window();
    ASSERT_TRUE(w->SetModel(989, 0, 1));
    Pump();
    w->Update();
    ASSERT_NE(w->GetModelMesh(), nullptr);
    // SetModel on a window that already shows a model drops the old mesh itself and goes back to
    // kLoading; the checks run before another Update could do it.
    ASSERT_TRUE(w->SetModel(986, 0, 1));
    EXPECT_STREQ(w->m_modelPath, "data/reactive_obj/object/o_hs_woodcarving_adv_b.gmd");
    EXPECT_EQ(w->m_state, CActionItemModelWindow::kLoading);
    EXPECT_EQ(w->GetModelMesh(), nullptr) << "the bear is gone, the carving not yet there";
    Pump();
    w->Update();
    EXPECT_NE(w->GetModelMesh(), nullptr);
}

// Where a point of the model lands in front of the camera.
void Place(const float m[16], const float p[3], float out[3]) {
    // The point is a row vector: elements 0-2, 4-6 and 8-10 of m are the images of the x, y and z
    // axes, and 12-14 the translation.
    for (int c = 0; c < 3; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

TEST(ItemModelPlacement, TurnsAboutTheSphereCentreInFrontOfTheCamera) {
    const float sphere[4] = {1.0f, 2.0f, 3.0f, 0.5f};
    const float centre[3] = {1.0f, 2.0f, 3.0f}, side[3] = {2.0f, 2.0f, 3.0f}, top[3] = {1.0f, 3.0f, 3.0f};
    // A sphere of radius r just touches a 40 degree view cone at r / sin(20 degrees), and the
    // factor 1.1 leaves a margin. Here 0.5 * 1.1 / 0.342 is about 1.61.
    const float distance = 0.5f * 1.1f / std::sin(40.0f * 3.14159265f / 360.0f);
    struct Case {
        int32_t yaw, pitch;
        float side[3];  // where the point one unit along +x of the centre lands, relative to the centre
        float top[3];   // and the point one unit up
    };
    const Case cases[] = {
        {0, 0, {1, 0, 0}, {0, 1, 0}},
        {0x4000, 0, {0, 0, 1}, {0, 1, 0}},
        {0x8000, 0, {-1, 0, 0}, {0, 1, 0}},
        {0, 0x4000, {1, 0, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        float m[16], at[3], s[3], t[3];
        CActionItemModelWindow::ModelPlacement(sphere, c.yaw, c.pitch, m);
        Place(m, centre, at);
        EXPECT_NEAR(at[0], 0.0f, 1e-4f);
        EXPECT_NEAR(at[1], 0.0f, 1e-4f);
        EXPECT_NEAR(at[2], -distance, 1e-3f) << "the sphere fills the view down -z";
        Place(m, side, s);
        Place(m, top, t);
        // Only magnitudes are compared, so the table fixes the axis a point turns onto, not the
        // direction along it.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(std::fabs(s[k] - at[k]), std::fabs(c.side[k]), 1e-4f) << c.yaw << " " << c.pitch << " " << k;
            EXPECT_NEAR(std::fabs(t[k] - at[k]), std::fabs(c.top[k]), 1e-4f) << c.yaw << " " << c.pitch << " " << k;
        }
    }
    float m[16], at[3];
    // With radius 0 the distance formula above gives 0, which would put the model on the camera
    // itself, so only a negative z is asked for.
    const float dot[4] = {0, 0, 0, 0};
    CActionItemModelWindow::ModelPlacement(dot, 0, 0, m);
    const float origin[3] = {0, 0, 0};
    Place(m, origin, at);
    EXPECT_LT(at[2], 0.0f) << "a model without a size still stands in front of the camera";
}

TEST(ItemModelPlacement, ModelPathsFitOrAreRefused) {
    char path[64];
    EXPECT_TRUE(CActionItemModelWindow::FormatModelPath(path, sizeof path, "o_a"));
    EXPECT_STREQ(path, "data/reactive_obj/object/o_a.gmd");
    EXPECT_FALSE(CActionItemModelWindow::FormatModelPath(path, sizeof path, nullptr));
    EXPECT_FALSE(CActionItemModelWindow::FormatModelPath(path, sizeof path, ""));
    EXPECT_STREQ(path, "");
    // The folder takes 25 characters and ".gmd" 4, so 60 more need 90 bytes with the terminator.
    // In 64 bytes the longest name that fits has 34.
    EXPECT_FALSE(CActionItemModelWindow::FormatModelPath(path, sizeof path, std::string(60, 'x').c_str()));
    EXPECT_STREQ(path, "") << "a cut path would name another file";
}

}  // namespace item_model_display_test
}  // namespace
