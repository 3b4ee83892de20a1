// Glass panes (part type "Glass"): shop windows and glass walls, drawn by the glass effect rather than by
// stage-part geometry. The part hands the effect one instance of its mesh per point of its record and takes
// them back when it is destroyed; it has no geometry or render node.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts.h"

struct EffectGlassElem;

class CStagePartsGlass : public CStageParts {
public:
    ~CStagePartsGlass() override;
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;

    // One slot per point of the record; a slot may be empty.
    int32_t m_instanceCount = 0;
    EffectGlassElem** m_instances = nullptr;
};
