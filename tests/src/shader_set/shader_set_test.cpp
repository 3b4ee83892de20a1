// The shader set: slot names, loading both archives into fixed slots, the messages of archives that were
// not mounted, aborting through the loading callback, and releasing everything at destruction.
#include "src/shader_set/shader_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/gs/display_manager.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/shader_archive.h"
#include "engine/model/shader_archive_holder.h"
#include "engine/system/debug_output.h"
#include "platform/gpu/control.h"
#include "tests/engine/gs/gs_small_config.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/par_writer.h"
#include "tests/support/shader_block.h"
#include "tests/support/temp_dir.h"

namespace {

// Builds one shader stage as raw bytes. The archive writers below give each member a different
// identity, so no two stages of one kind come from the same description.
std::string stage_bytes(char kind, uint8_t identity) {
    zelk_test::StageBlockSpec s;
    s.kind = kind;
    s.identity = identity;
    // The comma joins both assignments under the one condition, so only vertex stages get
    // elements.
    if (kind == 'V') s.container = zelk_test::VertexContainer(), s.elements = {1, 33 | 1 << 16};
    if (kind == 'P') s.container = zelk_test::PixelContainer();
    const std::vector<uint8_t> b = zelk_test::BuildStageBlock(s);
    return std::string(b.begin(), b.end());
}

// An effect carries one vertex and one pixel stage, so loading it also takes slots in both stage
// tables.
std::string effect_bytes(const std::string& name, uint8_t identity) {
    zelk_test::EffectSpec e;
    e.name = name;
    const std::string v = stage_bytes('V', identity), p = stage_bytes('P', identity);
    e.vertex.assign(v.begin(), v.end());
    e.pixel.assign(p.begin(), p.end());
    const std::vector<uint8_t> b = zelk_test::BuildEffect(e);
    return std::string(b.begin(), b.end());
}

class ShaderSet : public zelk_test::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        // GPU control and display info are process-wide, so leftovers from another test are
        // cleared before gs_init runs.
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        config_ = gs_test::small_config();
        // Room for every stage of the full archives as well (effects bring a stage of each kind).
        config_.vertex_shader_capacity = 1024;
        config_.pixel_shader_capacity = 1024;
        config_.shader_capacity = 256;
        ASSERT_GE(vqd::gs_init(&config_), 0);
        // The tests compare the load messages on stderr, so debug output has to be on.
        vqd::debug_set_enabled(1);
    }
    void TearDown() override {
        // The library shuts down before the GPU control underneath it is reset, the reverse of the
        // order in SetUp.
        vqd::gs_shutdown();
        plat::gpu::control().reset();
        FileSystemTest::TearDown();
    }
    // Writes just five of the named members. A load still succeeds with the others missing, and
    // their slots stay 0.
    void WriteMain() {
        dir_.write("sh_vosk_w64.par", zelk_test::write_par({
            {"fx_sample.fxo", effect_bytes("fx_sample", 0xB1)},
            {"fx_mgttennis_gauge.fxo", effect_bytes("fx_mgttennis_gauge", 0xB2)},
            {"vs_sample.vso", stage_bytes('V', 0xB3)},
            {"ps_texture.pso", stage_bytes('P', 0xB4)},
            {"ps_ccr________________.pso", stage_bytes('P', 0xB5)},
        }));
    }
    // These two members land in vertex slot 245 and pixel slot 58.
    void WriteParticle() {
        dir_.write("sh_ptc_w64.par", zelk_test::write_par({
            {"vs_ptc_bill_mr_xx_f_x_k_x.vso", stage_bytes('V', 0xC1)},
            {"ps_ptc_gs_meta_bmp_c_e.pso", stage_bytes('P', 0xC2)},
        }));
    }
    // Captures stderr around the load alone and ends the capture before returning, so that a
    // failed load leaves none open for the next call.
    bool Load(CShaderSet& set, CShaderSet::LoadCallback callback, std::string* printed) {
        testing::internal::CaptureStderr();
        const bool ok = set.Load(callback, dir_.path().c_str());
        *printed = testing::internal::GetCapturedStderr();
        return ok;
    }
    // Counts the non-zero entries of one slot table. Callers compare it with an earlier count, as
    // the table need not start empty.
    static uint32_t used(uint32_t table) {
        const vqd::gs_slot_table& t = vqd::g_gs_context->tables[table];
        uint32_t n = 0;
        for (uint32_t i = 0; i < t.capacity; ++i) n += t.entries[i] != 0;
        return n;
    }
    vqd::gs_config config_;
    zelk_test::TempDir dir_;
};

