/*
 * Starts the graphics layer on a headless device, inspects the process-wide context and shuts it
 * down again, with further tests for failed starts, back-buffer sizes and start-up options.
 * Fixture tests receive a layer already started from config_; those that restart it call
 * gs_shutdown and gs_init themselves and leave the last shutdown to TearDown. Tests without the
 * fixture create the handle table before gs_init and release it after gs_shutdown. g_gs_context is
 * null after a shutdown, so the state left behind is read through gs_static_context().
 */
#include "engine/gs/gs_init.h"

#include <gtest/gtest.h>

#include "tests/support/leak_check.h"

#include <cstring>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/constant_bank.h"
#include "engine/gs/device_create.h"
#include "engine/gs/display_manager.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/gs_window.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/upload_ring.h"
#include "engine/gs/uv_anim.h"
#include "engine/system/small_container.h"
#include "gs_fixture.h"
#include "platform/gpu/device.h"
#include "platform/gpu/interface_library.h"
#include "tests/support/shader_block.h"

namespace {

using gs_test::Graphics;
using vqd::g_gs_context;

// Looks a texture up by name and category, the category sitting in the top four bits of the second
// argument. A successful find is paired with a release, so the lookup holds no reference
// afterwards; 0 means not found and is not released.
uint32_t find_id(const char* name, uint32_t category) {
    const uint32_t id = vqd::cgs_texture_find(vqd::gs_make_name_key(name), category << 28);
    if (id != 0) vqd::cgs_texture_release(id);
    return id;
}

TEST(GsModeWord, PacksSizeAndFormat) {
    // Width minus one fills bits 0 to 11 and height minus one bits 12 to 23, below the format
    // bits: 1919 is 0x77F and 1079 is 0x437, which with 0x5000000 gives 0x543777F.
    EXPECT_EQ(vqd::gs_make_mode_word(1920, 1080, 0x5000000), 0x543777Fu);
    EXPECT_EQ(vqd::gs_make_mode_word(960, 540, 0x5000000), 0x521B3BFu);
    // Storing the size minus one lets 4,096 fit twelve bits as 0xFFF. In the next case height 0 is
    // first raised to 1 and is therefore stored as 0.
    EXPECT_EQ(vqd::gs_make_mode_word(4096, 4096, 0), 0xFFFFFFu);
    EXPECT_EQ(vqd::gs_make_mode_word(5000, 0, 0), 0xFFFu);  // clamped to 1 .. 4,096
}

using GsInit = Graphics;

TEST_F(GsInit, DefaultTexturesTakeIdsOneToFiftyOne) {
    struct row {
        const char* name;
        uint32_t category, id;
    };
    // Category 0 takes ids 1 to 6, and categories 1 to 15 take three each from 7 + 3 * (category -
    // 1). Category 15 thus starts at 49, which puts its dummy_black at 50 and its dummy_nmap at
    // 51. The last row expects 0 because category 1 has no dummy_depth.
    constexpr row kRows[] = {
        {"dummy_white", 0, 1}, {"dummy_black", 0, 2}, {"dummy_nmap", 0, 3}, {"<error_white>", 0, 4},
        {"<error_black>", 0, 5}, {"dummy_depth", 0, 6}, {"dummy_white", 1, 7}, {"dummy_nmap", 1, 9},
        {"dummy_black", 15, 50}, {"dummy_nmap", 15, 51}, {"dummy_depth", 1, 0},
    };
    for (const row& r : kRows) EXPECT_EQ(find_id(r.name, r.category), r.id) << r.name << " " << r.category;

    // Id 6 is the dummy_depth row of the table above, so these values describe the depth texture.
    vqd::cgs_texture_info info;
    ASSERT_EQ(vqd::cgs_texture_get_info(&info, 6), 0);
    EXPECT_EQ(info.format, 0x811093A9u);
    EXPECT_EQ(info.usage, 2049u);
    EXPECT_EQ(info.width, 1);
    EXPECT_EQ((info.word >> 17) & 15, 2u);
}

TEST_F(GsInit, FlatNormalTexelReadsBack) {
    vqd::cgs_gpu_texture* gpu = vqd::cgs_texture_get_gpu(3);
    ASSERT_NE(gpu, nullptr);
    // Copy into a staging texture and read it.
    plat::gpu::texture2d_desc d;
    // The copy needs a destination of the same size and a compatible format, and staging usage
    // with read access is what lets the CPU map it.
    d.width = d.height = 1;
    d.format = plat::gpu::format::r8g8b8a8_unorm;
    d.usage = plat::gpu::usage::staging;
    d.cpu_access_flags = plat::gpu::cpu_access::read;
    plat::gpu::texture2d* staging = nullptr;
    ASSERT_GE(g_gs_context->swap_chain.device->create_texture2d(&d, nullptr, &staging), 0);
    plat::gpu::context* ctx = g_gs_context->swap_chain.immediate;
    ctx->copy_resource(staging, gpu->resource);
    plat::gpu::mapped_subresource m;
    ASSERT_GE(ctx->map(staging, 0, plat::gpu::map_type::read, 0, &m), 0);
    const auto* p = static_cast<const uint8_t*>(m.data);
    // Byte 128 divided by 255 is 0.50196, inside the tolerance. The neighbouring byte 127 gives
    // 0.498, which is outside it, so the check pins the exact stored value.
    EXPECT_NEAR(p[0] / 255.0, 0.502, 0.001);
    EXPECT_NEAR(p[1] / 255.0, 0.502, 0.001);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], 255);
    ctx->unmap(staging, 0);
    staging->release();
}

