// Where a heat action happens (its origin matrix) and which of its cameras films it.
#include <cmath>
#include <cstring>

#include "src/fighter/fighter.h"
#include "src/hact/hact_collision_box.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_range.h"
#include "src/hact/hact_search.h"
#include "src/hact/hact_table.h"
#include "src/wanderer/random15.h"

namespace {
namespace hact_origin {

// translation(position) x rotation(heading) in row-vector form: rows 0-2 the turned axes, row 3 the place.
void PlaceMatrix(float* m, const float* position, int32_t heading) {
    // A heading is a 16-bit angle with 65536 steps to a full turn, so 0x4000 is a quarter turn.
    // The mask wraps sums past one turn and negative headings: -0x4000 becomes 0xC000, three
    // quarters of a turn.
    const float a = static_cast<float>(heading & 0xFFFF) * (6.2831853f / 65536.0f);
    const float c = std::cos(a), s = std::sin(a);
    std::memset(m, 0, 16 * sizeof(float));
    // With heading 0x4000, c is 0 and s is 1, so row 2 becomes (1, 0, 0): a point one unit along
    // local z lands one unit along world x. Height is never turned.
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
    // The result must not share storage with p, because out[0] is written before p[0] is read
    // again for the next column.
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
    // On false the index is left untouched, so callers may use it only after a true result.
    if (entry == nullptr || (entry->flags & kHActEntryFixedCamera) == 0) return false;
    *index = entry->fixedCameraIndex;
    return true;
}
}  // namespace hact_origin
}  // namespace

// Order of precedence: the row's fixed camera, then a camera already set, then a random one.
void CHActPlayData::ChooseCameraPlain() {
    int32_t fixed = 0;
    if (hact_origin::FixedCamera(m_entry, &fixed)) return SetCamera(fixed);
    // A negative index means that no camera has been chosen yet.
    if (cameraIndex >= 0) return;
    const uint32_t count = GetCameraCount();
    // Drawn before the count is tested, so Random15 is called once here even when the file has no
    // cameras.
    const int32_t x = Random15();
    // Every heat action has a camera; a file without one keeps "none" rather than dividing by zero.
    if (count == 0) return;
    // The low four bits are dropped before the remainder is taken: x = 1000 gives 62, and with 4
    // cameras 62 % 4 picks camera 2.
    SetCamera(static_cast<int32_t>(((static_cast<uint32_t>(x) >> 4) & 0x7FFu) % count));
}

// Unlike the plain rule, this replaces a camera that was already set. With no cameras and no fixed
// one, the index stays as it was.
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
    // The mask is read from its top bit down: bit 7 stands for camera 0, bit 0 for camera 7.
    // Cameras from 8 up cannot be excluded. Mask 0xA0 excludes cameras 0 and 2.
    auto excluded = [mask](uint32_t i) { return i < 8 && (mask & (1u << (7 - i))) != 0; };
    uint32_t remaining = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (!excluded(i)) ++remaining;
    // Reached when the mask excludes every camera or the file has none; it also keeps the
    // remainder below from dividing by zero.
    if (remaining == 0) return SetCamera(0);
    // The pick counts allowed cameras only, so the loop has to skip the excluded ones again. With
    // mask 0xA0 and 4 cameras, 1 and 3 remain, and pick 1 means camera 3.
    const uint32_t pick = (static_cast<uint32_t>(Random15()) >> 4) % remaining;
    for (uint32_t i = 0, seen = 0; i < count; ++i) {
        if (excluded(i)) continue;
        if (seen++ == pick) return SetCamera(static_cast<int32_t>(i));
    }
}

