// The recording side of the render state: depth modes and bias, constant groups and named register
// slots, transforms, light and fog constants, and the sampler override list's version.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/light_constants.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/transform_state.h"
#include "tests/engine/gs/render_fixture.h"

namespace {

namespace render_state_record_test {

// Drives the state setters against the current render context and reads back what they leave
// there: vertex and pixel register copies, block dirty masks, draw-parameter words, cached
// transforms and lights, and recorded packets. The fixture looks the context up after the base
// set-up, and a test usually zeroes a dirty word just before the call under test, so that a bit
// found afterwards belongs to that call. One bank dirty bit stands for four registers, so register
// r is bit r / 4. Screen hooks and target-size remaps are set without naming a context, so the
// tests that install them also take them out again.
bool letterbox_on() { return true; }
void letterbox_bars(float* x, float* y) {
    *x = 10.0f;
    *y = 20.0f;
}

// The bias is a signed 24-bit field in bits 8 to 31 of the raster key. Shifting left by 8 as
// unsigned drops the key's bits above the field and puts the field's sign in bit 31; the signed
// shift right then extends it. A stored 0xFFFFE0 becomes 0xFFFFE000 and comes back as -32.
int32_t stored_depth_bias(const vqd::render_context* c) {
    return static_cast<int32_t>(static_cast<uint32_t>(c->raster_key >> 8) << 8) >> 8;
}

}  // namespace render_state_record_test

class RenderStateRecord : public render_test::RenderBackend {
protected:
    // The base set-up has to come first: the context is fetched from what it leaves current. The
    // assertion is fatal, and googletest skips the test body after a fatal failure in SetUp, so
    // the tests can use c_ without a null check of their own.
    void SetUp() override {
        render_test::RenderBackend::SetUp();
        c_ = vqd::gs_current_render_context();
        ASSERT_NE(c_, nullptr);
    }
    // Borrowed from the render system; the fixture neither creates nor frees it.
    vqd::render_context* c_ = nullptr;
};

// No setter is called here, so each value checked is what set-up itself left behind. A change to a
// start-up default shows up in this test first.
TEST_F(RenderStateRecord, StartUpGivesTheMainContextItsDefaultDrawingState) {
    const vqd::float4* vs = c_->vs_registers;
    const vqd::float4* ps = c_->ps_registers;
    // Colour (1, 1, 1, 1) times C1 (white) of the default colour block; C2 the 0x5C grey times e, and s.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(vs[16].v[i], 1.0f) << i;
    EXPECT_EQ(ps[16].v[0], 1.0f);
    // Written as bits so that the expected value is exact: 1 << 13 on top of 0x38000000, which is
    // 2^-15 * (1 + 1/1024). The next constant has 4 << 13 there, which is 2^-15 * (1 + 4/1024).
    const float e = std::bit_cast<float>(0x38002000u);  // half 0x0001 widened
    const float s = std::bit_cast<float>(0x38008000u);  // half 0x0004 widened
    EXPECT_FLOAT_EQ(vs[17].v[0], 92.0f / 255.0f * e);
    EXPECT_EQ(vs[17].v[3], s);
    // The key light: white, lane 3 one, from (1, -1, -1) normalised; its cell holds the record sent.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(vs[20].v[i], 1.0f) << i;
    const float n = 1.0f / std::sqrt(3.0f);
    // A light slot n has its colour in register 20 + n and its vector in register 28 + n, in both
    // banks, so slot 0 is read at 20 and 28 here and the later light tests use 21 to 24 and 29 to
    // 32.
    EXPECT_NEAR(vs[28].v[0], n, 1e-6f);
    EXPECT_NEAR(vs[28].v[1], -n, 1e-6f);
    EXPECT_NEAR(vs[28].v[2], -n, 1e-6f);
    EXPECT_NEAR(ps[28].v[2], -n, 1e-6f);
    EXPECT_EQ(c_->light.lightCache[0].words[0], 0);  // directional
    // INT_MAX is none of the kinds these tests send (0, 1 and 2), so a slot that has had no light
    // is told apart from slot 0, whose word 0 is the directional kind 0.
    for (int slot = 1; slot < 8; ++slot) EXPECT_EQ(c_->light.lightCache[slot].words[0], INT_MAX) << slot;
    // Fog off: no linear fog bit set, vertex register 63 zero; the fog values are kept for mode 2.
    EXPECT_EQ(c_->light.fog_mode, 0);
    // This bit has the inverse sense: it is set in fog modes 0 and 1 and clear in mode 2, as
    // FogRegistersFollowTheFogMode checks. Bit 15 of word 0, by contrast, is set in mode 1.
    EXPECT_NE(c_->draw_params[1] & 4u, 0u);
    EXPECT_EQ(c_->draw_params[0] & (1u << 15), 0u);
    EXPECT_EQ(vs[63].v[0], 0.0f);
    // Lane 0 is the fog start and lane 2 is 1 / (end - start), so 50 and 1/50 mean that the
    // default fog runs from 50 to 100.
    EXPECT_FLOAT_EQ(c_->light.fog_range.v[0], 50.0f);
    EXPECT_FLOAT_EQ(c_->light.fog_range.v[2], 1.0f / 50.0f);
    // Scattering of colour 0xA57A5F (R 0x5F), intensity 15, Rayleigh 2, Mie 0.08, scale 1.
    const float extinction = (2.0f + 0.08f) * 0.01f * 65.0f / 255.0f;
    EXPECT_NEAR(vs[52].v[0], -extinction, 1e-7f);
    // Red is the low byte, 0x5F = 95. Extinction is 0.0208 * 65 / 255, about 0.0053, so the lane
    // is about 5.59 / 0.0053 = 1054; at that size the tolerance has to be far wider than for the
    // extinction itself.
    EXPECT_NEAR(vs[55].v[0], 95.0f / 255.0f * 15.0f / extinction, 1e-2f);
    EXPECT_FLOAT_EQ(vs[53].v[3], 1.25f);  // 1 + g^2
    // No shadow map yet: the receive constants and the full slot 10; vertex slot 16 clear.
    for (const int r : {63, 64, 65}) {
        EXPECT_FLOAT_EQ(ps[r].v[0], 0.8f) << r;
        EXPECT_FLOAT_EQ(ps[r].v[3], 0.68f) << r;
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ps[66].v[i], 1.0f) << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(vs[64].v[i], 0.0f) << i;
    // UV animation: both waves at 1; both colour-block masks open.
    EXPECT_EQ(c_->uv_anim_value[6], 1.0f);
    EXPECT_EQ(c_->uv_anim_value[7], 1.0f);
    EXPECT_EQ(c_->uv_anim_value[0], 0.0f);
    EXPECT_EQ(c_->colour.color_block_mask[0], ~uint64_t{0});
    EXPECT_EQ(vqd::g_render.fxaa_available, 1u);
}

// The step grows with the size of the bias. 100 goes down to 6 * 16, 300 and 4095 go down to 1 *
// 256 and 15 * 256, and 5000 to 4096. Small negatives go down too, -17 to -2 * 16 and -300 to -2 *
// 256, while -5000 goes to -4096. Positive values therefore move toward zero, and 15 vanishes
// altogether.
TEST_F(RenderStateRecord, DepthBiasIsQuantisedAwayFromZero) {
    struct Case {
        uint32_t depth_mode;
        float units;
        int32_t stored;
    };
    constexpr Case kCases[] = {
        {0, 100, 96},   {0, 300, 256},   {0, 5000, 4096}, {0, -17, -32},  {0, 15, 0},      {0, 4095, 3840},
        {0, -300, -512}, {0, -5000, -4096}, {0, 0, 0},
        {6, 100, -112},  // GREATER: the bias is negated first
    };
    // With reversal on, depth mode 0 would be stored as mode 4, as the next test shows. Turning it
    // off keeps the modes in the table the ones in force.
    c_->reversed_depth = 0;
    for (const Case& k : kCases) {
        // The mode goes first because the bias call looks at the mode in force to choose the sign:
        // 100 units give 96 in mode 0 but -112 in mode 6, where -100 is rounded down to -7 * 16.
        vqd::gs_set_depth_mode(k.depth_mode);
        // Cleared after the mode is set, so that bit 0 below can come only from the bias call.
        c_->dirty = 0;
        // The bias is passed as a fraction of the 24-bit depth range: 16777215 is 2^24 - 1, so
        // k.units is a count of smallest depth steps.
        const uint32_t slope_bits = vqd::gs_set_depth_bias(k.units / 16777215.0f, 2.5f);
        EXPECT_EQ(render_state_record_test::stored_depth_bias(c_), k.stored) << k.units << " mode " << k.depth_mode;
        uint32_t bits;
        const float slope = 2.5f;
        std::memcpy(&bits, &slope, 4);
        // The slope is kept as the upper half of its float bits, in the top 16 bits of the raster
        // key. 2.5f is 0x40200000, so 0x4020 is stored and nothing is lost; a slope with low
        // mantissa bits would be cut short.
        EXPECT_EQ(slope_bits, bits >> 16);
        EXPECT_EQ(c_->raster_key >> 48, bits >> 16);
        EXPECT_EQ(c_->dirty & 1, 1u);
    }
}

TEST_F(RenderStateRecord, ReversedDepthRemapsTheModeAndReadsItBack) {
    c_->reversed_depth = 1;
    vqd::gs_set_depth_mode(0);
    // The context holds the remapped mode while the getter gives back the one that was asked for.
    // Code that reads depth_mode directly therefore sees 4 where the caller passed 0.
    EXPECT_EQ(c_->depth_mode, 4u);
    // The low six bits of the depth-stencil key carry the table byte of the stored mode, not of
    // the requested one.
    EXPECT_EQ(c_->depth_stencil_key & 0x3F, vqd::kDepthModeBytes[4]);
    EXPECT_EQ(vqd::gs_get_depth_mode(), 0u);
    c_->reversed_depth = 0;
    vqd::gs_set_depth_mode(3);
    EXPECT_EQ(c_->depth_stencil_key & 0x3F, 0x20u);
    // The remap is its own inverse for the 16 modes, so applying it to a stored mode recovers the
    // requested one. A new mode that maps one way only would break the read-back.
    for (uint32_t m = 0; m < 16; ++m) EXPECT_EQ(vqd::gs_reversed_depth_mode(vqd::gs_reversed_depth_mode(m)), m);
}

TEST_F(RenderStateRecord, EmptyOverrideListVersion) {
    vqd::gs_sampler_set list{};
    list.rehash();
    // Compared with a literal as well as with the constant, so a change to the hash shows even
    // when the constant is changed along with it.
    EXPECT_EQ(list.hash, 0x48674BC7u);
    EXPECT_EQ(list.hash, vqd::kGsEmptyOverrideVersion);
    // A list changed and changed back comes back to the same version.
    list.count = 1;
    list.words[0] = 0x124F0;
    list.rehash();
    const uint32_t one = list.hash;
    // With one entry in the list the version must differ from the empty one, or a reader that
    // compares versions would miss the first override.
    EXPECT_NE(one, vqd::kGsEmptyOverrideVersion);
    list.words[0] = 0x46DF0;
    list.rehash();
    EXPECT_NE(list.hash, one);
    list.words[0] = 0x124F0;
    list.rehash();
    EXPECT_EQ(list.hash, one);
}

TEST_F(RenderStateRecord, ConstantGroupsCoverTheirRegisters) {
    // Block 16 (registers 64-67) is in vertex group 2 and pixel group 2.
    EXPECT_EQ(vqd::g_render.vs_block_group[16], 2u);
    EXPECT_EQ(vqd::g_render.ps_block_group[16], 2u);
    // Vertex group 6 reaches register 223, so the whole palette (112-255) lies in groups 5-7.
    EXPECT_EQ(vqd::g_render.vs_group_mask[6], ((uint64_t{1} << 56) - 1) & ~((uint64_t{1} << 34) - 1));
    // Bits 28 to 63 together: 28 * 4 = 112 is the first palette register and 63 * 4 + 3 = 255 the
    // last.
    EXPECT_EQ(vqd::g_render.vs_group_mask[5] | vqd::g_render.vs_group_mask[6] | vqd::g_render.vs_group_mask[7],
              ~((uint64_t{1} << 28) - 1));
    // Groups 1 and 5: registers 16-35 and 112-135.
    const uint64_t want = (((uint64_t{1} << 5) - 1) << 4) | (((uint64_t{1} << 6) - 1) << 28);
    // Bit g of the argument selects group g, and the result joins the selected groups' masks.
    // Group 1 gives bits 4 to 8 and group 5 gives bits 28 to 33.
    EXPECT_EQ(vqd::gs_vs_groups_block_mask((1u << 1) | (1u << 5)), want);
}

TEST_F(RenderStateRecord, NamedSlotsWriteTheirRegistersAndRefuseRangesPastTheirCapacity) {
    c_->vs_bank_dirty = 0;
    const float v[4] = {1, 2, 3, 4};
    // The last two arguments are the element count and the first element. Slot 12 starts at
    // register 28, so element 2 lands in register 30, which is block 7.
    ASSERT_TRUE(vqd::gs_set_vs_constants(12, v, 1, 2));
    EXPECT_EQ(std::memcmp(c_->vs_registers[30].v, v, 16), 0);
    EXPECT_EQ(c_->vs_bank_dirty, uint64_t{1} << 7);
    // Slot 12 holds 8 elements; slot 99 does not exist.
    c_->vs_bank_dirty = 0;
    const float many[9 * 4] = {};
    // Both ends of the range are checked: nine elements from 0 are too many, and one element from
    // 8 starts just past the last. The call refuses the whole range and does not write the part
    // that would fit.
    EXPECT_FALSE(vqd::gs_set_vs_constants(12, many, 9, 0));
    EXPECT_FALSE(vqd::gs_set_vs_constants(12, many, 1, 8));
    EXPECT_FALSE(vqd::gs_set_vs_constants(99, many, 1, 0));
    // Slot 12 is good for the vertex bank but refused for the pixel bank, although one element
    // from 0 would fit its vertex capacity. Slot numbers belong to one bank.
    EXPECT_FALSE(vqd::gs_set_ps_constants(12, many, 1, 0));
    EXPECT_EQ(c_->vs_bank_dirty, 0u);
    // The refused data was all zeros, so the 1 from the first call shows that the registers were
    // left alone, not merely that no block was marked.
    EXPECT_EQ(c_->vs_registers[30].v[0], 1.0f);
}

TEST_F(RenderStateRecord, PaletteMarksItsBlocksAndForcesTheNextWorldMatrix) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Puts the identity into the context first, so that the same matrix sent at the end would
    // normally be skipped as unchanged.
    vqd::gs_set_world_matrix(identity);
    float m[2][16];
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 16; ++i) m[k][i] = float(k * 16 + i);
    const uint16_t order[2] = {1, 0};
    c_->vs_bank_dirty = 0;
    // The index list names the source for each entry, so entry 0 is matrix 1 and entry 1 is matrix
    // 0. The final 0 says that the sources are in row layout and must be transposed on the way in.
    ASSERT_TRUE(vqd::gs_upload_matrix_palette(&m[0][0], order, 2, 0));
    // An entry takes three registers, so two entries fill 112 to 117, which touch blocks 28 and
    // 29.
    EXPECT_EQ(c_->vs_bank_dirty, (uint64_t{1} << 28) | (uint64_t{1} << 29));
    // Register 112 holds column 0 of matrix 1 (the transposed form's first row).
    EXPECT_EQ(c_->vs_registers[112].v[0], m[1][0]);
    EXPECT_EQ(c_->vs_registers[112].v[1], m[1][4]);
    EXPECT_EQ(c_->vs_registers[115].v[0], m[0][0]);
    // The unchanged world matrix is written again over the palette.
    c_->vs_bank_dirty = 0;
    vqd::gs_set_world_matrix(identity);
    // The world matrix shares registers 112 to 115, one block, with the start of the palette. If
    // the upload did not drop the record of the last world matrix, this call would be skipped and
    // draws would use palette rows as their world matrix.
    EXPECT_EQ(c_->vs_bank_dirty, uint64_t{1} << 28);
    EXPECT_EQ(c_->vs_registers[112].v[0], 1.0f);
}

