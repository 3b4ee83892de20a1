// Feeds darts light programs to the board (the input, copied into an allocation of exactly its size plus a
// terminator, is the program text and the text a layer's group is taken from), plays every step on a set of
// lights and applies the text itself as a command of each kind. A write past a step, a layer or a light, a
// read past the text, or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/stage_parts/stage_parts_darts_lights.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/darts_command_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
volatile float g_dartsProgramSink;


// Programs of commands over segments, groups and the bulls, with colours and fades, and a bare command.
std::vector<std::string> Seeds() {
    using zelk_test::DartsEntry;
    const std::string a = zelk_test::write_darts_command({{'A', 15, 63, 0, 0}, {'T', 48, 0, 63, 10}, {'U', 63, 1, 2, 3}});
    const std::string b = zelk_test::write_darts_command({{'X', 1, 0, 0, 63}});
    return {zelk_test::write_darts_program({a, b, a}), a};
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    auto lights = std::make_unique<DartsBoardLights>();
    auto state = std::make_unique<DartsLightState>();
    DartsLightStateReset(state.get());
    DartsLightStateLoadProgramText(state.get(), text.data());
    if (state->stepCount < 0 || state->stepCount > kDartsProgramSteps) __builtin_trap();
    DartsLightStateSetLayerFromGroup(state.get(), text.data());
    DartsLightStateSetLayer(state.get(), 1, text.data());
    state->loop = size & 1;
    for (int32_t u = 0; u <= state->stepCount; ++u) {
        DartsBoardStepProgram(state.get());
        DartsBoardApplyLayers(lights.get(), state.get());
        for (DartsBoardLight& l : lights->ring) DartsBoardUpdateLight(&l);
        for (DartsBoardLight& l : lights->bull) DartsBoardUpdateLight(&l);
    }
    DartsBoardApplyCommand(lights.get(), text.data(), 0);
    DartsBoardApplyCommand(lights.get(), text.data(), 1);
    for (const auto& layer : state->layer)
        if (strnlen(layer, kDartsCommandBytes) > size_t(kDartsCommandChars)) __builtin_trap();
    float sum = 0;
    for (const DartsBoardLight& l : lights->ring) sum += l.target[0] + l.fadeLength;
    for (const DartsBoardLight& l : lights->bull) sum += l.target[1];
    g_dartsProgramSink = sum;
    return 0;
}
