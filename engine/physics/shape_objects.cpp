#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/physics/phys_shape.h"

namespace vqd {

void cphys_shape::destroy(uint32_t destroy_flags) {
    // Only the scalar form: a body is never an element of a counted array.
    if (destroy_flags & kDestroyFree)
        delete this;
    else
        this->~cphys_shape();
}

void destroy_static_polygon(cphys_shape* self, void* element, uint32_t destroy_flags) {
    if ((destroy_flags & kDestroyArray) == 0) {
        self->cphys_shape::destroy(destroy_flags);
        return;
    }
    // Every element's shape part sits at the same offset in it, so stepping by the element size the pool
    // recorded reaches each element's shape part from the first one's.
    auto* header = static_cast<static_pool_header*>(element) - 1;
    const uint64_t count = header->count;
    const uint64_t size = header->reserved;
    auto* at = reinterpret_cast<unsigned char*>(self);
    for (uint64_t i = 0; i < count; ++i) reinterpret_cast<cphys_shape*>(at + i * size)->~cphys_shape();
    if (destroy_flags & kDestroyFree) static_pool_free(header);
}

void flip_contact(cphys_contact& c) {
    c.normal = vec4{-c.normal.x, -c.normal.y, -c.normal.z, c.normal.w};
    std::swap(c.point_a, c.point_b);
    std::swap(c.shape_a, c.shape_b);
    std::swap(c.spare_a, c.spare_b);
    const uint32_t dir = c.contact_flags & (kContactBelow | kContactAbove);
    c.contact_flags &= ~(kContactBelow | kContactAbove);
    if (dir & kContactBelow) c.contact_flags |= kContactAbove;
    if (dir & kContactAbove) c.contact_flags |= kContactBelow;
}

cphys_contact* cphys_contact_buffer::append(const cphys_contact& c) {
    if (entries == nullptr || count >= capacity) return nullptr;
    cphys_contact* slot = &entries[count++];
    std::memcpy(static_cast<void*>(slot), &c, sizeof(cphys_contact));
    return slot;
}

bool cphys_shape_array::push(cphys_shape* s) {
    if (items == nullptr || count >= capacity) return false;
    items[count++] = s;
    return true;
}

void* static_pool_alloc(size_t bytes) { return std::aligned_alloc(16, (bytes + 15) & ~size_t(15)); }
void static_pool_free(void* block) { std::free(block); }

}  // namespace vqd
