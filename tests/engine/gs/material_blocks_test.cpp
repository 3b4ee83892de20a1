// Colour blocks and multipliers, material matrices, shader time, stencil, frame interval and the resets,
// on a render context of the test's own.
#include "engine/gs/material_blocks.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/gs/light_constants.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "tests/support/recording_context.h"

namespace {

class MaterialBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        rc_ = std::make_unique<zelk_test::recording_context>();
        c_ = rc_->context();
    }
    std::unique_ptr<zelk_test::recording_context> rc_;
    vqd::render_context* c_ = nullptr;
};

TEST(HalfFloat, WidensByRebiasingTheExponent) {
    struct Case {
        uint16_t half;
        float want;
    };
    constexpr Case kCases[] = {{0x3C00, 1.0f}, {0xC000, -2.0f}, {0x3800, 0.5f}, {0x0000, 0.0f}, {0x8000, 0.0f},
                               {0x3555, 0.333251953125f}};
    for (const Case& c : kCases) EXPECT_EQ(vqd::gs_half_to_float(c.half), c.want) << std::hex << c.half;
    EXPECT_FALSE(std::signbit(vqd::gs_half_to_float(0x8000)));  // negative zero becomes +0
}

TEST_F(MaterialBlocks, AColourBlockFillsRegisters16To18Once) {
    // s = 0.5, e = 2; C2 (255, 0, 0, 0), C1 (255, 255, 255, 255), C3 (0, 255, 0, 51).
    const uint8_t block[16] = {0x00, 0x38, 0x00, 0x40, 255, 0, 0, 0, 255, 255, 255, 255, 0, 255, 0, 51};
    c_->colour.color[3] = 0.5f;
    vqd::gs_set_color_rgb(0x000000FFu);  // R 1, G 0, B 0
    c_->vs_bank_dirty = c_->ps_bank_dirty = 0;
    vqd::gs_set_color_block(block);
    EXPECT_FLOAT_EQ(c_->vs_registers[16].v[3], 0.5f);
    EXPECT_FLOAT_EQ(c_->vs_registers[17].v[0], 2.0f);
    EXPECT_FLOAT_EQ(c_->vs_registers[17].v[3], 0.5f);
    EXPECT_FLOAT_EQ(c_->ps_registers[18].v[0], 0.2f);          // C3.r x R + C3.a
    EXPECT_FLOAT_EQ(c_->ps_registers[18].v[1], 0.2f);          // C3.g x G (0) + C3.a
    EXPECT_FLOAT_EQ(c_->ps_registers[18].v[3], 0.2f);
    EXPECT_EQ(c_->vs_bank_dirty, uint64_t{1} << 4);
    EXPECT_EQ(c_->ps_bank_dirty, uint64_t{1} << 4);
    // The same block again writes nothing; a colour change makes it upload once more.
    c_->vs_bank_dirty = 0;
    vqd::gs_set_color_block(block);
    EXPECT_EQ(c_->vs_bank_dirty, 0u);
    vqd::gs_set_color_rgb(0x000000FFu);  // unchanged: no invalidation
    vqd::gs_set_color_block(block);
    EXPECT_EQ(c_->vs_bank_dirty, 0u);
    vqd::gs_set_color_alpha(1.0f);
    vqd::gs_set_color_block(block);
    EXPECT_EQ(c_->vs_bank_dirty, uint64_t{1} << 4);
    EXPECT_FLOAT_EQ(c_->vs_registers[16].v[3], 1.0f);
}

TEST_F(MaterialBlocks, TheMaskedBlockComparesItsMaskedHalf) {
    uint8_t block[16] = {0x00, 0x3C, 0x00, 0x3C, 1, 2, 3, 4, 10, 20, 30, 40, 50, 60, 70, 80};
    c_->colour.color_block_mask[1] = 0x00000000FFFFFFFFull;  // keeps C1, drops C3
    vqd::gs_set_color_block_masked(block, 1);
    EXPECT_FLOAT_EQ(c_->ps_registers[18].v[3], 0.0f);
    c_->vs_bank_dirty = 0;
    block[12] = 99;  // only the masked-out part changes
    vqd::gs_set_color_block_masked(block, 1);
    EXPECT_EQ(c_->vs_bank_dirty, 0u);
    vqd::gs_set_color_block_masked(block, 0);
    EXPECT_NE(c_->vs_bank_dirty, 0u);
}

TEST_F(MaterialBlocks, ShaderTimeWrapsAtTheLimitAndInvalidatesTheCache) {
    vqd::gs_reset_shader_time();
    vqd::gs_advance_shader_time(1048575.5f);
    EXPECT_EQ(vqd::gs_shader_time(), 1048575.5f);
    vqd::gs_advance_shader_time(1.0f);
    EXPECT_EQ(vqd::gs_shader_time(), 0.0f);
    EXPECT_EQ(c_->vs_registers[59].v[2], 0.0f);
    vqd::gs_advance_shader_time(0.25f);
    EXPECT_EQ(c_->vs_registers[59].v[0], 0.25f);
    EXPECT_NE(c_->vs_bank_dirty & (uint64_t{1} << 14), 0u);
    uint8_t ones[sizeof c_->uv_animation_cache];
    std::memset(ones, 0xFF, sizeof ones);
    EXPECT_EQ(std::memcmp(c_->uv_animation_cache, ones, sizeof ones), 0);
}

