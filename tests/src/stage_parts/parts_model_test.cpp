// The simple-draw model: placement from a record point, its matrix and visibility, and what each pass
// records, in order, through the draw trace.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/model/material_state.h"
#include "src/scene/culling.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_base.h"
#include "tests/src/light_manager/light_manager_fixture.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using parts_test::PartsDrawRecorder;
using parts_test::PartsTestMesh;
using zelk_test::PrglayLayoutSpec;
using zelk_test::PrglayRecordSpec;

// A record with one point at `position` turned by `rotation`, converted and kept alive.
class PartsModelRecord {
public:
    // Copies as many values as the lists hold, so neither list may be longer than its array in the
    // point. The default rotation is the identity quaternion, with w last.
    PartsModelRecord(std::initializer_list<float> position, std::initializer_list<float> rotation = {0, 0, 0, 1}) {
        PrglayLayoutSpec s;
        PrglayRecordSpec r = PrglayRecordSpec::Of("Lantern", 1, 1);
        std::copy(position.begin(), position.end(), r.points[0].position);
        std::copy(rotation.begin(), rotation.end(), r.points[0].rotation);
        s.records.push_back(r);
        image_ = zelk_test::PrglayFile(s);
        // EXPECT and not ASSERT, because a fatal assertion returns from its function with a
        // value-less return and cannot be used in a constructor.
        EXPECT_TRUE(ConvertStagePartLayout(image_.data(), image_.size()));
    }
    // Points into image_, so the record is good just as long as this object lives.
    StagePartRecord* Get() { return GetPartRecord(image_.data(), 0); }

private:
    std::vector<uint8_t> image_;
};

// A perspective view volume in force while it lives (view space: negative z in front of the eye).
class PartsModelView {
public:
    // The volume is complete before the global points to it, and the former pointer is kept for
    // the destructor. A test that uses this must create it before ClipSetup, which is where
    // visibility is decided.
    PartsModelView() {
        fov_.SetPerspective(0x2000, 0.1f, 1000.0f, 1.0f);
        previous_ = g_pCullingFOV;
        g_pCullingFOV = &fov_;
    }
    // Puts the former volume back, since fov_ dies with this object and the global would otherwise
    // point to a dead one.
    ~PartsModelView() { g_pCullingFOV = previous_; }

private:
    CCullingFOV fov_;
    CCullingFOV* previous_ = nullptr;
};

// The values differ from axis to axis, so a mixed-up component would show. The bounds come from
// the mesh and the position and rotation from the point.
TEST(StagePartModel, SetupTakesThePointAndTheMeshBounds) {
    auto mesh = PartsTestMesh::WithMaterials({0x01});
    PartsModelRecord record({4, 5, 6, 9}, {0, 0, 1, 0});
    CStagePartsSimpleDrawModel model;
    // Already 1 before Setup, so the corner of the matrix comes from construction.
    EXPECT_EQ(model.m_matrix[3][3], 1.0f);
    model.Setup(mesh.get(), record.Get(), 0);
    EXPECT_EQ(model.m_position[1], 5.0f);
    EXPECT_EQ(model.m_rotation[2], 1.0f);
    EXPECT_EQ(model.m_boundsCentre[1], 0.5f);
    EXPECT_EQ(model.m_halfExtents[0], 1.0f);
    EXPECT_EQ(model.m_mesh, mesh.get());
    EXPECT_EQ(model.m_lightCount, 0);  // no light manager
}

// Checks the matrix built from the point: the rotation in the upper three rows and the translation
// in the last.
TEST(StagePartModel, ClipSetupRotatesByTheQuaternionAndTranslates) {
    auto mesh = PartsTestMesh::WithMaterials({0x01});
    // A quaternion holds the sine and cosine of half the angle. For 90 degrees that is 45 degrees,
    // where both are the square root of 0.5.
    const float s = std::sqrt(0.5f);
    PartsModelRecord record({1, 2, 3, 0}, {0, s, 0, s});  // a quarter turn about y
    CStagePartsSimpleDrawModel model;
    model.Setup(mesh.get(), record.Get(), 0);
    model.ClipSetup();
    // The x axis turns onto -z or +z depending on the handedness; it stays unit length in the xz plane.
    EXPECT_NEAR(model.m_matrix[0][0], 0.0f, 1e-6f);
    // The absolute value leaves the direction of the turn open and still demands the full length
    // of 1.
    EXPECT_NEAR(std::fabs(model.m_matrix[0][2]), 1.0f, 1e-6f);
    EXPECT_NEAR(model.m_matrix[1][1], 1.0f, 1e-6f);
    EXPECT_EQ(model.m_matrix[3][0], 1.0f);
    EXPECT_EQ(model.m_matrix[3][1], 2.0f);
    EXPECT_EQ(model.m_matrix[3][2], 3.0f);
    EXPECT_EQ(model.m_matrix[3][3], 1.0f);
    EXPECT_EQ(model.m_visible, 1);  // no view volume: everything is in view
}

