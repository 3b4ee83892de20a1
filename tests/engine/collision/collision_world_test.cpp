/*
 * Checks the collision world through its free functions: registering sets, placing instances,
 * switching, bounds, scratch memory and loading from files. The world is shared global state, so
 * most tests run in a fixture that empties it before and after. A set goes into one of 32 slots
 * and is named by a handle made of a generation, a slot and a low byte of flags; removing it makes
 * that handle stale, and later calls with it must leave the slot's next owner alone. The mask of
 * live slots is compared with a scan of the slots and with the set a cast hits.
 */
#include "engine/collision/collision_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "engine/collision/collision_matrix.h"
#include "engine/collision/collision_set.h"
#include "engine/collision/world_queries.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/engine/collision/shape_builders.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using ctt::v3;

using CollisionWorld = ctt::CollisionWorldTest;

// The generation fills the top 12 bits of a handle, so it ranges up to 0xFFF.
uint32_t generation(uint32_t handle) { return handle >> 20; }

TEST_F(CollisionWorld, SetSlotsFillUpAndAFreedSlotComesBackWithANewGeneration) {
    std::vector<uint32_t> handles;
    for (int i = 0; i < 32; ++i) {
        // The fixture's list of blocks may reallocate as it grows. Moving the inner vectors keeps
        // their buffers in place, so the addresses registered earlier stay valid.
        const uint32_t h = add_set(floor_block(float(i), 0));
        ASSERT_NE(h, ct::kInvalidHandle) << i;
        EXPECT_EQ(ct::handle_slot(h), uint32_t(i));
        EXPECT_EQ(h & 0xFF, 0u);  // switched on
        handles.push_back(h);
    }
    // All 32 slots are taken, so one more set is refused even though its data is good.
    EXPECT_EQ(add_set(floor_block(0, 0)), ct::kInvalidHandle);

    const uint32_t old = handles[5];
    ct::remove(old);
    EXPECT_EQ(ct::set_of_handle(old), nullptr);
    const uint32_t again = add_set(floor_block(0, 0));
    ASSERT_NE(again, ct::kInvalidHandle);
    EXPECT_EQ(ct::handle_slot(again), 5u);
    // Generations run from 1 to 0xFFF: 1 is followed by 2, and 0xFFF % 0xFFF + 1 gives 1 again.
    EXPECT_EQ(generation(again), generation(old) % 0xFFF + 1);
    // The old handle is refused everywhere.
    EXPECT_EQ(ct::set_of_handle(old), nullptr);
    ct::set_bounds b;
    EXPECT_EQ(ct::handle_bounds(&b, old), ct::kWorldFail);
    // The slot number in the old handle is still right, but the slot now belongs to another set,
    // which must stay switched on.
    ct::set_active(old, 0);
    uint32_t word = 0;
    ct::set_slot_data(5, &word);
    EXPECT_EQ(word & ct::kHandleOff, 0u);
    // A stale removal must not free the new set in slot 5 either.
    ct::remove(old);
    EXPECT_NE(ct::set_of_handle(again), nullptr);
}

TEST_F(CollisionWorld, GenerationWrapsToOneNeverZero) {
    uint32_t h = add_set(floor_block(0, 0));
    // The slot may start at whatever generation earlier use left it, so the loop runs until the
    // last one is reached, at most 4094 rounds.
    while (generation(h) != 0xFFF) {
        ct::remove(h);
        // Registers the block already held by the fixture instead of adding a copy each round. It
        // was prepared on the first round, so this also relies on prepared blocks being accepted
        // again.
        h = ct::register_set(blocks_.back().data(), uint32_t(blocks_.back().size()));
        ASSERT_NE(h, ct::kInvalidHandle);
    }
    ct::remove(h);
    h = ct::register_set(blocks_.back().data(), uint32_t(blocks_.back().size()));
    EXPECT_EQ(generation(h), 1u);
    // Only the top 12 bits change; the lower 20, here 0x00540, are carried over.
    EXPECT_EQ(ct::next_generation(0xFFF00540), 0x00100540u);
}

TEST_F(CollisionWorld, EveryEarlierGenerationOfASlotIsRefused) {
    std::vector<uint32_t> old;
    uint32_t h = add_set(floor_block(0, 0));
    for (int i = 0; i < 4; ++i) {
        old.push_back(h);
        ct::remove(h);
        h = add_set(floor_block(0, 0));
        ASSERT_EQ(ct::handle_slot(h), 0u);
        // Looks at all earlier handles in every round, since a check that merely compared with the
        // previous generation would let older ones through.
        for (uint32_t stale : old) EXPECT_EQ(ct::set_of_handle(stale), nullptr) << std::hex << stale;
        EXPECT_NE(ct::set_of_handle(h), nullptr);
    }
}

