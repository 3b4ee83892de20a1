/*
 * Checks the boat chase's sea obstacles from placement record to collision, wobble, drawing,
 * damage, sound and splash. Specs are written to bytes and loaded through CMgBcBlockMan, and the
 * resulting obstacles are driven by hand: Update moves them, UpdateVisibility sets draw flags and
 * fade from the camera's eye, and the Draw calls then act on those flags. BlockMesh replaces the
 * stage mesh and writes its draws to a shared log, so their order can be compared as text. A hit
 * goes either straight to OnHit, which gives strength and flags, or through the manager's HitTest,
 * which looks for the obstacle owning the primitive and fills in the damage. The fixtures set up
 * the globals before the test body, and the obstacles, being locals of the tests, are gone before
 * teardown.
 */
#include "src/minigame/32BoatChase/mgbc_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/collision/primitive_pool.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/minigame/32BoatChase/mgbc_block_man.h"
#include "src/minigame/32BoatChase/mgbc_game.h"
#include "src/scene/culling.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/support/boat_chase_block_writer.h"
#include "src/ptc/ptc_instance.h"
#include "src/ptc/ptc_manager.h"
#include "src/snd_sys_cue/voice.h"
#include "tests/support/ptc_test_bodies.h"
#include "tests/support/sound_core_fixture.h"

namespace {

// A stage mesh made in code whose draws are recorded by name and material attribute.
class BlockMesh : public IStagePartMesh {
public:
    BlockMesh(const char* name, std::vector<uint16_t> parts, std::vector<std::string>* log)
        : name_(name), parts_(std::move(parts)), log_(log) {}
    uint32_t AttributeWord() const override { return 0; }
    uint32_t PartCount() const override { return uint32_t(parts_.size()); }
    // The test names a part by its pass group (0x11, 0x22, 0x44); its material, as the engine computes it, carries
    // one variant bit of that group.
    uint16_t PartMaterialAttribute(uint32_t p) const override {
        // An index past the end yields attribute 0, which belongs to none of the mapped groups.
        if (p >= parts_.size()) return 0;
        const uint16_t label = parts_[p];
        // A label outside the three mapped ones passes through unchanged, so the 0x10 parts of the
        // tests keep 0x10 as their attribute.
        return label == 0x11 ? 0x01 : label == 0x22 ? 0x02 : label == 0x44 ? 0x04 : label;
    }
    void DrawPartItems(uint32_t p) override {
        // The label is logged in decimal: 0x11 appears as "block:17", 0x22 as "block:34" and 0x10
        // as "block:16". A mesh built with a null log must therefore not be drawn.
        log_->push_back(std::string(name_) + ":" + std::to_string(parts_[p]));
        materialAtDraw.push_back(materialApplied);
        // Cleared after each draw, so a material applied for one part cannot be credited to the
        // next.
        materialApplied = false;
    }
    void ApplyPartMaterial(uint32_t) override { materialApplied = true; }
    std::vector<bool> materialAtDraw;  // whether a part's own material was applied before each part drawn
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float centre[4], float half[4]) const override {
        for (int i = 0; i < 4; ++i) {
            // A unit cube about the mesh's own origin; the fourth components stay 0.
            centre[i] = 0.0f;
            half[i] = i < 3 ? 0.5f : 0.0f;
        }
    }
    // The mesh's own whole-mesh draws, by what they are.
    void DrawOpaqueQueueTranslucent() override { log_->push_back(std::string(name_) + ":stage-draw"); }
    void DrawLuminanceQueueTranslucent() override { log_->push_back(std::string(name_) + ":stage-shadow-draw"); }

private:
    // Neither the name nor the log is owned; both have to outlive the mesh.
    const char* name_;
    std::vector<uint16_t> parts_;
    std::vector<std::string>* log_;
    bool materialApplied = false;
};

