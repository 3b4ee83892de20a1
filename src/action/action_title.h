// The title screen (action id 63): the logo and press-start prompt with the title music, the main menu and
// its entries, and the hand-over of the game to the mission framework. The title mission creates it, asks
// IsReady, then BeginIntro and StartFlow. Everything runs as states of the main slot; a side slot runs the
// idle timer of the press-start screen.
#pragma once

#include <cstdint>

#include "src/action/action_title_state.h"
#include "src/cse/cse_reload_base.h"

class CTitleCse;
class CSIXAXISListener;
class CPauseOption;
class CActionLoadGame;
class SpecialGamesMenu;
struct PadButtonState;

constexpr int32_t kTitleActionId = 63;
constexpr int32_t kTitleCueSheet = 171;
constexpr int32_t kTitleIdleFrames = 2820;
constexpr int32_t kTitleNoLoadSlot = 41;
constexpr uint32_t kTitleMusicNone = 0xFFFFFFFFu;

// Menu entry ids.
enum eTitleEntry : int32_t {
    eTitleNewGame = 0,
    eTitleLoadGame = 1,
    eTitleClearDataGame = 2,
    eTitlePremium = 3,
    eTitleUltimate = 4,
    eTitleMovieGallery = 5,
    eTitleSpecialGames = 6,
    eTitleExtras = 7,
    eTitleOptions = 8,
    eTitleQuit = 9,
};

class CActionTitle final : public CActionCseReloadBase {
public:
    using State = void (CActionTitle::*)();