TEST_F(CollisionWorld, RefusedDataTakesNoSlot) {
    std::vector<uint8_t> bad = floor_block(0, 0);
    bad[0] = 'X';
    EXPECT_EQ(add_set(bad), ct::kInvalidHandle);
    std::vector<uint8_t> truncated = floor_block(0, 0);
    truncated.resize(truncated.size() - 4);
    EXPECT_EQ(add_set(truncated), ct::kInvalidHandle);
    // The world began empty, so a refused block that had taken a slot would show up in slot 0.
    EXPECT_EQ(ct::set_slot_data(0, nullptr), nullptr);
}

TEST_F(CollisionWorld, BoundsComeFromAllVerticesOrFromTheStoredBox) {
    // Version 0x40002: every vertex counts. Version 0x50000: only the last two (the stored box), even with
    // vertices outside it.
    const std::vector<std::array<float, 3>> v = {{0, 0, 0}, {2, 1, 4}, {-2, 3, 0}};
    ct::set_bounds b;
    uint32_t h = add_set(zelk_test::write_kctd(zelk_test::kctd_single_leaf(v, {{0, 1, 2}}, {}, 0x40002)));
    ASSERT_EQ(ct::handle_bounds(&b, h), 0);
    // The vertices span x -2 to 2, y 0 to 3 and z 0 to 4, which gives the centre (0, 1.5, 2) and
    // the half extents (2, 1.5, 2). The w of the centre is the length of that half diagonal, about
    // 3.2.
    EXPECT_VEC_NEAR(b.centre, 0, 1.5f, 2, 1e-6f);
    EXPECT_VEC_NEAR(b.half, 2, 1.5f, 2, 1e-6f);
    EXPECT_NEAR(b.centre.w, std::sqrt(4 + 2.25f + 4), 1e-5f);
    zelk_test::KctdSet s = zelk_test::kctd_single_leaf(v, {{0, 1, 2}}, {}, 0x50000);
    // Entries 3 and 4 follow the three given vertices and are the stored box. Setting them to a
    // unit cube leaves vertex 1 at (2, 1, 4) outside, and the bounds must still be those of the
    // cube.
    s.vertices[3] = {0, 0, 0};
    s.vertices[4] = {1, 1, 1};
    h = add_set(zelk_test::write_kctd(s));
    ASSERT_EQ(ct::handle_bounds(&b, h), 0);
    EXPECT_VEC_NEAR(b.centre, 0.5f, 0.5f, 0.5f, 1e-6f);
    EXPECT_VEC_NEAR(b.half, 0.5f, 0.5f, 0.5f, 1e-6f);
}

TEST_F(CollisionWorld, SwitchingChangesOnlyTheFlagOfACurrentSet) {
    const uint32_t h = add_set(floor_block(0, 0));
    uint32_t word = 0;
    ct::set_active(h, 0);
    ct::set_slot_data(0, &word);
    EXPECT_EQ(word, h | ct::kHandleOff);
    ct::set_active(h | ct::kHandleOff, 1);  // the stored word as a handle works too
    ct::set_slot_data(0, &word);
    EXPECT_EQ(word, h);
    // Adding one generation step keeps the slot and flags and changes just the generation, so the
    // handle no longer matches.
    ct::set_active(h + ct::kGenerationStep, 0);  // stale
    // Same slot and generation, but the low byte marks an instance; without a check of that byte
    // the set would be switched off.
    ct::set_active((h & ~0xFFu) | ct::kHandleInstance, 0);  // an instance handle is never switched
    ct::set_slot_data(0, &word);
    EXPECT_EQ(word, h);
    ct::set_bounds b;
    EXPECT_EQ(ct::world_bounds(&b), 0);
    ct::set_active(h, 0);
    EXPECT_EQ(ct::world_bounds(&b), ct::kWorldFail);  // switched off: nothing contributes
}

