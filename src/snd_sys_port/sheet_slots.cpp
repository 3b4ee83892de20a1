/*
 * Turns a request for a sheet id into a counted hold on one of the shared slots. LoadSheet looks
 * the id up in the sheet table, then queues the request while deferral is on, joins a slot that
 * already has the sheet, or starts a load in a slot of the sheet's group or in one taken from the
 * free list. The release functions undo this: they count down a queued request first, and touch a
 * slot only when the id is not queued. Loads progress through StepSheetSlots, so callers poll the
 * readiness queries before they use a sheet. Slots reserved for groups below OTHER stay in the
 * active list between sheets, while OTHER slots are taken per load and handed back.
 */
#include "src/snd_sys_port/sheet_slots.h"

#include "engine/system/debug_output.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/snd_sys_port/cuesheet_file.h"
#include "src/snd_sys_port/cuesheet_port.h"
#include "src/snd_sys_port/sheet_table.h"

namespace snd_cue {

namespace {
namespace sheet_slots {

using snd_sys_port::cuesheet_port;

// Only the first s_queueCount entries are live. They are packed, hold each id once, and have a
// count of at least 1.
DeferredEntry s_queue[kDeferredQueueCapacity];
int32_t s_queueCount = 0;
int32_t s_deferring = 0;

int32_t FindQueued(uint32_t sheetId) {
    for (int32_t i = 0; i < s_queueCount; ++i)
        if (s_queue[i].sheetId == sheetId) return i;
    return -1;
}

// Counts a queued entry down; true when the id was queued.
bool CountDownQueued(uint32_t sheetId) {
    const int32_t i = FindQueued(sheetId);
    if (i < 0) return false;
    // The last hold closes the gap by shifting the later entries down, which keeps the order in
    // which the sheets were first requested for the replay.
    if (--s_queue[i].count == 0) {
        for (int32_t k = i + 1; k < s_queueCount; ++k) s_queue[k - 1] = s_queue[k];
        --s_queueCount;
    }
    return true;
}

// Matches in whatever state the slot is, so a cached or unloading sheet is found too;
// FindValidSlot is the strict test.
cuesheet_port* FindActive(uint32_t sheetId) {
    for (cuesheet_port* s = snd_sys_port::ActiveSlots().head; s != nullptr; s = s->m_next)
        if (s->m_sheetId == sheetId) return s;
    return nullptr;
}

// Takes the slot away from its group altogether. The release comes before the memory is freed, and
// the move to the free list comes last.
void Unreserve(cuesheet_port* s) {
    s->Release(1);
    s->FreeMemory();
    snd_sys_port::MoveToFree(s);
}

// Runs fn on every active slot the test picks (fn may move the slot to the free list).
template <typename Pick, typename Fn>
void ForActive(Pick pick, Fn fn) {
    cuesheet_port* s = snd_sys_port::ActiveSlots().head;
    while (s != nullptr) {
        // The successor is read before fn runs, because a move to the free list relinks s and its
        // m_next would then lead into the other list. fn may move s, but not the slot after it.
        cuesheet_port* next = s->m_next;
        if (pick(s)) fn(s);
        s = next;
    }
}

void Unload(cuesheet_port* s) {
    // Read up front, since FreeMemory resets the group. A slot of another group is released but
    // stays active, reserved for the next sheet of that group.
    const bool other = s->m_group == kSheetGroupOther;
    s->Release(1);
    if (!other) return;
    s->FreeMemory();
    snd_sys_port::MoveToFree(s);
}

}  // namespace sheet_slots
}  // namespace

// Tries the cheapest source first: the deferred queue, a slot already loaded or loading, a cached
// copy, an empty slot of the group, an evicted one, and last a fresh OTHER slot. A queued request
// returns 1 without writing out, as no slot has been chosen yet.
int32_t LoadSheet(uint32_t sheetId, uint32_t* out, int32_t deferredRead, int32_t kind9) {
    using snd_sys_port::cuesheet_port;
    const SheetRecord* record = sheetId != 0 ? FindSheetRecord(sheetId) : nullptr;
    if (record == nullptr) return 0;
    if (sheet_slots::s_deferring != 0 && sheetId != kSheetNeverDeferred) {
        const int32_t i = sheet_slots::FindQueued(sheetId);
        if (i >= 0) {
            // Repeated requests are counted, so that the replay takes as many holds as were asked
            // for.
            ++sheet_slots::s_queue[i].count;
            return 1;
        }
        if (sheet_slots::s_queueCount >= kDeferredQueueCapacity) {
            vqd::debug_print("snd_cue::LoadSheet: deferred queue full, sheet %u refused\n", sheetId);
            return 0;
        }
        sheet_slots::s_queue[sheet_slots::s_queueCount++] = {sheetId, 1};
        return 1;
    }
    // Joins a sheet that is loaded or on its way in. A cached one is skipped here because it needs
    // its state changed as well, which the group search below does.
    for (cuesheet_port* s = snd_sys_port::ActiveSlots().head; s != nullptr; s = s->m_next) {
        if (s->m_sheetId != sheetId) continue;
        if (s->m_state == snd_sys_port::kSlotValid || s->m_state == snd_sys_port::kSlotReq ||
            s->m_state == snd_sys_port::kSlotRead) {
            ++s->m_refCount;
            if (out != nullptr) *out = s->m_sheetHandle;
            return 1;
        }
    }
    const int32_t group = GetSheetGroup(sheetId);
    if (group == kSheetGroupNone) return 0;
    const char* name = GetSheetName(record);
    // Groups 1 to 26 work with slots reserved for them beforehand; OTHER goes straight to the free
    // list.
    if (group < kSheetGroupOther) {
        cuesheet_port* firstInval = nullptr;
        cuesheet_port* firstCache = nullptr;
        bool groupHasSlots = false;
        for (cuesheet_port* s = snd_sys_port::ActiveSlots().head; s != nullptr; s = s->m_next) {
            if (s->m_group != group) continue;
            groupHasSlots = true;
            // A cached copy becomes VALID again without a read. The empty slot is only remembered
            // during the walk, because a cached copy may still follow it in the list.
            if (s->m_state == snd_sys_port::kSlotCache && s->m_sheetId == sheetId) {
                s->m_state = snd_sys_port::kSlotValid;
                ++s->m_refCount;
                if (out != nullptr) *out = s->m_sheetHandle;
                return 1;
            }
            if (s->m_state == snd_sys_port::kSlotCache && firstCache == nullptr) firstCache = s;
            if (s->m_state == snd_sys_port::kSlotInval && firstInval == nullptr) firstInval = s;
        }
        if (firstInval != nullptr) {
            firstInval->Begin(sheetId, name, deferredRead);
            if (out != nullptr) *out = firstInval->m_sheetHandle;
            return 1;
        }
        // No empty slot is left, so the first cached sheet gives way and the load is tried again,
        // now with a deferred read whatever the caller passed. If the retry returns 0, the sheet
        // falls through to an OTHER slot.
        if (firstCache != nullptr) {
            ReleaseSlot(firstCache, 1, 1);
            if (LoadSheet(sheetId, out, 1, 0) != 0) return 1;
        } else if (groupHasSlots) {
            // A group whose slots are all in use refuses the sheet. Only a group with no active
            // slot at all may borrow an OTHER slot.
            return 0;
        }
    }
    cuesheet_port* s = ReserveSheetSlot(kSheetGroupOther, kind9 != 0 ? snd_sys_port::kSlotKindLoad9
                                                                      : snd_sys_port::kSlotKindLoad, 0);
    if (s == nullptr) return 0;
    s->Begin(sheetId, name, deferredRead);
    if (out != nullptr) *out = s->m_sheetHandle;
    return 1;
}

// The upper 16 bits of a cue id are the sheet id and the lower 16 the cue number: 0x00120005 is
// cue 5 of sheet 18.
int32_t LoadSheetOfCue(uint32_t cueId, uint32_t* out) { return LoadSheet(cueId >> 16, out, 1, 0); }
int32_t LoadSheetOfCueNow(uint32_t cueId, uint32_t* out) { return LoadSheet(cueId >> 16, out, 0, 0); }

void ReleaseSheet(uint32_t sheetId, int32_t force, int32_t drop) {
    if (Core().initialised == 0 || sheetId == 0) return;
    // A queued request is given back before any slot is looked at, and force and drop play no part
    // in it.
    if (sheet_slots::s_deferring != 0 && sheet_slots::CountDownQueued(sheetId)) return;
    if (snd_sys_port::cuesheet_port* s = sheet_slots::FindActive(sheetId)) ReleaseSlot(s, force, drop);
}

void ReleaseSheetOfCue(uint32_t cueId, int32_t drop) { ReleaseSheet(cueId >> 16, 0, drop); }

// Goes directly to Release(0), so unlike ReleaseSheet it does not itself free the memory of an
// OTHER slot or move it to the free list.
void DropSheet(uint32_t sheetId) {
    if (sheet_slots::s_deferring != 0 && sheet_slots::CountDownQueued(sheetId)) return;
    if (snd_sys_port::cuesheet_port* s = sheet_slots::FindActive(sheetId)) s->Release(0);
}

void ReleaseSlot(snd_sys_port::cuesheet_port* slot, int32_t force, int32_t drop) {
    if (slot == nullptr) return;
    const bool other = slot->m_group == kSheetGroupOther;
    // drop counts for OTHER slots only, where it implies force: the memory is freed below whatever
    // the remaining count, so no hold may be left.
    if (other && drop != 0) force = 1;
    slot->Release(force);
    if (other && (drop != 0 || slot->m_refCount == 0)) {
        slot->FreeMemory();
        snd_sys_port::MoveToFree(slot);
    }
}

snd_sys_port::cuesheet_port* ReserveSheetSlot(int32_t group, int32_t kind, uint32_t blockSize) {
    for (snd_sys_port::cuesheet_port* s = snd_sys_port::FreeSlots().head; s != nullptr; s = s->m_next) {
        // A slot can be in the free list before its unload has finished; it is passed over until
        // it is INVAL again.
        if (s->m_state != snd_sys_port::kSlotInval) continue;
        s->Setup(group, kind, blockSize);
        snd_sys_port::MoveToActive(s);
        return s;
    }
    return nullptr;
}

void UnreserveSlotsExceptKind(int32_t kind) {
    sheet_slots::ForActive([kind](snd_sys_port::cuesheet_port* s) { return s->m_kind != kind; },
                           sheet_slots::Unreserve);
}
void UnreserveSlotsOfKind(int32_t kind) {
    sheet_slots::ForActive([kind](snd_sys_port::cuesheet_port* s) { return s->m_kind == kind; },
                           sheet_slots::Unreserve);
}
void UnreserveAllSlots() {
    sheet_slots::ForActive([](snd_sys_port::cuesheet_port*) { return true; }, sheet_slots::Unreserve);
}
// Differs from UnreserveSlotsOfKind in that slots of groups below OTHER are emptied but keep their
// reservation.
void UnloadSheetsOfKind(int32_t kind) {
    sheet_slots::ForActive([kind](snd_sys_port::cuesheet_port* s) { return s->m_kind == kind; }, sheet_slots::Unload);
}
void UnloadSheetsOfGroup(int32_t group) {
    sheet_slots::ForActive([group](snd_sys_port::cuesheet_port* s) { return s->m_group == group; },
                           sheet_slots::Unload);
}
// Only releases: even OTHER slots keep their place in the active list.
void ForceReleaseGroup(int32_t group) {
    sheet_slots::ForActive([group](snd_sys_port::cuesheet_port* s) { return s->m_group == group; },
                           [](snd_sys_port::cuesheet_port* s) { s->Release(1); });
}

void SetDeferredLoading(int32_t flag) {
    if (sheet_slots::s_deferring == 0) {
        if (flag != 0) sheet_slots::s_deferring = 1;
        return;
    }
    if (flag != 0) return;
    // Deferral must be off before the replay, or LoadSheet would queue each request again. An
    // entry with count 3 calls LoadSheet three times: the first call starts or joins the load, and
    // the others normally add a hold to the same slot.
    sheet_slots::s_deferring = 0;
    DeferredEntry queued[kDeferredQueueCapacity];
    const int32_t count = sheet_slots::s_queueCount;
    for (int32_t i = 0; i < count; ++i) queued[i] = sheet_slots::s_queue[i];
    sheet_slots::s_queueCount = 0;
    for (int32_t i = 0; i < count; ++i)
        for (uint32_t k = 0; k < queued[i].count; ++k) LoadSheet(queued[i].sheetId, nullptr, 1, 0);
}

int32_t IsDeferredLoading() { return sheet_slots::s_deferring; }
int32_t GetDeferredCount() { return sheet_slots::s_queueCount; }
// Points at the live queue: only the first GetDeferredCount entries mean anything, and a release
// can shift them.
const DeferredEntry* GetDeferredEntries() { return sheet_slots::s_queue; }

void ResetDeferredQueue() {
    sheet_slots::s_queueCount = 0;
    sheet_slots::s_deferring = 0;
}

// Goes by index to reach the slots of both lists. It closes the files and resets the states, but
// leaves counts, memory and list membership alone.
void ResetSheetLoaders() {
    for (int32_t i = 0; i < snd_sys_port::kSheetSlotCount; ++i) {
        snd_sys_port::cuesheet_port* s = snd_sys_port::GetSlot(i);
        if (s->m_file != nullptr) s->m_file->Close();
        s->m_state = snd_sys_port::kSlotInval;
    }
}

void SuspendSheetSlots() {
    // The queued requests are dropped without a replay, yet the deferral flag keeps its value, so
    // later loads may still be queued.
    sheet_slots::s_queueCount = 0;
    sheet_slots::ForActive([](snd_sys_port::cuesheet_port* s) { return s->m_state == snd_sys_port::kSlotReq; },
                           [](snd_sys_port::cuesheet_port* s) { s->Release(1); });
    Core().slotsSuspended = 1;
}

// Free slots are stepped too, since one may still be unloading and cannot be reserved before it
// reaches INVAL. m_next is read after Step, so Step must not relink the slot.
void StepSheetSlots() {
    for (snd_sys_port::cuesheet_port* s = snd_sys_port::ActiveSlots().head; s != nullptr; s = s->m_next) s->Step();
    for (snd_sys_port::cuesheet_port* s = snd_sys_port::FreeSlots().head; s != nullptr; s = s->m_next) s->Step();
}

// An id that cannot be loaded, or any id while no table is installed, counts as ready, so a caller
// waiting for it is not held up forever.
int32_t IsSheetReady(uint32_t sheetId) {
    if (sheetId == 0 || sheetId == 0xFFFFFFFFu || GetSheetRecords() == nullptr || FindSheetRecord(sheetId) == nullptr)
        return 1;
    return FindValidSlot(sheetId) != nullptr ? 1 : 0;
}

int32_t IsCueReady(uint32_t cueId) { return IsSheetReady(cueId >> 16); }

int32_t IsSheetInSlots(uint32_t sheetId) { return sheet_slots::FindActive(sheetId) != nullptr ? 1 : 0; }
int32_t IsSheetQueued(uint32_t sheetId) { return sheet_slots::FindQueued(sheetId) >= 0 ? 1 : 0; }

int32_t IsSheetHeld(uint32_t sheetId) {
    if (IsSheetQueued(sheetId) != 0) return 1;
    for (const snd_sys_port::cuesheet_port* s = snd_sys_port::ActiveSlots().head; s != nullptr; s = s->m_next)
        if (s->m_sheetId == sheetId && (s->m_state == snd_sys_port::kSlotValid || s->m_state == snd_sys_port::kSlotReq ||
                                        s->m_state == snd_sys_port::kSlotRead))
            return 1;
    return 0;
}

snd_sys_port::cuesheet_port* FindValidSlot(uint32_t sheetId) {
    for (snd_sys_port::cuesheet_port* s = snd_sys_port::ActiveSlots().head; s != nullptr; s = s->m_next)
        if (s->m_sheetId == sheetId && s->m_state == snd_sys_port::kSlotValid) return s;
    return nullptr;
}

// Gives the cue's position in the sheet's list, not its number. It fails, leaving outIndex
// untouched, unless the sheet is VALID and lists the cue.
int32_t FindCueIndex(uint32_t cueId, uint32_t* outIndex) {
    const snd_sys_port::cuesheet_port* s = FindValidSlot(cueId >> 16);
    if (s == nullptr || s->m_cues == nullptr) return 0;
    for (uint32_t i = 0; i < s->m_cueCount; ++i)
        if (s->m_cues[i].cueNumber == (cueId & 0xFFFFu)) {
            if (outIndex != nullptr) *outIndex = i;
            return 1;
        }
    return 0;
}

}  // namespace snd_cue