// Each pass listed here has to check m_visible before its first step, so that not even a world
// matrix is recorded. DrawSort is left out, as it follows another rule.
TEST(StagePartModel, ModelOutsideTheViewDrawsNothing) {
    PartsModelView view;
    auto mesh = PartsTestMesh::WithMaterials({0x11, 0x100});
    // The eye looks along negative z, so z = +50 lies behind it.
    PartsModelRecord behind({0, 0, 50, 0});
    CStagePartsSimpleDrawModel model;
    model.Setup(mesh.get(), behind.Get(), 0);
    model.ClipSetup();
    EXPECT_EQ(model.m_visible, 0);
    PartsDrawRecorder recorder;
    model.DrawOpaque();
    model.DrawLuminance();
    model.DrawSortLuminance();
    model.DrawGlare();
    model.DrawFirstPart();
    model.DrawFirstPartLit();
    EXPECT_EQ(recorder.Text(), "");
}

// Follows the depth from the model through its sort geometry to the render node that the sorting
// reads.
TEST(StagePartModel, VisibilityWritesTheDepthIntoTheSortNodesOfEveryCamera) {
    PartsModelView view;
    auto mesh = PartsTestMesh::WithMaterials({0x02});
    // Changed before Setup, which copies the bounds into the model. With y at 0 the box is centred
    // on the point and the expected depth is simply its z, -10.
    mesh->centre_[1] = 0.0f;
    PartsModelRecord ahead({0, 0, -10, 0});
    CStageParts part;
    auto* sort = new CStagePartsBaseSortGeometry<CStagePartsSimpleDrawModel>();
    AttachStagePartGeometry(&part, sort);
    // Attached after the geometry, on the same part, so the depth has a node to arrive in.
    render* node = AttachStagePartRender<CStagePartsRenderSort>(&part);
    CStagePartsSimpleDrawModel model;
    model.Setup(mesh.get(), ahead.Get(), 0);
    // The link goes both ways: the model needs the sort geometry to pass on its depth, and the
    // sort geometry needs the model it stands for.
    model.SetSortGeometry(sort);
    sort->SetModel(&model);
    model.ClipSetup();
    EXPECT_EQ(model.m_visible, 1);
    EXPECT_NEAR(model.m_depth, -10.0f, 1e-4f);
    for (int camera = 0; camera < kCullingCameraCount; ++camera) EXPECT_EQ(node->m_cameraDepth[camera], model.m_depth);
    // The sort geometry still points to the model here. The model is declared after the part and
    // would be destroyed before it, so the attachments are released while both exist.
    part.ReleaseAttachments();
}

// Compares the two updates on one record. The plain one adds the centre unturned, -10 + 2 = -8.
// The rotated one turns the centre first, so z = 2 becomes -2 and the depth is -10 - 2 = -12.
TEST(StagePartModel, RotatedVisibilityTurnsTheBoundingCentre) {
    PartsModelView view;
    auto mesh = PartsTestMesh::WithMaterials({0x01});
    mesh->centre_[1] = 0.0f;
    mesh->centre_[2] = 2.0f;  // the box sits 2 behind the point in model space
    PartsModelRecord record({0, 0, -10, 0}, {0, 1, 0, 0});  // a half turn about y
    CStagePartsSimpleDrawModel model;
    model.Setup(mesh.get(), record.Get(), 0);
    model.UpdateVisibility();
    EXPECT_NEAR(model.m_depth, -8.0f, 1e-4f);
    model.UpdateVisibilityRotated();
    EXPECT_NEAR(model.m_depth, -12.0f, 1e-4f);
}

struct PartsModelDrawCase {
    const char* what;
    std::vector<uint16_t> materials;
    // A pointer to a member of the model, so one loop can run all the passes.
    void (CStagePartsSimpleDrawModel::*draw)();
    const char* want;
};

