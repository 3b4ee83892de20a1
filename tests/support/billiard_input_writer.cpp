/*
 * Builds the image purely by appending, so the order of the calls is the layout: four signature
 * bytes, a zero word, the count, a zero word, then six words per frame.
 */
#include "tests/support/billiard_input_writer.h"

#include <cstring>

namespace zelk_test {

namespace {
void BilliardInputPutBe32(std::string& out, uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(char(v >> (24 - 8 * k)));
}
}  // namespace

std::string write_billiard_input(const std::vector<BilliardInputFrame>& frames, int64_t count, bool signature) {
    std::string out;
    // Both branches add exactly four bytes, which keeps the count at offset 8 with or without the
    // signature.
    if (signature)
        out.append("\xCD\x44\x55\xAB", 4);
    else
        out.append(4, '\0');
    BilliardInputPutBe32(out, 0);
    BilliardInputPutBe32(out, count >= 0 ? uint32_t(count) : uint32_t(frames.size()));
    BilliardInputPutBe32(out, 0);
    for (const BilliardInputFrame& f : frames) {
        BilliardInputPutBe32(out, f.holdFrames);
        BilliardInputPutBe32(out, f.buttons);
        for (float v : {f.leftX, f.leftY, f.rightX, f.rightY}) {
            uint32_t bits;
            // The float's bit pattern is stored, not its value converted to an integer.
            std::memcpy(&bits, &v, 4);
            BilliardInputPutBe32(out, bits);
        }
    }
    return out;
}

}  // namespace zelk_test
