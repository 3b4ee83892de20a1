/*
 * Builds a particle body as one byte string, storing each number big-endian and leaving unwritten
 * bytes zero. write_pib fills a fixed 192-byte front, then appends an emitter record and its
 * source record for each emitter in turn, so a reader must walk them in order to find the next.
 * Both record builders return separate strings and share no state; they meet only in pib_put_be32,
 * which floats reach through their bit patterns.
 */
#include "tests/support/pib_writer.h"

#include <climits>
#include <cstring>

namespace zelk_test {

uint32_t pib_float_bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Grows the string with zeros when the word would pass its end, so an offset equal to the size
// appends. An offset further out leaves a zero gap.
void pib_put_be32(std::string& bytes, size_t offset, uint32_t v) {
    if (bytes.size() < offset + 4) bytes.resize(offset + 4, '\0');
    bytes[offset] = char(v >> 24);
    bytes[offset + 1] = char(v >> 16);
    bytes[offset + 2] = char(v >> 8);
    bytes[offset + 3] = char(v);
}

uint32_t pib_get_be32(const std::string& b, size_t o) {
    // Each char goes through uint8_t first, or a byte of 0x80 and above could sign-extend and
    // spoil the higher bytes. The caller must have four bytes at o; there is no bounds check.
    return uint32_t(uint8_t(b[o])) << 24 | uint32_t(uint8_t(b[o + 1])) << 16 | uint32_t(uint8_t(b[o + 2])) << 8 |
           uint32_t(uint8_t(b[o + 3]));
}

namespace {
void put_bef(std::string& b, size_t o, float f) { pib_put_be32(b, o, pib_float_bits(f)); }
}  // namespace

std::string write_pib_emitter(const PibEmitter& e) {
    std::string r(388, '\0');
    pib_put_be32(r, 0, e.flagWord);
    pib_put_be32(r, 4, uint32_t(e.shaderIndex));
    pib_put_be32(r, 8, uint32_t(e.stateIndex));
    r[12] = char(e.blendIndex);
    r[13] = char(e.geomKind);
    r[15] = char(e.compositeBlendIndex);
    for (int i = 0; i < 3; ++i) {
        put_bef(r, 16 + 4 * size_t(i), e.pixelParams[i]);
        put_bef(r, 28 + 4 * size_t(i), e.boxCentre[i]);
        put_bef(r, 40 + 4 * size_t(i), e.halfExtents[i]);
        put_bef(r, 96 + 4 * size_t(i), e.compositeB[i]);
    }
    pib_put_be32(r, 52, uint32_t(e.vertexCount));
    pib_put_be32(r, 56, uint32_t(e.echoCount));
    put_bef(r, 60, e.echoAlphaBase);
    put_bef(r, 64, e.echoAlphaStep);
    pib_put_be32(r, 68, uint32_t(e.echoInterval));
    put_bef(r, 72, e.softDepth);
    pib_put_be32(r, 76, uint32_t(e.compositeStateIndex));
    // The four compositeA values are not contiguous: they sit at 80, 88, 92 and 108, around the
    // colour at 84 and compositeB at 96 to 107.
    put_bef(r, 80, e.compositeA[0]);
    std::memcpy(&r[84], e.compositeColour, 4);
    put_bef(r, 88, e.compositeA[1]);
    put_bef(r, 92, e.compositeA[2]);
    put_bef(r, 108, e.compositeA[3]);
    for (int v = 0; v < 17; ++v)
        for (int c = 0; c < 4; ++c) put_bef(r, 112 + 16 * size_t(v) + 4 * size_t(c), e.params[v][c]);
    // Zero is a real override here, and a negative one selects the true size. The parameters end
    // at 112 + 17 * 16 = 384, where this word belongs.
    pib_put_be32(r, 384, e.embeddedSizeOverride >= 0 ? uint32_t(e.embeddedSizeOverride) : uint32_t(e.embedded.size()));
    r += e.embedded;
    for (const auto& list : e.names) {
        // The count is one byte, so a list must stay within 255 names to be described correctly.
        r += char(list.size());
        for (const std::string& n : list) {
            std::string slot(32, '\0');
            // A name of 32 bytes or more fills its slot with no closing zero, and the excess is
            // dropped.
            std::memcpy(&slot[0], n.data(), n.size() < 32 ? n.size() : 32);
            r += slot;
        }
    }
    return r;
}

std::string write_pib_source(const PibEmitter& e) {
    std::string r;
    // The sentinel is INT64_MIN, so an override of -1 can be written, as 0xFFFFFFFF. The word
    // lists below are appended in full whatever count is stored.
    pib_put_be32(r, 0, e.instanceCountOverride != INT64_MIN ? uint32_t(e.instanceCountOverride) : uint32_t(e.instanceCount));
    for (uint32_t w : e.geometryWords) pib_put_be32(r, r.size(), w);
    for (uint32_t w : e.instanceWords) pib_put_be32(r, r.size(), w);
    return r;
}

std::string write_pib(const PibBody& b) {
    std::string r(192, '\0');
    const size_t h = 16;
    pib_put_be32(r, h, uint32_t(b.id));
    // Only -1 means the real count; -2, for example, is written as 0xFFFFFFFE.
    pib_put_be32(r, h + 4, b.emitterCountOverride >= 0 || b.emitterCountOverride < -1 ? uint32_t(b.emitterCountOverride)
                                                                                  : uint32_t(b.emitters.size()));
    pib_put_be32(r, h + 8, uint32_t(b.endTime));
    pib_put_be32(r, h + 12, uint32_t(b.phaseOffset));
    put_bef(r, h + 16, b.speed);
    put_bef(r, h + 20, b.depthShiftDistance);
    pib_put_be32(r, h + 24, uint32_t(b.lightSelector));
    std::memcpy(&r[h + 28], b.lightColour, 4);
    put_bef(r, h + 32, b.lightIntensity);
    put_bef(r, h + 36, b.lightRadius);
    put_bef(r, h + 40, b.lightTime);
    pib_put_be32(r, h + 44, b.headerFlags);
    for (int i = 0; i < 16; ++i) put_bef(r, h + 48 + 4 * size_t(i), b.matrix[i]);
    for (int i = 0; i < 3; ++i) put_bef(r, h + 112 + 4 * size_t(i), b.scale[i]);
    put_bef(r, h + 124, b.windSpeedMin);
    put_bef(r, h + 128, b.windSpeedMax);
    pib_put_be32(r, h + 132, uint32_t(b.windSpeedPeriod));
    put_bef(r, h + 136, b.windRateMin);
    put_bef(r, h + 140, b.windRateMax);
    pib_put_be32(r, h + 144, uint32_t(b.windRatePeriod));
    // Stored order matters: each fade length comes before its start.
    const float six[6] = {b.delayMin, b.delayMax, b.farFadeLength, b.farFadeStart, b.nearFadeLength, b.nearFadeStart};
    for (int i = 0; i < 6; ++i) put_bef(r, h + 148 + 4 * size_t(i), six[i]);
    // A default emitter takes 388 + 3 bytes and its source 4, so a body with one is 192 + 395 =
    // 587 bytes long.
    for (const PibEmitter& e : b.emitters) r += write_pib_emitter(e) + write_pib_source(e);
    return r;
}

}  // namespace zelk_test
