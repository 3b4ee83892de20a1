// Feeds arbitrary bytes as the parameter block of the particle, blood, weather and light elements, with the
// managers they drive alive (particle, blood and light managers; weather managers made by the elements):
// the first byte picks the kind, the rest is the block, held in an allocation of exactly its size. Each
// player made is played before, inside and after its window, stopped and destroyed; the same bytes are
// also read as a scene-light record. What an element added must be gone once it is destroyed.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/base/library_context.h"
#include "engine/gs/render_context.h"
#include "engine/system/thread_block.h"
#include "src/action/action_manager.h"
#include "src/effect/blood_manager.h"
#include "src/effect/effect_play.h"
#include "src/effect/effect_play_light.h"
#include "src/light_manager/light_manager.h"
#include "src/mission/mission_flags.h"
#include "src/ptc/ptc_manager.h"

namespace {

constexpr int32_t kTypes[] = {1002, 1003, 1014, 1015, 1039, 1040, 1063, 1071, 1074, 1075, 1077, 1086, 1088};

struct World {
    CActionManager actions;
    vqd::render_context context{};
    CMission mission;
    World() {
        g_pActionManager = &actions;
        if (vqd::g_library_context->scratch_block == nullptr) vqd::scratch_block_create(0x100000);
        vqd::gs_set_current_render_context(&context);
        vqd::current_thread_block().worker_number = 0;
        mission.m_kind = 129;  // lights go up without waiting for stage areas
        CurrentMissionStandIn = &mission;
        CreateAction(kActionIdPtcMan, nullptr);
        CreateAction(kActionIdBloodManager, nullptr);
        CreateAction(kLightManagerActionId, nullptr);
    }
};

World& TheWorld() {
    static World* world = [] {
        auto* w = new World();
        std::atexit([] {
            TheWorld().actions.DestroyAll();
            vqd::gs_set_current_render_context(nullptr);
            vqd::scratch_block_release();
        });
        return w;
    }();
    return *world;
}

}  // namespace

// The world lives for the whole run: it is built before the first input, so that its long-lived blocks (whose
// records the block tree keeps behind tagged words a leak check cannot follow) are not counted against an input.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    TheWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    World& world = TheWorld();
    const int32_t type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    const size_t blockSize = size - 1;
    std::unique_ptr<uint8_t[]> block(new uint8_t[blockSize > 0 ? blockSize : 1]);
    if (blockSize > 0) std::memcpy(block.get(), data + 1, blockSize);
    EffectSceneLight scene;
    ReadEffectSceneLight(block.get(), uint32_t(blockSize), &scene);

    CEffectPlayBase* player = CreateEffectPlayByType(type, block.get(), uint32_t(blockSize), nullptr);
    if (player == nullptr) return 0;
    const float times[] = {-1.0f, 0.0f, 0.5f, 10.0f, 1.0e9f, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.5f};
    for (float t : times)
        if (player->IsActive(t)) player->Update(t, nullptr, nullptr, 0, nullptr, 1);
    DestroyEffectPlay(player);
    CActLightManager* lights = GetLightManager();
    if (lights != nullptr && (lights->capsuleCount != 0 || lights->bankLights.next_owner() != nullptr)) std::abort();
    (void)world;
    return 0;
}
