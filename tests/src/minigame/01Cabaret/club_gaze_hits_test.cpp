/*
 * Feeds hand-built hit-data images to ParseGazeHitData, then casts rays at the parsed spheres with
 * PickGazeSphere, which returns the index of the sphere hit or -1. The ray tests overwrite only
 * the first few records, so the remaining defaults stay live spheres and have to be shrunk away.
 * Bone matrices reach the picker as pointers in a GazeRayScene, so they must outlive the call. The
 * last two tests stand apart: the name tables, which live outside any object and need building and
 * freeing, and the angles that turn the eyes to the camera.
 */
#include "src/minigame/01Cabaret/club_gaze_hits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/col_data_writer.h"

namespace {

using zelk_test::ColDataEntry;
using zelk_test::write_col_data;

// Taking the array by reference keeps its length in the type, so a shorter array does not compile.
// The image is only borrowed, and its exact size is passed so that cut strings reach the parser's
// length checks.
GazeHitParse Parse(const std::string& image, GazeHitSphere (&records)[kGazeHitRecords]) {
    return ParseGazeHitData(reinterpret_cast<const uint8_t*>(image.data()), image.size(), records);
}

void ExpectDefaults(const GazeHitSphere (&records)[kGazeHitRecords]) {
    for (const GazeHitSphere& r : records) {
        EXPECT_EQ(r.part, 0);
        EXPECT_EQ(r.bone, 0);
        EXPECT_FLOAT_EQ(r.radius, 0.1f);
        EXPECT_FLOAT_EQ(r.x + r.y + r.z, 0.0f);
    }
}

// Elements 12 to 14 hold the translation, as the shifted matrix further down shows. It sits at
// namespace scope because scenes keep its address after the helper returns.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

GazeRayScene AllBonesAtOrigin() {
    GazeRayScene scene;
    // The loop variable is a reference to the pointer; a plain copy would leave the scene's own
    // entries unset.
    for (const float*& m : scene.boneWorld) m = kIdentity;
    return scene;
}

}  // namespace

TEST(GazeHitData, ReadsBigEndianEntriesAndKeepsDefaultsBeyondThem) {
    GazeHitSphere records[kGazeHitRecords];
    ASSERT_EQ(Parse(write_col_data({{4, 1, 0.25f, -1.5f, 3.0f, 0.05f}, {19, 52, 1, 2, 3, 0.2f}}), records),
              GazeHitParse::kOk);
    EXPECT_EQ(records[0].part, 4);
    EXPECT_EQ(records[0].bone, 1);
    EXPECT_FLOAT_EQ(records[0].x, 0.25f);
    EXPECT_FLOAT_EQ(records[0].y, -1.5f);
    EXPECT_FLOAT_EQ(records[0].z, 3.0f);
    EXPECT_FLOAT_EQ(records[0].radius, 0.05f);
    EXPECT_EQ(records[1].part, 19);
    EXPECT_EQ(records[1].bone, 52);
    EXPECT_EQ(records[2].part, 0);
    // Index 109 is the 110th record, and 110 entries is the most the parser accepts.
    EXPECT_FLOAT_EQ(records[109].radius, 0.1f);
}

TEST(GazeHitData, NoEntriesKeepsAllDefaultsWhichCanStillBeHit) {
    GazeHitSphere records[kGazeHitRecords];
    ASSERT_EQ(Parse(write_col_data({}), records), GazeHitParse::kOk);
    ExpectDefaults(records);
    // The ray starts 2 in front of the default spheres and meets their 0.1 radius at distance 1.9.
    // All the defaults tie there, so the lowest index, 0, is returned.
    const float origin[3] = {0.0f, 0.0f, -2.0f}, dir[3] = {0.0f, 0.0f, 1.0f};
    EXPECT_EQ(PickGazeSphere(records, AllBonesAtOrigin(), origin, dir), 0);
}

