// Reads arbitrary bytes as a darts LED page: the page text must stay inside the bytes, the first frame
// inside its buffer, and the machine's program and layers must take the text without overrunning.
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
    char frame[256];
    if (MGDarts::LedPageText(nullptr, 5).size() != 0) std::abort();
    if (LedFirstFrame(text.c_str(), frame, sizeof frame)) {
        const size_t n = std::strlen(frame);
        if (n == 0 || n > 255 || frame[0] != '(') std::abort();
    }
    static DartsLightState state;
    DartsLightStateReset(&state);
    DartsLightStateLoadProgramText(&state, text.c_str());
    DartsLightStateSetLayer(&state, 1, frame);
    if (state.stepCount < 0 || state.stepCount > kDartsProgramSteps) std::abort();
    return 0;
}
