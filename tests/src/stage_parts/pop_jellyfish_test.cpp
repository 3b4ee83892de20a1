// The jellyfish tank: its set-up from a record, the walls, the velocity drawn again, the 50 drawn of 200,
// each one's own sort depth, and the freeze under mission bit 29 or the club-training editor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "src/minigame/02CabaIkusei/cabaiku_editor_mode.h"
#include "src/mission/mission_flags.h"
#include "src/stage_parts/stage_parts_jellyfish.h"
#include "src/wanderer/random15.h"
#include "tests/src/stage_parts/pop_fixture.h"

namespace {

using parts_test::PartsDrawRecorder;
using parts_test::PartsTestMesh;
using parts_test::PartsWorld;
using zelk_test::PrglayLayoutSpec;
using zelk_test::PrglayRecordSpec;

// Backs the query hook: the hook is a plain function without arguments, so a test sets its answer
// through this variable.
int32_t g_jellyEditorOpen = 0;
int32_t JellyEditorOpen() { return g_jellyEditorOpen; }

class JellyFishTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedBits_ = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;
        g_jellyEditorOpen = 0;
        // The hook is global, so TearDown sets it back to null and no later test sees this answer.
        g_ClubTrainingEditorQuery = JellyEditorOpen;
        g_Random15State = 555;
    }
    void TearDown() override {
        MissionAttributeStandIn = savedBits_;
        g_ClubTrainingEditorQuery = nullptr;
    }
    // Places one tank of a mesh with these materials; its part (null when none was made).
    CStagePartsJellyFish* PlaceTank(PartsWorld& world, std::vector<uint16_t> materials) {
        // The mesh goes in before the layout is placed, and its id 4 must match the record's 4; a
        // record whose mesh is not found yields a part without geometry.
        world.AddMesh(4, PartsTestMesh::WithMaterials(std::move(materials)));
        CFileStagePgl* layout = world.Place(PrglayLayoutSpec{{PrglayRecordSpec::Of("JellyFish", 4, 0)}});
        const std::vector<CStageParts*> parts = PartsWorld::PartsOf(layout);
        // Also null when there is more than one part or the part is of another type, so callers
        // assert on the result before using it.
        return parts.size() == 1 ? dynamic_cast<CStagePartsJellyFish*>(parts[0]) : nullptr;
    }
    uint32_t savedBits_ = 0;
};