// Obstacles in an empty collision world, with an action manager whose camera manager has one static
// camera in use.
class MgBcBlocks : public ctt::CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        // The global must point at the manager before CreateAction runs, and the camera manager
        // must exist before AddCamera is called through its own global.
        g_pActionManager = &actions;
        ASSERT_NE(CreateAction(kCameraManagerActionId, nullptr), nullptr);
        // Handed to the camera manager and not deleted by the fixture; the pointer is kept so that
        // EyeAt can move the eye later.
        camera = new CCameraStatic;
        const uint32_t id = g_pActionCameraManager->AddCamera(camera);
        ASSERT_NE(id, kCameraIdFailure);
        g_pActionCameraManager->SetCurrentCamera(int32_t(id));
    }
    void TearDown() override {
        // The actions go while the global still points at their manager, and before the collision
        // world is taken down.
        actions.DestroyAll();
        g_pActionManager = nullptr;
        CollisionWorldTest::TearDown();
    }
    static std::unique_ptr<CMgBcBlockMan> Load(const std::vector<zelk_test::BoatChaseBlockSpec>& specs) {
        auto blocks = std::make_unique<CMgBcBlockMan>();
        // The bytes die when this function returns, so the tests rely on the manager keeping no
        // pointer into them.
        std::string bytes = zelk_test::WriteBoatChaseBlocks(specs);
        // EXPECT rather than ASSERT because the function returns a value; after a failed load the
        // caller still gets a manager, only without the obstacles it asked for.
        EXPECT_TRUE(blocks->Load(bytes.data(), int32_t(specs.size())));
        return blocks;
    }
    // Headings are 16-bit angle units in which 0x4000 is a quarter turn. The height keeps the
    // spec's default.
    static zelk_test::BoatChaseBlockSpec At(int32_t kind, float x, float z, int32_t heading = 0) {
        zelk_test::BoatChaseBlockSpec s;
        s.kind = kind;
        s.position[0] = x;
        s.position[2] = z;
        s.heading = heading;
        return s;
    }
    void EyeAt(float x, float y, float z) {
        camera->m_eye[0] = x;
        camera->m_eye[1] = y;
        camera->m_eye[2] = z;
    }
    static uint32_t ActivePrimitives() {
        uint32_t active = 0, inactive = 0, free = 0;
        ct::primitive_counts(&active, &inactive, &free);
        return active;
    }
    CActionManager actions;
    CCameraStatic* camera = nullptr;
    std::vector<std::string> log;
};

TEST_F(MgBcBlocks, PlacementRegistersTheBoxWhereTheRecordPutsItAndDestructionFreesIt) {
    auto blocks = Load({At(eBcBlockDrum, 10.0f, 5.0f, 0x4000)});
    const CMgBcBlockBase* drum = blocks->GetBlock(0);
    ASSERT_NE(drum, nullptr);
    // The record's heading is stored negated: 0x4000 becomes -0x4000.
    EXPECT_EQ(drum->m_heading, -0x4000);
    const ct::orbox* box = ct::get_orbox(drum->GetBoxHandle());
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->centre.x, 10.0f);
    EXPECT_FLOAT_EQ(box->centre.z, 5.0f);
    EXPECT_FLOAT_EQ(box->half.y, 4.0f);
    EXPECT_TRUE(drum->OwnsPrimitive(drum->GetBoxHandle()));
    EXPECT_FALSE(drum->OwnsPrimitive(drum->GetBoxHandle() + 1));
    EXPECT_FALSE(drum->OwnsPrimitive(kBcNoPrimitive));
    EXPECT_EQ(ActivePrimitives(), 1u);
    blocks.reset();
    EXPECT_EQ(ActivePrimitives(), 0u);
}

TEST_F(MgBcBlocks, TheCargoClosesBothEndsOfItsBoxWithQuadranglesFacingOut) {
    auto blocks = Load({At(eBcBlockCargo, 0.0f, 0.0f, -0x4000)});  // faces minus the heading minus a quarter: 0
    auto* cargo = dynamic_cast<CMgBcBlockCargo*>(blocks->GetBlock(0));
    ASSERT_NE(cargo, nullptr);
    EXPECT_EQ(cargo->m_heading, 0);
    // The box and the end quadrangles are all registered primitives, so a cargo takes five where a
    // drum takes one, and destruction has to give back all five.
    EXPECT_EQ(ActivePrimitives(), 5u);
    for (uint32_t h : cargo->m_quadHandles) {
        ASSERT_NE(h, kBcNoPrimitive);
        EXPECT_TRUE(cargo->OwnsPrimitive(h));
    }
    // Quadrangle 0 closes the +x end on its +z side: its normal points out of the hull there.
    const ct::quadrangle* q0 = ct::get_quadrangle(cargo->m_quadHandles[0]);
    ASSERT_NE(q0, nullptr);
    EXPECT_GT(q0->normal.x, 0.0f);
    EXPECT_GT(q0->normal.z, 0.0f);
    EXPECT_NEAR(q0->normal.x * q0->normal.x + q0->normal.z * q0->normal.z, 1.0f, 1e-5f);
    // The w of the corner holds the plane's distance from the origin. The hull's +x tip lies at x
    // = 30.36, z = 0, so normal · tip reduces to normal.x * 30.36.
    EXPECT_NEAR(q0->corner[0].w, q0->normal.x * 30.36f, 1e-3f);
    // The outline runs from the +x edge's side round to the -x edge and closes.
    EXPECT_FLOAT_EQ(cargo->m_outline[1][0], 30.36f);
    EXPECT_FLOAT_EQ(cargo->m_outline[4][0], -32.71f);
    // Edges running from each outline point to the next cancel out over a closed loop; a missing
    // or doubled edge would leave a remainder.
    float sum[3] = {};
    for (const auto& e : cargo->m_edges)
        for (int c = 0; c < 3; ++c) sum[c] += e[c];
    for (float s : sum) EXPECT_NEAR(s, 0.0f, 1e-3f);
    blocks.reset();
    EXPECT_EQ(ActivePrimitives(), 0u);
}

