/*
 * Owns the ribbons in a fixed array of slots and takes each from creation through growth and
 * fading to deletion. The create calls settle a style, request its textures through MakeSetup, and
 * either revive a ribbon or take a slot and let Place build one; the slot number is the caller's
 * handle, -1 meaning none. Callers then feed points through AddPoints and switch flags, which
 * PostUpdate acts on. Every stored ribbon is deleted through Destroy, which keeps liveCount in
 * step with the slots. AddPoints and PostUpdate can both free a slot, so a handle may outlive its
 * ribbon.
 */
#include "src/effect/track_manager.h"

#include <cctype>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_file_manager.h"
#include "src/fighter/fighter.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_pass.h"

namespace track_manager {

constexpr float kReviveFrames = 2.0f;

// A row's column is inside the row's table (100 or 16 columns).
bool HasColumn(int32_t row, uint8_t column) { return column < EffectFileRowColumns(row); }

}  // namespace track_manager

using namespace track_manager;

CActTrackManager::CActTrackManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // Marks every list entry as empty; TouchTextures finds the end of a list by this value.
    std::memset(textureLists, kTrackNoColumn, sizeof textureLists);
}

CActTrackManager::~CActTrackManager() {
    KillAllTracks();
    if (CEffectFileManager* files = GetEffectFileManager())
        for (int32_t row = 0; row < kTrackTextureRows; ++row) files->ReleaseRow(row);
    std::memset(textureLists, kTrackNoColumn, sizeof textureLists);
}

uint32_t CActTrackManager::Query(uint32_t*) { return 1; }

void CActTrackManager::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, kTrackPassMask, 1);
}

bool CActTrackManager::UsesFirstTextureSet(int32_t fighterSlot) {
    // Slots from 32 up take the first set without a fighter lookup. Below that, an empty slot
    // gives the second set.
    if (fighterSlot >= 32) return true;
    const Fighter* f = GetFighterBySlot(fighterSlot);
    return f != nullptr && (f->kind == 1 || f->kind == 3);
}

// Keeps each row's columns in order of use, the oldest first, and releases the oldest when a new
// column finds the list full. With 5, 7, 9 listed, touching 5 gives 7, 9, 5.
void CActTrackManager::TouchTextures(int32_t row, uint8_t column) {
    if (row < 0 || row >= kTrackTextureRows) return;
    CEffectFileManager* files = GetEffectFileManager();
    // Columns the file manager keeps stay out of the list, so they take up no place and are not
    // released from here.
    if (files != nullptr && files->IsKept(row, column)) return;
    uint8_t* list = textureLists[row];
    int32_t used = 0;
    while (used < kTrackResidentColumns && list[used] != kTrackNoColumn) ++used;
    if (used > 0 && list[used - 1] == column) return;
    for (int32_t i = 0; i < used; ++i) {
        if (list[i] != column) continue;
        std::memmove(list + i, list + i + 1, size_t(used - 1 - i));
        list[used - 1] = column;
        return;
    }
    if (used < kTrackResidentColumns) {
        list[used] = column;
        return;
    }
    if (files != nullptr) files->Release(row, list[0]);
    std::memmove(list, list + 1, kTrackResidentColumns - 1);
    list[kTrackResidentColumns - 1] = column;
}

void CActTrackManager::RequestTextures(const TrackParam& p, bool firstSet) {
    // This bit also skips the refraction textures of columnB, not just those of columnA.
    if ((p.columnA & 0x80) != 0) return;
    CEffectFileManager* files = GetEffectFileManager();
    const auto request = [&](int32_t row, uint8_t column) {
        if (!HasColumn(row, column)) return;
        // Touching comes first, so a full list gives up its oldest column before the new one is
        // requested.
        TouchTextures(row, column);
        if (files != nullptr) files->Request(row, column, false, false);
    };
    // The first set uses rows 0 and 1, the second 2 and 3, the odd row being for the rim. Rows 4
    // and 5 serve both sets: a second-set style with rim and refraction requests rows 2, 3, 4 and
    // 5.
    const int32_t first = firstSet ? 0 : 2;
    request(first, p.columnA);
    if ((p.flags & kTrackStyleRim) != 0) request(first + 1, p.columnA);
    if ((p.flags & kTrackStyleRefraction) != 0) {
        request(4, p.columnB);
        if ((p.flags & kTrackStyleRim) != 0) request(5, p.columnB);
    }
}

TrackSetup CActTrackManager::MakeSetup(const TrackParam& param, uint32_t n, bool firstSet) {
    // The textures are requested even if the caller then finds no free slot.
    RequestTextures(param, firstSet);
    return MakeTrackSetup(param, n, firstSet);
}

