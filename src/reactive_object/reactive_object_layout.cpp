/*
 * Places objects in the world from a loaded layout file and tracks them until they are removed.
 * OnLoaded runs Parse, which checks the image and converts it in place, and then RequestKinds,
 * which asks for resources; ResourcesReady reports on those, and SpawnObjects turns groups of
 * records into objects. The created list marks records already placed, while ids and slotRecord
 * tie table slots to entity ids and records. Objects are looked up by id each time, so a vanished
 * one is noticed. Visibility jobs write into arrays the objects also point to, so they are waited
 * for before those arrays are replaced.
 */
#include "src/reactive_object/reactive_object_layout.h"

#include <cstring>

#include "src/action/act_arms_dispose.h"
#include "src/entity/entity_registry.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/reactive_body_data.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/scene/visibility_jobs.h"
#include "engine/system/job.h"

namespace {
namespace robj_layout {


constexpr int32_t kLayoutRequestMode = 1;
constexpr uint64_t kArrayAlign = 128;

// Testing pos first keeps size - pos from wrapping below zero, and no sum is formed that could
// overflow. With pos 90, 20 bytes and size 100, only 10 bytes remain and the answer is false.
bool Fits(uint64_t pos, uint64_t bytes, uint64_t size) { return pos <= size && bytes <= size - pos; }
// Rounds up to the next multiple of 128: 130 gives 256, and 128 stays 128. The mask works only
// while kArrayAlign is a power of two.
uint64_t Align128(uint64_t v) { return (v + kArrayAlign - 1) & ~(kArrayAlign - 1); }

void Swap64(uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

}  // namespace robj_layout
}  // namespace

CFileRObjLayout::~CFileRObjLayout() {
    FinishVisibilityJobs();  // they write into this loader's lists
    // Every object still alive goes, and every record's kind is released once.
    RemoveObjects(-1, 1);
    // RemoveObjects passes over objects held in a hand, so this second walk unlinks and deletes
    // those as well. None may keep pointers into the arrays that go with this loader.
    for (int32_t slot = 0; slot < int32_t(kRopbIdSlots); ++slot) {
        reactive_object* o = ObjectInSlot(uint32_t(slot));
        if (o != nullptr) {
            o->layoutSlots = ReactiveLayoutSlots{};
            o->layout_index = o->layout_group = -1;
            o->ClearLayoutVisibility();
            if (CActArmsDispose* arms = GetArmsDispose()) arms->DeleteEntity(o);
        }
        ids[size_t(slot)] = -1;
    }
    // Mirrors RequestKinds, which makes one request per record with a known kind. Three records of
    // the same kind mean three requests and so three releases.
    if (requested)
        for (int32_t kind : kinds)
            if (kind >= 0) ReleaseReactiveObjectKind(kind, robj_layout::kLayoutRequestMode, 0);
}

void CFileRObjLayout::StartVisibilityJobs() {
    ++visibilityJobStarts;
    // Only a version 3 file has bounds, so other files start no jobs. Each box takes 12 floats,
    // three rows of four.
    if (recordCount == 0 || fileBounds == nullptr || runBounds.size() < size_t(recordCount) * 12) return;
    FinishVisibilityJobs();  // a start without its wait: the lists are not written twice at once
    static constexpr float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    using Boxes = const float (*)[3][4];
    // One batch tests the boxes as stored in the file, the other the run-time copies; each writes
    // to its own result arrays, so they can run side by side.
    visibilityTickets[0] = CullBoxGroupJobs(fileVisibility, reinterpret_cast<int32_t*>(fileValues),
                                            reinterpret_cast<Boxes>(fileBounds), recordCount, kIdentity);
    visibilityTickets[1] = CullBoxGroupJobs(runVisibility.data(), reinterpret_cast<int32_t*>(runValues.data()),
                                            reinterpret_cast<Boxes>(runBounds.data()), recordCount, kIdentity);
}

void CFileRObjLayout::WaitVisibilityJobs() {
    ++visibilityJobWaits;
    FinishVisibilityJobs();
}

void CFileRObjLayout::FinishVisibilityJobs() {
    // Ticket 0 means that no batch is pending. Clearing each ticket after its wait makes a
    // repeated call harmless.
    for (uint32_t& ticket : visibilityTickets) {
        if (ticket != 0) vqd::job_wait_batch(ticket);
        ticket = 0;
    }
}

uint8_t CFileRObjLayout::VisibilityOf(uint32_t list, uint32_t record) const {
    // The file pointer is tested for list 1 too: Parse sets it to null for files without these
    // arrays but does not shrink the run-time vectors.
    if (record >= recordCount || fileVisibility == nullptr || record >= runVisibility.size()) return 0;
    return list == 0 ? fileVisibility[record] : runVisibility[record];
}

uint32_t CFileRObjLayout::VisibilityValueOf(uint32_t list, uint32_t record) const {
    if (record >= recordCount || fileValues == nullptr || record >= runValues.size()) return 0;
    return list == 0 ? fileValues[record] : runValues[record];
}

void CFileRObjLayout::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    if (Parse(buffer, size)) RequestKinds();
}

