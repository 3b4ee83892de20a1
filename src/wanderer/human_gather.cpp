// The human lists, the radius gathers and the visibility walk.
#include "src/wanderer/human_gather.h"

#include <cmath>
#include <cstring>

#include "engine/system/debug_output.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/msg/placement_set.h"

void HumanList::Append(HumanListLink* link) {
    link->next = Head();
    link->prev = last;
    last->next = link;  // for an empty list, last is the head: its first becomes the link
    last = link;
    link->list = this;
    ++count;
}

void HumanList::Remove(HumanListLink* link) {
    if (link->next == nullptr) return;
    // The head's first and last lie where a link's next and prev do.
    link->prev->next = link->next;
    link->next->prev = link->prev;
    link->next = link->prev = nullptr;
    link->list = nullptr;
    --count;
}

void HumanList::Empty() {
    for (HumanListLink* l = first; l != Head();) {
        HumanListLink* next = l->next;
        l->next = l->prev = nullptr;
        l->list = nullptr;
        l = next;
    }
    Clear();
}

namespace {
namespace human_gather {

enum class Filter { Any, PlacedOrPaired, Wandering };

bool Takes(const Human* h, Filter f) {
    switch (f) {
    case Filter::Any: return true;
    case Filter::PlacedOrPaired: return h->GetWandererState() == kWandererStatePlaced || (h->m_statusWord & kHumanPairingBits) != 0;
    case Filter::Wandering: return h->GetWandererState() == kWandererStatePlaced && h->GetControllerChipKind() == kAIChipWanderingKind;
    }
    return false;
}

HumanList* Gather(HumanList* scratch, const float* p, float r, Filter filter) {
    if (scratch == nullptr || g_pEntityManager == nullptr) return scratch;
    const int32_t z0 = static_cast<int32_t>(p[2] - r), z1 = static_cast<int32_t>(p[2] + r) + 4;
    const int32_t x0 = static_cast<int32_t>(p[0] - r), x1 = static_cast<int32_t>(p[0] + r) + 4;
    const float r2 = r * r;
    for (int32_t z = z0; z < z1; z += 4) {
        for (int32_t x = x0; x < x1; x += 4) {
            const CActEntityManager::Range range = g_pEntityManager->FindSpatialCell(HashGridCell(x, 0, z));
            for (otl::rb_node* n = range.first; n != range.second; n = otl::rb_next(n)) {
                auto* h = dynamic_cast<Human*>(static_cast<otl::tree_node<uint32_t, Entity>*>(n)->value);
                if (h == nullptr) continue;
                EntityVec4 q;
                h->GetPosition(&q);
                const float dx = p[0] - q.x, dy = p[1] - q.y, dz = p[2] - q.z;
                if (dx * dx + dy * dy + dz * dz > r2 || !Takes(h, filter)) continue;
                if (h->m_gatherLink.next != nullptr) {
                    // Still linked from a gather whose list was not emptied: linking it again would corrupt it.
                    vqd::debug_printf_raw("human gather: a human is still in an earlier gather, skipped\n");
                    continue;
                }
                scratch->Append(&h->m_gatherLink);
            }
        }
    }
    return scratch;
}

// Reads n bytes at offset of a record of extent bytes; false when they do not lie inside it.
bool ReadAt(const PlacementRecord* r, int64_t offset, void* out, size_t n) {
    if (r->header == nullptr || offset < 0 || static_cast<uint64_t>(offset) + n > r->extent) return false;
    std::memcpy(out, r->header + offset, n);
    return true;
}

}  // namespace human_gather
}  // namespace

HumanList* GatherHumansInRadius(HumanList* scratch, const float* position, float radius) {
    return human_gather::Gather(scratch, position, radius, human_gather::Filter::Any);
}

HumanList* GatherPlacedOrPairedHumansInRadius(HumanList* scratch, const float* position, float radius) {
    return human_gather::Gather(scratch, position, radius, human_gather::Filter::PlacedOrPaired);
}

HumanList* GatherWanderingHumansInRadius(HumanList* scratch, const float* position, float radius) {
    return human_gather::Gather(scratch, position, radius, human_gather::Filter::Wandering);
}

int32_t IsVisibilityExempt(const Human* human) {
    if (human == nullptr || human->HasPlacementRecord() == 0) return 0;
    return IsRecordHeatExempt(human->GetPlacementRecord());
}

int32_t IsRecordHeatExempt(const PlacementRecord* r) {
    using human_gather::ReadAt;
    if (r == nullptr) return 0;
    // Offsets are self-relative and come from data: every read is checked against the record.
    int32_t blockOffset = 0;
    if (!ReadAt(r, 4, &blockOffset, 4) || blockOffset == 0) return 0;
    const int64_t block = 4 + int64_t(blockOffset);
    uint16_t hasSub = 0;
    if (!ReadAt(r, block + 6, &hasSub, 2)) return 0;
    uint8_t byte = 0;
    if (hasSub != 0) {
        int32_t subOffset = 0;
        if (!ReadAt(r, block + 8, &subOffset, 4)) return 0;
        if (!ReadAt(r, block + 8 + int64_t(subOffset) + 10, &byte, 1)) return 0;
    } else if (!ReadAt(r, block + 2, &byte, 1)) {
        return 0;
    }
    return (byte & 0x80) != 0 ? 1 : 0;
}

uint8_t SetRangeVisibility(HumanListLink** current, HumanListLink* end, uint8_t flag) {
    if (current == nullptr) return flag;
    int32_t listIndex = -2;  // the list the stretch lies in, taken from its first link
    while (*current != end && *current != nullptr) {
        HumanListLink* link = *current;
        const int32_t index = link->list_number();
        if (listIndex == -2) listIndex = index;
        if (index != listIndex || link->next == nullptr) {
            // A call moved this human to another list: its links lead there now, so the walk stops here
            // rather than run through a list it was not asked to walk.
            *current = end;
            break;
        }
        *current = link->next;  // before the call: the human may leave the list in it
        Human* owner = link->owner;
        if (owner == nullptr || IsVisibilityExempt(owner) != 0) continue;
        owner->SetHidden(flag);
    }
    return flag;
}
