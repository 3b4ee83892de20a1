// The 48 sheet slots: each holds one loaded cue sheet with a reference count, moves through its load and
// unload states once a frame, and sits in either the active or the free list.
#pragma once

#include <cstdint>

#include "platform/sound/kit.h"

class snd_sys_cuesheet_file_vosk;

namespace snd_sys_port {

constexpr int32_t kSheetSlotCount = 48;
constexpr int32_t kSlotNameSize = 260;
constexpr uint32_t kSlotOwnBlock = 0x1;     // the data block was allocated by the slot when the read finished
constexpr uint32_t kSlotBlockSlack = 10240;  // bytes added to a block the slot allocates itself
constexpr int32_t kSlotKindLoad = 8;         // slots taken by snd_cue::LoadSheet
constexpr int32_t kSlotKindLoad9 = 9;
constexpr int32_t kSlotKindReset = 10;

enum SlotState : int32_t {
    kSlotInval = 0,
    kSlotValid = 1,
    kSlotReq = 2,
    kSlotRead = 3,
    kSlotCache = 4,
    kSlotUnld = 5,
};
// "INVAL", "VALID", "REQ", "READ ", "CACHE", "UNLD ".
const char* GetSlotStateName(int32_t state);

// One entry of a loaded sheet's cue list.
struct CueEntry {
    uint32_t cueNumber;
};

class cuesheet_port {
public:
    uint32_t m_sheetId = 0xFFFFFFFFu;
    CueEntry* m_cues = nullptr;
    uint32_t m_cueCount = 0;  // every cue of the sheet
    uint8_t m_slotIndex = 0;
    uint8_t m_flags = 0;
    int32_t m_refCount = 0;
    int32_t m_state = kSlotInval;
    int32_t m_group = 0;
    int32_t m_kind = kSlotKindReset;
    uint32_t m_blockCapacity = 0;
    uint32_t m_dataSize = 0;
    void* m_data = nullptr;
    void* m_kitWork = nullptr;
    plat::sound::cue_sheet* m_acb = nullptr;
    uint32_t m_sheetHandle = 0;
    snd_sys_cuesheet_file_vosk* m_file = nullptr;
    char m_name[kSlotNameSize] = {};

    // List links (the slot is in exactly one of the two lists).
    cuesheet_port* m_prev = nullptr;
    cuesheet_port* m_next = nullptr;
    bool m_active = false;

    // Reserves the slot for a group and kind, with a data block of blockSize bytes (none for 0).
    void Setup(int32_t group, int32_t kind, uint32_t blockSize);
    void Begin(uint32_t sheetId, const char* name, int32_t deferredRead);
    void IssueRead();
    void Step();
    void LoadAcb();
    void Release(int32_t force);
    // Frees the data block and the kit work block (after any read into the block has ended); group 0,
    // kind 10.
    void FreeMemory();
};

struct SlotList {
    cuesheet_port* head = nullptr;
    cuesheet_port* tail = nullptr;
    int32_t count = 0;
    void PushBack(cuesheet_port* slot);
    void Remove(cuesheet_port* slot);
};

cuesheet_port* GetSlot(int32_t index);
SlotList& ActiveSlots();
SlotList& FreeSlots();
// The 48 slots back in their initial state, all free in index order (keeps their file objects).
void BuildSlots();
void MoveToActive(cuesheet_port* slot);
void MoveToFree(cuesheet_port* slot);

}  // namespace snd_sys_port