// Checks everything before changing a byte, so a rejected image stays as it was and the loader is
// left with no records. An accepted image is rewritten in place, its record offset included, and
// must not be parsed a second time.
bool CFileRObjLayout::Parse(void* image, uint32_t bytes) {
    using robj_layout::Fits;
    FinishVisibilityJobs();  // the jobs write into the lists being replaced
    recordCount = 0;
    records = nullptr;
    fileBounds = nullptr;
    fileVisibility = nullptr;
    fileValues = nullptr;
    groups.clear();
    auto* data = static_cast<uint8_t*>(image);
    if (data == nullptr || bytes < kRopbHeaderBytes || robj_data::Load32(data) != kRopbMagic) return false;
    const bool big = data[robj_data::kByteOrderFlag] != 0;
    auto word = [&](uint64_t pos) { return robj_data::Word(data + pos, big); };
    const uint32_t fileVersion = word(8);
    uint32_t n = 0;
    uint64_t recordOffset = kRopbHeaderBytes;
    std::vector<Group> fileGroups;
    if (fileVersion == kRopbVersion1) {
        // The first layout was only ever written big-endian.
        if (!big) return false;
        n = word(16);
        // Version 1 has no group table: its records follow the header and form one group with key
        // -1, which SpawnObjects places for any group asked for.
        fileGroups.push_back({-1, n, 0});
    } else if (fileVersion == kRopbVersion2 || fileVersion == kRopbVersion3) {
        const uint32_t g = word(16);
        n = word(20);
        recordOffset = word(24);
        if (!Fits(kRopbHeaderBytes, uint64_t(g) * kRopbGroupBytes, bytes)) return false;
        for (uint32_t i = 0; i < g; ++i) {
            const uint64_t at = kRopbHeaderBytes + uint64_t(i) * kRopbGroupBytes;
            const Group e{int32_t(word(at)), word(at + 4), word(at + 8)};
            // The sum is taken in 64 bits, because a first of 0xFFFFFFFF with a count of 2 would
            // wrap to 1 and pass. The key must be in range since key + 1 later indexes the asked
            // and made flags.
            if (!InRange(e.key) || uint64_t(e.first) + e.count > n) return false;
            fileGroups.push_back(e);
        }
    } else {
        return false;
    }
    // Records are used in place through a struct pointer, so their offset must be a multiple of
    // four.
    if ((recordOffset & 3) != 0 || !Fits(recordOffset, uint64_t(n) * kRopbRecordBytes, bytes)) return false;
    uint64_t boundsAt = 0, visibilityAt = 0, valuesAt = 0;
    if (fileVersion == kRopbVersion3) {
        // Three arrays follow the records, each starting on a 128-byte boundary. With three
        // records and visibilityAt at 256, the flags end at 259 and the values start at 384. The
        // offsets only grow, so checking the end of the last array covers the others.
        boundsAt = robj_layout::Align128(recordOffset + uint64_t(n) * kRopbRecordBytes);
        visibilityAt = robj_layout::Align128(boundsAt + uint64_t(n) * kRopbBoundsBytes);
        valuesAt = robj_layout::Align128(visibilityAt + n);
        if (!Fits(valuesAt, uint64_t(n) * 4, bytes)) return false;
    }
    // Accepted: bring the file to native order.
    if (big) {
        robj_data::SwapWords(data + 8, 6);
        if (fileVersion != kRopbVersion1) robj_data::SwapWords(data + kRopbHeaderBytes, uint64_t(fileGroups.size()) * 4);
        for (uint32_t i = 0; i < n; ++i) {
            uint8_t* r = data + recordOffset + uint64_t(i) * kRopbRecordBytes;
            // The key is swapped as two 64-bit halves, which moves the first character of each
            // half to its last byte. The reactive_object constructor relies on this when it looks
            // for a name's first letter in key[7].
            robj_layout::Swap64(r);
            robj_layout::Swap64(r + 8);
            robj_data::SwapWords(r + 16, 8);
        }
        if (fileVersion == kRopbVersion3) robj_data::SwapWords(data + boundsAt, uint64_t(n) * 12);
        data[robj_data::kByteOrderFlag] = 0;
    }
    // The record offset counts from its own word from now on.
    if (fileVersion != kRopbVersion1) robj_data::Store32(data + 24, uint32_t(recordOffset - 24));
    version = fileVersion;
    recordCount = n;
    records = reinterpret_cast<RopbRecord*>(data + recordOffset);
    groups = fileGroups;
    if (fileVersion == kRopbVersion3) {
        fileBounds = reinterpret_cast<const float*>(data + boundsAt);
        fileVisibility = data + visibilityAt;
        fileValues = reinterpret_cast<uint32_t*>(data + valuesAt);
    }
    kinds.assign(n, -1);
    created.assign(n, 0);
    if (n != 0 && fileVersion == kRopbVersion3) {
        // Objects placed from a version 3 file hold pointers into these vectors, so they must not
        // be resized while such objects are linked.
        runBounds.assign(size_t(n) * 12, 0.0f);
        runVisibility.assign(n, 0);
        runValues.assign(n, 0);
    }
    return true;
}

