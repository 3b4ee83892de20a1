// Feeds any bytes to the rain-streak reader and, for what it accepts, builds the rain curtains and runs their
// updates under a fixed camera: every record's anchors, segments, clip codes and emission. A read outside the
// data, a leak, a hang or a crash is a finding.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "src/effect/rain_line_manager.h"
#include "src/stage/stage_rain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    stage::StageRainView view;
    if (!stage::ParseRainFile(view, data, size)) return 0;
    if (CreateStageRainLines(0, &view) == 0) return 0;
    EffectStageRainLineMngr* m = EffectStageRainLineMngr::GetInstance();
    if (m == nullptr) return 0;
    StageRainLineParams params;
    params.dropRate = 600.0f;
    StageRainLineFrame frame{};
    frame.rate = params.dropRate * 0.016666668f;
    frame.dt = 1.0f;
    frame.emission = frame.rate;
    frame.distanceLimit = 1e6f;
    frame.params = &params;
    for (int k = 0; k < 16; ++k) frame.view[k] = frame.viewProjection[k] = (k % 5 == 0) ? 1.0f : 0.0f;
    for (int u = 0; u < 9; ++u) {
        for (EffectStageRainLineGroup* g = m->FirstGroup(); g != nullptr; g = g->link.next_owner()) g->Update(frame);
        m->sharedBuffer.Update(1.0f);
    }
    DestroyStageRainLines(0);
    m->Release();
    return 0;
}
