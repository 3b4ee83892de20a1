// Feeds arbitrary bytes to the chicken race's scale reader as a question's first answer text. A scale whose
// steps fall outside 1-10 or whose step size is below 1, a read outside the text or a crash is a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "src/minigame/15Quelbo/quelbo_seq_chicken.h"

namespace {

std::vector<std::string> Seeds() {
    return {"x,37,10,0,0,0,0", "x,50000,10000,,,,2", "x", std::string(3000, '9'), "x,-5,0,0,0,0,9"};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const mng_quelbo::ChickenParams p = mng_quelbo::ReadChickenScale(text.c_str());
    if (p.CorrectStep < 1 || p.CorrectStep > 10 || p.StepSize < 1 || p.Decimals < 0 || p.Decimals > 3) __builtin_trap();
    return 0;
}