TEST_F(RenderStateRecord, EveryPaletteFormWritesThreeRowsPerEntryFrom112) {
    // Matrix k's float i is 100 k + i: 4x4 sources (64 bytes) and 3x4 register rows (48 bytes).
    float m44[3][16], m34[3][12];
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 16; ++i) m44[k][i] = float(100 * k + i);
        for (int i = 0; i < 12; ++i) m34[k][i] = float(100 * k + i);
    }
    const uint16_t order16[2] = {2, 0};
    const uint8_t order8[2] = {2, 0};
    struct Case {
        const char* what;
        // One signature for all six forms: a lambda takes the source and the index list that its
        // upload needs and ignores the others.
        bool (*upload)(const float (*)[16], const float (*)[12], const uint16_t*, const uint8_t*);
        bool transposed;  // register 112 holds column 0 of the source, else its first row as given
        bool ordered;     // entry n is source n (no index list)
    };
    const Case kCases[] = {
        {"4x4, 16-bit list",
         [](const float (*a)[16], const float (*)[12], const uint16_t* i, const uint8_t*) {
             return vqd::gs_upload_matrix_palette(&a[0][0], i, 2, 0);
         },
         true, false},
        {"4x4 in register layout, 16-bit list",
         [](const float (*a)[16], const float (*)[12], const uint16_t* i, const uint8_t*) {
             // The final 1 means that the rows are already in register layout. The source step is
             // still 16 floats per matrix, but only the first three rows are copied.
             return vqd::gs_upload_matrix_palette(&a[0][0], i, 2, 1);
         },
         false, false},
        {"4x4, 8-bit list",
         [](const float (*a)[16], const float (*)[12], const uint16_t*, const uint8_t* i) {
             return vqd::gs_upload_matrix_palette_bytes(&a[0][0], i, 2, 0);
         },
         true, false},
        {"3x4, 16-bit list",
         [](const float (*)[16], const float (*b)[12], const uint16_t* i, const uint8_t*) {
             return vqd::gs_upload_matrix_palette_indexed(&b[0][0], i, 2);
         },
         false, false},
        {"3x4, 8-bit list",
         [](const float (*)[16], const float (*b)[12], const uint16_t*, const uint8_t* i) {
             return vqd::gs_upload_matrix_palette34_bytes(&b[0][0], i, 2);
         },
         false, false},
        {"3x4 rows in order",
         [](const float (*)[16], const float (*b)[12], const uint16_t*, const uint8_t*) {
             return vqd::gs_upload_matrix_palette_rows(&b[0][0], 2);
         },
         false, true},
    };
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const Case& k : kCases) {
        // Makes the identity the current world matrix before the upload, so that the check at the
        // end of the loop tells a forced write from an ordinary change.
        vqd::gs_set_world_matrix(identity);
        c_->vs_bank_dirty = 0;
        ASSERT_TRUE(k.upload(m44, m34, order16, order8)) << k.what;
        EXPECT_EQ(c_->vs_bank_dirty, (uint64_t{1} << 28) | (uint64_t{1} << 29)) << k.what;
        for (uint32_t n = 0; n < 2; ++n) {
            // With an index list the entries are sources 2 and 0, so the bases are 200 and 0;
            // without one they are 0 and 100. The gap in the list catches an upload that takes its
            // sources in order.
            const float base = 100.0f * float(k.ordered ? n : order16[n]);
            const float* r0 = c_->vs_registers[112 + 3 * n].v;
            // The third row is checked at its last lane, which tells the layouts apart: a
            // transposed source puts its float 14 there, a source copied as given its float 11.
            const float* r2 = c_->vs_registers[114 + 3 * n].v;
            if (k.transposed) {
                EXPECT_EQ(r0[1], base + 4) << k.what << " entry " << n;  // column 0: m[0], m[4], ...
                EXPECT_EQ(r2[3], base + 14) << k.what << " entry " << n;
            } else {
                EXPECT_EQ(r0[1], base + 1) << k.what << " entry " << n;
                EXPECT_EQ(r2[3], base + 11) << k.what << " entry " << n;
            }
        }
        // The palette covered the world matrix's registers: the same world matrix goes again.
        c_->vs_bank_dirty = 0;
        vqd::gs_set_world_matrix(identity);
        EXPECT_EQ(c_->vs_bank_dirty, uint64_t{1} << 28) << k.what;
    }
    // More than 48 matrices do not fit registers 112-255.
    std::vector<float> many(49 * 12, 0.0f);
    // 48 entries of three registers fill all 144 registers from 112 to 255, and a 49th would run
    // past the bank. The call is refused outright, unlike the matrix slots in the next test, which
    // write what fits.
    EXPECT_FALSE(vqd::gs_upload_matrix_palette_rows(many.data(), 49));
}

