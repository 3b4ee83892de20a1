/*
 * Expands an oriented box into eight corners and six face normals, kept in a caller-owned array so
 * repeated queries on one box object skip the work. The caller's counter stamps each use, and a
 * miss overwrites the entry with the lowest stamp.
 */
#include "engine/physics/phys_geometry.h"

namespace phys {

box_hull_entry* box_hull_cache_get(const cbox& box, box_hull_entry* entries, uint32_t entry_count,
                                   uint32_t* counter) {
    if (entries == nullptr || entry_count == 0 || counter == nullptr) return nullptr;
    for (uint32_t i = 0; i < entry_count; ++i) {
        // The key is the box's address, not its contents.
        if (entries[i].box == &box) {
            entries[i].stamp = ++*counter;
            return &entries[i];
        }
    }
    box_hull_entry* e = &entries[0];
    for (uint32_t i = 1; i < entry_count; ++i)
        if (entries[i].stamp < e->stamp) e = &entries[i];
    e->box = &box;
    e->stamp = ++*counter;
    const vec4 c = vqd::zero_w(box.centre);
    const vec4 X = vqd::zero_w(box.axis[0]) * box.half.x;
    const vec4 Y = vqd::zero_w(box.axis[1]) * box.half.y;
    const vec4 Z = vqd::zero_w(box.axis[2]) * box.half.z;
    e->corners[0] = c - X + Y + Z;
    e->corners[1] = c - X - Y + Z;
    e->corners[2] = c + X - Y + Z;
    e->corners[3] = c + X + Y + Z;
    e->corners[4] = c - X + Y - Z;
    e->corners[5] = c - X - Y - Z;
    e->corners[6] = c + X - Y - Z;
    e->corners[7] = c + X + Y - Z;
    // Each axis gives an outward pair: slot 2k along it, slot 2k+1 against it.
    for (int k = 0; k < 3; ++k) {
        e->normals[2 * k] = vqd::zero_w(box.axis[k]);
        e->normals[2 * k + 1] = -vqd::zero_w(box.axis[k]);
    }
    return e;
}

}  // namespace phys
