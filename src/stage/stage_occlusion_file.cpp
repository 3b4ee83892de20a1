/*
 * Checks a loaded occlusion file and builds a list of pointers to the records inside its buffer,
 * computing each record's bounds in place. Loading only parses; the culling sees the records once
 * Install is called. Nothing is copied, so the buffer must outlive the list.
 */
#include "src/stage/stage_occlusion_file.h"

#include <cstring>

#include "engine/system/debug_output.h"
#include "src/scene/occlusion.h"

namespace stage {

namespace {
namespace occlusion_file_impl {

bool Refuse(const char* why) {
    vqd::debug_printf_utf8("occlusion file: %s, refused\n", why);
    return false;
}

}  // namespace occlusion_file_impl
}  // namespace

CFileOcclusion::~CFileOcclusion() { Uninstall(); }

void CFileOcclusion::OnLoaded(uint32_t bytes, int32_t loadResult, uint32_t) {
    parsed = false;
    occluders.clear();
    if (loadResult == 1 && buffer != nullptr) Parse(static_cast<uint8_t*>(buffer), bytes);
}

bool CFileOcclusion::Parse(uint8_t* data, size_t bytes) {
    using namespace occlusion_file_impl;
    Uninstall();
    parsed = false;
    occluders.clear();
    if (data == nullptr || bytes < kOcclusionHeaderSize) return Refuse("shorter than its header");
    if ((reinterpret_cast<uintptr_t>(data) & 15u) != 0) return Refuse("not 16-byte aligned");
    const uint32_t word = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    const int32_t count = int32_t(word);
    if (count < 0) return Refuse("negative occluder count");
    // The header check above keeps the subtraction from wrapping, and the 64-bit product cannot
    // overflow. Three records need 768 bytes after the header, 784 in all.
    if (uint64_t(count) * kOcclusionRecordSize > bytes - kOcclusionHeaderSize) return Refuse("records run past the end");
    occluders.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        auto* o = reinterpret_cast<Occluder*>(data + kOcclusionHeaderSize + size_t(i) * kOcclusionRecordSize);
        o->ComputeBounds();
        occluders.push_back(o);
    }
    parsed = true;
    return true;
}

// Passes the vector's own storage; Uninstall names the set by that same pointer.
void CFileOcclusion::Install() {
    if (!occluders.empty()) OccluderSet::Install(occluders.data(), int32_t(occluders.size()));
}

void CFileOcclusion::Uninstall() {
    if (!occluders.empty()) OccluderSet::Uninstall(occluders.data());
}

}  // namespace stage
