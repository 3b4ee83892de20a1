/*
 * Reads the heat-action table in place through a bounds-checked view, and keeps a limited number
 * of heat-action archives loaded. ResourceManager creates the table file, FinishLoad waits for it
 * and resolves its names, and the entry lookups then go through an HActTableView, whose Follow
 * turns stored offsets into checked pointers. Archives are requested by number and held in a ring
 * ordered by age. When the cache is full, the oldest unpinned archive makes room.
 */
#include "src/hact/hact_table.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/path.h"
#include "engine/system/debug_output.h"
#include "src/file/file_hact.h"
#include "src/file/file_hact_archive.h"

// ---- Archive paths

void FormatHActArchivePath(char* buffer, size_t size, int32_t archiveNo) {
    if (buffer == nullptr || size == 0) return;
    std::snprintf(buffer, size, kHActArchiveFormat, archiveNo);
}

// No size is passed, so the buffer must hold at least vqd::kPathChars characters.
void FormatHActArchivePath(char* buffer, int32_t archiveNo) { FormatHActArchivePath(buffer, vqd::kPathChars, archiveNo); }

// ---- HActTableView

bool HActTableView::Inside(const void* p, uint64_t bytes) const {
    if (m_data == nullptr || p == nullptr) return false;
    const auto* b = static_cast<const uint8_t*>(p);
    if (b < m_data) return false;
    const uint64_t at = uint64_t(b - m_data);
    // Subtracting instead of adding keeps a huge byte count from wrapping past the check. With
    // m_size 100 and at 96, 4 bytes fit and 5 do not.
    return at <= m_size && bytes <= m_size - at;
}

const uint8_t* HActTableView::Follow(const int32_t* field, uint64_t bytes, bool aligned) const {
    // Offsets count from the field that stores them, and 0 means there is no target. A field at
    // byte 40 holding 24 leads to byte 64; holding -8 it leads to byte 32.
    if (!Inside(field, 4) || *field == 0) return nullptr;
    const int64_t at = int64_t(reinterpret_cast<const uint8_t*>(field) - m_data) + *field;
    if (at < 0 || at >= int64_t(m_size)) return nullptr;
    // This checks alignment from the start of the data only; Root refuses data whose own address
    // is not a multiple of 4.
    if (aligned && (at & 3) != 0) return nullptr;
    const uint8_t* target = m_data + at;
    return Inside(target, bytes) ? target : nullptr;
}

const HActTableRoot* HActTableView::Root() const {
    constexpr uint32_t kRootAt = 16;
    if (m_data == nullptr || m_size < kRootAt + sizeof(HActTableRoot)) return nullptr;
    if ((reinterpret_cast<uintptr_t>(m_data) & 3) != 0) return nullptr;
    return reinterpret_cast<const HActTableRoot*>(m_data + kRootAt);
}

uint32_t HActTableView::GetEntryCount() const {
    const HActTableRoot* root = Root();
    if (root == nullptr || root->entryCount == 0) return 0;
    // The whole array must fit: one that runs past the end counts as no entries, not as a
    // shortened list. GetEntry relies on this when it indexes from the first entry.
    if (Follow(&root->entries, uint64_t(root->entryCount) * sizeof(HActEntry), true) == nullptr) return 0;
    return root->entryCount;
}

const HActEntry* HActTableView::GetEntry(uint32_t index) const {
    if (index >= GetEntryCount()) return nullptr;
    const auto* first = reinterpret_cast<const HActEntry*>(Follow(&Root()->entries, sizeof(HActEntry), true));
    return first + index;
}

int32_t HActTableView::IndexOf(const HActEntry* entry) const {
    const uint32_t n = GetEntryCount();
    if (n == 0 || entry == nullptr) return -1;
    const HActEntry* first = GetEntry(0);
    if (entry < first || entry >= first + n) return -1;
    return int32_t(entry - first);
}

const char* HActTableView::Text(const int32_t* field) const {
    const uint8_t* t = Follow(field, 1, false);
    if (t == nullptr) return nullptr;
    // The search for the terminator stops at the end of the table, so text that is cut off there
    // gives null instead of being read beyond it.
    const size_t left = m_size - size_t(t - m_data);
    return std::memchr(t, 0, left) != nullptr ? reinterpret_cast<const char*>(t) : nullptr;
}

namespace {
namespace hact_table_view {

// A run the view checked (target non-null) with its count; no run and count 0 otherwise.
template <class T>
const T* Run(const uint8_t* target, uint32_t n, uint32_t* count) {
    *count = target != nullptr ? n : 0;
    return reinterpret_cast<const T*>(target);
}

}  // namespace hact_table_view
}  // namespace

