// Feeds arbitrary bytes as the parameter block of each element kind that reads its own layout (sound
// effect, music, spoken line, vibration, screen effects, shadow switches, effect-event and nested event
// elements): the first byte picks the kind, the rest is the block, held in an allocation of exactly its size.
// Each player made is played before, inside and after its window, stopped and destroyed.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "src/effect/effect_play.h"

namespace {

constexpr int32_t kTypes[] = {3,    10,   11,   1001, 1005, 1006, 1008, 1009, 1010, 1011, 1020, 1022,
                              1023, 1024, 1028, 1048, 1050, 1060, 1062, 1069, 1073, 1089};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    const int32_t type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    const size_t blockSize = size - 1;
    std::unique_ptr<uint8_t[]> block(new uint8_t[blockSize > 0 ? blockSize : 1]);
    if (blockSize > 0) std::memcpy(block.get(), data + 1, blockSize);
    CEffectPlayBase* player = CreateEffectPlayByType(type, block.get(), uint32_t(blockSize), nullptr);
    if (player == nullptr) return 0;
    const float times[] = {-1.0f, 0.0f, 0.5f, 10.0f, 1.0e9f, std::numeric_limits<float>::quiet_NaN(), 0.0f};
    for (float t : times)
        if (player->IsActive(t)) player->Update(t, nullptr, nullptr, 0, nullptr, 1);
    player->Stop();
    player->Update(1.0f, nullptr, nullptr, 0, nullptr, 1);
    DestroyEffectPlay(player);
    return 0;
}
