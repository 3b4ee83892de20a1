// Feeds arbitrary bytes to the body effects' timeline records as an element's kind data: the flash words
// (too short must be refused; NaN, infinite and negative times must neither hang nor crash the flash's
// steps and ends), the wetness level word on a shared draw wetness, and the bruise pattern index. The bytes
// sit in an allocation of exactly their size: a read outside it, a crash or a leak is a finding.
#include <cstdint>
#include <vector>
#include <string>
#include <cstring>
#include <memory>

#include "src/action/action_manager.h"
#include "src/effect/effect_body_damage.h"
#include "src/effect/effect_body_wet.h"
#include "src/effect/effect_human_flash.h"
#include "src/effect/effect_play_cmn.h"
#include "src/human_draw.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/body_effect_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
volatile float g_sink = 0.0f;
}

namespace {
std::vector<std::vector<uint8_t>> Seeds() {
    using zelk_test::FloatWord;
    const std::vector<uint32_t> flash = {2, FloatWord(0.9f), FloatWord(0.5f), FloatWord(0.5f), FloatWord(0.2f),
                                         FloatWord(1.0f), FloatWord(0.5f), FloatWord(0.25f), FloatWord(0.4f),
                                         FloatWord(4.0f), FloatWord(6.0f), 7, 9};
    return {zelk_test::EffectKindData(1076, flash), zelk_test::EffectKindData(1081, {0, 0, FloatWord(0.5f)}),
            zelk_test::EffectKindData(1072, {0, 2, FloatWord(1.0f)})};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    static CActionManager* manager = [] {
        auto* m = new CActionManager();
        g_pActionManager = m;
        return m;
    }();
    (void)manager;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);

    HumanFlashData flash;
    if (ReadHumanFlashData(bytes.get(), size, &flash)) {
        HumanFlashRequest request;
        request.autoMode = flash.holdMode & 1;
        request.data = &flash;
        auto* f = new EffectHumanFlash;
        if (f->Init(request)) {
            bool alive = true;
            for (int i = 0; i < 64 && alive; ++i) alive = f->Step(i % 3 == 0 ? 0.5f : 1.0f);
            if (alive) f->End(flash.fadeIn, flash.fadeOut);  // may delete it at once
            else delete f;
        } else {
            delete f;
        }
        // Finite but huge times may outlast any bound: the rest goes with the manager.
        if (EffectHumanFlashMngr* m = EffectHumanFlashMngr::GetInstance()) {
            for (int i = 0; i < 2000 && m->IsActive() != 0; ++i) {
            }
            while (EffectHumanFlash* rest = m->flashes.next_owner()) delete rest;
        }
    }

    EffectCmnData element;
    element.kind = bytes.get();
    element.kindSize = uint32_t(size);
    CHumanDraw draw;
    draw.m_boneCount = size > 0 ? uint32_t(bytes[0]) : 0;
    draw.m_modelTypeNumber = size > 1 ? int32_t(bytes[1]) : 41;
    EffectEventParams params;
    params.humanDraw = &draw;
    params.element = &element;
    {
        EffectBodyWetEventPlayer player;
        if (player.Begin(params) && player.held != nullptr)
            g_sink = g_sink + player.held->coverage[0][3];
    }
    if (size >= 16) {
        int32_t index;
        std::memcpy(&index, bytes.get() + 8, 4);
        const BodyDamagePatternEntry* p = GetBodyDamagePattern(index);
        if (p != nullptr) g_sink = g_sink + p->accumulatedMin;
    }
    return 0;
}
