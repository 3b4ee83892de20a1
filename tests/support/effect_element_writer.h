// Writers of effect timelines for tests: element records (a 32-byte head and a parameter block of 32-bit
// words, little-endian as the game holds them), the common family's parameter block, motion-effect files
// (".mep": a 16-byte header and the same records as big-endian words) and scene trees whose nodes point at
// element lists through self-relative offsets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

uint32_t effect_f32(float value);

struct effect_element {
    uint32_t id[4] = {1, 2, 3, 4};
    int32_t type = 0;
    int32_t bone = -1;
    uint32_t flags = 0;
    std::vector<uint32_t> block;  // the parameter block
    int64_t size_override = -1;   // written as the block size instead of the real one
};

// A common-family block: start, end, the kind data (the type id, then the words given) and the extra data.
std::vector<uint32_t> effect_cmn_block(int32_t type, float start, float end, const std::vector<uint32_t>& kind_words,
                                       const std::vector<uint32_t>& extra = {});
// A common-family element of the type with that block.
effect_element effect_cmn_element(int32_t type, float start, float end, const std::vector<uint32_t>& kind_words = {},
                                  const std::vector<uint32_t>& extra = {});

// The records back to back, closed by an end record of 0xFFFFFFFF words when terminate is set.
std::vector<uint8_t> write_effect_elements(const std::vector<effect_element>& elements, bool terminate = true);
// A ".mep" file: 16 header bytes, then the records as big-endian words.
std::string write_effect_mep(const std::vector<effect_element>& elements, bool terminate = true);

struct effect_scene_node {
    bool has_list = true;  // false: the node's element-list offset is 0
    std::vector<effect_element> elements;
    std::vector<effect_scene_node> children;
};
constexpr uint32_t kEffectSceneNodeBytes = 120;
// The nodes in pre-order (the first root at byte 0, its children, then the next root), each 120 bytes with
// offsets at 104 (elements), 108 (first child) and 112 (next sibling), then the element lists.
std::vector<uint8_t> write_effect_scene(const std::vector<effect_scene_node>& roots);

}  // namespace zelk_test
