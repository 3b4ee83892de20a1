/*
 * Defines the one static library context and the pointer through which the scratch-block functions
 * and get_descriptor reach the context in use. That pointer starts at the static context, attach
 * moves it to another module's context, and use_own moves it back. Teardown works on the static
 * context whichever one is in use, and the destructor triggers it only for that object.
 */
#include "engine/base/library_context.h"

#include <new>

#include "engine/base/virtual_block.h"

namespace vqd {

namespace {
constinit library_context s_context;
}  // namespace

constinit library_context* g_library_context = &s_context;

library_context& library_context_static() { return s_context; }

library_context::~library_context() {
    if (this == &s_context) destroy();
}

void library_context::create(library_context* storage) { new (storage) library_context(); }

void library_context::destroy() {
    library_context& c = s_context;
    // Lock words are zeroed whoever holds them, so no other thread may still be using the static
    // context here.
    for (uint32_t& w : c.handle_free_locks) w = 0;
    for (uint32_t& w : c.buffer_locks) w = 0;
    if (c.file_ring_array != nullptr) {
        c.current_allocator->free(c.file_ring_array);
        c.file_ring_array = nullptr;
    }
    c.file_ring_last_index = c.file_ring_count = c.file_ring_read = c.file_ring_write = 0;
    // The pointer may stand at an attached context; switching it for this call directs code that
    // goes through it to the static one.
    library_context* previous = g_library_context;
    g_library_context = &c;
    virtual_block_forget_all();  // the regions themselves stay
    g_library_context = previous;
    c.pool_allocator.unbind();
    // The file cache's lists and tree only link their elements: forgetting the heads empties them.
    c.cache_lru_first = c.cache_lru_last = nullptr;
    c.cache_pattern_first = c.cache_pattern_last = nullptr;
    c.cache_active_first = c.cache_active_last = nullptr;
    c.cache_done_first = c.cache_done_last = nullptr;
    c.cache_tree_root = 0;
}

library_context_descriptor* library_context::get_descriptor() { return &g_library_context->descriptor; }

uint32_t library_context::attach(library_context_descriptor* descriptor) {
    // The two size checks refuse a context with a different layout. A descriptor still holding its
    // initial zeros fails here too.
    if (descriptor == nullptr || descriptor->size != sizeof(library_context_descriptor)) return kLibraryContextFail;
    auto* other = reinterpret_cast<library_context*>(descriptor->context);
    if (other == nullptr || other->size != sizeof(library_context)) return kLibraryContextFail;
    g_library_context = other;
    return 0;
}

uint32_t library_context::use_own() {
    if (g_library_context == nullptr) return kLibraryContextFail;
    g_library_context = &s_context;
    return 0;
}

uint32_t scratch_block_create(uint64_t size) {
    void* block = virtual_block_alloc(size);
    if (block == nullptr) return kLibraryContextFail;
    // Reached only on success, so a failed request leaves the recorded block and size as they
    // were.
    g_library_context->scratch_block = block;
    g_library_context->scratch_size = size;
    return 0;
}

void scratch_block_release() {
    library_context& c = *g_library_context;
    if (c.scratch_block == nullptr) return;
    virtual_block_free(c.scratch_block);
    c.scratch_block = nullptr;
    c.scratch_size = 0;
}

}  // namespace vqd
