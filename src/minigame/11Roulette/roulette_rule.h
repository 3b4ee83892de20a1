// The table's rule menu: three rule topics and a back item, and for the chosen topic the page viewer with its
// rule pictures. The rest of the table stands still while it runs; only the system message task goes on.
#pragma once

#include <cstdint>

#include "src/minigame/11Roulette/roulette_task.h"

class CActionTurnPage;

namespace mng_billiard {
class CBilliardInputBase;
class CBilliardTaskSelectWindow;
}  // namespace mng_billiard

namespace mng_roulette {

class CRouletteTaskSystemMessage;

struct RouletteRuleTopic {
    const char* text;
    const char* picture;  // null for the back item
    uint32_t pages;
};
constexpr int32_t kRouletteRuleItems = 4;
constexpr int32_t kRouletteRuleBackItem = 3;
constexpr RouletteRuleTopic kRouletteRuleTopics[kRouletteRuleItems] = {
    {"ルール", "data/2d/picture/rule_roulette_setu", 1},
    {"配当倍率", "data/2d/picture/rule_roulette_hai", 1},
    {"攻略法", "data/2d/picture/rule_roulette_kou", 3},
    {"戻る", nullptr, 0},
};
// The viewer's sheet layout of three pages a sheet.
constexpr int32_t kRouletteRuleSheetLayout = 1;
// Pad bits that leave a picture or turn its pages.
constexpr uint32_t kRulePadBack = 1u << 2;
constexpr uint32_t kRulePadLeft = 1u << 30;
constexpr uint32_t kRulePadRight = 1u << 31;

class CRouletteTaskRule final : public CRouletteTask<CRouletteTaskRule> {
public:
    explicit CRouletteTaskRule(CRouletteTaskSystemMessage* systemMessage);
    ~CRouletteTaskRule() override;

    // Only the step goes; the other handlers and the idle flag stay as they are.
    void ResetHandlers() override;
    void Start();

    // The steps.
    void OpenMenu();
    void ShowMenu();
    void WaitMenu();
    void ShowPicture();
    void PageInput();
    void ClosePicture();
    void CloseMenu();

    int32_t choice = 0;
    mng_billiard::CBilliardTaskSelectWindow* selectWindow = nullptr;
    CActionTurnPage* viewer = nullptr;
    CRouletteTaskSystemMessage* message = nullptr;
    // The input the menu and the pictures read; null: the scene's pad.
    mng_billiard::CBilliardInputBase* input = nullptr;

private:
    mng_billiard::CBilliardInputBase* Input() const;
    // The viewer while it is still the live page viewer of the action manager.
    CActionTurnPage* LiveViewer() const;
    void DropViewer();
};

}  // namespace mng_roulette