TrackParam CActTrackManager::FindParam(const char* name16, int32_t parity) const {
    CEffectFileManager* files = GetEffectFileManager();
    const TrackDataTable* table = files != nullptr ? files->GetTrackData(kTrackDataRow, 0) : nullptr;
    if (table == nullptr || name16 == nullptr) return TrackParam{};
    // Parity 0 searches entries 1, 3, 5 and so on, any other value entries 0, 2, 4. The first
    // match wins.
    for (uint32_t i = parity == 0 ? 1 : 0; i < table->nameCount; i += 2) {
        char text[16] = {};
        // At most the entry's 12 name bytes, up to a zero byte.
        for (uint32_t k = 0; k < kTrackNameBytes && table->names[i].name[k] != '\0'; ++k)
            text[k] = char(std::toupper(uint8_t(table->names[i].name[k])));
        // Each half of eight characters is reversed: "abc" becomes five zero bytes, then C, B, A,
        // then eight zero bytes. The caller's name must be 16 bytes in this form and upper case,
        // since all 16 are compared.
        char key[16];
        for (int half = 0; half < 2; ++half)
            for (int k = 0; k < 8; ++k) key[half * 8 + k] = text[half * 8 + 7 - k];
        if (std::memcmp(key, name16, 16) != 0) continue;
        const TrackParam* found = table->ParamOf(i);
        return found != nullptr ? *found : TrackParam{};
    }
    // An unknown name is no error; it gets the default style.
    return TrackParam{};
}

// Searches round from nextSlot, so a slot just freed is not handed out again while another free
// one comes earlier in the round. The slot is not reserved: it stays null until Place fills it.
int32_t CActTrackManager::TakeFreeSlot() {
    for (int32_t k = 0; k < kTrackSlots; ++k) {
        const int32_t slot = (nextSlot + k) % kTrackSlots;
        if (tracks[slot] != nullptr) continue;
        nextSlot = (slot + 1) % kTrackSlots;
        return slot;
    }
    return -1;
}

// The slot must be empty, since a ribbon already there would be overwritten without being deleted.
// Nothing is stored or counted until the new ribbon has proved valid.
int32_t CActTrackManager::Place(int32_t slot, uint32_t n, const float (*points)[4], const TrackSetup& setup,
                                uint8_t tag1, uint8_t tag2) {
    if (n < 2 || n > kTrackMaxPoints || points == nullptr) return -1;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* track = new (std::nothrow) CTrack(n, points, setup);
    vqd::heap_pop_category();
    if (track == nullptr) return -1;
    if (!track->IsValid()) {
        delete track;
        return -1;
    }
    track->tag1 = tag1;
    track->tag2 = tag2;
    tracks[slot] = track;
    ++liveCount;
    return slot;
}

int32_t CActTrackManager::CreateTrack(uint32_t n, const float (*points)[4], const TrackParam& param, uint8_t tag1,
                                      uint8_t tag2) {
    const bool firstSet = (param.flags & kTrackStyleSecondSet) == 0;
    const TrackSetup setup = MakeSetup(param, n, firstSet);
    // A ribbon with the same tags, column and style flags is taken up again instead of making a
    // second one; the points passed in are not used then. Tag 0 opts out of the search.
    if (tag1 != 0) {
        for (int32_t slot = 0; slot < kTrackSlots; ++slot) {
            CTrack* t = tracks[slot];
            if (t == nullptr || t->tag1 != tag1 || t->tag2 != tag2 || t->setup.columnA != setup.columnA ||
                t->setup.flags != setup.flags)
                continue;
            // An ending age of 2 can still be revived, 3 cannot. The first match decides: when it
            // is too old, the search ends and a new ribbon is made.
            if (t->endingAge > kReviveFrames) break;
            t->endingAge = 0.0f;
            t->flags &= ~(kTrackEnding | kTrackPendingEnd);
            t->flags |= kTrackFrozen | kTrackPerFrame;
            return slot;
        }
    }
    const int32_t slot = TakeFreeSlot();
    if (slot < 0) return -1;
    return Place(slot, n, points, setup, tag1, tag2);
}

int32_t CActTrackManager::CreateTrackByName(uint32_t n, const float (*points)[4], const char* name16,
                                            int32_t fighterSlot, uint8_t tag, int32_t parity) {
    const bool firstSet = UsesFirstTextureSet(fighterSlot);
    const TrackParam param = FindParam(name16, parity);
    const TrackSetup setup = MakeSetup(param, n, firstSet);
    const int32_t slot = TakeFreeSlot();
    if (slot < 0) return -1;
    const CEffectFileManager* files = GetEffectFileManager();
    // Without the table FindParam has returned the default style, and this check keeps such a
    // ribbon from being made. A name missing from a loaded table still passes.
    if (files == nullptr || !files->IsLoaded(kTrackDataRow, 0)) return -1;
    return Place(slot, n, points, setup, uint8_t(fighterSlot), tag);
}

