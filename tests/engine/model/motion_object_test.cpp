/*
 * Builds small motion files in memory, turns them into motion objects or shared resources, and
 * checks the resulting fields, counts and refusals. A spec becomes bytes in the test writer;
 * cgs_motion_create needs those bytes linked first, whereas cgs_gmt_resource_acquire takes them as
 * the writer made them. Samples from a finished object show that tracks and key times arrived
 * intact. The resource tests also watch the registry root in the graphics context, which is 0
 * while no resource is registered.
 */
#include "engine/model/motion_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "engine/base/allocator.h"
#include "engine/base/library_context.h"
#include "engine/gs/name_table.h"
#include "engine/model/motion_resource.h"
#include "engine/model/motion_sample.h"
#include "tests/engine/model/motion_test_util.h"
#include "tests/support/gmd_writer.h"

namespace {

using namespace vqd;
using motion_test::two_node_spec;
using zelk_test::gmt_layout;
using zelk_test::gmt_spec;
using zelk_test::gmt_track;

class MotionObject : public gs_test::Graphics {};


TEST_F(MotionObject, CopiesTheMotionOutOfTheFile) {
    std::vector<uint8_t> file = motion_test::linked(two_node_spec());
    cgs_motion* m = cgs_motion_create(file.data(), file.size(), 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->reference_count, 1);
    EXPECT_EQ(m->flags, 1u);
    EXPECT_EQ(m->length, 60);
    EXPECT_EQ(m->rate, 1.0f);
    EXPECT_EQ(m->node_count, 2u);
    // A key-time array is a count followed by that many frames, in 16-bit values. Array 0 is {2,
    // 0, 10} and array 1 is {3, 0, 5, 10}, so [1][3] is frame 10 and array 1 takes four values.
    // key_times has one entry more than key_time_count, which marks the end of the last array.
    EXPECT_EQ(m->key_time_count, 2u);
    EXPECT_EQ(cgs_name_table_find(m->node_names, motion_test::name_key("arm")), 1);
    EXPECT_EQ(m->key_times[0][0], 2);
    EXPECT_EQ(m->key_times[1][3], 10);
    EXPECT_EQ(m->key_times[2], m->key_times[1] + 4);  // just past the last array
    ASSERT_EQ(m->nodes[0]->track_count, 2u);
    EXPECT_EQ(m->nodes[1]->node, 1u);
    EXPECT_EQ(cgs_track_key_time(m->nodes[1]->tracks()[0]), 1u);
    // The file is no longer needed.
    std::memset(file.data(), 0xCD, file.size());
    // clear() alone would leave the old bytes in the vector's memory, where a pointer kept into
    // the file could still read good values; that is why they are overwritten first.
    file.clear();
    cgs_channel_record r;
    cgs_anim_track_sample(m, 0, 10.0f, kChannelMaskAll, &r);
    EXPECT_FLOAT_EQ(r.translation[1], 20.0f);
    // addref returns the count after adding, release the count that is left. Once release has
    // returned 0, m must not be touched.
    EXPECT_EQ(cgs_motion_addref(m), 2);
    EXPECT_EQ(cgs_motion_release(m), 1u);
    EXPECT_EQ(cgs_motion_release(m), 0u);
}

// A track of kind 30 has a range header before its keys: eight 16-bit values, 16 bytes in all.
// keys() must point past it, so the first key word is read at keys() and the first minimum, -1, 16
// bytes earlier.
TEST_F(MotionObject, RangedTrackOffsetAddressesTheFirstKey) {
    gmt_spec spec;
    zelk_test::gmt_motion motion;
    motion.key_times = {{0, 4}};
    motion.nodes = {{"n",
                     {gmt_track{0, 0, 30, 0,
                                zelk_test::gmt_join({zelk_test::gmt_range_header({-1, -2, -3, -4}, {5, 6, 7, 8}),
                                                     zelk_test::gmt_words({0xAABBCCDD, 0x11223344})})}}}};
    spec.motions = {motion};
    cgs_motion* m = motion_test::create(spec);
    ASSERT_NE(m, nullptr);
    const cgs_motion_track& t = m->nodes[0]->tracks()[0];
    EXPECT_EQ(cgs_track_kind(t), 30u);
    uint32_t first;
    std::memcpy(&first, t.keys(), 4);
    EXPECT_EQ(first, 0xAABBCCDDu);
    int16_t minimum;
    std::memcpy(&minimum, t.keys() - 16, 2);
    EXPECT_EQ(minimum, -1);
    cgs_motion_release(m);
}

TEST_F(MotionObject, MotionWithoutTracksOrKeyTimesIsBuilt) {
    gmt_spec spec;
    zelk_test::gmt_motion motion;
    motion.nodes = {{"still", {}}};
    spec.motions = {motion};
    cgs_motion* m = motion_test::create(spec);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->key_time_count, 0u);
    // The end entry exists even with no arrays, so key_times[0] must not be null although
    // key_time_count is 0.
    EXPECT_NE(m->key_times[0], nullptr);
    cgs_channel_record r;
    // A stale value, so that the 0 read afterwards proves the sampler cleared the mask.
    r.channels = 99;
    cgs_anim_track_sample(m, 0, 3.0f, kChannelMaskAll, &r);
    EXPECT_EQ(r.channels, 0u);
    cgs_motion_release(m);
}

