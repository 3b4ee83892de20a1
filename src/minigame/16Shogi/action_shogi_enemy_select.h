// The parlour's selection screen (action 148): lists the opponents or mate puzzles the story has made
// available, newest first, in the conversation's choice window, confirms an opponent with its card and
// records the choice as the named story flag the shogi game reads.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/minigame/16Shogi/shogi_list_file.h"

class CFileBase;
class CSIXAXISListener;
class CSprPopupWindow;
class CSpriteSelectWindow;

constexpr int32_t kShogiEnemySelectActionId = 148;

class CActionShogiEnemySelect : public CActionBase {
public:
    using Step = void (CActionShogiEnemySelect::*)();

    CActionShogiEnemySelect(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionShogiEnemySelect() override;
    CActionShogiEnemySelect(const CActionShogiEnemySelect&) = delete;
    CActionShogiEnemySelect& operator=(const CActionShogiEnemySelect&) = delete;

    int32_t GetKind() override { return 2; }  // no pause menu over the list
    void PostUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;

    void StepLoad();
    void StepConfirm();
    void StepWaitBlink();
    void StepApply();
    void DrawConfirm();
    void OnChoice(int32_t line);

    Step updateStep = &CActionShogiEnemySelect::StepLoad;
    Step drawStep = nullptr;
    uint8_t* records = nullptr;
    uint32_t recordCount = 0;  // whole records in the file
    CSIXAXISListener* listener = nullptr;
    CSpriteSelectWindow* window = nullptr;
    CSprPopupWindow* cardFrame = nullptr;
    CFileBase* listFile = nullptr;
    int32_t yesNoCursor = 0;  // 0 yes, 1 no
    char lines[mng_shogi::kShogiListLines][mng_shogi::kShogiListLineBytes] = {};
    uint32_t count = 0;
    uint32_t lastFlag = 340;
    uint32_t firstFlag = 340;
    uint32_t selected = 0;
    uint32_t frameCounter = 0;
    uint32_t reopened = 0;
    uint32_t localised = 0;
    int32_t choiceOpened = 0;  // the window opened by the last list build
    int32_t inChoiceCallback = 0;

private:
    void OpenList();
    void EndWithoutChoice();
    const uint8_t* SelectedRecord() const;
    void MoveYesNo(int32_t to);
};
