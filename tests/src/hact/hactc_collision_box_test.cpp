// The heat-action boxes against a small world of box primitives: floors, steps and walls.
#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/matrix_affine.h"
#include "engine/collision/box_contact_query.h"
#include "engine/collision/primitive_pool.h"
#include "src/file/file_hact.h"
#include "src/hact/hact_collision_box.h"
#include "src/hact/hact_play_data.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/support/hact_tev_writer.h"

namespace {
namespace hactc_box_test {

void IdentityAt(float m[4][4], float x, float y, float z) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
    m[3][0] = x, m[3][1] = y, m[3][2] = z;
}

uint32_t AddBlock(float cx, float cy, float cz, float hx, float hy, float hz) {
    return ct::add_aabox(ct::aabox{{cx, cy, cz, 1.0f}, {hx, hy, hz, 0.0f}}, 0, 0xFFFFFFFF);
}


HActBoxRecord Record(float px, float py, float pz, float hx, float hy, float hz) {
    return HActBoxRecord{{px, py, pz}, {hx, hy, hz}, {0.0f, 0.0f}};
}

// A loaded event file holding the boxes (the loader's preparation done), and where its box offset and count
// fields lie.
constexpr size_t kBoxOffsetField = 16 + 28;
constexpr size_t kBoxCountField = 16 + 32;
std::vector<uint8_t> EventFileWithBoxes(const std::vector<HActBoxRecord>& boxes) {
    zelk_test::TevSpec spec;
    zelk_test::TevNodeSpec root;
    root.id = 1;
    root.name = "root";
    spec.nodes = {root};
    for (const HActBoxRecord& r : boxes) {
        zelk_test::TevBoxSpec b;
        for (int k = 0; k < 3; ++k) b.position[k] = r.position[k], b.size[k] = r.size[k];
        spec.boxes.push_back(b);
    }
    spec.sounds = {7, 8};  // something after the boxes
    const std::string bytes = zelk_test::write_tev(spec);
    std::vector<uint8_t> file(bytes.begin(), bytes.end());
    EXPECT_TRUE(HactTevPrepare(file.data(), uint32_t(file.size())));
    return file;
}

int32_t FieldI32(const std::vector<uint8_t>& file, size_t at) {
    int32_t v;
    std::memcpy(&v, file.data() + at, 4);
    return v;
}

// Stage collision: floors are collision sets of 4 x 4 tiles; walls are box primitives.
class HActcBoxWorld : public ctt::CollisionWorldTest {
protected:
    // A floor at height y over [-8, 8] x [-8, 8].
    void AddFloor(float y) {
        for (float x0 = -8.0f; x0 < 8.0f; x0 += 4.0f)
            for (float z0 = -8.0f; z0 < 8.0f; z0 += 4.0f) add_set(floor_block(x0, z0, y));
    }
};

}  // namespace hactc_box_test
}  // namespace

using hactc_box_test::HActcBoxWorld;

TEST(HActcBoxRecords, ReadsRecordsInsideTheFile) {
    const auto file = hactc_box_test::EventFileWithBoxes(
        {hactc_box_test::Record(1, 2, 3, 4, 5, 6), hactc_box_test::Record(7, 8, 9, 1, 1, 1)});
    const HActBoxRecord* records = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(ReadHActBoxRecords(file.data(), file.size(), &records, &count));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(records[1].position[0], 7.0f);
    EXPECT_EQ(records[0].size[2], 6.0f);
    // The same records the play data takes from the event file, and the set built from the file holds them.
    HActTevView view(file.data(), uint32_t(file.size()));
    uint32_t viewCount = 0;
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(records), view.CollisionBoxes(&viewCount));
    EXPECT_EQ(viewCount, 2u);
    float origin[4][4];
    hactc_box_test::IdentityAt(origin, 0, 0, 0);
    CHActCollisionBoxSet set(origin, file.data(), file.size(), nullptr);
    EXPECT_EQ(set.GetBoxCount(), 2u);
}