// One damaged field of a little-endian file that links but must not give a motion object.
struct refusal {
    const char* what;
    void (*damage)(std::vector<uint8_t>& file, const gmt_layout& l);
};

// Stores v in the host's byte order, which matches these files on a little-endian host. All four
// bytes from `at` on must lie inside b.
void put(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }

TEST_F(MotionObject, MalformedMotionsAreRefused) {
    // The values are measured against two_node_spec. It has three tracks, so a declared total of 2
    // is too few and 4 too many, and two key-time arrays, so index 2 is the first bad one. Its
    // keys take 24 + 24 + 36 = 84 bytes, more than 40; its key times take 6 + 8 = 14 bytes, so 8
    // cuts into the second array. In the pool, offset 0 is the first array's count and offset 4
    // its second frame, so a 0 there gives frames 0, 0.
    const refusal cases[] = {
        {"tracks but no key-time arrays",
         [](std::vector<uint8_t>& b, const gmt_layout& l) { put(b, l.motion_table + kGmtEntryKeyTimeArrays, 0); }},
        {"more tracks than the motion declares",
         [](std::vector<uint8_t>& b, const gmt_layout& l) { put(b, l.motion_table + kGmtEntryTrackTotal, 2); }},
        {"more tracks declared than the file holds",
         [](std::vector<uint8_t>& b, const gmt_layout& l) { put(b, l.motion_table + kGmtEntryTrackTotal, 4); }},
        {"a key-time index past the motion's arrays",
         [](std::vector<uint8_t>& b, const gmt_layout& l) { put(b, l.track_table + kGmtTrackKeyTime, 2); }},
        {"more key-time arrays than the table has",
         [](std::vector<uint8_t>& b, const gmt_layout& l) { put(b, l.motion_table + kGmtEntryFirstKeyTime, 1); }},
        {"more key-time arrays than the samplers keep",
         [](std::vector<uint8_t>& b, const gmt_layout& l) { put(b, l.motion_table + kGmtEntryKeyTimeArrays, 1025); }},
        {"node ranges past the table",
         [](std::vector<uint8_t>& b, const gmt_layout& l) { put(b, l.motion_table + kGmtEntryFirstNodeRange, 1); }},
        {"a node range past the tracks",
         [](std::vector<uint8_t>& b, const gmt_layout& l) { put16(b, l.node_ranges + 6, 4); }},
        {"a name range past the names",
         [](std::vector<uint8_t>& b, const gmt_layout& l) { put(b, l.motion_table + kGmtEntryNameRange, 5); }},
        {"keys past the motion's key data",
         [](std::vector<uint8_t>& b, const gmt_layout& l) { put(b, l.motion_table + kGmtEntryKeyDataBytes, 40); }},
        {"a key-time array with no frames", [](std::vector<uint8_t>& b, const gmt_layout& l) { put16(b, l.pool, 0); }},
        {"frames that do not increase", [](std::vector<uint8_t>& b, const gmt_layout& l) { put16(b, l.pool + 4, 0); }},
        {"a key-time array past the motion's key times",
         [](std::vector<uint8_t>& b, const gmt_layout& l) { put(b, l.motion_table + kGmtEntryKeyTimeBytes, 8); }},
    };
    for (const refusal& c : cases) {
        gmt_layout l;
        std::vector<uint8_t> b = zelk_test::gmt_build(two_node_spec(), false, &l);
        c.damage(b, l);
        // Linking has to succeed first, or a null from cgs_motion_create could come from the
        // unlinked file and say nothing about the damaged field.
        ASSERT_EQ(cgs_gmt_link(b.data(), b.size()), 0) << c.what;
        EXPECT_EQ(cgs_motion_create(b.data(), b.size(), 0), nullptr) << c.what;
    }
    // Undamaged data is refused too when it is passed wrongly: the file holds one motion, so index
    // 1 is out of range; 100 bytes is less than the whole file; and a file that was not linked is
    // not accepted.
    std::vector<uint8_t> good = motion_test::linked(two_node_spec());
    EXPECT_EQ(cgs_motion_create(good.data(), good.size(), 1), nullptr);
    EXPECT_EQ(cgs_motion_create(good.data(), 100, 0), nullptr);
    std::vector<uint8_t> unlinked = zelk_test::gmt_build(two_node_spec());
    EXPECT_EQ(cgs_motion_create(unlinked.data(), unlinked.size(), 0), nullptr);
}

