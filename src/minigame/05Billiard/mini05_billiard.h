// The billiards action (id 255): builds the billiards scene and its main task, forwards its passes to the
// scene's task list, answers the pause system and reports ready once the scene has loaded.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"

class CBilliardScene;
namespace mng_billiard {
class CBilliardTaskMain;
}

constexpr int32_t kBilliardActionId = 255;
// Scene passes 10, 12 and 22.
constexpr uint32_t kBilliardDrawPassMask = 0x401400;

class CActionMini05Billiard final : public CActionMinigame {
public:
    CActionMini05Billiard(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini05Billiard() override;

    // 2 (pause blocked) or 37 (no opinion).
    int32_t GetKind() override { return QueryPauseMode(); }
    int32_t QueryPauseMode();
    void Update() override;
    void PostUpdate() override;
    void LateUpdate() override;
    void Draw() override;
    // Draws one scene pass's tasks.
    void DrawPass(int32_t scenePass);
    void CreateDrawNode() override;
    bool IsReady() override;

    bool IsRewardPresenting() const;
    bool IsTableIdle() const;

    CBilliardScene* GetScene() const { return m_scene; }
    mng_billiard::CBilliardTaskMain* GetMainTask() const { return m_mainTask; }

private:
    CBilliardScene* m_scene = nullptr;
    mng_billiard::CBilliardTaskMain* m_mainTask = nullptr;
    uint32_t m_savedPingPong = 2;
};

// The display name of opponent id n (mng_billiard::GetOpponentName): empty for 0, a club hostess's name for
// 1-10, the CPU record's name for the others.
const char* GetBilliardOpponentName(int32_t n);