TEST_F(GsInit, ContextIsFilledFromTheConfiguration) {
    EXPECT_EQ(g_gs_context, &vqd::gs_static_context());
    // The capacities are the ones small_config() sets; 256 for textures against 64 for the others
    // shows that each value reached its own table.
    EXPECT_EQ(g_gs_context->tables[vqd::kGsTableTexture].capacity, 256u);
    EXPECT_EQ(g_gs_context->tables[vqd::kGsTableComputeShader].capacity, 64u);
    // Tables are cut 1-7, 9, 8, 10 from one block, 64-byte aligned.
    EXPECT_LT(reinterpret_cast<uintptr_t>(g_gs_context->tables[8].entries),
              reinterpret_cast<uintptr_t>(g_gs_context->tables[7].entries));
    // Array indices count from zero, so tables[8] in the comparison above is the ninth table,
    // which lies before the eighth in the block.
    for (const vqd::gs_slot_table& t : g_gs_context->tables) EXPECT_EQ(reinterpret_cast<uintptr_t>(t.entries) % 64, 0u);
    // The pool allocator is current because this configuration leaves use_pool at its default;
    // with use_pool 0 the default allocator takes its place.
    EXPECT_EQ(g_gs_context->current_allocator, &g_gs_context->pool_allocator);
    EXPECT_NE(g_gs_context->pool, nullptr);
    EXPECT_EQ(g_gs_context->back_buffer_width, 320u);
    EXPECT_EQ(g_gs_context->back_buffer_height, 240u);
    EXPECT_EQ(g_gs_context->back_buffer_format_bits, 0xC0000u);
    EXPECT_FLOAT_EQ(g_gs_context->gamma, 1.0f);
    EXPECT_EQ(g_gs_context->device_vendor_id, 0x1414u);
    EXPECT_EQ(g_gs_context->state_array.capacity, 64u);
    EXPECT_FLOAT_EQ(g_gs_context->swap_chain.colours[9][2], 1.0f);
    EXPECT_FLOAT_EQ(g_gs_context->swap_chain.colours[11][3], 1.0f);
    EXPECT_NE(g_gs_context->constant_buffer, nullptr);
    ASSERT_NE(g_gs_context->device_context, nullptr);
    // extra contexts 1: two of each per-context object; the wrapper holds one of each.
    EXPECT_NE(g_gs_context->device_context->cb_pool, nullptr);
    EXPECT_NE(g_gs_context->device_context->upload_ring, nullptr);
    EXPECT_NE(g_gs_context->device_context->constant_bank, nullptr);
    int blocks = 0;
    // The low 48 bits of the stack word are the address of the top block, and the first word of a
    // block links to the next in the same form. The upper 16 bits must be masked off before the
    // value is used as a pointer. Two blocks were made and the device context took one, so one is
    // left.
    for (uint64_t w = g_gs_context->work_block_stack & 0x0000FFFFFFFFFFFFull; w != 0;
         w = *reinterpret_cast<uint64_t*>(w) & 0x0000FFFFFFFFFFFFull)
        ++blocks;
    EXPECT_EQ(blocks, 1);
    const vqd::cgs_upload_ring* ring = g_gs_context->device_context->upload_ring;
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->vertex_size, 65536u);
    EXPECT_NE(ring->cpu_copy[0], nullptr);
    EXPECT_NE(g_gs_context->device_context->cb_pool, nullptr);
    EXPECT_EQ(vqd::g_gs_dummy_window != 0, true);
    // The device description names the first output; the display information keeps a copy of it.
    vqd::gs_device_description kept;
    // init_record is copied out as bytes into a real object, so the fields can be read without
    // assuming the type or alignment of the record.
    std::memcpy(&kept, get_display_info().init_record, sizeof kept);
    EXPECT_EQ(kept.output_index, 0u);
    // With 319 as 0x13F and 239 as 0xEF, the expected word is 0x50EF13F.
    EXPECT_EQ(kept.mode_word, vqd::gs_make_mode_word(320, 240, 0x5000000));
    EXPECT_EQ(kept.flags & 0x20000u, 0x20000u);
}

