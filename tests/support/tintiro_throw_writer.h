// Builds the tintiro table's recorded-throw files for tests: the two record files (twelve 24-byte records of
// top faces, sound frames and frame count) and the two frame files (twelve recordings of 600 frames of three
// positions and three rotation quaternions), all big-endian with no header, and the pack that holds them.
// Header-only, so the fuzz targets can use it without the test libraries.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/par_writer.h"

namespace zelk_test {

struct TintiroRecordingSpec {
    int32_t faces[3] = {1, 1, 1};
    int32_t soundFrames[2] = {0, 0};
    int32_t frameCount = 6;
    // The rotation of every die in every frame (x, y, z, w).
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

inline void put_be32(std::string& out, uint32_t v) {
    out.push_back(char(v >> 24));
    out.push_back(char(v >> 16));
    out.push_back(char(v >> 8));
    out.push_back(char(v));
}

inline void put_bef(std::string& out, float f) {
    uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    put_be32(out, v);
}

// Where die d of recording n lies in frame f: every value differs, so a test can tell which frame was read.
inline void tintiro_die_position(int32_t n, int32_t f, int32_t d, float out[4]) {
    out[0] = 0.1f * float(d) - 0.1f;
    out[1] = 0.5f - 0.0005f * float(f);
    out[2] = 0.01f * float(n) + 0.05f * float(d);
    out[3] = 1.0f;
}

// Twelve records; a shorter list is completed with the default recording.
inline std::string write_tintiro_records(std::vector<TintiroRecordingSpec> recordings) {
    recordings.resize(12);
    std::string out;
    for (const TintiroRecordingSpec& r : recordings) {
        for (int32_t face : r.faces) put_be32(out, uint32_t(face));
        put_be32(out, uint32_t(r.soundFrames[0]));
        put_be32(out, uint32_t(r.soundFrames[1]));
        put_be32(out, uint32_t(r.frameCount));
    }
    return out;
}

inline std::string write_tintiro_frames(std::vector<TintiroRecordingSpec> recordings) {
    recordings.resize(12);
    std::string out;
    out.reserve(12u * 600u * 96u);
    for (int32_t n = 0; n < 12; ++n) {
        for (int32_t f = 0; f < 600; ++f) {
            for (int32_t d = 0; d < 3; ++d) {
                float p[4];
                tintiro_die_position(n, f, d, p);
                for (float v : p) put_bef(out, v);
            }
            for (int32_t d = 0; d < 3; ++d)
                for (float v : recordings[size_t(n)].rotation) put_bef(out, v);
        }
    }
    return out;
}

struct TintiroThrowFiles {
    std::string normalThrow, normalDice, shonbenThrow, shonbenDice;
};

inline TintiroThrowFiles tintiro_throw_files(const std::vector<TintiroRecordingSpec>& ordinary = {},
                                             const std::vector<TintiroRecordingSpec>& outOfBowl = {}) {
    return {write_tintiro_records(ordinary), write_tintiro_frames(ordinary), write_tintiro_records(outOfBowl),
            write_tintiro_frames(outOfBowl)};
}

// The table's pack "tintiro/tintiro.par" inside a pack to be mounted over "data/minigame".
inline std::string write_tintiro_minigame_folder(const TintiroThrowFiles& files) {
    const std::string pack = write_par({{"normal_throw.bin", files.normalThrow, 0, -1},
                                        {"normal_dice.bin", files.normalDice, 0, -1},
                                        {"shonben_throw.bin", files.shonbenThrow, 0, -1},
                                        {"shonben_dice.bin", files.shonbenDice, 0, -1}});
    return write_par({{"tintiro/tintiro.par", pack, 0, -1}});
}

}  // namespace zelk_test