TEST(ShaderSetNames, FollowTheSlotRules) {
    EXPECT_STREQ(ShaderSetVertexName(245), "vs_ptc_bill_mr_xx_f_x_k_x");
    EXPECT_STREQ(ShaderSetVertexName(1552), "vs_ptc_msnb_me_lc_x_x_x_x");
    // The particle slots have gaps: a slot without a shader gives null, so callers must test the
    // name before using it.
    EXPECT_EQ(ShaderSetVertexName(3), nullptr);
    EXPECT_STREQ(ShaderSetVertexName(1600), "vs_sample");
    EXPECT_STREQ(ShaderSetVertexName(1663), "vs_confetti_shadow");
    EXPECT_STREQ(ShaderSetPixelName(61), "ps_texture");
    EXPECT_STREQ(ShaderSetPixelName(63), "ps_texture_reg24");
    // Five optional parts make 32 slots, 70 to 101. Slot 70 has all of them, 71 lacks the last and
    // 101, which is 70 + 31, has none. A part left out becomes underscores of the same width, so
    // these names keep one length.
    EXPECT_STREQ(ShaderSetPixelName(70), "ps_ccr_hls_sc_gm_gi_of");
    EXPECT_STREQ(ShaderSetPixelName(71), "ps_ccr_hls_sc_gm_gi___");
    EXPECT_STREQ(ShaderSetPixelName(101), "ps_ccr________________");
    EXPECT_STREQ(ShaderSetPixelName(119), "ps_grayscale");
    EXPECT_STREQ(ShaderSetPixelName(139), "ps_render_fb");
    EXPECT_STREQ(ShaderSetPixelName(161), "ps_down_sample");
    EXPECT_STREQ(ShaderSetPixelName(172), "ps_flickerfree_fast");
    EXPECT_EQ(ShaderSetPixelName(2), nullptr);
    EXPECT_STREQ(ShaderSetEffectName(104), "fx_mgttennis_gauge");
    uint32_t vertex = 0, pixel = 0;
    // Counting the names across the particle ranges catches a rule that names too many or too few
    // slots, which the single checks above would miss.
    for (uint32_t i = 0; i < kShaderSetParticleVertex; ++i) vertex += ShaderSetVertexName(i) != nullptr;
    for (uint32_t i = 0; i < kShaderSetParticlePixel; ++i) pixel += ShaderSetPixelName(i) != nullptr;
    EXPECT_EQ(vertex, 128u);
    EXPECT_EQ(pixel, 27u);
}

// Every named slot is found by its name, generated names included; unknown names and kinds find none.
TEST(ShaderSetNames, EveryNamedSlotIsFoundByItsName) {
    // The order matters: index 0 is effects, 1 vertex shaders and 2 pixel shaders, the same kind
    // numbers that ShaderSetFindSlot takes.
    const uint32_t counts[3] = {kShaderSetEffects, kShaderSetVertexShaders, kShaderSetPixelShaders};
    for (int32_t kind = 0; kind < 3; ++kind)
        for (uint32_t slot = 0; slot < counts[kind]; ++slot) {
            const char* n = kind == 0 ? ShaderSetEffectName(slot) : kind == 1 ? ShaderSetVertexName(slot) : ShaderSetPixelName(slot);
            if (n == nullptr) continue;
            // The copy keeps the text fixed during the lookup, even if names are built in a buffer
            // that the lookup uses again.
            const std::string name = n;
            const int32_t found = ShaderSetFindSlot(kind, name.c_str());
            ASSERT_GE(found, 0) << name;
            // A name given to two slots finds the first.
            EXPECT_LE(uint32_t(found), slot) << name;
        }
    // The loop accepts any slot up to the right one, so a lookup that always gave 0 would pass it.
    // These exact numbers close that gap.
    EXPECT_EQ(ShaderSetFindSlot(1, "vs_ptc_bill_mr_xx_f_x_k_x"), 245);
    EXPECT_EQ(ShaderSetFindSlot(2, "ps_ccr________________"), 101);
    EXPECT_EQ(ShaderSetFindSlot(0, "fx_mgttennis_gauge"), 104);
    EXPECT_EQ(ShaderSetFindSlot(1, "ps_texture"), -1);  // a pixel shader's name among the vertex shaders
    EXPECT_EQ(ShaderSetFindSlot(2, "no_such_shader"), -1);
    EXPECT_EQ(ShaderSetFindSlot(3, "ps_texture"), -1);
    EXPECT_EQ(ShaderSetFindSlot(2, nullptr), -1);
}

TEST_F(ShaderSet, LoadsBothArchivesIntoTheirSlotsAndReleasesThem) {
    WriteMain();
    WriteParticle();
    // The counts are taken before the set exists, to be compared with those after its destruction.
    const uint32_t vs_before = used(vqd::kGsTableVertexShader), ps_before = used(vqd::kGsTablePixelShader);
    std::string printed;
    {
        // The inner block ends the set's life, so the release is done by the time the tables are
        // counted again.
        CShaderSet set;
        EXPECT_TRUE(Load(set, nullptr, &printed));
        // Members missing from a mounted archive are not reported; only the zero in their slot
        // shows it.
        EXPECT_EQ(printed, "");
        EXPECT_NE(set.Effect(0), 0u);
        EXPECT_NE(set.Effect(104), 0u);
        EXPECT_EQ(set.Effect(1), 0u);  // missing members leave 0
        EXPECT_NE(set.VertexShader(1600), 0);
        EXPECT_NE(set.VertexShader(245), 0);
        EXPECT_NE(set.PixelShader(kPsTexture), 0);
        EXPECT_EQ(set.PixelShader(kPsTexture) & 0xFFFF, 0);  // a pixel shader's slot is its upper half
        EXPECT_NE(set.PixelShader(101), 0);
        EXPECT_NE(set.PixelShader(58), 0);
        // This slot has a name but no member in the archive, so it stays 0 as well.
        EXPECT_EQ(set.PixelShader(kPsRenderFb), 0);
        EXPECT_GT(used(vqd::kGsTableVertexShader), vs_before);
    }
    // The two effects' stages and the four plain shaders are all given back.
    EXPECT_EQ(used(vqd::kGsTableVertexShader), vs_before);
    EXPECT_EQ(used(vqd::kGsTablePixelShader), ps_before);
}

