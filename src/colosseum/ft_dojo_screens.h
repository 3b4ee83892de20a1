// The dojo's schedule, menu, status, skill, facility and week windows as the main action drives them: their
// masks, the cursor each reports with its decided flag, and the operations the main action calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/colosseum/fighter_training_window.h"
#include "src/save_data/farm_save_block.h"

class CSEObj;
class CActionMovie;
class InputMouse;

class CFtBackOutWindow : public CActionFT_ExecBase {
public:
    CFtBackOutWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId, uint32_t visible, uint32_t active)
        : CActionFT_ExecBase(id, priority, heapCategory, parentId) {
        m_visibleMask = visible;
        m_activeMask = active;
    }
    void Update() override { Step(ReadFtInput(m_listener)); }
    void Step(const FtInput& in) {
        if (m_inactive == 0 && in.cancel) m_cancelled = 1;
    }
    int32_t m_choice = 0;
};

// The dojo's standing: the totals over the five disciples, the match kinds any of them has beaten and how
// many disciples are trained, fixed when the window is made.
class CActionFT_FarmStateWindow final : public CActionFT_WindowBase {
public:
    CActionFT_FarmStateWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFT_FarmStateWindow() override;
    void ComputeTotals();
    void Update() override;
    void Draw() override;
    void OnVisibilityChanged(uint32_t mask, int32_t hidden) override;
    void BindLayouts(CCSEObjAll* const* layouts) override;
    CSEObj* m_panel = nullptr;
    CSEObj* m_levelIcons[9] = {};
    CSEObj* m_menuIcons[9] = {};
    uint32_t m_menuIconNodes[9] = {136, 137, 138, 139, 144, 140, 141, 142, 143};
    uint32_t m_levelIconNodes[9] = {127, 128, 129, 130, 135, 131, 132, 133, 134};
    uint32_t m_levelNodes[3] = {0x10001, 0x10002, 0x10003};
    uint32_t m_totalPrize = 0;
    uint32_t m_totalWins = 0;
    uint32_t m_totalLosses = 0;
    uint32_t m_totalTurns = 0;
    uint32_t m_conquered = 0;  // 0-15
    uint32_t m_trained = 0;    // 0-5
};

// The disciple's status: every change clamps the value, writes it into the current disciple's record at once
// and animates the display from the old value to the new one.
class CActionFT_HumanWindow final : public CActionFT_WindowBase {
public:
    // The six displayed values: the three abilities, Hp and two copies of HpMax (the second moves faster).
    enum : int32_t { kStatA = 0, kStatB = 1, kStatC = 2, kHp = 3, kHpMax = 4, kHpMax2 = 5, kValues = 6 };
    CActionFT_HumanWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFT_HumanWindow() override;
    void Update() override;
    void Draw() override;
    void OnVisibilityChanged(uint32_t mask, int32_t hidden) override;
    void BindLayouts(CCSEObjAll* const* layouts) override;
    void ResetArrows();
    void ChangeHpMax(int32_t d);
    void ChangeHp(int32_t d);
    void ChangeStatA(int32_t d);
    void ChangeStatB(int32_t d);
    void ChangeStatC(int32_t d);
    // Condition within 0-119; at 20 or more the three injury flags clear.
    void ChangeCondition(int32_t d);
    void ChangeMorale(int32_t d);
    // The display jumps to the stored values.
    void SnapValues();
    void PulseCondition();
    void PlayIn() { OnVisibilityChanged(m_visibleMask, 0); }
    void PlayOut() { OnVisibilityChanged(m_visibleMask, 1); }
    void MoveTo(float x, float y);
    void StepAnimation();
    void RefreshLevels();