void CHActPlayData::PlaceOrigin() {
    // The row's mode selects a placing rule; the originMode member written below uses different
    // numbers for the outcome. Without a row, -1 falls to the default case and leaves matrix and
    // camera alone.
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
        // Row modes 0 to 2 work from the actor with selector 0, and modes 3 to 5 repeat the same
        // three rules for selector 1.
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

// Returns the first match, or null. A slot that is found may still hold no fighter (negative
// fighterSlot) or no range, so callers test those themselves.
HActActorSlot* CHActPlayData::FindActorBySelector(int32_t selector) const {
    for (int32_t i = 0; actorSlots != nullptr && i < kHActPlayActorSlots; ++i)
        if (actorSlots[i].requirement != nullptr && actorSlots[i].requirement->selector == selector)
            return &actorSlots[i];
    return nullptr;
}

void CHActPlayData::AnchorAtRange(const CHActRange* range, float* out) const {
    float m[16];
    hact_origin::PlaceMatrix(m, range->body.position, range->body.heading);
    // The anchor point is stored relative to the range's body, so it goes through the body's
    // matrix first. The result then faces the body's heading plus its offset, a sum that
    // PlaceMatrix wraps.
    float anchor[3];
    hact_origin::TransformPoint(anchor, range->GetAnchorPoint(), m);
    hact_origin::PlaceMatrix(out, anchor, range->body.heading + range->body.headingOffset);
}

// Puts the origin at the point of the range's segment nearest to the fighter, facing the way the
// range does rather than along the segment.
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
    // A segment whose ends coincide has no direction; t and dir stay zero and the origin falls on
    // its first point.
    if (length > 0.0f) {
        for (int k = 0; k < 3; ++k) dir[k] = d[k] / length;
        t = (fighterPosition[0] - p0[0]) * dir[0] + (fighterPosition[1] - p0[1]) * dir[1] +
            (fighterPosition[2] - p0[2]) * dir[2];
        // t is a distance along the segment, not a fraction. On a segment 10 long, a fighter level
        // with 13 is held to 10, the far end.
        t = t < 0.0f ? 0.0f : (t > length ? length : t);
    }
    const float at[3] = {p0[0] + t * dir[0], p0[1] + t * dir[1], p0[2] + t * dir[2]};
    hact_origin::PlaceMatrix(out, at, range->body.heading + range->body.headingOffset);
}

// The slot must hold a fighter that can be found, even though only the range supplies the place.
// Otherwise matrix, mode and camera all stay unchanged.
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

// Tries places in a fixed order: the fighter's ranges of kind 0 and 1, a free box at the fighter's
// own place, ranges of kind 2 and 3, and last the shallowest box. The first success ends the
// search, and originMode records which step it was.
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
    // The fighter's own place; the heat action's collision boxes are tried there first.
    hact_origin::PlaceMatrix(originMatrix, position, f->m_angle);
    // Has to be copied before ChooseCameraByFreeBox, which reads it to avoid repeating a camera.
    if (m_manager != nullptr) lastCameraIndex = m_manager->m_lastCameraIndex;
    float origin[4][4];
    std::memcpy(origin, originMatrix, sizeof origin);
    uint32_t boxCount = 0;
    const uint8_t* boxData = m_tev.CollisionBoxes(&boxCount);
    // The bytes are about to be read as box records, so data not on a 4-byte boundary is treated
    // as having no boxes.
    if ((reinterpret_cast<uintptr_t>(boxData) & 3u) != 0) boxData = nullptr, boxCount = 0;
    const float scale[4] = {1.0f, 0.98f, 1.0f, 0.0f};
    CHActCollisionBoxSet boxes(origin, reinterpret_cast<const HActBoxRecord*>(boxData), boxCount, scale);
    boxes.Evaluate();
    int32_t pathLeadsPlacedHuman = 0;
    // Must run while originMatrix is still the fighter's unturned place, since path positions are
    // measured from it. The slots it fills stay filled whichever placing rule wins afterwards.
    const uint32_t searched = AddSearchedActors(&pathLeadsPlacedHuman);
    bool boxChosen = false;
    if (pathLeadsPlacedHuman == 0) {
        if (boxes.GetFlatCount() > 0) {
            ChooseCameraByFreeBox(boxes);
            boxChosen = true;
        }
    } else {
        // A placed human walked in: its pair of boxes (2, 3 with four or more searched actors, else 0, 1).
        const int32_t a = searched >= 4 ? 2 : 0;
        // Box numbers double as camera numbers. With 4 searched actors a is 2, so boxes 2 and 3
        // are tested and camera 2 or 3 follows; if both are free, one random bit decides.
        const bool freeA = boxes.IsBoxFlat(a), freeB = boxes.IsBoxFlat(a + 1);
        int32_t camera = -1;
        if (freeA && freeB) camera = a + ((Random15() >> 4) & 1);
        else if (freeA) camera = a;
        else if (freeB) camera = a + 1;
        if (camera >= 0) {
            int32_t fixed = 0;
            // A fixed camera replaces the pair's choice, but only once one of the two boxes has
            // proved free.
            SetCamera(hact_origin::FixedCamera(m_entry, &fixed) ? fixed : camera);
            boxChosen = true;
        }
    }
    // The camera is already set here, which TurnOriginByBox relies on to find its box.
    if (boxChosen) {
        originMode = 0;
        return TurnOriginByBox(boxes);
    }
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
    // No box or range was accepted, so the matrix still holds the fighter's own place. The camera
    // has to be chosen before the turn that depends on it.
    originMode = 3;
    ChooseCameraByBoxSet(boxes);
    TurnOriginByBox(boxes);
}