// The number after "material:", "items:", "texture:" and "queue-" is the place of the material in
// the row's list. The opaque pass on {0x01, 0x02, 0x10} skips the second and gives 0 and 2. The
// glare row lists its bits out of order on purpose: 0x100 at place 2 still goes first, then 0x1000
// at place 1, and last 0x2000 and 0x200 together at places 0 and 3.
const PartsModelDrawCase kPartsModelDrawCases[] = {
    {"opaque draws the 0x11 parts with their materials", {0x01, 0x02, 0x10}, &CStagePartsSimpleDrawModel::DrawOpaque,
     "world:0 blend:0 colorwrite:0 material:0 items:0 material:2 items:2"},
    {"opaque without opaque bits sets only the matrix", {0x02, 0x100}, &CStagePartsSimpleDrawModel::DrawOpaque,
     "world:0"},
    {"luminance: 0x01 parts bare, then 0x10 parts with their texture", {0x10, 0x01, 0x02},
     &CStagePartsSimpleDrawModel::DrawLuminance,
     "world:0 blend:0 colorwrite:0 items:1 shadow:2 texture:0 items:0"},
    {"glare groups in order with their blend and colour-write modes", {0x2000, 0x1000, 0x100, 0x200, 0x01},
     &CStagePartsSimpleDrawModel::DrawGlare,
     "world:0 blend:0 colorwrite:0 material:2 items:2 blend:1 colorwrite:0 material:1 items:1 "
     "blend:1 colorwrite:1 material:0 items:0 material:3 items:3"},
    {"sorted draw queues the translucent parts", {0x02}, &CStagePartsSimpleDrawModel::DrawSort,
     "world:0 queue-opaque:0"},
    {"sorted luminance draw", {0x02}, &CStagePartsSimpleDrawModel::DrawSortLuminance, "world:0 queue-luminance:0"},
    {"first part lit", {0x01, 0x01}, &CStagePartsSimpleDrawModel::DrawFirstPartLit, "world:0 items:0"},
    {"first part", {0x100}, &CStagePartsSimpleDrawModel::DrawFirstPart, "world:0 items:0"},
};

TEST(StagePartModel, EachPassRecordsItsSteps) {
    for (const PartsModelDrawCase& c : kPartsModelDrawCases) {
        auto mesh = PartsTestMesh::WithMaterials(c.materials);
        PartsModelRecord record({0, 0, 0, 0});
        CStagePartsSimpleDrawModel model;
        model.Setup(mesh.get(), record.Get(), 0);
        // Needed before the draws that ask for visibility. No view volume is in force, so the
        // model counts as visible.
        model.ClipSetup();
        // Set ahead of the recorder, so this change is not in the trace and the pass starts from a
        // known pair.
        StagePartsSetShadowValues(0, 0);
        PartsDrawRecorder recorder;
        (model.*c.draw)();
        EXPECT_EQ(recorder.Text(), c.want) << c.what;
    }
    StagePartsSetShadowValues(0, 0);
}

TEST(StagePartModel, LuminanceDrawLeavesItsShadowPairInTheRenderContext) {
    // Whatever pair the stage mesh's draws left in the context, the opaque groups go out under (0, 0) and
    // the shadow-receiving ones under (1, 0), and the context keeps the last.
    struct Case {
        uint8_t mode, sub;   // left by the stage
        const char* shadows;  // the pair changes the draw makes
    };
    // In the trace (0, 0) shows as "shadow:0" and (1, 0) as "shadow:2". The first row has no
    // "shadow:0" because the context already holds that pair and an unchanged pair is not
    // recorded.
    constexpr Case kCases[] = {
        {0, 0, "shadow:2"}, {1, 0, "shadow:0 shadow:2"}, {2, 0, "shadow:0 shadow:2"}, {2, 1, "shadow:0 shadow:2"},
    };
    auto mesh = PartsTestMesh::WithMaterials({0x01, 0x10});
    PartsModelRecord record({0, 0, 0, 0});
    CStagePartsSimpleDrawModel model;
    model.Setup(mesh.get(), record.Get(), 0);
    model.ClipSetup();
    for (const Case& c : kCases) {
        // Writes the context directly, as a draw of the stage would, and does so before the
        // recorder starts, so that just the changes made by the model are traced.
        vqd::gs_mesh_shadow_state(c.mode, c.sub);
        PartsDrawRecorder recorder;
        model.DrawLuminance();
        std::string shadows;
        const std::string text = recorder.Text();
        // Picks the shadow entries out of the full trace. "shadow:" has seven characters, so the
        // eight taken below add the one digit after it.
        for (size_t at = text.find("shadow:"); at != std::string::npos; at = text.find("shadow:", at + 1))
            shadows += (shadows.empty() ? "" : " ") + text.substr(at, 8);
        EXPECT_EQ(shadows, c.shadows) << int(c.mode) << int(c.sub);
        const vqd::gs_render_state_block& s = vqd::gs_render_state();
        // The pair is kept per light set, and the modulo brings the current set into the range of
        // the array.
        EXPECT_EQ(s.shadow_mode[s.light_set % vqd::kGsLightSets], 1) << int(c.mode) << int(c.sub);
        EXPECT_EQ(s.shadow_sub[s.light_set % vqd::kGsLightSets], 0) << int(c.mode) << int(c.sub);
    }
    StagePartsSetShadowValues(0, 0);
}

