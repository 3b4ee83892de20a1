// What a disciple learns: the ten skills (learned once, when the training record meets the skill's condition
// or a talk script set the skill's story flag; one a screen) and the special-move lessons of the teaching
// choice (action 308), whose last lesson teaches the move.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class FarmSaveBlock;
class CSprPopupTextList;

constexpr int32_t kFtSkillCount = 10;
constexpr int32_t kFtSpecialMoveCount = 10;
constexpr int32_t kFtLearnHactSelectActionId = 308;
// Story flags of the disciple in training: skill k learned, special move m learned.
constexpr int32_t kFtSkillFlagFirst = 1185;
constexpr int32_t kFtSpecialMoveFlagFirst = 1195;

// Whether disciple d (0-4) of the block meets skill k's condition; never for another disciple or skill.
bool FtSkillCondition(const FarmSaveBlock& block, int32_t disciple, int32_t k);
// Learns at most one skill for the current disciple when it is the screen's disciple: first a skill whose
// story flag a script set, then the first whose condition holds. Returns the skill learned, or -1.
int32_t FtLearnNextSkill(FarmSaveBlock& block, int32_t screenDisciple);
// The balloon that announces skill k on a status screen.
void FtQueueSkillBalloon(CSprPopupTextList* popups, int32_t k);
// The skill's display name (the built-in one until the string table is bound); "" outside 0-9.
const char* FtSkillName(int32_t k);
const char* FtSpecialMoveName(int32_t m);

// The special-move teaching choice: a choice window of the moves the current disciple can be taught now.
class CActionFT_LearnHactSelect final : public CActionBase {
public:
    CActionFT_LearnHactSelect(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFT_LearnHactSelect() override;
    // With nothing to teach the window opens empty and closes without a report: the action ends with it.
    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override {}

    // One lesson of move m for the current disciple: the last one teaches the move. A move without open
    // lessons (0) is refused. Returns false when refused.
    static bool GiveLesson(int32_t m);
    // The choice window's report: the lesson of the chosen entry, then the action ends at once.
    static void OnChosen(int32_t index, int32_t timedOut, void* user);

    int32_t m_items[kFtSpecialMoveCount] = {};
    uint32_t m_itemCount = 0;
    bool m_choiceOpened = false;

private:
    void BuildList();
};
