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
    bool IsReady() override;

    // The game manager of the running game, or null.
    static mng_bowling::CBowlingManager* GetManager();
};

// Whether the scene around the bowling game is ready (stage loaded, motions idle, stage particles
// released, talk controller settled). Minimal for now (stage world, motion system, particles, talk scripts):
// a switch the headless run and the tests set.
bool& BowlingSceneReadySwitch();
