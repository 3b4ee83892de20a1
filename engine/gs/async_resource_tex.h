// The background loader of a shared texture: while the file is read on the engine's file requests the
// texture shows its placeholder and keeps the loader as its CPU-side object; on completion the loader
// fills the texture from the DDS image on the file-callback thread and fires the notifications that
// wait for it. A load that fails leaves the texture with the placeholder and takes it out of its registry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/system/task_group.h"

namespace vqd {

class csl_buffer;
struct cgs_texture;

struct cgs_async_resource_tex {
    // First: a texture that is still loading hands its CPU-side object to callers as this group.
    task_group waiters;
    uint32_t texture_id;
    uint32_t flags;    // bits 26-27 of the load's flags
    uint32_t state;  // which of the starter and the completion are done with the loader (atomic)
    int32_t early_result;  // the read's result when it ended inside the start
    csl_buffer* buffer;
};
static_assert(offsetof(cgs_async_resource_tex, waiters) == 0);

// Loaders not yet freed. A load's last step, after its waiters were told, frees its loader through the
// graphics allocator: graphics may be shut down once none is left.
uint32_t cgs_async_resource_tex_live();

// The buffer flags of an asynchronous resource's read: KVLZ decoding, buffer option 0x40000 and the
// background load, with bits 26-27 of the resource's creation flags moved to bits 17-18. Bit 18 lies in
// the buffer's request-queue field, so the reads go to queue 2 or 3 as creation bit 26 says.
constexpr uint32_t gs_async_resource_read_flags(uint32_t creation_flags) {
    return 0x80000000u | 0x40000u | 0x10000u | ((creation_flags >> 26) & 3u) << 17;
}

// Failure of a load that ended without a texture (E_FAIL).
constexpr int32_t kGsAsyncLoadFailed = static_cast<int32_t>(0x80004005u);

}  // namespace vqd