TEST_F(RenderStateRecord, MatrixSlotsAndFixedRangesLandOnTheirRegisters) {
    float m[4][16];
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 16; ++i) m[k][i] = float(100 * k + i);
    struct Case {
        const char* what;
        bool (*set)(const float*);
        bool vertex;
        uint32_t first_register;  // where matrix 0's transposed first row lands
        uint32_t matrices;        // how many were written
    };
    // A matrix slot s starts at register 84 + 4s: slot 1 at 88, slot 4 at 100, slot 37 at 232. A
    // count past the end of the slot's own range is cut, and the call still succeeds. Four
    // matrices from slot 1 become three, so the projection at 100 is untouched; two from slot 4
    // become one; four from palette element 30 become two, elements 30 and 31.
    const Case kCases[] = {
        {"free matrix 1 of 4", [](const float* a) { return vqd::gs_set_matrix_slots(1, a, 4, 0); }, true, 88, 3},
        {"projection", [](const float* a) { return vqd::gs_set_matrix_slots(4, a, 2, 0); }, true, 100, 1},
        {"view", [](const float* a) { return vqd::gs_set_matrix_slots(5, a, 1, 0); }, true, 104, 1},
        {"view-projection", [](const float* a) { return vqd::gs_set_matrix_slots(6, a, 1, 0); }, true, 108, 1},
        {"palette element 30", [](const float* a) { return vqd::gs_set_matrix_slots(37, a, 4, 0); }, true, 232, 2},
        {"vertex at 116", [](const float* a) { return vqd::gs_set_vs_matrices_at_116(0, a, 2); }, true, 116, 2},
        {"vertex at 224", [](const float* a) { return vqd::gs_set_vs_matrices_at_224(0, a, 1); }, true, 224, 1},
        {"pixel at 116", [](const float* a) { return vqd::gs_set_ps_matrices_at_116(0, a, 3, 0); }, false, 116, 3},
        {"pixel at 208", [](const float* a) { return vqd::gs_set_ps_matrices_at_208(0, a, 2, 0); }, false, 208, 2},
    };
    for (const Case& k : kCases) {
        // Registers keep their values from one case to the next, so both banks are wiped.
        // Otherwise the check past the last matrix could find an older write.
        std::memset(c_->vs_registers, 0, sizeof c_->vs_registers);
        std::memset(c_->ps_registers, 0, sizeof c_->ps_registers);
        ASSERT_TRUE(k.set(&m[0][0])) << k.what;
        // The name of a range gives its register but not its bank: 116 is tried in both, and so
        // the case says which one to read.
        const vqd::float4* bank = k.vertex ? c_->vs_registers : c_->ps_registers;
        for (uint32_t n = 0; n < k.matrices; ++n) {
            // Row 0 of the transposed matrix is its column 0: (m[0], m[4], m[8], m[12]).
            EXPECT_EQ(bank[k.first_register + 4 * n].v[1], float(100 * n + 4)) << k.what << " matrix " << n;
            EXPECT_EQ(bank[k.first_register + 4 * n + 3].v[0], float(100 * n + 3)) << k.what << " matrix " << n;
        }
        // Nothing past the last matrix written.
        EXPECT_EQ(bank[k.first_register + 4 * k.matrices].v[1], 0.0f) << k.what;
    }
    // In register layout the rows are copied as given.
    std::memset(c_->ps_registers, 0, sizeof c_->ps_registers);
    ASSERT_TRUE(vqd::gs_set_ps_matrices_at_208(0, &m[0][0], 1, 1));
    // Lane 1 is the source's own float 1. Had the matrix been transposed, float 4 would stand
    // here.
    EXPECT_EQ(c_->ps_registers[208].v[1], 1.0f);
}

