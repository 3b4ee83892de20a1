// The chohan minigame action (id 259): it waits for the stage and its motions, then owns the chohan table's
// game object for the rest of the visit.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"

namespace NameChohan {
class CChohanGame;
}

constexpr int32_t kChohanActionId = 259;
constexpr uint32_t kChohanDrawPassMask = 0x400000;  // the 2-D passes
constexpr int32_t kChohanPauseAnswer = 11;
constexpr int32_t kChohanMotionArchive = 16;
constexpr int32_t kChohanMotionSets[5] = {1136, 1151, 4192, 4191, 4193};

class CActionMini09Chohan final : public CActionMinigame {
public:
    CActionMini09Chohan(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini09Chohan() override;

    int32_t QueryPauseMode() override { return kChohanPauseAnswer; }
    void Update() override;
    void Draw() override;
    uint32_t Query(uint32_t* out) override;
    void CreateDrawNode() override;

    NameChohan::CChohanGame* game = nullptr;
};