TEST_F(MgBcBlocks, ATurnedCargoCarriesItsOffCentreBoxAlongItsHull) {
    auto blocks = Load({At(eBcBlockCargo, 50.0f, 20.0f, 0)});  // a quarter turn from the unturned hull
    auto* cargo = dynamic_cast<CMgBcBlockCargo*>(blocks->GetBlock(0));
    ASSERT_NE(cargo, nullptr);
    // The hull's long axis in the world, from its -x end edge to its +x end edge.
    float u[3];
    // Subtracting two outline points cancels the cargo's position, leaving a pure direction that
    // can be compared with the box in the world.
    for (int c = 0; c < 3; ++c) u[c] = cargo->m_outline[1][c] - cargo->m_outline[4][c];
    const float len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    // The tips are 63.07 apart and their midpoint is at (30.36 - 32.71) / 2 = -1.175. The box's
    // offset of 1.32 is thus a value of its own and cannot be derived from the outline.
    ASSERT_NEAR(len, 30.36f + 32.71f, 1e-3f);
    for (float& v : u) v /= len;
    EXPECT_NEAR(std::fabs(u[2]), 1.0f, 1e-5f);  // turned: the hull now runs along z
    const ct::orbox* box = ct::get_orbox(cargo->GetBoxHandle());
    ASSERT_NE(box, nullptr);
    // The box's centre sits 1.32 toward the -x end along that axis, not at the position.
    EXPECT_NEAR(box->centre.x, 50.0f - 1.32f * u[0], 1e-4f);
    EXPECT_NEAR(box->centre.y, 0.0f, 1e-4f);
    // With u along z this is 18.68 or 21.32, depending on which way the hull was turned. An offset
    // left unrotated would show up in x instead.
    EXPECT_NEAR(box->centre.z, 20.0f - 1.32f * u[2], 1e-4f);
    // Its rotation turns the box's long side onto the hull's axis and keeps it upright.
    const float q[4] = {box->rotation.x, box->rotation.y, box->rotation.z, box->rotation.w};
    float rows[3][4];
    QuaternionToRows(q, rows);
    // Row 0 is the box's long axis in the world. The absolute value accepts either direction,
    // since a box turned by half a turn covers the same space.
    EXPECT_NEAR(std::fabs(rows[0][0] * u[0] + rows[0][1] * u[1] + rows[0][2] * u[2]), 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(rows[1][1]), 1.0f, 1e-5f);
}

TEST_F(MgBcBlocks, AHitInsideTheCooldownIsSilentAndHarmlessButStillWobbles) {
    auto blocks = Load({At(eBcBlockBuoyBasin, 0, 0)});
    CMgBcBlockBase* b = blocks->GetBlock(0);
    const float point[4] = {0, 0, 0, 0};
    BcHitReaction r{};
    // Strength is speed over 1.4, so 0.7 gives 0.5.
    EXPECT_FLOAT_EQ(b->OnHit(&r, point, 0.7f), 0.5f);
    EXPECT_NE(r.flags & kBcHitDamage, 0u);
    EXPECT_EQ(r.frames, 10);
    for (int i = 0; i < 5; ++i) b->Update();  // still inside the 10-frame cooldown, the wobble rising
    BcHitReaction again{};
    b->OnHit(&again, point, 1.4f);
    EXPECT_EQ(again.flags & kBcHitDamage, 0u);
    // The silent hit puts the cooldown back to its full length although five frames have passed,
    // so contact repeated within the cooldown stays silent instead of counting again every ten
    // frames.
    EXPECT_EQ(b->m_hitCooldown, kBcBlockHitCooldown);
    EXPECT_FLOAT_EQ(b->m_wobbleStrength, 1.0f);  // the stronger hit still feeds the wobble
    // Once the wobble falls, a stronger hit restarts its rise from the envelope's present height.
    for (int i = 0; i < 30; ++i) b->Update();
    // Read before the hit, because the expected timer is worked out from the height the envelope
    // had at that moment.
    const float envelope = b->m_wobbleEnvelope;
    ASSERT_GT(envelope, 0.0f);
    b->OnHit(&again, point, 1.4f);
    // The rise takes 15 frames. At an envelope of 0.4, for example, the wobble resumes round(0.4 *
    // 15) = 6 frames into its rise, so the timer is the full length less 6 and the height does not
    // jump.
    EXPECT_EQ(b->m_wobbleTimer, kBcBlockWobbleFrames - static_cast<int32_t>(std::lround(envelope * 15.0f)));
}

