// The bowling minigame action: it owns nothing but the bowling game manager, which it creates once the
// scene is ready and which runs the whole game.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"

namespace mng_bowling {
class CBowlingManager;
}

constexpr int32_t kBowlingActionId = 257;
constexpr uint32_t kBowlingDrawPassMask = 0x401400;  // passes 10, 12 and 22
constexpr int32_t kBowlingPauseMode = 9;
constexpr int32_t kBowlingMotionArchive = 15;

class CActionMini07Bowling final : public CActionMinigame {
public:
    CActionMini07Bowling(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini07Bowling() override;

    // 9 while the game manager exists, else 37 (no opinion).
    int32_t GetKind() override;
    void PostUpdate() override;
    void LateUpdate() override {}
    void Draw() override;
    void DrawPass(int32_t scenePass);
    void CreateDrawNode() override;
    // The scene around the game is ready: the stage loaded, the motions idle (archive 15 among them), the
    // stage's particle archive released and the talk controller settled (state 6 or 7).
    bool IsReady() override;

    // The game manager of the running game, or null.
    static mng_bowling::CBowlingManager* GetManager();
};
