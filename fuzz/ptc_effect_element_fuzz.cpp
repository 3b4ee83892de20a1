// Feeds arbitrary bytes as an effect-file particle element and as a recorded particle entity's payload:
// both readers must stay inside the bytes; a read element is played (against a loaded body), followed and
// drawn, a read payload is created, so that placement values of any kind (NaN, huge) pass through the
// placement, ground snap and draw without faults. The bytes sit in an allocation of exactly their size.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/action/action_base.h"
#include "src/ptc/ptc_effect_element.h"
#include "src/ptc/ptc_manager.h"
#include "src/ptc/ptc_body.h"

namespace {
volatile uint32_t g_sink = 0;
constexpr int32_t kBodyId = 12345;

CActionPtcMan* Manager() {
    static CActionPtcMan* man = [] {
        auto* m = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
        auto* b = new CPtcBody();
        b->id = kBodyId;
        b->endTime = 100;
        b->speed = 1.0f;
        b->flags = kPtcBodyLoaded | kPtcBodyMainPass;
        m->PutBody(b);
        return m;
    }();
    return man;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    CActionPtcMan* man = Manager();
    PtcEffectElement element;
    if (PtcReadEffectElement(bytes.get(), size, &element)) {
        const float t = element.distance;
        element.effectId = kBodyId;
        if (CPtcInstance* p = man->PlayFromEffectRecord(t, element, nullptr)) {
            man->FollowInstance(p, element);
            p->AdvanceTime(int32_t(element.flags & 0xFFF));
            PtcViewParams view;
            p->DrawMain(&view);
            p->DrawLate(&view);
            g_sink = g_sink + p->m_insFlags;
        }
    }
    if (CPtcInstance* p = man->CreateEntityFromPayload(bytes.get(), size)) g_sink = g_sink + uint32_t(p->m_group);
    man->KillAll();
    man->m_played.clear();
    return 0;
}
