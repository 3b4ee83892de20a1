// Runs arbitrary bytes through the club's scene-settings reader and checks every setting it leaves: any read
// outside the buffer, or an actor count past the four places, is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/minigame/01Cabaret/cabaret_param.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The bytes sit in a buffer of exactly their size, so that any overrun is seen.
    std::vector<uint8_t> bytes(data, data + size);
    struct Scenes {
        CabaretSceneSetting s[kCabaretSceneKinds];
    };
    auto scenes = std::make_unique<Scenes>();
    ParseCabaretSceneParam(bytes.empty() ? nullptr : bytes.data(), uint32_t(size), scenes->s);
    for (const CabaretSceneSetting& s : scenes->s) {
        if (s.actorCount < 0 || s.actorCount > kCabaretSceneActors) __builtin_trap();
        if (s.nextScene < 0 || s.nextScene >= kCabaretSceneKinds) __builtin_trap();
    }
    return 0;
}