void CFileRObjLayout::RequestKinds() {
    timeOfDay = g_GameTimeOfDay;
    ready = true;
    for (uint32_t i = 0; i < recordCount; ++i) {
        // A negative index means no kind was found. Such a record makes no request, and neither
        // ResourcesReady nor the destructor counts it.
        kinds[i] = GetReactiveObjectKindIndexAt(records[i].key, timeOfDay);
        if (kinds[i] < 0) continue;
        if (RequestReactiveObjectKind(kinds[i], robj_layout::kLayoutRequestMode) == 3) ready = false;
    }
    requested = true;
}

bool CFileRObjLayout::ResourcesReady() {
    // Once true, the answer is kept and the statuses are not asked for again.
    if (ready || recordCount == 0) return true;
    for (uint32_t i = 0; i < recordCount; ++i)
        if (kinds[i] >= 0 && GetReactiveObjectStatus(kinds[i]) == 3) return false;
    ready = true;
    return true;
}

// Null covers a free slot, a missing entity manager, an id that no longer exists and an id that
// belongs to another sort of entity.
reactive_object* CFileRObjLayout::ObjectInSlot(uint32_t slot) const {
    if (slot >= kRopbIdSlots || ids[slot] == -1 || g_pEntityManager == nullptr) return nullptr;
    return dynamic_cast<reactive_object*>(g_pEntityManager->FindById(uint32_t(ids[slot])));
}

// Frees slots whose object has gone and marks their records as not placed, so the next
// SpawnObjects can make them again.
void CFileRObjLayout::Sweep() {
    for (uint32_t slot = 0; slot < kRopbIdSlots; ++slot)
        if (ids[slot] != -1 && ObjectInSlot(slot) == nullptr) {
            const int32_t record = slotRecord[slot];
            if (record >= 0 && uint32_t(record) < recordCount) created[size_t(record)] = 0;
            ids[slot] = -1;
            slotRecord[slot] = -1;
        }
}

// The sweep is done only when no slot is free at first sight; -1 after the second pass means every
// slot holds a living object.
int32_t CFileRObjLayout::FreeSlot() {
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t slot = 0; slot < kRopbIdSlots; ++slot)
            if (ids[slot] == -1) return int32_t(slot);
        if (pass == 0) Sweep();
    }
    return -1;
}

