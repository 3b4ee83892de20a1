// The render side's release queue: graphics objects given up during a frame, destroyed by the render
// thread after that frame has executed. An entry is kind << 48 | the low 48 bits of the object's address
// (for textures, the 1-based texture handle). Any thread queues at any time with one atomic step on a
// word that holds both the current array and its count; the frame hand-over swaps the two arrays in the
// same single step, so an entry is never lost nor processed twice.
#pragma once

#include <cstdint>

#include "engine/gs/release_queue.h"

namespace vqd {

constexpr uint32_t kRenderReleaseQueueCapacity = 1048576;

// Kinds, numbered as every release kind of the graphics layer (release_queue.h): texture (handle), model,
// vertex buffer, index buffer, occlusion-query holder. Each entry stands for one reference that the render
// side drops after the frame (for the query kind the holder and its query are destroyed).
enum render_release_kind : uint32_t {
    kRenderReleaseTexture = kGsReleaseTexture, kRenderReleaseModel = kGsReleaseModel,
    kRenderReleaseVertexBuffer = kGsReleaseVertexBuffer, kRenderReleaseIndexBuffer = kGsReleaseIndexBuffer,
    kRenderReleaseQuery = kGsReleaseQuery,
};

// Queues an object: true, or false when the array in use is full or the entry names nothing (texture
// handle 0); refused entries are reported and their objects stay alive.
bool render_release_queue_push(uint32_t kind, const void* object);
bool render_release_queue_push_value(uint32_t kind, uint64_t value);

// Entries queued for the frame being recorded.
uint32_t render_release_queue_count();
// Entry i of the frame being recorded once it has been written, else 0.
uint64_t render_release_queue_entry(uint32_t i);

// The hand-over's step: the recorded entries become the ones to process, the other array takes new ones.
void render_release_queue_hand_over();
// Processes the handed-over entries in order (kinds 1-4 first, then the textures) and empties them.
void gs_process_deferred_releases();
// Entries processed since the process started (diagnostics and tests).
uint64_t render_release_queue_processed();
// Forgets every entry without processing it (render start-up).
void render_release_queue_reset();

}  // namespace vqd
