// The camera intrusion entity: a model-less entity placed each frame at the current camera's look-at point,
// so the range checks can follow what the camera looks at (light sets, the effect switch, the rain filter).
#pragma once

#include <cstdint>

#include "src/entity/entity.h"

namespace stage {

class CStageRangeCamIntrMan : public Entity {
public:
    static constexpr const char* kName = "CStageRangeCamIntrMan";

    CStageRangeCamIntrMan() = default;
    ~CStageRangeCamIntrMan() override = default;

    // The reference position the range checks test: the stored look-at point.
    EntityVec4* GetRootPoint(EntityVec4* out) override;
    // Copies the current camera's look-at point; without a camera the point keeps its last value.
    void Update() override;

    // Creation and destruction as the range-check manager does them: counted, named, in the registry's
    // active list, set up; and out of the list again.
    static CStageRangeCamIntrMan* Create();
    static void Destroy(CStageRangeCamIntrMan* entity);

    float point[4] = {};
};

}  // namespace stage