TEST_F(MgBcBlocks, TheStrengthComesFromTheBoatsSpeedAndOnlyAboveAFifthCounts) {
    struct Case {
        float speed, strength;
        bool damage;
    };
    // Strength is |speed| / 1.4, capped at 1: 0.28 gives 0.2, which is not above the limit, 0.2814
    // gives 0.201, which is, -0.7 gives 0.5 because reversing counts alike, and 3.0 is held at 1.
    constexpr Case kCases[] = {{0.28f, 0.2f, false}, {0.2814f, 0.201f, true}, {-0.7f, 0.5f, true}, {1.4f, 1.0f, true}, {3.0f, 1.0f, true}};
    for (const Case& c : kCases) {
        // A fresh obstacle for each speed; on a shared one the cooldown of an earlier hit would
        // suppress the damage flag.
        auto blocks = Load({At(eBcBlockLineSignB, 0, 0)});
        BcHitReaction r{};
        const float point[4] = {};
        EXPECT_NEAR(blocks->GetBlock(0)->OnHit(&r, point, c.speed), c.strength, 1e-3f) << c.speed;
        EXPECT_EQ((r.flags & kBcHitDamage) != 0, c.damage) << c.speed;
        EXPECT_EQ(r.flags & kBcHitSoft, 0u);
        EXPECT_FLOAT_EQ(r.pushFactor, 0.2f);
    }
}

TEST_F(MgBcBlocks, ASoftObstacleDipsAtEveryHitAndIsBackAfterFifteenFrames) {
    auto blocks = Load({At(eBcBlockDrum, 0, 0)});
    CMgBcBlockBase* drum = blocks->GetBlock(0);
    const float point[4] = {};
    BcHitReaction r{};
    drum->OnHit(&r, point, 0.05f);  // weak: no damage, still a dip
    EXPECT_EQ(r.flags, kBcHitSoft);
    // The dip has its full depth even at strength 0.05 / 1.4, about 0.04: it does not scale with
    // the hit.
    EXPECT_FLOAT_EQ(drum->m_sinkOffset, -1.0f);
    for (int i = 0; i < 14; ++i) drum->Update();
    // The fourteenth frame is still below the surface and the fifteenth reaches it, which pins the
    // length of the dip from both sides.
    EXPECT_LT(drum->m_sinkOffset, 0.0f);
    drum->Update();
    EXPECT_NEAR(drum->m_sinkOffset, 0.0f, 1e-5f);
    // The line sign is not soft, so even a strong hit leaves its height alone.
    auto hard = Load({At(eBcBlockLineSignS, 0, 0)});
    hard->GetBlock(0)->OnHit(&r, point, 1.0f);
    EXPECT_FLOAT_EQ(hard->GetBlock(0)->m_sinkOffset, 0.0f);
}

TEST_F(MgBcBlocks, AtRestTheFloatPointsKeepTheObstacleLevel) {
    auto blocks = Load({At(eBcBlockBuoy, 3.0f, 4.0f)});
    CMgBcBlockBase* buoy = blocks->GetBlock(0);
    buoy->Update();  // phases start at 0: no height, no bob
    const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(buoy->m_tilt[r][c], identity[r][c], 1e-6f) << r << c;
    // Elements 12 and 14 of the world matrix are the x and z translation, so bobbing must not
    // shift the obstacle sideways.
    EXPECT_FLOAT_EQ(buoy->m_world[12], 3.0f);
    EXPECT_FLOAT_EQ(buoy->m_world[14], 4.0f);
    for (int i = 0; i < 30; ++i) buoy->Update();
    // Whatever the phases have reached after 30 more frames, a float point stays within 0.035 and
    // the bob within 0.1; the small extra allows for rounding.
    for (float h : buoy->m_floatHeights) EXPECT_LE(std::fabs(h), 0.035f + 1e-6f);
    EXPECT_LE(std::fabs(buoy->m_bob), 0.1f + 1e-6f);
}