namespace bank_pool_test {

struct hook_call {
    vqd::cgs_constant_bank* bank;
    void* user_area;
};
// The hook receives just the bank and its user area, with no pointer back to the test, so the
// record of calls has to live at namespace scope.
std::vector<hook_call> g_calls;

void record_reset(vqd::cgs_constant_bank* bank, void* user_area) { g_calls.push_back({bank, user_area}); }

// A row is four floats, 16 bytes, so row 813 begins at byte 13,008 of the bank data.
const float* row_of(const vqd::cgs_constant_bank* bank, uint32_t row) {
    return reinterpret_cast<const float*>(bank->data + size_t(row) * 16);
}

}  // namespace bank_pool_test

// The start-up settings carry a user area and a reset hook for every pooled constant bank.
class GsInitBankPool : public Graphics {
protected:
    // Graphics::SetUp calls this after small_config() and before gs_init, so the hook already sees
    // resets made during start-up. Clearing the record here keeps calls from an earlier test out
    // of the counts.
    void configure(vqd::gs_config& c) override {
        c.render_state_extra_bytes = 48;
        c.render_state_reset_hook = bank_pool_test::record_reset;
        bank_pool_test::g_calls.clear();
    }
    void TearDown() override {
        bank_pool_test::g_calls.clear();
        // The base version must still run: it shuts the layer down and releases the handle table.
        Graphics::TearDown();
    }
};