TEST(StagePartModel, SortedDrawDoesNotAskForVisibility) {
    // The sorted pass is reached only through a sort geometry the culling found visible.
    auto mesh = PartsTestMesh::WithMaterials({0x02});
    PartsModelRecord record({0, 0, 0, 0});
    CStagePartsSimpleDrawModel model;
    model.Setup(mesh.get(), record.Get(), 0);
    // Forced to 0 with no ClipSetup before it. The draw has to go ahead regardless, since
    // repeating the test here is not its job.
    model.m_visible = 0;
    PartsDrawRecorder recorder;
    model.DrawSort();
    EXPECT_EQ(recorder.Text(), "world:0 queue-opaque:0");
}

// With a light manager and a light set selected for the context.
class StagePartModelLights : public light_manager_test::LightManagerTest {};

// Setup picks the lights from the position of each model, and the draw then binds them. The near
// record has the same 0, 0, -5 that is given to the light, while the far one is about 145 units
// from there.
TEST_F(StagePartModelLights, BindsTheNearestStageLightsOrClearsThem) {
    ASSERT_EQ(lights->AddBankLight(light_manager_test::PointLight(3, 0, 0, -5, 10, kPointLightStage)), 3);
    auto mesh = PartsTestMesh::WithMaterials({0x01});
    PartsModelRecord near({0, 0, -5, 0});
    PartsModelRecord far({100, 0, 100, 0});
    CStagePartsSimpleDrawModel lit, dark;
    // The light has to be in the bank by now, because the list of a model is filled during Setup,
    // as the counts checked below show before anything is drawn.
    lit.Setup(mesh.get(), near.Get(), 0);
    dark.Setup(mesh.get(), far.Get(), 0);
    EXPECT_EQ(lit.m_lightCount, 1);
    EXPECT_EQ(lit.m_lightIds[0], 3);
    EXPECT_EQ(dark.m_lightCount, 0);
    lit.ClipSetup();
    dark.ClipSetup();

    {
        // No light set selected: nothing is bound or cleared.
        lights->SetLightSet(0);
        // The inner block ends this recorder before the next one begins, so the two traces stay
        // apart.
        PartsDrawRecorder recorder;
        lit.DrawOpaque();
        EXPECT_EQ(recorder.Text(), "world:0 blend:0 colorwrite:0 material:0 items:0");
    }
    lights->SetLightSet(1);
    PartsDrawRecorder recorder;
    // The lit model goes first on purpose. The dark one must then record "lights:0", or it would
    // be drawn with the lights of its neighbour.
    lit.DrawFirstPartLit();
    dark.DrawFirstPartLit();
    // The directional light once, then each model's point lights (none for the far one: cleared).
    EXPECT_EQ(recorder.Text(), "dirlight:1 lights:1 world:0 items:0 lights:0 world:0 items:0");
}

// The glare pass of the geometry selects set 0, draws its models and selects the former set again.
// With set 0 in force the model binds no lights, so no "lights:" or "dirlight:" entry appears in
// between.
TEST_F(StagePartModelLights, GlareSwitchesTheStageLightsOffAndBack) {
    auto mesh = PartsTestMesh::WithMaterials({0x100});
    PartsModelRecord record({0, 0, 0, 0});
    record.Get()->pointCount = 1;
    CStagePartsBaseGeometry<CStagePartsSimpleDrawModel> geometry(mesh.get(), record.Get());
    geometry.ClipSetup();
    // A set other than 0, so that going back to it can be told from staying at 0. It is selected
    // before the recorder starts and so is not in the trace.
    lights->SetLightSet(2);
    PartsDrawRecorder recorder;
    geometry.DrawGlare();
    EXPECT_EQ(recorder.Text(), "lightset:0 world:0 blend:0 colorwrite:0 material:0 items:0 lightset:2");
    // Checks the selection itself as well as the trace, since later draws depend on it.
    EXPECT_EQ(StagePartsSelectedLightSet(), 2);
}

}  // namespace
