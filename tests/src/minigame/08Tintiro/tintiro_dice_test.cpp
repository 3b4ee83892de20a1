/*
 * Checks the dice of this minigame from their recorded throw files to their drawing, along with
 * the order in which the seats throw. The playback and ring tests use LoadedDice, which parses
 * written files into a CTintiroDice and binds three die entities to it. A throw is queued with
 * FillSlot and AdvanceFill, begun with StartThrow and then played by calling IsFinished before
 * UpdatePlayback in each frame. Recordings are picked with the shared random state, so tests
 * either make the recordings alike or check only what holds for the seat's whole group. The last
 * tests look at the die's render nodes, its entity position and the heap its tables come from.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "engine/gs/shadow_fit.h"
#include "src/minigame/08Tintiro/tintiro_dice.h"
#include "src/minigame/08Tintiro/tintiro_dice_entity.h"
#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/08Tintiro/tintiro_sound.h"
#include "src/scene/shadow_map.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "engine/model/material_state.h"
#include "src/wanderer/random15.h"
#include "tests/support/tintiro_throw_writer.h"
#include "tests/src/stage_parts/parts_fixture.h"

namespace {

using zelk_test::TintiroRecordingSpec;

// Sine and cosine of 45 degrees: a quaternion holds half the angle, so this makes a quarter turn.
constexpr float kHalf = 0.70710678f;
// A rotation that brings the axis of face r to the top (faces: 1 +Y, 6 -Y, 2 +X, 5 -X, 4 +Z, 3 -Z).
TintiroRecordingSpec FaceUp(int32_t r, int32_t frames = 6) {
    // A face outside 1 to 6 gets no turn but is still written into the record, which gives a
    // recording with an invalid face number.
    TintiroRecordingSpec s;
    s.frameCount = frames;
    // Quaternions as x, y, z, w, indexed by face. Entry 2 is a quarter turn about Z, which carries
    // +X to +Y; entry 6 is a half turn about X, which carries -Y there. Entry 0 is the unturned
    // fallback.
    const float q[7][4] = {{0, 0, 0, 1},         {0, 0, 0, 1},      {0, 0, kHalf, kHalf}, {kHalf, 0, 0, kHalf},
                           {-kHalf, 0, 0, kHalf}, {0, 0, -kHalf, kHalf}, {1, 0, 0, 0}};
    for (int32_t i = 0; i < 4; ++i) s.rotation[i] = q[r >= 1 && r <= 6 ? r : 0][i];
    for (int32_t& f : s.faces) f = r;
    return s;
}

// Local axis of each face, indexed by its number; entry 0 is a filler. Opposite faces add up to 7,
// so the axis of face 5 is that of face 2 negated.
const float kAxes[7][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}};

// Where a local axis of the die points in the world after the playback posed it.
void WorldAxis(const CDiceEntity& die, const float* axis, float out[3]) {
    // The rows of the world matrix are the die's local axes, so axis (1, 0, 0) gives row 0. The
    // translation in row 3 is left out because a direction is wanted, not a point.
    for (int32_t j = 0; j < 3; ++j)
        out[j] = axis[0] * die.geometry->m_world[0][j] + axis[1] * die.geometry->m_world[1][j] + axis[2] * die.geometry->m_world[2][j];
}

// Dice whose four files have arrived (not through the pack: the dice alone are under test here).
struct LoadedDice {
    // Declared before the dice, so the entities outlive the object that is bound to them.
    CDiceEntity entities[3];
    CTintiroDice dice;
    // Both parses add to this count, so bad ordinary records are still counted after the second
    // pair of files.
    int32_t clamped = 0;
    explicit LoadedDice(const std::vector<TintiroRecordingSpec>& ordinary = {},
                        const std::vector<TintiroRecordingSpec>& outOfBowl = {}) {
        const zelk_test::TintiroThrowFiles f = zelk_test::tintiro_throw_files(ordinary, outOfBowl);
        const auto bytes = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a
        // constructor.
        EXPECT_TRUE(tintiro_dice::ParseThrowFiles(bytes(f.normalThrow), uint32_t(f.normalThrow.size()), bytes(f.normalDice),
                                                  uint32_t(f.normalDice.size()), dice.ordinary, &dice.ordinaryFrames, &clamped));
        EXPECT_TRUE(tintiro_dice::ParseThrowFiles(bytes(f.shonbenThrow), uint32_t(f.shonbenThrow.size()),
                                                  bytes(f.shonbenDice), uint32_t(f.shonbenDice.size()), dice.outOfBowl,
                                                  &dice.outOfBowlFrames, &clamped));
        // No load has run, so the result is set by hand.
        dice.loadResult = CTintiroDice::kLoaded;
        CDiceEntity* e[3] = {&entities[0], &entities[1], &entities[2]};
        dice.Bind(e);
    }
    // Queues and starts the seat's next throw and plays it to frame `frame`.
    void ThrowTo(int32_t seat, int32_t frame) {
        // FillSlot answers 1 when it has queued a throw and 0 when it refuses, so a refusal shows
        // up here and not as a strange pose later.
        EXPECT_EQ(dice.FillSlot(seat), 1);
        dice.AdvanceFill();
        dice.StartThrow();
        // Runs frame + 1 passes: with frame 3 there are four, after which playbackFrame is 3 and
        // the pose is the one of recorded frame 2.
        for (int32_t n = 0; n <= frame; ++n) {
            dice.IsFinished();
            dice.UpdatePlayback();
        }
    }
};

TEST(TintiroThrowFiles, BigEndianRecordsAndFramesAreReadAndShortFilesRefused) {
    std::vector<TintiroRecordingSpec> specs(12);
    // The values differ from each other so that a mixed-up field shows, and 300 and 345 need two
    // bytes, so a wrong byte order cannot pass by chance.
    specs[5].faces[0] = 4;
    specs[5].faces[1] = 2;
    specs[5].faces[2] = 6;
    specs[5].soundFrames[0] = 7;
    specs[5].soundFrames[1] = 300;
    specs[5].frameCount = 345;
    const zelk_test::TintiroThrowFiles f = zelk_test::tintiro_throw_files(specs);
    // 288 bytes are 12 records of 24. The 691200 bytes are 12 recordings of 600 frames of 96
    // bytes, that is, four floats of position and four of rotation for each of three dice.
    ASSERT_EQ(f.normalThrow.size(), 288u);
    ASSERT_EQ(f.normalDice.size(), 691200u);
    const auto bytes = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
    TintiroThrowRecord records[12];
    std::vector<TintiroDiceFrame> frames;
    int32_t clamped = 0;
    ASSERT_TRUE(tintiro_dice::ParseThrowFiles(bytes(f.normalThrow), 288, bytes(f.normalDice), 691200, records, &frames, &clamped));
    EXPECT_EQ(records[5].faces[0], 4);
    EXPECT_EQ(records[5].faces[2], 6);
    EXPECT_EQ(records[5].soundFrames[1], 300);
    EXPECT_EQ(records[5].frameCount, 345);
    EXPECT_EQ(clamped, 0) << "a valid file is unchanged";
    float p[4];
    zelk_test::tintiro_die_position(9, 599, 2, p);
    // Frames lie recording after recording, so the last frame of recording 9 is at 9 * 600 + 599 =
    // 5999. The floats are compared exactly because reading only reorders their bytes.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(frames[9 * 600 + 599].position[2][i], p[i]);
    EXPECT_EQ(frames[9 * 600 + 599].rotation[1][3], 1.0f);

    struct Short { const char* what; uint32_t records; uint32_t frames; };
    // One missing byte in either file is enough for a refusal.
    for (const Short c : {Short{"record file", 287, 691200}, Short{"frame file", 288, 691199}, Short{"both empty", 0, 0}}) {
        TintiroThrowRecord untouched[12];
        std::vector<TintiroDiceFrame> none;
        EXPECT_FALSE(tintiro_dice::ParseThrowFiles(bytes(f.normalThrow), c.records, bytes(f.normalDice), c.frames, untouched,
                                                   &none, nullptr)) << c.what;
        // A refused file must leave the frame table empty, not partly filled.
        EXPECT_TRUE(none.empty()) << c.what;
    }
}

TEST(TintiroThrowFiles, FrameCountsAreClampedIntoTheFramesHeldSoEveryThrowEnds) {
    struct Case { int32_t inFile; int32_t played; };
    // Counts below 1 become 1 and counts above 600 become 600; the limits themselves pass
    // unchanged.
    for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{601, 600}, Case{1, 1}, Case{600, 600}}) {
        std::vector<TintiroRecordingSpec> specs(12);
        for (auto& s : specs) s.frameCount = c.inFile;
        LoadedDice d(specs);
        // All 12 ordinary records carry the same count, so either none or all of them are clamped.
        EXPECT_EQ(d.clamped, c.inFile == c.played ? 0 : 12) << c.inFile;
        ASSERT_EQ(d.dice.ordinary[6].frameCount, c.played) << c.inFile;
        // The throw ends within its frames: it never waits for a frame that is not there.
        d.dice.FillSlot(0);
        d.dice.AdvanceFill();
        d.dice.FillSlot(1);
        d.dice.AdvanceFill();
        d.dice.StartThrow();
        int32_t frames = 0;
        // IsFinished is called before UpdatePlayback, as in ThrowTo. The limit of 1000 turns a
        // throw that does not end into a failed check instead of a hang.
        while (d.dice.IsFinished() == 0 && frames < 1000) {
            d.dice.UpdatePlayback();
            ++frames;
        }
        EXPECT_LE(frames, c.played + 1) << c.inFile;
        EXPECT_LT(d.dice.playbackFrame, 600) << c.inFile;
    }
}

TEST(TintiroDicePlayback, EachTargetFaceEndsOnTopWhereTheRecordedFaceWas) {
    for (int32_t r = 1; r <= 6; ++r) {
        for (int32_t t = 1; t <= 6; ++t) {
            // All 12 recordings are alike, so it does not matter which one the throw picks.
            LoadedDice d(std::vector<TintiroRecordingSpec>(12, FaceUp(r)));
            // The targets are set before the throw is queued. With recorded face 2 and target 5,
            // the recording brings +X to the top, and the playback has to turn the die so that -X
            // ends there instead.
            for (int32_t& f : d.dice.targetFaces) f = t;
            d.ThrowTo(0, 3);
            for (int32_t die = 0; die < 3; ++die) {
                float up[3];
                WorldAxis(d.entities[die], kAxes[t], up);
                EXPECT_NEAR(up[0], 0.0f, 1e-5f) << "target " << t << " recorded " << r;
                EXPECT_NEAR(up[1], 1.0f, 1e-5f) << "target " << t << " recorded " << r;
                EXPECT_NEAR(up[2], 0.0f, 1e-5f) << "target " << t << " recorded " << r;
            }
        }
    }
}

TEST(TintiroDicePlayback, FacesAlreadyShownOrNotFacesAtAllReplayTheRecordingUnchanged) {
    struct Case { const char* what; int32_t recorded; int32_t target; };
    const Case kCases[] = {{"faces equal", 2, 2}, {"recorded 0", 0, 3}, {"recorded 7", 7, 3}, {"target 0", 2, 0},
                           {"target 7", 2, 7}};
    for (const Case& c : kCases) {
        TintiroRecordingSpec spec = FaceUp(2);
        // Only the face number in the record changes; the rotation keeps face 2 on top in every
        // case.
        for (int32_t& f : spec.faces) f = c.recorded;
        LoadedDice plain(std::vector<TintiroRecordingSpec>(12, spec));
        for (int32_t& f : plain.dice.targetFaces) f = c.target;
        plain.ThrowTo(0, 3);
        // The recording as it was made: face 2 on top, the die where the file put it in that frame.
        float up[3];
        // Looks at face 2 whatever the target is, because the playback must not have turned the
        // die.
        WorldAxis(plain.entities[1], kAxes[2], up);
        EXPECT_NEAR(up[1], 1.0f, 1e-5f) << c.what;
        // The seat's group is 2, so the throw is one of recordings 6-8, read at the frame before the step.
        const int32_t frame = plain.dice.playbackFrame - 1;
        float p[4];
        zelk_test::tintiro_die_position(6, frame, 1, p);
        // The geometry's position and the translation row of its world matrix are separate values
        // and both must follow the recording.
        EXPECT_EQ(plain.entities[1].geometry->m_position[1], p[1]) << c.what;
        EXPECT_EQ(plain.entities[1].geometry->m_world[3][1], p[1]) << c.what;
    }
}

TEST(TintiroDicePlayback, FastForwardJumpsToTheEndButLeavesAOneFrameThrowAlone) {
    struct Case { int32_t frames; int32_t after; };
    // The jump goes to two frames before the count, so 40 gives 38 and 2 gives 0. For a throw of
    // one frame that would be -1, so it stays at 0.
    for (const Case c : {Case{1, 0}, Case{2, 0}, Case{40, 38}}) {
        LoadedDice d(std::vector<TintiroRecordingSpec>(12, FaceUp(1, c.frames)));
        d.dice.FillSlot(0);
        d.dice.AdvanceFill();
        d.dice.StartThrow();
        d.dice.FastForward();
        EXPECT_EQ(d.dice.playbackFrame, c.after) << c.frames;
    }
}

TEST(TintiroDicePlayback, EachSeatLeavesTheBowlWithItsOwnRecording) {
    std::vector<TintiroRecordingSpec> out(12);
    for (int32_t n = 0; n < 12; ++n) {
        // Faces repeat after six recordings, but the frame counts 10 to 21 are all different and
        // so identify the recording played.
        out[size_t(n)].faces[0] = n % 6 + 1;
        out[size_t(n)].frameCount = 10 + n;
    }
    struct Case { int32_t seat; int32_t recording; };
    // Seat 0 uses a recording of group 6-8, seat 1 of 9-11, seat 2 of 0-2 and seat 3 of 3-5.
    for (const Case c : {Case{0, 7}, Case{1, 10}, Case{2, 0}, Case{3, 3}}) {
        LoadedDice d({}, out);
        // An ordinary throw comes first and leaves playIndex at 1, so the check below can tell
        // whether leaving the bowl moves the ring on.
        d.ThrowTo(2, 0);
        d.dice.StartOutOfBowl(c.seat);
        EXPECT_EQ(d.dice.frameCount, 10 + c.recording) << c.seat;
        EXPECT_EQ(d.dice.LastPlayedFaces()[0], c.recording % 6 + 1) << c.seat;
        EXPECT_EQ(d.dice.playIndex, 1) << "the ring stays where it is";
        // Four passes end on the pose of recorded frame 2, which is the frame compared below.
        for (int32_t n = 0; n < 4; ++n) {
            d.dice.IsFinished();
            d.dice.UpdatePlayback();
        }
        float p[4];
        zelk_test::tintiro_die_position(c.recording, 2, 0, p);
        EXPECT_EQ(d.entities[0].geometry->m_position[0], p[0]) << c.seat;
        EXPECT_EQ(d.entities[0].geometry->m_position[2], p[2]) << c.seat;
    }
}

TEST(TintiroDiceRing, AFullRingRefusesWithoutTakingARecordingAndRefillsWhenNearlyPlayed) {
    LoadedDice d;
    // Eleven slots fill the ring: the seats take turns so that no group runs out.
    for (int32_t n = 0; n < 11; ++n) {
        // Over eleven fills seats 0 to 2 each queue three throws and seat 3 only two.
        ASSERT_EQ(d.dice.FillSlot(n % 4), 1) << n;
        d.dice.AdvanceFill();
    }
    int32_t used[12];
    for (int32_t k = 0; k < 12; ++k) used[k] = d.dice.variantUsed[k];
    const uint32_t before = g_Random15State;
    // Seat 3 still has an unused recording, so this refusal comes from the full ring and not from
    // its group.
    EXPECT_EQ(d.dice.FillSlot(3), 0);
    for (int32_t k = 0; k < 12; ++k) EXPECT_EQ(d.dice.variantUsed[k], used[k]) << k;
    EXPECT_EQ(g_Random15State, before) << "no draw for a refused slot";
    // A seat whose three recordings are queued is refused too, until the ring has nearly been played.
    LoadedDice same;
    for (int32_t n = 0; n < 3; ++n) {
        ASSERT_EQ(same.dice.FillSlot(0), 1);
        same.dice.AdvanceFill();
    }
    // Seat 0 draws from recordings 6 to 8, and all three are now in use although the ring has
    // room.
    EXPECT_EQ(same.dice.variantUsed[6] + same.dice.variantUsed[7] + same.dice.variantUsed[8], 3);
    EXPECT_EQ(same.dice.FillSlot(0), 0);
    // The call does more than answer: when it returns 1, used recordings can be queued again,
    // which is why the same FillSlot succeeds right after it.
    EXPECT_EQ(same.dice.CanRefill(), 1) << "three unplayed slots";
    EXPECT_EQ(same.dice.FillSlot(0), 1);
    EXPECT_EQ(d.dice.CanRefill(), 0) << "eleven unplayed slots";
}

TEST(TintiroThrowerPlan, NoSeatThrowsMoreThanThreeTimesInARowAsThePlanComesRound) {
    for (uint32_t seed = 1; seed < 60; ++seed) {
        // Seeded before the manager is made, because the plan is already there once it is
        // constructed.
        g_Random15State = seed * 7919u;
        CTintiroManager m;
        EXPECT_EQ(m.throwerPlan[0], 0) << seed;
        std::vector<int32_t> order;
        for (int32_t n = 0; n < 120; ++n) order.push_back(m.PopPlannedThrower());
        // The first throw is the player's throw for the banker draw; the rounds' throws follow it.
        int32_t run = 1;
        // Entry 0 is left out, and the run of 1 stands for entry 1. The order 0, 1, 1, 1, 2 gives
        // a longest run of 3 and passes; a fourth 1 would fail.
        for (size_t i = 2; i < order.size(); ++i) {
            run = order[i] == order[i - 1] ? run + 1 : 1;
            ASSERT_LE(run, 3) << "seed " << seed << " at " << i;
            // After the player's first throw and the first banker's, the throw passes on round the table.
            if (i >= 2) { ASSERT_TRUE(order[i] == order[i - 1] || order[i] == (order[i - 1] + 1) % 4) << "seed " << seed; }
        }
    }
}

}  // namespace

namespace {

// A die's four render nodes, run as the scene runs them: each in its own passes, the die shown or hidden.
TEST(TintiroDiceEntity, EachRenderNodeDrawsItsPassAndOnlyTheDepthAndLitDrawsWaitForTheDieToShow) {
    // The lit draw leaves its shadow mode in the thread's render context, which later draws compare with:
    // the test puts back what it found.
    struct ShadowPairScope {
        // Read on construction and written back by the destructor, so the values return even when
        // an ASSERT leaves the test early.
        int32_t mode = 0, sub = 0;
        ShadowPairScope() { StagePartsGetShadowValues(&mode, &sub); }
        ~ShadowPairScope() { vqd::gs_mesh_shadow_state(uint8_t(mode), uint8_t(sub)); }
    } shadowPair;
    parts_test::PartsWorld world;
    auto mesh = parts_test::PartsTestMesh::WithMaterials({0x01, 0x22});
    CDiceEntity die;
    die.SetModel(TintiroDiceModel::kOrdinary, mesh.get());
    struct Case { uint32_t mask; bool shown; const char* draws; };
    // The 0x10 pass draws the same whether the die is shown or hidden, while the 0x4 and 0x400
    // passes draw nothing for a hidden die. Only the 0x4 pass draws the items of both materials.
    const Case kCases[] = {
        {0x2, true, ""},  // the caster bound goes to the shadow map's list, not to a draw
        {0x4, true, "world:0 items:0 items:1"},
        {0x4, false, ""},
        {0x10, true, "world:0 items:0"},
        {0x10, false, "world:0 items:0"},
        {0x400, true, "world:0 material:0 items:0"},
        {0x400, false, ""},
    };
    // What was drawn with what: the world matrix, the materials and the items (render modes left out).
    const auto drawn = [](const parts_test::PartsDrawRecorder& rec) {
        // Keeps the chosen events in the order they were recorded, joined by single spaces, so a
        // changed draw order fails as well.
        std::string s;
        for (const std::string& e : rec.Events())
            if (e.rfind("world:", 0) == 0 || e.rfind("material:", 0) == 0 || e.rfind("items:", 0) == 0)
                s += (s.empty() ? "" : " ") + e;
        return s;
    };
    ASSERT_EQ(die.Renderers().count(), 4u);
    for (const Case& c : kCases) {
        die.SetShown(c.shown);
        int32_t found = 0;
        for (otl::ilist_node<render>* n = die.Renderers().first(); n != nullptr; n = n->next) {
            if (n->element->GetPassMask() != c.mask) continue;
            ++found;
            // A new recorder for each node keeps the draws of one pass out of the next comparison.
            parts_test::PartsDrawRecorder rec;
            n->element->Draw();
            EXPECT_EQ(drawn(rec), c.draws) << std::hex << c.mask << " shown " << c.shown;
        }
        // Without this count a missing node would pass unnoticed in the cases that expect no
        // draws.
        EXPECT_EQ(found, 1) << std::hex << c.mask;
    }
    // The shadow node's bound: an unturned box of radius √3 round the die, shown or not.
    struct ScopedShadowMap {
        ScopedShadowMap() { CShadowMap::Create(); }
        ~ScopedShadowMap() { CShadowMap::Destroy(); }
    } shadowMap;
    // An identity turn with the position in the last row. With half extents of 1 the box reaches
    // √(1 + 1 + 1) = √3 from its centre.
    const float pose[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.5f, 2.0f, -3.0f, 1};
    const float at[4] = {1.5f, 2.0f, -3.0f, 1.0f};
    die.SetPose(pose, at);
    for (const bool shown : {true, false}) {
        die.SetShown(shown);
        // Clears the box of the previous round, so that the count and slot 0 belong to this one.
        vqd::gs_shadow_bounds_clear();
        for (otl::ilist_node<render>* n = die.Renderers().first(); n != nullptr; n = n->next)
            if (n->element->GetPassMask() == 0x2) n->element->Draw();
        // One box takes two slots: the first holds centre, radius and half extents, the second its
        // turn as a quaternion, whose w of 1 means unturned.
        ASSERT_EQ(vqd::gs_shadow_bounds_registered(), 2u) << shown << ": one oriented box";
        const float* box = vqd::gs_shadow_bounds_slot(0);
        EXPECT_EQ(box[0], 1.5f) << shown;
        EXPECT_EQ(box[1], 2.0f) << shown;
        EXPECT_EQ(box[2], -3.0f) << shown;
        EXPECT_NEAR(box[3], std::sqrt(3.0f), 1e-6f) << shown << ": the box's radius";
        for (int32_t i = 4; i < 7; ++i) EXPECT_EQ(box[i], 1.0f) << shown << " half extent " << i - 4;
        const float* turn = vqd::gs_shadow_bounds_slot(1);
        EXPECT_EQ(turn[3], 1.0f) << shown << ": no turn";
    }
    // Leaves no bounds behind for later tests.
    vqd::gs_shadow_bounds_clear();
    die.SetModel(TintiroDiceModel::kOrdinary, nullptr);
    parts_test::PartsDrawRecorder rec;
    for (otl::ilist_node<render>* n = die.Renderers().first(); n != nullptr; n = n->next) n->element->Draw();
    EXPECT_EQ(rec.Text(), "") << "a die without a model draws nothing";
}

TEST(TintiroDiceEntity, ThePlaybackMovesTheDieEntityWithItsGeometry) {
    LoadedDice d;
    const float parked[3] = {5.0f, 10.0f, 15.0f};
    // Each die is first put somewhere else, so an entity that the playback does not move would
    // keep its parked place and fail.
    for (int32_t i = 0; i < 3; ++i) d.entities[i].MoveTo(parked[i], parked[i], parked[i]);
    d.ThrowTo(2, 3);
    for (int32_t i = 0; i < 3; ++i) {
        EntityVec4 at;
        d.entities[i].GetPosition(&at);
        const float* p = d.entities[i].geometry->m_position;
        EXPECT_EQ(at.x, p[0]) << i;
        EXPECT_EQ(at.y, p[1]) << i;
        EXPECT_EQ(at.z, p[2]) << i;
        EXPECT_EQ(d.entities[i].geometry->m_world[3][0], p[0]) << i;
        // Makes sure the recorded height differs from the parked one; otherwise the comparisons
        // above could hold without a move.
        EXPECT_NE(at.y, parked[i]) << i;
    }
}

}  // namespace

namespace {

TEST(TintiroDiceFrames, TheRecordingsFramesAreTakenFromTheTablesHeapCategory) {
    // Allocations of the game's main thread go to the game heap: this thread is it while the test runs.
    const uint64_t savedMain = vqd::g_library_context->main_thread_id;
    vqd::g_library_context->main_thread_id = uint64_t(syscall(SYS_gettid));
    vqd::g_heap_category_stack.top = 1;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x2800), 0u);
    // The table is made as the action's object, under the action's category.
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0), 0u);
    {
        // Made while the INSTANCE category is current, so the tables can only land in the WANDERER
        // heap if the constructor switches category itself, and it has to switch back afterwards.
        auto dice = std::make_unique<CTintiroDice>();
        const vqd::block_heap& wanderer = vqd::g_game_heap.sub_heaps[vqd::eHEAP_CATEGORY_WANDERER][0];
        // The address must belong to the game heap and lie between the sub-heap's first block and
        // its end, the end excluded.
        const auto inWanderer = [&wanderer](const void* p) {
            const char* c = static_cast<const char*>(p);
            return vqd::heap_contains(p) && c >= reinterpret_cast<const char*>(wanderer.first_block) && c < wanderer.end;
        };
        EXPECT_TRUE(inWanderer(dice->ringFrames.data()));
        EXPECT_TRUE(inWanderer(dice->playback.data()));
        EXPECT_TRUE(inWanderer(dice->ordinaryFrames.data()));
        EXPECT_TRUE(inWanderer(dice->outOfBowlFrames.data()));
        EXPECT_EQ(vqd::heap_current_category(), vqd::eHEAP_CATEGORY_INSTANCE) << "the action's category is back";
        // Looks at the last value of the last die in the last of 12 * 600 frames, so clearing that
        // stops short of the end is noticed.
        EXPECT_EQ(dice->ringFrames[size_t(12 * 600 - 1)].position[2][3], 0.0f) << "zeroed";
    }
    while (vqd::g_heap_category_stack.top > 1) vqd::heap_pop_category();
    // The dice have left their scope by now, so their tables were freed while the heap still
    // existed.
    vqd::heap_shutdown();
    vqd::g_library_context->main_thread_id = savedMain;
}

}  // namespace
