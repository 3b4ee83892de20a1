// Writers of the fighting aura's data for tests: the tone table (36 rows of 26 words, big-endian as it is
// stored), the flame and cap records of its timeline players (an unread type word, the tone index and the
// generator or cap words, little-endian as the game holds them) and node-name tables of a character model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vqd {
struct cgs_name_table;
}

namespace zelk_test {

// One tone row as the table's words: draw kind, the thirteen unread floats, layer 1 (blend, shading,
// offsets), the filled flag, layer-1 tone, layer 2 (on, tone, blend, shading, offsets).
struct aura_tone_row {
    uint32_t kind = 1;
    uint32_t blend1 = 6;
    float shading1 = 14.7f, offsetA1 = 1.0f, offsetB1 = -1.0f;
    uint32_t filled = 1;
    uint32_t tone1 = 3;
    uint32_t layer2 = 1, tone2 = 7, blend2 = 4;
    float shading2 = 15.0f, offsetA2 = 0.6f, offsetB2 = -0.7f;
};

// The rows written big-endian; fewer than 36 rows make a short (invalid) table.
std::vector<uint8_t> aura_tone_table(const std::vector<aura_tone_row>& rows);

// Generator words after the tone index: bone A, offset A, bone B, offset B, lifetime, fade base and gain,
// dissolve minimum and maximum, trail growth, record version, cross position and half-width, last float.
struct aura_flame_words {
    uint32_t boneA = 26;
    float offsetA[3] = {0, 0, 0};
    uint32_t boneB = 27;
    float offsetB[3] = {0, 0, 0};
    float lifetime = 10, fadeBase = 0.4f, fadeGain = 0.6f, dissolveMin = 0.5f, dissolveMax = 1.3f, growth = 2.0f;
    int32_t version = -1;
    float crossPosition = 0.5f, crossHalfWidth = 0.0f, last = 0.0f;
};
struct aura_cap_words {
    uint32_t boneA = 11;
    float offsetA[3] = {0, 0, 0};
    uint32_t boneB = 1;
    float offsetB[3] = {0, 0, 0};
    float lifetime = 8, radiusA = 0.2f, radiusB = 0.5f, shadeA = 2.0f, shadeB = 1.0f, scaleA = 3.6f, scaleB = 6.0f;
    float last = 0.0f;
};
// The records as byte strings (type word, tone index, words), truncated to `size` when that is not negative.
std::vector<uint8_t> aura_flame_record(int32_t tone, const aura_flame_words& words, int64_t size = -1);
std::vector<uint8_t> aura_cap_record(int32_t tone, const aura_cap_words& words, int64_t size = -1);
// The same records as the 32-bit words of a timeline element's kind data (the type word first).
std::vector<uint32_t> aura_record_words(const std::vector<uint8_t>& record);

// A model's node-name table: the name keys of the names, in order (the caller releases it).
vqd::cgs_name_table* node_name_table(const std::vector<std::string>& names);

}  // namespace zelk_test
