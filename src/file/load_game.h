// The save and load slot screen (action 243) and the home-menu save window (action 79). Begun from the
// continue screen, the slot screen reports the chosen slot to it and, when it goes, whether one was chosen.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/menu/home_menu_base.h"
#include "src/action/action_common_popup.h"

class CCSEObjAll;
class CSIXAXISListener;
class CSpriteCommand;

constexpr int32_t kLoadGameActionId = 243;
constexpr int32_t kMemcardWindowActionId = 79;
constexpr int32_t kLoadGameSlotCount = 40;
constexpr int32_t kLoadGameVisibleRows = 7;
constexpr uint32_t kLoadGamePadUp = 0x10000000u;
constexpr uint32_t kLoadGamePadDown = 0x20000000u;
constexpr uint32_t kLoadGameDeleteButton = 1u << 3;
constexpr uint32_t kLoadGameModeMaskExtra = 0x1FD7FF;

// Popup kinds the screen opens; their answers come back through OnPopupResult.
enum eLoadGamePopup : int32_t {
    eLoadGamePopupOverwrite = 4,
    eLoadGamePopupDelete = 5,
    eLoadGamePopupNoSaveData = 6,
    eLoadGamePopupNoFreeSlot = 7,
};

class CActionLoadGame : public CActionBase, public CActionCommonPopupCallback {
public:
    static constexpr int32_t kPlayTimeChars = 10;
    static constexpr int32_t kDateChars = 20;
    static constexpr int32_t kChapterChars = 50;

