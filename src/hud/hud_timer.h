// The HUD timers: the play and order timers (actions 192 and 193), which count frames up to a limit or down
// to zero, and the time limit (action 90) shown while a scenario counter runs.
#pragma once

#include <cstdint>

#include "src/hud/hud_layouts.h"

#include "src/action/action_base.h"

class CCSEObjAll;

constexpr int32_t kPlayTimerActionId = 192;
constexpr int32_t kOrderTimerActionId = 193;
constexpr int32_t kTimeLimitActionId = 90;
constexpr int32_t kTimerNoLimit = -1;
constexpr int32_t kTimerChaseLimit = 359999;
// A scenario counter's limit unit is two of its ticks (it times out at twice the limit).
constexpr int32_t kTimeLimitTicksPerUnit = 2;
constexpr uint32_t kTimeLimitCounterInvalid = 0xFFFFFFFFu;

class CActionTimer final : public CActionBase {
public:
    enum Direction : int32_t { kUp = 0, kDown = 1 };
    enum State : int32_t { kRunning = 0, kPaused = 1, kStopped = 2, kReset = 3 };

    CActionTimer(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    void Update() override;

    void Start();
    void Resume();
    void Pause();
    void Stop();
    void Reset();
    // The count as minutes and seconds.
    void Set(int32_t minutes, int32_t seconds);
    // One frame's step by a number of frames (the action manager's frame step, 1 when it is 0).
    void Step(int32_t frames);

    int32_t m_direction = kUp;
    int32_t m_state = kReset;
    int32_t m_count = 0;
    bool m_started = false;
    bool m_keepCount = false;
    int32_t m_limit = kTimerNoLimit;
    int32_t m_lastRecorded = 0;
};

class CActionTimeLimit final : public CActionBase {
public:
    CActionTimeLimit(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionTimeLimit() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override { AddHudDrawNode(this); }

    // Follows scenario counter `counter` (one tick a frame) up to a limit in the counter's units of two
    // ticks: the time left is 2 x limit less the counter. A negative counter: the limit is a number of
    // frames that the display counts down itself.
    void Follow(int32_t counter, int32_t limit);
    // The start operation: run 0 stops it; any other run counts `frames` down in `style`. The two values a and
    // f come with the start and are kept as given: nothing in the display reads them.
    void StartRun(int32_t run, int32_t style, int32_t a, int32_t f, int32_t frames);
    // Stops following, sets done and plays animation 3; with no time left the digits stay at frame 0.
    void Finish();
    bool IsDone() const { return m_done; }
    bool IsRunning() const { return m_running; }
    int32_t GetFramesLeft() const { return m_left; }
    int32_t GetCounter() const { return m_counter; }
    int32_t GetStyle() const { return m_style; }
    int32_t GetStartValueA() const { return m_startA; }
    int32_t GetStartValueF() const { return m_startF; }

private:
    // The time left from the followed counter; false when it follows none.
    bool ReadCounter();

    CCSEObjAll* m_layout = nullptr;
    int32_t m_counter = -1;
    int32_t m_limit = 0;
    int32_t m_left = 0;
    int32_t m_style = 0;
    int32_t m_startA = 0;
    int32_t m_startF = 0;
    bool m_running = false;
    bool m_done = false;
};

// Creates the time limit under the mission action (1) when missing and sets it to follow a counter; show 0
// destroys it. The live time limit, or null.
CActionTimeLimit* ShowTimeLimit(int32_t show, int32_t counter, int32_t a, int32_t b, int32_t limitUnits);
void FinishTimeLimit();
