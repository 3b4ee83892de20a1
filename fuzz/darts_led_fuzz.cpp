// Reads arbitrary bytes as a darts LED page: the page text must stay inside the bytes, and the machine's
// program and layers must take the text, and its first closed frame, without overrunning.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/minigame/04Darts/darts_led.h"
#include "src/stage_parts/stage_parts_darts_led.h"
#include "src/stage_parts/stage_parts_darts_lights.h"
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "tests/support/darts_command_writer.cpp"
#include "tests/support/darts_led_writer.cpp"
#include "tests/support/par_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

// Pages as the pack holds them: the default frame, and a program of light commands.
std::vector<std::string> Seeds() {
    const std::string a = zelk_test::write_darts_command({{'A', 15, 63, 0, 0}, {'U', 63, 1, 2, 3}});
    const std::string b = zelk_test::write_darts_command({{'T', 48, 0, 63, 10}});
    return {zelk_test::darts_led_default_page(1), zelk_test::darts_led_default_page(12),
            zelk_test::write_darts_program({a, b})};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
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
