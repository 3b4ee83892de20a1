#include "src/stage/stage_water.h"

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/file/file_stage_flag.h"
#include "src/scene/water.h"

void StageEnableWater(uint32_t* flags, const StageFlagRecord& record, int32_t alsoLuminance) {
    if (flags == nullptr || (*flags & kStageStateWater) != 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    CRippleManager::Create();
    WaterState::CreateSurfaceObject();  // the refraction copy waits for it
    vqd::heap_pop_category();
    // The stage holds the reflection as requester 0 (cut-scenes use 1); the level then sets its plane.
    WaterState::EnableReflection(0);
    WaterState::SetWaterLevel(record.waterHeight);
    // The flow is given per second; the water stores it per frame. Both 0 is still water.
    WaterState::SetWaveScroll(record.waterFlowX, record.waterFlowZ);
    WaterState::SetRippleAreaSize(record.waterParam);
    *flags |= kStageStateWater;
    if (alsoLuminance != 0) *flags |= kStageStateWaterLuminance;
}

void StageDisableWater(uint32_t* flags) {
    if (flags == nullptr || (*flags & kStageStateWater) == 0) return;
    WaterState::DeleteSurfaceObject();
    WaterState::DisableReflection(0);
    // A cut-scene may still hold the reflection: only the stage's own request is dropped.
    CRippleManager::Destroy();
    *flags &= ~(kStageStateWater | kStageStateWaterLuminance);
}

void StageWaterOnLoad(uint32_t* flags, const StageFlagRecord& record) {
    if ((record.stageBits & kStageBitWater) == 0) return;
    StageEnableWater(flags, record, (record.stageBits & kStageBitWaterLuminance) != 0 ? 1 : 0);
}
