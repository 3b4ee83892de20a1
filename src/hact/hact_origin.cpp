// Where a heat action happens (its origin matrix) and which of its cameras films it.
#include <cmath>
#include <cstring>

#include "src/fighter/fighter.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_range.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/wanderer/random15.h"

namespace {
namespace hact_origin {

// translation(position) x rotation(heading) in row-vector form: rows 0-2 the turned axes, row 3 the place.
void PlaceMatrix(float* m, const float* position, int32_t heading) {
    const float a = static_cast<float>(heading & 0xFFFF) * (6.2831853f / 65536.0f);
    const float c = std::cos(a), s = std::sin(a);
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = c;
    m[2] = -s;
    m[5] = 1.0f;
    m[8] = s;
    m[10] = c;
    m[12] = position[0];
    m[13] = position[1];
    m[14] = position[2];
    m[15] = 1.0f;
}

// out = p x m (a point in row-vector form).
void TransformPoint(float* out, const float* p, const float* m) {
    for (int c = 0; c < 3; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

}  // namespace hact_origin
}  // namespace

uint32_t CHActPlayData::GetCameraCount() const { return m_tev.HeaderWord(kTevWordCameras); }

void CHActPlayData::SetCamera(int32_t index) {
    cameraIndex = index;
    chosenCameraIndex = index;
}

namespace {
namespace hact_origin {
// The row's fixed camera replaces every rule when its flag is set.
bool FixedCamera(const HActEntry* entry, int32_t* index) {
    if (entry == nullptr || (entry->flags & kHActEntryFixedCamera) == 0) return false;
    *index = entry->fixedCameraIndex;
    return true;
}
}  // namespace hact_origin
}  // namespace

void CHActPlayData::ChooseCameraPlain() {
    int32_t fixed = 0;
    if (hact_origin::FixedCamera(m_entry, &fixed)) return SetCamera(fixed);
    if (cameraIndex >= 0) return;
    const uint32_t count = GetCameraCount();
    const int32_t x = Random15();
    // Every heat action has a camera; a file without one keeps "none" rather than dividing by zero.
    if (count == 0) return;
    SetCamera(static_cast<int32_t>(((static_cast<uint32_t>(x) >> 4) & 0x7FFu) % count));
}

void CHActPlayData::ChooseCameraLast() {
    int32_t fixed = 0;
    if (hact_origin::FixedCamera(m_entry, &fixed)) return SetCamera(fixed);
    const uint32_t count = GetCameraCount();
    if (count != 0) SetCamera(static_cast<int32_t>(count - 1));
}

void CHActPlayData::ChooseCameraByRangeMask(uint8_t mask) {
    int32_t fixed = 0;
    if (hact_origin::FixedCamera(m_entry, &fixed)) return SetCamera(fixed);
    const uint32_t count = GetCameraCount();
    auto excluded = [mask](uint32_t i) { return i < 8 && (mask & (1u << (7 - i))) != 0; };
    uint32_t remaining = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (!excluded(i)) ++remaining;
    if (remaining == 0) return SetCamera(0);
    const uint32_t pick = (static_cast<uint32_t>(Random15()) >> 4) % remaining;
    for (uint32_t i = 0, seen = 0; i < count; ++i) {
        if (excluded(i)) continue;
        if (seen++ == pick) return SetCamera(static_cast<int32_t>(i));
    }
}

void CHActPlayData::PlaceOrigin() {
    const int32_t mode = m_entry != nullptr ? m_entry->originMode : -1;
    switch (mode) {
        case 6: {
            hact_origin::PlaceMatrix(originMatrix, m_entry->fixedPosition, m_entry->fixedHeading);
            originMode = 5;
            ChooseCameraPlain();
            break;
        }
        case 7: {
            if (m_manager != nullptr)
                hact_origin::PlaceMatrix(originMatrix, m_manager->m_requestPosition, m_manager->m_requestHeading);
            originMode = 6;
            ChooseCameraPlain();
            break;
        }
        case 0:
        case 3:
            PlaceByActor(mode == 0 ? 0 : 1);
            break;
        case 1:
        case 4:
            PlaceAtRangeAnchor(mode == 1 ? 0 : 1);
            break;
        case 2:
        case 5:
            PlaceOnRangeSegment(mode == 2 ? 0 : 1);
            break;
        default:
            break;
    }
}

HActActorSlot* CHActPlayData::FindActorBySelector(int32_t selector) const {
    for (int32_t i = 0; actorSlots != nullptr && i < kHActPlayActorSlots; ++i)
        if (actorSlots[i].requirement != nullptr && actorSlots[i].requirement->selector == selector)
            return &actorSlots[i];
    return nullptr;
}

void CHActPlayData::AnchorAtRange(const CHActRange* range, float* out) const {
    float m[16];
    hact_origin::PlaceMatrix(m, range->body.position, range->body.heading);
    float anchor[3];
    hact_origin::TransformPoint(anchor, range->GetAnchorPoint(), m);
    hact_origin::PlaceMatrix(out, anchor, range->body.heading + range->body.headingOffset);
}

void CHActPlayData::AnchorOnRangeSegment(const CHActRange* range, const float* fighterPosition, float* out) const {
    float m[16];
    hact_origin::PlaceMatrix(m, range->body.position, range->body.heading);
    float p0[3], p1[3];
    hact_origin::TransformPoint(p0, range->GetPoint(0), m);
    hact_origin::TransformPoint(p1, range->GetPoint(1), m);
    const float d[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    float t = 0.0f;
    float dir[3] = {0.0f, 0.0f, 0.0f};
    if (length > 0.0f) {
        for (int k = 0; k < 3; ++k) dir[k] = d[k] / length;
        t = (fighterPosition[0] - p0[0]) * dir[0] + (fighterPosition[1] - p0[1]) * dir[1] +
            (fighterPosition[2] - p0[2]) * dir[2];
        t = t < 0.0f ? 0.0f : (t > length ? length : t);
    }
    const float at[3] = {p0[0] + t * dir[0], p0[1] + t * dir[1], p0[2] + t * dir[2]};
    hact_origin::PlaceMatrix(out, at, range->body.heading + range->body.headingOffset);
}

void CHActPlayData::PlaceAtRangeAnchor(int32_t selector) {
    HActActorSlot* slot = FindActorBySelector(selector);
    if (slot == nullptr || slot->range == nullptr || slot->fighterSlot < 0 || GetFighterBySlot(slot->fighterSlot) == nullptr)
        return;
    AnchorAtRange(slot->range, originMatrix);
    originMode = 4;
    ChooseCameraByRangeMask(slot->range->GetCameraMask());
}

void CHActPlayData::PlaceOnRangeSegment(int32_t selector) {
    HActActorSlot* slot = FindActorBySelector(selector);
    Fighter* f = slot != nullptr && slot->fighterSlot >= 0 ? GetFighterBySlot(slot->fighterSlot) : nullptr;
    if (f == nullptr || slot->range == nullptr) return;
    const float position[3] = {f->m_position.x, f->m_position.y, f->m_position.z};
    AnchorOnRangeSegment(slot->range, position, originMatrix);
    originMode = 4;
    ChooseCameraByRangeMask(slot->range->GetCameraMask());
}

void CHActPlayData::PlaceByActor(int32_t selector) {
    HActActorSlot* slot = FindActorBySelector(selector);
    Fighter* f = slot != nullptr && slot->fighterSlot >= 0 ? GetFighterBySlot(slot->fighterSlot) : nullptr;
    if (f == nullptr) return;
    CHActInterfaceFighter* module = GetHActInterfaceFighter(f);
    const CHActFighterState* state = module != nullptr ? module->state : nullptr;
    auto rangeOfKind = [state](int32_t kind) -> const CHActRange* {
        for (uint32_t i = 0; state != nullptr && i < state->GetRangeCount(); ++i)
            if (const CHActRange* r = state->GetRange(i); r != nullptr && r->GetKind() == kind) return r;
        return nullptr;
    };
    const float position[3] = {f->m_position.x, f->m_position.y, f->m_position.z};
    if (const CHActRange* r = rangeOfKind(0)) {
        AnchorAtRange(r, originMatrix);
        originMode = 1;
        return ChooseCameraLast();
    }
    if (const CHActRange* r = rangeOfKind(1)) {
        AnchorOnRangeSegment(r, position, originMatrix);
        originMode = 1;
        return ChooseCameraLast();
    }
    // The fighter's own place. Choosing among the cameras by their collision boxes needs the box set; until
    // it is there the fall-back ranges decide, else the plain rule.
    hact_origin::PlaceMatrix(originMatrix, position, f->m_angle);
    if (const CHActRange* r = rangeOfKind(2)) {
        AnchorAtRange(r, originMatrix);
        originMode = 2;
        return ChooseCameraLast();
    }
    if (const CHActRange* r = rangeOfKind(3)) {
        AnchorOnRangeSegment(r, position, originMatrix);
        originMode = 2;
        return ChooseCameraLast();
    }
    originMode = 3;
    ChooseCameraPlain();
}
