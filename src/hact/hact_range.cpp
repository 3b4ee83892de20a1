#include "src/hact/hact_range.h"

#include <cmath>
#include <cstring>

#include "src/entity/entity_registry.h"
#include "src/fighter/fighter_math.h"
#include "src/hact/hact_manager.h"
#include "src/msg/placement_set.h"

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
        halfExtents[i] = std::fabs(body.extents[i]);
    }
    halfExtents[3] = 0.0f;
    boundRadius = std::sqrt(halfExtents[0] * halfExtents[0] + halfExtents[1] * halfExtents[1] +
                            halfExtents[2] * halfExtents[2]);
    std::memcpy(boxExtra, body.extra, sizeof boxExtra);
    rangeKind = HActRangeKindFromMask(body.kindMask);
    // Kind 14 finds its linked object among the props in its box, which needs the world-object listing; every
    // other kind names its object in the body.
    if (rangeKind != 14) linkedObjectId = body.linkedObjectId;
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

void CHActRange::SetLinkedObject(Entity* object) {
    if (object == nullptr) return;
    linkedObjectId = object->GetId();
}

bool CHActRange::Contains(const float point[3]) const {
    Vec4f d;
    d.x = point[0] - boxCentre[0];
    d.y = point[1] - boxCentre[1];
    d.z = point[2] - boxCentre[2];
    d.w = 0.0f;
    const Vec4f local = RotateVectorY16(d, -int32_t(body.heading));
    return std::fabs(local.x) <= halfExtents[0] && std::fabs(local.y) <= halfExtents[1] &&
           std::fabs(local.z) <= halfExtents[2];
}