TEST_F(MgBcBlocks, ObstaclesFadeAtTheEdgeOfTheirRangeAndCastShadowsOnlyNearTheCamera) {
    struct Case {
        int32_t kind;
        float distance;
        uint32_t want;
        float fade;
    };
    // The fade values fit a linear fall over the last 10 units for a drum, (100 - 99.9) / 10 =
    // 0.01, and over the last 20 for a cargo, (300 - 299) / 20 = 0.05. The range itself is
    // exclusive: at exactly 100 or 300 nothing is set. A drum casts a shadow at 29 but not at 31,
    // and a cargo casts none even at 10. A fade of -1 means the value is not checked.
    constexpr Case kCases[] = {
        {eBcBlockDrum, 99.9f, kBcBlockFading, 0.01f}, {eBcBlockDrum, 100.0f, 0, -1.0f},
        {eBcBlockDrum, 29.0f, kBcBlockVisible | kBcBlockShadowLayer0, 1.0f}, {eBcBlockDrum, 31.0f, kBcBlockVisible, 1.0f},
        {eBcBlockCargo, 10.0f, kBcBlockVisible, 1.0f},     {eBcBlockCargo, 299.0f, kBcBlockFading, 0.05f},
        {eBcBlockCargo, 300.0f, 0, -1.0f},
    };
    BlockMesh mesh("block", {0x11, 0x22, 0x10}, &log);
    for (const Case& c : kCases) {
        auto blocks = Load({At(c.kind, 0, 0)});
        CMgBcBlockBase* b = blocks->GetBlock(0);
        b->Update();
        // The obstacle lies at the origin, so the eye's z is the distance.
        EyeAt(0.0f, 0.0f, c.distance);
        b->UpdateVisibility(&mesh);
        // The floating flag is masked out, since it says nothing about visibility.
        EXPECT_EQ(b->m_flags & ~kBcBlockFloating, c.want) << c.kind << " " << c.distance;
        if (c.fade >= 0.0f) { EXPECT_NEAR(b->m_fade, c.fade, 1e-3f) << c.kind << " " << c.distance; }
        // Log and mesh are shared by the cases, so both records are emptied before the draws of
        // each.
        log.clear();
        mesh.materialAtDraw.clear();
        // The three draws are called whatever the flags say; each must check its own flag and draw
        // nothing without it.
        b->DrawOpaque(&mesh);
        b->DrawFading(&mesh);
        b->DrawShadowLayer0(&mesh);
        std::vector<std::string> want;
        std::vector<bool> materials;
        // The opaque group takes both its variants: the plain part and the shadow-receiving one.
        if ((c.want & kBcBlockVisible) != 0) want = {"block:17", "block:16"}, materials = {true, true};
        // Assigned, not appended: no case here is both visible and fading. A fading obstacle draws
        // all three parts in this one pass, including the 0x22 part that the opaque pass leaves
        // out.
        if ((c.want & kBcBlockFading) != 0) want = {"block:17", "block:34", "block:16"}, materials = {true, true, true};
        // Into the shadow layer: pass groups 17 and 34 with the caster's shaders, no materials.
        if ((c.want & kBcBlockShadowLayer0) != 0) {
            want.insert(want.end(), {"block:17", "block:16", "block:34"});
            materials.insert(materials.end(), {false, false, false});
        }
        EXPECT_EQ(log, want) << c.kind << " " << c.distance;
        EXPECT_EQ(mesh.materialAtDraw, materials) << c.kind << " " << c.distance;
        EXPECT_EQ(b->m_flags & kBcBlockShadowLayer0, 0u);  // the shadow draw takes its flag
    }
}

TEST_F(MgBcBlocks, WithoutAMeshOrACameraAnObstacleIsNotDrawn) {
    auto blocks = Load({At(eBcBlockDrum, 0, 0)});
    CMgBcBlockBase* drum = blocks->GetBlock(0);
    drum->UpdateVisibility(nullptr);
    EXPECT_EQ(drum->m_flags & kBcBlockVisible, 0u);
    BlockMesh mesh("block", {0x11}, &log);
    g_pActionCameraManager->SetCurrentCamera(-1);
    // This half runs only if the manager really reports no current camera after the -1; otherwise
    // there is nothing to check.
    if (g_pActionCameraManager->GetCurrentCamera() == nullptr) {
        drum->UpdateVisibility(&mesh);
        EXPECT_EQ(drum->m_flags & (kBcBlockVisible | kBcBlockFading), 0u);
    }
}

// ---- the manager