TEST_F(ShaderSet, MissingParticleArchiveLoadsNothingAndPrintsBoth) {
    WriteMain();
    CShaderSet set;
    std::string printed;
    EXPECT_FALSE(Load(set, nullptr, &printed));
    // The main archive is there, yet its message is printed too and none of its members is
    // created: both archives are needed before any shader is made.
    EXPECT_EQ(printed, std::string(kShaderSetMainFailed) + kShaderSetParticleFailed);
    EXPECT_EQ(set.Effect(0), 0u);
    EXPECT_EQ(set.VertexShader(1600), 0);
}

// The data tree the program runs on: both archives with a member for every named slot, and the engine's
// effect archive beside them.
TEST_F(ShaderSet, TheGeneratedDataTreeFillsEveryNamedSlot) {
    std::string error;
    // The writer returns an empty path on failure and puts the reason in error.
    ASSERT_FALSE(zelk_test::write_boot_data_tree(dir_.path(), &error).empty()) << error;
    const std::string folder = dir_.file("data/shader");
    CShaderSet set;
    testing::internal::CaptureStderr();
    const bool ok = set.Load(nullptr, folder.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(ok);
    // Effect slots are checked without a test for a name, so this range must have no gaps, unlike
    // the two shader ranges.
    for (uint32_t i = 0; i < kShaderSetEffects; ++i) EXPECT_NE(set.Effect(i), 0u) << ShaderSetEffectName(i);
    for (uint32_t i = 0; i < kShaderSetVertexShaders; ++i)
        if (const char* name = ShaderSetVertexName(i)) {
            EXPECT_NE(set.VertexShader(i), 0) << name;
        }
    for (uint32_t i = 0; i < kShaderSetPixelShaders; ++i)
        if (const char* name = ShaderSetPixelName(i)) {
            EXPECT_NE(set.PixelShader(i), 0) << name;
        }
    // Every slot a shader of its own: no two members collapsed into one stage.
    EXPECT_NE(set.VertexShader(kShaderSetMainVertexFirst), set.VertexShader(kShaderSetMainVertexFirst + 1));
    EXPECT_NE(set.PixelShader(kPsTexture), set.PixelShader(kPsTextureReg24));

    // The engine's archive is not part of the set, so it is opened on its own from the same folder
    // and must be released by hand.
    vqd::shader_archive_holder* holder = vqd::shader_archive_holder_open((folder + "/" + vqd::kShaderArchiveName).c_str());
    ASSERT_NE(holder, nullptr);
    EXPECT_GT(vqd::gs_shader_archive_count(holder->archive), 0u);
    vqd::shader_archive_holder_release(holder);
}

// The callback is a plain function without arguments, so its state lives in globals. They outlast
// a test, and each test that uses them sets both first.
int32_t g_calls = 0;
int32_t g_abort_at = 0;
// Answers 0 until call number g_abort_at and -1 from then on; the negative answer stops the load.
int32_t counting_callback() { return ++g_calls >= g_abort_at ? -1 : 0; }

TEST_F(ShaderSet, AbortWhileCreatingMainShadersUnmountsQuietly) {
    WriteMain();
    WriteParticle();
    g_calls = 0;
    g_abort_at = 12;  // a few effects into the main list
    CShaderSet set;
    std::string printed;
    EXPECT_FALSE(Load(set, &counting_callback, &printed));
    // Only the particle message appears, because the main archive had already been mounted when
    // the abort came.
    EXPECT_EQ(printed, kShaderSetParticleFailed);
    // Effects are created before the vertex shaders, so effect 0 exists and slot 1600 was never
    // reached. What was made before the abort stays in the set.
    EXPECT_NE(set.Effect(0), 0u);
    EXPECT_EQ(set.VertexShader(1600), 0);
    // The load stops at the first negative answer and does not ask again.
    EXPECT_EQ(g_calls, 12);
}

TEST_F(ShaderSet, AbortBeforeTheReadsPrintsBoth) {
    WriteMain();
    WriteParticle();
    g_calls = 0;
    // The very first call aborts, before either archive is read, so the output is the same as when
    // an archive is missing.
    g_abort_at = 1;
    CShaderSet set;
    std::string printed;
    EXPECT_FALSE(Load(set, &counting_callback, &printed));
    EXPECT_EQ(printed, std::string(kShaderSetMainFailed) + kShaderSetParticleFailed);
}

}  // namespace
