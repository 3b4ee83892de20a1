// The ultimate challenge's overlay (action 96), shown while a challenge mission runs: the challenge clock,
// the success and failure banners and, for three challenges, a counter panel. The missions drive it through
// the free functions below; it measures the challenge's value and hands it to the challenge record, and ends
// itself once told to close.
#pragma once

#include <cstdint>

#include "src/cse/cse_reload_base.h"

class CCSEObjAll;
class CSIXAXISListener;

constexpr int32_t kUltimateResultActionId = 96;

// State bits of the overlay.
constexpr uint32_t kUltimateSuccessPlaying = 0x80000000u;
constexpr uint32_t kUltimateFailurePlaying = 0x40000000u;
constexpr uint32_t kUltimateCloseRequested = 0x20000000u;
constexpr uint32_t kUltimateClosingStep = 0x10000000u;
constexpr uint32_t kUltimateFinished = 0x00800000u;
constexpr uint32_t kUltimateClockRunning = 0x00400000u;
constexpr uint32_t kUltimateHidden = 0x00200000u;
constexpr uint32_t kUltimateDecided = 0x00100000u;
constexpr uint32_t kUltimateSucceeded = 0x00080000u;
constexpr uint32_t kUltimateFailed = 0x00040000u;
constexpr uint32_t kUltimateTallyCap = 100;

class CActionUltimateResult final : public CActionCseReloadBase {
public:
    CActionUltimateResult(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionUltimateResult() override;
    CActionUltimateResult(const CActionUltimateResult&) = delete;
    CActionUltimateResult& operator=(const CActionUltimateResult&) = delete;

    void Update() override;
    void PostUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;
    void ReloadCse(int32_t value) override;

    // The time the clock shows (the elapsed frames, or what is left of a kind-1 challenge's limit) and its
    // six digits (minutes, seconds, hundredths; a clock past 99 minutes shows 99:59:99).
    uint32_t ShownTime() const;
    static void ClockDigits(uint32_t time, int32_t digits[6]);
    // The text of the counter panel and of the value (empty when there is none).
    void CounterText(char* out, uint32_t size) const;
    void ValueText(char* out, uint32_t size) const;

    uint32_t elapsed = 0;
    uint32_t state = 0;
    uint32_t tally = 0;
    int32_t chaseFailedFlag[2] = {-1, -1};
    int32_t chaseSucceededFlag[2] = {-1, -1};
    CCSEObjAll* game = nullptr;
    CCSEObjAll* background = nullptr;
    CCSEObjAll* tutorial = nullptr;  // only for the tutorial challenges

private:
    void SetUpLayouts();
    void RunClock();
    bool gameReady = false;
    bool backgroundReady = false;
    bool tutorialReady = false;
    CSIXAXISListener* listener = nullptr;
};

// The running challenge's record kind, or -1 without the challenge table.
int32_t GetUltimateRecordKind();
// The value of the running challenge: -1 without the table or after a failure; by the record's kind the
// elapsed frames (0), the frames left (1), the fighter manager's second (2) or first (3) challenge counter,
// 0 (4), else -1.
int32_t GetUltimateCurrentValue();
// The tutorial challenges (0, 1), (2, 0) and (2, 3) carry the counter panel.
bool IsUltimateTutorialChallenge(int32_t group, int32_t index);

// What the missions ask of the overlay; each does nothing (answers 0) without a live one.
void StartUltimateClock();
void StopUltimateClock();
int32_t IsUltimateTimeUp();
void SucceedUltimateChallenge();
void FailUltimateChallenge();
int32_t IsUltimateSuccessDone();
int32_t IsUltimateFailureDone();
void FinishUltimateChallenge();
void HideUltimateDisplay();