TEST_F(MgBcBlocks, AnUnknownKindLeavesItsSlotEmptyButIsCounted) {
    auto blocks = Load({At(eBcBlockDrum, 0, 0), At(6, 0, 0), At(eBcBlockCargo, 50, 0)});
    // The count covers slots, not obstacles, so a loop up to GetCount has to test each GetBlock
    // result for null.
    EXPECT_EQ(blocks->GetCount(), 3);
    EXPECT_NE(blocks->GetBlock(0), nullptr);
    EXPECT_EQ(blocks->GetBlock(1), nullptr);
    EXPECT_EQ(blocks->GetBlock(2)->m_kind, eBcBlockCargo);
    // The sea level is written into each obstacle's height and has to step over the empty slot on
    // its way to slot 2.
    blocks->SetSeaLevel(-1.5f);
    EXPECT_FLOAT_EQ(blocks->GetBlock(2)->m_position[1], -1.5f);
    blocks->Update();  // the empty slot is skipped
}

TEST_F(MgBcBlocks, CountsBeyondTheSlotsOrBelowZeroAreRefusedAndChangeNothing) {
    auto blocks = Load({At(eBcBlockDrum, 0, 0)});
    // One record more than the 256 slots hold.
    std::string many = zelk_test::WriteBoatChaseBlocks(std::vector<zelk_test::BoatChaseBlockSpec>(257));
    EXPECT_FALSE(blocks->Load(many.data(), 257));
    EXPECT_FALSE(blocks->Load(many.data(), -1));
    EXPECT_FALSE(blocks->Load(nullptr, 1));
    // A refused load is turned away before the old obstacles are dropped, so the first drum is
    // still in place after three failures.
    EXPECT_EQ(blocks->GetCount(), 1);
    EXPECT_NE(blocks->GetBlock(0), nullptr);
    // Zero is a valid count and differs from a refusal: it succeeds and empties the manager.
    EXPECT_TRUE(blocks->Load(many.data(), 0));
    EXPECT_EQ(blocks->GetCount(), 0);
    BcHitReaction r{};
    r.damage = 7;
    const float point[4] = {};
    // With no obstacle to own the handle, the hit test leaves the caller's reaction as it was.
    blocks->HitTest(&r, 0, point, 1.0f);
    EXPECT_EQ(r.damage, 7);
}

TEST_F(MgBcBlocks, ACourseMemberWithMoreObstaclesThanSlotsIsRefusedWhole) {
    CMgBcBlockMan blocks;
    // Both sizes go into the same manager, the full 256 first, so the refused 257 has something it
    // could damage.
    for (int32_t n : {256, 257}) {
        std::string course = zelk_test::WriteBoatChaseCourseWithBlocks(
            {zelk_test::BoatChaseRoutePointSpec{}}, std::vector<zelk_test::BoatChaseBlockSpec>(size_t(n)));
        EXPECT_EQ(BcParseCourse(course.data(), uint32_t(course.size()), nullptr, &blocks), n <= kBcBlockCapacity) << n;
        EXPECT_EQ(blocks.GetCount(), 256) << n;  // the first load's; the second changes nothing
    }
}

TEST_F(MgBcBlocks, AHitOnABuoyDoesItsKindsFactorRoundedToTheNearest) {
    auto* game = dynamic_cast<CActionMgBcGame*>(CreateAction(kActionIdMgBcGame, nullptr));
    ASSERT_NE(game, nullptr);
    zelk_test::BoatChaseParamSpec entry;
    entry.blockFactors[eBcBlockBuoy] = 30;
    const std::string params = zelk_test::WriteBoatChaseParams({entry});
    // The order matters: the game must exist and hold its parameters before LoadHitFactors reads
    // them, and the factors must be loaded before HitTest uses them.
    game->OnParamFile(params.data(), uint32_t(params.size()));
    struct Case {
        float speed;
        int32_t damage;
    };
    // Damage is strength times -30: 0.7 gives 0.5 and -15; 0.686 gives 0.49 and -14.7, which
    // rounds to -15 where truncation would give -14; 0.28 gives 0.2 and -6.
    constexpr Case kCases[] = {{0.7f, -15}, {0.686f, -15}, {0.28f, -6}};
    for (const Case& c : kCases) {
        auto blocks = Load({At(eBcBlockDrum, 0, 0), At(eBcBlockBuoy, 20, 0)});
        blocks->LoadHitFactors();
        // The file holds 30 as a positive number; the loaded factor is its negative, so damage is
        // a loss.
        EXPECT_FLOAT_EQ(blocks->GetHitFactor(eBcBlockBuoy), -30.0f);
        BcHitReaction r{};
        const float point[4] = {20, 0, 0, 0};
        // The owner is found by the primitive handle, so the drum in slot 0 is asked first and
        // must decline.
        blocks->HitTest(&r, blocks->GetBlock(1)->GetBoxHandle(), point, c.speed);
        EXPECT_EQ(r.damage, c.damage) << c.speed;
        EXPECT_EQ(r.flags & kBcHitSoft, kBcHitSoft);
        EXPECT_EQ(blocks->GetBlock(0)->m_hitCooldown, 0);  // the drum does not own the contact
    }
}

