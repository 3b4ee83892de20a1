// Feeds arbitrary bytes as the stage's placed-set data: converted in place and played by a particle manager
// (bodies loaded for the ids 0-3, so records naming them spawn), twice, so the converted form is read again.
// Counts of any value must neither overrun the data nor the live table. The bytes sit in an allocation of
// exactly their size.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/action/action_base.h"
#include "src/ptc/ptc_manager.h"
#include "src/ptc/ptc_placed_set.h"
#include "src/ptc/ptc_body.h"

namespace {
volatile uint32_t g_sink = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    uint32_t count = 0, flags = 0;
    if (PtcPreparePlacedSet(bytes.get(), size, &count, &flags))
        for (uint32_t i = 0; i < count; ++i) g_sink = g_sink + PtcPlacedSetRecord(bytes.get(), i).effectId;
    static CActionPtcMan* man = [] {
        auto* m = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
        for (int32_t id = 0; id < 4; ++id) {
            auto* b = new CPtcBody();
            b->id = id;
            b->endTime = 500;
            b->speed = 1.0f;
            b->flags = kPtcBodyLoaded | (id < 2 ? kPtcBodyLoops : 0u);
            m->PutBody(b);
        }
        return m;
    }();
    for (int pass = 0; pass < 2; ++pass) g_sink = g_sink + (man->PlayPlacedSet(bytes.get(), size) ? 1u : 0u);
    g_sink = g_sink + uint32_t(man->LiveCount());
    man->KillAll();
    man->m_played.clear();  // the record of played ids would otherwise grow with every input
    return 0;
}
