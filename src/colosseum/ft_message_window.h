// The dojo's message window (action 296: one line of help or description text at the bottom of the screen,
// looked up by message type in five message tables and the tournament table it loads itself) and money
// window (action 297: the dojo funds, rolling to a new amount within one second, and the dojo rank).
#pragma once

#include <cstdint>

#include "src/colosseum/fighter_training_window.h"

class CSEObj;
class CFileIkuseiMsg;
class CFileIkuseiRmenuMsg;
class CFileIkuseiSMenuMsg;
class CFileIkuseiSkillMsg;
class CFileIkuseiSSkillMsg;
class CFileIkuseiTournamentMsg;

constexpr int32_t kFtMessageWindowActionId = 296;
constexpr int32_t kFtMoneyWindowActionId = 297;
constexpr int32_t kFtWrapBytes = 1024;
constexpr int32_t kFtDojoFundsCounter = 7;

// The six tables' paths.
constexpr const char* kIkuseiMsgPath = "data/pause/tougijyo/ikusei_msg.bin";
constexpr const char* kIkuseiRmenuMsgPath = "data/pause/tougijyo/ikusei_rmenu_msg.bin";
constexpr const char* kIkuseiSMenuMsgPath = "data/pause/tougijyo/ikusei_smenu_msg.bin";
constexpr const char* kIkuseiSkillMsgPath = "data/pause/tougijyo/ikusei_skill_msg.bin";
constexpr const char* kIkuseiSSkillMsgPath = "data/pause/tougijyo/ikusei_s_skill_msg.bin";
constexpr const char* kIkuseiTournamentMsgPath = "data/pause/tougijyo/ikusei_tournament_msg.bin";

// Draws a table text as it stands (never as a format), word-wrapped into a bounded buffer at the width when
// the language is not one of the three with their own layout (index 3).
void FtPrintTableText(const char* text, int32_t wrapWidth);

class CActionFT_MessageWindow final : public CActionFT_WindowBase {
public:
    CActionFT_MessageWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFT_MessageWindow() override;

    void Draw() override;
    void OnVisibilityChanged(uint32_t mask, int32_t hidden) override;
    void BindLayouts(CCSEObjAll* const* layouts) override;

    void SetMessage(int32_t type, int32_t kind, int32_t row);
    // 1 when all six tables have loaded and were accepted.
    int32_t AreTablesLoaded() const;
    // True when one of the six finished loading without being accepted (it never will be).
    bool HasTableFailed() const;
    // Column 0 of the tournament table at (message row - 13); row 0 when that is outside 0-14.
    const char* GetOpponentText(int32_t messageRow) const;
    const char* GetText() const { return m_text; }

    int32_t m_type = 0;
    CSEObj* m_textPanel = nullptr;
    CSEObj* m_decoration1 = nullptr;
    CSEObj* m_decoration2 = nullptr;
    const char* m_text = nullptr;
    CFileIkuseiMsg* m_help = nullptr;
    CFileIkuseiRmenuMsg* m_rmenu = nullptr;
    CFileIkuseiSMenuMsg* m_smenu = nullptr;
    CFileIkuseiSkillMsg* m_skill = nullptr;
    CFileIkuseiSSkillMsg* m_specialMove = nullptr;
    CFileIkuseiTournamentMsg* m_tournament = nullptr;
};

class CActionFT_MoneyWindow final : public CActionFT_WindowBase {
public:
    CActionFT_MoneyWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);

    void Update() override;
    void Draw() override;
    void BindLayouts(CCSEObjAll* const* layouts) override;

    // One frame of the money roll.
    void StepRoll();
    // The amount shown this frame.
    uint32_t GetShownAmount() const;
    void ShowRank();
    void RefreshRank();
    void PlayOut();

    CSEObj* m_moneyPanel = nullptr;
    CSEObj* m_rankPanel = nullptr;
    uint32_t m_rankNodes[7] = {0x80008, 0x80009, 0x8000A, 0x8000B, 0x8000C, 0x8000D, 0x8000E};
    int32_t m_shownRank = 0;
    uint32_t m_target = 0;
    uint32_t m_start = 0;
    float m_rollTime = 1.0f;
    int32_t m_rollFrames = 0;  // frames into the running roll
    int32_t m_rolling = 0;
};

// The dojo funds (counter 7 of the save data); 0 without save data.
uint32_t GetDojoFunds();
