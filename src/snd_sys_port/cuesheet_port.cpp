/*
 * Manages the sheet slots, which load cue sheets from disk and hand them to the sound kit. Setup
 * prepares a slot's memory, Begin names the sheet and gives it a handle, and Step, called every
 * frame, carries the slot from request through reading to valid. Release counts references down
 * and then either caches the sheet or unloads it, which Step completes once the file object is no
 * longer busy. The slots share an active and a free list, and BuildSlots must run before these are
 * used.
 */
#include "src/snd_sys_port/cuesheet_port.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/snd_sys_adx2/sound_core.h"
#include "src/snd_sys_cue/voice.h"
#include "src/snd_sys_port/cuesheet_file.h"
#include "src/snd_sys_port/sheet_table.h"

namespace snd_sys_port {

namespace {
namespace cuesheet_slot {

constexpr const char* kSource = "cuesheet_port.cpp";
constexpr const char* kStateNames[6] = {"INVAL", "VALID", "REQ", "READ ", "CACHE", "UNLD "};

cuesheet_port s_slots[kSheetSlotCount];
SlotList s_active;
SlotList s_free;

void* AllocSound(size_t bytes, int line) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_SOUND, 0);
    void* block = vqd::heap_alloc_tagged_alt(bytes, kSource, line);
    vqd::heap_pop_category();
    return block;
}

}  // namespace cuesheet_slot
}  // namespace

const char* GetSlotStateName(int32_t state) {
    return state >= 0 && state < 6 ? cuesheet_slot::kStateNames[state] : "?????";
}

void SlotList::PushBack(cuesheet_port* slot) {
    slot->m_prev = tail;
    slot->m_next = nullptr;
    if (tail != nullptr)
        tail->m_next = slot;
    else
        head = slot;
    tail = slot;
    ++count;
}

void SlotList::Remove(cuesheet_port* slot) {
    if (slot->m_prev != nullptr)
        slot->m_prev->m_next = slot->m_next;
    else
        head = slot->m_next;
    if (slot->m_next != nullptr)
        slot->m_next->m_prev = slot->m_prev;
    else
        tail = slot->m_prev;
    slot->m_prev = slot->m_next = nullptr;
    --count;
}

cuesheet_port* GetSlot(int32_t index) {
    return index >= 0 && index < kSheetSlotCount ? &cuesheet_slot::s_slots[index] : nullptr;
}
SlotList& ActiveSlots() { return cuesheet_slot::s_active; }
SlotList& FreeSlots() { return cuesheet_slot::s_free; }

void BuildSlots() {
    cuesheet_slot::s_active = SlotList{};
    cuesheet_slot::s_free = SlotList{};
    for (int32_t i = 0; i < kSheetSlotCount; ++i) {
        cuesheet_port& s = cuesheet_slot::s_slots[i];
        // The file object is carried across the reset, while the other fields return to their
        // defaults.
        snd_sys_cuesheet_file_vosk* file = s.m_file;
        s = cuesheet_port{};
        s.m_file = file;
        s.m_slotIndex = static_cast<uint8_t>(i);
        cuesheet_slot::s_free.PushBack(&s);
    }
}

void MoveToActive(cuesheet_port* slot) {
    // m_active tells which list holds the slot, so a second call cannot unlink it from the wrong
    // one.
    if (slot->m_active) return;
    cuesheet_slot::s_free.Remove(slot);
    cuesheet_slot::s_active.PushBack(slot);
    slot->m_active = true;
}

void MoveToFree(cuesheet_port* slot) {
    if (!slot->m_active) return;
    cuesheet_slot::s_active.Remove(slot);
    cuesheet_slot::s_free.PushBack(slot);
    slot->m_active = false;
}