TEST_F(MaterialBlocks, StencilOffResetsBothOperationWords) {
    vqd::gs_set_stencil(3, 5, 7);
    EXPECT_NE(c_->depth_stencil_key & 0x80, 0u);
    vqd::gs_set_stencil_ops(1, 2, 3, 4, 5, 6);
    EXPECT_EQ((c_->depth_stencil_key >> 32) & 0xFFFF, 0x3321u);
    EXPECT_EQ(c_->depth_stencil_key >> 48, 0x5654u);
    EXPECT_EQ(c_->stencil_ref, 7u);
    vqd::gs_set_stencil(INT_MAX, INT_MAX, 0);
    EXPECT_EQ(c_->depth_stencil_key & 0x80, 0u);
    EXPECT_EQ((c_->depth_stencil_key >> 8) & 0xFFFF, 0xFFFFu);
    vqd::gs_set_stencil_ops(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(c_->depth_stencil_key >> 32, 0x81118111ull);
}

TEST_F(MaterialBlocks, FrameIntervalIsClamped) {
    vqd::gs_set_frame_interval(0);
    EXPECT_EQ(vqd::gs_frame_interval(), 1u);
    EXPECT_EQ(vqd::gs_set_frame_interval(25), 1u);
    EXPECT_EQ(vqd::gs_frame_interval(), 10u);
    vqd::gs_set_frame_interval(1);
}

TEST_F(MaterialBlocks, ResetsBringTexturesBlendAndMatricesBack) {
    c_->ps_textures[3] = 0xFFFFFFFFu;  // texture id -1 ("none") in a slot
    reinterpret_cast<uint8_t*>(&c_->blend_key)[0] = 0x0E;
    c_->vertex_buffers[0] = c_;
    vqd::gs_reset_render_state();
    for (uint32_t s = 0; s < 16; ++s) EXPECT_EQ(c_->ps_textures[s], 0u) << s;
    EXPECT_EQ(c_->dirty & (0xFFFFull << 12), 0xFFFFull << 12);
    const uint8_t* blend = reinterpret_cast<const uint8_t*>(&c_->blend_key);
    EXPECT_EQ(blend[0], 0xF0);
    EXPECT_EQ(blend[1], 0xF0);
    EXPECT_EQ(c_->vertex_buffers[0], nullptr);
    EXPECT_EQ(c_->colour.color[0], 1.0f);
    uint32_t word;
    std::memcpy(&word, &c_->transform.world, 4);
    EXPECT_EQ(word, 0xFFFFFFFFu);
    float m[32];
    for (int i = 0; i < 32; ++i) m[i] = float(i);
    vqd::gs_set_material_matrices(m);
    EXPECT_EQ(c_->vs_registers[83].v[3], 15.0f);
    EXPECT_EQ(c_->ps_registers[80].v[0], 16.0f);
}

TEST_F(MaterialBlocks, TheRasterAndColourResetsPutBackTheirDefaults) {
    // A wireframe, front-culled, depth-tested-always, additively blended state with a parameter word set.
    c_->raster_key = (c_->raster_key & ~uint64_t{0xF}) | 2 | 2 << 2;
    c_->raster_extra[0] = 7;
    c_->raster_extra[1] = 0;  // cull row: normal
    vqd::gs_set_depth_mode(2);
    c_->draw_params[2] = 5;
    uint8_t* blend = reinterpret_cast<uint8_t*>(&c_->blend_key);
    blend[0] = 0x3E;  // custom mode 14, only two channels written
    blend[1] = 0x12;
    vqd::gs_reset_raster_blend_state();
    EXPECT_EQ(c_->raster_key & 3, 3u);          // solid fill
    EXPECT_EQ((c_->raster_key >> 2) & 3, 3u);   // the cull table's first column: back faces
    EXPECT_EQ(c_->raster_extra[0], 0u);
    EXPECT_EQ(vqd::gs_get_depth_mode(), 0u);
    EXPECT_EQ(c_->draw_params[2], 0u);
    EXPECT_EQ(blend[0], 0xF0);                  // mode 0, every channel written
    for (int i = 1; i < 7; ++i) EXPECT_EQ(blend[i], 0xF0) << i;
    EXPECT_EQ(c_->dirty & 0x407, 0x407u);       // raster, blend, depth-stencil and the parameters
    EXPECT_EQ(c_->sent_vs_index, 0u);           // the sent copies are gone: everything goes again

    // The colour and light reset writes the held light registers again and applies the fog mode anew.
    for (uint32_t i = 0; i < 8; ++i) {
        c_->light.light_color[i] = vqd::float4{{float(i), 1, 2, 3}};
        c_->light.light_vector[i] = vqd::float4{{4, float(i), 5, 6}};
    }
    for (uint32_t i = 0; i < 4; ++i) c_->light.scatter_params[i] = vqd::float4{{7, 8, float(i), 9}};
    vqd::gs_set_fog_mode(1);
    c_->colour.color_block_key[0] = 0x1234;
    c_->colour.color[0] = 0.25f;
    c_->draw_params[0] = 0x55;
    c_->draw_params[1] = 0x66;
    c_->vs_bank_dirty = 0;
    vqd::gs_reset_color_and_lights();
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(c_->vs_registers[20 + i].v[0], float(i)) << i;
        EXPECT_EQ(c_->vs_registers[28 + i].v[1], float(i)) << i;
    }
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(c_->vs_registers[52 + i].v[2], float(i)) << i;
    EXPECT_EQ(c_->vs_bank_dirty & ((uint64_t{0xF} << 5) | (uint64_t{1} << 13)), (uint64_t{0xF} << 5) | (uint64_t{1} << 13));
    EXPECT_EQ(c_->colour.color_block_key[0], 0u);
    for (float v : c_->colour.color) EXPECT_EQ(v, 1.0f);
    // Scattering again: its parameter bits are set on words that were cleared.
    EXPECT_EQ(c_->light.fog_mode, 1);
    EXPECT_EQ(c_->draw_params[0], 1u << 15);
    EXPECT_EQ(c_->draw_params[1], 1u << 2);
}

}  // namespace
