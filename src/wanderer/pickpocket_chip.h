// The pickpocket (AIChip_Pickpocket): sneaks up behind the player and, within arm's length unseen, sets the
// story flag of the theft and ends; while the player faces him he backs off or idles, startled first when
// he was running.
#pragma once

#include <cstdint>

#include "src/wanderer/ai_chip_kinds.h"

constexpr float kPickpocketReach2 = 0.49f;
constexpr float kPickpocketNear2 = 25.0f;
constexpr float kPickpocketStartleSpeed = 5.0f;
constexpr float kPickpocketSneakSpeed = 1.5f;
constexpr int32_t kPickpocketBackTurn = 2048;
constexpr int32_t kPickpocketRunEntry = 184;
constexpr int32_t kPickpocketStartleEntry = 306;
constexpr int32_t kPickpocketWalkEntry = 341;
constexpr int32_t kPickpocketIdleEntries[3] = {132, 131, 130};

class AIChip_Pickpocket : public AIChipMinimalBase {
public:
    static constexpr uint16_t kKind = 19;
    // The story flag: the bit number in the low 16 bits, the flag group in the high 16 bits.
    void Begin(uint32_t flag);
    int32_t Update() override;
    // The player faces the pickpocket (sideways counts).
    bool PlayerFacesMe() const;
    uint16_t m_flagBit = 0;
    uint16_t m_flagGroup = 0;
    AIChipHandle m_run;
    int32_t m_set = 0;

private:
    void BackOff();
};
