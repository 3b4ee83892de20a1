/*
 * Checks how the golf ball's entity appears in the scene: the mesh it asks the stage for, the
 * render nodes it registers, what each pass draws, its box in the shadow bounds and when it is
 * hidden. The fixture answers the mesh look-up with one recording mesh and turns the draw trace
 * into a line of text such as "material:0 items:0", so a test compares the draws and their order
 * in one go. The look-up, the trace and the entity registry are global: they must be in place
 * before a ball is built and stay until it is gone. Tests run a pass by picking the ball's node
 * with that pass mask.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/render_context.h"
#include "engine/gs/shadow_fit.h"
#include "engine/gs/transform_state.h"
#include "src/entity/entity_registry.h"
#include "src/minigame/19Golf/golf_ball.h"
#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/save_data/save_data.h"
#include "src/scene/shadow_map.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/src/minigame/19Golf/golf_ground_fixture.h"
#include "tests/support/recording_context.h"

namespace {

using mng_golf::CGolfBall;
using mng_golf::CStagePartsGolfGeometry;

// The ball's stage mesh: each part reports its material, texture and items to the draw trace.
class GolfTestMesh final : public IStagePartMesh {
public:
    // Takes one attribute word per part, so the length of the list is also the part count.
    explicit GolfTestMesh(std::vector<uint16_t> materials) : m_materials(std::move(materials)) {}
    // Combines the words of all parts, which tells a caller whether any part has a given bit. The
    // fixture's 0x11, 0x22, 0x10 and 0x44 give 0x77.
    uint32_t AttributeWord() const override {
        uint32_t w = 0;
        for (uint16_t m : m_materials) w |= m;
        return w;
    }
    uint32_t PartCount() const override { return uint32_t(m_materials.size()); }
    uint16_t PartMaterialAttribute(uint32_t p) const override { return p < m_materials.size() ? m_materials[p] : 0; }
    // The three part calls draw nothing; they only report their name and part number. The trace
    // therefore shows whether a pass set the material or the texture before a part's items, or
    // neither.
    void DrawPartItems(uint32_t p) override { StagePartsTraceEvent("items", int32_t(p)); }
    void ApplyPartMaterial(uint32_t p) override { StagePartsTraceEvent("material", int32_t(p)); }
    void ApplyPartTexture(uint32_t p) override { StagePartsTraceEvent("texture", int32_t(p)); }
    void OnMaterialSet(uint32_t) override {}
    // Centre and half extents are zero, so the sizes the caster box test expects cannot come from
    // the mesh.
    void GetBoundingBox(float c[4], float h[4]) const override {
        for (int i = 0; i < 4; ++i) c[i] = h[i] = 0.0f;
    }
    // Reported under a name of their own so that a pass reaching the mesh's queue draws would show
    // up in the text. None of the expected strings contains it.
    void DrawOpaqueQueueTranslucent() override { StagePartsTraceEvent("mesh-draw", 1); }
    void DrawLuminanceQueueTranslucent() override { StagePartsTraceEvent("mesh-draw", 2); }

    std::vector<uint16_t> m_materials;
};

// The look-up hook is a plain function with no user argument, so the mesh it returns and the ids
// it was asked for have to be globals. The pointer does not own the mesh; a test sets it to null
// to play a stage that lacks the mesh.
GolfTestMesh* g_mesh = nullptr;
std::vector<int32_t> g_askedIds;
IStagePartMesh* LookUp(CActionStage*, uint16_t id, stage::CStageArea*) {
    g_askedIds.push_back(id);
    return g_mesh;
}

// The ball in a world with an entity registry, the stage's mesh look-up and a draw trace that also notes the
// world matrix the thread holds when the mesh's items draw.
class GolfBallModel : public golf_test::GolfGround {
protected:
    // A ball looks up its mesh and enters the registry while it is being constructed, so all hooks
    // are set here, before a test builds one. The previous look-up and the shadow values are kept
    // to be put back.
    void SetUp() override {
        GolfGround::SetUp();
        g_pEntityManager = &registry;
        previous = SetStageMeshLookup(&LookUp);
        g_mesh = &mesh;
        g_askedIds.clear();
        SetStagePartsDrawTrace(&GolfBallModel::Record, this);
        StagePartsGetShadowValues(&savedShadowA, &savedShadowB);
    }
    // The trace goes first, since it holds a pointer to this fixture.
    void TearDown() override {
        SetStagePartsDrawTrace(nullptr, nullptr);
        StagePartsSetShadowValues(savedShadowA, savedShadowB);
        SetStageMeshLookup(previous);
        g_mesh = nullptr;
        g_pEntityManager = nullptr;
        GolfGround::TearDown();
    }
    // The trace calls a plain function with a user pointer, which brings the fixture back. Events
    // other than the six named ones are dropped, so extra trace points do not disturb the expected
    // strings.
    static void Record(void* user, const char* e, int32_t v) {
        auto* self = static_cast<GolfBallModel*>(user);
        const std::string event(e);
        if (event == "items" || event == "material" || event == "texture" || event == "mesh-draw" || event == "blend" ||
            event == "colorwrite")
            self->events += (self->events.empty() ? "" : " ") + event + ":" + std::to_string(v);
        // Row 3 of the world matrix holds the translation, so this notes the x at which the items
        // would be drawn. Without a current render context nothing is noted, which is why the pass
        // test creates one.
        if (event == "items")
            if (const vqd::render_context* c = vqd::gs_current_render_context()) self->itemWorldX.push_back(c->transform.world.m[3][0]);
    }
    // Runs the ball's draw node of the scene pass (bit n of the mask: pass n) as the scene does.
    int32_t DrawPass(CGolfBall& ball, uint32_t mask) {
        // The mask must match exactly, not just share a bit. The count goes back to the caller so
        // that a pass that draws nothing can be told from a pass that has no node at all.
        int32_t nodes = 0;
        for (auto* n = ball.m_entity->Renderers().first(); n != nullptr; n = n->next)
            if (n->element->GetPassMask() == mask) {
                n->element->Draw();
                ++nodes;
            }
        return nodes;
    }

    CActEntityManager registry;
    StageMeshLookup previous = nullptr;
    // The words decide the groups: parts 0 and 2 carry 0x10 and draw as opaque, part 0 alone has
    // bit 1, part 1 has 0x22 and part 3 has 0x44. Changing one changes the expected draws below.
    GolfTestMesh mesh{{0x11, 0x22, 0x10, 0x44}};
    int32_t savedShadowA = 0, savedShadowB = 0;
    std::string events;
    std::vector<float> itemWorldX;
};

// The mesh id follows the ball item in the save block: item 0 asks for mesh 0 and item 3 for mesh
// 1. The item is written before the ball is built, because the constructor makes the one look-up.
TEST_F(GolfBallModel, TheBallsModelIsTheStageMeshOfItsIdRegisteredByNameWithItsSixDrawNodes) {
    CSaveData save;
    save.ResetGameData();
    CSaveData* saved = g_pSaveData;
    // The save data is reached through a global, so a local block is put in its place for the test
    // and the former one is restored at the end.
    g_pSaveData = &save;
    struct Case {
        int32_t ballItem;
        int32_t meshId;
    } cases[] = {{0, 0}, {3, 1}};
    for (const Case& c : cases) {
        g_askedIds.clear();
        mng_golf::GetGolfSaveBlock().SetGearItems(0, c.ballItem);
        {
            CGolfBall ball(1);
            ASSERT_EQ(g_askedIds.size(), 1u);
            EXPECT_EQ(g_askedIds[0], c.meshId);
            ASSERT_NE(ball.m_entity->m_geometry, nullptr);
            EXPECT_EQ(ball.m_entity->m_geometry->m_mesh, &mesh);
            EXPECT_STREQ(ball.m_entity->GetName(), "CGolfEntityBall");
            std::vector<uint32_t> masks;
            for (auto* n = ball.m_entity->Renderers().first(); n != nullptr; n = n->next)
                masks.push_back(n->element->GetPassMask());
            // The list is compared in order, so the sequence in which the nodes were registered
            // counts as well as the set of passes.
            EXPECT_EQ(masks, (std::vector<uint32_t>{1024, 8192, 16, 32, 2, 4}));
        }
        // Checked after the inner scope has closed, when the ball's destructor has run.
        EXPECT_EQ(registry.ActiveCount(), 0u) << "nothing of the ball stays listed";
    }
    g_pSaveData = saved;
}

// Notes, as the entity itself is torn down, whether it was still listed and still had render nodes.
struct TeardownProbe final : Entity::Attachment {
    // The results are references to the test's own variables because the probe dies with the
    // entity, before the test can read it.
    TeardownProbe(CActEntityManager& r, Entity* e, int32_t& listed, int32_t& nodes)
        : registry(r), entity(e), listedAtDeath(listed), nodesAtDeath(nodes) {}
    // Runs while the entity is being destroyed. It counts the registry entries that still point to
    // the entity and sets the node result to 1 if any render node is left, so 0 and 0 mean both
    // were released in time.
    ~TeardownProbe() override {
        listedAtDeath = 0;
        for (uint64_t i = 0; i < registry.ActiveCount(); ++i) listedAtDeath += registry.ActiveAt(i) == entity;
        nodesAtDeath = entity->Renderers().first() != nullptr;
    }
    CActEntityManager& registry;
    Entity* entity;
    int32_t& listedAtDeath;
    int32_t& nodesAtDeath;
};

TEST_F(GolfBallModel, TheBallIsListedActiveWhileItLivesAndLeavesTheListAndTheScenePassesBeforeItsEntityGoes) {
    // Starting at -1 sets a probe that never ran apart from one that found nothing, since the test
    // expects 0 for both.
    int32_t listedAtDeath = -1, nodesAtDeath = -1;
    {
        CGolfBall ball(1);
        ASSERT_EQ(registry.ActiveCount(), 1u) << "the ball's entity is listed while the ball lives";
        EXPECT_EQ(registry.ActiveAt(0), ball.m_entity);
        // The entity holds the probe as its attachment, so destroying the entity is what runs the
        // probe's destructor.
        ball.m_entity->SetAttachment(new TeardownProbe(registry, ball.m_entity, listedAtDeath, nodesAtDeath));
    }
    EXPECT_EQ(listedAtDeath, 0) << "taken off the active list before the entity is destroyed";
    EXPECT_EQ(nodesAtDeath, 0) << "the render nodes are released before the entity is destroyed";
    EXPECT_EQ(registry.ActiveCount(), 0u);
}

// The main opaque pass draws parts 0 and 2. The shadow map adds part 1, and the luminance pass
// first draws part 0 without material and then both opaque parts with texture only. Clearing the
// shadow flag empties the shadow map pass alone, while hiding the ball empties all three passes
// tried.
TEST_F(GolfBallModel, TheModelDrawsItsMaterialGroupsInEachPassAndAShadowlessBallOnlySkipsTheShadow) {
    CShadowMap::Create();
    ASSERT_NE(g_pShadowMap, nullptr);
    zelk_test::recording_context rec;
    CGolfBall ball(1);
    CStagePartsGolfGeometry& g = *ball.m_entity->m_geometry;
    g.m_position[0] = 4.0f;
    g.m_position[1] = 0.5f;
    g.m_position[2] = -2.0f;
    // The items are expected to draw at x 4, the translation in the ball's own world matrix, which
    // a pass has to install before drawing.
    g.m_world[12] = 4.0f;
    struct Case {
        const char* what;
        uint32_t mask;
        int32_t visible, castsShadow;
        const char* draws;
    } cases[] = {
        {"main opaque", 1024, 1, 1, "blend:0 colorwrite:0 material:0 items:0 material:2 items:2"},
        // The luminance map: the opaque layer's items with no material, then the 0x10 parts textured only.
        {"opaque luminance", 16, 1, 1, "blend:0 colorwrite:0 items:0 blend:0 texture:0 items:0 texture:2 items:2"},
        {"shadow map", 4, 1, 1, "material:0 items:0 material:2 items:2 material:1 items:1"},
        {"overlap", 8192, 1, 1, ""},
        {"sorted luminance", 32, 1, 1, ""},
        {"main opaque, no shadow", 1024, 1, 0, "blend:0 colorwrite:0 material:0 items:0 material:2 items:2"},
        {"opaque luminance, no shadow", 16, 1, 0, "blend:0 colorwrite:0 items:0 blend:0 texture:0 items:0 texture:2 items:2"},
        {"shadow map, no shadow", 4, 1, 0, ""},
        {"main opaque, off screen", 1024, 0, 1, ""},
        {"opaque luminance, off screen", 16, 0, 1, ""},
        {"shadow map, off screen", 4, 0, 1, ""},
    };
    for (const Case& c : cases) {
        events.clear();
        itemWorldX.clear();
        g.m_visible = c.visible;
        g.m_castsShadow = c.castsShadow;
        // One node is expected even in the rows with an empty string: the node is still there and
        // runs, but decides not to draw.
        EXPECT_EQ(DrawPass(ball, c.mask), 1) << c.what;
        EXPECT_EQ(events, c.draws) << c.what;
        for (float x : itemWorldX) EXPECT_EQ(x, 4.0f) << c.what << ": items draw under the ball's world matrix";
    }
    // The sorted draw no golf node asks for still draws the translucent groups it finds.
    g.m_visible = 1;
    // The last row left the ball hidden, so it was made visible again before this direct call.
    // Part 1 draws with blend 0 and part 3 with blend 1, each after its own colour-write setting.
    events.clear();
    g.DrawSort();
    EXPECT_EQ(events, "blend:0 colorwrite:1 material:1 items:1 blend:1 colorwrite:3 material:3 items:3");
}

TEST_F(GolfBallModel, TheCasterBoxStandsAtTheBallUnturnedAndOnlyWhileItShowsAndCastsAShadow) {
    CShadowMap::Create();
    ASSERT_NE(g_pShadowMap, nullptr);
    CGolfBall ball(1);
    CStagePartsGolfGeometry& g = *ball.m_entity->m_geometry;
    g.m_position[0] = 3.0f;
    g.m_position[1] = 0.25f;
    g.m_position[2] = -7.0f;
    // The square root of one half in x and w is a quarter turn about x, a spin the box must
    // ignore.
    g.m_rotation[0] = std::sqrt(0.5f);
    g.m_rotation[3] = std::sqrt(0.5f);
    struct Case {
        int32_t visible, castsShadow;
        uint32_t entries;
    } cases[] = {{1, 1, 2}, {0, 1, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        g.m_visible = c.visible;
        g.m_castsShadow = c.castsShadow;
        // The bounds gather entries until cleared. A shown ball that casts a shadow adds two, the
        // box and its turn, and in the other two rows the count has to stay at 0.
        vqd::gs_shadow_bounds_clear();
        EXPECT_EQ(DrawPass(ball, 2), 1);
        ASSERT_EQ(vqd::gs_shadow_bounds_registered(), c.entries) << c.visible << c.castsShadow;
        if (c.entries == 0) continue;
        const float* box = vqd::gs_shadow_bounds_slot(0);
        EXPECT_EQ(box[0], 3.0f);
        EXPECT_EQ(box[1], 0.25f);
        EXPECT_EQ(box[2], -7.0f);
        // The radius follows from the three half extents below: the root of 0.253464² + 0.206752²
        // + 0.252681² is about 0.41333.
        EXPECT_NEAR(box[3], 0.41333f, 1e-4f) << "the radius is the half extents' length";
        EXPECT_EQ(box[4], 0.253464f);
        EXPECT_EQ(box[5], 0.206752f);
        EXPECT_EQ(box[6], 0.252681f);
        // The second entry is the box's orientation; 0 in x and 1 in w is the unturned quaternion.
        const float* turn = vqd::gs_shadow_bounds_slot(1);
        EXPECT_EQ(turn[0], 0.0f);
        EXPECT_EQ(turn[3], 1.0f) << "the box does not follow the ball's spin";
    }
}

// A ball whose mesh id the stage does not hold has no mesh: none of its scene passes draws or enters anything.
TEST_F(GolfBallModel, ABallWithoutAMeshDrawsNothingInAnyPassAndEntersNoCasterBox) {
    CShadowMap::Create();
    ASSERT_NE(g_pShadowMap, nullptr);
    // Has to be cleared before the ball is built, as the mesh is fetched once in the constructor.
    g_mesh = nullptr;
    CGolfBall ball(1);
    ASSERT_EQ(ball.m_entity->m_geometry->m_mesh, nullptr);
    ball.m_entity->m_geometry->m_visible = 1;
    // These are the six masks the ball registers. Each must still find its node, so a ball without
    // a mesh keeps its nodes and they simply do nothing.
    for (uint32_t mask : {1024u, 8192u, 16u, 32u, 2u, 4u}) {
        events.clear();
        vqd::gs_shadow_bounds_clear();
        EXPECT_EQ(DrawPass(ball, mask), 1) << mask;
        EXPECT_EQ(events, "") << mask;
        EXPECT_EQ(vqd::gs_shadow_bounds_registered(), 0u) << mask;
    }
}

TEST_F(GolfBallModel, TheBallIsHiddenOnceItsProjectionLeavesTwoThousandPixels) {
    // A viewport whose unit square spans 2000 pixels: clip x maps to 1000 + 1000 x, clip y to 1000 - 1000 y.
    zelk_test::recording_context rec;
    vqd::render_transform_block& t = rec.context()->transform;
    // With an identity view-projection and w at 1, the ball's position is its clip coordinate, and
    // the rows can state it directly.
    std::memset(t.view_projection.m, 0, sizeof t.view_projection.m);
    for (int i = 0; i < 4; ++i) t.view_projection.m[i][i] = 1.0f;
    t.viewport_origin = {};
    t.screen_size_2d.v[0] = 2000.0f;
    t.screen_size_2d.v[1] = 2000.0f;
    CGolfBall ball(1);
    ball.ResetBall();
    CStagePartsGolfGeometry& g = *ball.m_entity->m_geometry;
    struct Case {
        float x, y;  // clip coordinates of the ball
        int32_t shown;
    } cases[] = {{1.0f, 0.0f, 1},   {1.0005f, 0.0f, 0}, {-1.0005f, 0.0f, 0}, {-1.0f, 1.0f, 1},
                 {0.0f, -1.0f, 1},  {0.0f, -1.0005f, 0}, {0.0f, 1.0005f, 0}};
    // The edges count as inside: x 1.0 lands on pixel 2000 and is shown, while 1.0005 gives 2000.5
    // and is hidden. On the other side -1.0 gives 0 and is shown, and -1.0005 gives -0.5 and is
    // hidden. For y the sign is reversed, with the same limits.
    for (const Case& c : cases) {
        g.m_position[0] = c.x;
        g.m_position[1] = c.y;
        g.m_position[2] = 0.0f;
        g.m_position[3] = 1.0f;
        ball.m_pos = {c.x, c.y, 0, 0};
        // Starts from the opposite of the expected value, so the update has to write the flag in
        // both directions to pass.
        g.m_visible = 1 - c.shown;
        ball.UpdateBallTransform();
        EXPECT_EQ(g.m_visible, c.shown) << c.x << ", " << c.y;
    }
}

}  // namespace
