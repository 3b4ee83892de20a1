// Compute shaders: one object per name hash, handles from the lowest free slot, refusal of old or broken
// blobs, and nothing left registered after a failed creation.
#include "engine/gs/compute_shader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gs/gs_context.h"
#include "tests/engine/gs/gs_fixture.h"
#include "tests/support/compute_blob.h"
#include "tests/support/temp_dir.h"

namespace {

using zelk_test::BuildComputeBlob;
using zelk_test::ComputeBlobSpec;

// Remembers how many compute shader slots are taken after start-up, so the tests compare against
// that number and not against zero.
class Compute : public gs_test::Graphics {
protected:
    void SetUp() override {
        gs_test::Graphics::SetUp();
        started_ = used();
    }
    static uint32_t used() {
        const vqd::gs_slot_table& t = vqd::g_gs_context->tables[vqd::kGsTableComputeShader];
        uint32_t n = 0;
        for (uint32_t i = 0; i < t.capacity; ++i) n += t.entries[i] != 0;
        return n;
    }
    // Walks the name tree in key order. used() counts slots and this counts names, so a failed
    // creation can be checked for leftovers in both.
    static uint32_t nodes() {
        vqd::avl_path path;
        uint32_t n = 0;
        for (vqd::avl_link* l = vqd::avl_first(vqd::g_gs_context->shader_roots[5], path); l; l = vqd::avl_next(l, path)) ++n;
        return n;
    }
    // The blob is freed on return, so whatever a test reads from the shader later must not depend
    // on these bytes.
    static uint32_t create(const ComputeBlobSpec& s) {
        const std::vector<uint8_t> b = BuildComputeBlob(s);
        return vqd::gs_create_compute_shader(b.data(), b.size(), "cs");
    }
    uint32_t started_ = 0;
};

ComputeBlobSpec spec(uint8_t hash) {
    ComputeBlobSpec s;
    s.hash = hash;
    return s;
}

TEST_F(Compute, VersionBoundaryAndMagic) {
    ComputeBlobSpec old = spec(1);
    // 0x50000 is still too old, while the version the builder sets by default is accepted.
    old.version = 0x50000;
    EXPECT_EQ(create(old), 0u);
    const uint32_t h = create(spec(1));
    EXPECT_NE(h, 0u);
    std::vector<uint8_t> b = BuildComputeBlob(spec(2));
    // Only the magic is overwritten in an otherwise good blob, so nothing else can cause the
    // refusal.
    std::memcpy(b.data(), "GSPS", 4);
    EXPECT_EQ(vqd::gs_create_compute_shader(b.data(), b.size(), nullptr), 0u);
    EXPECT_EQ(vqd::gs_release_compute_shader(h), 0u);
    EXPECT_EQ(used(), started_);
}

TEST_F(Compute, SameHashGivesTheSameObjectWhateverTheBytecode) {
    ComputeBlobSpec a = spec(3), b = spec(3);
    // The two blobs differ in content but share a hash. The second creation finds the first object
    // and adds a reference to it.
    b.thread_group[0] = 64;
    const uint32_t h = create(a);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(create(b), h);
    EXPECT_EQ(vqd::gs_compute_shader_get(h)->ref_count, 2);
    // Both add_ref and release return the new count: two creations give 2, this makes 3, and the
    // releases then count down 2, 1, 0.
    EXPECT_EQ(vqd::gs_compute_shader_add_ref(h), 3u);
    EXPECT_EQ(vqd::gs_release_compute_shader(h), 2u);
    EXPECT_EQ(vqd::gs_release_compute_shader(h), 1u);
    EXPECT_EQ(vqd::gs_release_compute_shader(h), 0u);
    // After the last release the handle is dead, and add_ref and release answer 0 instead of
    // reviving it.
    EXPECT_EQ(vqd::gs_compute_shader_add_ref(h), 0u);
    EXPECT_EQ(vqd::gs_release_compute_shader(h), 0u);
}

TEST_F(Compute, FreedSlotsAreHandedOutLowestFirst) {
    const uint32_t a = create(spec(10)), b = create(spec(11)), c = create(spec(12));
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    // Frees the middle slot while its neighbours stay in use, so the next creation has to fill the
    // gap and not append after c.
    EXPECT_EQ(vqd::gs_release_compute_shader(b), 0u);
    const uint32_t d = create(spec(13));
    EXPECT_EQ(d, b);
    for (uint32_t h : {a, c, d}) vqd::gs_release_compute_shader(h);
    EXPECT_EQ(used(), started_);
}

TEST_F(Compute, FieldsAndDescription) {
    ComputeBlobSpec s = spec(20);
    s.value = 0x1234;
    s.descriptor_low = 0xABCD;
    s.extra = {7, 8, 9};
    const uint32_t h = create(s);
    ASSERT_NE(h, 0u);
    const vqd::cgs_compute_shader* o = vqd::gs_compute_shader_get(h);
    // The low 32 bits are the descriptor_low value of the blob.
    EXPECT_EQ(o->blob_value, 0x1234u);
    EXPECT_EQ(o->descriptor, 0x3'0000ABCDull);
    ASSERT_NE(o->extra_words, nullptr);
    // The blob is already gone here, so the extra words must be the shader's own copy.
    EXPECT_EQ(o->extra_words[2], 9u);
    vqd::gs_shader_description d;
    EXPECT_EQ(vqd::gs_describe_compute_shader(&d, h), 0);
    EXPECT_EQ(d.stages, 64u);
    EXPECT_EQ(d.compute_descriptor, o->descriptor);
    // A failed description still clears the output: stages was 64 from the call before and reads 0
    // afterwards.
    EXPECT_EQ(vqd::gs_describe_compute_shader(&d, 0), vqd::kGsFail);
    EXPECT_EQ(d.stages, 0u);
    EXPECT_EQ(vqd::gs_describe_compute_shader(&d, 999), vqd::kGsFail);
    vqd::gs_release_compute_shader(h);
}

TEST_F(Compute, ReleaseRemovesTheNameFromTheTree) {
    ComputeBlobSpec s = spec(30);
    const std::vector<uint8_t> b = BuildComputeBlob(s);
    const uint32_t h = vqd::gs_create_compute_shader(b.data(), b.size(), nullptr);
    // The lookup key is the raw hash at offset 0x20 of the blob. The lookup takes no reference,
    // since the single release below already brings the count to 0.
    EXPECT_EQ(vqd::gs_find_compute_shader(b.data() + 0x20), vqd::gs_compute_shader_get(h));
    EXPECT_EQ(vqd::gs_release_compute_shader(h), 0u);
    EXPECT_EQ(vqd::gs_find_compute_shader(b.data() + 0x20), nullptr);
}

TEST_F(Compute, TreeStaysBalancedOverAscendingKeys) {
    std::vector<uint32_t> handles;
    // Keys 0x41, 0x42 and 0x43 inserted in rising order would form a chain to the right. The third
    // insertion must rotate the tree, which leaves 0x42 on top with one child on each side.
    for (uint8_t k = 1; k <= 3; ++k) handles.push_back(create(spec(uint8_t(0x40 + k))));
    const vqd::avl_link* root = vqd::avl_detail::address(vqd::g_gs_context->shader_roots[5]);
    ASSERT_NE(root, nullptr);
    const auto* top = static_cast<const vqd::cgs_compute_shader*>(vqd::avl_object(root));
    EXPECT_EQ(top->name_hash[15], 0x42);
    EXPECT_EQ(vqd::avl_balance(root), 0);
    EXPECT_EQ(vqd::avl_balance(vqd::avl_left(root)), 0);
    EXPECT_EQ(vqd::avl_balance(vqd::avl_right(root)), 0);
    for (uint32_t h : handles) vqd::gs_release_compute_shader(h);
}

// A blob whose bytecode the device refuses, or whose offsets point outside it, registers nothing and
// keeps no slot: the next good blob takes the slot the failed one would have had.
TEST_F(Compute, RefusedBlobsKeepNoSlotAndNoNode) {
    ComputeBlobSpec empty = spec(50);
    empty.empty_code = true;
    std::vector<uint8_t> outside = BuildComputeBlob(spec(51));
    outside[0x1C] = 0xFF;  // bytecode size past the end
    std::vector<uint8_t> too_many = BuildComputeBlob(spec(52));
    too_many[0x14] = 0xF;  // 15 extra words in a blob that has none
    too_many.resize(0x44 + 8);
    std::vector<uint8_t> header_only = BuildComputeBlob(spec(53));
    header_only.resize(0x30);
    EXPECT_EQ(create(empty), 0u);
    for (const auto* b : {&outside, &too_many, &header_only})
        EXPECT_EQ(vqd::gs_create_compute_shader(b->data(), b->size(), nullptr), 0u);
    EXPECT_EQ(used(), started_);
    EXPECT_EQ(nodes(), 0u);
    const uint32_t good = create(spec(54));
    // Handles count from 1, so the lowest free one is started_ + 1. A slot kept by one of the four
    // failures would push it higher.
    EXPECT_EQ(good, started_ + 1);
    vqd::gs_release_compute_shader(good);
}

TEST_F(Compute, LoadsFromAFile) {
    zelk_test::TempDir dir;
    // A blob contains zero bytes, so the string below is built from the iterator range and not
    // from a C string, which would end at the first zero.
    const std::vector<uint8_t> b = BuildComputeBlob(spec(60));
    const std::string path = dir.write("cs.bin", std::string(b.begin(), b.end()));
    const uint32_t h = vqd::gs_load_compute_shader(path.c_str());
    EXPECT_NE(h, 0u);
    EXPECT_EQ(vqd::gs_load_compute_shader(dir.file("missing.bin").c_str()), 0u);
    vqd::gs_release_compute_shader(h);
}

}  // namespace
