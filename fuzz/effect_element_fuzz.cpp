// Feeds arbitrary bytes to the effect element walks: as a list of element records, every record is asked for
// readiness, made into its player, played through its window (before, inside, after, and at NaN and -1),
// stopped and destroyed, the actions they make going with the action manager; as a cut-scene scene tree, both
// resource walks run from its first node. The bytes sit in an allocation of exactly their size: a read outside
// it, a leak or a crash is a finding.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "src/action/action_manager.h"
#include "src/effect/effect_play.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_play_parent.h"
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "tests/support/effect_element_writer.cpp"
#include "tests/support/effect_sound_block_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

volatile float g_sink = 0.0f;

class FuzzParent : public CEffectPlayParentBase {
public:
    void SetSortDepthBias(float b) override { g_sink = g_sink + b; }
    void SetShaderVector(const float* v) override { g_sink = g_sink + v[0] + v[3]; }
    void RequestDrawFlag(uint16_t f) override { g_sink = g_sink + float(f); }
};


// Element lists (sound, music, spoken-line and common-family elements, closed and unclosed) and a scene tree
// whose nodes point at lists of their own.
std::vector<std::vector<uint8_t>> Seeds() {
    using namespace zelk_test;
    effect_bgm_params bgm;
    bgm.points = {{0, 100}, {50, 20}};
    const std::vector<effect_element> list = {effect_se_element(effect_se_params{}), effect_bgm_element(bgm),
                                              effect_voice_element(effect_voice_params{}),
                                              effect_cmn_element(1002, 0.0f, 10.0f, {1, 2}, {3}),
                                              effect_cmn_element(1064, 0.0f, 5.0f)};
    effect_scene_node child;
    child.elements = {effect_cmn_element(1011, 0.0f, 1.0f)};
    effect_scene_node root;
    root.elements = {effect_cmn_element(1023, 0.0f, 2.0f)};
    root.children = {child, effect_scene_node{false, {}, {}}};
    return {write_effect_elements(list), write_effect_elements(list, false), write_effect_scene({root, child})};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    // The actions the elements make (the caption action) live under an action manager, as in the game.
    CActionManager actions;
    g_pActionManager = &actions;
    FuzzParent parent;
    const float times[] = {-1.0f, 0.0f, 0.5f, 10.0f, 1.0e9f, std::numeric_limits<float>::quiet_NaN()};
    uint32_t players = 0;
    ForEachEffectElement(bytes.get(), size, [&](const uint8_t* record, const EffectElementHead&) {
        g_sink = g_sink + (IsEffectPlayReady(record) ? 1.0f : 0.0f);
        CEffectPlayBase* player = CreateEffectPlay(record);
        if (player != nullptr) {
            for (float t : times)
                if (player->IsActive(t)) player->Update(t, nullptr, nullptr, 0, &parent, 1);
            if (const float* w = player->GetTimes()) g_sink = g_sink + w[0] + w[1];
            player->Stop();
            player->Update(1.0f, nullptr, nullptr, 0, &parent, 1);
            DestroyEffectPlay(player);
        }
        return ++players < 256;
    });
    const EffectSceneData scene{bytes.get(), size};
    for (int32_t type : {1011, 1023, 1024, 1064}) {
        RequestElementResources(scene, bytes.get(), type, 100000.0f);
        g_sink = g_sink + (AreElementResourcesReady(scene, bytes.get(), type, 100000.0f) ? 1.0f : 0.0f);
    }
    actions.DestroyAll();
    g_pActionManager = nullptr;
    return 0;
}
