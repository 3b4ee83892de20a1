// The darts common screen ("pjs_mg_darts_anm", 29 objects): the menus, the game title, the pop-ups and the
// winner banner shared by every game. Minimal for now (darts common screen): the operations the flow calls
// exist and the layout loads; they draw nothing yet, but the pop-ups report finished.
#pragma once

#include <cstdint>

#include "src/minigame/04Darts/darts_cse.h"

namespace MGDarts {

constexpr int32_t kCommonProject = 5;
constexpr int32_t kCommonObjects = 29;

class MGDartsCseCommon : public MGDartsCse {
public:
    MGDartsCseCommon() : MGDartsCse(kCommonProject, 0) {}
    void OnLayoutReady() override { MGDartsCse::Suspend(); }
    int32_t GetObjectCount() override { return kCommonObjects; }

    void RestartMenus() {}
    void HideMenus() {}
    void ShowPlayerMenu(int32_t /*active*/, int32_t /*cursor*/) {}
    void ShowGameMenu(int32_t /*active*/, int32_t /*cursor*/) {}
    void ShowChoiceMenu4(int32_t /*mode*/, int32_t /*cursor*/) {}
    void ShowChoiceMenu3(int32_t /*mode*/, int32_t /*cursor*/) {}
    void SetMenuPromptHidden(int32_t /*hidden*/) {}
    void DrawMenuPrompts() {}
    void ShowGameTitle(int32_t /*gameType*/, int32_t /*variant*/, int32_t /*kind*/, int32_t /*solo*/) {}
    void ShowInningBanner(int32_t /*inning*/, int32_t /*final*/) {}
    void PlayPopup(int32_t popup, int32_t /*kind*/) { m_lastPopup = popup; }
    bool IsPopupFinished(int32_t /*popup*/) const { return true; }
    void HidePopup(int32_t /*popup*/) {}
    void HideAllPopups() {}
    void ShowWinner(int32_t /*player*/, int32_t /*kind*/) {}

    int32_t m_lastPopup = -1;
};

}  // namespace MGDarts