    CActionLoadGame(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    // Runs the end sequence (EndScreen), then lets go of the layout and the pad listener.
    ~CActionLoadGame() override;
    // The end sequence: the menu decoration back, the world resumed, the closing fade, the continue screen
    // and the caller told. Runs once.
    void EndScreen();

    // Mode 0 loads, 1 saves; file kind 0 the "sav" files, 1 the "clr" files.
    void Begin(int32_t mode, int32_t decoration, int32_t fadeOnClose, int32_t fromContinue, int32_t fileKind = 0,
               int32_t fromPauseOptions = 0);
    void Update() override;
    void Draw() override;
    void OnPopupResult(int32_t result) override;

    void ScanSlots();
    // The scan with the live game data kept aside, and the row count it gives.
    void Rescan();
    void SetupLayout();
    void PlaceCursor();
    void HandleInput(CSpriteCommand& prompt);
    void Confirm();
    void RequestDelete();
    void WriteChosenSlot();
    void PauseWorld();
    void ResumeWorld();
    void OnOverwriteAnswer(int32_t yes);
    void OnDeleteAnswer(int32_t yes);
    void OnNoSaveData(int32_t yes);
    void OnNoFreeSlot(int32_t yes);
    void OnPopupClosed() { m_mayReportNoSaves = 1; }
    // The slot number of the row under the cursor (-1 on the new-save row or with no rows).
    int32_t GetCursorSlot() const;
    const char* GetLabel(int32_t index) const;

    int32_t GetMode() const { return m_mode; }
    int32_t GetRowCount() const { return m_rowCount; }
    int32_t GetCursor() const { return m_cursor; }
    int32_t GetTopRow() const { return m_topRow; }
    int32_t GetSaveCount() const { return m_saveCount; }
    int32_t GetFirstFreeSlot() const { return m_firstFreeSlot; }
    int32_t GetListSlot(int32_t i) const { return i >= 0 && i < m_saveCount ? m_listSlots[i] : -1; }
    const char* GetPlayTimeText(int32_t i) const { return i >= 0 && i < m_saveCount ? m_playTime[i] : ""; }
    const char* GetDateText(int32_t i) const { return i >= 0 && i < m_saveCount ? m_date[i] : ""; }
    const char* GetChapterText(int32_t i) const { return i >= 0 && i < m_saveCount ? m_chapter[i] : ""; }
    bool IsInputEnabled() const { return m_inputEnabled != 0; }
    bool IsClosing() const { return m_closing != 0; }
    bool IsFinished() const { return m_finished != 0; }
    // A slot was chosen (confirmed) on the screen.
    bool IsChosen() const { return m_loadChosen != 0; }
    // The save slot of the chosen row (-1 on the new-save row or with no rows).
    int32_t GetChosenSlot() const { return GetCursorSlot(); }
    bool IsShown() const { return m_shown != 0; }
    bool IsWorldPaused() const { return m_worldPaused != 0; }
    bool IsFromContinue() const { return m_fromContinue != 0; }
    int32_t GetDecoration() const { return m_decoration; }
    int32_t GetOpenPopupKind() const { return m_popupKind; }
    int32_t GetPopupsOpened() const { return m_popupsOpened; }
    uint32_t GetLastCue() const { return m_lastCue; }
    int32_t GetCueCount() const { return m_cueCount; }
    CCSEObjAll* GetLayout() const { return m_layout; }

    // Kept for callers that only ask whether and how the screen was begun.
    bool m_begun = false;

private:
    void PlayCue(uint32_t cue);
    void OpenPopup(int32_t kind, int32_t showFlag);
    void EnterMenuDeco();
    void RestoreMenuDeco();
    void NotifyContinue();
    void NotifyCaller();
    void DrawList();
    int32_t SaveOfRow(int32_t row) const { return m_mode == 1 ? row - 1 : row; }

    CSIXAXISListener* m_listener = nullptr;
    int32_t m_inputEnabled = 0;
    int32_t m_rowCount = 0;
    int32_t m_cursor = 0;
    int32_t m_topRow = 0;
    uint8_t m_closing = 0;
    CCSEObjAll* m_layout = nullptr;
    int32_t m_saveCount = 0;
    uint8_t m_listSlots[kLoadGameSlotCount] = {};
    int32_t m_mode = 0;
    int32_t m_loadChosen = 0;
    int32_t m_saveConfirmed = 0;
    int32_t m_deleteConfirmed = 0;
    int32_t m_fromContinue = 0;
    int32_t m_decoration = 0;
    int32_t m_fadeOnClose = 0;
    int32_t m_firstFreeSlot = -1;
    char m_playTime[kLoadGameSlotCount][kPlayTimeChars] = {};
    int64_t m_timestamps[kLoadGameSlotCount] = {};
    char m_date[kLoadGameSlotCount][kDateChars] = {};
    char m_chapter[kLoadGameSlotCount][kChapterChars] = {};
    uint8_t m_scanSlots[kLoadGameSlotCount] = {};
    int32_t m_worldPaused = 0;
    int32_t m_mayReportNoSaves = 1;
    int32_t m_shown = 0;
    int32_t m_fileKind = 0;
    int32_t m_finished = 0;
    int32_t m_fromPauseOptions = 0;
    bool m_layoutSetUp = false;
    int32_t m_popupKind = -1;
    int32_t m_popupsOpened = 0;
    uint32_t m_lastCue = 0;
    int32_t m_cueCount = 0;
    bool m_ended = false;
};

// The home-menu window through which save points open the save screen.
class CActionMemcardWindow : public CActionHomeMenuBase {
public:
    using CActionHomeMenuBase::CActionHomeMenuBase;
    ~CActionMemcardWindow() override;
    // Request 1 saves, 2 saves with the HUD hidden (the action manager's hide count, given back when the window
    // closes or goes), 3 does nothing.
    void Setup(int32_t request) override;
    int32_t IsClosed() override { return m_request == 0 ? 1 : 0; }
    void Cleanup() override;
    int32_t GetResult() override { return 0; }
    void PostUpdate() override;

    int32_t GetRequest() const { return m_request; }
    bool IsPending() const { return m_pending != 0; }

private:
    void ReleaseHudHide();
    int32_t m_pending = 0;
    int32_t m_request = 0;
    int32_t m_hudHidden = 0;
    int32_t m_conversationPaused = 0;
};
