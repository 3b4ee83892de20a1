// The koi-koi minigame action (id 260): it owns the koi-koi game object for the whole visit.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"

namespace mngHanafuda {
class CHanafudaGame;
}

constexpr uint32_t kHanafudaDrawPassMask = 0x400401;  // passes 0, 10 and 22

class CActionMini10Hanafuda final : public CActionMinigame {
public:
    CActionMini10Hanafuda(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini10Hanafuda() override;

    void PostUpdate() override;
    void Draw() override;
    uint32_t Query(uint32_t* out) override;
    void CreateDrawNode() override;
    // True while the title menu is showing.
    int32_t IsSelectMenuRequested() override;

    mngHanafuda::CHanafudaGame* game = nullptr;
};