TEST(GazeHitData, BadFilesAreRefusedWholeAndLeaveTheDefaults) {
    std::vector<ColDataEntry> full(110);
    struct Case {
        const char* what;
        std::string image;
        GazeHitParse expected;
    };
    const std::string one = write_col_data({{4, 1, 1, 1, 1, 1}});
    // The optional second argument of write_col_data replaces the real entry count, so 2 claims an
    // entry that is not there. The huge count has no data behind it either, yet must report too
    // many entries rather than truncation. The bad part and bone sit in the second entry on
    // purpose: a parser that stored entries while checking them would leave part 4 in record 0 and
    // fail the defaults check.
    const Case cases[] = {
        {"empty", "", GazeHitParse::kTooShort},
        {"header cut", one.substr(0, 19), GazeHitParse::kTooShort},
        {"count past the entries", write_col_data({{4, 1, 1, 1, 1, 1}}, 2), GazeHitParse::kTruncated},
        {"last entry cut", one.substr(0, one.size() - 1), GazeHitParse::kTruncated},
        {"huge count", write_col_data({}, 0xFFFFFFFF), GazeHitParse::kTooManyEntries},
        {"111 entries", write_col_data(std::vector<ColDataEntry>(111)), GazeHitParse::kTooManyEntries},
        {"part 21", write_col_data({{4, 1}, {21, 0}}), GazeHitParse::kBadPart},
        {"bone 53", write_col_data({{4, 1}, {1, 53}}), GazeHitParse::kBadBone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GazeHitSphere records[kGazeHitRecords];
        EXPECT_EQ(Parse(c.image, records), c.expected);
        ExpectDefaults(records);
        EXPECT_STRNE(GazeHitParseText(c.expected), "ok");
    }
    // Exactly 110 entries must pass, the other side of the 111 case.
    GazeHitSphere records[kGazeHitRecords];
    EXPECT_EQ(Parse(write_col_data(full), records), GazeHitParse::kOk);
}

TEST(GazeHitRay, NearestHitWinsTiesGoLowAndAnOriginInsideHitsTheFarSide) {
    GazeHitSphere records[kGazeHitRecords];
    ASSERT_EQ(Parse(write_col_data({{1, 0, 0, 0, 5, 0.5f},     // far
                                    {4, 1, 0, 0, 2, 0.5f},     // near, index 1
                                    {5, 2, 0, 0, 2, 0.5f},     // same place, index 2: the tie goes to 1
                                    {10, 3, 0, 5, 0, 0.5f}}),  // off the ray
                    records),
              GazeHitParse::kOk);
    // The ray starts at the centre of these default spheres, so with radius 0.1 they would be hit
    // 0.1 ahead, before the near sphere's surface at z = 1.5.
    for (int32_t i = 4; i < kGazeHitRecords; ++i) records[i].radius = 0.0f;  // the defaults out of the way
    GazeRayScene scene = AllBonesAtOrigin();
    // The direction has length 3, so the picker may not rely on a unit vector.
    const float origin[3] = {0.0f, 0.0f, 0.0f}, dir[3] = {0.0f, 0.0f, 3.0f};
    EXPECT_EQ(PickGazeSphere(records, scene, origin, dir), 1);

    // The bone carries the sphere: the record's offset is in the bone's space.
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    // Spheres 1 and 2 move to x = 10, off the ray, which leaves sphere 0 at z = 5 as the nearest.
    scene.boneWorld[1] = moved;
    scene.boneWorld[2] = moved;
    EXPECT_EQ(PickGazeSphere(records, scene, origin, dir), 0);

    // Inside sphere 0 (centre z = 5): the positive root ahead is taken.
    const float inside[3] = {0.0f, 0.0f, 5.0f};
    EXPECT_EQ(PickGazeSphere(records, scene, inside, dir), 0);
    // A ray pointing away from everything, or a bone the model lacks, hits nothing.
    const float back[3] = {0.0f, 0.0f, -1.0f};
    EXPECT_EQ(PickGazeSphere(records, scene, origin, back), -1);
    // Spheres 1 and 2 are still shifted aside, so losing bone 0 removes the last sphere on the
    // ray.
    scene.boneWorld[0] = nullptr;
    EXPECT_EQ(PickGazeSphere(records, scene, origin, dir), -1);
}

// Parts 13, 16 and 18 lie on one ray at z = 1, 2 and 3, so each wider filter uncovers the next
// index.
TEST(GazeHitRay, ArmFiltersSkipTheirParts) {
    GazeHitSphere records[kGazeHitRecords];
    ASSERT_EQ(Parse(write_col_data({{13, 9, 0, 0, 1, 0.3f}, {16, 11, 0, 0, 2, 0.3f}, {18, 45, 0, 0, 3, 0.3f}}),
                    records),
              GazeHitParse::kOk);
    for (int32_t i = 3; i < kGazeHitRecords; ++i) records[i].radius = 0.0f;
    const float origin[3] = {0, 0, 0}, dir[3] = {0, 0, 1};
    GazeRayScene scene = AllBonesAtOrigin();
    EXPECT_EQ(PickGazeSphere(records, scene, origin, dir), 0);
    scene.skipArmParts = true;  // 13-15
    EXPECT_EQ(PickGazeSphere(records, scene, origin, dir), 1);
    // The first flag stays set, so this checks both together; part 18 lies outside either range.
    scene.skipArmAndHandParts = true;  // 13-16
    EXPECT_EQ(PickGazeSphere(records, scene, origin, dir), 2);
}

TEST(GazeHitNames, TablesHoldTheNamesOnlyWhileBuilt) {
    // Has to run before the build: the tables are shared state, and the lookup gives nullptr until
    // they exist.
    EXPECT_EQ(GazeBoneName(0), nullptr);
    BuildGazeNameTables();
    // Part 0 is named by the string "null", which is not the nullptr given for an index out of
    // range.
    EXPECT_STREQ(GazeBodyPartName(0), "null");
    EXPECT_STREQ(GazeBodyPartName(20), "body");
    EXPECT_STREQ(GazeBoneName(1), "_eye_r");
    EXPECT_STREQ(GazeBoneName(27), "ude1_l_n");
    EXPECT_STREQ(GazeBoneName(52), "asi4_l_n");
    EXPECT_EQ(GazeBoneName(53), nullptr);
    EXPECT_EQ(GazeBodyPartName(-1), nullptr);
    FreeGazeNameTables();
    EXPECT_EQ(GazeBodyPartName(1), nullptr);
}

TEST(GazeEyeContact, TurnsTowardTheCameraWithinItsLimits) {
    const float eyeR[3] = {-0.03f, 1.5f, 0.0f}, eyeL[3] = {0.03f, 1.5f, 0.0f};
    struct Case {
        float target[3];
        int32_t pitch, yaw;
    };
    // The camera's eye sits 0.5 beyond its target, so the look point is the target + 0.5 toward the eye.
    const Case cases[] = {
        {{0.0f, 1.5f, 1.0f}, -512, 0},                          // straight ahead: the pitch bias, clamped
        {{1.0f, 1.5f, 0.0f}, -512, 5376},                       // far to the side: both clamp
        {{0.0f, 0.0f, 1.0f}, 1024, 0},                          // well below: the pitch clamps high
    };
    for (const Case& c : cases) {
        // Scaling x and z by 1.5 puts the eye exactly 0.5 beyond the target only because each
        // target is 1 away horizontally: (0, 1.5, 1) gives (0, 1.5, 1.5). A new case must keep
        // that distance.
        const float camEye[3] = {c.target[0] * 1.5f, c.target[1], c.target[2] * 1.5f};
        // 7 is not an expected result in any case, so an output left unwritten fails.
        int32_t pitch = 7, yaw = 7;
        ASSERT_TRUE(GazeEyeContactAngles(eyeR, eyeL, kIdentity, camEye, c.target, pitch, yaw));
        EXPECT_EQ(pitch, c.pitch) << c.target[0] << " " << c.target[1];
        EXPECT_EQ(yaw, c.yaw) << c.target[0] << " " << c.target[1];
    }
}