void cuesheet_port::Setup(int32_t group, int32_t kind, uint32_t blockSize) {
    // FreeMemory also resets m_group and m_kind, so it has to run before they are assigned.
    if (m_data != nullptr) FreeMemory();
    m_group = group;
    m_kind = kind;
    if (blockSize != 0) {
        // When no block is wanted or this allocation fails, m_data stays null and IssueRead lets
        // the file object use a buffer of its own.
        m_data = cuesheet_slot::AllocSound(blockSize, __LINE__);
        m_blockCapacity = m_data != nullptr ? blockSize : 0;
    }
}

void cuesheet_port::Begin(uint32_t sheetId, const char* name, int32_t deferredRead) {
    m_sheetId = sheetId;
    m_flags = 0;
    m_refCount = 1;
    std::snprintf(m_name, sizeof m_name, "%s", name != nullptr ? name : "");
    // The serial fills the top byte, the group the next one, and the slot index the bottom: serial
    // 5, group 2 and slot 7 give 0x05020007. Users find the slot through the low byte, while the
    // serial sets apart successive sheets in one slot.
    m_sheetHandle = snd_cue::TakeSerial() << 24 | (static_cast<uint32_t>(m_group) & 0xFFu) << 16 | m_slotIndex;
    if (deferredRead != 0)
        m_state = kSlotReq;
    else
        IssueRead();
}

void cuesheet_port::IssueRead() {
    if (m_file == nullptr) {
        m_state = kSlotInval;
        return;
    }
    // A read left from the slot's previous sheet ends before the new one starts.
    if (m_file->GetState() != kCueSheetFileIdle) m_file->Release();
    // The folder and the extension take 15 characters, which the 16 spare ones cover.
    char path[kSlotNameSize + 16];
    std::snprintf(path, sizeof path, "data/snda2/%s.acb", m_name);
    if (m_data != nullptr) {
        m_file->Load(path, m_data, m_blockCapacity);
        m_flags &= static_cast<uint8_t>(~kSlotOwnBlock);
    } else {
        m_file->Load(path, nullptr, 0);
        // Tells Step that the data sits in the file object's buffer and must be copied out.
        m_flags |= kSlotOwnBlock;
    }
    m_state = kSlotRead;
}

void cuesheet_port::Step() {
    // While slots are suspended no state advances, so requests and unloads wait as well.
    if (snd_cue::Core().slotsSuspended != 0) return;
    if (m_file != nullptr) m_file->Update();
    switch (m_state) {
        case kSlotReq: IssueRead(); break;
        case kSlotRead: {
            if (m_file == nullptr || m_file->GetState() != kCueSheetFileLoaded) break;
            const uint32_t size = m_file->GetSize();
            if (m_flags & kSlotOwnBlock) {
                const uint64_t capacity = uint64_t(size) + kSlotBlockSlack;
                void* block = cuesheet_slot::AllocSound(static_cast<size_t>(capacity), __LINE__);
                if (block == nullptr) break;  // tried again next frame
                // GetData points into the read, so the copy must be finished before the file
                // object is released below.
                if (size != 0) std::memcpy(block, m_file->GetData(), size);
                vqd::heap_free(m_data);
                m_data = block;
                m_blockCapacity = static_cast<uint32_t>(capacity);
                m_file->Release();
            }
            m_dataSize = size;
            LoadAcb();
            break;
        }
        case kSlotUnld: {
            // A file object that finished its read (loaded into the slot's own block), or that is no longer
            // busy because its read failed, counts as done too: nothing can leave the slot unloading for ever.
            const uint32_t fs = m_file != nullptr ? m_file->GetState() : kCueSheetFileIdle;
            if (fs == kCueSheetFileIdle || fs == kCueSheetFileCancelled || fs == kCueSheetFileLoaded ||
                !m_file->IsBusy()) {
                if (m_file != nullptr) m_file->Release();
                m_state = kSlotInval;
            }
            break;
        }
        default: break;
    }
}

