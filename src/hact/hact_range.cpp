/*
 * Turns a placement record into a live range: HActRangeBodyOf finds the body inside the record,
 * and the constructor copies it, derives the box and kind, settles the linked object and then
 * joins the manager's list. Contains and LinkObjectInBox both work on that derived box, whose
 * rotation comes from the body's heading alone. The destructor leaves the list again.
 */
#include "src/hact/hact_range.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/angle.h"
#include "src/action/act_arms_dispose.h"
#include "src/entity/entity_registry.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/fighter/fighter_math.h"
#include "src/hact/hact_manager.h"
#include "src/msg/placement_set.h"

// With several bits set the highest one wins. Mask 0x00020000 gives 14, since 0x80000000 >> 14 is
// that bit.
int32_t HActRangeKindFromMask(uint32_t mask) {
    for (int32_t i = 0; i < 32; ++i)
        if (mask & (0x80000000u >> i)) return i;
    return kHActRangeKindNone;
}

const HActRangeBody* HActRangeBodyOf(const PlacementRecord* record) {
    constexpr size_t kBodyField = 8;  // word 2
    if (record == nullptr || record->header == nullptr || record->extent < kBodyField + 4) return nullptr;
    int32_t offset = 0;
    std::memcpy(&offset, record->header + kBodyField, 4);
    // The 64-bit sum keeps a negative offset from wrapping. An offset of 24 puts the body at byte
    // 32, so the extent must be at least 128. Testing at against the extent first keeps the
    // subtraction below from underflowing.
    const int64_t at = int64_t(kBodyField) + offset;
    if (at < 0 || uint64_t(at) > record->extent || record->extent - uint64_t(at) < kHActRangeBodyBytes) return nullptr;
    return reinterpret_cast<const HActRangeBody*>(record->header + at);
}

CHActRange::CHActRange(const PlacementRecord* record, const HActRangeBody* source) {
    listNode.owner = this;
    listNode.list = -1;
    if (source != nullptr) std::memcpy(&body, source, sizeof body);
    if (record != nullptr && record->header != nullptr && record->extent >= 4) std::memcpy(&recordId, record->header, 4);
    m_position.x = body.position[0];
    m_position.y = body.position[1];
    m_position.z = body.position[2];
    m_position.w = 1.0f;
    m_angle = body.heading;
    for (int32_t i = 0; i < 3; ++i) {
        boxCentre[i] = body.position[i];
        // Contains compares absolute distances with these values, so a negative extent would shut
        // out every point.
        halfExtents[i] = std::fabs(body.extents[i]);
    }
    halfExtents[3] = 0.0f;
    boundRadius = std::sqrt(halfExtents[0] * halfExtents[0] + halfExtents[1] * halfExtents[1] +
                            halfExtents[2] * halfExtents[2]);
    std::memcpy(boxExtra, body.extra, sizeof boxExtra);
    rangeKind = HActRangeKindFromMask(body.kindMask);
    // Kind 14 finds its linked object among the props inside its box; every other kind names it in the body.
    if (rangeKind == kHActRangeObjectKind) {
        // Reads boxCentre, halfExtents and boundRadius, so it has to come after they are set.
        LinkObjectInBox();
    } else {
        linkedObjectId = body.linkedObjectId;
    }
    if (CActionHActManager* m = GetHActManager()) m->AddRange(this, 0);
}

CHActRange::~CHActRange() {
    if (CActionHActManager* m = GetHActManager()) {
        if (listNode.list >= 0) m->RemoveRange(this);
    }
    recordId = 0;
    rangeKind = kHActRangeIdNone;
    linkedObjectId = 0;
}

void CHActRange::LinkObjectInBox() {
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return;
    ArmsOrientedBox box;
    for (int32_t i = 0; i < 3; ++i) {
        box.centre[i] = boxCentre[i];
        box.half[i] = halfExtents[i];
    }
    box.centre[3] = 1.0f;
    box.half[3] = boundRadius;
    // The heading as a rotation about the vertical axis.
    const int32_t half = int32_t(body.heading) / 2;
    box.rotation[0] = 0.0f;
    // A quaternion holds the sine and cosine of half the angle, hence the halved heading: 0x4000,
    // a quarter turn, is passed as 0x2000.
    box.rotation[1] = vqd::angle16_sin(half);
    box.rotation[2] = 0.0f;
    box.rotation[3] = vqd::angle16_cos(half);
    uint8_t want[16];
    MakeUpperNameKey16(kHActRangeLinkName, want);
    std::vector<reactive_object*> inside;
    arms->CollectInOrientedBox(&inside, box, 1);
    for (reactive_object* o : inside) {
        if (linkedObjectId != 0) break;
        if (o != nullptr && std::memcmp(o->params.key, want, sizeof want) == 0) linkedObjectId = o->GetId();
    }
}

void CHActRange::SetLinkedObject(Entity* object) {
    if (object == nullptr) return;
    // The object linked before leaves the arms-dispose lists when it still exists.
    if (linkedObjectId != 0 && g_pEntityManager != nullptr) {
        auto* old = dynamic_cast<reactive_object*>(g_pEntityManager->FindById(linkedObjectId));
        if (CActArmsDispose* arms = GetArmsDispose(); old != nullptr && arms != nullptr) arms->RemovePlacedObject(old);
    }
    linkedObjectId = object->GetId();
}

bool CHActRange::Contains(const float point[3]) const {
    Vec4f d;
    d.x = point[0] - boxCentre[0];
    d.y = point[1] - boxCentre[1];
    d.z = point[2] - boxCentre[2];
    d.w = 0.0f;
    // Turning the offset back by the heading brings it into the box's own axes. With heading
    // 0x4000 and half extents 1, 1, 3, a point 2 units along world X falls on the local Z axis and
    // is inside.
    const Vec4f local = RotateVectorY16(d, -int32_t(body.heading));
    return std::fabs(local.x) <= halfExtents[0] && std::fabs(local.y) <= halfExtents[1] &&
           std::fabs(local.z) <= halfExtents[2];
}
