#include "engine/collision/sctd_block.h"

#include <cstring>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"

namespace ct {

namespace {
namespace sctd_block {

uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void swap32_at(uint8_t* p) { store32(p, __builtin_bswap32(load32(p))); }
void swap16_at(uint8_t* p) {
    const uint8_t t = p[0];
    p[0] = p[1];
    p[1] = t;
}

// Header word at byte `at`, read in the block's own order.
uint32_t header_word(const uint8_t* b, size_t at, bool big) {
    const uint32_t v = load32(b + at);
    return big ? __builtin_bswap32(v) : v;
}

// Copies bit 6 of the flags word (word 7) of every table record into `bit`.
void copy_flag_bit(uint8_t* table, uint64_t records, uint32_t bit) {
    for (uint64_t r = 0; r < records; ++r) {
        uint8_t* w = table + r * kSctdTableRecordBytes + 28;
        const uint32_t flags = load32(w);
        store32(w, (flags & ~(1u << bit)) | (((flags >> 6) & 1u) << bit));
    }
}

}  // namespace sctd_block
}  // namespace

int32_t sctd_fixup(void* block, size_t size) {
    using namespace sctd_block;
    auto* b = static_cast<uint8_t*>(block);
    if (b == nullptr || size < kSctdHeaderBytes || std::memcmp(b, "SCTD", 4) != 0) return kSctdFail;
    const bool big = b[5] != 0;
    // Every count and the table offset are checked before anything is written, so a refused block stays
    // as it was.
    const uint64_t a = header_word(b, 16, big), bc = header_word(b, 20, big), c = header_word(b, 24, big);
    const uint64_t table = header_word(b, 32, big), d = header_word(b, 40, big);
    const uint64_t data_at = kSctdHeaderBytes + kSctdRecordBytes * a;
    const uint64_t data_bytes = 68 * (bc + d) + 12 * c;
    if (data_at + data_bytes > size || table + kSctdTableRecordBytes * (bc + d) > size) return kSctdFail;
    // The upgrades rewrite table records: a table over the header would rewrite the counts themselves.
    if (bc + d != 0 && table < kSctdHeaderBytes) return kSctdFail;

    int32_t result = 0;
    if (big) {
        for (size_t at = 16; at < kSctdHeaderBytes; at += 4) swap32_at(b + at);
        for (uint64_t r = 0; r < a; ++r) {
            uint8_t* rec = b + kSctdHeaderBytes + r * kSctdRecordBytes;
            for (int w = 0; w < 9; ++w) swap32_at(rec + 4 * w);
            for (int h = 0; h < 14; ++h) swap16_at(rec + 36 + 2 * h);
        }
        for (uint64_t w = 0; w < data_bytes / 4; ++w) swap32_at(b + data_at + 4 * w);
        swap32_at(b + 8);  // the version word is in the block's order too
        b[5] = 0;
        result = 1;
    }

    uint32_t v = load32(b + 8);
    if (v == 3) v = 0x30000;
    uint8_t* first = b + table;                            // the B records
    uint8_t* second = first + kSctdTableRecordBytes * bc;  // then the D records
    if (v < 0x20002) {
        for (uint64_t r = 0; r < bc; ++r) store32(first + r * kSctdTableRecordBytes + 12, 0x70000000u);
        for (uint64_t r = 0; r < d; ++r) {
            uint8_t* rec = second + r * kSctdTableRecordBytes;
            store32(rec + 12, 0xF0000000u);
            uint8_t* w = rec + 16;  // words 4-7: a, b, c, d, least significant byte first
            const uint8_t a3 = w[3], b3 = w[7], c3 = w[11];
            const uint8_t d0 = w[12], d1 = w[13], d2 = w[14], d3 = w[15];
            w[3] = d2;
            w[7] = d1;
            w[11] = d0;
            w[12] = d3;
            w[13] = c3;
            w[14] = b3;
            w[15] = a3;
        }
    }
    const uint64_t records = bc + d;
    if (v < 0x40002) copy_flag_bit(first, records, 10);
    if (v < 0x10002) copy_flag_bit(first, records, 9);
    if (v < 0x50001) copy_flag_bit(first, records, 11);
    store32(b + 8, v < 0x50000 ? kSctdCurrentVersion : kSctdNewestVersion);
    return result;
}

void release_handle(uint32_t handle) {
    // The world's removal already tells the three handle kinds apart, checks the slot against its 32 set
    // slots or its node pool, and ignores stale generations and free nodes.
    remove(handle);
}

const sphere* get_primitive_kind3(uint32_t handle) {
    if (handle == kInvalidHandle || (handle & kHandlePrimitive) == 0) return nullptr;
    const ct_primitive* p = lookup_primitive(handle);
    return p != nullptr && p->kind == kPrimitiveSphere ? &p->shape.ball : nullptr;
}

namespace {
namespace sctd_block {

void point_times(float out[4], const float in[4], const float m[16]) {
    for (int k = 0; k < 3; ++k) out[k] = in[0] * m[k] + in[1] * m[4 + k] + in[2] * m[8 + k] + m[12 + k];
}
void vector_times(float out[4], const float in[4], const float m[16]) {
    for (int k = 0; k < 3; ++k) out[k] = in[0] * m[k] + in[1] * m[4 + k] + in[2] * m[8 + k];
}

}  // namespace sctd_block
}  // namespace

void transform_plane_record(float out[16], const float in[16], const float m[16]) {
    using namespace sctd_block;
    vector_times(out, in, m);
    out[3] = in[3];
    point_times(out + 4, in + 4, m);
    out[7] = out[4] * out[0] + out[5] * out[1] + out[6] * out[2];
    point_times(out + 8, in + 8, m);
    out[11] = in[11];
    point_times(out + 12, in + 12, m);
    out[15] = in[15];
}

void transform_point_record(void* out, const void* matrix_record, const void* in) {
    using namespace sctd_block;
    float m[16], src[12], dst[12];
    std::memcpy(m, matrix_record, sizeof m);
    std::memcpy(src, in, sizeof src);
    point_times(dst, src, m);
    dst[3] = src[3];
    point_times(dst + 4, src + 4, m);
    dst[7] = src[7];
    vector_times(dst + 8, src + 8, m);
    dst[11] = src[11];
    auto* o = static_cast<uint8_t*>(out);
    std::memcpy(o, dst, sizeof dst);
    std::memmove(o + 48, static_cast<const uint8_t*>(in) + 48, 16);
    std::memcpy(o + 64, static_cast<const uint8_t*>(matrix_record) + 128, 4);
}

namespace {
namespace sctd_block {
uint32_t g_shutdowns = 0;
bool g_followed_world = false;
}  // namespace sctd_block
}  // namespace

void sctd_shutdown() {
    ++sctd_block::g_shutdowns;
    sctd_block::g_followed_world = world_records(nullptr) == nullptr;
}

uint32_t sctd_shutdown_count() { return sctd_block::g_shutdowns; }

bool sctd_shutdown_followed_world() { return sctd_block::g_followed_world; }

}  // namespace ct