TEST_F(RenderStateRecord, WorldMatrixChangeTestIsBitwise) {
    float w[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    vqd::gs_set_world_matrix(w);
    c_->vs_bank_dirty = 0;
    vqd::gs_set_world_matrix(w);
    EXPECT_EQ(c_->vs_bank_dirty, 0u);
    // -0.0f equals 0.0f when compared as floats, so only a comparison of the bits sees this as a
    // change. A float comparison here would skip the upload and leave the mask clear.
    w[1] = -0.0f;
    vqd::gs_set_world_matrix(w);
    EXPECT_EQ(c_->vs_bank_dirty, uint64_t{1} << 28);
}

// Both setters must leave the same state whichever form they are given: the row form in world, the
// transposed form in world_t and in the registers.
TEST_F(RenderStateRecord, EveryWorldSetterNotesAChangeOnceInRowLayout) {
    // A translation by (5, 6, 7) in row layout, and the same matrix transposed.
    const float row[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    float transposed[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) transposed[i * 4 + j] = row[j * 4 + i];
    struct Case {
        const char* what;
        void (*set)(const float*);
        const float* given;
    };
    const Case kCases[] = {
        {"row form", vqd::gs_set_world_matrix, row},
        {"transposed form", vqd::gs_set_world_matrix_transposed, transposed},
    };
    for (const Case& k : kCases) {
        // Both cases describe the same matrix. Without a return to the default, the second would
        // count as unchanged and record nothing.
        vqd::gs_set_world_default();
        vqd::gs_model_draw_record& r = vqd::gs_thread_draw_record();
        // Reset after the default matrix is set, so that a change counted for that call does not
        // add to world_sets.
        r = {};
        c_->vs_bank_dirty = 0;
        k.set(k.given);
        k.set(k.given);  // unchanged: nothing happens
        // Two calls, one change: the count goes up only when the matrix differs from the current
        // one, and last_world keeps the row form even if the caller passed the transposed one.
        EXPECT_EQ(r.world_sets, 1u) << k.what;
        EXPECT_EQ(std::memcmp(r.last_world, row, sizeof row), 0) << k.what;
        EXPECT_EQ(std::memcmp(&c_->transform.world.m[0][0], row, sizeof row), 0) << k.what;
        EXPECT_EQ(std::memcmp(&c_->transform.world_t.m[0][0], transposed, sizeof transposed), 0) << k.what;
        EXPECT_EQ(c_->vs_bank_dirty, uint64_t{1} << 28) << k.what;
        // Register 112 + i holds row i of the transposed form: the x column (1, 0, 0, 5).
        EXPECT_EQ(c_->vs_registers[112].v[3], 5.0f) << k.what;
        EXPECT_EQ(c_->vs_registers[114].v[3], 7.0f) << k.what;
    }
}

TEST_F(RenderStateRecord, FreeMatricesAndTheWorldRowsGoTransposedIntoTheirRegisters) {
    const float m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    float t[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t[i * 4 + j] = m[j * 4 + i];
    const vqd::float4* vs = c_->vs_registers;
    // Row form and transposed form land the same; slot n at registers 84 + 4n, uploaded every time.
    vqd::gs_set_user_matrix(1, m);
    EXPECT_EQ(std::memcmp(&vs[88], t, sizeof t), 0);
    EXPECT_EQ(std::memcmp(&c_->transform.user_matrix[1], m, sizeof m), 0);
    c_->vs_bank_dirty = 0;
    // The matrix is the one already in the slot, yet its block, 88 / 4 = 22, is marked again. Free
    // matrices have no unchanged test, in contrast to the world matrix.
    vqd::gs_set_user_matrix_transposed(1, t);
    EXPECT_EQ(std::memcmp(&vs[88], t, sizeof t), 0);
    EXPECT_EQ(c_->vs_bank_dirty, uint64_t{1} << 22);
    // The roles are swapped on purpose: m is passed as the transposed form, so the registers take
    // it as it stands and the stored row form is t. Slot 3 starts at 84 + 12 = 96.
    vqd::gs_set_user_matrix_transposed(3, m);
    EXPECT_EQ(std::memcmp(&vs[96], m, sizeof m), 0);
    EXPECT_EQ(std::memcmp(&c_->transform.user_matrix[3], t, sizeof t), 0);
    // Three transposed rows: the fourth row is (0, 0, 0, 1); the same rows again change nothing.
    const float rows[12] = {1, 0, 0, 7, 0, 1, 0, 8, 0, 0, 1, 9};
    vqd::gs_set_world_matrix34(rows);
    // Lane 3 of the three given rows is the translation (7, 8, 9), which becomes the last row of
    // the row form.
    EXPECT_EQ(c_->transform.world.m[3][0], 7.0f);
    EXPECT_EQ(c_->transform.world.m[3][2], 9.0f);
    EXPECT_EQ(c_->transform.world_t.m[3][3], 1.0f);
    c_->vs_bank_dirty = 0;
    vqd::gs_set_world_matrix34(rows);
    EXPECT_EQ(c_->vs_bank_dirty, 0u);
}

TEST_F(RenderStateRecord, UnitScreenAndRectangleMappings) {
    const int32_t rect[4] = {100, 50, 740, 410};  // 640 x 360 at (100, 50)
    vqd::gs_set_viewport(rect);
    // Without a render scale hook the scale is 1.
    const float unit[4] = {0.25f, 0.5f, 0, 0};
    float px[4] = {};
    vqd::gs_unit_to_screen(unit, px);
    // 0.25 of 640 plus the left edge 100 is 260, and 0.5 of 360 plus the top edge 50 is 230.
    EXPECT_FLOAT_EQ(px[0], 0.25f * 640.0f + 100.0f);
    EXPECT_FLOAT_EQ(px[1], 0.5f * 360.0f + 50.0f);
    float back[4] = {};
    vqd::gs_screen_to_unit(px, back);
    EXPECT_FLOAT_EQ(back[0], 0.25f);
    EXPECT_FLOAT_EQ(back[1], 0.5f);
    const int32_t box[4] = {10, 20, 30, 60};
    float in[4] = {};
    // The box is left, top, right, bottom, so it is 20 wide and 40 high: 10 + 0.25 * 20 = 15 and
    // 20 + 0.5 * 40 = 40.
    vqd::gs_unit_to_rect(unit, box, in);
    EXPECT_FLOAT_EQ(in[0], 15.0f);
    EXPECT_FLOAT_EQ(in[1], 40.0f);
    // With a render scale of one half, unit points land at half the distance from the origin.
    static const vqd::gs_screen_hooks kHalf{nullptr, nullptr, [] { return 0.5f; }};
    vqd::gs_set_screen_hooks(&kHalf);
    vqd::gs_unit_to_screen(unit, px);
    // The scale acts on the unit part only, not on the viewport's origin: 0.25 * 0.5 * 640 is 80,
    // and adding 100 gives 180.
    EXPECT_FLOAT_EQ(px[0], 0.25f * 0.5f * 640.0f + 100.0f);
    // The hooks would otherwise stay installed and halve the screen positions of whatever runs
    // next.
    vqd::gs_set_screen_hooks(nullptr);
}

TEST_F(RenderStateRecord, OrthographicProjectionAndItsUnprojectionAgree) {
    const int32_t rect[4] = {0, 0, 400, 200};
    vqd::gs_set_viewport(rect);
    const float eye[3] = {1, 2, 10}, target[3] = {1, 2, 0}, up[3] = {0, 1, 0};
    vqd::gs_set_view_look_at(eye, target, up);
    // The last argument is the aspect; 0 asks for the viewport's own, 400 / 200 = 2, so a height
    // of 20 gives a width of 40.
    vqd::gs_set_orthographic(20.0f, 1.0f, 100.0f, 0.0f);  // 40 x 20 units, aspect from the viewport
    const float point[4] = {6, 7, 0, 1};  // 10 units in front of the eye
    float s[4] = {};
    vqd::gs_project_to_screen_affine(point, s);
    // Seen from the eye the point is at (5, 5, -10). Screen x is 0.5 + 5 / 40 = 0.625 and screen y
    // is 0.5 - 5 / 20 = 0.25, since y runs downward. Lane 2 is the view-space z, not a
    // depth-buffer value, and the unprojections take it back in that form.
    EXPECT_NEAR(s[0], 0.5f + 5.0f / 40.0f, 1e-5f);
    EXPECT_NEAR(s[1], 0.5f - 5.0f / 20.0f, 1e-5f);
    EXPECT_NEAR(s[2], -10.0f, 1e-4f);
    float world[4] = {};
    vqd::gs_unproject_affine_to_world(s, s[2], world);
    EXPECT_NEAR(world[0], 6.0f, 1e-4f);
    EXPECT_NEAR(world[1], 7.0f, 1e-4f);
    EXPECT_NEAR(world[2], 0.0f, 1e-4f);
    float view[4] = {};
    vqd::gs_unproject_affine_to_view(s, s[2], view);
    EXPECT_NEAR(view[0], 5.0f, 1e-4f);
    EXPECT_NEAR(view[1], 5.0f, 1e-4f);
    EXPECT_EQ(view[2], -10.0f);
}

// A plain TEST: these helpers work on bare floats and need no render context.
TEST(Vec4Helpers, ReciprocalsAndTheSignTest) {
    const float v[4] = {2, 4, 0.25f, -1};
    float r[4];
    vqd::vec4_rcp(v, r);
    EXPECT_FLOAT_EQ(r[0], 0.5f);
    EXPECT_FLOAT_EQ(r[2], 4.0f);
    EXPECT_FLOAT_EQ(r[3], -1.0f);
    const float sq[4] = {4, 16, 0.25f, 1};
    vqd::vec4_rsqrt(sq, r);
    // The tolerance is wider than for the reciprocal and leaves room for an estimated square root.
    EXPECT_NEAR(r[0], 0.5f, 1e-3f);
    EXPECT_NEAR(r[1], 0.25f, 1e-3f);
    EXPECT_NEAR(r[2], 2.0f, 2e-3f);
    struct Case {
        float v[4];
        int32_t negative;
    };
    // The third case matters most: -0.0f counts as negative, so the helper tests the sign bit and
    // not whether a lane is below zero.
    const Case kCases[] = {{{0, 1, 2, 3}, 0}, {{0, 1, 2, -3}, 1}, {{-0.0f, 1, 2, 3}, 1}, {{1, 1, 1, 1}, 0}};
    for (const Case& c : kCases) EXPECT_EQ(vqd::vec4_any_negative(c.v), c.negative);
}

TEST_F(RenderStateRecord, SixteenBitPerspectiveTakesTheHalfAngleTangentFromTheTable) {
    struct Case {
        int32_t angle;  // 0x10000 = one turn
        float cot;      // 1 / tan(angle / 2)
    };
    // The table is read at half the angle. 0x4000 is a quarter turn, so its half is 45 degrees and
    // the cotangent is 1. 0x7FFE halves to 0x3FFF, one step short of 90 degrees, where the
    // cotangent is about 2 pi / 65536. The negative angle and 0xC000 check the sign.
    const Case kCases[] = {
        {0x4000, 1.0f},          // 90 degrees
        {0x2AAB, 1.7320508f},    // 60 degrees
        {0x5555, 0.57735027f},   // 120 degrees
        {0x1000, 5.0273395f},    // 22.5 degrees
        {-0x4000, -1.0f},        // bit 14 of the half angle: mirrored entry, negated
        {0xC000, -1.0f},         // 270 degrees: tan(135) = -1
        {0x7FFE, 0.00009587f},   // just below a half turn
    };
    for (const Case& k : kCases) {
        vqd::gs_set_perspective(k.angle, 1.0f, 100.0f, 2.0f);
        const vqd::matrix4& p = c_->transform.projection;
        // The relative part suits the table's accuracy. The fixed 1e-5 is there for the 0x7FFE
        // case, whose relative allowance would be only about 1e-7.
        EXPECT_NEAR(p.m[1][1], k.cot, std::fabs(k.cot) * 1e-3f + 1e-5f) << std::hex << k.angle;
        EXPECT_NEAR(p.m[0][0], k.cot / 2.0f, std::fabs(k.cot) * 1e-3f + 1e-5f) << std::hex << k.angle;
        // A -1 here makes clip w equal to minus the view z, because the view looks down the
        // negative z axis. The near and far planes are kept as view z values for the same reason,
        // hence their minus signs.
        EXPECT_EQ(p.m[2][3], -1.0f);
        EXPECT_EQ(c_->transform.view_near_z, -1.0f);
        EXPECT_EQ(c_->transform.view_far_z, -100.0f);
    }
}

TEST_F(RenderStateRecord, PerspectiveMapsNearToOneAndFarToZero) {
    const int32_t rect[4] = {0, 0, 1280, 720};
    vqd::gs_set_viewport(rect);
    vqd::gs_set_perspective_radians(1.0f, 2.0f, 100.0f, 0.0f);
    // A reference to the live projection, so the orthographic checks at the end read the new
    // matrix through the same name.
    const vqd::matrix4& p = c_->transform.projection;
    EXPECT_NEAR(p.m[1][1] / p.m[0][0], 1280.0f / 720.0f, 1e-4f);
    // Carries a view-space z through the row-vector product by hand, for a point at x = y = 0, and
    // divides by w as the hardware does.
    auto depth = [&](float z) {
        const float cz = z * p.m[2][2] + p.m[3][2];
        const float cw = z * p.m[2][3] + p.m[3][3];
        return cz / cw;
    };
    EXPECT_NEAR(depth(-2.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(depth(-100.0f), 0.0f, 1e-5f);
    // Orthographic without reversed depth: near 0, far 1.
    c_->reversed_depth = 0;
    vqd::gs_set_orthographic(10.0f, 2.0f, 100.0f, 1.0f);
    // An orthographic w is 1, so clip z already is the depth and no division is needed.
    EXPECT_NEAR(-2.0f * p.m[2][2] + p.m[3][2], 0.0f, 1e-6f);
    EXPECT_NEAR(-100.0f * p.m[2][2] + p.m[3][2], 1.0f, 1e-6f);
}

TEST_F(RenderStateRecord, LookAtTargetProjectsToTheScreenCentre) {
    const int32_t rect[4] = {0, 0, 640, 480};
    vqd::gs_set_viewport(rect);
    vqd::gs_set_perspective_radians(1.0f, 1.0f, 1000.0f, 0.0f);
    const float eye[3] = {3, 4, 5}, target[3] = {3, 4, -5}, up[3] = {0, 1, 0};
    vqd::gs_set_view_look_at(eye, target, up);
    float out[4];
    const float point[4] = {3, 4, -5, 1};
    vqd::gs_project_to_screen(point, out);
    EXPECT_NEAR(out[0], 0.5f, 1e-5f);
    EXPECT_NEAR(out[1], 0.5f, 1e-5f);
    // The target is 10 units straight ahead of the eye, and lane 2 of the result is the view-space
    // z, hence -10.
    EXPECT_NEAR(out[2], -10.0f, 1e-4f);
    EXPECT_EQ(c_->transform.eye.v[0], 3.0f);
    // Setting the view also sends the eye position to register 56; its third lane is the eye's z.
    EXPECT_EQ(c_->vs_registers[56].v[2], 5.0f);
}

TEST_F(RenderStateRecord, ViewportOnARemappedTargetRecordsTheRealSize) {
    // The lanes are width, height and their reciprocals. It must be 1920 x 1080 for the remap
    // added next to match.
    c_->transform.target_size = vqd::float4{{1920, 1080, 1.0f / 1920, 1.0f / 1080}};
    ASSERT_TRUE(vqd::gs_add_target_size_remap(1920, 1080, 1280, 720));
    // Taken before the call: the packet is written where the cursor stands now, and the cursor has
    // moved on afterwards.
    auto* p = reinterpret_cast<vqd::cpacket_cmd_set_viewport*>(c_->cursor);
    const int32_t rect[4] = {0, 0, 1920, 1080};
    vqd::gs_set_viewport(rect);
    // Fatal, so the rectangle below is not read out of a packet of another class.
    ASSERT_EQ(static_cast<uint32_t>(p->header.class_word), uint32_t{vqd::kPacketSetViewport});
    EXPECT_EQ(p->rect[2], 1280);
    EXPECT_EQ(p->rect[3], 720);
    EXPECT_EQ(c_->transform.viewport_size.v[0], 1280.0f);
    // The 2D size stays at the nominal 1920, so 2D positions keep their coordinates while the
    // viewport itself is recorded at 1280 x 720.
    EXPECT_EQ(c_->transform.screen_size_2d.v[0], 1920.0f);
    vqd::gs_set_2d_screen_size(3840, 2160);
    // The scale is that of the 1920 x 1080 target, not of the 3840 x 2160 passed in. 2 / width
    // turns pixels into a clip span of 2, and the minus sign turns y over.
    EXPECT_FLOAT_EQ(c_->vs_registers[58].v[0], 2.0f / 1920.0f);
    EXPECT_FLOAT_EQ(c_->vs_registers[58].v[1], -2.0f / 1080.0f);
    // Left in place, the remap would change the viewport of a later test that draws to a 1920 x
    // 1080 target.
    vqd::gs_clear_target_size_remaps();
}

TEST_F(RenderStateRecord, PointLightsAndTheirDrawParameterBits) {
    vqd::SLightParam l{};
    l.kind = 1;
    l.colour[0] = 255;
    l.intensity = 2.0f;
    l.radius = 4.0f;
    l.position[3] = 7.0f;
    vqd::gs_set_point_light(2, &l);
    // With a radius set, lane 3 of the vector is computed and replaces the 7 given in the
    // position, and lane 3 of the colour is 0. The radius 0 case below has it the other way round.
    EXPECT_EQ(c_->vs_registers[30].v[3], 0.125f);
    EXPECT_EQ(c_->vs_registers[22].v[3], 0.0f);
    EXPECT_EQ(c_->ps_registers[22].v[0], 2.0f);
    // Point light slot n raises bit 11 + n of word 0, so slot 2 is bit 13.
    EXPECT_NE(c_->draw_params[0] & (1u << 13), 0u);
    EXPECT_NE(c_->draw_params[1] & 1u, 0u);
    // The same light again writes nothing but raises the bits again.
    c_->vs_bank_dirty = c_->ps_bank_dirty = 0;
    c_->dirty = 0;
    // Only the draw bits are wiped and the light cache still holds the light. The call can skip
    // the registers but must not skip the bits, or the light would stay off in the next draw.
    c_->draw_params[0] = 0;
    vqd::gs_set_point_light(2, &l);
    EXPECT_EQ(c_->vs_bank_dirty, 0u);
    EXPECT_NE(c_->draw_params[0] & (1u << 13), 0u);
    EXPECT_NE(c_->dirty & (1u << 10), 0u);
    // Radius 0: lane 3 of the colour is 1 and the vector keeps its own lane 3.
    l.radius = 0.0f;
    vqd::gs_set_point_light(3, &l);
    EXPECT_EQ(c_->vs_registers[23].v[3], 1.0f);
    EXPECT_EQ(c_->vs_registers[31].v[3], 7.0f);
    // Kind 0: a light at infinity.
    vqd::SLightParam d{};
    d.position[1] = 1.0f;
    vqd::gs_set_point_light(0, &d);
    // The position of a kind 0 light is taken as a direction, turned round and pushed out by
    // 10000000: y = 1 becomes -10000000. Lane 3 is 0.
    EXPECT_EQ(c_->vs_registers[28].v[1], -10000000.0f);
    EXPECT_EQ(c_->vs_registers[28].v[3], 0.0f);
    // Slot 4 would reach bit 15, the scattering switch: it stays.
    c_->draw_params[0] = 0;
    // Bit 11 + 4 would be bit 15, which fog mode 1 uses to switch scattering on, so setting this
    // bit for a light would turn scattering on as well.
    vqd::gs_set_point_light(4, &l);
    EXPECT_EQ(c_->draw_params[0] & (1u << 15), 0u);
}

TEST_F(RenderStateRecord, DirectionalAndHemisphereLightsAndSlotClears) {
    vqd::SLightParam dir{};
    dir.colour[0] = 255;
    dir.colour[1] = 51;
    dir.colour[3] = 7;  // alpha is not a colour lane of a directional light
    dir.intensity = 0.5f;
    dir.position[1] = -1.0f;
    dir.position[3] = 9.0f;  // lane 3 of the direction goes as given
    c_->draw_params[0] = c_->draw_params[1] = 0;
    vqd::gs_set_dir_light(1, &dir);
    for (const vqd::float4* bank : {c_->vs_registers, c_->ps_registers}) {
        // Colour bytes are divided by 255 and then multiplied by the intensity: 255 gives 0.5, and
        // 51 gives 0.2 * 0.5 = 0.1. Lane 3 is fixed at 1 whatever the alpha.
        EXPECT_EQ(bank[21].v[0], 0.5f);
        EXPECT_FLOAT_EQ(bank[21].v[1], 0.1f);
        EXPECT_EQ(bank[21].v[3], 1.0f);
        EXPECT_EQ(bank[29].v[1], -1.0f);
        EXPECT_EQ(bank[29].v[3], 9.0f);
    }
    EXPECT_EQ(c_->draw_params[0] | c_->draw_params[1], 0u);  // no point-light bits

    vqd::SLightParam hemi{};
    hemi.kind = 2;
    hemi.colour[0] = 255;
    hemi.colour[3] = 51;
    hemi.ground[2] = 255;  // the ground colour rides in the radius word
    hemi.intensity = 4.0f;  // not applied to either colour
    vqd::gs_set_hemisphere_light(4, &hemi);
    EXPECT_EQ(c_->vs_registers[24].v[0], 1.0f);
    // The fourth colour byte does count for this kind, 51 / 255 = 0.2, unlike for a directional
    // light. The ground colour goes to register 28 + 4 = 32, where the other kinds keep their
    // vector.
    EXPECT_FLOAT_EQ(c_->vs_registers[24].v[3], 0.2f);
    EXPECT_EQ(c_->vs_registers[32].v[2], 1.0f);
    EXPECT_EQ(c_->vs_registers[32].v[0], 0.0f);

    // A clear zeroes the colour once and leaves the vector.
    c_->vs_bank_dirty = 0;
    // Black is enough to put a light out, so the vector can stay. Colour register 21 lies in block
    // 5, and the second clear marks nothing because the colour is already zero.
    vqd::gs_clear_light_color(1);
    EXPECT_EQ(c_->vs_registers[21].v[0], 0.0f);
    EXPECT_EQ(c_->vs_registers[29].v[1], -1.0f);
    EXPECT_EQ(c_->vs_bank_dirty, uint64_t{1} << 5);
    c_->vs_bank_dirty = 0;
    vqd::gs_clear_light_color(1);
    EXPECT_EQ(c_->vs_bank_dirty, 0u);
}

TEST_F(RenderStateRecord, FogRegistersFollowTheFogMode) {
    vqd::gs_set_fog_mode(0);
    const vqd::gs_fog_record fog{{255, 0, 0, 255}, 10.0f, 110.0f};
    c_->vs_bank_dirty = c_->ps_bank_dirty = 0;
    vqd::gs_set_fog(&fog);
    // In mode 0 the values are only kept in the context and no register is written.
    EXPECT_EQ(c_->vs_bank_dirty | c_->ps_bank_dirty, 0u);
    // The range is 110 - 10 = 100, so lane 2 is 1 / 100 and lane 3 is -10 / 100, a scale and an
    // offset that give 0 at the start and 1 at the end.
    EXPECT_FLOAT_EQ(c_->light.fog_range.v[2], 0.01f);
    EXPECT_FLOAT_EQ(c_->light.fog_range.v[3], -0.1f);
    // Switching to mode 2 sends the kept values, so the order of the two calls does not matter:
    // fog set while the mode is off still reaches the registers.
    vqd::gs_set_fog_mode(2);
    EXPECT_EQ(c_->ps_registers[67].v[0], 1.0f);
    EXPECT_EQ(c_->vs_registers[63].v[1], 110.0f);
    EXPECT_EQ(c_->draw_params[1] & 4, 0u);
    // The same mode again does nothing, not even the dirty bit.
    c_->dirty = 0;
    vqd::gs_set_fog_mode(2);
    EXPECT_EQ(c_->dirty, 0u);
    vqd::gs_set_fog_mode(1);
    // Mode 1 raises the scattering bit and sets the inverse linear-fog bit again, so the two kinds
    // of fog are not on together.
    EXPECT_NE(c_->draw_params[0] & (1u << 15), 0u);
    EXPECT_NE(c_->draw_params[1] & 4, 0u);
}

TEST_F(RenderStateRecord, ScatteringRegistersFromTheRecord) {
    const vqd::gs_scattering_record rec{{255, 255, 255, 255}, 1.0f, 2.0f, 1.0f, 0.5f, 1.0f};
    c_->vs_bank_dirty = c_->ps_bank_dirty = 0;
    vqd::gs_set_scattering(&rec);
    // Per-channel weights for red, green and blue. They apply to the Rayleigh and Mie terms alike,
    // which is why the sum r + m has the same colour balance as either part.
    const float w[3] = {65.0f / 255.0f, 55.0f / 255.0f, 45.0f / 255.0f};
    for (int i = 0; i < 3; ++i) {
        const float r = 2.0f * 0.01f * w[i], m = 1.0f * 0.01f * w[i];
        EXPECT_FLOAT_EQ(c_->vs_registers[52].v[i], -(r + m)) << i;
        // The two factors are 3 / (16 pi) for the Rayleigh term and, in the next line, 0.25 / (4
        // pi) for the Mie term.
        EXPECT_FLOAT_EQ(c_->vs_registers[53].v[i], r * 0.059683103f) << i;
        EXPECT_FLOAT_EQ(c_->vs_registers[54].v[i], m * 0.25f / 12.566371f) << i;
        // White at intensity 1 leaves a numerator of 1; in general it is colour times intensity,
        // as the start-up test checks with 95 / 255 * 15.
        EXPECT_FLOAT_EQ(c_->ps_registers[55].v[i], 1.0f / (r + m)) << i;
    }
    EXPECT_EQ(c_->vs_registers[52].v[3], 0.0f);
    // With g = 0.5 this is 1 + g^2 = 1.25, and lane 3 of register 54 is -2g = -1.
    EXPECT_FLOAT_EQ(c_->vs_registers[53].v[3], 1.25f);
    EXPECT_FLOAT_EQ(c_->vs_registers[54].v[3], -1.0f);
    EXPECT_EQ(c_->vs_registers[55].v[3], 1.0f);
    // Registers 52 to 55 are exactly one block, 13, so the whole scattering set goes out with a
    // single bit in each bank.
    EXPECT_EQ(c_->vs_bank_dirty, uint64_t{1} << 13);
    EXPECT_EQ(c_->ps_bank_dirty, uint64_t{1} << 13);
}

TEST_F(RenderStateRecord, ScreenRectangleInsideTheLetterboxBars) {
    const vqd::gs_screen_hooks hooks{render_state_record_test::letterbox_on, render_state_record_test::letterbox_bars,
                                     nullptr};
    vqd::gs_set_screen_hooks(&hooks);
    // A null rectangle stands for the whole 2D design screen, so its size is fixed here together
    // with a target of the same size, which keeps the scale between them at 1.
    vqd::g_render.screen_2d_size[0] = 800;
    vqd::g_render.screen_2d_size[1] = 600;
    c_->transform.target_size = vqd::float4{{800, 600, 1.0f / 800, 1.0f / 600}};
    auto* p = reinterpret_cast<vqd::cpacket_cmd_set_scissor*>(c_->cursor);
    // Flag 2 insets the whole screen by the bars on both sides: 10 and 20 at the top left, 800 -
    // 10 = 790 and 600 - 20 = 580 at the bottom right.
    vqd::gs_set_screen_rect(nullptr, 2);
    EXPECT_EQ(static_cast<uint32_t>(p->header.class_word), uint32_t{vqd::kPacketSetScissor});
    EXPECT_EQ(p->rect[0], 10);
    EXPECT_EQ(p->rect[1], 20);
    EXPECT_EQ(p->rect[2], 790);
    EXPECT_EQ(p->rect[3], 580);
    // Without a flag the bars are ignored even though the hook reports that the letterbox is on.
    vqd::gs_set_screen_rect(nullptr, 0);
    EXPECT_EQ(c_->transform.screen_rect[0], 0);
    EXPECT_EQ(c_->transform.screen_rect[2], 800);
    // Not the whole design screen: flag 2 leaves the rectangle alone, flag 8 letterboxes it anyway.
    const int32_t part[4] = {0, 0, 400, 300};
    vqd::gs_set_screen_rect(part, 2);
    EXPECT_EQ(c_->transform.screen_rect[2], 400);
    vqd::gs_set_screen_rect(part, 8);
    EXPECT_EQ(c_->transform.screen_rect[0], 10);
    EXPECT_EQ(c_->transform.screen_rect[3], 580);
    // The hook table is a local of this test, so it is taken out before it goes out of scope.
    vqd::gs_set_screen_hooks(nullptr);
}

TEST_F(RenderStateRecord, UnprojectionUndoesTheProjection) {
    const int32_t rect[4] = {0, 0, 640, 480};
    vqd::gs_set_viewport(rect);
    vqd::gs_set_perspective_radians(1.2f, 1.0f, 500.0f, 0.0f);
    // The eye looks off-axis, so the view rotation takes part and a transposed or missing rotation
    // would not cancel out.
    const float eye[3] = {1, 2, 3}, target[3] = {4, 2, -6}, up[3] = {0, 1, 0};
    vqd::gs_set_view_look_at(eye, target, up);
    const float world[4] = {2.0f, 3.0f, -4.0f, 1.0f};
    float screen[4];
    vqd::gs_project_to_screen(world, screen);
    float back[4] = {};
    // The depth handed back is lane 2 of the projection, the view-space z. A depth-buffer value
    // here would give a different point.
    vqd::gs_unproject_from_screen(screen, screen[2], back);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], world[i], 1e-3f) << i;
    // The same through view space.
    const float view_point[4] = {1.0f, -2.0f, -10.0f, 1.0f};
    vqd::gs_project_view_to_screen(view_point, screen);
    EXPECT_NEAR(screen[2], -10.0f, 1e-4f);
    vqd::gs_unproject_to_view(screen, -10.0f, back);
    EXPECT_NEAR(back[0], 1.0f, 1e-4f);
    EXPECT_NEAR(back[1], -2.0f, 1e-4f);
}

}  // namespace