const HActActorReq* HActTableView::GetActorReqs(const HActEntry* entry, uint32_t* count) const {
    *count = 0;
    // The entry itself must lie in the table before its fields are read. Too many actors refuses
    // the whole list, with count left at 0.
    if (!Inside(entry, sizeof(HActEntry)) || entry->actorReqCount > uint32_t(kHActMaxActors)) return nullptr;
    const uint64_t bytes = uint64_t(entry->actorReqCount) * sizeof(HActActorReq);
    return hact_table_view::Run<HActActorReq>(Follow(&entry->actorReqs, bytes, true), entry->actorReqCount, count);
}

const HActEffectDef* HActTableView::GetEffectDefs(const HActEntry* entry, uint32_t* count) const {
    *count = 0;
    if (!Inside(entry, sizeof(HActEntry))) return nullptr;
    // The product is taken in 64 bits so a large count cannot wrap to a small size and pass the
    // check in Follow.
    const uint64_t bytes = uint64_t(entry->effectDefCount) * sizeof(HActEffectDef);
    return hact_table_view::Run<HActEffectDef>(Follow(&entry->effectDefs, bytes, true), entry->effectDefCount, count);
}

const HActSituationCond* HActTableView::GetSituationConds(const HActEntry* entry, uint32_t* count) const {
    *count = 0;
    if (!Inside(entry, sizeof(HActEntry))) return nullptr;
    const uint64_t bytes = uint64_t(entry->situationCondCount) * sizeof(HActSituationCond);
    return hact_table_view::Run<HActSituationCond>(Follow(&entry->situationConds, bytes, true),
                                                   entry->situationCondCount, count);
}

const HActActorCond* HActTableView::GetActorConds(const HActActorReq* req, uint32_t* count) const {
    *count = 0;
    if (!Inside(req, sizeof(HActActorReq))) return nullptr;
    const uint64_t bytes = uint64_t(req->actorCondCount) * sizeof(HActActorCond);
    return hact_table_view::Run<HActActorCond>(Follow(&req->actorConds, bytes, true), req->actorCondCount, count);
}

// ---- HACT::ResourceManager

namespace HACT {

// The table may be null when allocation fails, which is why the other methods test it. Its data is
// not waited for until FinishLoad.
ResourceManager::ResourceManager(CActionHActManager* ownerArg) : owner(ownerArg) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    table = new (std::nothrow) CFileHActCsv(kHActTablePath, vqd::eHEAP_CATEGORY_INSTANCE);
    vqd::heap_pop_category();
}

ResourceManager::~ResourceManager() {
    ReleaseAllArchives();
    delete table;
    table = nullptr;
}

void ResourceManager::FinishLoad() {
    if (table == nullptr) return;
    table->WaitLoaded();
    if (table->data == nullptr) {
        vqd::debug_print("HACT::ResourceManager: the heat-action table \"%s\" did not load; no heat action can play\n",
                         kHActTablePath);
        return;
    }
    // Names are resolved once per data buffer: calling again with the same buffer does nothing,
    // while a different buffer is resolved anew.
    if (m_resolvedData != table->data) {
        table->ResolveNames();
        m_resolvedData = table->data;
    }
}

HActTableView ResourceManager::GetTableView() const {
    if (table == nullptr || table->data == nullptr) return {};
    return HActTableView(table->data, table->size);
}

const HActTableRoot* ResourceManager::GetTable() const { return GetTableView().Root(); }

const HActEntry* ResourceManager::GetEntry(int32_t index) const {
    const HActTableView view = GetTableView();
    if (view.GetEntryCount() == 0) return nullptr;
    // An index out of range falls back to entry 0, so a non-null result does not prove the index
    // was valid. With 10 entries, 12 gives entry 0, and so does -1, which becomes a very large
    // unsigned number.
    const uint32_t i = uint32_t(index) < view.GetEntryCount() ? uint32_t(index) : 0;
    return view.GetEntry(i);
}

int32_t ResourceManager::FindEntryIndex(const char* name, int32_t byNameOnly, int32_t kind) const {
    if (name == nullptr) return -1;
    const HActTableView view = GetTableView();
    const uint32_t n = view.GetEntryCount();
    for (uint32_t i = 0; i < n; ++i) {
        const HActEntry* e = view.GetEntry(i);
        // A non-zero byNameOnly leaves out kinds 0 to 3. The unsigned comparison keeps negative
        // kinds in the search.
        if (byNameOnly != 0 && uint32_t(e->kind) < 4) continue;
        if (kind != kHActAnyKind && e->kind != kind) continue;
        const char* entryName = view.Text(&e->name);
        // The first match in table order wins when names repeat; an entry without readable text is
        // passed over.
        if (entryName != nullptr && std::strcmp(entryName, name) == 0) return int32_t(i);
    }
    return -1;
}

