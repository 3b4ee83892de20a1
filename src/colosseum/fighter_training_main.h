// The fighter-training mode (action 292): the dojo where the player raises five disciples week by week. It
// loads the mode's layouts, pack, tables, portraits and music, creates its twelve child windows and runs a
// state machine whose state it broadcasts to every child as a one-bit mask; the children show themselves and
// take input by that mask and report back through flags the mode polls. A week with a match hands the match
// to the arena through the base, which ends the mode.
#pragma once

#include <cstdint>

#include "src/colosseum/fighter_training_base.h"
#include "src/colosseum/fighter_training_window.h"

class CCSEObjAll;
class CFileArchiveHead;
class CFileTexture;
class CFileIkuseiFighter;
class CFileIkuseiComment;

constexpr int32_t kFighterTrainingMainActionId = 292;
constexpr int32_t kFtLayouts = 7;
constexpr int32_t kFtChildren = 12;
constexpr int32_t kFtPortraits = 5;
constexpr int32_t kFtNoPendingState = 13;
constexpr int32_t kFtEndFrames = 30;
constexpr int32_t kFtStreamFade = 15;

// The main action's states.
enum FtState : int32_t {
    kFtStateLoad = 0,
    kFtStateIntro = 1,
    kFtStateFarmMenu = 2,
    kFtStateSchedule = 3,
    kFtStateRegularMenu = 4,
    kFtStateSpecialMenu = 5,
    kFtStateSkillWindow = 6,
    kFtStateFarmUpdate = 7,
    kFtStateEnd = 8,
    kFtStateScheduleExec = 9,
    kFtStateFarmState = 10,
    kFtStateMasterComment = 11,
    kFtStateSelfComment = 12,
};

// The layouts in creation-list order.
enum FtLayout : int32_t {
    kFtLayoutFrame = 0,        // "pjs_t_ikusei"
    kFtLayoutIcon = 1,         // "pjs_t_ikusei_icon"
    kFtLayoutTraining = 2,     // "pjs_t_ikusei_training"
    kFtLayoutStatus = 3,       // "pjs_t_ikusei_status"
    kFtLayoutStatusDojo = 4,   // "pjs_t_ikusei_status_dojo"
    kFtLayoutSkillSet = 5,     // "pjs_t_ikusei_skill_set"
    kFtLayoutShisetukyouka = 6,// "pjs_t_ikusei_shisetukyouka"
};

// The child windows' action ids, in list order.
constexpr int32_t kFtChildIds[kFtChildren] = {293, 294, 295, 296, 297, 298, 299, 300, 301, 302, 304, 307};
constexpr int32_t kFtScheduleExecActionId = 303;

class CActionFighterTrainingMain : public CActionFighterTrainingBase {
public:
    CActionFighterTrainingMain(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFighterTrainingMain() override;

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;
    void StartMatch() override;

    // One frame of the mode with this frame's input (Update reads the pad).
    void Step(const FtInput& in);
    // Enters a state: the mask is broadcast to every child; states 8 and 9 also do their sound work.
    void EnterState(int32_t state);
    // Steps 1 and 2 of EnterState only.
    void SwitchState(int32_t state);
    uint32_t GetStateMask() const { return m_stateMask; }
    int32_t GetState() const { return m_state; }

    // Opponent picks (each draw advances the shared 15-bit generator).
    void PickOpponents(int32_t kind);
    void PickSingleOpponent(int32_t kind);
    void PickTournamentOpponents();
    // Fills opponent slot 0-2 from a fighter-table row.
    void LoadOpponent(int32_t slot, int32_t row);
    void CheckSpecialUnlocks();
    // The match kind of the saved special slot (13-27 by the first set flag of 1307-1321, 28 otherwise).
    static int32_t GetMatchKind(int32_t specialKind);

    // Children by action id (null when absent or not a dojo window).
    CActionFT_CtrlBase* GetChild(int32_t actionId) const;
    template <class T>
    T* Child(int32_t actionId) const {
        return dynamic_cast<T*>(GetChild(actionId));
    }
    // The main action's portrait of disciple 0-4; null outside.
    CFileTexture* GetPortrait(int32_t disciple) const;

    CCSEObjAll* m_layouts[kFtLayouts] = {};
    CFileArchiveHead* m_paramPack = nullptr;
    CFileTexture* m_disciplePortraits[kFtPortraits] = {};
    CFileTexture* m_masterPortrait = nullptr;
    int32_t m_portraitsReady = 0;
    int32_t m_layoutReady[kFtLayouts] = {};
    int32_t m_state = kFtStateLoad;
    uint32_t m_stateMask = 0x80000000u;
    int32_t m_endFrames = 0;
    int32_t m_startDisciple = 0;
    int32_t m_pendingState = kFtNoPendingState;
    int32_t m_menuStream = -1;
    int32_t m_menuStreamStarted = 0;
    int32_t m_execStream = -1;
    int32_t m_execStreamSeen = 0;
    int32_t m_tablesRequested = 0;
    CFileIkuseiFighter* m_fighterTable = nullptr;
    int32_t m_fighterTableReady = 0;
    CFileIkuseiComment* m_masterComments = nullptr;
    int32_t m_masterCommentsReady = 0;
    CFileIkuseiComment* m_selfComments = nullptr;
    int32_t m_selfCommentsReady = 0;
    int32_t m_scriptedStart = 0;
    int32_t m_specialUnlock = 0;
    // Set when a resource of the mode failed to load: the mode leaves through state 8.
    int32_t m_loadFailed = 0;
    // Frames the loading has waited for its streams to report playing.
    int32_t m_streamWaitFrames = 0;
    CActionFT_CtrlBase* m_children[kFtChildren] = {};

private:
    void StepLoad();
    void StepFarmMenu();
    void StepSchedule();
    void StepRegularMenu();
    void StepSpecialMenu();
    void StepSkillWindow();
    void StepFarmUpdate();
    void StepEnd();
    void StepScheduleExec();
    void StepFarmState(const FtInput& in);
    void StepComment(const FtInput& in);
    void StopStreams();
    void RefreshMouseClick();
    bool AnyLoadFailed() const;
    bool StreamsFailed();
    void LeaveOnFailure(const char* what);
};

// The running fighter-training mode (action 292), or null.
CActionFighterTrainingMain* GetFighterTrainingMain();