// A bank as start-up leaves it in the pool, before any state cache has taken and reset it: the defaults
// sit in slots 5 and 6, the stage-flag rows are zero, nothing is flagged, and the user area and hook are
// the configured ones.
TEST_F(GsInitBankPool, PooledBanksHoldTheirDefaultsInSlotsFiveAndSix) {
    using bank_pool_test::row_of;
    // Popping takes the bank out of the pool, so the test owns it until it is pushed back at the
    // end.
    auto* bank = static_cast<vqd::cgs_constant_bank*>(vqd::gs_object_stack_pop(&g_gs_context->render_state_stack));
    ASSERT_NE(bank, nullptr);
    struct row_case {
        uint64_t key;
        uint32_t row;
        float want[4];
    };
    const row_case kRows[] = {
        {vqd::kBankKeyDefaults0, 0, {0, 0, 0, 0}}, {vqd::kBankKeyDefaults0, 1, {0, 0, 1, 1}},
        {vqd::kBankKeyDefaults1, 0, {1, 1, 1, 1}}, {vqd::kBankKeyDefaults1, 1, {1, 1, 1, 1}},
        {vqd::kBankKeyVertexFlags, 0, {0, 0, 0, 0}}, {vqd::kBankKeyPixelFlags, 0, {0, 0, 0, 0}},
        {vqd::kBankKeyGeometryFlags, 0, {0, 0, 0, 0}}, {vqd::kBankKeyComputeFlags, 0, {0, 0, 0, 0}},
    };
    for (const row_case& r : kRows) {
        // The key gives the first row of a slot and r.row counts on from there: the second row of
        // kBankKeyDefaults0 is 813 + 1 = 814, just before kBankKeyDefaults1 at 815. The comparison
        // is by bytes, so a negative zero would not pass for 0.
        const uint32_t row = vqd::gs_bank_key_row(r.key) + r.row;
        EXPECT_EQ(std::memcmp(row_of(bank, row), r.want, 16), 0) << "data row " << row;
    }
    EXPECT_EQ(vqd::gs_bank_key_row(vqd::kBankKeyDefaults0), 813u);
    EXPECT_EQ(vqd::gs_bank_key_row(vqd::kBankKeyDefaults1), 815u);
    // The two dirty words are joined with OR, so the result is zero only when neither has a bit
    // set.
    EXPECT_EQ(bank->dirty[0] | bank->dirty[1], 0u);
    EXPECT_EQ(bank->user_size, 48u);
    const std::vector<uint8_t> zeros(48, 0);
    EXPECT_EQ(std::memcmp(bank->user_area(), zeros.data(), 48), 0);
    // The reset ends with the configured hook, handed the bank and its user area.
    const size_t before = bank_pool_test::g_calls.size();  // the immediate context's bank was reset at start-up
    bank->reset();
    ASSERT_EQ(bank_pool_test::g_calls.size(), before + 1);
    EXPECT_EQ(bank_pool_test::g_calls.back().bank, bank);
    EXPECT_EQ(bank_pool_test::g_calls.back().user_area, bank->user_area());
    // Returns the bank to the pool before TearDown shuts the layer down.
    vqd::gs_object_stack_push(&g_gs_context->render_state_stack, bank);
}

// Checks the descriptor in both directions: first that its words match the running device, then
// that attaching through a copy restores the globals after they were wiped.
TEST_F(GsInit, DescriptorCarriesTheDeviceValuesAndAttachRestoresThem) {
    const vqd::gs_device_globals started = vqd::g_gs_device_globals;
    ASSERT_NE(started.device, nullptr);
    ASSERT_NE(started.swap_chain_owner, nullptr);

    const auto* d = static_cast<const uint8_t*>(vqd::gs_get_descriptor());
    uint64_t words[7];
    std::memcpy(words, d, sizeof words);
    EXPECT_EQ(words[0], 80u);
    EXPECT_EQ(words[1], reinterpret_cast<uint64_t>(g_gs_context));
    EXPECT_EQ(words[2], reinterpret_cast<uint64_t>(started.device));
    EXPECT_EQ(words[3], reinterpret_cast<uint64_t>(started.present_target));
    EXPECT_EQ(words[4], reinterpret_cast<uint64_t>(started.swap_chain_owner));
    // Capabilities are a 32-bit value inside a 64-bit word, so just the low half is compared.
    EXPECT_EQ(uint32_t(words[5]), started.capabilities);
    EXPECT_EQ(words[6], reinterpret_cast<uint64_t>(started.extra_swap_chains));

    // A module that adopts the context through the descriptor gets the same device values.
    uint8_t copy[80];
    // The first word gives the size, 80 bytes, and the whole descriptor is copied, beyond the
    // seven words checked above. Copying before the detach keeps the values independent of what
    // happens to the original.
    std::memcpy(copy, d, sizeof copy);
    // The globals are cleared first so that the matches below can come only from gs_attach and not
    // from values left in place.
    vqd::g_gs_device_globals = {};
    EXPECT_EQ(vqd::gs_detach(), 0);
    EXPECT_EQ(vqd::gs_attach(copy), 0);
    EXPECT_EQ(g_gs_context, &vqd::gs_static_context());
    EXPECT_EQ(vqd::g_gs_device_globals.device, started.device);
    EXPECT_EQ(vqd::g_gs_device_globals.present_target, started.present_target);
    EXPECT_EQ(vqd::g_gs_device_globals.swap_chain_owner, started.swap_chain_owner);
    EXPECT_EQ(vqd::g_gs_device_globals.capabilities, started.capabilities);
    EXPECT_EQ(vqd::g_gs_device_globals.extra_swap_chains, started.extra_swap_chains);
}

