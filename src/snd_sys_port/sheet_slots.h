// Loading and releasing cue sheets by sheet id: reference-counted sheet slots reserved per group, the
// deferred load queue, bulk releases and readiness queries.
#pragma once

#include <cstdint>

namespace snd_sys_port {
class cuesheet_port;
}

namespace snd_cue {

constexpr int32_t kDeferredQueueCapacity = 128;
constexpr uint32_t kSheetNeverDeferred = 2;

struct DeferredEntry {
    uint32_t sheetId;
    uint32_t count;
};

// 1 on success or when queued, 0 otherwise; out (when given) receives the sheet handle.
int32_t LoadSheet(uint32_t sheetId, uint32_t* out, int32_t deferredRead, int32_t kind9);
int32_t LoadSheetOfCue(uint32_t cueId, uint32_t* out);
int32_t LoadSheetOfCueNow(uint32_t cueId, uint32_t* out);
void ReleaseSheet(uint32_t sheetId, int32_t force, int32_t drop);
void ReleaseSheetOfCue(uint32_t cueId, int32_t drop);
void DropSheet(uint32_t sheetId);
void ReleaseSlot(snd_sys_port::cuesheet_port* slot, int32_t force, int32_t drop);
snd_sys_port::cuesheet_port* ReserveSheetSlot(int32_t group, int32_t kind, uint32_t blockSize);

void UnreserveSlotsExceptKind(int32_t kind);
void UnreserveSlotsOfKind(int32_t kind);
void UnreserveAllSlots();
void UnloadSheetsOfKind(int32_t kind);
void UnloadSheetsOfGroup(int32_t group);
void ForceReleaseGroup(int32_t group);

void SetDeferredLoading(int32_t flag);
int32_t IsDeferredLoading();
int32_t GetDeferredCount();
const DeferredEntry* GetDeferredEntries();
// Empties the queue (its count only) and turns deferral off.
void ResetDeferredQueue();
void ResetSheetLoaders();
// Force-releases every active slot still waiting to read (REQ), empties the queue and stops every slot
// from stepping.
void SuspendSheetSlots();
// The per-frame step of every active slot, then of every free one.
void StepSheetSlots();

int32_t IsSheetReady(uint32_t sheetId);
int32_t IsCueReady(uint32_t cueId);
// The same test under the name the chase sections use: whether the sheet of a cue can be played from.
inline int32_t IsSheetOfCueReady(uint32_t cueId) { return IsCueReady(cueId); }
int32_t IsSheetInSlots(uint32_t sheetId);
int32_t IsSheetQueued(uint32_t sheetId);
// Whether a holder still has the sheet: loaded, on its way in, or waiting in the deferred queue (a sheet
// only kept in the cache or being unloaded is held by no one).
int32_t IsSheetHeld(uint32_t sheetId);
int32_t FindCueIndex(uint32_t cueId, uint32_t* outIndex);
// The active slot holding the sheet in state VALID, or null.
snd_sys_port::cuesheet_port* FindValidSlot(uint32_t sheetId);

}  // namespace snd_cue