    CSEObj* m_frameObj = nullptr;
    CSEObj* m_panel = nullptr;
    CSEObj* m_arrows = nullptr;
    CSEObj* m_hpMaxBar = nullptr;
    CSEObj* m_hpBar = nullptr;
    CSEObj* m_hpMaxBar2 = nullptr;
    CSEObj* m_conditionLevel = nullptr;
    CSEObj* m_moraleLevel = nullptr;
    CSEObj* m_conditionFlash = nullptr;
    CSEObj* m_moraleFlash = nullptr;
    uint32_t m_conditionNodes[6] = {0x60001, 0x60025, 0x6001E, 0x60017, 0x60010, 0x60009};
    uint32_t m_moraleNodes[5] = {0x50029, 0x50021, 0x50019, 0x50011, 0x50001};
    uint32_t m_chartNodes[4] = {0x1002C, 0x1002D, 0x1002E, 0x1002B};
    uint32_t m_skillNodes[3] = {0xE0024, 0xE0025, 0xE0026};
    int32_t m_shown[kValues] = {};
    int32_t m_target[kValues] = {};
    int32_t m_from[kValues] = {};
    int32_t m_condition = 0;
    int32_t m_morale = 0;
    int32_t m_disciple = 0;
    int32_t m_turns = 0;
    float m_slowT = 1.0f;
    float m_fastT = 1.0f;
    int32_t m_conditionRefresh = 0;
    int32_t m_moraleRefresh = 0;

private:
    void ChangeStat(int32_t value, int32_t d, const uint32_t* arrowNodes);
    void ChangeLevel(bool morale, int32_t d);
    void DrawChart();
    void DrawDetails();
};

class CActionFT_ResultMenu final : public CActionFT_CtrlBase {
public:
    using CActionFT_CtrlBase::CActionFT_CtrlBase;
};

// The nine-entry list the regular and special menus share: the cursor (the chosen code), and the window of
// seven visible entries top..end that follows it.
class CFtMenuList : public CFtBackOutWindow {
public:
    using CFtBackOutWindow::CFtBackOutWindow;
    ~CFtMenuList() override;
    void Update() override { Step(ReadFtInput(m_listener)); }
    void Step(const FtInput& in);
    // Puts the cursor on entry e (0 for anything outside 0-8) and brings it into the window.
    void OpenAt(int32_t e);
    void OnVisibilityChanged(uint32_t mask, int32_t hidden) override;
    void BindLayouts(CCSEObjAll* const* layouts) override;
    void OnActiveChanged() override;
    void Draw() override;
    // The entry's label: the string table's text, else the built-in one.
    virtual const char* Label(int32_t entry) const = 0;
    int32_t m_top = 0;
    int32_t m_end = 6;
    int32_t m_refusalHeld = 0;
    // The help text asked last: message type and its two arguments.
    int32_t m_helpType = -1;
    int32_t m_helpArgs[2] = {0, 0};
    uint32_t m_lastCue = 0;
    // The frame and the cursor (owned by the layout), the seven row plates and nine icons (owned here).
    CSEObj* m_frame = nullptr;
    CSEObj* m_cursorObj = nullptr;
    CSEObj* m_rows[7] = {};
    CSEObj* m_icons[9] = {};

protected:
    // The kind of icon the entries show.
    virtual int32_t IconKind() const = 0;
    // The look of an entry's icon.
    virtual int32_t IconLook(int32_t entry) const;
    // Draws visible row `row` (entry e) itself instead of its label; false to print the label.
    virtual bool DrawRow(int32_t /*row*/, int32_t /*entry*/) { return false; }
    // Further objects the list makes, and hides with its rows.
    virtual void BindExtras(CCSEObjAll* /*frame*/) {}
    virtual void HideExtras() {}
    void PlayCue(uint32_t cue);
    // The mouse's wheel and hover; true when it moved the cursor.
    bool StepMouse();
    // The cursor and the row plates on their anchors.
    void PlaceRows();
    void RefreshIconLooks();

    // The entry the list opens on when shown.
    virtual int32_t OpeningEntry() const = 0;
    // The refusal message type for a decide on the cursor, or 0 when the choice is accepted.
    virtual int32_t Refusal() const = 0;
    virtual void ShowHelp() = 0;
    void ShowMessage(int32_t type, int32_t kind, int32_t row);
};

