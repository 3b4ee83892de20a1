// The tintiro minigame action (id 258): it owns the tintiro table for the whole visit.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"

class CTintiroManager;

constexpr int32_t kTintiroActionId = 258;
constexpr int32_t kTintiroPlayedFlag = 963;
constexpr uint32_t kTintiroTablePassMask = 0x400;      // pass 10: the table's result display
constexpr uint32_t kTintiroPanelsPassMask = 0x400000;  // pass 22: the seats' panels

class CActionMini08Tintiro final : public CActionMinigame {
public:
    CActionMini08Tintiro(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini08Tintiro() override;

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;
    // The table refuses the pause while the stake window or the go-on choice is up.
    int32_t QueryPauseMode() override;
    bool CanPause() override;

    CTintiroManager* manager = nullptr;
};