TEST_F(CollisionWorld, InstancesPlaceSetsAndRunOut) {
    const uint32_t set = add_set(floor_block(0, 0));  // root cube around [0, 4]² at y 0
    // A quarter turn about y takes (x, y, z) to (z, y, -x). The expected values below follow from
    // this.
    const ct::vec4 quarter = ctt::quat_axis_angle(v3(0, 1, 0), ctt::kQuarterTurn);
    const uint32_t inst = ct::add_instance(set, v3(100, 0, 0), quarter);
    ASSERT_NE(inst, ct::kInvalidHandle);
    EXPECT_EQ(inst & 0xFF, ct::kHandleInstance);
    const ct::instance_node* n = ct::instance_of_handle(inst);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->target, set);
    // to_local undoes to_world.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            // Adds up one element of to_world times to_local; the product must be the identity,
            // with ones where r equals c.
            for (int k = 0; k < 4; ++k) sum += n->to_world[r][k] * n->to_local[k][c];
            EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-5f);
        }
    }
    // A local point (1, 0, 0) turned a quarter about y goes to (0, 0, -1), then moved.
    ct::hit_result local{};
    local.point = v3(1, 0, 0);
    local.position = v3(1, 0, 0);
    // The w of 5 is there to be cleared: a normal is a direction, so its w must come out as 0 and
    // the move by 100 must not reach it.
    local.normal = v3(1, 0, 0, 5);
    local.flags = 0x80000000;
    local.distance = 2;
    local.polygon = 7;
    local.attribute = 9;
    local.handle = set;
    // Input and output are the same object, so the function must not read a field after
    // overwriting it. Distance and polygon pass through, while the handle changes from the set to
    // the instance.
    ct::transform_hit(&local, n, &local);
    EXPECT_VEC_NEAR(local.point, 100, 0, -1, 1e-5f);
    EXPECT_VEC_NEAR(local.normal, 0, 0, -1, 1e-5f);
    EXPECT_EQ(local.normal.w, 0.0f);
    EXPECT_EQ(local.distance, 2.0f);
    EXPECT_EQ(local.polygon, 7u);
    EXPECT_EQ(local.handle, inst);

    // Bounds of the instance: the set's box turned and moved.
    ct::set_bounds sb, ib, wb;
    ASSERT_EQ(ct::handle_bounds(&sb, set), 0);
    ASSERT_EQ(ct::handle_bounds(&ib, inst), 0);
    // The turn sends the centre's z to x and its x to -z, then x moves by 100. The half extents
    // swap x and z and stay positive.
    EXPECT_VEC_NEAR(ib.centre, 100 + sb.centre.z, sb.centre.y, -sb.centre.x, 1e-4f);
    EXPECT_VEC_NEAR(ib.half, sb.half.z, sb.half.y, sb.half.x, 1e-4f);
    ASSERT_EQ(ct::world_bounds(&wb), 0);
    // The set itself lies near the origin, so the largest x of the whole world is that of the
    // instance.
    EXPECT_NEAR(wb.centre.x + wb.half.x, 100 + sb.centre.z + sb.half.z, 1e-3f);

    // An instance cannot place an instance (no instance reaches itself).
    EXPECT_EQ(ct::add_instance(inst, v3(0, 0, 0), ctt::identity_quat()), ct::kInvalidHandle);

    std::vector<uint32_t> more;
    // Together with the instance above these 63 make 64, after which the next one is refused.
    for (int i = 1; i < 64; ++i) {
        more.push_back(ct::add_instance(set, v3(float(i), 0, 0), ctt::identity_quat()));
        ASSERT_NE(more.back(), ct::kInvalidHandle);
    }
    EXPECT_EQ(ct::add_instance(set, v3(0, 0, 0), ctt::identity_quat()), ct::kInvalidHandle);

    // A freed node comes back with a new generation; the old handle no longer frees it.
    ct::remove_instance(inst);
    EXPECT_EQ(ct::instance_of_handle(inst), nullptr);
    // Every other node is in use, so the new instance can only get the one just freed.
    const uint32_t reused = ct::add_instance(set, v3(0, 0, 0), ctt::identity_quat());
    ASSERT_NE(reused, ct::kInvalidHandle);
    EXPECT_EQ(ct::handle_slot(reused), ct::handle_slot(inst));
    EXPECT_EQ(generation(reused), generation(inst) % 0xFFF + 1);
    // The stale handle is tried through both removal functions, and neither may free the node's
    // new owner.
    ct::remove_instance(inst);
    ct::remove(inst);
    EXPECT_NE(ct::instance_of_handle(reused), nullptr);
    ct::remove(reused);
    EXPECT_EQ(ct::instance_of_handle(reused), nullptr);
}

