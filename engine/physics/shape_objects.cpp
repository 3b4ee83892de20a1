#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/physics/phys_shape.h"

namespace vqd {

void cphys_shape::destroy(uint32_t destroy_flags) {
    if (destroy_flags & kDestroyFree) delete this;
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
