// The shared table of vertex-format adapters: seven input layouts, each for a pair of vertex formats (the
// format of a mesh's vertex buffer and the format an effect shader reads), built on first use and kept
// while at least one holder (the body and glass effect managers, the effect update manager) holds it.
#pragma once

#include <cstdint>

namespace vqd {
struct cgs_vertex_decl;
}

constexpr int32_t kVertexFormatAdapterCount = 7;

struct VertexFormatPair {
    uint64_t buffer;  // the vertex buffer's format
    uint64_t shader;  // the format the effect shader reads
};
extern const VertexFormatPair kVertexFormatAdapterPairs[kVertexFormatAdapterCount];

// Adds one holder; returns the holder.
void* AcquireVertexFormatAdapters(void* holder);
// Drops one holder; the last releases every adapter built and clears its slot (never below 0).
void ReleaseVertexFormatAdapters(void* holder);
// The adapter of entry 0..6, built in the effect heap on first use; null for another entry or when the
// engine cannot build it (the next call tries again).
vqd::cgs_vertex_decl* GetVertexFormatAdapter(int32_t entry);
// The holders counted now.
int32_t VertexFormatAdapterHolders();

// A holder for the lifetime of an object.
class EffectVertexFormatRef {
public:
    EffectVertexFormatRef() { AcquireVertexFormatAdapters(this); }
    ~EffectVertexFormatRef() { ReleaseVertexFormatAdapters(this); }
    EffectVertexFormatRef(const EffectVertexFormatRef&) = delete;
    EffectVertexFormatRef& operator=(const EffectVertexFormatRef&) = delete;
};
