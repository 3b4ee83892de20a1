/*
 * Plays effect files in a fixed set of slots, one per column of one file-manager row. Starting a
 * slot asks for its file; PostUpdate then begins the slots whose file has arrived, advances those
 * that play and frees files no longer wanted. Stop, pause and deferred release only set flags that
 * PostUpdate acts on. Element lists are built from the file data when needed, and a use count
 * decides when a release really empties the slot.
 */
#include "src/effect/effect_event_play.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_file_manager.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/draw_node.h"

namespace {
namespace effect_event_play {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

bool IsHeartColumn(int32_t n) { return n == kEffectEventHeartColumns[0] || n == kEffectEventHeartColumns[1]; }

// Raises *end to the latest end time among the list's players and never lowers it, so one variable
// can run through both lists: players ending at 40 and 90 give 90. A null list, or a player
// without times, changes nothing.
template <class List>
void MeasureEnd(const List* list, float* end) {
    if (list == nullptr) return;
    for (uint64_t i = 0; i < list->GetCount(); ++i) {
        CEffectPlayBase* player = list->items[i].player;
        if (const float* times = player != nullptr ? player->GetTimes() : nullptr) *end = std::max(*end, times[1]);
    }
}

}  // namespace effect_event_play
}  // namespace

void EffectEventSlot::PlaceElement(EffectListEntry&) {
    if (vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack()) stack->load(transform);
}

CActEffectEventPlay::CActEffectEventPlay(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    for (int32_t& p : m_pendingRelease) p = -1;
}

CActEffectEventPlay::~CActEffectEventPlay() {
    for (int32_t n = 0; n < kEffectEventColumns; ++n) {
        // With the count at zero, ResetSlot clears the slot outright instead of only dropping one
        // user. The lists go before the files they were built from.
        m_slots[n].useCount = 0;
        ResetSlot(n);
    }
    if (CEffectFileManager* files = GetEffectFileManager()) files->ReleaseRow(kEffectFileMepRow);
}

void CActEffectEventPlay::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, kEffectEventDrawPassMask, 1);
}

void CActEffectEventPlay::DeleteLists(EffectEventSlot& slot) {
    delete slot.smallList;  // the lists end their elements
    delete slot.largeList;
    slot.smallList = nullptr;
    slot.largeList = nullptr;
}

// Gives up one use. With other users left it only counts down and answers false; otherwise it
// empties the slot and answers true, which Release takes as the sign to queue the file. A count of
// 2 goes to 1 with false, then to 0 with true.
bool CActEffectEventPlay::ResetSlot(int32_t n) {
    EffectEventSlot& s = m_slots[n];
    if (s.useCount > 1) {
        --s.useCount;
        return false;
    }
    DeleteLists(s);
    s.flags = 0;
    s.elapsed = 0.0f;
    s.endTime = 0.0f;
    s.column = -1;
    std::memcpy(s.transform, effect_event_play::kIdentity, sizeof s.transform);
    s.useCount = 0;
    return true;
}

void CActEffectEventPlay::StartSlot(int32_t n, bool autoRelease) {
    EffectEventSlot& s = m_slots[n];
    if (s.useCount != 0) {
        ++s.useCount;
        return;
    }
    ResetSlot(n);
    s.flags = kEffectEventActive;
    s.column = n;
    // Set before the slot can begin, so that a file already loaded plays at once too.
    if (autoRelease) s.flags |= kEffectEventAutoRelease;
    // The heart columns' particles come with a stage archive, asked for before the column may begin so that a
    // file already loaded waits for them too.
    if (effect_event_play::IsHeartColumn(n))
        if (CActionPtcMan* particles = GetPtcManager()) particles->LoadStageArchive(kEffectEventHeartArchive);
    CEffectFileManager* files = GetEffectFileManager();
    if (files != nullptr && files->IsLoaded(kEffectFileMepRow, n)) {
        TryBegin(n);
    } else if (files != nullptr) {
        files->Request(kEffectFileMepRow, n, false, false);
    }
    ++s.useCount;
}