TEST_F(GsInit, ShutdownReleasesOnlyTheDefaultTextures) {
    const vqd::gs_name_key key = vqd::gs_make_name_key("extra");
    static const uint8_t texel[4] = {1, 2, 3, 4};
    uint32_t id = 0;
    {
        // The extra texture is left to the shutdown on purpose; its device objects outlive the context.
        ZELK_LEAK_CHECK_OFF_IN_SCOPE;
        id = vqd::cgs_texture_create(2, 1, 1, 0, 1, vqd::kFormatR8G8B8A8, 2049, key, 0, texel, nullptr);
    }
    // The id proves how many textures start-up made: 51 defaults, then the debug font as 52, so
    // the next one is 53.
    EXPECT_EQ(id, 53u);  // after the 51 default textures and the debug font
    vqd::gs_shutdown();
    EXPECT_EQ(g_gs_context, nullptr);
    // The pool is gone after a shutdown, so the static context must be back on its default
    // allocator for the next start.
    EXPECT_EQ(vqd::gs_static_context().current_allocator, &vqd::gs_static_context().default_allocator);
    EXPECT_EQ(vqd::gs_static_context().device_context, nullptr);
    EXPECT_EQ(vqd::g_gs_dummy_window, 0u);
    // A second start on the same context works and hands out the same ids again.
    ASSERT_GE(vqd::gs_init(&config_), 0);
    // Finding the last default texture at 51 again shows that id numbering started over and that
    // the extra texture's id 53 did not shift it.
    EXPECT_EQ(find_id("dummy_nmap", 15), 51u);
}

TEST_F(GsInit, ShutdownForgetsStagesAndEffectsStillReferenced) {
    zelk_test::StageBlockSpec vs;
    vs.kind = 'V';
    vs.identity = 0xC1;
    vs.container = zelk_test::VertexContainer();
    vs.elements = {1, 33 | 1 << 16};
    zelk_test::StageBlockSpec ps;
    ps.kind = 'P';
    ps.identity = 0xC1;
    ps.container = zelk_test::PixelContainer();
    zelk_test::EffectSpec spec;
    spec.name = "left_at_exit";
    spec.vertex = zelk_test::BuildStageBlock(vs);
    spec.pixel = zelk_test::BuildStageBlock(ps);
    // One image serves both starts, so the second creation uses the same name and stage identities
    // as the first and would meet any entry that had survived.
    const std::vector<uint8_t> image = zelk_test::BuildEffect(spec);
    {
        // The effect and its stages are left to the shutdown on purpose.
        ZELK_LEAK_CHECK_OFF_IN_SCOPE;
        ASSERT_NE(vqd::gs_create_effect(image.data(), image.size()), 0u);
    }
    vqd::gs_shutdown();
    vqd::gs_context& c = vqd::gs_static_context();
    // Effects and shader stages are reached from these root words. They must be zero after the
    // shutdown, because the objects they led to are gone with it.
    EXPECT_EQ(c.effect_root, 0u);
    for (uint64_t root : c.shader_roots) EXPECT_EQ(root, 0u);
    // A second start builds the effect afresh instead of finding the old one in freed memory.
    ASSERT_GE(vqd::gs_init(&config_), 0);
    ASSERT_NE(vqd::gs_create_effect(image.data(), image.size()), 0u);
    const vqd::cgs_effect* e = vqd::gs_find_effect_object(vqd::gs_make_name_key("left_at_exit"));
    ASSERT_NE(e, nullptr);
    // One creation and one lookup leave the count at 1, so the lookup takes no reference. Reusing
    // an effect from the first start would have shown a different count.
    EXPECT_EQ(e->reference_count, 1u);
    EXPECT_EQ(vqd::gs_release_effect_by_key(vqd::gs_make_name_key("left_at_exit")), 0u);
}

