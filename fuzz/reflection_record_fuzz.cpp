// Feeds arbitrary bytes as the stage's reflection data and as a cut-scene reflection record: the stage record
// is applied (a record asking for floor reflection tries to make the manager, which without a graphics device
// fails cleanly), a timeline player begins and ends with the bytes as its block, and the current record's
// light is computed. The bytes sit in an allocation of exactly their size: a read outside it, a leak or a
// crash is a finding.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/action/action_manager.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_reflection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    CActionManager actions;
    g_pActionManager = &actions;
    SetReflectionParamFromData(bytes.get(), size);
    {
        EffectCmnData element;
        element.kind = bytes.get();
        element.kindSize = uint32_t(size);
        EffectEventParams params;
        params.element = &element;
        EffectReflectionEventPlayer player;
        player.Begin(params);
        ReflectionParam current;
        GetCurrentReflectionParam(&current);
        const float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        float direction[4], colour[4];
        EffectReflection::ComputeLight(current, view, direction, colour);
        player.End();
    }
    ReleaseStageReflection();
    DestroyReflection();
    SetReflectionParamFromData(nullptr, 0);
    actions.DestroyAll();
    g_pActionManager = nullptr;
    return 0;
}
