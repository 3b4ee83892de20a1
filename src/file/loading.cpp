/*
 * Turns show and withdraw requests into the state of one layout. Mission events and
 * ShowLoadingScreen both end in SetRequested, which records the request flag, the delay and the
 * start time and sets the file manager's budget, but leaves the layout alone. Update compares the
 * requested flag with the shown flag once the delay has passed, and calls ShowLayout or HideLayout
 * when they differ. Both flags share m_loadingFlags with the set-up flag, which has to stand
 * before anything is shown.
 */
#include "src/file/loading.h"

#include <algorithm>

#include "engine/system/time.h"
#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/file/file_manager.h"
#include "src/mission/mission_callback.h"
#include "src/mission/mission_flags.h"

namespace {
namespace loading_screen {

constexpr int32_t kShowEvent = 7;
constexpr int32_t kHideEvent = 8;
constexpr int32_t kNarrowMission = 217;
constexpr int32_t kNarrowHeight = 720;
constexpr int32_t kMinimumHeight = 600;
constexpr float kNarrowOffset = -120.0f;
constexpr uint32_t kShowPlayOption = 0x100;

void SetBudget(uint32_t budgetMs) {
    CFileManager* files = g_pFileManager;
    if (files == nullptr) return;
    files->m_loadingMode = 1;
    files->m_frameBudgetMs = budgetMs;
    files->m_stepsPerFrame = kFileManagerNoStepLimit;
}

}  // namespace loading_screen
}  // namespace

// The product is formed in floating point because ticks * 1000000 could overflow 64 bits. At a
// frequency of 10,000,000, 25,000,000 ticks give 2,500,000 microseconds.
int64_t LoadingClockMicroseconds() {
    const int64_t frequency = vqd::time_frequency();
    if (frequency <= 0) return 0;
    const int64_t ticks = vqd::time_counter();
    return static_cast<int64_t>(static_cast<long double>(ticks) * 1000000.0L / static_cast<long double>(frequency));
}

// A timer copies this pointer when it is constructed, so a clock installed later reaches only
// actions created after that.
LoadingClock CActionLoading::s_clock = &LoadingClockMicroseconds;

CActionLoading::CActionLoading(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_timer = new CTimer(s_clock);
    m_layout = new CCSEObjAll("pjs_loading", 0);
    m_listener = new CMissionCallBackListener(priority, "CActionLoading::CActionLoading");
    m_listener->Bind(loading_screen::kShowEvent, [this] { OnShowRequest(); });
    m_listener->Bind(loading_screen::kHideEvent, [this] { OnHideRequest(); });
}

CActionLoading::~CActionLoading() {
    // The listener goes first because its bound handlers capture this and lead to the timer.
    delete m_listener;
    m_listener = nullptr;
    delete m_timer;
    m_timer = nullptr;
    delete m_layout;
    m_layout = nullptr;
}

void CActionLoading::SetRequested(bool show, int32_t delayMs) {
    if (show) {
        // A repeated show changes neither the start nor the delay: while a 30 ms request stands,
        // the 10,000 ms of a show event is ignored.
        if ((m_loadingFlags & kLoadingFlagRequested) != 0) return;
        m_loadingFlags |= kLoadingFlagRequested;
        m_delayMs = delayMs == -1 ? kLoadingDefaultDelayMs : delayMs;
        if (m_timer != nullptr) m_timer->Start();
        loading_screen::SetBudget(kLoadingRequestBudgetMs);
        return;
    }
    loading_screen::SetBudget(kLoadingIdleBudgetMs);
    m_loadingFlags &= ~kLoadingFlagRequested;
    // With no delay left, the next Update can hide a shown layout at once. A request withdrawn
    // after 4,000 of its 10,000 ms never shows anything.
    m_delayMs = 0;
}

bool CActionLoading::EnsureLayout() {
    if (m_layout == nullptr) {
        m_loadingFlags |= kLoadingFlagSetUp;
        return true;
    }
    if (m_layout->Setup(1) != 1) return (m_loadingFlags & kLoadingFlagSetUp) != 0;
    if (CSEObj* o = m_layout->GetObj(0)) {
        o->Stop();
        o->m_priority = kLoadingPriority;
    }
    m_loadingFlags |= kLoadingFlagSetUp;
    return true;
}

void CActionLoading::Update() {
    if (!EnsureLayout()) return;
    const int32_t elapsed = m_timer != nullptr ? m_timer->ReadMs() : 0;
    if (elapsed < m_delayMs) return;
    const bool requested = (m_loadingFlags & kLoadingFlagRequested) != 0;
    const bool shown = (m_loadingFlags & kLoadingFlagShown) != 0;
    if (requested && !shown) ShowLayout();
    else if (!requested && shown) HideLayout();
}

void CActionLoading::ShowLayout() {
    using namespace loading_screen;
    CSEObj* o = m_layout != nullptr ? m_layout->GetObj(0) : nullptr;
    // Set even when there is no object, so that Update does not come back here every frame.
    m_loadingFlags |= kLoadingFlagShown;
    if (o == nullptr) return;
    o->SetAnim(1, kShowPlayOption);
    o->m_priority = kLoadingPriority;
    const int32_t height = std::max(g_LoadingDisplayHeight != nullptr ? g_LoadingDisplayHeight() : 720, kMinimumHeight);
    const CMission* mission = GetCurrentMission();
    // Mission kind 217 at a height of 680 gets the offset -120; at 720, or in another mission, the
    // offset is 0.
    const bool narrow = height < kNarrowHeight && mission != nullptr && mission->m_kind == kNarrowMission;
    o->SetTransform(narrow ? kNarrowOffset : 0.0f, 0.0f, 1.0f, 1.0f);
    o->ApplyTransform();
}

void CActionLoading::HideLayout() {
    if (CSEObj* o = m_layout != nullptr ? m_layout->GetObj(0) : nullptr) {
        // Evaluated once more at its first frame, out of the automatic pass, so that what it leaves behind
        // is the animation's start; then back in the pass and stopped there.
        o->SetManualUpdate(1);
        o->m_time = 0.0f;
        o->Update();
        o->SetManualUpdate(0);
        o->Stop();
    }
    m_loadingFlags &= ~kLoadingFlagShown;
}

CActionLoading* FindLoadingAction() { return dynamic_cast<CActionLoading*>(GetActionById(kLoadingActionId)); }

void ShowLoadingScreen(bool show) {
    if (CActionLoading* loading = FindLoadingAction()) loading->SetRequested(show, -1);
}