// The state becomes valid only after the kit has accepted the sheet; on an earlier return it is
// unchanged and the work block is not kept.
void cuesheet_port::LoadAcb() {
    const int32_t size = plat::sound::cue_sheet_work_size(m_data, static_cast<int32_t>(m_dataSize));
    if (size <= 0) return;
    void* work = cuesheet_slot::AllocSound(static_cast<size_t>(size), __LINE__);
    if (work == nullptr) return;
    plat::sound::cue_sheet* acb = plat::sound::load_cue_sheet(m_data, static_cast<int32_t>(m_dataSize), work, size);
    if (acb == nullptr) {
        vqd::heap_free(work);
        return;
    }
    m_kitWork = work;
    m_acb = acb;
    m_state = kSlotValid;
    const int32_t count = plat::sound::cue_sheet_cue_count(acb);
    m_cueCount = 0;
    m_cues = count > 0 ? static_cast<CueEntry*>(cuesheet_slot::AllocSound(sizeof(CueEntry) * size_t(count), __LINE__))
                       : nullptr;
    // The sheet stays valid without a cue table. m_cueCount is then 0, and it is raised only after
    // the entries are filled, so it never promises entries that are not there.
    if (m_cues == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        plat::sound::cue_sheet_cue_id(acb, i, &id);
        m_cues[i].cueNumber = id;
    }
    m_cueCount = static_cast<uint32_t>(count);
}

// Without force, only the last reference has an effect beyond the count. With force the sheet is
// unloaded whatever the count, and a cached sheet, whose count is already 0, is accepted too.
void cuesheet_port::Release(int32_t force) {
    if (m_state == kSlotInval || (m_refCount == 0 && force == 0)) return;
    --m_refCount;
    if (m_refCount != 0) {
        if (force == 0) return;
    } else if (m_state == kSlotReq) {
        // The read never started.
        m_sheetId = 0;
        if (m_file != nullptr && m_file->IsBusy()) {
            m_file->Cancel();
            m_state = kSlotUnld;
        } else {
            if (m_file != nullptr) m_file->Release();
            m_state = kSlotInval;
        }
        Step();
        return;
    }
    // The voices' players must be gone before the sheet they play from is released, and a sheet
    // that is only cached loses its voices too.
    snd_sys_cue::ReleaseVoicesOfSheet(m_sheetHandle);
    // Forced calls can arrive here with references left, or with a count decremented from 0, so it
    // is set outright.
    m_refCount = 0;
    const bool busy = m_file != nullptr && m_file->IsBusy();
    // Only a sheet that loaded stays cached for a later load into its group.
    if (force == 0 && !busy && m_group != snd_cue::kSheetGroupOther && m_state == kSlotValid) {
        m_state = kSlotCache;
        return;
    }
    if (busy) m_file->Cancel();
    m_state = kSlotUnld;
    // If no read is running and slots are not suspended, this Step already makes the slot invalid;
    // otherwise a later one does. m_data is kept, so the next IssueRead can read into it.
    Step();
    if (m_acb != nullptr) plat::sound::release_cue_sheet(m_acb);
    m_acb = nullptr;
    vqd::heap_free(m_kitWork);
    m_kitWork = nullptr;
    vqd::heap_free(m_cues);
    m_cues = nullptr;
    m_cueCount = 0;
    m_sheetId = 0;
}

void cuesheet_port::FreeMemory() {
    // A read still running writes into the data block: it is cancelled and waited for first.
    if (m_file != nullptr && m_file->GetState() != kCueSheetFileIdle) {
        m_file->Release();
        if (m_state == kSlotUnld) m_state = kSlotInval;
    }
    // The kit's sheet goes first, because it was built from both the work block and m_data, which
    // are freed after it.
    if (m_acb != nullptr) plat::sound::release_cue_sheet(m_acb);
    m_acb = nullptr;
    vqd::heap_free(m_kitWork);
    m_kitWork = nullptr;
    vqd::heap_free(m_cues);
    m_cues = nullptr;
    m_cueCount = 0;
    vqd::heap_free(m_data);
    m_data = nullptr;
    m_blockCapacity = 0;
    m_dataSize = 0;
    m_group = 0;
    m_kind = kSlotKindReset;
}

}  // namespace snd_sys_port
