/*
 * Each setter looks up the calling thread's render context and writes one field of it, doing
 * nothing when the thread has none. The engine state table is instead a single copy shared by all
 * threads, replaced whole by its setter and read by index. The depth-only scope edits the
 * context's blend key in place and puts it back when it ends.
 */
#include "engine/gs/gs_draw_state.h"

#include "engine/gs/render_context.h"

namespace vqd {

namespace {
namespace gs_draw_state {
EngineStateTable g_table = {};
}  // namespace gs_draw_state
}  // namespace

void gs_set_shader_option_word(uint32_t word) {
    if (render_context* c = gs_current_render_context()) c->shader_option_word = word;
}

uint32_t gs_shader_option_word() {
    const render_context* c = gs_current_render_context();
    return c != nullptr ? c->shader_option_word : 0;
}

void gs_set_shader_selection_word(uint32_t word) {
    if (render_context* c = gs_current_render_context()) c->shader_selection_word = word;
}

void gs_set_draw_texture(int32_t texture) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || c->draw_texture == texture) return;
    c->draw_texture = texture;
}

void gs_set_state_word(uint32_t which, uint16_t word) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || which > 1) return;
    c->state_words[which] = word;
}

void gs_raise_glow_bit() {
    if (render_context* c = gs_current_render_context()) c->glow_bit = 1;
}

void gs_set_additive_state(bool on) {
    if (render_context* c = gs_current_render_context()) c->additive_state = on ? 1 : 0;
}

void gs_set_engine_state_table(const EngineStateTable& table) { gs_draw_state::g_table = table; }
const EngineStateTable& gs_engine_state_table() { return gs_draw_state::g_table; }

uint16_t gs_engine_state_word(int32_t index) {
    // Indices 0 to 255 reach the table; -1 or 256 gives 0.
    if (index < 0 || uint32_t(index) >= kEngineStateWords) return 0;
    return gs_draw_state::g_table.words[index];
}

uint16_t gs_engine_composite_state_word() { return gs_draw_state::g_table.compositeWord; }

gs_depth_only_scope::gs_depth_only_scope() {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return;
    // Stays false without a context, which tells the destructor that no key was saved.
    m_active = true;
    m_saved = c->blend_key;
    // A low byte of 0xF5 becomes 0x05; the rest of the key is kept.
    c->blend_key &= ~uint64_t{0xF0};  // the colour write mask: the high four bits of the first byte
    c->dirty |= uint64_t{1} << kDirtyBlend;
}

gs_depth_only_scope::~gs_depth_only_scope() {
    render_context* c = gs_current_render_context();
    if (!m_active || c == nullptr) return;
    // The whole key returns, so blend changes made inside the scope are dropped too.
    c->blend_key = m_saved;
    c->dirty |= uint64_t{1} << kDirtyBlend;
}

}  // namespace vqd
