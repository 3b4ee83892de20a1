// The per-draw words of the effect shaders on the calling thread's render context, and the engine state
// table those draws take their state words from.
#pragma once

#include <cstdint>

namespace vqd {

// The shader option word (bits chosen by the effect's shader options) and the shader selection word
// beside it.
void gs_set_shader_option_word(uint32_t word);
void gs_set_shader_selection_word(uint32_t word);
uint32_t gs_shader_option_word();
// The per-draw texture register; written only when the texture differs from the one there.
void gs_set_draw_texture(int32_t texture);
// State word 0 (first) or 1 (second); other indices are ignored.
void gs_set_state_word(uint32_t which, uint16_t word);

// For its life the calling thread's draws write depth alone: the colour write mask of the blend state is
// cleared, and the state as it stood comes back at its end. Without a render context it changes nothing.
class gs_depth_only_scope {
public:
    gs_depth_only_scope();
    ~gs_depth_only_scope();
    gs_depth_only_scope(const gs_depth_only_scope&) = delete;
    gs_depth_only_scope& operator=(const gs_depth_only_scope&) = delete;

private:
    uint64_t m_saved = 0;
    bool m_active = false;
};

// The glow bit of the render state, raised for the next draw only.
void gs_raise_glow_bit();
// The additive state of the render state, kept for every draw until it is set back.
void gs_set_additive_state(bool on);

// The engine state table: 16-bit state words indexed by an effect's state index, and the fixed word
// used for the off-screen composite. The render backend registers its table; until it does, every index
// reads 0, as does an index outside the table.
constexpr uint32_t kEngineStateWords = 256;
struct EngineStateTable {
    uint16_t words[kEngineStateWords];
    uint16_t compositeWord;
};
void gs_set_engine_state_table(const EngineStateTable& table);
const EngineStateTable& gs_engine_state_table();
uint16_t gs_engine_state_word(int32_t index);
uint16_t gs_engine_composite_state_word();

}  // namespace vqd
