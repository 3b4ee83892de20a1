// Reads arbitrary bytes as a darts LED page: the page text must stay inside the bytes, and the machine's
// program and layers must take the text, and its first closed frame, without overrunning.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/system/debug_output.h"
#include "src/minigame/04Darts/darts_led.h"
#include "src/stage_parts/stage_parts_darts_led.h"
#include "src/stage_parts/stage_parts_darts_lights.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vqd::debug_set_enabled(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = MGDarts::LedPageText(data, uint32_t(size));
    if (text.size() > size || text.find('\0') != std::string::npos) std::abort();
    if (MGDarts::LedPageText(nullptr, 5).size() != 0) std::abort();
    static DartsLightState state;
    DartsLightStateReset(&state);
    DartsLightStateLoadProgramText(&state, text.c_str());
    DartsLightStateSetLayerFromGroup(&state, text.c_str());
    DartsLightStateSetLayer(&state, 1, text.c_str());
    if (state.stepCount < 0 || state.stepCount > kDartsProgramSteps) std::abort();
    return 0;
}
