/*
 * Takes a thunder kind from request to running events and breaks those events up with random
 * stops. Request only notes the wish and asks for the archive; PostUpdate later sees that the
 * archive has arrived, hands the kind to StartKind, and from then on counts down one timer per
 * event. requestedKind and filePending carry the wish between the two calls. The events array
 * holds -1 until StartKind fills it, which keeps the timer loop idle until then.
 */
#include "src/effect/thunder.h"

#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_event_play.h"
#include "src/effect/effect_file_manager.h"
#include "src/hact/hact_manager.h"
#include "src/scene/draw_node.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_range_check.h"
#include "src/wanderer/random15.h"

CActThunder::CActThunder(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    for (int32_t i = 0; i < kThunderEventsPerKind; ++i) ResetTimer(i);
}

CActThunder::~CActThunder() {
    if (CActEffectEventPlay* play = GetEffectEventPlay())
        for (int32_t e : events)
            if (e != -1) play->CheckFinished(e);
}

void CActThunder::CreateDrawNode() {
    auto* visible = new CVisibleBase(this, 1);
    new CDrawBase(this, visible, kThunderDrawPassMask, 1);
}

void CActThunder::ResetTimer(int32_t index) {
    if (index < 0 || index >= kThunderEventsPerKind) return;
    // A draw of 0 gives 300 frames and 32767 gives 1200; a draw of 10922 lands at about 600.
    timers[index] = float(Random15()) / 32767.0f * 15.0f * 60.0f + 300.0f;
}

bool CActThunder::IsArchiveReady(int32_t kind) {
    const CEffectFileManager* files = GetEffectFileManager();
    // Kinds other than 0 and 1 must stop here, because kThunderArchiveColumns has only two
    // entries.
    if (files == nullptr || kind < 0 || kind > 1) return false;
    const int32_t column = kThunderArchiveColumns[kind];
    return files->IsLoaded(kEffectFileArchiveRow, column) || !files->Exists(kEffectFileArchiveRow, column);
}

void CActThunder::Request(int32_t kind) {
    if (kind == requestedKind) return;
    CEffectFileManager* files = GetEffectFileManager();
    // Only a request whose archive is still on its way is dropped. One that has arrived but not
    // yet started stays pending until the new kind overwrites it below.
    if (filePending != 0) {
        if (requestedKind != 0 && requestedKind != 1) return;
        if (files != nullptr && !IsArchiveReady(requestedKind)) {
            files->Release(kEffectFileArchiveRow, kThunderArchiveColumns[requestedKind]);
            // The dropped request is forgotten at once, so that neither the kind waits on a released file nor a
            // later request of it stops at the first check.
            filePending = 0;
            requestedKind = -1;
        }
    }
    CActEffectEventPlay* play = GetEffectEventPlay();
    if (play == nullptr) return;
    if (kind < 0 || kind >= kThunderKinds) return;
    // For kind 1 these are events 3 to 5; a single one still started refuses the request.
    for (int32_t i = 0; i < kThunderEventsPerKind; ++i)
        if (play->IsStarted(kind * kThunderEventsPerKind + i)) return;
    if (kind > 1 || files == nullptr) return;
    files->Request(kEffectFileArchiveRow, kThunderArchiveColumns[kind], false, false);
    requestedKind = kind;
    filePending = 1;
}

void CActThunder::StartKind(int32_t kind) {
    if (kind == currentKind || kind < 0 || kind >= kThunderKinds) return;
    CActEffectEventPlay* play = GetEffectEventPlay();
    if (play == nullptr) return;
    const int32_t firstEvent = kind * kThunderEventsPerKind;
    // Starting kind 1 plays events 3 to 5 and has 0 to 2 and 6 to 8 checked.
    for (int32_t e = 0; e < kThunderEventCount; ++e)
        if (e < firstEvent || e >= firstEvent + kThunderEventsPerKind) play->CheckFinished(e);
    for (int32_t i = 0; i < kThunderEventsPerKind; ++i) {
        play->Play(firstEvent + i, false);
        play->Trigger(firstEvent + i);
        events[i] = firstEvent + i;
    }
    currentKind = kind;
}

void CActThunder::PostUpdate() {
    // A heat action holds back the start of a pending kind as well as the timers.
    if (IsHActActive()) return;
    if (filePending != 0) {
        if (requestedKind != 0 && requestedKind != 1) return;
        if (IsArchiveReady(requestedKind)) {
            StartKind(requestedKind);
            filePending = 0;
        }
    }
    const CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera(1) : nullptr;
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    stage::CStageRangeCheckMan* ranges = stage != nullptr ? stage->rangeChecks : nullptr;
    // Tested after the pending start, so cover delays the stops but not the start. Without a
    // camera or range checks the timers run as in the open.
    if (camera != nullptr && ranges != nullptr) {
        ranges->QueryAt(camera->m_eye);
        if (ranges->GetQueryResult(stage::kRangeKindRainCover, nullptr) != 0) {
            ranges->QueryAt(camera->m_target);
            if (ranges->GetQueryResult(stage::kRangeKindRainCover, nullptr) != 0) return;
        }
    }
    CActEffectEventPlay* play = GetEffectEventPlay();
    if (play == nullptr) return;
    for (int32_t i = 0; i < kThunderEventsPerKind; ++i) {
        const int32_t e = events[i];
        if (e == -1 || !play->IsStarted(e) || play->IsStopping(e)) continue;
        // The test precedes the countdown: from 300 at a time factor of 1, the 301st update
        // reaches -1 and the 302nd stops the event.
        if (timers[i] < 0.0f) {
            play->Stop(e);
            ResetTimer(i);
        } else {
            timers[i] -= GetTimeFactor();
        }
    }
}

CActThunder* GetThunder() { return dynamic_cast<CActThunder*>(GetActionById(kThunderActionId)); }