void CFileRObjLayout::ForgetObject(int32_t id) {
    if (id == -1) return;
    for (uint32_t slot = 0; slot < kRopbIdSlots; ++slot)
        if (ids[slot] == id) {
            const int32_t record = slotRecord[slot];
            if (record >= 0 && uint32_t(record) < recordCount) created[size_t(record)] = 0;
            ids[slot] = -1;
            slotRecord[slot] = -1;
        }
}

// Enters an object made elsewhere, such as the successor of a broken one. Only the table is
// written here: the object's own layoutSlots are not touched. A record out of range is stored as
// -1, and a full table changes nothing for the new object.
bool CFileRObjLayout::AddObject(int32_t id, int32_t record) {
    if (id == -1) return false;
    const int32_t slot = FreeSlot();
    if (slot < 0) return false;
    const bool ofRecord = record >= 0 && uint32_t(record) < recordCount;
    if (ofRecord) {
        // The broken object keeps its slot (its group still reaches it until it is deleted) but gives up
        // the record, so that its going does not free the record its successor now holds.
        for (uint32_t other = 0; other < kRopbIdSlots; ++other)
            if (slotRecord[other] == record) slotRecord[other] = -1;
        // Must follow FreeSlot, whose sweep may clear this very mark when the record's former
        // object has already gone.
        created[size_t(record)] = 1;
    }
    ids[size_t(slot)] = id;
    slotRecord[size_t(slot)] = ofRecord ? record : -1;
    return true;
}

void CFileRObjLayout::CreateRecord(uint32_t record, int32_t mode, int32_t groupKey) {
    CActArmsDispose* arms = GetArmsDispose();
    // The mark keeps a record from being placed twice when its group is asked for again.
    if (arms == nullptr || created[record] != 0) return;
    const RopbRecord& r = records[record];
    const EntityVec4 position{r.position[0], r.position[1], r.position[2], 1.0f};
    // Id 0 asks for a fresh id; an id already taken gets a fresh one from the spawn.
    uint32_t id = r.id == 0 ? kEntityNoId : r.id;
    reactive_object* o = arms->SpawnObjectAt(r.key, position, r.rotation, mode, 1, 0, &id);
    if (o == nullptr) return;
    created[record] = 1;
    o->state2 |= kObj2FromRecord;
    // The object knows its record and group itself: the static collision and the break read them there.
    o->layout_index = int32_t(record);
    o->layout_group = groupKey;
    o->RefreshRestrictFlag();
    // SetHold reaches only objects that exist when it is called, so later ones take the hold here.
    if (hold) o->state |= kRopbStatePinned;
    // A full table leaves the object in the world without a slot, and then without any link to this
    // loader or its arrays, which may go before the object does.
    const int32_t slot = FreeSlot();
    if (slot < 0) return;
    // The id is read back from the object, because it can differ from the one in the record.
    ids[size_t(slot)] = int32_t(o->GetId());
    slotRecord[size_t(slot)] = int32_t(record);
    ReactiveLayoutSlots slots;
    slots.layout = this;
    slots.record = int32_t(record);
    slots.group = groupKey;
    if (version == kRopbVersion3) {
        slots.fileVisibility = fileVisibility + record;
        slots.fileValue = fileValues + record;
        // Twelve floats per record, so the box of record 2 begins at float 24.
        slots.fileBounds = fileBounds + size_t(record) * 12;
        slots.visibility = &runVisibility[record];
        slots.value = &runValues[record];
        slots.bounds = &runBounds[size_t(record) * 12];
    }
    o->layoutSlots = slots;
    if (version == kRopbVersion3) {
        // The record's file slots and the run-time copies that the visibility jobs fill.
        void* const visibility[6] = {const_cast<uint8_t*>(slots.fileVisibility), const_cast<uint32_t*>(slots.fileValue),
                                     const_cast<float*>(slots.fileBounds),       slots.visibility,
                                     slots.value,                                slots.bounds};
        o->SetLayoutVisibility(visibility);
    }
}