// Does nothing while a list exists or the file's data is missing, so UpdateSlot can call it on
// every update. Columns below kEffectEventLargeColumn use the small list, the others the large
// one. The heap category pushed here must be popped again, so no return may come between the two
// calls.
void CActEffectEventPlay::BuildLists(int32_t n) {
    EffectEventSlot& s = m_slots[n];
    if (s.smallList != nullptr || s.largeList != nullptr) return;
    const CEffectFileManager* files = GetEffectFileManager();
    const void* data = files != nullptr ? files->GetMepData(kEffectFileMepRow, s.column) : nullptr;
    if (data == nullptr) return;
    const size_t size = files->GetMepDataSize(kEffectFileMepRow, s.column);
    const uint32_t bytes = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(size);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    if (s.column < kEffectEventLargeColumn) {
        s.smallList = new (std::nothrow) EffectEventSmallList();
        if (s.smallList != nullptr) {
            s.smallList->owner = &s;
            s.smallList->binder = &PlaceByMember<EffectEventSlot, &EffectEventSlot::PlaceElement>;
            s.smallList->AddElements(static_cast<const uint8_t*>(data), bytes, 0);
        }
    } else {
        s.largeList = new (std::nothrow) EffectEventLargeList();
        if (s.largeList != nullptr) {
            s.largeList->owner = &s;
            s.largeList->binder = &PlaceByMember<EffectEventSlot, &EffectEventSlot::PlaceElement>;
            s.largeList->AddElements(static_cast<const uint8_t*>(data), bytes, 0);
        }
    }
    vqd::heap_pop_category();
}

// Leaves the slot unstarted while something still loads, and PostUpdate tries again on its next
// run.
void CActEffectEventPlay::TryBegin(int32_t n) {
    EffectEventSlot& s = m_slots[n];
    if (effect_event_play::IsHeartColumn(n))
        if (CActionPtcMan* particles = GetPtcManager(); particles != nullptr && particles->ReleaseStageArchive() == 0)
            return;  // the heart particles' archive still loads
    const CEffectFileManager* files = GetEffectFileManager();
    if (!s.Has(kEffectEventActive) || files == nullptr || !files->IsLoaded(kEffectFileMepRow, s.column)) return;
    // These lists serve only to measure the playing time and are deleted again below, since a slot
    // without auto-release may wait long for Trigger; UpdateSlot builds its own.
    BuildLists(n);
    s.endTime = 0.0f;
    effect_event_play::MeasureEnd(s.smallList, &s.endTime);
    effect_event_play::MeasureEnd(s.largeList, &s.endTime);
    DeleteLists(s);
    // Adding the flag keeps a Playing flag that Trigger set before the file arrived.
    s.flags |= kEffectEventStarted;
    if (s.Has(kEffectEventAutoRelease)) s.flags |= kEffectEventPlaying;
}

// The lists see the time before it advances, so playback starts at 0. With an end time of 3 and a
// time factor of 1 they are updated at 0, 1 and 2, and the third call ends the run.
void CActEffectEventPlay::UpdateSlot(int32_t n) {
    EffectEventSlot& s = m_slots[n];
    BuildLists(n);
    if (s.smallList != nullptr) s.smallList->Update(s.elapsed, nullptr, nullptr, 0, nullptr, 1);
    if (s.largeList != nullptr) s.largeList->Update(s.elapsed, nullptr, nullptr, 0, nullptr, 1);
    s.elapsed += GetTimeFactor();
    if (s.elapsed < s.endTime) return;
    // Without auto-release the slot stays active and keeps its lists, so Trigger can replay it
    // from 0.
    s.flags &= ~kEffectEventPlaying;
    s.elapsed = 0.0f;
    if (s.Has(kEffectEventAutoRelease))
        if (CActEffectEventPlay* self = GetEffectEventPlay()) self->Release(s.column);
}

// Frees the file of a released column once no active slot uses it. A file still loading keeps its
// entry for the next run; for one that does not exist the entry is just cleared.
void CActEffectEventPlay::RunPendingRelease(int32_t n) {
    const int32_t c = m_pendingRelease[n];
    if (c < 0) return;
    for (const EffectEventSlot& s : m_slots)
        if (s.Has(kEffectEventActive) && s.column == c) {
            m_pendingRelease[n] = -1;  // used again before it was freed
            return;
        }
    if (CEffectFileManager* files = GetEffectFileManager(); files != nullptr && files->Exists(kEffectFileMepRow, c)) {
        // A file still loading is freed once it has arrived (or failed).
        if (!files->IsLoaded(kEffectFileMepRow, c) && !files->HasFailed(kEffectFileMepRow, c)) return;
        files->Release(kEffectFileMepRow, c);
        if (effect_event_play::IsHeartColumn(c))
            if (CActionPtcMan* particles = GetPtcManager()) particles->DropStageSources();
    }
    m_pendingRelease[n] = -1;
}

