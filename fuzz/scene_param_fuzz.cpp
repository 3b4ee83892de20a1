// Runs arbitrary bytes through the club's scene-settings reader and checks every setting it leaves: any read
// outside the buffer, or an actor count past the four places, is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <memory>
#include <vector>

#include "src/minigame/01Cabaret/cabaret_param.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/cabaret_param_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::string> Seeds() {
    using zelk_test::CabaretSceneRecordDesc;
    const std::array<std::string, 4> hodan{"HODAN", "SIT_HODAN", "HODAN_SIT_SOFA", "KISERU_HODAN"};
    const std::array<std::string, 4> boy{"BOY", "HAIZARA_BOY", "BOY_ORDER", "NONE"};
    const std::vector<CabaretSceneRecordDesc> records = {
        {"GREETING", "GREETING_B", "FUSUMA_OPEN", "SIT_GREETING", "OFF", {hodan, boy}},
        {"PRESENT", "KANPAI", "NONE", "PRESENT_REACTION", "ON", {hodan, boy, hodan, boy, boy}},
        {"NULL", "CHANGE_02_B", "OZEN", "NONE", "ON", {}},
    };
    return {zelk_test::write_cabaret_scene_param(records), zelk_test::write_cabaret_scene_param({})};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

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
