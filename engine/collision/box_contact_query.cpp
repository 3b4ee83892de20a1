#include "engine/collision/box_contact_query.h"

#include <bit>
#include <cmath>

#include "engine/collision/box_overlap.h"
#include "engine/collision/collision_world.h"
#include "engine/collision/polygon_collector.h"
#include "engine/collision/primitive_pool.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"

namespace ct {

bool segment_hit_any(const segment& s, uint32_t mask) {
    hit_result hit{};
    return segment_cast(&hit, s, mask) != 0;
}

}  // namespace ct

namespace {
namespace box_contact_query {

constexpr uint32_t kSetRecordRoom = 64;  // set and instance polygons one query reports at most

// The eight corners of the query box in the world.
void QueryCorners(const ct::orbox& box, ct::vec4 out[8]) {
    const ct::rotation3 r = ct::rotation_from_quat(box.rotation);
    for (int i = 0; i < 8; ++i) {
        const ct::vec4 local{(i & 1) ? box.half.x : -box.half.x, (i & 2) ? box.half.y : -box.half.y,
                             (i & 4) ? box.half.z : -box.half.z, 0.0f};
        const ct::vec4 w = ct::rotate(r, local);
        out[i] = ct::vec4{box.centre.x + w.x, box.centre.y + w.y, box.centre.z + w.z, 1.0f};
    }
}

float Dot3(const ct::vec4& a, const ct::vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The face of a box obstacle (given by centre, half-extents and its three unit axes) that the query box
// penetrates least: that face's plane is the contact.
ct::box_contact FaceContact(const ct::vec4& centre, const ct::vec4& half, const ct::vec4 axes[3],
                            const ct::vec4 corners[8], const ct::vec4& queryCentre) {
    ct::box_contact best{};
    float bestDepth = ct::kFloatMax;
    for (int a = 0; a < 3; ++a) {
        for (int sign = 1; sign >= -1; sign -= 2) {
            const ct::vec4 n{axes[a].x * float(sign), axes[a].y * float(sign), axes[a].z * float(sign), 0.0f};
            const float w = Dot3(n, centre) + half[a];
            float lowest = ct::kFloatMax;
            for (int c = 0; c < 8; ++c) lowest = std::fmin(lowest, Dot3(n, corners[c]));
            const float depth = w - lowest;
            if (depth < bestDepth) {
                bestDepth = depth;
                // The query centre dropped onto the face plane stands for the contact point.
                const float along = Dot3(n, queryCentre) - w;
                best.normal = n;
                best.point = ct::vec4{queryCentre.x - n.x * along, queryCentre.y - n.y * along,
                                      queryCentre.z - n.z * along, w};
            }
        }
    }
    return best;
}

// A polygon's plane as a contact: its normal and the query centre dropped onto the plane, the plane
// constant in w.
ct::box_contact PlaneContact(const ct::vec4& normal, const ct::vec4& on_plane, const ct::vec4& queryCentre) {
    const ct::vec4 n{normal.x, normal.y, normal.z, 0.0f};
    const float w = Dot3(n, on_plane);
    const float along = Dot3(n, queryCentre) - w;
    return ct::box_contact{n, ct::vec4{queryCentre.x - n.x * along, queryCentre.y - n.y * along,
                                       queryCentre.z - n.z * along, w}};
}

// The polygons of the switched-on sets and of the instances that the box overlaps, in world order (sets
// by slot, then instances), one contact per polygon.
int32_t SetContacts(const ct::orbox& box, uint32_t filter, ct::box_contact* contacts, int32_t capacity) {
    ct::gathered_polygon records[kSetRecordRoom];
    ct::polygon_collector c{};
    c.buffer = records;
    c.capacity = capacity < int32_t(kSetRecordRoom) ? uint32_t(capacity) : kSetRecordRoom;
    for (uint32_t live = ct::live_set_slots(); live != 0; live &= live - 1) {
        const int slot = std::countr_zero(live);
        uint32_t word = 0;
        if (ct::set_slot_data(slot, &word) == nullptr || (word & ct::kHandleOff) != 0) continue;
        ct::collect_orbox_handle(&c, box, filter, word);
    }
    for (const ct::instance_node* node = ct::first_instance(); node != nullptr; node = node->next)
        ct::collect_orbox_handle(&c, box, filter, node->handle);
    for (uint32_t i = 0; i < c.count; ++i) contacts[i] = PlaneContact(records[i].normal, records[i].corner[0], box.centre);
    return int32_t(c.count);
}

}  // namespace box_contact_query
}  // namespace

int32_t BoxOverlapQuery(const ct::orbox& box, uint32_t filter, ct::box_contact* contacts, int32_t capacity) {
    using namespace box_contact_query;
    if (contacts == nullptr || capacity <= 0) return 0;
    ct::vec4 corners[8];
    QueryCorners(box, corners);
    ct::orbox query = box;
    query.centre.w = 1.0f;
    int32_t count = SetContacts(box, filter, contacts, capacity);
    for (const ct::ct_primitive* p = ct::first_active_primitive(); p != nullptr && count < capacity; p = p->next) {
        if ((p->mask & filter) == 0) continue;
        if (p->kind == ct::kPrimitiveAabox) {
            if (!ct::test_aabb_obb(p->shape.box, query)) continue;
            const ct::vec4 axes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
            contacts[count++] = FaceContact(p->shape.box.centre, p->shape.box.half, axes, corners, box.centre);
        } else if (p->kind == ct::kPrimitiveOrbox) {
            if (!ct::test_obb_obb(p->shape.obox, query)) continue;
            const ct::rotation3 r = ct::rotation_from_quat(p->shape.obox.rotation);
            const ct::vec4 axes[3] = {ct::rotate(r, {1, 0, 0, 0}), ct::rotate(r, {0, 1, 0, 0}),
                                      ct::rotate(r, {0, 0, 1, 0})};
            contacts[count++] = FaceContact(p->shape.obox.centre, p->shape.obox.half, axes, corners, box.centre);
        } else if (p->kind == ct::kPrimitiveQuadrangle) {
            if (!ct::test_obb_quad(query, p->shape.quad)) continue;
            contacts[count++] = PlaneContact(p->shape.quad.normal, p->shape.quad.corner[0], box.centre);
        }
    }
    return count;
}
