// The tutorial window (action 83): in-game tutorial tasks from the tutorial table. Setting a record's
// trigger flag queues the record; a notice shows, and after the record's delay the window opens with its main
// text, an optional counter line and an optional time limit. Game code reports each counted action; when the
// task is done the window awards the record's experience points, sets its finish flag and closes once the
// frame's animation has ended. Other subsystems ask whether it shows and how much room it takes.
#pragma once

#include <cstdint>

#include "src/cse/cse_reload_base.h"

class CCSEObjAll;
class CFileTutorial;
struct TutorialRecord;

constexpr int32_t kTutorialActionId = 83;
constexpr uint32_t kTutorialNoticeCue = 131145;
constexpr uint32_t kTutorialCountCue = 65546;
constexpr int32_t kTutorialPlaceholderRecord = 43;
constexpr int32_t kTutorialNoFighterTestRecord = 19;
constexpr int32_t kTutorialNoticeLead = 40;

// The scenario counter that times the tutorials (-1 none); the game's parameter block names it.
inline int32_t g_TutorialTimerCounter = -1;
// Whether the fighters let a task without a count finish: true without a fighter manager; false while a
// fighter taking part in the scene (its active fighters or its active townspeople) is attacking or down.
bool FighterStatesClear();

class CActionTutorial final : public CActionCseReloadBase {
public:
    CActionTutorial(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionTutorial() override;

    void PostUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;
    void ReloadCse(int32_t value) override;

    bool IsReady();
    void OnFlagSet(int32_t group, int32_t bit);
    void Advance();
    bool CanFinish();
    int32_t CheckDone(int32_t query);
    void Reset();
    void Close();
    void Cancel() { m_cancelled = 1; }
    // A master's lesson fight ended: a win counts one step of the shown task (and may finish it), a loss
    // marks the task as failed.
    void OnMasterFightWon() { Advance(); }
    void OnMasterFightLost() { m_notFailed = 0; }

    bool IsShowing();
    int32_t HudAllowed() const { return m_hudAllowed; }
    int32_t TextCount();
    bool GetShownRecord(int32_t* record, int32_t* requiredCount);
    bool IsSucceeded() const { return m_notFailed != 0 && (m_resultValue != 0 || m_bonusCredited != 0); }

    // ---- state, read by tests
    int32_t CurrentRecord() const { return m_currentRecord; }
    int32_t PendingRecord() const { return m_pendingRecord; }
    int8_t State() const { return m_state; }
    int8_t RemainingCount() const { return m_remainingCount; }
    uint8_t ResultValue() const { return m_resultValue; }
    int32_t NoticeShown() const { return m_noticeShown; }
    int32_t DelayLeft() const { return m_delayLeft; }
    int32_t NotFailed() const { return m_notFailed; }
    int32_t CountCues() const { return m_countCues; }
    int32_t NoticeCues() const { return m_noticeCues; }
    int32_t PointsAwarded() const { return m_pointsAwarded; }
    bool PointsDeferred() const { return m_pointsDeferred != 0; }
    CFileTutorial* Table() const { return m_table; }
    CCSEObjAll* Layout() const { return m_layout; }
    // The text a record's field shows (the looked-up text of the table's key), or null.
    static const char* LookUp(const char* key);

private:
    const TutorialRecord* Record(int32_t n) const;
    void ShowNotice();
    void Open();
    void StateStep();
    void Award(int32_t points);
    void SetFinishFlag(const TutorialRecord& r, bool queue);
    bool Quiet(const TutorialRecord& r) const;

    uint32_t m_readyFlags = 0;
    CCSEObjAll* m_bgLayout = nullptr;
    CFileTutorial* m_table = nullptr;
    int32_t m_currentRecord = -1;
    int32_t m_pendingRecord = -1;
    int8_t m_state = 0;
    int8_t m_remainingCount = 0;
    uint8_t m_resultValue = 0;
    CCSEObjAll* m_layout = nullptr;
    int32_t m_cancelled = 0;
    int32_t m_hudAllowed = 0;
    int32_t m_noticeStopPending = 0;
    float m_basePos[5][2] = {};
    int32_t m_notFailed = 1;
    int32_t m_timerStopped = 0;
    int32_t m_delayLeft = 0;
    int32_t m_noticeAt = -1;
    int32_t m_noticeShown = 0;
    int32_t m_pointsDeferred = 0;
    int32_t m_deferredPoints = 0;
    int32_t m_timeoutHandled = 0;
    int32_t m_bonusCredited = 0;
    // Records whose points were paid, one bit per record below 1024: a task pays once however often its
    // completion is reported.
    uint32_t m_paid[32] = {};
    int32_t m_countCues = 0;
    int32_t m_noticeCues = 0;
    int32_t m_pointsAwarded = 0;
};

CActionTutorial* FindTutorialWindow();

// ---- functions for other subsystems; each does nothing (or answers as stated) without the window.
void NotifyTutorialFlagSet(int32_t group, int32_t bit);
bool IsTutorialWindowShowing();
int32_t TutorialAllowsHud();  // 1 without a window
int32_t GetTutorialTextCount();
void GetTutorialRecord(int32_t* record, int32_t* requiredCount);
int32_t CanFinishTutorial();
void AdvanceTutorialWindow();
void CloseTutorialWindow();
void CancelTutorial();
void ResetTutorial();
int32_t CheckTutorialDone(int32_t query);
int32_t IsTutorialSucceeded();  // 1 without a window
void StopTutorialTimer();
void CloseAllPopupsForTutorial();