TEST_F(CollisionWorld, BoundsOfInstancesOfAnythingButACurrentSetAreRefused) {
    ct::set_bounds b;
    EXPECT_EQ(ct::world_bounds(&b), ct::kWorldFail);
    const uint32_t prim = ct::add_sphere(v3(0, 0, 0, 1), 0, 0xFFFFFFFF);
    // Placing a primitive is allowed and gives a valid handle, but bounds exist only for instances
    // of a current set, so asking for them fails.
    const uint32_t on_prim = ct::add_instance(prim, v3(0, 0, 0), ctt::identity_quat());
    ASSERT_NE(on_prim, ct::kInvalidHandle);
    EXPECT_EQ(ct::handle_bounds(&b, on_prim), ct::kWorldFail);
    EXPECT_EQ(ct::handle_bounds(&b, prim), ct::kWorldFail);
    // A set handle with a slot number beyond the 32 slots is refused, not read out of the table.
    EXPECT_EQ(ct::handle_bounds(&b, 0x00104000), ct::kWorldFail);
    const uint32_t foreign = ct::add_instance(0x00104000, v3(0, 0, 0), ctt::identity_quat());
    // Neither of the two instances has usable bounds, so the world has nothing to report, just as
    // when it was empty.
    EXPECT_EQ(ct::world_bounds(&b), ct::kWorldFail);
    ct::remove(foreign);
    ct::remove(on_prim);
}

TEST(CollisionWorldScratch, BlockMustBeAlignedAndHoldOneRecordBeforeItsTail) {
    // The address must be a multiple of 128, and aligned_alloc also wants the size to be one:
    // 0x44000 is 2176 times 128.
    void* block = std::aligned_alloc(128, 0x44000);
    uint8_t* b = static_cast<uint8_t*>(block);
    // 0x40 keeps the address a multiple of 64 but not of 128.
    EXPECT_EQ(ct::init_world(b + 0x40, 0x20000), ct::kWorldFail);
    // The tail takes 0x4000 bytes, and the 127 left over are one short of a record.
    EXPECT_EQ(ct::init_world(b, 0x4000 + 127), ct::kWorldFail);
    EXPECT_EQ(ct::init_world(b, 100), ct::kWorldFail);
    ASSERT_EQ(ct::init_world(b, 0x4000 + 128), 0);
    uint32_t records = 0;
    EXPECT_EQ(ct::world_records(&records), b);
    EXPECT_EQ(records, 1u);
    EXPECT_EQ(ct::world_scratch_tail(), b + 128);
    // Without the tail 0x40000 bytes remain, and divided by 128 that is 2048 records.
    ASSERT_EQ(ct::init_world(b, 0x44000), 0);
    ct::world_records(&records);
    EXPECT_EQ(records, 2048u);
    // Shutting down comes before the block is freed, so the world no longer refers to memory that
    // is gone.
    EXPECT_EQ(ct::shutdown_world(), 0);
    EXPECT_EQ(ct::world_records(&records), nullptr);
    EXPECT_EQ(records, 0u);
    std::free(block);
}

TEST(CollisionMatrix, QuaternionOfRotationRowsRoundTrips) {
    for (const ct::vec4 axis : {v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, 1), ct::safe_normalize(v3(1, 2, 3))}) {
        // At 3.0 radians w is only about 0.07, so the conversion cannot rely on w being large.
        for (float angle : {0.3f, 1.7f, 3.0f}) {
            const ct::vec4 q = ctt::quat_axis_angle(axis, angle);
            const ct::rotation3 r = ct::rotation_from_quat(q);
            // Rows as the images of the axes: the transpose of r.
            const ct::vec4 rows[3] = {v3(r.row[0].x, r.row[1].x, r.row[2].x), v3(r.row[0].y, r.row[1].y, r.row[2].y),
                                      v3(r.row[0].z, r.row[1].z, r.row[2].z)};
            const ct::vec4 back = ct::normalize_quat(QuatFromMatrix(rows));
            // q and -q describe the same rotation and the conversion may return either. A negative
            // dot product means the other one came back, and its sign is turned before comparing.
            const float sign = back.w * q.w + back.x * q.x + back.y * q.y + back.z * q.z < 0 ? -1.0f : 1.0f;
            EXPECT_NEAR(back.x * sign, q.x, 1e-5f);
            EXPECT_NEAR(back.y * sign, q.y, 1e-5f);
            EXPECT_NEAR(back.z * sign, q.z, 1e-5f);
            EXPECT_NEAR(back.w * sign, q.w, 1e-5f);
        }
    }
}

// The slots a whole-world query visits, read the long way: every slot holding a switched-on set.
uint32_t live_by_scan() {
    uint32_t live = 0;
    for (int i = 0; i < ct::kSetSlots; ++i) {
        uint32_t word = 0;
        // Bit i stands for slot i, and 32 slots just fit the word.
        if (ct::set_slot_data(i, &word) != nullptr && (word & ct::kHandleOff) == 0) live |= 1u << i;
    }
    return live;
}