// Counts the events that start with the prefix, so "items:1" would also count an event "items:10".
int32_t JellyTraceCount(const PartsDrawRecorder& r, const std::string& prefix) {
    int32_t n = 0;
    for (const std::string& e : r.Events()) n += e.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

TEST_F(JellyFishTest, TheSameGeneratorStateBuildsTheSameSwarmWithSixDrawsEach) {
    std::vector<float> first;
    for (int32_t round = 0; round < 2; ++round) {
        // The first round has moved the generator on, so each round starts again from the same
        // state.
        g_Random15State = 555;
        PartsWorld world;
        CStagePartsJellyFish* tank = PlaceTank(world, {0x11, 0x22});
        ASSERT_NE(tank, nullptr);
        ASSERT_NE(tank->meshGeometry, nullptr);
        EXPECT_STREQ(tank->GetName(), "CStagePartsJellyFish");
        uint32_t s = 555;
        // Replays the generator by hand: 555 * 85 + 127 = 47302, which masked to 15 bits is 14534.
        // The sequence repeats only after 32768 steps, so one draw too many or too few in the
        // set-up ends in a different state.
        for (int32_t i = 0; i < kJellyFishCount * 6; ++i) s = (s * 85u + 127u) & 0x7FFFu;
        EXPECT_EQ(g_Random15State, s);
        std::vector<float> swarm;
        for (const JellyFishInstance* j : tank->meshGeometry->jellyfish) {
            EXPECT_GE(j->position[0], -3.6f);
            EXPECT_LE(j->position[0], 7.8f);
            EXPECT_GE(j->position[1], 0.8f);
            EXPECT_LE(j->position[1], 3.8f);
            EXPECT_GE(j->position[2], 20.3f);
            EXPECT_LE(j->position[2], 21.3f);
            EXPECT_GE(j->spin, -128);
            EXPECT_LE(j->spin, 127);
            // Four values per jellyfish are kept and compared exactly: the same draws must give
            // bit-identical floats, so no tolerance is needed.
            swarm.insert(swarm.end(), {j->position[0], j->position[1], j->velocity[0], float(j->heading)});
        }
        if (round == 0)
            first = swarm;
        else
            EXPECT_EQ(swarm, first);
        // 200 sort geometries and the mesh geometry; two sort nodes per jellyfish, then opaque, luminance
        // and clip set-up on the mesh geometry.
        EXPECT_EQ(tank->Geometries().count(), uint64_t(kJellyFishCount + 1));
        // With 200 jellyfish this is 403: the 0x22 part brings the 400 sort nodes, the 0x11 part
        // the opaque and luminance nodes.
        EXPECT_EQ(tank->Renderers().count(), uint64_t(kJellyFishCount * 2 + 3));
    }
}

TEST_F(JellyFishTest, RenderNodesFollowTheMaterials) {
    struct Case {
        std::vector<uint16_t> materials;
        uint64_t nodes;
    };
    // The last case comes to 404, one more than {0x11, 0x22} gives in the test above: the 0x100
    // part adds a single node for the whole tank, not one per jellyfish.
    const Case cases[] = {
        {{0x11}, 3},                             // opaque, luminance, clip set-up
        {{0x44}, uint64_t(kJellyFishCount) + 1},  // a sort node each, clip set-up
        {{0x11, 0x22, 0x100}, uint64_t(kJellyFishCount) * 2 + 4},
    };
    for (const Case& c : cases) {
        PartsWorld world;
        CStagePartsJellyFish* tank = PlaceTank(world, c.materials);
        ASSERT_NE(tank, nullptr);
        EXPECT_EQ(tank->Renderers().count(), c.nodes);
    }
    // A record naming no mesh leaves the part empty.
    PartsWorld world;
    CFileStagePgl* layout = world.Place(PrglayLayoutSpec{{PrglayRecordSpec::Of("JellyFish", 77, 0)}});
    // The part itself must still exist; at() throws if the list is empty instead of reading past
    // its end.
    auto* empty = dynamic_cast<CStagePartsJellyFish*>(PartsWorld::PartsOf(layout).at(0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->meshGeometry, nullptr);
    EXPECT_EQ(empty->Geometries().count(), 0u);
}

TEST_F(JellyFishTest, TheWallsPushEscapeesBackAndChangeTheirSpin) {
    struct Case {
        const char* what;
        float x, y;
        int axis;
        // The position on that axis after the step, and the signed velocity change, which points
        // back into the tank.
        float wall;
        float push;
    };
    const Case cases[] = {
        {"too far right", 7.8f, 2.0f, 0, kJellyFishMaxX, -kJellyFishWallPush},
        {"too far left", -3.6f, 2.0f, 0, kJellyFishMinX, kJellyFishWallPush},
        {"too low", 1.0f, 0.8f, 1, kJellyFishMinY, kJellyFishWallPush},
        {"too high", 1.0f, 3.8f, 1, kJellyFishMaxY, -kJellyFishWallPush},
    };
    for (const Case& c : cases) {
        JellyFishInstance j;
        j.position[0] = c.x, j.position[1] = c.y;
        j.velocity[0] = j.velocity[1] = 0.002f;  // above the redraw threshold
        j.spin = 1000;                           // outside the range a new spin takes
        // A single draw always shows here, because the generator never maps a state to itself.
        const uint32_t before = g_Random15State;
        j.Step();
        EXPECT_FLOAT_EQ(j.position[c.axis], c.wall) << c.what;
        // The push is added first and the sum then damped by 0.99. Without a push the result would
        // be 0.00198.
        EXPECT_NEAR(j.velocity[c.axis], (0.002f + c.push) * 0.99f, 1e-7f) << c.what;
        EXPECT_LE(std::abs(j.spin), 128) << c.what;
        EXPECT_NE(g_Random15State, before) << c.what;
        EXPECT_FLOAT_EQ(j.scale[0], 1.4f) << c.what;
    }
}

TEST_F(JellyFishTest, ADecayedVelocityIsDrawnAgainAlongTheHeadingBeforeMoving) {
    JellyFishInstance j;
    j.position[0] = 1.0f, j.position[1] = 2.0f;
    // Below the redraw threshold, unlike the 0.002 of the wall test, so this step must draw a new
    // velocity.
    j.velocity[0] = 0.0005f;
    j.heading = 0x4000;  // along -x
    j.Step();
    // Step damps the velocity after moving, so dividing by 0.99 gives back the velocity the move
    // used.
    const float vx = j.velocity[0] / 0.99f, vy = j.velocity[1] / 0.99f;
    EXPECT_LE(vx, 0.0f);
    EXPECT_NEAR(vy, 0.0f, 1e-6f);
    // Had the move come before the redraw, x would have grown by the old 0.0005 to 1.0005.
    EXPECT_NEAR(j.position[0], 1.0f + vx, 1e-6f);
    // Heading 0 points along +y; 45 degrees of tilt about x, then the turn about z.
    JellyFishInstance k;
    k.position[0] = 1.0f, k.position[1] = 2.0f;
    k.velocity[1] = 0.002f;
    k.Step();
    // The quaternion holds half the angle: sin 22.5° = 0.38268 and cos 22.5° = 0.92388, the minus
    // sign making it a tilt of -45° about x.
    EXPECT_NEAR(k.rotation[0], -0.38268343f, 1e-6f);
    EXPECT_NEAR(k.rotation[3], 0.92387953f, 1e-6f);
}

TEST_F(JellyFishTest, OnlyTheFirstFiftyAreTestedAndDrawnEachAtItsOwnDepth) {
    PartsWorld world;
    CStagePartsJellyFish* tank = PlaceTank(world, {0x11, 0x22});
    ASSERT_NE(tank, nullptr);
    CStagePartsJellyFishMeshGeometry& g = *tank->meshGeometry;
    pop_test::ViewVolume view;
    // Move two drawn jellyfish in front of the camera at different depths.
    g.jellyfish[0]->position[2] = -5.0f;
    g.jellyfish[1]->position[2] = -9.0f;
    for (JellyFishInstance* j : g.jellyfish) j->position[0] = 0.0f, j->position[1] = 0.0f;
    // The rest, including those past the first fifty, also stand in front of the camera, so only
    // the drawing limit can leave them invisible.
    for (int32_t i = 2; i < kJellyFishCount; ++i) g.jellyfish[i]->position[2] = -7.0f;
    g.ClipSetup();
    int32_t visible = 0;
    for (int32_t i = 0; i < kJellyFishCount; ++i) {
        if (i >= kJellyFishDrawn) {
            EXPECT_EQ(g.jellyfish[i]->visible, 0) << i;
        }
        visible += g.jellyfish[i]->visible;
    }
    EXPECT_EQ(visible, kJellyFishDrawn);
    // The sort nodes of jellyfish 0 and 1 carry their own depths for every camera.
    for (int32_t i = 0; i < 2; ++i) {
        CStagePartsJellyFishSortGeometry* sort = g.jellyfish[i]->sortGeometry;
        int32_t nodes = 0;
        // The tank's list mixes the sort nodes of the whole swarm with the shared ones, so the
        // nodes of one jellyfish are found by their sort geometry.
        for (auto* n = tank->Renderers().first(); n != nullptr; n = n->next) {
            if (n->element->GetVisible() != sort) continue;
            ++nodes;
            for (float d : n->element->m_cameraDepth) EXPECT_NEAR(d, i == 0 ? -5.0f : -9.0f, 1e-4f);
        }
        EXPECT_EQ(nodes, 2) << i;
    }
    PartsDrawRecorder r;
    g.DrawOpaque();
    EXPECT_EQ(JellyTraceCount(r, "items:0"), kJellyFishDrawn);  // the opaque part of each drawn jellyfish
    // The translucent part is left to the sort geometry, which draws it below with the jellyfish's
    // own depth.
    EXPECT_EQ(JellyTraceCount(r, "items:1"), 0);
    r.Clear();
    g.jellyfish[0]->sortGeometry->DrawSort();
    EXPECT_EQ(r.Text(), "world:0 blend:0 colorwrite:1 material:1 items:1");
}

TEST_F(JellyFishTest, TheSwarmFreezesUnderMissionBit29OrTheDressUpEditor) {
    PartsWorld world;
    CStagePartsJellyFish* tank = PlaceTank(world, {0x11, 0x22});
    ASSERT_NE(tank, nullptr);
    CStagePartsJellyFishMeshGeometry& g = *tank->meshGeometry;
    struct Case {
        const char* what;
        uint32_t bits;
        int32_t editor;
        bool frozen;
    };
    // The last case sets the neighbouring bit 30, which shows that the freeze depends on bit 29
    // and not on just any mission bit.
    const Case cases[] = {
        {"mission bit 29", 1u << 29, 0, true},
        {"dress-up editor in mode 0", 0, 1, true},
        {"neither", 1u << 30, 0, false},
    };
    for (const Case& c : cases) {
        MissionAttributeStandIn = c.bits;
        g_jellyEditorOpen = c.editor;
        // Marked visible by hand, so that an empty trace comes from the freeze and not from
        // culling.
        for (JellyFishInstance* j : g.jellyfish) j->visible = 1;
        const float x = g.jellyfish[3]->position[0], y = g.jellyfish[3]->position[1];
        const uint32_t generator = g_Random15State;
        g.Update();
        g.ClipSetup();
        PartsDrawRecorder r;
        g.DrawOpaque();
        g.jellyfish[0]->sortGeometry->DrawSort();
        g.jellyfish[0]->sortGeometry->DrawSortLuminance();
        EXPECT_EQ(g.jellyfish[3]->position[0] == x && g.jellyfish[3]->position[1] == y, c.frozen) << c.what;
        // Jellyfish 70 lies past the fifty drawn: a running ClipSetup clears its mark, a frozen
        // one leaves the 1 set above.
        EXPECT_EQ(g.jellyfish[70]->visible, c.frozen ? 1 : 0) << c.what;
        EXPECT_EQ(r.Events().empty(), c.frozen) << c.what;
        // Checked only when frozen, since a moving swarm draws numbers just when one meets a wall
        // or its velocity has decayed, which need not happen in a given update.
        if (c.frozen) {
            EXPECT_EQ(g_Random15State, generator) << c.what;
        }
    }
}

}  // namespace
