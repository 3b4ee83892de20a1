// The loading screen (action 65): shows the "pjs_loading" layout while a long load runs, but only once a
// request has stood for its delay (10,000 ms by default), so that short loads show nothing. Each request
// also tunes the file manager's frame budget: 33 ms while a request stands, 1 ms after it is withdrawn.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCSEObjAll;
class CMissionCallBackListener;

constexpr int32_t kLoadingActionId = 65;
constexpr int32_t kLoadingDefaultDelayMs = 10000;
constexpr uint32_t kLoadingFlagSetUp = 1u << 31;
constexpr uint32_t kLoadingFlagRequested = 1u << 29;
constexpr uint32_t kLoadingFlagShown = 1u << 28;
constexpr uint32_t kLoadingRequestBudgetMs = 33;
constexpr uint32_t kLoadingIdleBudgetMs = 1;
constexpr uint32_t kLoadingPriority = 4096;

// Reads the performance counter in microseconds; tests may install another clock.
using LoadingClock = int64_t (*)();
int64_t LoadingClockMicroseconds();

// Measures the time between its readings: start and last reading of the clock.
class CTimer {
public:
    explicit CTimer(LoadingClock clock) : m_clock(clock) {}
    virtual ~CTimer() = default;
    void Start() { m_start = m_last = m_clock(); }
    // Milliseconds since the start; the start then moves forward by what the reading itself cost, so the
    // timer keeps measuring the time since the request.
    int32_t ReadMs() {
        const int64_t now = m_clock();
        const int64_t elapsed = (now - m_start) / 1000;
        m_last = m_clock();
        m_start += m_last - now;
        return static_cast<int32_t>(elapsed);
    }

private:
    LoadingClock m_clock;
    int64_t m_start = 0;
    int64_t m_last = 0;
};

class CActionLoading : public CActionBase {
public:
    CActionLoading(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionLoading() override;

    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override {}

    // show: start a request (delay -1 = the default) unless one stands; !show: withdraw it.
    void SetRequested(bool show, int32_t delayMs = -1);
    void OnShowRequest() { SetRequested(true, kLoadingDefaultDelayMs); }
    void OnHideRequest() { SetRequested(false); }

    uint32_t GetLoadingFlags() const { return m_loadingFlags; }
    int32_t GetDelay() const { return m_delayMs; }
    CCSEObjAll* GetLayout() const { return m_layout; }
    // The clock of the timer (tests install theirs before the first request).
    static LoadingClock s_clock;

private:
    bool EnsureLayout();
    void ShowLayout();
    void HideLayout();

    CTimer* m_timer = nullptr;
    CCSEObjAll* m_layout = nullptr;
    uint32_t m_loadingFlags = 0;
    int32_t m_delayMs = 0;
    CMissionCallBackListener* m_listener = nullptr;
};

// The display height the shell reports (null: 720).
inline int32_t (*g_LoadingDisplayHeight)() = nullptr;

// Action 65, or null when it does not exist.
CActionLoading* FindLoadingAction();

// The missions' entry: asks action 65, when it exists, to show (delay -1) or withdraw the loading screen.
void ShowLoadingScreen(bool show);