void CFileRObjLayout::SpawnObjects(int32_t mode, int32_t group) {
    if (recordCount == 0 || !InRange(group)) return;
    // Done first so that records whose objects have vanished are placed again by this call.
    Sweep();
    asked[size_t(group + 1)] = true;
    // A file whose only group has key -1 places every record for any group asked for.
    const bool everyGroup = groups.size() == 1 && groups[0].key == -1;
    for (const Group& g : groups) {
        if (!everyGroup && g.key != group) continue;
        // The object gets the group's own key, not the one asked for: in a file with a single -1
        // group, asking for group 4 gives objects of group -1.
        for (uint32_t i = 0; i < g.count; ++i) CreateRecord(g.first + i, mode, g.key);
        made[size_t(group + 1)] = true;
    }
}

void CFileRObjLayout::RemoveObjects(int32_t group, int32_t clear) {
    if (recordCount == 0) return;
    CActArmsDispose* arms = GetArmsDispose();
    for (uint32_t slot = 0; slot < kRopbIdSlots; ++slot) {
        if (ids[slot] == -1) continue;
        reactive_object* o = ObjectInSlot(slot);
        const int32_t record = slotRecord[slot];
        if (o == nullptr) {
            if (record >= 0) created[size_t(record)] = 0;
            ids[slot] = -1;
            slotRecord[slot] = -1;
            continue;
        }
        // Here -1 means all groups, whereas SpawnObjects takes it as a key. Objects carrying group
        // -1 are therefore removed only by a call with -1.
        if (group != -1 && o->layoutSlots.group != group) continue;
        // An object in a hand stays with its holder.
        if ((o->state & kRopbStateHeld) != 0 && o->HolderFighterSlot() != -1) continue;
        // The links are cut before the delete, so the object handed over no longer points into
        // this loader's arrays.
        o->layoutSlots = ReactiveLayoutSlots{};
        o->layout_index = o->layout_group = -1;
        o->ClearLayoutVisibility();
        if (arms != nullptr) arms->DeleteEntity(o);
        if (record >= 0) created[size_t(record)] = 0;
        ids[slot] = -1;
        slotRecord[slot] = -1;
    }
    if (group == -1 || clear != 0) {
        asked.reset();
        made.reset();
    }
}

template <typename Fn>
void CFileRObjLayout::ForEachObject(Fn fn) {
    for (uint32_t slot = 0; slot < kRopbIdSlots; ++slot)
        if (reactive_object* o = ObjectInSlot(slot)) fn(o);
}

void CFileRObjLayout::HideObjects() {
    objectsHidden = 1;
    ForEachObject([](reactive_object* o) { o->Deactivate(); });
}

void CFileRObjLayout::ShowObjects() {
    objectsHidden = 0;
    ForEachObject([](reactive_object* o) { o->Reactivate(); });
}

void CFileRObjLayout::HideGroup(int32_t group) {
    // Works on single groups and leaves objectsHidden alone, since that flag speaks for the whole
    // layout.
    ForEachObject([group](reactive_object* o) {
        if (group == -1 || o->layoutSlots.group == group) o->Deactivate();
    });
}

void CFileRObjLayout::ShowGroup(int32_t group) {
    ForEachObject([group](reactive_object* o) {
        if (group == -1 || o->layoutSlots.group == group) o->Reactivate();
    });
}

void CFileRObjLayout::HideDrawing() {
    drawingHidden = 1;
    // ShowDrawing passes 1 where this passes 0; the two values must stay opposite.
    ForEachObject([](reactive_object* o) { o->SetHidden(0); });
}

void CFileRObjLayout::ShowDrawing() {
    drawingHidden = 0;
    ForEachObject([](reactive_object* o) { o->SetHidden(1); });
}

void CFileRObjLayout::SetHold(bool on) {
    hold = on;
    ForEachObject([on](reactive_object* o) {
        // Switching off clears the bit on every object in the table, whatever had set it.
        if (on) o->state |= kRopbStatePinned;
        else o->state &= ~kRopbStatePinned;
    });
}

// Counts objects that have a slot; one placed while the table was full is not included. Slots of
// vanished objects are skipped but not freed.
uint32_t CFileRObjLayout::LiveObjectCount() const {
    uint32_t n = 0;
    for (uint32_t slot = 0; slot < kRopbIdSlots; ++slot)
        if (ObjectInSlot(slot) != nullptr) ++n;
    return n;
}
