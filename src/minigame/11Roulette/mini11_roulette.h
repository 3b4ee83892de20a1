// The roulette action (id 261): builds the roulette scene and its main task, forwards its passes to the
// scene's task list, answers the pause system through the main task and reports ready once the scene has
// loaded.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"

namespace mng_roulette {
class CRouletteScene;
class CRouletteTaskMain;
}  // namespace mng_roulette

constexpr int32_t kRouletteActionId = 261;
// Scene passes 1, 2, 4, 5, 10, 12 and 22: every pass the task list hands to a task.
constexpr uint32_t kRouletteDrawPassMask = 0x401436;

class CActionMini11Roulette final : public CActionMinigame {
public:
    CActionMini11Roulette(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini11Roulette() override;

    // 2 (pause blocked) while the rule menu is open, else 13.
    int32_t GetKind() override;
    int32_t QueryPauseMode() override { return GetKind(); }
    void Update() override;
    void PostUpdate() override;
    // Draws the tasks of the scene pass being drawn.
    void Draw() override;
    void DrawPass(int32_t scenePass);
    void CreateDrawNode() override;
    bool IsReady() override;

    mng_roulette::CRouletteScene* GetScene() const { return scene; }
    mng_roulette::CRouletteTaskMain* GetMainTask() const { return mainTask; }

private:
    mng_roulette::CRouletteScene* scene = nullptr;
    mng_roulette::CRouletteTaskMain* mainTask = nullptr;
    int32_t savedPingPong = 2;
};
