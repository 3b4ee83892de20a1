/*
 * Brings a loaded face table into native byte order, checks that its records fit the buffer, and
 * stores node indices for the two names in each record. Swapping comes first, since the count and
 * the names are read in native order afterwards.
 */
#include "src/face_table.h"

#include <cstring>
#include <utility>

#include "engine/model/model_instance.h"

namespace {
namespace face_table {

uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

int32_t NodeOf(const vqd::cgs_model* model, const uint8_t* key) {
    if (model == nullptr) return kFaceNodeNone;
    vqd::gs_name_key k;
    std::memcpy(k.bytes, key, sizeof k.bytes);
    uint32_t index = 0, subtree = 0;
    return vqd::cgs_model_find_node(model, &index, &subtree, k) < 0 ? kFaceNodeNone : static_cast<int32_t>(index);
}

}  // namespace face_table
}  // namespace

void* SwapFaceChannelData(void* buffer, uint32_t size) {
    using namespace face_table;
    if (buffer == nullptr || size < kFaceTableHeaderBytes) return nullptr;
    auto* b = static_cast<uint8_t*>(buffer);
    // Byte 5 marks big-endian data and is not cleared, so a buffer must be swapped only once: a
    // count of 3 would read as 0x03000000 on a second pass.
    const bool big = b[5] != 0;
    const uint32_t count = big ? __builtin_bswap32(Load32(b + 16)) : Load32(b + 16);
    // Dividing the space left avoids the overflow that count times record size could cause.
    if (count > (size - kFaceTableHeaderBytes) / kFaceRecordBytes) return nullptr;
    if (!big) return buffer;
    Store32(b + 16, count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* r = b + kFaceTableHeaderBytes + i * kFaceRecordBytes;
        std::swap(r[0], r[1]);
        std::swap(r[32], r[33]);
        for (uint32_t w = 0; w < 8; ++w) Store32(r + 64 + 4 * w, __builtin_bswap32(Load32(r + 64 + 4 * w)));
    }
    return buffer;
}

bool FaceTableFits(const void* table, uint32_t size) {
    if (table == nullptr || size < kFaceTableHeaderBytes) return false;
    return FaceTableCount(table) <= (size - kFaceTableHeaderBytes) / kFaceRecordBytes;
}

uint32_t FaceTableCount(const void* table) {
    return table != nullptr ? face_table::Load32(static_cast<const uint8_t*>(table) + 16) : 0;
}

void ResolveFaceChannelBones(void* table, const vqd::cgs_model* model) {
    using namespace face_table;
    if (table == nullptr) return;
    auto* b = static_cast<uint8_t*>(table);
    // The count is used unchecked, so the table must have passed FaceTableFits or
    // SwapFaceChannelData.
    const uint32_t count = FaceTableCount(table);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* r = b + kFaceTableHeaderBytes + i * kFaceRecordBytes;
        // Six bytes include the terminating zero, so "limits" does not match.
        const bool limit = std::memcmp(r + 2, "limit", 6) == 0;
        Store32(r + 96, static_cast<uint32_t>(limit ? kFaceNodeLimit : NodeOf(model, r)));
        Store32(r + 100, static_cast<uint32_t>(NodeOf(model, r + 32)));
    }
}