TEST_F(MgBcBlocks, EachKindIsBoundToItsStageMesh) {
    // Static because the lookup lambda captures nothing and can reach only objects with static
    // storage. The list is cleared by hand since it outlives the test.
    static std::vector<uint16_t> asked;
    asked.clear();
    static BlockMesh meshes[13] = {
        {"m", {}, nullptr}, {"m", {}, nullptr}, {"m", {}, nullptr}, {"m", {}, nullptr}, {"m", {}, nullptr},
        {"m", {}, nullptr}, {"m", {}, nullptr}, {"m", {}, nullptr}, {"m", {}, nullptr}, {"m", {}, nullptr},
        {"m", {}, nullptr}, {"m", {}, nullptr}, {"m", {}, nullptr}};
    const StageMeshLookup saved = SetStageMeshLookup([](CActionStage*, uint16_t id, stage::CStageArea*) -> IStagePartMesh* {
        asked.push_back(id);
        return id < 13 ? &meshes[id] : nullptr;
    });
    CMgBcBlockMan blocks;
    blocks.BindModels();
    // Without a stage the lookup is not even called, so BindModels may run early but has to run
    // again once the stage exists.
    EXPECT_TRUE(asked.empty());  // no stage
    ASSERT_NE(CreateAction(7, nullptr), nullptr);
    blocks.BindModels();
    // Indexed by obstacle kind; the stage mesh ids do not follow the order of the kinds, so the
    // two lists must be kept in step.
    constexpr uint16_t kIds[eBcBlockKindCount] = {10, 11, 8, 9, 7, 12};
    for (int32_t k = 0; k < eBcBlockKindCount; ++k) EXPECT_EQ(blocks.GetMesh(k), &meshes[kIds[k]]) << k;
    // The lookup is global, so the previous one goes back for the tests that follow.
    SetStageMeshLookup(saved);
}

}  // namespace

#include "src/stage/stage_draw_nodes.h"
#include "tests/support/recording_context.h"

namespace {

// The brightness pass: the whole mesh drawn without receiving shadows, the switch back on after it, then the
// mesh's 0x10 groups.
class ReceiveLoggingMesh : public BlockMesh {
public:
    using BlockMesh::BlockMesh;
    // The switch is sampled during the draw because it is already restored when the test can look.
    // Nothing is logged here, so the log holds only the part draws.
    void DrawOpaqueQueueTranslucent() override { receiveWhileDrawn = StageShadowReceive(); }
    // -1 means never drawn, which is distinct from both switch values.
    int32_t receiveWhileDrawn = -1;
};

TEST_F(MgBcBlocks, TheBrightnessPassDrawsTheWholeObstacleWithoutShadowReceiveThenItsBrightGroups) {
    const auto context = std::make_unique<zelk_test::recording_context>();
    auto blocks = Load({At(eBcBlockDrum, 0, 0)});
    CMgBcBlockBase* drum = blocks->GetBlock(0);
    ReceiveLoggingMesh mesh("block", {0x11, 0x22, 0x10}, &log);
    drum->Update();
    // At 50 units a drum is fully visible, inside its range of 100 and clear of the fading edge.
    EyeAt(0.0f, 0.0f, 50.0f);
    drum->UpdateVisibility(&mesh);
    // Set to 1 beforehand, so that 0 during the draw and 1 after it can only come from the pass
    // itself.
    StageSetShadowReceive(1);
    drum->DrawShadowBrightness(&mesh);
    EXPECT_EQ(mesh.receiveWhileDrawn, 0);
    EXPECT_EQ(StageShadowReceive(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"block:16"})) << "then only its shadow-receiving parts";
}

