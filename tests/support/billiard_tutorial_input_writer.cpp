/*
 * Appends the four header words and then six words per run, so an image is 16 + 24 bytes for each
 * run given. Every value passes through one big-endian word writer, floats as their bit pattern.
 */
#include "tests/support/billiard_tutorial_input_writer.h"

#include <cstring>

namespace zelk_test {

namespace {

void PutTutorialBe32(std::string& out, uint32_t v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

void PutBeFloat(std::string& out, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutTutorialBe32(out, bits);
}

}  // namespace

std::string write_billiard_tutorial_input(const std::vector<BilliardInputRunDesc>& runs, int64_t countOverride,
                                          uint32_t signature) {
    std::string out;
    // Written as a word like the rest, so the default comes out as the bytes CD 44 55 AB.
    PutTutorialBe32(out, signature);
    PutTutorialBe32(out, 0);
    // Any negative override means the real number of runs; 0 is written as 0 even when runs
    // follow.
    PutTutorialBe32(out, countOverride >= 0 ? uint32_t(countOverride) : uint32_t(runs.size()));
    PutTutorialBe32(out, 0);
    for (const BilliardInputRunDesc& run : runs) {
        PutTutorialBe32(out, run.frames);
        PutTutorialBe32(out, run.buttons);
        PutBeFloat(out, run.leftX);
        PutBeFloat(out, run.leftY);
        PutBeFloat(out, run.rightX);
        PutBeFloat(out, run.rightY);
    }
    return out;
}

}  // namespace zelk_test