void CHActPlayData::ChooseCameraByFreeBox(const CHActCollisionBoxSet& boxes) {
    int32_t fixed = 0;
    if (hact_origin::FixedCamera(m_entry, &fixed)) return SetCamera(fixed);
    const uint32_t count = GetCameraCount();
    int32_t candidates[64];
    uint32_t n = 0;
    bool lastFree = false;
    for (uint32_t i = 0; i < count && i < boxes.GetBoxCount(); ++i) {
        if (!boxes.IsBoxFlat(int32_t(i))) continue;
        // The camera used last is held back and returns only if no other box is free. With boxes
        // 0, 2 and 3 free and 2 used last, the draw is between 0 and 3.
        if (int32_t(i) == lastCameraIndex) {
            lastFree = true;
            continue;
        }
        if (n < 64) candidates[n++] = int32_t(i);
    }
    if (n == 0) return SetCamera(lastFree ? lastCameraIndex : 0);
    SetCamera(candidates[(static_cast<uint32_t>(Random15()) >> 4) % n]);
}

void CHActPlayData::ChooseCameraByBoxSet(const CHActCollisionBoxSet& boxes) {
    int32_t fixed = 0;
    if (hact_origin::FixedCamera(m_entry, &fixed)) return SetCamera(fixed);
    // Without boxes nothing is proposed: the plain rule chooses when play starts.
    if (const int32_t box = boxes.GetShallowestBox(); box >= 0) SetCamera(box);
}

void CHActPlayData::TurnOriginByBox(const CHActCollisionBoxSet& boxes) {
    float pivot[4];
    int32_t heading = 0;
    // Without a placement for the chosen camera the origin keeps its heading.
    if (!boxes.GetBoxPlacement(cameraIndex, nullptr, pivot, &heading)) return;
    // p -> pivot + turn(p - pivot), then the origin: the turn about the pivot in the origin's own frame.
    float turn[16];
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    hact_origin::PlaceMatrix(turn, zero, heading);
    float moved[3];
    hact_origin::TransformPoint(moved, pivot, turn);
    // This translation keeps the pivot fixed. For pivot (0, 0, 2) and a quarter turn, moved is (2,
    // 0, 0) and the translation (-2, 0, 2), which brings the pivot back to (0, 0, 2).
    for (int c = 0; c < 3; ++c) turn[12 + c] = pivot[c] - moved[c];
    float out[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float v = 0.0f;
            // With row vectors the left factor acts first, so the turn happens in local space
            // before the origin is applied. The product needs its own buffer because originMatrix
            // is read throughout.
            for (int k = 0; k < 4; ++k) v += turn[r * 4 + k] * originMatrix[k * 4 + c];
            out[r * 4 + c] = v;
        }
    std::memcpy(originMatrix, out, sizeof out);
}