// Obstacles hit through the manager's hit test, heard through the sound core with the chase's effect sheet
// loaded and seen by a particle manager holding the hit's splash.
class MgBcBlockHitFeedback : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        // This fixture does not derive from the collision one, so it empties the world itself,
        // here and again in teardown.
        ctt::empty_collision_world();
        WriteSheet("other_chase_effects", zelk_test::numbered_cues(16, 0, 0));
        // The upper 16 bits of a cue id select its sheet. The sheet has to be written, listed in
        // the table, loaded and stepped until ready before one of its cues can be heard.
        InstallTable({{kBcCueBlockHit >> 16, "other_chase_effects"}});
        ASSERT_EQ(snd_cue::LoadSheet(kBcCueBlockHit >> 16, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(kBcCueBlockHit >> 16));
        StartActions();
        ptc = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
        zelk_test::add_ptc_bodies(*ptc, {int32_t(kBcBlockHitEffect)});
    }
    void TearDown() override {
        SoundCoreTest::TearDown();
        ctt::empty_collision_world();
    }
    // The hit cues started since the last call.
    int32_t HitCues() {
        int32_t n = 0;
        for (snd_sys_cue::voice* v = snd_sys_cue::ActiveVoices().head; v != nullptr; v = v->m_next) {
            // A voice stays in the active list for several frames; remembering its handle makes it
            // count once. A voice that ended before this call is not seen.
            if (v->m_cueId != kBcCueBlockHit || !seen.insert(v->m_handle).second) continue;
            ++n;
        }
        return n;
    }
    CActionPtcMan* ptc = nullptr;
    std::set<uint32_t> seen;
};

TEST_F(MgBcBlockHitFeedback, ACountingHitSoundsAndSplashesAtTheContactAndASilentOneDoesNeither) {
    struct Case {
        const char* what;
        int32_t kind;
        float speed;
        bool again;  // a second hit at once, inside the first one's cooldown
        int32_t cues;
        int32_t splashes;
    };
    // Soft obstacles sound without a splash, while the basin and the cargo do both. The weak sign
    // has strength 0.28 / 1.4 = 0.2, not above the limit, so it does neither. The second hit on
    // the basin falls within the cooldown and adds nothing to the first one's cue and splash.
    constexpr Case kCases[] = {
        {"drum", eBcBlockDrum, 1.0f, false, 1, 0},
        {"buoy", eBcBlockBuoy, 1.0f, false, 1, 0},
        {"basin", eBcBlockBuoyBasin, 1.0f, false, 1, 1},
        {"cargo", eBcBlockCargo, 1.4f, false, 1, 1},
        {"weak sign", eBcBlockLineSignB, 0.28f, false, 0, 0},
        {"basin twice", eBcBlockBuoyBasin, 1.0f, true, 1, 1},
    };
    float x = 6.0f;
    for (const Case& c : kCases) {
        x += 10.0f;  // each case's splash at a place of its own
        // A manager for each case, so no cooldown carries over and its primitives are released at
        // the end of the round.
        CMgBcBlockMan blocks;
        zelk_test::BoatChaseBlockSpec spec;
        spec.kind = c.kind;
        spec.position[0] = x;
        spec.position[2] = -4.0f;
        std::string bytes = zelk_test::WriteBoatChaseBlocks({spec});
        ASSERT_TRUE(blocks.Load(bytes.data(), 1));
        // Splashes of earlier cases may still be alive, so only the difference is compared.
        const int32_t splashesBefore = ptc->CountLive(kBcBlockHitEffect);
        Frames(2);  // the same cue may play again at a position
        // The result is dropped on purpose: the call marks the voices already playing as seen, so
        // the next one counts this case's alone.
        HitCues();
        const float point[4] = {x + 0.5f, 0.25f, -4.0f, 1.0f};
        BcHitReaction r{};
        blocks.HitTest(&r, blocks.GetBlock(0)->GetBoxHandle(), point, c.speed);
        if (c.again) blocks.HitTest(&r, blocks.GetBlock(0)->GetBoxHandle(), point, 1.4f);
        Frames(1);
        EXPECT_EQ(HitCues(), c.cues) << c.what;
        EXPECT_EQ(ptc->CountLive(kBcBlockHitEffect) - splashesBefore, c.splashes) << c.what;
        // Cases without a splash have no position to check.
        if (c.splashes == 0) continue;
        const CPtcInstance* splash = nullptr;
        // The splash is picked out by exact equality of x, which works because the contact's x is
        // passed on unchanged and no other case uses it; the basin's is 36 + 0.5 = 36.5.
        for (size_t i = 0; i < ptc->LiveCount(); ++i)
            if (const CPtcInstance* p = ptc->LiveAt(i); p != nullptr && p->m_matrix[12] == point[0]) splash = p;
        ASSERT_NE(splash, nullptr) << c.what << ": the splash sits at the contact point";
        EXPECT_EQ(splash->m_matrix[13], point[1]) << c.what;
        EXPECT_EQ(splash->m_matrix[14], point[2]) << c.what;
    }
}

}  // namespace