const HActEntry* ResourceManager::FindEntry(const char* name, int32_t byNameOnly, int32_t kind) const {
    const int32_t i = FindEntryIndex(name, byNameOnly, kind);
    // Asks the view directly because GetEntry of this class would turn a failed search into entry
    // 0.
    return i >= 0 ? GetTableView().GetEntry(uint32_t(i)) : nullptr;
}

HActArchiveSlot* ResourceManager::GetSlotAt(int32_t i) const {
    if (i < 0 || i >= count) return nullptr;
    // Position 0 is the oldest slot, wherever it sits in the ring. In a ring of 8 cells with head
    // 6, position 3 would be cell 1.
    return ring[(head + i) % kHActCacheRing];
}

HActArchiveSlot* ResourceManager::FindSlot(int32_t archiveNo) const {
    for (int32_t i = 0; i < count; ++i) {
        HActArchiveSlot* s = GetSlotAt(i);
        if (s != nullptr && s->archiveNo == uint32_t(archiveNo)) return s;
    }
    return nullptr;
}

int32_t ResourceManager::IsArchiveLoaded(int32_t archiveNo) const {
    const HActArchiveSlot* s = FindSlot(archiveNo);
    // An archive still loading answers 0, just like one that was not requested.
    return s != nullptr && s->loader != nullptr && s->loader->IsLoaded() ? 1 : 0;
}

void ResourceManager::RequestArchive(int32_t archiveNo) {
    // A repeated request leaves the slot where it is, so age counts from the first request and not
    // from the last use.
    if (FindSlot(archiveNo) != nullptr) return;
    if (kHActCacheSlots - count < 1) {
        for (int32_t i = 0; i < count; ++i) {
            if (GetSlotAt(i)->pinned != 0) continue;
            ReleaseAt(i);
            // One free place is enough, and ReleaseAt has just changed count and the positions
            // this loop walks.
            break;
        }
    }
    // Still full here means no slot could be released. The request is dropped, and FindSlot will
    // not find this archive.
    if (count >= kHActCacheSlots) {
        vqd::debug_print("HACT::ResourceManager: every cached archive is pinned; archive %d not loaded\n", archiveNo);
        return;
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    vqd::bool_stack_push(1);
    auto* slot = new (std::nothrow) HActArchiveSlot;
    if (slot != nullptr) {
        slot->archiveNo = uint32_t(archiveNo);
        char path[vqd::kPathChars];
        FormatHActArchivePath(path, archiveNo);
        const size_t n = std::strlen(path);
        std::snprintf(path + n, sizeof path - n, ".par");
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0);
        slot->loader = new (std::nothrow) CFileHActTevArchive(path, vqd::eHEAP_CATEGORY_TEMP);
        vqd::heap_pop_category();
        // New slots join at the tail, which keeps the ring in order of request.
        ring[tail] = slot;
        tail = (tail + 1) % kHActCacheRing;
        ++count;
    }
    vqd::bool_stack_pop();
    vqd::heap_pop_category();
}

void ResourceManager::ReleaseAt(int32_t i) {
    if (i < 0 || i >= count) return;
    HActArchiveSlot* slot = GetSlotAt(i);
    if (slot->loader != nullptr) {
        // An unfinished load is cancelled and then waited for, so it has ended before its loader
        // is deleted. Releasing an archive can therefore block.
        if (!slot->loader->IsLoaded()) {
            slot->loader->CancelLoad();
            slot->loader->WaitLoaded();
        }
        delete slot->loader;
    }
    delete slot;
    // Close the gap by moving the shorter side.
    if (i < count - 1 - i) {
        // With 5 slots and i 1, only position 0 moves up before head advances. With i 3, the other
        // branch moves position 4 down and pulls tail back. Both keep the remaining slots in age
        // order.
        for (int32_t k = i; k > 0; --k) ring[(head + k) % kHActCacheRing] = ring[(head + k - 1) % kHActCacheRing];
        ring[head] = nullptr;
        head = (head + 1) % kHActCacheRing;
    } else {
        for (int32_t k = i; k < count - 1; ++k) ring[(head + k) % kHActCacheRing] = ring[(head + k + 1) % kHActCacheRing];
        // Adding the ring size first keeps the result from going negative when tail is 0.
        tail = (tail + kHActCacheRing - 1) % kHActCacheRing;
        ring[tail] = nullptr;
    }
    --count;
    if (count == 0) head = tail = 0;
}

// Pinning does not protect a slot here; only the eviction in RequestArchive looks at it.
void ResourceManager::ReleaseArchive(int32_t archiveNo) {
    for (int32_t i = 0; i < count; ++i) {
        if (GetSlotAt(i)->archiveNo == uint32_t(archiveNo)) {
            ReleaseAt(i);
            return;
        }
    }
}

void ResourceManager::ReleaseAllArchives() {
    while (count > 0) ReleaseAt(0);
}

}  // namespace HACT