TEST(HActcBoxRecords, RefusesRecordsOutsideTheFile) {
    const auto good = hactc_box_test::EventFileWithBoxes(
        {hactc_box_test::Record(0, 0, 0, 1, 1, 1), hactc_box_test::Record(0, 0, 0, 1, 1, 1)});
    const int32_t offset = hactc_box_test::FieldI32(good, hactc_box_test::kBoxOffsetField);
    const size_t start = hactc_box_test::kBoxOffsetField + size_t(offset);
    const uint32_t fits = uint32_t((good.size() - start) / sizeof(HActBoxRecord));
    struct Case {
        const char* what;
        int32_t offset;
        uint32_t count;
        size_t keep;  // bytes of the file kept
    };
    const Case cases[] = {
        {"count past the end", offset, fits + 1, good.size()},
        {"last record cut short", offset, 2, start + 2 * sizeof(HActBoxRecord) - 4},
        {"last record one byte short", offset, 2, start + 2 * sizeof(HActBoxRecord) - 1},
        {"offset before the file", -int32_t(hactc_box_test::kBoxOffsetField) - 4, 1, good.size()},
        {"offset 0 with records", 0, 1, good.size()},
        {"huge count", offset, 0x80000000u, good.size()},
        {"misaligned offset", offset + 1, 1, good.size()},
        {"offset far past the end", 0x7FFFFFF0, 1, good.size()},
    };
    for (const Case& c : cases) {
        auto file = good;
        std::memcpy(file.data() + hactc_box_test::kBoxOffsetField, &c.offset, 4);
        std::memcpy(file.data() + hactc_box_test::kBoxCountField, &c.count, 4);
        file.resize(c.keep);
        const HActBoxRecord* records = reinterpret_cast<const HActBoxRecord*>(1);
        uint32_t count = 99;
        EXPECT_FALSE(ReadHActBoxRecords(file.data(), file.size(), &records, &count)) << c.what;
        EXPECT_EQ(records, nullptr) << c.what;
        EXPECT_EQ(count, 0u) << c.what;
    }
    const uint8_t shortHeader[100] = {};
    const HActBoxRecord* records = nullptr;
    uint32_t count = 0;
    EXPECT_FALSE(ReadHActBoxRecords(shortHeader, sizeof shortHeader, &records, &count));
    // Records that end exactly at the end of the file are whole, and a file without boxes is no error.
    auto exact = good;
    exact.resize(start + 2 * sizeof(HActBoxRecord));
    EXPECT_TRUE(ReadHActBoxRecords(exact.data(), exact.size(), &records, &count));
    EXPECT_EQ(count, 2u);
    const auto none = hactc_box_test::EventFileWithBoxes({});
    records = reinterpret_cast<const HActBoxRecord*>(1);
    EXPECT_TRUE(ReadHActBoxRecords(none.data(), none.size(), &records, &count));
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(HActcBoxWorld, BadBoxDataGivesASetWithoutBoxes) {
    auto file = hactc_box_test::EventFileWithBoxes({hactc_box_test::Record(0, 1, 0, 1, 1, 1)});
    const uint32_t count = 1000;
    std::memcpy(file.data() + hactc_box_test::kBoxCountField, &count, 4);
    float origin[4][4];
    hactc_box_test::IdentityAt(origin, 0, 0, 0);
    CHActCollisionBoxSet set(origin, file.data(), file.size(), nullptr);
    set.Evaluate();
    EXPECT_EQ(set.GetBoxCount(), 0u);
    EXPECT_EQ(set.GetFlatCount(), 0u);
    EXPECT_EQ(set.GetShallowestBox(), -1);
    EXPECT_FALSE(set.IsBoxClear(0));
    EXPECT_EQ(set.GetBoxFrame(0), nullptr);
}

TEST(HActcBoxGeometry, PlacementTurnsAndMovesTheFrame) {
    float base[4][4];
    hactc_box_test::IdentityAt(base, 10, 2, -4);
    CHActCollisionBox box;
    const float position[4] = {1, 0, 0, 0}, size[4] = {2, 1, 0.5f, 0}, offset[4] = {0, 0, 3, 0};
    box.PlaceBox(base, position, size, offset, 16384);
    // The offset moves the box matrix in world axes; the position is in the box matrix's space.
    EXPECT_FLOAT_EQ(box.m_matrix[3][2], -1.0f);
    EXPECT_FLOAT_EQ(box.m_frame.centre.x, 11.0f);
    EXPECT_FLOAT_EQ(box.m_frame.centre.z, -1.0f);
    EXPECT_FLOAT_EQ(box.m_frame.centre.w, std::sqrt(4.0f + 1.0f + 0.25f));
    EXPECT_FLOAT_EQ(box.m_groundHeight, 2.0f);
    EXPECT_EQ(box.m_heading, 16384);
    // A quarter turn about y takes the box's +x axis to the rotated matrix's row 0.
    float turned[4][4];
    vqd::MatrixRotateY16(turned, base, 16384);
    float corner[4];
    box.CornerPosition(3, corner);  // +x, +y, -z
    const float expect[3] = {11.0f + 2.0f * turned[0][0] - 0.5f * turned[2][0], 2.0f + 1.0f,
                             -1.0f + 2.0f * turned[0][2] - 0.5f * turned[2][2]};
    EXPECT_NEAR(corner[0], expect[0], 1e-5f);
    EXPECT_NEAR(corner[1], expect[1], 1e-5f);
    EXPECT_NEAR(corner[2], expect[2], 1e-5f);
}

TEST(HActcBoxGeometry, FacesCornersAndHeadings) {
    const int32_t corners[4] = {2, 3, 6, 7};
    for (int32_t f = 0; f < 4; ++f) {
        EXPECT_EQ(CHActCollisionBox::FaceToCorner(f), corners[f]);
        EXPECT_EQ(CHActCollisionBox::CornerToFace(corners[f]), f);
    }
    EXPECT_EQ(CHActCollisionBox::FaceToCorner(4), -1);
    EXPECT_EQ(CHActCollisionBox::CornerToFace(0), -1);
    float v[4];
    CHActCollisionBox::HeadingVector(0, v);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[2], 0.0f);
    CHActCollisionBox::HeadingVector(2, v);  // a quarter turn
    EXPECT_NEAR(v[0], 10.0f, 1e-4f);
    EXPECT_NEAR(v[2], 0.0f, 1e-4f);
    CHActCollisionBox::HeadingVector(1, v);
    EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[2] * v[2]), 10.0f, 1e-4f);
}