// The whole-world queries take only the slots of the live mask, so it must follow every change of the
// slots: registering (into a freed slot too), switching off and on, stale handles, removal, the reset.
// Three floors lie on top of each other, so a cast down hits the lowest live slot's.
TEST_F(CollisionWorld, TheLiveSlotMaskFollowsEveryChangeOfTheSlots) {
    uint32_t h[4] = {};
    h[0] = add_set(floor_block(0, 0));
    h[1] = add_set(floor_block(0, 0));
    h[2] = add_set(floor_block(0, 0));
    // Keeps the first handle of slot 1 for the step that uses it after another set has moved in.
    const uint32_t stale_1 = h[1];
    struct Step {
        const char* what;
        std::function<void()> change;
        uint32_t live;
        int hit;  // index into h of the set the cast finds, -1 for none
    };
    // The steps run in order, each on the state left by the one before, so they cannot be
    // rearranged. The lambdas refer to h itself and thus see handles stored by earlier steps.
    const Step steps[] = {
        {"three registered", [] {}, 0b111, 0},
        {"slot 0 off", [&] { ct::set_active(h[0], 0); }, 0b110, 1},
        {"slot 1 removed", [&] { ct::remove(h[1]); }, 0b100, 2},
        {"a new set takes slot 1", [&] { h[3] = add_set(floor_block(0, 0)); }, 0b110, 3},
        {"the stale handle of slot 1 switches nothing", [&] { ct::set_active(stale_1, 0); }, 0b110, 3},
        {"slot 0 on again", [&] { ct::set_active(h[0], 1); }, 0b111, 0},
        {"slot 2 off, then removed", [&] { ct::set_active(h[2], 0); ct::remove(h[2]); }, 0b011, 0},
        {"the reset keeps sets and switches", [&] { ct::set_active(h[0], 0); ct::reset_world(0); }, 0b010, 3},
        {"all gone", [&] { ct::remove(h[0]); ct::remove(h[3]); }, 0, -1},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(ct::live_set_slots(), live_by_scan()) << s.what;
        EXPECT_EQ(ct::live_set_slots(), s.live) << s.what;
        ct::hit_result r{};
        // Goes straight down through (1, 0, 1), which lies inside the first floor triangle and off
        // the diagonal both share.
        const int got = ct::segment_cast(&r, ctt::seg(v3(1, 1, 1), v3(1, -1, 1)), ~0u);
        EXPECT_EQ(got, s.hit >= 0 ? 1 : 0) << s.what;
        if (s.hit >= 0 && got == 1) { EXPECT_EQ(r.handle, h[s.hit]) << s.what; }
    }
}

class CollisionWorldLoad : public zelk_test::FileSystemTest {
protected:
    void SetUp() override {
        zelk_test::FileSystemTest::SetUp();
        ctt::empty_collision_world();
    }
    // The reverse of SetUp: the world lets go of loaded sets while the file system is still set
    // up.
    void TearDown() override {
        ctt::empty_collision_world();
        zelk_test::FileSystemTest::TearDown();
    }
    zelk_test::TempDir dir;
};

TEST_F(CollisionWorldLoad, LoadsAFileIntoASlotThatOwnsItsBuffer) {
    const std::vector<uint8_t> block = ctt::CollisionWorldTest::floor_block(0, 0);
    const std::string path = dir.write("floor.bin", std::string(block.begin(), block.end()));
    const uint32_t h = ct::load_set(path.c_str());
    ASSERT_NE(h, ct::kInvalidHandle);
    ASSERT_NE(ct::set_of_handle(h), nullptr);
    EXPECT_EQ(ct::set_header_of(ct::set_of_handle(h))->triangle_count, 2u);
    ct::remove(h);  // releases the buffer
    EXPECT_EQ(ct::set_of_handle(h), nullptr);

    std::string bad(block.begin(), block.end());
    bad[1] = 'X';
    EXPECT_EQ(ct::load_set(dir.write("bad.bin", bad).c_str()), ct::kInvalidHandle);
    EXPECT_EQ(ct::load_set(dir.file("missing.bin").c_str()), ct::kInvalidHandle);
    // A loaded set still held at shutdown is released there.
    ASSERT_NE(ct::load_set(path.c_str()), ct::kInvalidHandle);
    // Shuts down without removing the set first, so slot 0 and its live bit must be cleared here.
    // TearDown then empties a world that is already shut down, which has to work too.
    ct::shutdown_world();
    EXPECT_EQ(ct::set_slot_data(0, nullptr), nullptr);
    EXPECT_EQ(ct::live_set_slots(), 0u);
}

}  // namespace