class CActionFT_RegularMenu final : public CFtMenuList {
public:
    CActionFT_RegularMenu(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
        : CFtMenuList(id, priority, heapCategory, parentId, 0x8000000, 0x8000000) {}
    const char* Label(int32_t entry) const override;

protected:
    int32_t IconKind() const override;
    int32_t IconLook(int32_t entry) const override;
    int32_t OpeningEntry() const override;
    int32_t Refusal() const override;
    void ShowHelp() override;
};

class CActionFT_SpecialMenu final : public CFtMenuList {
public:
    CActionFT_SpecialMenu(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFT_SpecialMenu() override;
    const char* Label(int32_t entry) const override;
    // The opponent kinds of this week's three training matches.
    int32_t m_matchKinds[3] = {13, 18, 22};
    // The panels of the three match rows (owned here).
    CSEObj* m_matchPanels[3] = {};
    // The dojo-wide wins over a match kind, in the string table's text for it.
    static std::string MatchWinsText(int32_t kind);

protected:
    int32_t IconKind() const override;
    bool DrawRow(int32_t row, int32_t entry) override;
    void BindExtras(CCSEObjAll* frame) override;
    void HideExtras() override;
    int32_t OpeningEntry() const override;
    int32_t Refusal() const override;
    void ShowHelp() override;
};

// Equips the disciple with up to three learned skills and one learned special move; every change goes into
// the record at once. Mode 0 picks a slot (0-2 skills, 3 the move), modes 1 and 2 pick from the ten entries.
class CActionFT_SkillWindow final : public CFtBackOutWindow {
public:
    CActionFT_SkillWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    void Update() override;
    void OnVisibilityChanged(uint32_t mask, int32_t hidden) override;
    // remove: the remove button's first press this frame.
    void Step(const FtInput& in, bool remove);
    // Copies the slots and masks of the disciple the visit started with; stray words read as empty.
    void LoadSlots();
    bool IsLearned(int32_t mode, int32_t entry) const;
    int32_t m_mode = 0;
    int32_t m_slot = 0;
    int32_t m_list = 0;
    int32_t m_listTop = 0;
    int32_t m_listEnd = 7;
    int32_t m_switchDelay = 0;
    int32_t m_entryDelay = 0;
    int32_t m_skills[3] = {kFarmEmptySlot, kFarmEmptySlot, kFarmEmptySlot};
    int32_t m_move = kFarmEmptySlot;
    uint32_t m_skillMask = 0;
    uint32_t m_moveMask = 0;
    int32_t m_helpType = -1;
    // The refusal cue sounded this frame.
    int32_t m_refused = 0;
    uint32_t m_lastCue = 0;
    void BindLayouts(CCSEObjAll* const* layouts) override;
    void Draw() override;
    // Layout objects of "pjs_t_ikusei_skill_set" (owned by the layout).
    CSEObj* m_skillPanel = nullptr;
    CSEObj* m_movePanel = nullptr;
    CSEObj* m_listPanel = nullptr;
    CSEObj* m_skillHighlight = nullptr;
    CSEObj* m_moveHighlight = nullptr;
    CSEObj* m_listCursor = nullptr;

private:
    void PlayCue(uint32_t cue);
    // The list opened or closed: its cursor, prompt node and the slot's highlight follow.
    void ShowListPrompt(bool shown);
    // The slot highlight of the kind under the slot cursor on its anchor, the other hidden; the list cursor
    // on its row.
    void PlaceHighlights();
    // The mouse over the slots (mode 0) or the list rows and its wheel; the cursors move, cues follow.
    void StepMouse();
    int32_t Disciple() const;
    void OpenList(int32_t equipped);
};

class CFileIkuseiFarmUpdate;

// The facility upgrades: a list of the nine facilities (seven in view) and the purchase of the next level.
class CActionFT_FarmUpdate final : public CFtBackOutWindow {
public:
    CActionFT_FarmUpdate(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFT_FarmUpdate() override;
    void Update() override { Step(ReadFtInput(m_listener)); }
    void Draw() override;
    void OnVisibilityChanged(uint32_t mask, int32_t hidden) override;
    void BindLayouts(CCSEObjAll* const* layouts) override;
    void Step(const FtInput& in);
    // Buys the next level of the facility under the cursor; false (nothing changes) when refused.
    bool BuyUpgrade();
    CSEObj* m_panel = nullptr;
    CSEObj* m_rows[7] = {};
    CSEObj* m_cursorObj = nullptr;
    CSEObj* m_levelIcons[9] = {};
    CSEObj* m_menuIcons[9] = {};
    CSEObj* m_buyEffect = nullptr;
    CSEObj* m_frameWide = nullptr;
    CSEObj* m_frameNormal = nullptr;
    CSEObj* m_rankShow2 = nullptr;
    CSEObj* m_rankShow1 = nullptr;
    uint32_t m_rowNodes[7] = {146, 147, 148, 149, 150, 151, 152};
    uint32_t m_cursorNodes[7] = {139, 140, 141, 142, 143, 144, 145};
    uint32_t m_levelIconNodes[9] = {121, 122, 123, 124, 129, 125, 126, 127, 128};
    uint32_t m_menuIconNodes[9] = {130, 131, 132, 133, 138, 134, 135, 136, 137};
    uint32_t m_levelNodes[3] = {0x20001, 0x20002, 0x20003};
    int32_t m_top = 0;
    int32_t m_bottom = 6;
    int32_t m_helpLocked = 0;
    int32_t m_helpType = -1;
    // The two stages of the rank-up show; input waits for both.
    int32_t m_rankShowWait = 0;
    int32_t m_rankShowPlaying = 0;
    // The last cue the window played (0 none).
    uint32_t m_lastCue = 0;
    CFileIkuseiFarmUpdate* m_prices = nullptr;

private:
    void PlayCue(uint32_t cue);
    void PlaceParts();
    bool StepRankShow();
    void StepMouse();
};

// Regular menu codes of a schedule slot and the special-slot codes.
enum : int32_t {
    kFtMenuRoadWork = 4,
    kFtMenuCondition = 7,
    kFtMenuBreak = 8,
    kFtSlotEmpty = 10,
    kFtSlotContinuation = 11,
};
// A stored regular slot value that is a menu (0-8), empty or a continuation; anything else reads as empty, so
// no saved word ever indexes the per-menu arrays.
int32_t FtSanitizeSlot(int32_t value);
// A stored special value 0-8 or empty.
int32_t FtSanitizeSpecial(int32_t value);

// The weekly schedule: m_choice is its cursor (0-3 the regular slots, 4 the special slot, 5 run the week).
class CActionFT_Schedule final : public CFtBackOutWindow {
public:
    CActionFT_Schedule(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFT_Schedule() override;
    void BindLayouts(CCSEObjAll* const* layouts) override;
    void OnVisibilityChanged(uint32_t mask, int32_t hidden) override;
    void OnActiveChanged() override;
    void Update() override;
    void Step(const FtInput& in);
    // The regular menu decided for the slot under the cursor.
    void SetSlotMenu(int32_t menu);
    void SetSpecialMenu(int32_t item);
    void SetCursor(int32_t cursor);
    bool IsComplete() const;
    // Week stage 49 starts only with the tournament challenge.
    bool CanStart() const;
    void LoadSchedule();
    void StoreSchedule() const;
    int32_t m_slots[4] = {kFtSlotEmpty, kFtSlotEmpty, kFtSlotEmpty, kFtSlotEmpty};
    int32_t m_special = kFtSlotEmpty;
    int32_t m_lastSlotMenu = -1;
    int32_t m_lastSpecialMenu = -1;
    int32_t m_messageHeld = 0;
    // The help text asked this frame: message type and its two arguments.
    int32_t m_helpType = -1;
    int32_t m_helpArgs[2] = {0, 0};
    // Slots whose icons were rebuilt (bit k).
    uint32_t m_rebuilt = 0;
    int32_t m_hoveredBox = -1;
    uint32_t m_lastCue = 0;
    // Layout objects of "pjs_t_ikusei" (owned by the layout) and the slot icons (owned here).
    CSEObj* m_frame = nullptr;
    CSEObj* m_startButton = nullptr;
    CSEObj* m_cursor = nullptr;
    CSEObj* m_wideCursor = nullptr;
    CSEObj* m_startCursor = nullptr;
    CSEObj* m_icons[5] = {};
    CCSEObjAll* m_iconLayout = nullptr;
    // The cursor picture that fits the cursor position.
    CSEObj* CursorPicture() const;

private:
    void RebuildSlotIcons(int32_t k);
    // The mouse's hover over the six boxes; true when it moved the cursor.
    bool StepMouse();
    // The cursor picture on its anchor and the start button's face.
    void UpdatePictures();
    void PlayCue(uint32_t cue);
    bool ScriptedStart() const;
    void MoveRight();
    void MoveLeft();
};

// One training table cell set: the disciple's week as the window runs it, with its four tables.
class CFileIkuseiTrainingParam;
class CFileIkuseiSaboriParam;
class CFileIkuseiSelfTrainingParam;
class CFileIkuseiHurtParam;

// The week's run: made on demand by the main action; reports finished through cancelled.
class CActionFT_ScheduleExecWindow final : public CFtBackOutWindow {
public:
    CActionFT_ScheduleExecWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFT_ScheduleExecWindow() override;
    void BindLayouts(CCSEObjAll* const* layouts) override;
    void Update() override;
    bool IsFinished() const { return m_done != 0; }