TEST(HActcBoxGeometry, WhichContactsCount) {
    float base[4][4];
    hactc_box_test::IdentityAt(base, 0, 0, 0);
    CHActCollisionBox box;
    const float position[4] = {0, 1, 0, 0}, size[4] = {1, 1, 1, 0}, zero[4] = {};
    box.PlaceBox(base, position, size, zero, 0);
    struct Case {
        ct::vec4 normal, point;
        bool counts;
    };
    const Case cases[] = {
        {{0, 1, 0, 0}, {0, 0, 0, 0}, false},               // floor
        {{0, 0.98f, 0.199f, 0}, {0, 0, 0, 0}, false},      // steep enough to be floor (about 11.5 degrees)
        {{0, 0.97f, 0.243f, 0}, {-1, 0, -1, 0}, true},     // a slope past 11.7 degrees is a wall
        {{0, -0.81f, 0.586f, 0}, {0, 2, -1, 0}, false},    // a ceiling
        {{0, -0.79f, 0.613f, 0}, {0, 2, -1, -0.1f}, true},  // not quite a ceiling
        {{-1, 0, 0, 0}, {1, 0, 0, -1}, true},              // a wall ahead, facing the box
        {{1, 0, 0, 0}, {1, 0, 0, 1}, false},               // a wall ahead, facing away
    };
    for (const Case& c : cases) EXPECT_EQ(box.CountsContact(ct::box_contact{c.normal, c.point}), c.counts) << c.normal.y;
}

TEST(HActcBoxGeometry, ContactFlagsUpperCornersBelowThePlaneAndKeepsTheDeepest) {
    float base[4][4];
    hactc_box_test::IdentityAt(base, 0, 0, 0);
    CHActCollisionBox box;
    const float position[4] = {0, 1, 0, 0}, size[4] = {1, 1, 1, 0}, zero[4] = {};
    box.PlaceBox(base, position, size, zero, 0);
    // A wall whose face x = 0.7 faces -x: corners with x = 1 (faces 1 and 3) lie behind it by 0.3.
    box.AddContact(ct::box_contact{{-1, 0, 0, 0}, {0.7f, 1, 0, -0.7f}});
    EXPECT_EQ(box.m_hit, 1);
    EXPECT_EQ(box.GetFaceHit(0), 0);
    EXPECT_EQ(box.GetFaceHit(1), 1);
    EXPECT_EQ(box.GetFaceHit(2), 0);
    EXPECT_EQ(box.GetFaceHit(3), 1);
    EXPECT_NEAR(box.m_depth, 0.3f, 1e-5f);
    EXPECT_NEAR(box.m_pushOut[0], -0.31f, 1e-5f);
    EXPECT_EQ(box.m_pushOut[1], 0.0f);
    // A shallower contact later leaves the depth; a corner exactly on the plane is not flagged.
    box.AddContact(ct::box_contact{{0, 0, -1, 0}, {0, 1, 1, -1}});
    EXPECT_EQ(box.GetFaceHit(2), 0);
    EXPECT_EQ(box.GetFaceHit(1), 0);
    EXPECT_NEAR(box.m_depth, 0.3f, 1e-5f);
}