// A UV-animation set still held at shutdown lives in the freed pool: the next start must not find it.
TEST_F(GsInit, ShutdownForgetsUvAnimationSetsStillHeld) {
    vqd::cgs_uv_anim_desc d{};
    d.head = uint64_t{vqd::kUvAnimPulseA} << 32;
    d.pulse_a[0] = 0.5f;
    {
        ZELK_LEAK_CHECK_OFF_IN_SCOPE;  // left to the shutdown on purpose
        ASSERT_NE(vqd::gs_uv_anim_acquire(d), nullptr);
    }
    vqd::gs_shutdown();
    EXPECT_EQ(vqd::gs_static_context().uv_anim_root, 0u);
    ASSERT_GE(vqd::gs_init(&config_), 0);
    // The search has to come before the acquire below, which creates a set for the same
    // description that the search would then find.
    EXPECT_EQ(vqd::gs_uv_anim_find(d), nullptr);
    vqd::cgs_uv_anim* fresh = vqd::gs_uv_anim_acquire(d);
    ASSERT_NE(fresh, nullptr);
    // A count of 1 marks a newly made set; the single release that follows brings it to 0.
    EXPECT_EQ(fresh->reference_count, 1u);
    EXPECT_EQ(vqd::gs_uv_anim_release(fresh), 0u);
}

TEST_F(GsInit, ShutdownLetsGoOfTheDepthSurfacesStillAttached) {
    // As the shadow map and the render-target table do: the attachment keeps the surface, and the render
    // texture is released on a context started without the render backend, which has no release hook.
    vqd::gs_depth_surface* surface = vqd::gs_create_depth_surface(64, 32, 0, 0, nullptr);
    ASSERT_NE(surface, nullptr);
    // From here the surface has two holders, the test and the attachment made for the texture id.
    const int32_t id = vqd::gs_create_render_texture(64, 32, surface, 0, 1, "left_attached");
    ASSERT_GE(id, 0);
    vqd::gs_depth_surface_release(surface);
    vqd::gs_release_texture(id);
    bool found = false;
    // The test has given up its own reference and the texture, yet the attachment still answers
    // with the surface. This is the state the shutdown has to clean up.
    EXPECT_EQ(vqd::gs_attached_depth_surface(id, &found), surface);
    ASSERT_TRUE(found);
    vqd::gs_shutdown();
    EXPECT_EQ(vqd::gs_attachment_table()->count, 0);
    // The next start hands the same texture id out again: attaching to it must not reach the surface that
    // went with the old pool.
    ASSERT_GE(vqd::gs_init(&config_), 0);
    const int32_t again = vqd::gs_create_render_texture(64, 32, nullptr, 0, 1, "attached_again");
    // The repeated id is a precondition for the checks below: with a different id, a stale entry
    // under the old one would go unnoticed.
    ASSERT_EQ(again, id);
    // A null surface with found set means that the id has an entry but no depth surface, which is
    // why the table count is 1 afterwards.
    EXPECT_EQ(vqd::gs_attached_depth_surface(again, &found), nullptr);
    EXPECT_TRUE(found);
    EXPECT_EQ(vqd::gs_attachment_table()->count, 1);
    vqd::gs_release_texture(again);
}

// Does not use the fixture, whose SetUp requires gs_init to succeed. A failed start must undo its
// partial work, since the same static context is used by the later start.
TEST(GsInitFailure, FailedDeviceLeavesNothingInitialised) {
    plat::gpu::control().reset();
    ASSERT_EQ(vqd::handle_table_init(64), 0u);
    plat::gpu::control().fail_device_creation(true);
    vqd::gs_config c = gs_test::small_config();
    EXPECT_LT(vqd::gs_init(&c), 0);
    EXPECT_EQ(g_gs_context, nullptr);
    const vqd::gs_context& s = vqd::gs_static_context();
    EXPECT_EQ(s.device_context, nullptr);
    EXPECT_EQ(s.table_storage, nullptr);
    EXPECT_EQ(s.pool, nullptr);
    EXPECT_EQ(s.work_block_stack & 0x0000FFFFFFFFFFFFull, 0u);
    EXPECT_EQ(vqd::g_gs_dummy_window, 0u);
    // Resetting the control clears the forced failure, so the second gs_init can create its
    // device.
    plat::gpu::control().reset();
    EXPECT_GE(vqd::gs_init(&c), 0);  // and a later start succeeds
    vqd::gs_shutdown();
    vqd::handle_table_release();
}

