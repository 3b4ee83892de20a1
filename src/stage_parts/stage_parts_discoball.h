// The disco ball (part type "Discoball"): the stage part creates a disco-ball effect of the environment
// effects at its record's place and switches it on and off with the part. It has no geometry of its own.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts.h"

class EffectDiscoball;

class CStagePartsDiscoball : public CStageParts {
public:
    ~CStagePartsDiscoball() override;
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;
    void Activate() override;
    void Deactivate() override;

    EffectDiscoball* m_effect = nullptr;
};