TEST_F(HActcBoxWorld, BoxTouchingOnlyTheFloorIsClearAndFlat) {
    AddFloor(0.0f);
    float origin[4][4];
    hactc_box_test::IdentityAt(origin, 0, 0, 0);
    const HActBoxRecord boxes[1] = {hactc_box_test::Record(0, 1.0f, 0, 1, 1, 1)};
    CHActCollisionBoxSet set(origin, boxes, 1, nullptr);
    set.Evaluate();
    EXPECT_TRUE(set.IsBoxClear(0));
    EXPECT_TRUE(set.IsBoxFlat(0));
    EXPECT_EQ(set.GetClearCount(), 1u);
    EXPECT_EQ(set.GetFlatCount(), 1u);
}

TEST_F(HActcBoxWorld, GroundStepDecidesFlatness) {
    struct Case {
        float step;
        bool flat;
    };
    const Case cases[] = {{0.0f, true}, {0.04f, true}, {0.06f, false}, {-0.06f, false}};
    for (const Case& c : cases) {
        ctt::empty_collision_world();
        blocks_.clear();
        // The ground under the box's -x half at 0, under its +x half at the step's height.
        add_set(floor_block(-4.0f, -2.0f, 0.0f));
        add_set(floor_block(0.0f, -2.0f, c.step));
        float origin[4][4];
        hactc_box_test::IdentityAt(origin, 0, 0, 0);
        const HActBoxRecord boxes[1] = {hactc_box_test::Record(0, 1.5f, 0, 1, 1, 1)};
        CHActCollisionBoxSet set(origin, boxes, 1, nullptr);
        set.Evaluate();
        EXPECT_TRUE(set.IsBoxClear(0)) << c.step;
        EXPECT_EQ(set.IsBoxFlat(0), c.flat) << c.step;
    }
}

TEST_F(HActcBoxWorld, MissingGroundIsNeverFlat) {
    float origin[4][4];
    hactc_box_test::IdentityAt(origin, 0, 0, 0);
    const HActBoxRecord boxes[1] = {hactc_box_test::Record(0, 1.0f, 0, 1, 1, 1)};
    CHActCollisionBoxSet set(origin, boxes, 1, nullptr);
    set.Evaluate();
    EXPECT_TRUE(set.IsBoxClear(0));
    EXPECT_FALSE(set.IsBoxFlat(0));
    EXPECT_EQ(set.GetFlatCount(), 0u);
}

TEST_F(HActcBoxWorld, BoxNearAWallIsPushedOutAndStaysClear) {
    AddFloor(0.0f);
    hactc_box_test::AddBlock(1.5f, 1.0f, 0.0f, 0.5f, 1.0f, 5.0f);  // wall face at x = 1
    float origin[4][4];
    hactc_box_test::IdentityAt(origin, 0, 0, 0);
    const HActBoxRecord boxes[1] = {hactc_box_test::Record(0, 1.0f, 0, 1.3f, 0.9f, 0.5f)};
    CHActCollisionBoxSet set(origin, boxes, 1, nullptr);
    set.Evaluate();
    ASSERT_TRUE(set.IsBoxClear(0));
    float m[4][4], position[4];
    int32_t heading = -1;
    ASSERT_TRUE(set.GetBoxPlacement(0, m, position, &heading));
    EXPECT_NEAR(m[3][0], -0.31f, 1e-4f);  // pushed by the depth 0.3 plus 0.01
    EXPECT_EQ(heading, 0);
    EXPECT_FALSE(set.GetBoxPlacement(1, m, position, &heading));
}

