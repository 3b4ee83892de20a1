// Feeds arbitrary bytes to the particle body reader as one "pib" member: the emitter count, every embedded
// size, name-list count, vertex and instance count come from the input. The bytes sit in an allocation of
// exactly their size: a read outside it, a crash or a leak is a finding. The body, its emitters and
// sources are queried and destroyed again.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/ptc/ptc_body.h"
#include "src/ptc/ptc_emitter.h"
#include "src/ptc/ptc_file.h"
#include "src/ptc/ptc_ins.h"

namespace {
volatile uint32_t g_sink = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    std::unique_ptr<CPtcBody> body(PtcLoadBody(bytes.get(), size, "data/effect/ptc/", nullptr, nullptr));
    if (body == nullptr) return 0;
    body->flags |= kPtcBodyLoaded;
    uint32_t sum = uint32_t(body->CountTextures()) + uint32_t(body->GetTextureId(0)) + uint32_t(body->echoCountMax);
    for (int32_t i = 0; i < body->emitterCount; ++i) {
        const CPtcEmit* e = body->emitters[i];
        sum += uint32_t(e->GetPeriod()) + uint32_t(e->GetTrailLength()) + uint32_t(e->GetEchoInterval()) + e->sourceCount;
    }
    {
        // An instance over the body sizes its per-emitter records from what was read.
        CPtcBody* list[1] = {body.get()};
        CPtcIns ins(list, 1, body->id);
        ins.m_insFlags |= kPtcInsPlaying;
        ins.AdvanceTime(100);
        PtcViewParams view;
        ins.UpdateSpawnHistory(0, view);
        ins.UpdateTrails(0, nullptr, 0.0f);
        sum += uint32_t(ins.GetLocalTime(0)) + uint32_t(ins.TrailCount(0));
    }
    g_sink = g_sink + sum;
    return 0;
}
