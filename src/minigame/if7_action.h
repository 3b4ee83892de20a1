// The side-activity battle action (id 209): owns a battle framing camera; the cameras ask it only whether its
// fight is over. Minimal for now: the battle has no code; its fight-over word is what the caller that drives
// it stored.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kIF7ActionId = 209;

class CActionIF7 final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // Non-zero once the fight is decided.
    int32_t IsFightOver() const { return m_fightOver != 0 ? 1 : 0; }

    int32_t m_fightOver = 0;
};
