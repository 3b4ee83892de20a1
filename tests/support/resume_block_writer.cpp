/*
 * Fills a 116-byte vector with the caller's fill value and overwrites the owned ranges at fixed
 * offsets. Every field ends up in put_resume_word, which alone fixes the byte order.
 * place_resume_block then copies a finished block into a larger image.
 */
#include "tests/support/resume_block_writer.h"

#include <cstring>

namespace zelk_test {

namespace {

void put_resume_word(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
    out[at + 2] = uint8_t(v >> 16);
    out[at + 3] = uint8_t(v >> 24);
}

void put_resume_int(std::vector<uint8_t>& out, size_t at, int32_t v) { put_resume_word(out, at, uint32_t(v)); }

void put_resume_float(std::vector<uint8_t>& out, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put_resume_word(out, at, v);
}

void put_resume_vec(std::vector<uint8_t>& out, size_t at, const float* v) {
    for (size_t i = 0; i < 4; ++i) put_resume_float(out, at + 4 * i, v[i]);
}

}  // namespace

std::vector<uint8_t> write_resume_block(const ResumeBlock& b, uint8_t fill) {
    std::vector<uint8_t> out(116, fill);
    put_resume_vec(out, 0, b.position);
    put_resume_int(out, 16, b.heading);
    put_resume_int(out, 20, b.missionType);
    put_resume_int(out, 24, b.stageId);
    put_resume_int(out, 28, b.scenarioId);
    put_resume_int(out, 32, b.storeMode);
    put_resume_vec(out, 48, b.camera);
    put_resume_int(out, 64, b.cameraValid);
    put_resume_int(out, 68, b.secondScenarioId);
    put_resume_vec(out, 80, b.pursuers[0]);
    put_resume_vec(out, 96, b.pursuers[1]);
    put_resume_int(out, 112, b.pursuerCount);
    return out;
}

bool place_resume_block(uint8_t* image, size_t imageSize, size_t offset, const std::vector<uint8_t>& block) {
    // The offset is tested before the subtraction, so the subtraction cannot wrap. With a 200-byte
    // image and a 116-byte block, offset 84 still fits, while 85 leaves 115 bytes and returns
    // false with the image untouched.
    if (image == nullptr || offset > imageSize || imageSize - offset < block.size()) return false;
    std::memcpy(image + offset, block.data(), block.size());
    return true;
}

}  // namespace zelk_test
