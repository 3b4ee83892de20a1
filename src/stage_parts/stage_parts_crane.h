// The crane-game machine (part type "Klimbo"): draws nothing and reads nothing from its record; it starts
// the crane-game action when it is made and ends that action with the part.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts.h"

class CActionBase;

constexpr int32_t kCraneGameActionId = 264;
constexpr int32_t kCraneGameParentId = 1;

class CStagePartsKlimbo : public CStageParts {
public:
    CStagePartsKlimbo();
    ~CStagePartsKlimbo() override;
    CStagePartsKlimbo(const CStagePartsKlimbo&) = delete;
    CStagePartsKlimbo& operator=(const CStagePartsKlimbo&) = delete;

    CActionBase* GetCraneAction() const { return m_action; }

private:
    CActionBase* m_action = nullptr;  // the action this part made; only it is destroyed with the part
};