void CActEffectEventPlay::PostUpdate() {
    for (int32_t n = 0; n < kEffectEventColumns; ++n) {
        EffectEventSlot& s = m_slots[n];
        if (n == kEffectEventAlwaysColumn && !s.Has(kEffectEventActive))
            if (const CEffectFileManager* files = GetEffectFileManager();
                files != nullptr && !files->Exists(kEffectFileArchiveRow, kEffectFileAlwaysColumn))
                StartSlot(n, false);
        if (s.Has(kEffectEventActive)) {
            // Stopping comes first: Cancel clears Playing, so a release waiting for the end goes
            // through in the same run.
            if (s.Has(kEffectEventStopping) && s.Has(kEffectEventPlaying)) Cancel(n);
            if (s.Has(kEffectEventReleaseDone) && !s.Has(kEffectEventPlaying)) {
                s.flags &= ~kEffectEventReleaseDone;  // one release for the one request
                Release(n);
            }
        }
        if (s.Has(kEffectEventActive)) {
            if (!s.Has(kEffectEventStarted)) {
                TryBegin(n);
            } else if (s.Has(kEffectEventPlaying) && !s.Has(kEffectEventPaused)) {
                UpdateSlot(n);
            }
        }
        RunPendingRelease(n);
    }
}

// An active column is left alone, so a second Play adds no use. Without autoRelease the slot loads
// and then waits for Trigger.
void CActEffectEventPlay::Play(int32_t n, bool autoRelease) {
    if (!Valid(n) || m_slots[n].Has(kEffectEventActive)) return;
    StartSlot(n, autoRelease);
}

// Does not rewind: a slot already playing goes on from its elapsed time, and a pending stop is
// dropped.
void CActEffectEventPlay::Trigger(int32_t n) {
    if (IsActive(n)) m_slots[n].flags = (m_slots[n].flags | kEffectEventPlaying) & ~kEffectEventStopping;
}

// Ends playback but keeps the slot active and its file held, so Trigger can play it again from 0.
void CActEffectEventPlay::Cancel(int32_t n) {
    if (!IsActive(n) || !m_slots[n].Has(kEffectEventPlaying)) return;
    EffectEventSlot& s = m_slots[n];
    s.flags &= ~kEffectEventPlaying;
    s.elapsed = 0.0f;
    DeleteLists(s);
}

void CActEffectEventPlay::Release(int32_t n) {
    if (!IsActive(n) || n == kEffectEventAlwaysColumn) return;
    if (ResetSlot(n)) m_pendingRelease[n] = n;
}

bool CActEffectEventPlay::IsActive(int32_t n) const { return Valid(n) && m_slots[n].Has(kEffectEventActive); }
bool CActEffectEventPlay::IsStarted(int32_t n) const { return IsActive(n) && m_slots[n].Has(kEffectEventStarted); }
bool CActEffectEventPlay::IsPlaying(int32_t n) const { return IsActive(n) && m_slots[n].Has(kEffectEventPlaying); }
float CActEffectEventPlay::GetElapsed(int32_t n) const { return IsActive(n) ? m_slots[n].elapsed : 0.0f; }

void CActEffectEventPlay::Pause(int32_t n) {
    if (IsActive(n)) m_slots[n].flags |= kEffectEventPaused;
}
void CActEffectEventPlay::Resume(int32_t n) {
    if (IsActive(n)) m_slots[n].flags &= ~kEffectEventPaused;
}
// Ignored until the slot is active, and ResetSlot restores the identity, so the matrix has to be
// set after the Play that starts the slot.
void CActEffectEventPlay::SetTransform(int32_t n, const float* matrix) {
    if (IsActive(n) && matrix != nullptr) std::memcpy(m_slots[n].transform, matrix, sizeof m_slots[n].transform);
}

void CActEffectEventPlay::Stop(int32_t n) {
    if (IsActive(n)) m_slots[n].flags |= kEffectEventStopping;
}

bool CActEffectEventPlay::IsStopping(int32_t n) const { return IsActive(n) && m_slots[n].Has(kEffectEventStopping); }

void CActEffectEventPlay::CancelStop(int32_t n) {
    if (!IsActive(n) || !m_slots[n].Has(kEffectEventStopping)) return;
    EffectEventSlot& s = m_slots[n];
    s.flags &= ~uint32_t(kEffectEventStopping);
    // A slot that still plays builds its elements again at its next update.
    DeleteLists(s);
}

// Releases at once when nothing plays, even if the file is still loading; otherwise PostUpdate
// releases the slot after playback ends.
void CActEffectEventPlay::CheckFinished(int32_t n) {
    if (!IsActive(n)) return;
    if (!m_slots[n].Has(kEffectEventPlaying)) {
        Release(n);
        return;
    }
    m_slots[n].flags |= kEffectEventReleaseDone;
}

CActEffectEventPlay* GetEffectEventPlay() {
    return dynamic_cast<CActEffectEventPlay*>(GetActionById(kEffectEventPlayActionId));
}