int32_t CActTrackManager::CreateTrackForObject(uint32_t n, const float (*points)[4], const char* name16,
                                               int32_t fighterSlot) {
    const bool firstSet = UsesFirstTextureSet(fighterSlot);
    TrackParam param = FindParam(name16, 0);
    // The spreads of the named style are overridden before the setup is built, as Place takes only
    // the finished setup.
    param.spreadFirst = param.spreadLast = 1.0f;
    const TrackSetup setup = MakeSetup(param, n, firstSet);
    const int32_t slot = TakeFreeSlot();
    if (slot < 0) return -1;
    const CEffectFileManager* files = GetEffectFileManager();
    if (files == nullptr || !files->IsLoaded(kTrackDataRow, 0)) return -1;
    // With both tags 0, CreateTrack never revives this ribbon.
    const int32_t placed = Place(slot, n, points, setup, 0, 0);
    if (placed >= 0) tracks[placed]->flags |= kTrackAlwaysPush;
    return placed;
}

void CActTrackManager::AddPoints(int32_t slot, uint32_t n, const float (*points)[4]) {
    CTrack* t = TrackAt(slot);
    if (t == nullptr) return;
    // A refused batch of points deletes the ribbon, and the caller is not told; IsTrackFree shows
    // it afterwards.
    if (!t->AcceptPoints(n, points)) {
        Destroy(slot);
        return;
    }
    t->Update();
}

// Lets the ribbon fade and makes PostUpdate advance it each frame, as its owner may send no more
// points.
void CActTrackManager::EndTrack(int32_t slot) {
    if (CTrack* t = TrackAt(slot)) {
        t->flags &= ~(kTrackPendingEnd | kTrackFrozen);
        t->flags |= kTrackEnding | kTrackPerFrame;
    }
}

// Unlike EndTrack, this leaves kTrackPerFrame as it was; PostUpdate updates the ribbon only if
// that flag is already set.
void CActTrackManager::ReleaseTrack(int32_t slot) {
    if (CTrack* t = TrackAt(slot)) {
        t->flags &= ~kTrackFrozen;
        t->flags |= kTrackEnding;
    }
}

void CActTrackManager::FreezeTrack(int32_t slot) {
    // Growing again: a ribbon that was let go to fade is held once more, no longer ending, so that its
    // owner's samples rebuild it at full strength.
    if (CTrack* t = TrackAt(slot)) {
        // kTrackPendingEnd is left alone, so a ribbon carrying it still goes into its ending at
        // the next PostUpdate.
        t->flags &= ~kTrackEnding;
        t->flags |= kTrackFrozen;
        t->endingAge = 0.0f;
    }
}

// The slot must hold a ribbon: on an empty one liveCount would still drop. Callers check this
// first.
void CActTrackManager::Destroy(int32_t slot) {
    delete tracks[slot];
    tracks[slot] = nullptr;
    --liveCount;
}

bool CActTrackManager::KillTrack(int32_t slot) {
    if (TrackAt(slot) == nullptr) return false;
    Destroy(slot);
    return true;
}

// Slots outside the table count as free, so the -1 of a failed create can be passed in.
bool CActTrackManager::IsTrackFree(int32_t slot) const { return slot < 0 || slot >= kTrackSlots || tracks[slot] == nullptr; }

void CActTrackManager::KillAllTracks() {
    for (int32_t slot = 0; slot < kTrackSlots; ++slot)
        if (tracks[slot] != nullptr) Destroy(slot);
}

void CActTrackManager::PostUpdate() {
    bool refraction = false;
    for (int32_t slot = 0; slot < kTrackSlots; ++slot) {
        CTrack* t = tracks[slot];
        if (t == nullptr) continue;
        if ((t->flags & kTrackPerFrame) != 0) t->Update();
        // Tested after the update, so a ribbon whose last output has just gone is deleted in the
        // same frame.
        if ((t->flags & kTrackEnding) != 0 && t->output.count == 0) {
            Destroy(slot);
            continue;
        }
        if ((t->flags & kTrackEnding) != 0) t->endingAge += 1.0f;
        // Handled after the ageing step, so a pending end starts at age 0: the next two updates
        // bring it to 1 and 2, still revivable, and the third to 3.
        if ((t->flags & kTrackPendingEnd) != 0) {
            t->flags &= ~(kTrackPendingEnd | kTrackFrozen);
            t->flags |= kTrackEnding | kTrackPerFrame;
        }
        if ((t->setup.flags & kTrackStyleRefraction) != 0) refraction = true;
    }
    // One live refraction ribbon is enough to ask for the copy. The flag is only set here, never
    // cleared.
    if (refraction && g_pRenderTarget != nullptr) g_pRenderTarget->m_refractionCopy = 1;
}

void CActTrackManager::Draw() {
    const int32_t pass = SceneCameras.currentPass;
    const int32_t kind = pass == 18 ? 1 : pass == 19 ? 2 : 0;
    // Ribbons with fewer than two control points or no output are left out.
    for (const CTrack* t : tracks)
        if (t != nullptr && t->control.count >= 2 && t->output.count >= 1) t->Draw(kind);
}

CActTrackManager* GetTrackManager() {
    // An action of another class under this id also gives null.
    return dynamic_cast<CActTrackManager*>(GetActionById(kTrackManagerActionId));
}
