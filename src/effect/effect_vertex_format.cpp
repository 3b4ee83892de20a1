/*
 * Keeps a table of vertex layouts that are built on demand and shared by counted holders.
 * GetVertexFormatAdapter fills a slot on the first request for its entry and hands out the same
 * pointer afterwards, so callers do not own it. When the holder count falls back to zero,
 * ReleaseVertexFormatAdapters releases what was built, so a pointer from the table must not be
 * used past the last release.
 */
#include "src/effect/effect_vertex_format.h"

#include "engine/base/heap.h"
#include "engine/gs/vertex_format_handles.h"
#include "engine/model/vertex_decl.h"

const VertexFormatPair kVertexFormatAdapterPairs[kVertexFormatAdapterCount] = {
    {0x418001FC3ull, 0x418001FC3ull}, {0x41800FFC3ull, 0x418001FC3ull}, {0x41FE0FFC3ull, 0x418001FC3ull},
    {0x418001FC3ull, 0x41800FFC3ull}, {0x41800FFC3ull, 0x41800FFC3ull}, {0x41FE0FFC3ull, 0x41800FFC3ull},
    {0x41800FFC3ull, 0x418E01C03ull},
};

namespace {
namespace vertex_adapters {
int32_t g_holders = 0;
vqd::cgs_vertex_decl* g_slots[kVertexFormatAdapterCount] = {};
}  // namespace vertex_adapters
}  // namespace

void* AcquireVertexFormatAdapters(void* holder) {
    ++vertex_adapters::g_holders;
    return holder;
}

void ReleaseVertexFormatAdapters(void* /*holder*/) {
    if (vertex_adapters::g_holders <= 0) return;
    if (--vertex_adapters::g_holders != 0) return;
    for (vqd::cgs_vertex_decl*& slot : vertex_adapters::g_slots) {
        if (slot != nullptr) vqd::cgs_vertex_decl_release(slot);
        // The cleared slot makes a later request build the layout again instead of returning the
        // released pointer.
        slot = nullptr;
    }
}

vqd::cgs_vertex_decl* GetVertexFormatAdapter(int32_t entry) {
    if (entry < 0 || entry >= kVertexFormatAdapterCount) return nullptr;
    vqd::cgs_vertex_decl*& slot = vertex_adapters::g_slots[entry];
    if (slot == nullptr) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
        // The buffer's elements, in the buffer's order, whose semantic the shader also reads.
        const VertexFormatPair& pair = kVertexFormatAdapterPairs[entry];
        slot = vqd::gs_create_vertex_layout_common(pair.shader, pair.buffer);
        vqd::heap_pop_category();
    }
    return slot;
}

int32_t VertexFormatAdapterHolders() { return vertex_adapters::g_holders; }