// A width or height of 0 means not configured, and the want fields hold the size expected in the
// back buffer.
struct size_case {
    uint32_t windowed, width, height;
    uint32_t want_width, want_height;
};

TEST(GsInitSize, WindowAndDesktopGiveMissingSizes) {
    // The dummy window is 64 x 64 with its frame: a client area of 48 x 25 (8-pixel borders, 23-pixel
    // caption); the default desktop is 1920 x 1080.
    constexpr size_case kCases[] = {
        {1, 0, 0, 48, 25},
        {1, 640, 0, 640, 25},
        {1, 640, 480, 640, 480},
        {0, 0, 0, 1920, 1080},
    };
    ASSERT_EQ(vqd::handle_table_init(64), 0u);
    for (const size_case& k : kCases) {
        plat::gpu::control().reset();
        // A current display mode would take precedence over the sizes under test, so it is cleared
        // for each case.
        get_display_info().current_mode() = {};
        vqd::gs_config c = gs_test::small_config();
        // This flag picks the source of a missing size: the client area of the dummy window when
        // 1, the desktop when 0. Width and height are filled separately, so 640 x 0 becomes 640 x
        // 25.
        c.windowed = k.windowed;
        c.width = k.width;
        c.height = k.height;
        ASSERT_GE(vqd::gs_init(&c), 0);
        EXPECT_EQ(g_gs_context->back_buffer_width, k.want_width) << k.width;
        EXPECT_EQ(g_gs_context->back_buffer_height, k.want_height) << k.height;
        vqd::gs_shutdown();
    }
    vqd::handle_table_release();
}

TEST(GsInitSize, DisplayCurrentModeGivesTheBackBufferSize) {
    plat::gpu::control().reset();
    ASSERT_EQ(vqd::handle_table_init(64), 0u);
    // The mode differs from the configured 320 x 240 in both directions, so the result shows which
    // of the two sources won.
    get_display_info().current_mode() = {1280, 720, 60, 1, 1, 0, 0};
    vqd::gs_config c = gs_test::small_config();
    ASSERT_GE(vqd::gs_init(&c), 0);
    EXPECT_EQ(g_gs_context->back_buffer_width, 1280u);
    EXPECT_EQ(g_gs_context->back_buffer_height, 720u);
    vqd::gs_shutdown();
    // The display information outlives the layer, so the mode is cleared to keep it from sizing
    // the back buffers of later tests.
    get_display_info().current_mode() = {};
    vqd::handle_table_release();
}

// A platform interface that answers a fixed texture size and remembers the option it was given.
struct test_platform : vqd::gs_platform_interface {
    // The same answer for any texture makes it easy to tell whether a size came from this
    // interface.
    uint64_t texture_size(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, bool) override { return 4242; }
    void set_option(uint8_t on) override {
        // Counting the calls separates an option that was never passed from one passed as 0.
        ++option_calls;
        option = on;
    }
    int option_calls = 0;
    uint8_t option = 0;
};
// Separate objects let the address stored in the context tell which entry point was used.
test_platform g_platform_v1, g_platform_v2, g_platform_v3;
void* platform_v1() { return &g_platform_v1; }
void* platform_v2() { return &g_platform_v2; }
void* platform_v3() { return &g_platform_v3; }

struct library_case {
    bool v3, v2, v1;  // entry points the library exports
    test_platform* want;
    bool want_third;  // also the third-version interface
    bool want_option;
};