// Seven tracks of which one can be sampled. On channel 1 the sub-channels 1, 2 and 4 select x, y
// and z, so a three-value key starting at 4 would run beyond z. The usable track comes last, so a
// builder that stopped at the first unusable one would lose it.
gmt_spec skipped_tracks_spec() {
    gmt_spec spec;
    zelk_test::gmt_motion motion;
    motion.key_times = {{0, 1}};
    motion.nodes = {{"n",
                     {gmt_track{3, 0, 4, 0, zelk_test::gmt_floats({1, 2})},           // channel 3: unknown
                      gmt_track{4, 4, 28, 0, zelk_test::gmt_shorts({1, 2, 3, 4})},    // pattern 4: no place
                      gmt_track{5, 8, 4, 0, zelk_test::gmt_floats({1, 2})},           // scalar 8: no place
                      gmt_track{1, 4, 6, 0, zelk_test::gmt_floats({1, 2, 3, 4, 5, 6})},  // spills past z
                      gmt_track{0, 0, 8, 0, std::vector<uint8_t>(32, 1)},            // reserved kind
                      gmt_track{0, 0, 40, 0, zelk_test::gmt_floats({0, 0})},          // no such kind
                      gmt_track{5, 7, 4, 0, zelk_test::gmt_floats({5, 6})}}}};
    spec.motions = {motion};
    return spec;
}

TEST_F(MotionObject, TracksWithoutAPlaceAreSkipped) {
    cgs_motion* m = motion_test::create(skipped_tracks_spec());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->nodes[0]->track_count, 1u);
    cgs_channel_record r;
    cgs_anim_track_sample(m, 0, 0.0f, kChannelMaskAll, &r);
    EXPECT_EQ(r.channels, 1u << 5);
    EXPECT_EQ(r.scalar[7], 5.0f);
    cgs_motion_release(m);
}

// Notes the size of every block taken from the allocator it stands in for.
class sizing_allocator : public isl_allocator {
public:
    explicit sizing_allocator(isl_allocator* base) : base_(base) {}
    void* allocate(size_t size, uint32_t alignment) override {
        void* p = base_->allocate(size, alignment);
        sizes.push_back({p, size});
        return p;
    }
    void* reallocate(void* block, size_t size, uint32_t alignment) override {
        return base_->reallocate(block, size, alignment);
    }
    void free(void* block) override { base_->free(block); }
    size_t block_size(void* block) override { return base_->block_size(block); }
    // In order of allocation. free() removes nothing, so an address that is handed out again
    // occurs more than once.
    std::vector<std::pair<void*, size_t>> sizes;

private:
    isl_allocator* base_;
};