TEST_F(HActcBoxWorld, OnlyAQuarterTurnFitsTheCorridor) {
    // A corridor along z with walls at x = -1 and x = 1; the box is 2.4 long in x and 0.8 deep in z.
    hactc_box_test::AddBlock(-1.5f, 1.0f, 0.0f, 0.5f, 1.0f, 10.0f);
    hactc_box_test::AddBlock(1.5f, 1.0f, 0.0f, 0.5f, 1.0f, 10.0f);
    float origin[4][4];
    hactc_box_test::IdentityAt(origin, 0, 0, 0);
    const HActBoxRecord boxes[1] = {hactc_box_test::Record(0, 1.0f, 0, 1.2f, 0.9f, 0.4f)};
    CHActCollisionBoxSet set(origin, boxes, 1, nullptr);
    set.Evaluate();
    ASSERT_TRUE(set.IsBoxClear(0));
    int32_t heading = -1;
    set.GetBoxPlacement(0, nullptr, nullptr, &heading);
    EXPECT_EQ(heading, 16384);
}

TEST_F(HActcBoxWorld, CorridorNarrowerThanTheBoxFailsAfterEightPasses) {
    // Walls 1.6 apart; the box is 2.4 by 2.4, so no heading fits.
    hactc_box_test::AddBlock(-1.3f, 1.0f, 0.0f, 0.5f, 1.0f, 10.0f);
    hactc_box_test::AddBlock(1.3f, 1.0f, 0.0f, 0.5f, 1.0f, 10.0f);
    float origin[4][4];
    hactc_box_test::IdentityAt(origin, 0, 0, 0);
    const HActBoxRecord boxes[2] = {hactc_box_test::Record(0, 1.0f, 0, 1.2f, 0.9f, 1.2f),
                                    hactc_box_test::Record(0, 1.0f, 20.0f, 0.5f, 0.5f, 0.5f)};
    CHActCollisionBoxSet set(origin, boxes, 2, nullptr);
    set.Evaluate();
    EXPECT_FALSE(set.IsBoxClear(0));
    EXPECT_FALSE(set.IsBoxFlat(0));  // flatness of a colliding box is not recorded
    EXPECT_TRUE(set.IsBoxClear(1));
    EXPECT_EQ(set.GetClearCount(), 1u);
    EXPECT_GT(set.GetBox(0)->m_depth, 0.0f);
    EXPECT_EQ(set.GetShallowestBox(), 1);
}

// A ramp rising along +x from x = 1 cuts under the box's +x edge: its contact counts (a slope, not a
// floor) but lies below every upper corner, so it flags none. The box is still not clear there and turns
// until its lower edge no longer reaches the ramp.
TEST_F(HActcBoxWorld, AContactThatFlagsNoUpperCornerStillCollides) {
    const std::vector<std::array<float, 3>> ramp = {{1, 0, -4}, {1, 0, 4}, {4, 3, -4}, {4, 3, 4}};
    add_set(zelk_test::write_kctd(zelk_test::kctd_single_leaf(ramp, {{0, 1, 2}, {2, 1, 3}}, {}, 0x50000)));
    float origin[4][4];
    hactc_box_test::IdentityAt(origin, 0, 0, 0);
    const HActBoxRecord boxes[1] = {hactc_box_test::Record(0, 1.0f, 0, 1.3f, 1.0f, 0.5f)};
    CHActCollisionBoxSet set(origin, boxes, 1, nullptr);
    set.Evaluate();
    ASSERT_TRUE(set.IsBoxClear(0));
    int32_t heading = -1;
    set.GetBoxPlacement(0, nullptr, nullptr, &heading);
    EXPECT_EQ(heading, 12288);  // 3/16 of a turn: 1.3 cos + 0.5 sin < 1
}

TEST_F(HActcBoxWorld, ScaleMultipliesTheHalfExtents) {
    float origin[4][4];
    hactc_box_test::IdentityAt(origin, 0, 0, 0);
    const HActBoxRecord boxes[1] = {hactc_box_test::Record(0, 1.0f, 0, 1, 2, 3)};
    const float scale[4] = {2.0f, 0.5f, 1.0f, 0.0f};
    CHActCollisionBoxSet set(origin, boxes, 1, scale);
    const ct::orbox* frame = set.GetBoxFrame(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->half.x, 2.0f);
    EXPECT_FLOAT_EQ(frame->half.y, 1.0f);
    EXPECT_FLOAT_EQ(frame->half.z, 3.0f);
}