TEST(GsInitOptions, PlatformLibraryEntryPointsAreTriedNewestFirst) {
    constexpr library_case kCases[] = {
        {true, true, true, &g_platform_v3, true, true},
        {false, true, true, &g_platform_v2, false, true},
        {false, false, true, &g_platform_v1, false, false},  // the first version takes no option
        {false, false, false, nullptr, false, false},        // loaded all the same, without an interface
    };
    ASSERT_EQ(vqd::handle_table_init(64), 0u);
    for (const library_case& k : kCases) {
        plat::gpu::control().reset();
        // Assigning fresh values clears the counters but keeps the addresses, which the case table
        // and the entry points refer to.
        for (test_platform* p : {&g_platform_v1, &g_platform_v2, &g_platform_v3}) *p = test_platform{};
        std::vector<plat::gpu::interface_library_export> exports;
        if (k.v3) exports.push_back({"libVqdGnm_GetInterface3", platform_v3});
        if (k.v2) exports.push_back({"libVqdGnm_GetInterface2", platform_v2});
        if (k.v1) exports.push_back({"libVqdGnm_GetInterface", platform_v1});
        // In the last case this is the only export, so the library can be loaded but offers no
        // entry point that gs_init looks for.
        exports.push_back({"unrelated", platform_v1});
        // The library must be provided before gs_init, which loads it and asks for its interface
        // during start-up.
        plat::gpu::provide_interface_library("libVqdGnm_dynamic.dll", exports);
        vqd::gs_config c = gs_test::small_config();
        c.load_platform_library = 1;
        c.platform_option = 1;
        ASSERT_GE(vqd::gs_init(&c), 0);
        EXPECT_NE(g_gs_context->platform_library, nullptr);
        EXPECT_EQ(plat::gpu::interface_libraries_loaded(), 1);
        EXPECT_EQ(g_gs_context->platform_interface, k.want) << k.v3 << k.v2 << k.v1;
        EXPECT_EQ(g_gs_context->platform_interface3, k.want_third ? k.want : nullptr);
        if (k.want != nullptr) {
            EXPECT_EQ(k.want->option_calls, k.want_option ? 1 : 0);
            EXPECT_EQ(k.want->option, k.want_option ? 1 : 0);
            // The texture code asks the installed estimator for texture sizes.
            EXPECT_EQ(vqd::cgs_texture_gpu_size(vqd::cgs_texture_get_gpu(1)), 4242u);
        } else {
            EXPECT_NE(vqd::cgs_texture_gpu_size(vqd::cgs_texture_get_gpu(1)), 4242u);
        }
        vqd::gs_shutdown();
        // The count falls from 1 to 0, so the shutdown unloads the library, including in the case
        // where it gave no interface.
        EXPECT_EQ(plat::gpu::interface_libraries_loaded(), 0);
        const vqd::gs_context& s = vqd::gs_static_context();
        EXPECT_EQ(s.platform_library, nullptr);
        EXPECT_EQ(s.platform_interface, nullptr);
        EXPECT_EQ(s.platform_interface3, nullptr);
    }
    plat::gpu::control().reset();
    vqd::handle_table_release();
}

// The library is requested but none is provided, and the start must still succeed with both
// platform pointers null.
TEST(GsInitOptions, DebugLayerFiltersMessagesAndThePlatformLibraryIsAbsent) {
    plat::gpu::control().reset();
    ASSERT_EQ(vqd::handle_table_init(64), 0u);
    vqd::gs_config c = gs_test::small_config();
    c.debug_layer = 1;
    c.load_platform_library = 1;
    c.platform_option = 1;
    c.use_pool = 0;
    ASSERT_GE(vqd::gs_init(&c), 0);
    EXPECT_EQ(g_gs_context->platform_library, nullptr);
    EXPECT_EQ(g_gs_context->platform_interface, nullptr);
    EXPECT_EQ(g_gs_context->current_allocator, &g_gs_context->default_allocator);
    plat::gpu::info_queue* q = nullptr;
    ASSERT_GE(g_gs_context->swap_chain.device->query_info_queue(&q), 0);
    EXPECT_TRUE(q->is_denied(3146081));
    EXPECT_TRUE(q->breaks_on(356));
    EXPECT_FALSE(q->breaks_on(354));
    // The query handed out a reference to the queue, which is given back while the device still
    // exists.
    q->release();
    vqd::gs_shutdown();
    vqd::handle_table_release();
}

}  // namespace