// A motion object's run-time block has the size the file gives for the motion, also when tracks are
// skipped (the declared track total still counts them) or the motion has no tracks at all.
TEST_F(MotionObject, TheBlockHasTheFilesMotionBlockSize) {
    gmt_spec still;
    zelk_test::gmt_motion motion;
    motion.nodes = {{"still", {}}};
    still.motions = {motion};
    const struct {
        const char* what;
        gmt_spec spec;
    } cases[] = {{"two nodes", two_node_spec()}, {"skipped tracks", skipped_tracks_spec()}, {"no tracks", still}};
    for (const auto& c : cases) {
        std::vector<uint8_t> file = motion_test::linked(c.spec);
        isl_allocator* own = g_library_context->current_allocator;
        sizing_allocator sizing(own);
        // The swap covers just the create call and is undone before the assertion: a failed
        // ASSERT_NE returns from the test and would leave the library pointing at a destroyed
        // local. The later release can use the original allocator because sizing forwarded its
        // requests there.
        g_library_context->current_allocator = &sizing;
        cgs_motion* m = cgs_motion_create(file.data(), file.size(), 0);
        g_library_context->current_allocator = own;
        ASSERT_NE(m, nullptr) << c.what;
        size_t block = 0;
        // There is no early exit, because for an address that was freed and reused during creation
        // the last entry is the live one.
        for (const auto& [p, size] : sizing.sizes)
            if (p == m->block) block = size;
        EXPECT_EQ(block, cgs_gmt_motion_block_size(file.data(), file.size(), 0)) << c.what;
        cgs_motion_release(m);
    }
}

class MotionResource : public gs_test::Graphics {};

TEST_F(MotionResource, SameFileSharesOneResourceUntilTheLastRelease) {
    std::vector<uint8_t> a = zelk_test::gmt_build(two_node_spec());
    std::vector<uint8_t> b = zelk_test::gmt_build(two_node_spec(), true);  // same name, other bytes
    cgs_gmt_resource* first = cgs_gmt_resource_acquire(a.data(), a.size());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->motion_count, 1u);
    EXPECT_EQ(first->motions[0]->length, 60);
    EXPECT_EQ(cgs_name_table_find(first->motion_names, motion_test::name_key("walk")), 0);
    cgs_gmt_resource* second = cgs_gmt_resource_acquire(b.data(), b.size());
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->reference_count, 2);
    EXPECT_NE(g_gs_context->motion_resource_root, 0u);
    // Both releases go through one pointer, since first and second are the same object. The one
    // that returns 0 also takes it out of the registry.
    EXPECT_EQ(cgs_gmt_resource_release(first), 1u);
    EXPECT_EQ(cgs_gmt_resource_release(first), 0u);
    EXPECT_EQ(g_gs_context->motion_resource_root, 0u);
}

TEST_F(MotionResource, FileWithoutMotionsIsRegisteredAndReleased) {
    gmt_spec spec;
    std::vector<uint8_t> b = zelk_test::gmt_build(spec);
    cgs_gmt_resource* r = cgs_gmt_resource_acquire(b.data(), b.size());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->motion_count, 0u);
    EXPECT_TRUE(r->registered());
    EXPECT_EQ(cgs_gmt_resource_release(r), 0u);
    EXPECT_EQ(g_gs_context->motion_resource_root, 0u);
}

TEST_F(MotionResource, AllZeroNameKeyIsNeverRegistered) {
    std::vector<uint8_t> a = zelk_test::gmt_build(two_node_spec());
    std::memset(&a[kGmtNameKey], 0, 32);
    std::vector<uint8_t> b = a;
    cgs_gmt_resource* first = cgs_gmt_resource_acquire(a.data(), a.size());
    cgs_gmt_resource* second = cgs_gmt_resource_acquire(b.data(), b.size());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_FALSE(first->registered());
    EXPECT_EQ(g_gs_context->motion_resource_root, 0u);
    EXPECT_EQ(cgs_gmt_resource_release(first), 0u);
    EXPECT_EQ(cgs_gmt_resource_release(second), 0u);
}

TEST_F(MotionResource, OneBadMotionRefusesTheFile) {
    gmt_spec spec = two_node_spec();
    spec.motions.push_back(spec.motions[0]);
    gmt_layout l;
    std::vector<uint8_t> b = zelk_test::gmt_build(spec, false, &l);
    // Table entries are kGmtMotionBytes apart, so this damages entry 1 and leaves entry 0 good.
    // One bad entry costs the whole file: no partial resource is returned and nothing stays
    // registered.
    put(b, l.motion_table + kGmtMotionBytes + kGmtEntryKeyTimeArrays, 0);  // the second motion
    EXPECT_EQ(cgs_gmt_resource_acquire(b.data(), b.size()), nullptr);
    EXPECT_EQ(g_gs_context->motion_resource_root, 0u);
    std::vector<uint8_t> small(100, 0);
    EXPECT_EQ(cgs_gmt_resource_acquire(small.data(), small.size()), nullptr);
}

}  // namespace
