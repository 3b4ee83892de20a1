// Feeds arbitrary bytes as the parameter block of each element kind that reads its own layout (sound
// effect, music, spoken line, vibration, screen effects, shadow switches, effect-event and nested event
// elements): the first byte picks the kind, the rest is the block, held in an allocation of exactly its size.
// Each player made is played before, inside and after its window, stopped and destroyed.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "src/action/action_manager.h"
#include "src/effect/effect_play.h"
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "tests/support/effect_element_writer.cpp"
#include "tests/support/effect_sound_block_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

constexpr int32_t kTypes[] = {3,    10,   11,   1001, 1005, 1006, 1008, 1009, 1010, 1011, 1020, 1022,
                              1023, 1024, 1028, 1048, 1050, 1060, 1062, 1069, 1073, 1089};


// The sound-effect (with and without emitter values), music (with volume points) and spoken-line blocks, each
// behind the selector byte of its kind.
std::vector<std::vector<uint8_t>> Seeds() {
    using namespace zelk_test;
    effect_se_params se;
    se.cue = 7;
    effect_se_params emitter = se;
    emitter.flags = 0x10;
    effect_bgm_params bgm;
    bgm.points = {{0, 100}, {50, 20}};
    effect_voice_params voice;
    std::vector<std::vector<uint8_t>> out;
    for (const effect_element& e : {effect_se_element(se), effect_se_element(emitter), effect_bgm_element(bgm),
                                    effect_bgm_element(effect_bgm_params{}), effect_voice_element(voice)}) {
        for (size_t k = 0; k < sizeof kTypes / sizeof kTypes[0]; ++k) {
            if (kTypes[k] != e.type) continue;
            std::vector<uint8_t> s(1 + 4 * e.block.size());
            s[0] = uint8_t(k);
            std::memcpy(s.data() + 1, e.block.data(), 4 * e.block.size());
            out.push_back(s);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    const int32_t type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    const size_t blockSize = size - 1;
    std::unique_ptr<uint8_t[]> block(new uint8_t[blockSize > 0 ? blockSize : 1]);
    if (blockSize > 0) std::memcpy(block.get(), data + 1, blockSize);
    // The actions a nested element makes (the introduction and caption actions) live under an action manager,
    // as in the game.
    CActionManager actions;
    g_pActionManager = &actions;
    CEffectPlayBase* player = CreateEffectPlayByType(type, block.get(), uint32_t(blockSize), nullptr);
    if (player != nullptr) {
        const float times[] = {-1.0f, 0.0f, 0.5f, 10.0f, 1.0e9f, std::numeric_limits<float>::quiet_NaN(), 0.0f};
        for (float t : times)
            if (player->IsActive(t)) player->Update(t, nullptr, nullptr, 0, nullptr, 1);
        player->Stop();
        player->Update(1.0f, nullptr, nullptr, 0, nullptr, 1);
        DestroyEffectPlay(player);
    }
    actions.DestroyAll();
    g_pActionManager = nullptr;
    return 0;
}
