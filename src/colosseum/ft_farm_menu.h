// The dojo menu (action 293): the seven-item hub of fighter training, shown in states 2-7 and 9-12 and taking
// input only in state 2. Its decision sends the main action to the schedule, the two comments, the skill
// window, the dojo status, the facility upgrade or the end of the mode; the message window shows the help of
// the item under the cursor.
#pragma once

#include <cstdint>

#include "src/colosseum/fighter_training_window.h"

class CSEObj;

constexpr int32_t kFtFarmMenuActionId = 293;
constexpr int32_t kFtFarmMenuItems = 7;
constexpr int32_t kFtFarmMenuQuit = 6;
constexpr int32_t kFtFarmMenuOpenDelay = 15;

class CActionFT_FarmMenu final : public CActionFT_ExecBase {
public:
    CActionFT_FarmMenu(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFT_FarmMenu() override;

    void Update() override;
    void Draw() override;
    void OnVisibilityChanged(uint32_t mask, int32_t hidden) override;
    void BindLayouts(CCSEObjAll* const* layouts) override;
    void OnActiveChanged() override;

    // One frame of input (Update reads the pad).
    void Step(const FtInput& in);
    // The label of item 0-6 (the string table's text or its built-in default).
    static const char* GetLabel(int32_t item);

    int32_t m_choice = 0;
    CSEObj* m_frame0 = nullptr;
    CSEObj* m_frame1 = nullptr;
    CSEObj* m_rows[kFtFarmMenuItems] = {};
    CSEObj* m_anchors = nullptr;
    uint32_t m_rowNodes[kFtFarmMenuItems] = {0x40000, 0x40100, 0x40200, 0x40300, 0x40400, 0x40500, 0x40600};
    int32_t m_lastChoice = 0;
    int32_t m_mustStay = 0;
    int32_t m_helpHeld = 0;
    int32_t m_inputDelay = 0;
    // The cue of the last move or decision (0 none), for the screens that report on it.
    uint32_t m_lastCue = 0;

private:
    void PlayCue(uint32_t cue);
    void PlayRow(int32_t row, int32_t anim);
    void ShowMessage(int32_t type);
};