    void LoadParams();
    void StepSlots(bool decide);
    void RollSabori();
    void ApplySlotResult();
    void RollInjury();
    void ApplySelfTrainingOutcome();
    void FinishWeek();
    int32_t CurrentMenu() const;
    // Releases any running movie and starts the current slot's training movie (the skip movie when skipped).
    void PlaySlotMovie(int32_t menu);
    // The movie, once prepared, starts playing; a released movie hides its frame.
    void WatchMovie();
    void PlayTrainingVoice();
    // Keeps the pointer, the icons and the badges on their anchors.
    void PlacePointers();
    void PlayCloseAnimations();
    void Draw() override;
    // The sound cue of a menu's training voice (0-3) or rest voice (4) for the current disciple; 0 for none.
    static uint32_t TrainingVoiceCue(int32_t disciple, int32_t voice);

    int32_t m_phase = 0;
    int32_t m_slots[4] = {kFtSlotEmpty, kFtSlotEmpty, kFtSlotEmpty, kFtSlotEmpty};
    int32_t m_special = kFtSlotEmpty;
    int32_t m_slot = 0;
    int32_t m_frames = 0;
    int32_t m_moviePlaying = 0;
    int32_t m_done = 0;
    int32_t m_alpha = 255;
    int32_t m_skipped = 0;
    int32_t m_injured = 0;
    int32_t m_healedShown = 0;
    int32_t m_injuryShown = 0;
    int32_t m_voiceFrames = 0;
    int32_t m_conditionBand = 0;
    int32_t m_moraleBand = 0;
    int32_t m_tableLevel = 1;
    int32_t m_disciple = -1;
    int32_t m_loadFailed = 0;
    // The movie name the current slot asked for.
    char m_movieName[64] = {};
    int32_t m_movieStarted = 0;
    // Set on the first drawn frame of a playing movie: its picture shows from the second.
    int32_t m_drawDelay = 0;
    CActionMovie* m_movie = nullptr;
    // Every cue the week played, in order.
    std::vector<uint32_t> m_cuesPlayed;
    // Layout objects of "pjs_t_ikusei_training" (owned by the layout) and the week's own instances.
    CSEObj* m_frames6[6] = {};
    CSEObj* m_pointer = nullptr;
    CSEObj* m_widePointer = nullptr;
    CSEObj* m_injuryBadge = nullptr;
    CSEObj* m_healedBadge = nullptr;
    CSEObj* m_movieFrame = nullptr;
    CSEObj* m_promptPanel = nullptr;
    CSEObj* m_anchors = nullptr;
    CSEObj* m_icons[5] = {};
    CSEObj* m_doneBadges[5] = {};
    CSEObj* m_skipBadges[5] = {};
    int32_t m_twoSlot[5] = {};
    CFileIkuseiTrainingParam* m_training = nullptr;
    CFileIkuseiSaboriParam* m_sabori = nullptr;
    CFileIkuseiSelfTrainingParam* m_selfTraining = nullptr;
    CFileIkuseiHurtParam* m_hurt = nullptr;

private:
    CActionFT_HumanWindow* Human() const;
    bool ScriptedStart() const;
    CActionMovie* Movie() const;
    void PlayCue(uint32_t cue);
    void ShowPointerOn(int32_t slot);
    void DestroyViews();
    void ReplaceIcon(int32_t slot, int32_t kind, int32_t code);
    CCSEObjAll* m_iconLayout = nullptr;
};
