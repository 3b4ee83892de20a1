// The blood action: splashes in 64 slots, drops that land only on flat plain ground or on walls, the
// serial ring that keeps at most 512 drops alive, the hit entry's record choice and delay, the parameter
// files, and the suppression flags.
#include "src/effect/blood_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/collision/hit_result.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_file_manager.h"
#include "src/mission/scenario_state.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/wanderer/random15.h"
#include "src/effect/blood_draw.h"
#include "src/render_target/render_target.h"
#include "src/scene/scene_pass.h"
#include "tests/src/effect/render_target_pass_fixture.h"
#include "tests/support/blood_param_writer.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/recording_context.h"

namespace {
namespace blood_manager_test {

using Brix::vec4;

// A scripted world: a floor of height slope·x (+ step beyond stepAt), one material, and optionally a wall
// in the plane z = wallZ facing -z.
struct World {
    // The defaults describe a flat, plain floor at height 0 with no wall. A test changes only the
    // fields it is about, and SetUp puts the rest back by assigning a fresh World.
    float slope = 0.0f;
    // The step starts so far out that no drop reaches it unless a test moves it closer.
    float stepAt = 1e9f;
    float step = 0.0f;
    uint32_t material = 0;
    bool floor = true;
    bool wall = false;
    float wallZ = 0.5f;
    int32_t segments = 0;
};
World g_world;

// The step applies strictly beyond stepAt, so a point exactly at stepAt still has the lower
// height.
float Height(float x) { return g_world.slope * x + (x > g_world.stepAt ? g_world.step : 0.0f); }

// Stands in for the ground query. The height is sampled at from.x alone, so the line is treated as
// vertical. It hits when it starts at or above the floor and ends at or below it. On a miss the
// flag is 0, the end point comes back unchanged and the hit record is not touched.
vec4 Line(uint8_t* flag, const vec4& from, const vec4& to, uint32_t, ct::hit_result* hit) {
    const float h = Height(from.x);
    const bool found = g_world.floor && from.y >= h && to.y <= h;
    if (flag != nullptr) *flag = found ? 1 : 0;
    if (!found) return to;
    // The material sits in the attribute's second byte; the low byte holds something else.
    if (hit != nullptr) hit->attribute = (g_world.material << 8) | 0x1Bu;
    // Only the height changes from the start point: a line from (0, 2, 0) down through a floor at
    // 0 returns (0, 0, 0).
    return {from.x, h, from.z, 0.0f};
}

// Intersects a segment with the wall plane. Only the signed z distances of both ends matter, since
// the wall has no limits in x or y. With the wall at 0.5, a segment from z = 0 to z = 1 gives a =
// -0.5 and b = 0.5, so t = 0.5.
bool Segment(const vec4& from, const vec4& to, ct::hit_result* hit) {
    ++g_world.segments;
    if (!g_world.wall) return false;
    const float a = from.z - g_world.wallZ, b = to.z - g_world.wallZ;
    // Both ends on one side means no crossing. Past this line the signs differ, so a - b cannot be
    // zero in the division below. An end lying exactly on the plane counts with the positive side.
    if ((a < 0) == (b < 0)) return false;
    const float t = a / (a - b);
    if (hit != nullptr) {
        hit->point = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, g_world.wallZ, 0.0f};
        hit->normal = {0.0f, 0.0f, -1.0f, 0.0f};
    }
    return true;
}

// The stage counts as having collision only when the test puts up a wall. With the default world a
// hit therefore makes its four ground splashes and no wall splashes.
bool HasStage() { return g_world.wall; }

class BloodTest : public ::testing::Test {
protected:
    // The collision queries and the action manager pointer are process-wide, so both are saved
    // before they are replaced. The manager pointer must be set before CreateAction, because the
    // new action is expected to belong to this fixture's manager.
    void SetUp() override {
        g_world = World{};
        saved = BloodCollisionQueries();
        BloodCollisionQueries() = BloodCollision{&Line, &Segment, &HasStage};
        previous = g_pActionManager;
        g_pActionManager = &actions;
        blood = dynamic_cast<CActBloodManager*>(CreateAction(kActionIdBloodManager, nullptr));
        ASSERT_NE(blood, nullptr);
    }
    // The actions are destroyed while the global pointer still names their manager and the
    // scripted queries are still installed; only then do the saved values return. This also runs
    // when the assertion in SetUp fails.
    void TearDown() override {
        actions.DestroyAll();
        g_pActionManager = previous;
        BloodCollisionQueries() = saved;
    }
    // Builds a placement matrix without rotation, with the position in elements 12 to 14. Every
    // call writes the same static array, so the returned pointer shows the requested place only
    // until the next call.
    static const float* At(float x, float y, float z) {
        static float m[16];
        const float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
        std::memcpy(m, t, sizeof m);
        return m;
    }
    BloodCollision saved{};
    CActionManager actions;
    CActionManager* previous = nullptr;
    CActBloodManager* blood = nullptr;
};

TEST_F(BloodTest, ASplashWithoutDropsIsGoneAfterTheNextUpdateAndSlotsRunOutAtSixtyFour) {
    BloodParam none;
    none.dropCount = 0;
    // Even a splash with no drops takes a slot and counts as present until the next PostUpdate
    // collects it.
    const int32_t slot = blood->Spawn(none, At(0, 0, 0));
    ASSERT_EQ(slot, 0);
    EXPECT_FALSE(blood->IsSlotFree(slot));
    blood->PostUpdate();
    EXPECT_TRUE(blood->IsSlotFree(slot));
    EXPECT_EQ(blood->splashCount, 0);

    // Slots are handed out from the lowest free one. Slot 0 was released above, so the indices run
    // from 0 to 63 again, and the next request gets -1 because nothing is evicted to make room.
    for (int32_t i = 0; i < kBloodSlots; ++i) ASSERT_EQ(blood->Spawn(none, At(0, 0, 0)), i);
    EXPECT_EQ(blood->Spawn(none, At(0, 0, 0)), -1);
    // The free function is given no manager, yet it must empty the one this fixture created.
    ClearBlood();
    EXPECT_FALSE(blood->HasSplash());
}

// Lands single drops on differently scripted floors. Life is read from alpha alone: above zero the
// drop lives, at zero it is dead.
TEST_F(BloodTest, ADropLivesOnlyOnFlatPlainGround) {
    struct Case {
        const char* name;
        World world;
        float target;
        bool alive;
    };
    World bath;
    bath.material = 27;
    World mesh;
    mesh.material = 22;
    World strange;
    strange.material = 49;
    World step;
    // The ground rises just beyond x = 0.1, near the edge of a drop of size 0.1 at the origin. A
    // rise of 0.05 kills the drop and one of 0.04 does not, which brackets the limit.
    step.stepAt = 0.1f;
    step.step = 0.05f;
    World smallStep = step;
    smallStep.step = 0.04f;
    World steep;
    steep.slope = std::tan(20.0f * 3.14159265f / 180.0f);
    World gentle;
    gentle.slope = std::tan(10.0f * 3.14159265f / 180.0f);
    World nothing;
    nothing.floor = false;
    // The sloped cases use a tiny target size to keep the step rule out of play. Across 0.02 a
    // 20-degree floor rises about 0.007, far less than the 0.04 that passes, so the angle decides.
    // Across a width of 1 even the 10-degree floor would rise about 0.18.
    const Case cases[] = {
        {"flat", World{}, 1.0f, true},     {"bath water", bath, 1.0f, false},   {"metal mesh", mesh, 1.0f, false},
        {"material 49", strange, 1.0f, false}, {"step 0.05", step, 0.1f, false}, {"step 0.04", smallStep, 0.1f, true},
        {"20 degrees", steep, 0.02f, false}, {"10 degrees", gentle, 0.02f, true}, {"no ground", nothing, 1.0f, false},
    };
    BloodSplash splash;
    for (const Case& c : cases) {
        g_world = c.world;
        BloodDrop d;
        d.position = {0.0f, 2.0f, 0.0f, 0.0f};
        d.targetSize = c.target;
        splash.LandDrop(d);
        EXPECT_EQ(d.alpha > 0.0f, c.alive) << c.name;
        if (c.alive) {
            // In every case that lives the floor under x = 0 has height 0, so 0.035 is the lift of
            // the drop above the ground.
            EXPECT_NEAR(d.position.y, 0.035f, 1e-4f) << c.name;
        }
    }
    g_world = gentle;
    BloodDrop tilted;
    tilted.position = {0.0f, 2.0f, 0.0f, 0.0f};
    tilted.targetSize = 0.02f;
    splash.LandDrop(tilted);
    // Angles are 16-bit turns: 65536 / 360 is about 182.04 units per degree, so 10 degrees is
    // about 1820 units. The sign is negative for ground rising towards +x.
    EXPECT_NEAR(float(tilted.tilt), -10.0f * 182.04445f, 2.0f) << "tilted with the ground along x";
    // -0x4000 is minus a quarter turn, which lays the quad flat; a drop on a wall has pitch 0
    // instead.
    EXPECT_EQ(tilted.pitch, -0x4000) << "no slope along z";
}

TEST_F(BloodTest, AHitAimedUpDelaysItsDropsByTenFramesAndFarGroundUsesTheFarRecords) {
    struct Case {
        float dy;
        float height;
        int32_t start;
    };
    // Each direction has length 1. Straight down leaves the start at frame 5, level adds 5 and
    // straight up adds 10, so the delay grows with the upward part of the direction.
    const Case cases[] = {{1.0f, 1.0f, 15}, {-1.0f, 1.0f, 5}, {0.0f, 1.0f, 10}};
    for (const Case& c : cases) {
        // Emptying the manager first makes the new hit's splashes start at slot 0 again, which the
        // checks below index directly.
        blood->Clear();
        blood->SpawnFromHit({0, c.height, 0, 0}, {0, c.dy, c.dy == 0.0f ? 1.0f : 0.0f, 0});
        ASSERT_EQ(blood->splashCount, 4) << "ground splashes only, the stage has no collision";
        EXPECT_EQ(blood->splashes[0]->drops[0].startFrame, c.start) << c.dy;
        EXPECT_EQ(blood->splashes[0]->flags & kBloodFlagShaderValues, 0u);
    }
    // Loaded records: ground near takes records 0-3, far 4-7; a record of tiny sizes makes nothing.
    blood->recordsLoaded = 1;
    // Each record gets its own drop count, from 10 upwards, so that a splash's count tells which
    // record it was made from.
    for (int32_t i = 0; i < kBloodParamRecords; ++i) blood->records[i].dropCount = uint32_t(10 + i);
    // A hit skips this record without leaving a gap in the slots. Records 0, 1 and 3 fill slots 0
    // to 2, which is why slot 2 shows 13 drops and not 12.
    blood->records[2].startSize = blood->records[2].targetSize = 0.04f;
    blood->Clear();
    blood->SpawnFromHit({0, 1, 0, 0}, {0, 0, 1, 0});
    ASSERT_EQ(blood->splashCount, 3);
    EXPECT_EQ(blood->splashes[0]->dropCount, 10u);
    EXPECT_EQ(blood->splashes[2]->dropCount, 13u);
    blood->Clear();
    // The hit is now 150 above the floor, which counts as far. Slot 0 is made from record 4 and so
    // has 14 drops.
    blood->SpawnFromHit({0, 150, 0, 0}, {0, 0, 1, 0});
    ASSERT_EQ(blood->splashCount, 4);
    EXPECT_EQ(blood->splashes[0]->dropCount, 14u);
}

TEST_F(BloodTest, WallSplashesLandOnTheStageWallFacingTheSprayWithoutAPlayer) {
    g_world.wall = true;
    // Without a floor the ground splashes are still created, but none of their drops can land.
    // This separates them from the wall splashes, which depend only on the segment query.
    g_world.floor = false;
    BloodParam record;
    record.dropCount = 4;
    record.distance = 1.0f;
    record.mode = 1;
    record.spread = 2.0f;
    blood->recordsLoaded = 1;
    // All records are equal, so the result does not depend on whether the near or the far set is
    // chosen.
    for (BloodParam& r : blood->records) r = record;
    blood->SpawnFromHit({0, 1, 0, 0}, {0, 0, 1, 0});
    ASSERT_EQ(blood->splashCount, 8) << "ground far: the far records, the ground drops die";
    // The ground splashes come first, in slots 0 to 3, and are already over. They keep their slots
    // until an update, so the first wall splash is in slot 4.
    EXPECT_TRUE(blood->splashes[0]->IsFinished());
    const BloodSplash* wall = blood->splashes[4];
    int32_t alive = 0;
    for (uint32_t i = 0; i < wall->dropCount; ++i) {
        const BloodDrop& d = wall->drops[i];
        // Drops that found no wall are passed over, since their position and pitch mean nothing
        // here. The count after the loop makes sure that the checks ran at least once.
        if (!(d.alpha > 0.0f)) continue;
        ++alive;
        EXPECT_EQ(d.pitch, 0) << "upright";
        // The wall's normal points to -z, so the offset is subtracted: the drop ends at z =
        // 0.4975, on the side the spray came from.
        EXPECT_NEAR(d.position.z, 0.5f - 0.0025f, 1e-4f) << "just off the wall, on the normal's side";
    }
    EXPECT_GT(alive, 0);
}

TEST_F(BloodTest, OnlyFiveHundredTwelveDropsLiveAtOnceTheOldestGivingWay) {
    BloodParam record;
    record.dropCount = 100;
    // Six splashes of 100 drops use serial numbers 0 to 599 with no update between them. The ring
    // holds 512, so the last 88 drops take serials 0 to 87 again and end the drops that held them,
    // all in the first splash.
    for (int i = 0; i < 6; ++i) ASSERT_GE(blood->Spawn(record, At(0, 0, 0)), 0);
    const BloodSplash* first = blood->splashes[0];
    EXPECT_EQ(first->drops[87].alpha, 0.0f) << "serial 87 was taken again by the 600th drop";
    EXPECT_GT(first->drops[88].alpha, 0.0f);
    // The 600th drop has number 599, and 599 - 512 = 87. The next serial to be handed out is
    // therefore 88.
    EXPECT_EQ(blood->splashes[5]->drops[99].serial, 599 % 512);
    EXPECT_EQ(blood->dropSerial, 600 % 512);
}

// One hit of large splashes runs the ring round more than once before any update: a drop that has
// already given way still holds its serial, and the next turn must find the live holder instead.
TEST_F(BloodTest, AHitThatRunsTheSerialRingRoundTwiceStillKeepsOnlyTheNewest512Drops) {
    blood->recordsLoaded = 1;
    // Each record asks for as many drops as there are serials, so every splash of the hit pushes
    // out the one before it and only the last can keep living drops.
    for (BloodParam& r : blood->records) r.dropCount = kBloodSerials;
    blood->SpawnFromHit({0, 1, 0, 0}, {0, 0, 1, 0});
    ASSERT_EQ(blood->splashCount, 4) << "ground splashes only, the stage has no collision";
    uint32_t alive[4] = {};
    for (int32_t s = 0; s < 4; ++s)
        for (uint32_t i = 0; i < blood->splashes[s]->dropCount; ++i)
            alive[s] += blood->splashes[s]->drops[i].alpha > 0.0f ? 1u : 0u;
    // The counts are summed for the check and printed one by one, so a failure shows which splash
    // kept drops it should have lost.
    EXPECT_EQ(alive[0] + alive[1] + alive[2], 0u) << alive[0] << " " << alive[1] << " " << alive[2];
    EXPECT_GT(alive[3], 0u) << "the newest splash's drops landed on the flat floor";
    blood->PostUpdate();
    EXPECT_EQ(blood->splashCount, 1) << "the three older splashes are over";
}

TEST_F(BloodTest, BadRecordsAndSlotsAreHandledSafely) {
    BloodParam huge;
    // Every value here is extreme: a count far above the maximum, zero frames where a rate is
    // derived by division, and frame sums too large for 255.
    huge.dropCount = 100000;
    huge.growthFrames = 0;
    huge.fadeFrames = 0;
    huge.startFrame = 250;
    huge.spreadFrames = 90;
    huge.fadeDelay = 200;
    const int32_t slot = blood->Spawn(huge, At(0, 0, 0));
    ASSERT_GE(slot, 0);
    const BloodSplash* s = blood->splashes[slot];
    EXPECT_EQ(s->dropCount, kBloodMaxDrops);
    EXPECT_EQ(s->drops[0].size, s->drops[0].targetSize) << "no growth frames: full size at once";
    EXPECT_TRUE(std::isfinite(s->fadeRate));
    // The last drop would start near frame 250 + 90 = 340. Wrapped to a byte that would be about
    // 84, earlier than the first drop, so the value has to stop at 255.
    EXPECT_EQ(s->drops[kBloodMaxDrops - 1].startFrame, 255) << "late drops saturate, never wrap to early";
    // The fade frame is the start frame plus the delay: 250 + 200 = 450, which is held at 255 too.
    EXPECT_EQ(s->drops[0].fadeFrame, 255);

    // Numbers just below, just above and far outside the slot range read as free, and writing to
    // them or removing them does nothing. The real splash must still be there afterwards.
    for (int32_t bad : {-1, kBloodSlots, 1000}) {
        EXPECT_TRUE(blood->IsSlotFree(bad)) << bad;
        blood->SetSplashMatrix(bad, At(1, 1, 1));
        blood->Remove(bad);
    }
    EXPECT_EQ(blood->splashCount, 1);
    blood->SetSplashMatrix(slot + 1, At(1, 1, 1));  // empty: nothing
    blood->SetSplashMatrix(slot, At(3, 0, 0));
    // Element 12 is the x translation of the matrix.
    EXPECT_EQ(blood->splashes[slot]->matrix[12], 3.0f);

    // A drop too small to see is dead from the start.
    BloodParam tiny;
    tiny.targetSize = 0.01f;
    // Spawn still returns a usable slot for such a record, but its splash is finished before any
    // update.
    const int32_t t = blood->Spawn(tiny, At(0, 0, 0));
    EXPECT_TRUE(blood->splashes[t]->IsFinished());
}

TEST_F(BloodTest, DropsGrowHoldFadeAndTheSplashEndsWhenAllHaveFaded) {
    BloodParam record;
    record.dropCount = 1;
    record.startFrame = 2;
    record.growthFrames = 4;
    record.fadeDelay = 6;
    record.fadeFrames = 5;
    record.startSize = 0.5f;
    record.targetSize = 1.0f;
    const int32_t slot = blood->Spawn(record, At(0, 0, 0));
    BloodSplash* s = blood->splashes[slot];
    const BloodDrop& d = s->drops[0];
    // The growth per frame is (1.0 - 0.5) / 4 = 0.125.
    EXPECT_FLOAT_EQ(d.growth, 0.125f);
    // These two updates are frames 0 and 1. The drop starts at frame 2, so its size has not moved
    // yet.
    for (int f = 0; f < 2; ++f) s->Update(1.0f);
    EXPECT_FLOAT_EQ(d.size, 0.5f) << "before its start frame";
    // Frames 2 to 6 give five growth steps, one more than growthFrames: 0.5 + 5 x 0.125 = 1.125,
    // slightly above the target size.
    for (int f = 0; f < 5; ++f) s->Update(1.0f);
    EXPECT_NEAR(d.size, 1.125f, 1e-5f);
    // Frame 7 changes nothing and frame 8, start 2 plus delay 6, takes the first fade step. One
    // step is 255 / 5 = 51, which leaves 204.
    for (int f = 0; f < 2; ++f) s->Update(1.0f);
    EXPECT_FLOAT_EQ(d.alpha, 204.0f) << "fading from frame 8";
    // Four more steps of 51 take the alpha from 204 to exactly 0 at frame 12, and the only drop's
    // death ends the splash.
    for (int f = 0; f < 4; ++f) s->Update(1.0f);
    EXPECT_EQ(d.alpha, 0.0f);
    EXPECT_TRUE(s->IsFinished());
}

TEST_F(BloodTest, DropsOnTheTurningFloorAreCarriedAndDropsElsewhereStay) {
    // The turning floor of stage 54 is centred at (-1, 3) with radius 1.5.
    auto* stage = new CActionStage(kStageActionId, 2, 2, kActionNoParent);
    // The blood code is never handed the stage, so the stage must be found through its action id;
    // this checks that it registered itself.
    ASSERT_EQ(GetActionById(kStageActionId), stage);
    BloodParam record;
    record.dropCount = 1;
    record.startFrame = 0;
    record.fadeDelay = 200;
    // Spawns one drop, runs ten updates and returns where it ended. The random state is set to the
    // same value in each run, so two runs scatter alike and differ only by what the stage does.
    // The position is copied before the slot is given up.
    const auto run = [&](int32_t stageId, float x, float z) {
        stage->m_stageId = stageId;
        g_Random15State = 77;
        const int32_t slot = blood->Spawn(record, At(x, 0, z));
        BloodSplash* s = blood->splashes[slot];
        for (int f = 0; f < 10; ++f) s->Update(1.0f);
        const vec4 p = s->drops[0].position;
        EXPECT_GT(s->drops[0].alpha, 0.0f);
        blood->Remove(slot);
        return p;
    };
    // Stage 53 serves as the baseline without a turning floor. The point (0, 3) lies 1 from the
    // centre, inside the radius, and straight along +x from it, so the push shows in x and not in
    // z.
    const vec4 still = run(53, 0.0f, 3.0f);
    const vec4 carried = run(54, 0.0f, 3.0f);
    EXPECT_GT(carried.x - still.x, 0.0f) << "pushed outwards from the floor's centre";
    EXPECT_NEAR(carried.z, still.z, 1e-4f) << "in line with the centre";
    EXPECT_FLOAT_EQ(carried.y, still.y);
    // The point (3, 3) is 4 from the centre, well outside the radius of 1.5.
    const vec4 offFloor = run(54, 3.0f, 3.0f);
    const vec4 offStill = run(53, 3.0f, 3.0f);
    EXPECT_FLOAT_EQ(offFloor.x, offStill.x) << "beyond the floor's radius";
}

TEST_F(BloodTest, ParameterFilesReplaceTheRecordsOnceAllSixteenHaveArrived) {
    zelk_test::blood_param_words words;
    words.dropCount = 9;
    words.targetSize = 0.75f;
    words.shaderB = 2.5f;
    BloodParam r;
    // 76 bytes are 19 words of four bytes, and the return value counts the words taken.
    EXPECT_EQ(ReadBloodParam(&r, zelk_test::blood_param_file(words).data(), 76), 19u);
    EXPECT_EQ(r.dropCount, 9u);
    EXPECT_EQ(r.targetSize, 0.75f);
    EXPECT_EQ(r.shaderB, 2.5f);
    BloodParam longer;
    EXPECT_EQ(ReadBloodParam(&longer, zelk_test::blood_param_file(words, 200).data(), 200), 19u) << "76 bytes at most";
    BloodParam shorter;
    words.texture = 3;
    // 14 bytes hold three whole words; the two bytes left over are ignored. The texture and the
    // drop count lie within those three words.
    EXPECT_EQ(ReadBloodParam(&shorter, zelk_test::blood_param_file(words, 14).data(), 14), 3u);
    EXPECT_EQ(shorter.texture, 3);
    EXPECT_EQ(shorter.dropCount, 9u);
    EXPECT_EQ(shorter.startFrame, 5) << "the rest keeps the defaults";
    EXPECT_EQ(ReadBloodParam(&shorter, nullptr, 76), 0u);

    CreateEffectFileManager();
    CEffectFileManager* files = GetEffectFileManager();
    ASSERT_NE(files, nullptr);
    words.dropCount = 33;
    for (int32_t c = 0; c < kBloodParamRecords - 1; ++c) {
        // The file for record 3 has only 8 bytes, two words, which reach the texture but not the
        // drop count. A short file still counts as arrived.
        const std::vector<uint8_t> file = zelk_test::blood_param_file(words, c == 3 ? 8 : 76);
        files->StoreData(kBloodParamRow, c, file.data(), uint32_t(file.size()), "blood", false);
    }
    // PostUpdate looks for the files each time, and the records stay as they were until the whole
    // set is there.
    blood->PostUpdate();
    EXPECT_EQ(blood->recordsLoaded, 0) << "one file still missing";
    const std::vector<uint8_t> last = zelk_test::blood_param_file(words);
    files->StoreData(kBloodParamRow, 15, last.data(), uint32_t(last.size()), "blood", false);
    blood->PostUpdate();
    EXPECT_EQ(blood->recordsLoaded, 1);
    EXPECT_EQ(blood->records[0].dropCount, 33u);
    EXPECT_EQ(blood->records[3].texture, 3);
    EXPECT_EQ(blood->records[3].dropCount, 5u) << "the short file replaced only its first two words";
    DestroyEffectFileManager();
}

// The render-target set learns of blood on the screen in the frames that have splashes, once the records
// have arrived; while they wait, the frame ends before the flag.
TEST_F(BloodTest, ThePostUpdateFlagsBloodToTheTargetsOnlyWhileSplashesExistAndTheRecordsHaveArrived) {
    CRenderTarget targets;
    CRenderTarget* savedTargets = g_pRenderTarget;
    g_pRenderTarget = &targets;
    CreateEffectFileManager();
    CEffectFileManager* files = GetEffectFileManager();
    ASSERT_NE(files, nullptr);
    BloodParam record;
    // The long delay keeps the splash alive through the updates below, so a flag of 0 cannot come
    // from the splash having ended.
    record.fadeDelay = 200;
    ASSERT_GE(blood->Spawn(record, At(0, 0, 0)), 0);
    blood->PostUpdate();
    EXPECT_EQ(targets.m_bloodFlag, 0u) << "the records still wait for their files";
    const std::vector<uint8_t> file = zelk_test::blood_param_file(zelk_test::blood_param_words{});
    for (int32_t c = 0; c < kBloodParamRecords; ++c)
        files->StoreData(kBloodParamRow, c, file.data(), uint32_t(file.size()), "blood", false);
    blood->PostUpdate();
    ASSERT_EQ(blood->recordsLoaded, 1);
    EXPECT_EQ(targets.m_bloodFlag, 1u) << "a splash on the floor";
    // The flag is cleared by hand, so a 1 seen later could come only from the PostUpdate after
    // Clear.
    targets.m_bloodFlag = 0;
    blood->Clear();
    blood->PostUpdate();
    EXPECT_EQ(targets.m_bloodFlag, 0u) << "no splash";
    DestroyEffectFileManager();
    // The global must let go of the local target set before this function returns.
    g_pRenderTarget = savedTargets;
}

TEST_F(BloodTest, AnyFlagTripleWithItsFirstFlagSetAndTheOthersClearSuppressesBlood) {
    EXPECT_FALSE(IsBloodSuppressed());
    CScenarioState::SetNamedFlag(1143, 1);
    EXPECT_TRUE(IsBloodSuppressed());
    CScenarioState::SetNamedFlag(1145, 1);
    EXPECT_FALSE(IsBloodSuppressed()) << "the third flag lifts it";
    // The named flags outlive the test, so they are cleared here; a first flag left set would
    // suppress blood in later tests.
    CScenarioState::SetNamedFlag(1143, 0);
    CScenarioState::SetNamedFlag(1145, 0);
}

// The decals as drawn: one quad per living, started drop, white with the drop's alpha, lying on the floor;
// a pool is one 2 x 2 quad with the alpha of its most opaque drop.
TEST_F(BloodTest, DropsDrawAsDecalQuadsAndAPoolAsOneQuad) {
    zelk_test::ScopedGraphics graphics;
    CreateEffectFileManager();
    CEffectFileManager* files = GetEffectFileManager();
    const std::string dds = zelk_test::small_dds(3);
    files->StoreData(kBloodColourRow, 1, dds.data(), uint32_t(dds.size()), "blood_colour", false);
    ASSERT_NE(files->GetResourceId(kBloodColourRow, 1), -1);
    // Mirrors the decal vertex byte for byte, 36 bytes of vectors, 4 of colour and 8 of texture
    // coordinates, so that recorded vertices can be read through it. The assertion below catches a
    // change of the real size.
    struct Vertex {
        float position[3], normal[3], tangent[3];
        uint32_t colour;
        float uv[2];
    };
    static_assert(sizeof(Vertex) == kBloodDecalVertexBytes);

    BloodParam record;
    record.texture = 1;
    record.dropCount = 4;
    record.spreadFrames = 8;  // drops start at frames 5, 7, 9, 11
    const int32_t slot = blood->Spawn(record, At(0, 0, 0));
    BloodSplash* s = blood->splashes[slot];
    EXPECT_EQ(s->poolMode, 0) << "no displacement texture: no pool";
    // Eight updates cover frames 0 to 7, so the drops starting at 5 and 7 are visible: two quads
    // of four vertices.
    for (int f = 0; f < 8; ++f) s->Update(1.0f);
    s->drops[0].alpha = 100.0f;
    {
        zelk_test::recording_context recording;
        blood->Draw();
        const std::vector<zelk_test::recorded_draw> draws = recording.draws();
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_EQ(draws[0].stride, kBloodDecalVertexBytes);
        ASSERT_EQ(draws[0].count, 8u) << "the two drops started by frame 7";
        const auto* v = reinterpret_cast<const Vertex*>(draws[0].vertices.data());
        // Alpha sits in the top byte: 100 is 0x64, above full white.
        EXPECT_EQ(v[0].colour, 0x64FFFFFFu);
        EXPECT_NEAR(v[0].normal[1], 1.0f, 1e-4f) << "lying on the floor";
        EXPECT_NEAR(v[0].position[1], 0.035f, 1e-4f);
    }
    for (uint32_t i = 0; i < s->dropCount; ++i) s->drops[i].alpha = 0.0f;
    {
        zelk_test::recording_context recording;
        s->Draw();
        EXPECT_TRUE(recording.draws().empty()) << "every drop dead";
    }
    blood->Clear();

    // The height texture has to be stored before Spawn, because the splash already has its pool
    // mode when Spawn returns.
    const std::string height = zelk_test::small_dds(5);
    files->StoreData(kBloodHeightRow, 1, height.data(), uint32_t(height.size()), "blood_height", false);
    const int32_t pool = blood->Spawn(record, At(0, 0, 0));
    BloodSplash* p = blood->splashes[pool];
    ASSERT_EQ(p->poolMode, 1) << "four full-size drops close together on flat ground";
    // Twelve updates reach frame 11, where the last of the four drops starts.
    for (int f = 0; f < 12; ++f) p->Update(1.0f);
    for (uint32_t i = 0; i < p->dropCount; ++i) p->drops[i].alpha = 10.0f * float(i + 1);
    // The strongest drop is neither the first nor the last, so taking the alpha from either end
    // would fail.
    p->drops[2].alpha = 250.0f;
    {
        zelk_test::recording_context recording;
        p->Draw();
        const std::vector<zelk_test::recorded_draw> draws = recording.draws();
        ASSERT_FALSE(draws.empty());
        // The pool's quad is the last draw, after the draws that fill its maps.
        const zelk_test::recorded_draw& quad = draws.back();
        ASSERT_EQ(quad.stride, kBloodDecalVertexBytes);
        ASSERT_EQ(quad.count, 4u);
        const auto* v = reinterpret_cast<const Vertex*>(quad.vertices.data());
        EXPECT_EQ(v[0].colour >> 24, 250u) << "the most opaque drop";
        EXPECT_NEAR(std::fabs(v[0].position[0] - p->poolPoint.x), 1.0f, 1e-4f) << "a 2 x 2 quad";
        EXPECT_NEAR(std::fabs(v[0].position[2] - p->poolPoint.z), 1.0f, 1e-4f);
        size_t maps = 0;
        // Map draws are told apart by their vertex size. Four started drops, each drawn into two
        // maps, make at least eight.
        for (const zelk_test::recorded_draw& d : draws) maps += d.stride == kBloodMapVertexBytes ? 1 : 0;
        EXPECT_GE(maps, 8u) << "each started drop into the height and the colour map";
    }
    blood->Clear();
    DestroyEffectFileManager();
}

// The blood's draw node in the scene passes with the real render-target table: the scene is copied into
// target 11 in every frame of pass 11, with or without splashes.
class BloodDrawPass : public RenderTargetPassTest {};

TEST_F(BloodDrawPass, PassElevenCopiesTheSceneIntoTargetElevenEveryFrameWithOrWithoutSplashes) {
    auto* blood = dynamic_cast<CActBloodManager*>(CreateAction(kActionIdBloodManager, nullptr));
    ASSERT_NE(blood, nullptr);
    actions_.RunPendingFirstFrames();  // its draw node joins the passes
    BloodParam record;  // texture column 0: a splash with nothing to draw
    record.fadeDelay = 200;
    const SceneCameraRecord savedCameras = SceneCameras;
    InitSceneCameras();
    // Runs one frame of the pass. The command cursor is noted after culling and before rendering,
    // so only what the pass itself writes is decoded.
    const auto frame = [&] {
        CullDrawNodes();
        const uint8_t* start = c_->cursor;
        actions_.m_scenePasses[11]->Render();
        return BindsAndDraws(start);
    };
    const float place[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int32_t f = 0; f < 4; ++f) {
        // Frames 0 and 1 run without a splash, frames 2 and 3 with one.
        if (f == 2) {
            ASSERT_GE(blood->Spawn(record, place), 0);
        }
        const std::vector<std::string> seen = frame();
        const auto copy = std::find(seen.begin(), seen.end(), "rt 11");
        // The entry after the bind is read below, so it has to exist as well.
        ASSERT_TRUE(copy != seen.end() && copy + 1 != seen.end()) << "frame " << f;
        EXPECT_EQ(copy[1].substr(0, 2), "3x") << "frame " << f << ": one triangle over the target";
    }
    EXPECT_EQ(blood->splashCount, 1);
    SceneCameras = savedCameras;
}

}  // namespace blood_manager_test
}  // namespace
