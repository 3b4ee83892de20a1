// Feeds any bytes, copied into a buffer of exactly their size, to the reactive-object parameter-file
// preparation and then asks every table of an accepted file: rows, attachment lists and matrices, texture
// lists, names, sizes, inline blocks and the stage-pack set. The inline blocks are walked as their readers
// walk them, trusting the sizes, counts and offsets stored in them. A read outside the file, a leak or a
// crash is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/reactive_body_data.h"
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "tests/support/actor_shape_desc_writer.cpp"
#include "tests/support/rbb_writer.cpp"
#include "tests/support/rop_writer.cpp"
#include "tests/support/wcs_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
namespace robj_parameter_fuzz {

// Files of either layout and byte order with attachment points, texture lists, names, inline collision
// blocks and rigid bodies of every shape kind (a compound, a convex mesh), models sharing blocks.
std::vector<std::vector<uint8_t>> Seeds() {
    using namespace zelk_test;
    RopSpec spec;
    ArmsParameter bat = rop_row("WEA_BAT", 0);
    bat.coli_set = 0;
    ArmsParameter chair = rop_row("CHAIR", 1);
    chair.class_params[1] = 0;
    spec.rows = {bat, chair, rop_row("EMPTY")};
    RopModel m0;
    m0.name = "object/bat.gmd";
    m0.lists[0] = {RopPoint{{1, 2, 3, 0}, {0, 0, 0, 1}}};
    m0.lists[2] = {RopPoint{{4, 5, 6, 0}, {0, 0, 0, 1}}, RopPoint{{7, 8, 9, 0}, {0, 0.70710678f, 0, 0.70710678f}}};
    m0.textures = {0, 2};
    m0.size = 1000;
    m0.collision = wcs_build({WcsRecord{0}, WcsRecord{1}, WcsRecord{2}, WcsRecord{5}}, true, true);
    m0.rigid_body = rbb_build({RbbShape{{}, {desc_box({0, 0, 0}, {1, 1, 1}), desc_cube_mesh({0, 1, 0}, 0.5f)}},
                               RbbShape{desc_sphere({0, 0, 0}, 1)}},
                              true, -1, {"root", "hand"});
    RopModel m1;
    m1.name = "object/chair.gmd";
    m1.textures = {1};
    m1.collision = wcs_build({WcsRecord{0, 0}}, true, false, -1, {"seat"});
    m1.rigid_body = rbb_build({RbbShape{desc_cube_mesh({0, 0, 0}, 1)}}, false);
    spec.models = {m0, m1};
    spec.textures = {{"bat_d", 100}, {"chair_d", 200}, {"bat_n", 300}};
    spec.coli_sets = {"coli/bat_coli.bin"};
    spec.stage_bits = 40;
    spec.stage_words = {5, 0x80};
    std::vector<std::vector<uint8_t>> seeds;
    for (bool big : {false, true}) seeds.push_back(rop_build(spec, big));
    RopSpec shared = spec;
    shared.models.push_back(spec.models[0]);
    std::vector<uint8_t> bytes = rop_build(shared, false);
    // Model 2 names model 0's blocks (the collision and rigid-body tables follow the attachment table).
    const size_t tables = kArmsHeaderBytes + shared.rows.size() * kArmsParameterRowBytes;
    std::memcpy(bytes.data() + tables + 4 * 5, bytes.data() + tables + 4 * 3, 4);
    std::memcpy(bytes.data() + tables + 4 * 8, bytes.data() + tables + 4 * 6, 4);
    seeds.push_back(bytes);
    RopSpec old = spec;
    old.version = 0x10009;
    seeds.push_back(rop_build(old, true));
    return seeds;
}

uint32_t Word(const uint8_t* p) { return robj_data::Load32(p); }

// The inline collision block as the object entity reads it: records found by the stored sizes.
float WalkCollision(const uint8_t* block) {
    float sum = float(block[robj_data::kWcsKindCounts] + block[robj_data::kWcsKindCounts + 3]);
    const uint8_t* record = block + robj_data::kImageHeaderBytes;
    for (uint32_t i = 0, count = Word(block + 16); i < count; ++i) {
        const uint32_t size = Word(record);
        if (size < 8 || (size & 3) != 0) __builtin_trap();
        sum += float(record[size - 1]);
        record += size;
    }
    return sum;
}

// One leaf shape as the mesh queries and the body code read it: a convex mesh's arrays through its
// self-relative offsets, the node name its node word names.
float ReadShape(const uint8_t* image, const uint8_t* shape) {
    const uint32_t size = Word(shape);
    if (size < 8 || (size & 3) != 0) __builtin_trap();
    float sum = float(shape[size - 1]);
    if (Word(shape + 4) == robj_data::kShapeConvex) {
        const uint8_t* vertices = shape + robj_data::kConvexVertexOffset + int32_t(Word(shape + robj_data::kConvexVertexOffset));
        const uint8_t* faces = shape + robj_data::kConvexFaceOffset + int32_t(Word(shape + robj_data::kConvexFaceOffset));
        if (const uint32_t n = Word(shape + robj_data::kConvexVertexCount)) sum += float(vertices[12ull * n - 1]);
        if (const uint32_t n = Word(shape + robj_data::kConvexFaceCount)) sum += float(faces[4ull * n - 1]);
    }
    const uint32_t table = Word(image + robj_data::kNodeTableWord);
    if (size >= robj_data::kShapeNodeWord + 4 && table != 0) {
        const uint32_t node = Word(shape + robj_data::kShapeNodeWord);
        if (node != 0xFFFFFFFFu)
            sum += float(image[table + uint64_t(robj_data::kNodeNameBytes) * ((node & robj_data::kNodeIndexMask) + 1) - 1]);
    }
    return sum;
}

// The inline rigid body as its readers walk it: top-level shapes by their sizes, a compound's children
// behind its head.
float WalkRigidBody(const uint8_t* image) {
    float sum = 0;
    const uint8_t* shape = image + robj_data::kImageHeaderBytes;
    for (uint32_t i = 0, count = Word(image + 16); i < count; ++i) {
        if (Word(shape + 4) != robj_data::kShapeCompound) {
            sum += ReadShape(image, shape);
            shape += Word(shape);
            continue;
        }
        const uint8_t* child = shape + robj_data::kCompoundHeadBytes;
        for (uint32_t c = 0, children = Word(shape + 8); c < children; ++c) {
            sum += ReadShape(image, child);
            child += Word(child);
        }
        shape = child;
    }
    return sum;
}

}  // namespace robj_parameter_fuzz
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, robj_parameter_fuzz::Seeds);
    vqd::debug_set_enabled(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace robj_parameter_fuzz;
    if (size > (1u << 20)) return 0;
    // No slack behind the bytes, so that a read past them is seen; malloc aligns for the words.
    auto* copy = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
    if (size != 0) std::memcpy(copy, data, size);
    {
        FileArmsParameter file(nullptr);
        const bool ok = file.Prepare(copy, uint32_t(size));
        if (ok != file.HasTables()) __builtin_trap();
        float sum = 0;
        for (uint32_t k = 0; ok && k < file.KindCount() && k < 64; ++k) {
            const ArmsParameter* row = file.Row(int32_t(k));
            if (row == nullptr) __builtin_trap();
            if (file.FindKind(row->name_key) < 0) __builtin_trap();
            (void)ArmsEffectColour(*row, int32_t(k % 8));
            (void)ArmsMeshModel(*row);
        }
        for (uint32_t m = 0; ok && m < file.ModelCount() && m < 64; ++m) {
            for (int32_t list = 0; list < kAttachListCount; ++list)
                for (uint32_t n = 0; n < file.ListSize(int32_t(m), list) && n < 16; ++n) {
                    sum += file.ListMatrix(int32_t(m), list, n)[3][0];
                    sum += file.ListPoint(int32_t(m), list, n)->position[0];
                }
            for (uint32_t i = 0; i < file.TextureListSize(int32_t(m)) && i < 16; ++i)
                if (file.TextureName(file.TextureListEntry(int32_t(m), i)) != nullptr) sum += 1;
            if (const char* name = file.ModelFileName(int32_t(m))) sum += float(std::strlen(name));
            if (const uint8_t* c = file.InlineCollision(int32_t(m))) {
                if (file.BytesFrom(c) < robj_data::kImageHeaderBytes || c[robj_data::kByteOrderFlag] != 0) __builtin_trap();
                sum += WalkCollision(c);
            }
            if (const uint8_t* r = file.InlineRigidBody(int32_t(m))) {
                if (file.BytesFrom(r) < robj_data::kImageHeaderBytes || r[robj_data::kByteOrderFlag] != 0) __builtin_trap();
                sum += WalkRigidBody(r);
            }
            sum += float(file.ModelSize(int32_t(m)));
        }
        for (uint32_t s = 0; ok && s < 256; ++s) sum += file.StageHasPack(s) ? 1.0f : 0.0f;
        if (sum == 12345.678f) std::abort();
    }
    std::free(copy);
    return 0;
}