// Fills empty actor slots with fighters standing near the path nodes and returns how many it
// filled. The flag is set by the node alone, so it can be 1 while the count is 0.
uint32_t CHActPlayData::AddSearchedActors(int32_t* pathLeadsPlacedHuman) {
    *pathLeadsPlacedHuman = 0;
    uint32_t count = 0;
    if (!m_tev.IsValid() || actorSlots == nullptr) return 0;
    const HActTableView table(m_tableData, m_tableSize);
    // Compared with squared distances: 16 means 4 units and 64 means 8.
    const float limit = GetArchiveNo() == 1720 ? 64.0f : 16.0f;
    for (uint32_t n = 0; n < m_tev.GetNodeCount(); ++n) {
        const uint8_t* node = m_tev.GetNode(n);
        if (HActTevView::Kind(node) != kHActNodePath) continue;
        const uint8_t* child = m_tev.FirstChild(node);
        if (child == nullptr || HActTevView::Kind(child) != kHActNodeActor || HActTevView::SubKind(child) != kHActSubPlacedHuman)
            continue;
        *pathLeadsPlacedHuman = 1;
        float local[3], spot[3];
        HActTevView::Position(node, local);
        hact_origin::TransformPoint(spot, local, originMatrix);
        const char* childName = m_tev.NodeName(child);
        for (int32_t i = 0; i < kHActPlayActorSlots; ++i) {
            HActActorSlot& slot = actorSlots[i];
            const HActActorReq* req = slot.requirement;
            // Only slots with selector 3 that are still empty are filled, so an actor already
            // assigned is never replaced.
            if (req == nullptr || req->selector != 3 || slot.fighterSlot >= 0 || childName == nullptr) continue;
            const char* name = table.Text(&req->actorName);
            if (name == nullptr || std::strcmp(name, childName) != 0) continue;
            CLookForHAct search(table, m_manager != nullptr ? m_manager->GetFirstInterface() : nullptr, m_manager);
            CHActInterfaceFighter* best = nullptr;
            float bestDistance = limit;
            for (CHActInterface* m = search.candidates; m != nullptr; m = m->next) {
                auto* module = dynamic_cast<CHActInterfaceFighter*>(m);
                Fighter* f = module != nullptr ? module->GetFighter() : nullptr;
                // A fighter already flagged as an actor is passed over. As the flag is set on each
                // one chosen below, the same fighter cannot fill two slots.
                if (f == nullptr || module->state == nullptr || module->setup == nullptr ||
                    (module->setup->flags & CHActFighterSetup::kFlagActor) != 0)
                    continue;
                CHActRange* range = nullptr;
                if (!search.TestCandidate(req, module->state, m_entry != nullptr ? m_entry->kind : 0, &range)) continue;
                const float d[3] = {f->m_position.x - spot[0], f->m_position.y - spot[1], f->m_position.z - spot[2]};
                const float distance = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                // Both comparisons are strict: a fighter exactly at the limit is refused, and of
                // two equally near the earlier candidate stays. An offset of (2, 0, 3) gives 13,
                // within a limit of 16.
                if (distance < bestDistance && std::fabs(d[1]) < kHActKind0MaxHeight) {
                    bestDistance = distance;
                    best = module;
                }
            }
            if (best == nullptr) continue;
            slot.fighterSlot = best->GetFighter()->GetSlot();
            best->setup->flags |= CHActFighterSetup::kFlagActor | CHActFighterSetup::kFlagAddedBySearch;
            ++count;
        }
    }
    return count;
}