    CActionTitle(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionTitle() override;

    int32_t GetKind() override;
    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;
    void ReloadCse(int32_t value) override;

    // ---- what the title mission asks
    bool IsReady() const;
    void BeginIntro();
    void StartFlow();
    // The older names the title mission calls.
    void Begin() { BeginIntro(); }
    void TakeOver() { StartFlow(); }

    // ---- what the application shell and the popups ask
    bool IsMusicStarted() const;
    bool IsPressStartShowing() const;
    // The quit question's answer: a yes ends the game.
    void ConfirmQuit(int32_t answer);
    void ForwardKeepDisplay(int32_t answer);
    void ForwardRevertDisplay(int32_t answer);
    void ForwardRefreshDisplayModes();
    void ForwardDefaultGraphics(int32_t answer);
    void ForwardDefaultVolumes(int32_t answer);
    void ForwardDefaultSettings(int32_t answer);
    void ForwardDisplayChange(int32_t answer);
    void SetupOptionsHelpFont();

    // The title load request: raised with the slot the load screen chose; the slot is 41 when none.
    static inline int32_t s_loadRequestPending = 0;
    static inline int32_t s_loadRequestSlot = kTitleNoLoadSlot;

    // ---- states of the press-start screen and the flow
    void FadeIn();
    void FadeOut();
    void WaitFadeClear();
    void WaitFadeOpaque();
    void PressStart();
    void WaitSignIn();
    void IdleTimer();
    void StartDemo();
    void BackToPressStart();
    void ReturnToMenu();
    void SaveSystemData();
    void WaitSave();
    void HandOver();
    // ---- the main menu and the entries that open a mode or a screen
    void BuildMenu();
    void TitleMenu();
    void OpenUltimateBox();
    void WaitUltimateBox();
    void OpenMovieGallery();
    void WaitMovieGallery();
    void SpecialGamesEntry();
    void OpenSpecialGames();
    void RunSpecialGames();
    void OpenExtras();
    void WaitExtras();
    void OpenOptions();
    void RunOptions();
    void OpenQuitPopup();
    void WaitQuitPopup();
    // ---- the entries that start or load a game
    void DifficultySetup();
    void DifficultySelect();
    void CloseDifficulty();
    void BonusItems();
    void ShowOneSheet();
    void WaitOneSheetShown();
    void WaitOneSheetClosed();
    void StartGame();
    void LoadClearData();
    void LoadGame();
    void WaitLoadScreen();
    void AfterLoadScreen();
    void ReturnFromLoad();
    void LoadSlot();
    void AfterLoadSlot();
    void PremiumSetup();
    void PremiumMenu();
    void ClosePremium();
    void NewPremium();

    void PlayTitleMusic();
    // Raises the named flags of the unlocks a cleared game brought.
    static void ApplyTitleUnlocks();

    // ---- read by the title mission, the shell and tests
    CTitleCse* GetLayout() const { return m_layout; }
    int32_t GetEntryCount() const { return m_entryCount; }
    int32_t GetEntry(int32_t i) const { return i >= 0 && i < m_entryCount ? m_entries[i] : -1; }
    int32_t GetCursor() const { return m_cursor; }
    uint32_t GetMusic() const { return m_music; }
    uint32_t GetIdleFrames() const { return m_idleFrames; }
    int32_t GetDifficultyCount() const { return m_difficultyCount; }
    int32_t GetDifficulty(int32_t i) const { return i >= 0 && i < m_difficultyCount ? m_difficulties[i] : -1; }
    int32_t GetDifficultyCursor() const { return m_difficultyCursor; }
    int32_t GetPremiumCursor() const { return m_premiumCursor; }
    int32_t GetMissionValue() const { return m_missionValue; }
    int32_t GetLoadMode() const { return m_loadMode; }
    int32_t GetLoadedSlot() const { return m_loadedSlot; }
    uint32_t GetFadeColour() const { return m_fadeColour; }
    int32_t GetFadeFrames() const { return m_fadeFrames; }
    CPauseOption* GetOptionsPage() const { return m_options; }
    SpecialGamesMenu* GetSpecialGames() const { return m_specialGames; }
    bool InState(State s) const { return m_main.Is(s); }
    bool SideInState(State s) const { return m_side.Is(s); }
    State GetAfterFade() const { return m_afterFade; }
    // The entry the cursor stands on.
    int32_t CurrentEntry() const { return GetEntry(m_cursor); }
    // The last answer the quit question brought (-1 none).
    int32_t m_quitAnswer = -1;

private:
    void ReleaseAll();
    void SwitchMain(State s, int32_t frames = 0) { m_main.Switch(s, frames); }
    void StartFade(int32_t frames, uint32_t colour, State after, bool out, int32_t delay = 0);
    PadButtonState* Pad() const;
    bool Confirm() const;
    bool Cancel() const;
    // Menu list movement over n rows: the new cursor (the same when nothing moved). upFirst chooses which
    // direction is tested first.
    int32_t MoveInList(int32_t cursor, int32_t n, bool upFirst) const;
    void PlayCue(uint32_t cue) const;
    void SetMenuHelp();
    void PutTitleRecord();
    void ShowDifficultyList();
    void OpenPremiumSubMenu();
    void ForwardOption(int32_t kind, int32_t answer);
    bool SaveFileFound() const;

    TitleStateSlot<CActionTitle> m_main;
    TitleStateSlot<CActionTitle> m_side;
    CTitleCse* m_layout = nullptr;
    CSIXAXISListener* m_listener = nullptr;
    CPauseOption* m_options = nullptr;
    SpecialGamesMenu* m_specialGames = nullptr;
    uint32_t m_idleFrames = 0;
    uint32_t m_music = kTitleMusicNone;
    int32_t m_entries[10] = {};
    int32_t m_entryCount = 0;
    int32_t m_cursor = 0;
    int32_t m_rebuild = 0;
    int32_t m_difficulties[4] = {};
    int32_t m_difficultyCount = 0;
    int32_t m_difficultyCursor = 1;
    int32_t m_premiumCursor = 0;
    int32_t m_oneSheetFlag = 0;
    CActionLoadGame* m_loadScreen = nullptr;
    int32_t m_loadedSlot = 0;
    int32_t m_loadMode = 0;
    int32_t m_premiumLoad = 0;
    int32_t m_reopen = 0;
    int32_t m_bonusStep = 0;
    // Which entry the running sub-flow belongs to: the load raised by the load screen's request counts as
    // entry 1 whatever the cursor holds.
    int32_t m_flowEntry = -1;
    State m_afterFade = nullptr;
    uint32_t m_fadeColour = 0xFFFFFFFFu;
    int32_t m_fadeFrames = 0;
    int32_t m_missionValue = 0;
    // The ReturnToMenu member in use: what to undo before the common part.
    int32_t m_returnFrom = -1;
};

// The mouse rows of the difficulty list of n entries (at least 2): the first row's top and the gap
// between rows (the rows are 40 high and centred on the middle of a two-row list).
void TitleDifficultyRows(int32_t n, int32_t* top, int32_t* gap);
// The load screen's request that the title load a slot at once.
void RequestTitleLoad(int32_t slot);
// The older name of the same request.
inline void TitleSetLoadRequest(int32_t slot) { RequestTitleLoad(slot); }
// Whether the title is to reopen a menu entry (hand-over record 0 is valid).
bool IsTitleResumeRequested();
// The quit popup's answer, for the title of the argument (not used).
void ConfirmQuit(CActionTitle* title, int32_t answer);
