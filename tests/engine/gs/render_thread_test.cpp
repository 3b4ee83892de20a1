#include "engine/gs/render_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/gs/builtin_shader.h"
#include "engine/gs/cgs_device_context.h"
#include "engine/gs/draw_context.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/material_blocks.h"
#include "engine/gs/post_process.h"
#include "engine/gs/present.h"
#include "engine/gs/release_queue.h"
#include "engine/gs/render_backend_hooks.h"
#include "engine/gs/render_release_queue.h"
#include "engine/gs/system_shaders.h"
#include "engine/gs/shader_stage.h"
#include "engine/gs/target_bind.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture.h"
#include "engine/gs/uv_anim.h"
#include "engine/model/model_instance.h"
#include "engine/system/worker_pacing.h"
#include "platform/gpu/device.h"
#include "platform/gpu/gpu_internal.h"
#include "platform/window/control.h"
#include "tests/engine/gs/gs_buffer_fixture.h"
#include "tests/engine/gs/render_fixture.h"
#include "tests/support/gmd_writer.h"

namespace {

using render_test::probe;
using render_test::probe_log;
using render_test::probe_run;

class RenderFrames : public render_test::RenderBackend {};

TEST_F(RenderFrames, StartUpHandsTheCallerContextZeroAndPublishesTheDoneEvent) {
    EXPECT_EQ(vqd::gs_current_render_context(), &vqd::g_render_contexts[0]);
    EXPECT_NE(RenderFrameDoneEvent, vqd::kNullHandle);
    EXPECT_EQ(RenderFrameDoneEvent, vqd::g_render.done);
    EXPECT_NE(vqd::g_render.render_thread, vqd::kNullHandle);
    for (uint32_t k = 0; k < vqd::kDeferredSlotCount; ++k) EXPECT_NE(vqd::g_render.deferred_thread[k], vqd::kNullHandle);
    // Mode 0 with no size held yet.
    EXPECT_EQ(vqd::gs_render_size()[0], 800.0f);
    EXPECT_EQ(vqd::gs_render_size()[1], 600.0f);
    EXPECT_FLOAT_EQ(vqd::gs_render_aspect(), 800.0f / 600.0f);
}

// The start-up asks for the mesh variant that draws every mesh as its triangle list, and for a built-in
// set without its default effect, which the system shader table then makes itself.
TEST_F(RenderFrames, StartUpDrawsMeshListsAndTheSystemTableMakesTheDefaultEffect) {
    EXPECT_EQ(vqd::g_gs_context->mesh_variant, 1u);
    EXPECT_EQ(vqd::g_gs_context->builtin_programs[0], nullptr);
    const uint64_t effect = vqd::g_system_shaders.effect;
    ASSERT_NE(effect, 0u);
    const uint64_t found = vqd::gs_find_effect(vqd::gs_make_name_key("default"));
    EXPECT_EQ(found, effect);
    if (found != 0) vqd::gs_release_effect(found);

    // Two meshes whose strips would be drawn with restart indices under the strip flag.
    zelk_test::gmd_spec s;
    s.indices = {0, 1, 2, 0, 1, 2, 2};
    s.mesh_list = {zelk_test::gmd_mesh{}, zelk_test::gmd_mesh{}};
    s.mesh_list[0].list_count = 3, s.mesh_list[0].strip_count = 3, s.mesh_list[0].strip_first = 3;
    s.mesh_list[1].list_count = 3, s.mesh_list[1].strip_count = 4, s.mesh_list[1].strip_first = 3;
    const std::vector<uint8_t> d = zelk_test::gmd_build(s);
    for (uint32_t flags : {0u, vqd::kModelStripIndices}) {
        vqd::cgs_model* m = vqd::cgs_model_create(d.data(), d.size(), "", flags);
        ASSERT_NE(m, nullptr) << flags;
        const std::vector<uint8_t> bytes = gs_test::read_buffer(m->index_buffer->inner.buffer);
        std::vector<uint16_t> got(m->index_count);
        std::memcpy(got.data(), bytes.data(), got.size() * 2);
        EXPECT_EQ(got, (std::vector<uint16_t>{0, 1, 2, 0, 1, 2})) << flags;
        for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(m->meshes[i].topology, 4u) << flags << " " << i;
        vqd::cgs_model_release(m);
    }
}

// Each deferred slot's object is made with its holder's deferred context, which carries the object's
// target record from creation on; deleting an object drops its context and any unplayed list.
TEST_F(RenderFrames, DeferredSlotsAreMadeAndDroppedWithTheirHoldersContexts) {
    for (uint32_t k = 0; k < vqd::kDeferredSlotCount; ++k) {
        vqd::cgs_device_context* w = vqd::g_render.deferred_contexts[k];
        ASSERT_NE(w, nullptr);
        const auto* h = static_cast<const vqd::gs_deferred_holder*>(w->deferred_holder);
        ASSERT_NE(h, nullptr);
        ASSERT_NE(h->context, nullptr);
        EXPECT_EQ(vqd::gs_target_record_of(h->context), &w->target_record) << "slot " << k;
    }
    const int64_t live = plat::gpu::control().live_objects();
    vqd::cgs_device_context* extra = vqd::gs_create_device_context(0, 0);
    ASSERT_NE(extra, nullptr);
    EXPECT_GT(plat::gpu::control().live_objects(), live);
    vqd::gs_delete_device_context(extra);
    EXPECT_EQ(plat::gpu::control().live_objects(), live);
}

TEST_F(RenderFrames, FlipWithoutTheRenderThreadPresentsAndReleasesBeforeReturning) {
    vqd::gs_set_render_thread_enabled(0);
    const uint64_t presents = plat::gpu::control().presents();
    const uint64_t frames = plat::window::control().frames_presented();
    ASSERT_TRUE(vqd::render_release_queue_push(vqd::kRenderReleaseModel, &render_test::g_models[7]));
    ASSERT_TRUE(probe(0, 1));
    vqd::gs_flip();
    EXPECT_EQ(probe_log(), (std::vector<probe_run>{{0, 1, 0}}));
    EXPECT_EQ(plat::gpu::control().presents(), presents + 1);
    EXPECT_EQ(plat::window::control().frames_presented(), frames + 1);
    EXPECT_EQ(render_test::g_model_releases[7].load(), 1u);
    EXPECT_EQ(vqd::gs_frame_count(), 1u);
}

TEST_F(RenderFrames, TheFrameEndsByDrawingTheDisplayTextureOverTheBackBuffer) {
    vqd::gs_create_postfx_targets();
    const uint32_t display = vqd::g_render.display_texture;
    ASSERT_NE(display, 0u);
    vqd::gs_set_render_thread_enabled(0);
    vqd::cgs_device_context* dc = vqd::g_gs_context->device_context;
    plat::gpu::context* ctx = dc->immediate;
    ctx->enable_call_log(true);
    ctx->clear_call_log();
    vqd::gs_flip();
    // The last draw before the present is one strip of four vertices.
    std::vector<std::pair<std::string, uint32_t>> draws;
    for (size_t i = 0; i < ctx->call_log_size(); ++i) {
        const std::string n = ctx->call_log_entry(i);
        if (n.rfind("draw", 0) == 0) draws.emplace_back(n, ctx->call_log_arg(i, 0));
    }
    ctx->enable_call_log(false);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.back(), (std::pair<std::string, uint32_t>{"draw_indexed", 4}));
    // The composite itself: on the back buffer alone, from the display texture, with built-in stages 6
    // and 5 (the frame's end unbinds what it drew with, so it is drawn once more here).
    vqd::gs_draw_final_composite(dc);
    EXPECT_EQ(dc->topology, 5u);
    EXPECT_EQ(dc->color_count, 1);
    EXPECT_EQ(dc->color_target[0].handle, 0u);
    EXPECT_EQ(dc->depth_target, nullptr);
    const plat::gpu::detail::bound_state& bound = *ctx->state().bound;
    EXPECT_EQ(bound.rtv[0].get(), dc->color_view[0]);
    EXPECT_EQ(bound.dsv.get(), nullptr);
    const auto pixel = static_cast<uint32_t>(plat::gpu::shader_stage::pixel);
    EXPECT_EQ(bound.stages[pixel].srv[0].get(), vqd::cgs_texture_get_gpu(display)->views[0]);
    EXPECT_EQ(bound.stages[0].sh.get(), vqd::gs_shader_stage_get(vqd::kGsStageVertex, 6)->shader);
    EXPECT_EQ(bound.stages[pixel].sh.get(), vqd::gs_shader_stage_get(vqd::kGsStagePixel, 5)->shader);
    const vqd::gs_sampler_set& list = dc->override_list[vqd::kSamplerPixel];
    EXPECT_EQ(list.count, 1u);
    EXPECT_EQ(list.words[0], 0x119270u);
}

// A frame drawn straight into the back buffer before the display texture exists (as the boot logo's are)
// is presented as drawn: nothing is composed over it. Once the display texture is made, the same frame
// ends with the composite again.
TEST_F(RenderFrames, AFrameDrawnBeforeTheDisplayTextureExistsIsPresentedAsDrawn) {
    ASSERT_EQ(vqd::g_render.display_texture, 0u);
    vqd::gs_set_render_thread_enabled(0);
    plat::gpu::context* ctx = vqd::g_gs_context->device_context->immediate;
    using Draw = std::pair<std::string, uint32_t>;  // call and its vertex or index count
    // One frame as the boot logo draws it: the display target, a clear and one textured quad.
    const auto flip_logo_frame = [&] {
        vqd::gs_bind_render_target(0, 0);
        vqd::gs_clear(7, 0);
        vqd::render_context* c = vqd::gs_current_render_context();
        c->vs_index = vqd::kBuiltinVertex2dNoColor;
        c->ps_index = vqd::kBuiltinPixelDecal;
        c->vertex_format = nullptr;
        c->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader) | (1u << vqd::kDirtyVertexFormat);
        auto* v = static_cast<float*>(vqd::gs_begin_quads(4, 24));
        EXPECT_NE(v, nullptr);
        if (v != nullptr) std::memset(v, 0, 4 * 24);
        vqd::gs_end_quads();
        ctx->enable_call_log(true);
        ctx->clear_call_log();
        vqd::gs_flip();
        std::vector<Draw> draws;
        for (size_t i = 0; i < ctx->call_log_size(); ++i) {
            const std::string n = ctx->call_log_entry(i);
            if (n.rfind("draw", 0) == 0) draws.emplace_back(n, ctx->call_log_arg(i, 0));
        }
        ctx->enable_call_log(false);
        return draws;
    };
    const uint64_t presents = plat::gpu::control().presents();
    EXPECT_EQ(flip_logo_frame(), (std::vector<Draw>{{"draw_indexed", 6}}));
    EXPECT_EQ(plat::gpu::control().presents(), presents + 1);

    vqd::gs_create_postfx_targets();
    ASSERT_NE(vqd::g_render.display_texture, 0u);
    EXPECT_EQ(flip_logo_frame(), (std::vector<Draw>{{"draw_indexed", 6}, {"draw_indexed", 4}}));
}

TEST_F(RenderFrames, TheRenderThreadExecutesAndPresentsTheHandedOverFrame) {
    const uint64_t presents = plat::gpu::control().presents();
    ASSERT_TRUE(vqd::render_release_queue_push(vqd::kRenderReleaseModel, &render_test::g_models[3]));
    ASSERT_TRUE(probe(0, 1));
    vqd::gs_flip();
    ASSERT_TRUE(probe(0, 2));  // recorded into the next frame meanwhile
    render_test::wait_render_idle();
    EXPECT_EQ(probe_log(), (std::vector<probe_run>{{0, 1, 0}}));
    EXPECT_EQ(plat::gpu::control().presents(), presents + 1);
    EXPECT_EQ(render_test::g_model_releases[3].load(), 1u);
    vqd::gs_flip();
    render_test::wait_render_idle();
    EXPECT_EQ(probe_log().size(), 2u);
    EXPECT_EQ(plat::gpu::control().presents(), presents + 2);
}

// Through busy frames that come close together the render thread, its frame done, looks for the next
// kick instead of sleeping, and stops looking once twice the last frame-to-frame time has passed; in quiet
// frames it never looks. Flips after pauses shorter and longer than its look each present their frame: no
// kick is lost between the look and the sleep.
// The frame limiter's waits return at once, its time moving on by what it waited for: frames come as fast
// as the test flips them.
std::atomic<uint64_t> g_free_clock_ns{0};
uint64_t free_clock_now() { return g_free_clock_ns.load(); }
void free_clock_wait(uint64_t until) {
    uint64_t now = g_free_clock_ns.load();
    while (now < until && !g_free_clock_ns.compare_exchange_weak(now, until)) {
    }
}
constexpr vqd::gs_frame_clock kFreeClock{&free_clock_now, &free_clock_wait};

TEST_F(RenderFrames, TheRenderThreadLooksForTheNextKickOnlyThroughBusyFrames) {
    if (vqd::usable_processors() < 3) GTEST_SKIP() << "needs 3 processors";
    struct HotFrames {
        explicit HotFrames(uint32_t on) { vqd::pacing_hot_frames().store(on); }
        ~HotFrames() { vqd::pacing_hot_frames().store(0); }
    };
    struct FreeFrames {
        FreeFrames() { vqd::gs_present_set_frame_clock(&kFreeClock); }
        ~FreeFrames() { vqd::gs_present_set_frame_clock(nullptr); }
    } free_frames;
    constexpr int kPausesUs[] = {100, 100, 0, 50, 200, 3000, 100, 100, 0, 0, 1000, 100};
    for (const uint32_t hot : {0u, 1u}) {
        HotFrames frames(hot);
        int looked = 0;
        for (int round = 0; round < 4; ++round) {
            for (const int pause : kPausesUs) {
                const uint64_t presents = plat::gpu::control().presents();
                std::this_thread::sleep_for(std::chrono::microseconds(pause));
                vqd::gs_flip();
                render_test::wait_render_idle();
                ASSERT_EQ(plat::gpu::control().presents(), presents + 1) << hot << " " << pause;
                // Looking starts once the frame is done; seen within the next 200 us.
                const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
                bool seen = false;
                while (!seen && std::chrono::steady_clock::now() < until) seen = vqd::gs_render_thread_looking() != 0;
                looked += seen ? 1 : 0;
            }
        }
        if (hot == 0) {
            EXPECT_EQ(looked, 0) << "the render thread looked through quiet frames";
        }
        else EXPECT_GT(looked, 0) << "the render thread never looked through busy frames";
        // No kick comes: it stops looking and sleeps.
        const auto idle = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (vqd::gs_render_thread_looking() != 0 && std::chrono::steady_clock::now() < idle)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(vqd::gs_render_thread_looking(), 0u) << hot;
        EXPECT_EQ(vqd::pacing_watchers().load(), 0u) << hot;
    }
}

TEST_F(RenderFrames, TheFirstPacketOfAFrameCountsFromZero) {
    ASSERT_TRUE(probe(0, 1));
    ASSERT_TRUE(probe(0, 2));
    vqd::gs_flip();
    // The hand-over itself opens the next list with the target bind of the display.
    auto* first = reinterpret_cast<vqd::cpacket*>(vqd::g_render_contexts[0].list_head);
    ASSERT_TRUE(probe(0, 3));
    EXPECT_EQ(first->sequence, 0u);
    render_test::wait_render_idle();
}

TEST_F(RenderFrames, AFailingPacketEndsItsListButTheFrameStillPresentsAndReleases) {
    vqd::gs_set_render_thread_enabled(0);
    const uint64_t presents = plat::gpu::control().presents();
    ASSERT_TRUE(vqd::render_release_queue_push(vqd::kRenderReleaseModel, &render_test::g_models[9]));
    probe(0, 1);
    probe(0, 2);
    probe(0, 3, true);
    probe(0, 4);
    vqd::gs_flip();
    EXPECT_EQ(probe_log(), (std::vector<probe_run>{{0, 1, 0}, {0, 2, 0}, {0, 3, 0}}));
    char report[128];
    vqd::gs_last_corrupt_packet_report(report, sizeof report);
    EXPECT_EQ(std::string(report).rfind("*** Corrupted packet 2 - ", 0), 0u) << report;
    EXPECT_EQ(plat::gpu::control().presents(), presents + 1);
    EXPECT_EQ(render_test::g_model_releases[9].load(), 1u);
}

TEST_F(RenderFrames, AModeChangeSkipsTheFrameButNotItsReleases) {
    const uint64_t presents = plat::gpu::control().presents();
    std::atomic_ref<uint32_t>(get_display_info().mode_update_flag).store(1);
    ASSERT_TRUE(vqd::render_release_queue_push(vqd::kRenderReleaseModel, &render_test::g_models[1]));
    probe(0, 1);
    vqd::gs_flip();
    render_test::wait_render_idle();
    std::atomic_ref<uint32_t>(get_display_info().mode_update_flag).store(0);
    EXPECT_TRUE(probe_log().empty());
    EXPECT_EQ(plat::gpu::control().presents(), presents);
    EXPECT_EQ(render_test::g_model_releases[1].load(), 1u);
}

// A texture released during a frame is still there when that frame executes, and gone after it.
int32_t g_texture_to_check = 0;
bool g_texture_alive_in_frame = false;
int32_t check_texture(vqd::cgs_device_context*, vqd::cpacket*) {
    g_texture_alive_in_frame = vqd::cgs_texture_get(static_cast<uint32_t>(g_texture_to_check)) != nullptr;
    return 0;
}

TEST_F(RenderFrames, AReleasedTextureOutlivesTheFrameThatDrawsIt) {
    static const vqd::gs_packet_class kCheck = {"texture check", 24, 0, check_texture};
    const uint32_t kind = vqd::gs_packet_register_kind(&kCheck);
    ASSERT_NE(kind, 0u);
    const uint8_t texel[4] = {1, 2, 3, 4};
    const uint32_t id = vqd::cgs_texture_create(2, 1, 1, 0, 1, vqd::kFormatR8G8B8A8, vqd::kTextureUsageDefault,
                                                vqd::gs_make_name_key("released"), 0, texel, nullptr);
    ASSERT_NE(id, 0u);
    g_texture_to_check = static_cast<int32_t>(id);
    ASSERT_NE(vqd::gs_record_packet(kind), nullptr);
    ASSERT_TRUE(vqd::render_release_queue_push_value(vqd::kRenderReleaseTexture, id));
    vqd::gs_flip();
    render_test::wait_render_idle();
    EXPECT_TRUE(g_texture_alive_in_frame);
    EXPECT_EQ(vqd::cgs_texture_get(id), nullptr);
    vqd::gs_packet_unregister_kind(kind);
    // A handle 0 names nothing and is not queued.
    EXPECT_FALSE(vqd::render_release_queue_push_value(vqd::kRenderReleaseTexture, 0));
}

std::atomic<bool> g_slow_frame_done{false};
int32_t run_slowly(vqd::cgs_device_context*, vqd::cpacket*) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    g_slow_frame_done.store(true);
    return 0;
}

// The render targets are rebuilt after a wait for the device: the frame the render thread is still executing
// uses the device context the wait resets, so the wait first lets that frame end.
TEST_F(RenderFrames, WaitingForTheDeviceLetsTheFrameInFlightEndFirst) {
    static const vqd::gs_packet_class kSlow = {"slow packet", 24, 0, run_slowly};
    const uint32_t kind = vqd::gs_packet_register_kind(&kSlow);
    ASSERT_NE(kind, 0u);
    g_slow_frame_done.store(false);
    ASSERT_NE(vqd::gs_record_packet(kind), nullptr);
    vqd::gs_flip();
    vqd::gs_wait_gpu_idle();
    EXPECT_TRUE(g_slow_frame_done.load());
    render_test::wait_render_idle();
    vqd::gs_packet_unregister_kind(kind);
}

TEST_F(RenderFrames, AVertexBufferTakesItsIndexBufferAndCopyAlongUnlessHeldElsewhere) {
    for (bool held : {false, true}) {
        vqd::cgs_vertex_buffer* vb = vqd::cgs_vertex_buffer_create(0xE00003, 4, vqd::kGsKindDynamicVertex, 0, nullptr);
        vqd::cgs_index_buffer* ib = vqd::cgs_index_buffer_create(6, vqd::kGsKindDynamicIndex, 0, nullptr);
        ASSERT_NE(vb, nullptr);
        ASSERT_NE(ib, nullptr);
        vb->index_buffer = ib;
        if (held) ++ib->reference_count;
        void* copy = vqd::g_gs_context->current_allocator->allocate(12, 16);
        ASSERT_TRUE(vqd::gs_index_copy_insert(ib, copy));
        ASSERT_TRUE(vqd::render_release_queue_push(vqd::kRenderReleaseVertexBuffer, vb));
        vqd::gs_flip();
        render_test::wait_render_idle();
        EXPECT_EQ(vqd::gs_index_copy_find(ib) != nullptr, held) << held;
        if (held) {
            EXPECT_EQ(ib->reference_count, 1u);
            ASSERT_TRUE(vqd::render_release_queue_push(vqd::kRenderReleaseIndexBuffer, ib));
            vqd::gs_flip();
            render_test::wait_render_idle();
            EXPECT_EQ(vqd::gs_index_copy_find(ib), nullptr);
        }
    }
}

TEST_F(RenderFrames, WorkerDrawContextsComeFromFifteenDown) {
    vqd::render_context* a = vqd::gs_begin_draw_context(0);
    vqd::render_context* b = vqd::gs_begin_draw_context(0);
    EXPECT_EQ(a, &vqd::g_render_contexts[15]);
    EXPECT_EQ(b, &vqd::g_render_contexts[14]);
    EXPECT_EQ(vqd::g_render.open_draw_contexts.load(), 2u);
    EXPECT_EQ(vqd::gs_detach_draw_context(b), 2u);
    EXPECT_EQ(vqd::gs_detach_draw_context(a), 1u);
    // Closing on the main thread gives it context 0 back.
    EXPECT_EQ(vqd::gs_current_render_context(), &vqd::g_render_contexts[0]);
    EXPECT_EQ(vqd::gs_begin_draw_context(0), a);  // the last one closed is taken again
    vqd::gs_detach_draw_context(a);
}

TEST_F(RenderFrames, DrawContextsPlayWhereTheyWereOpenedInOpeningOrder) {
    vqd::gs_set_render_thread_enabled(0);
    probe(0, 1);
    vqd::render_context* first = vqd::gs_begin_draw_context(0);
    vqd::render_context* second = vqd::gs_begin_draw_context(0);
    probe(0, 4);
    // The second context records before the first; the frame still plays them in opening order.
    std::thread t2([second] {
        vqd::gs_attach_draw_context(second);
        probe(2, 3);
        vqd::gs_detach_draw_context(second);
    });
    t2.join();
    std::thread t1([first] {
        vqd::gs_attach_draw_context(first);
        probe(1, 2);
        vqd::gs_detach_draw_context(first);
    });
    t1.join();
    vqd::gs_flip();
    EXPECT_EQ(probe_log(), (std::vector<probe_run>{{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {0, 4, 0}}));
}

TEST_F(RenderFrames, AStateOnlyContextRecordsAndTerminatesNothing) {
    vqd::render_context* main = &vqd::g_render_contexts[0];
    uint8_t* cursor = main->cursor;
    vqd::render_context* c = vqd::gs_begin_draw_context(1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(main->cursor, cursor);
    EXPECT_EQ(c->context_kind, 1u);
    vqd::gs_attach_draw_context(c);
    EXPECT_FALSE(probe(0, 1));  // no packet area
    vqd::gs_detach_draw_context(c);
    EXPECT_EQ(main->cursor, cursor);
    EXPECT_EQ(vqd::gs_current_render_context(), main);
}

TEST_F(RenderFrames, WorkerContextsStopWhenTheDataBufferIsUsedUp) {
    uint32_t opened = 0;
    while (vqd::render_context* c = vqd::gs_begin_draw_context(0)) {
        vqd::gs_detach_draw_context(c);
        ++opened;
        ASSERT_LT(opened, 100u);
    }
    EXPECT_EQ(opened, 22u);  // 136 MiB hold 22 areas of 6 MiB
    EXPECT_EQ(vqd::g_render.open_draw_contexts.load(), 0u);
    vqd::gs_flip();
    render_test::wait_render_idle();
    vqd::render_context* again = vqd::gs_begin_draw_context(0);
    EXPECT_NE(again, nullptr);
    vqd::gs_detach_draw_context(again);
}

TEST_F(RenderFrames, ASixteenthOpenWaitsForAClose) {
    std::vector<vqd::render_context*> open;
    for (int i = 0; i < 15; ++i) open.push_back(vqd::gs_begin_draw_context(1));
    std::atomic<vqd::render_context*> got{nullptr};
    std::thread waiter([&got] { got.store(vqd::gs_begin_draw_context(1)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(got.load(), nullptr);
    vqd::gs_detach_draw_context(open[4]);
    waiter.join();
    EXPECT_EQ(got.load(), open[4]);
    open[4] = got.load();
    for (vqd::render_context* c : open) vqd::gs_detach_draw_context(c);
    EXPECT_EQ(vqd::g_render.open_draw_contexts.load(), 0u);
}

TEST_F(RenderFrames, ADeferredPassPlaysOnADeferredThreadAndLandsAtItsPacket) {
    plat::gpu::context* immediate = vqd::g_gs_context->device_context->immediate;
    immediate->reset_counters();
    probe(0, 1);
    vqd::gs_begin_deferred_pass();
    probe(0, 2);
    probe(0, 3);
    vqd::gs_end_deferred_pass();
    probe(0, 4);
    vqd::gs_flip();
    render_test::wait_render_idle();
    std::vector<probe_run> main_list, deferred;
    for (const probe_run& r : probe_log()) (r.slot == 0 ? main_list : deferred).push_back(r);
    EXPECT_EQ(main_list, (std::vector<probe_run>{{0, 1, 0}, {0, 4, 0}}));
    EXPECT_EQ(deferred, (std::vector<probe_run>{{0, 2, 1}, {0, 3, 1}}));
    EXPECT_EQ(immediate->counters().command_lists_executed, 1u);
}

// The list leaves the device with nothing bound: the immediate wrapper must apply all of its state again,
// and a list begun in an earlier frame is dropped without being played.
TEST_F(RenderFrames, ADeferredListPlaysOnlyInItsFrameAndLeavesTheImmediateStateToBeApplied) {
    vqd::gs_set_render_thread_enabled(0);
    vqd::cgs_device_context* w = vqd::g_gs_context->device_context;
    plat::gpu::context* immediate = w->immediate;
    immediate->reset_counters();

    vqd::gs_deferred_context_begin(0);
    vqd::gs_deferred_context_end(0);
    ++vqd::g_gs_context->frame_counter;  // the frame moves on before the list is played
    vqd::gs_execute_deferred_command_list(0);
    EXPECT_EQ(immediate->counters().command_lists_executed, 0u);
    EXPECT_EQ(vqd::g_render.deferred_contexts[0]->finished_list, nullptr);

    vqd::gs_deferred_context_begin(0);
    vqd::gs_deferred_context_end(0);
    w->dirty_draw = 0;  // everything applied
    w->dirty_compute = 0;
    vqd::gs_execute_deferred_command_list(0);
    EXPECT_EQ(immediate->counters().command_lists_executed, 1u);
    EXPECT_NE(w->dirty_draw & vqd::kDcDirtyRaster, 0u);
    EXPECT_NE(w->dirty_draw & vqd::kDcDirtyVertexShader, 0u);
    EXPECT_NE(w->dirty_compute, 0u);
}

// A packet that notes the effect time its executing object evaluates effects at.
std::atomic<float> g_seen_effect_time{-1.0f};
int32_t note_effect_time(vqd::cgs_device_context* dc, vqd::cpacket*) {
    g_seen_effect_time.store(dc->effect_time);
    return 0;
}
const vqd::gs_packet_class kEffectTimeClass = {"effect time probe", 24, 0, note_effect_time};

// A deferred list starts from the graphics context's current effect time (the shader time its frame was
// recorded at), and its object gives its pooled buffers, ring and bank back when the list is finished.
TEST_F(RenderFrames, ADeferredListEvaluatesEffectsAtTheCurrentTimeAndGivesItsPoolsBack) {
    const uint32_t kind = vqd::gs_packet_register_kind(&kEffectTimeClass);
    ASSERT_NE(kind, 0u);
    g_seen_effect_time.store(-1.0f);
    vqd::gs_reset_shader_time();
    vqd::gs_advance_shader_time(2.5f);
    vqd::gs_begin_deferred_pass();
    EXPECT_NE(vqd::gs_record_packet(kind), nullptr);
    vqd::gs_end_deferred_pass();
    vqd::gs_flip();
    render_test::wait_render_idle();
    EXPECT_EQ(g_seen_effect_time.load(), 2.5f);
    const vqd::cgs_device_context* deferred = vqd::g_render.deferred_contexts[0];
    EXPECT_EQ(deferred->cb_pool, nullptr);
    EXPECT_EQ(deferred->upload_ring, nullptr);
    EXPECT_EQ(deferred->constant_bank, nullptr);
    vqd::gs_reset_shader_time();
    vqd::gs_packet_unregister_kind(kind);
}

// A packet that applies a scrolling material (u speed 0.25) on the object that plays it and notes the u it
// got, by where it was played: the main list or a deferred list.
const vqd::cgs_uv_anim g_scroll = [] {
    vqd::cgs_uv_anim set{};
    set.reference_count = 1;
    set.desc.head = uint64_t{0x1} << 32;
    set.desc.layers[0][0] = 0.25f;
    return set;
}();
std::atomic<float> g_main_u{-1.0f}, g_deferred_u{-1.0f};
int32_t apply_scroll(vqd::cgs_device_context* dc, vqd::cpacket*) {
    vqd::gs_apply_uv_anim(&g_scroll, dc);
    float u = 0.0f;
    std::memcpy(&u, dc->effect_parameters, sizeof u);
    (dc == vqd::g_gs_context->device_context ? g_main_u : g_deferred_u).store(u);
    return 0;
}
const vqd::gs_packet_class kScrollClass = {"uv scroll probe", 24, 0, apply_scroll};

TEST_F(RenderFrames, AnimatedMaterialsMoveOnWithTheFramesShaderTime) {
    const uint32_t kind = vqd::gs_packet_register_kind(&kScrollClass);
    ASSERT_NE(kind, 0u);
    vqd::gs_reset_shader_time();
    struct Case {
        float step;  // shader time the frame step adds before recording
        float u;     // 0.25 u per unit, fractional part
    };
    const Case kCases[] = {{1.0f, 0.25f}, {2.0f, 0.75f}, {0.5f, 0.875f}, {0.5f, 0.0f}};
    for (const Case& c : kCases) {
        g_main_u.store(-1.0f);
        g_deferred_u.store(-1.0f);
        vqd::gs_advance_shader_time(c.step);
        EXPECT_NE(vqd::gs_record_packet(kind), nullptr);
        vqd::gs_begin_deferred_pass();
        EXPECT_NE(vqd::gs_record_packet(kind), nullptr);
        vqd::gs_end_deferred_pass();
        vqd::gs_flip();
        render_test::wait_render_idle();
        const float t = vqd::gs_shader_time();
        EXPECT_NEAR(g_main_u.load(), c.u, 1e-6f) << t;
        EXPECT_NEAR(g_deferred_u.load(), c.u, 1e-6f) << t;
    }
    vqd::gs_reset_shader_time();
    vqd::gs_packet_unregister_kind(kind);
}

TEST_F(RenderFrames, AFifthDeferredPassStaysInTheMainList) {
    vqd::gs_set_render_thread_enabled(0);
    for (uint32_t i = 0; i < 5; ++i) {
        vqd::gs_begin_deferred_pass();
        probe(0, i);
        vqd::gs_end_deferred_pass();
    }
    EXPECT_EQ(vqd::g_render.next_deferred_slot, 4u);
    vqd::gs_flip();
    const std::vector<probe_run> log = probe_log();
    ASSERT_EQ(log.size(), 5u);
    for (const probe_run& r : log) EXPECT_EQ(r.slot, r.number < 4 ? r.number + 1 : 0u) << r.number;
}

TEST_F(RenderFrames, AFrameWithoutDeferredPassesLeavesTheDeferredThreadsAsleep) {
    plat::gpu::context* immediate = vqd::g_gs_context->device_context->immediate;
    immediate->reset_counters();
    probe(0, 1);
    vqd::gs_flip();
    render_test::wait_render_idle();
    EXPECT_EQ(immediate->counters().command_lists_executed, 0u);
    for (const probe_run& r : probe_log()) EXPECT_EQ(r.slot, 0u);
}

TEST_F(RenderFrames, ImmediateExecutionRunsMainThreadPacketsAtOnce) {
    vqd::gs_set_immediate_execution(1);
    const uint8_t* head = vqd::gs_current_render_context()->list_head;
    probe(0, 1);
    vqd::gs_flush_immediate(0);
    EXPECT_EQ(probe_log(), (std::vector<probe_run>{{0, 1, 0}}));
    // The list that ran is the globals' current list; the next packets start a new one.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(vqd::g_render.current_list.load()), head);
    EXPECT_EQ(vqd::gs_current_render_context()->list_head, vqd::gs_current_render_context()->cursor);
    vqd::render_context* worker = vqd::gs_begin_draw_context(0);
    std::thread t([worker] {
        vqd::gs_attach_draw_context(worker);
        probe(1, 2);
        vqd::gs_flush_immediate(0);  // not the main thread's context: nothing runs
        vqd::gs_detach_draw_context(worker);
    });
    t.join();
    EXPECT_EQ(probe_log().size(), 1u);
    vqd::gs_set_immediate_execution(0);
    vqd::gs_flip();
    render_test::wait_render_idle();
    // Only what came after the immediate run is in the frame.
    EXPECT_EQ(probe_log(), (std::vector<probe_run>{{0, 1, 0}, {1, 2, 0}}));
}

// The main thread and three workers record one frame at once while other threads keep queueing
// releases through the hand-overs; every frame plays in recorded order, and every release runs once.
TEST_F(RenderFrames, AFrameRecordedOnFourThreadsPlaysInOrderWhileReleasesPourIn) {
    constexpr uint32_t kFrames = 12;
    constexpr uint32_t kWorkers = 3;
    constexpr uint32_t kPackets = 200;
    constexpr uint32_t kPushers = 2;
    constexpr uint32_t kPerPusher = 1500;
    std::atomic<bool> go{false};
    std::vector<std::thread> pushers;
    for (uint32_t p = 0; p < kPushers; ++p)
        pushers.emplace_back([p, &go] {
            while (!go.load()) std::this_thread::yield();
            for (uint32_t i = 0; i < kPerPusher; ++i)
                ASSERT_TRUE(vqd::render_release_queue_push(vqd::kRenderReleaseModel, &render_test::g_models[p * kPerPusher + i]));
        });
    go.store(true);
    for (uint32_t f = 0; f < kFrames; ++f) {
        probe(0, f * 10000);
        vqd::render_context* contexts[kWorkers];
        for (vqd::render_context*& c : contexts) c = vqd::gs_begin_draw_context(0);
        std::vector<std::thread> workers;
        for (uint32_t w = 0; w < kWorkers; ++w)
            workers.emplace_back([w, f, c = contexts[w]] {
                vqd::gs_attach_draw_context(c);
                for (uint32_t i = 0; i < kPackets; ++i) probe(w + 1, f * 10000 + i);
                vqd::gs_detach_draw_context(c);
            });
        for (uint32_t i = 1; i <= kPackets; ++i) probe(0, f * 10000 + i);  // the main thread records meanwhile
        for (std::thread& t : workers) t.join();
        vqd::gs_flip();
    }
    for (std::thread& t : pushers) t.join();
    vqd::gs_flip();  // hands over what the pushers queued last
    render_test::wait_render_idle();

    std::vector<probe_run> want;
    for (uint32_t f = 0; f < kFrames; ++f) {
        want.push_back({0, f * 10000, 0});
        for (uint32_t w = 0; w < kWorkers; ++w)
            for (uint32_t i = 0; i < kPackets; ++i) want.push_back({w + 1, f * 10000 + i, 0});
        for (uint32_t i = 1; i <= kPackets; ++i) want.push_back({0, f * 10000 + i, 0});
    }
    EXPECT_EQ(probe_log(), want);
    for (uint32_t i = 0; i < kPushers * kPerPusher; ++i) ASSERT_EQ(render_test::g_model_releases[i].load(), 1u) << i;
}

TEST(RenderStartUp, RenderModesChooseTheRenderSize) {
    struct Case {
        uint32_t mode;
        float held_w, held_h;
        uint32_t want_w, want_h;
    };
    constexpr Case kCases[] = {
        {1, 0, 0, 2560, 1440},      {2, 0, 0, 3840, 2160},     {3, 1280, 720, 7680, 4320},
        {4, 0, 0, 15360, 8640},     {0, 0, 0, 800, 600},       {0, 640, 480, 800, 600},
        {0, 1920.5f, 1080, 1920, 1080}, {7, 1024, 500, 1024, 600},
    };
    for (const Case& c : kCases) {
        uint32_t w = 0, h = 0;
        vqd::gs_render_mode_size(c.mode, c.held_w, c.held_h, &w, &h);
        EXPECT_EQ(w, c.want_w) << c.mode;
        EXPECT_EQ(h, c.want_h) << c.mode;
    }
}

class RenderModeThree : public render_test::RenderBackend {
    void configure(vqd::gs_render_start_record& r) override { r.render_mode = 3; }
};

TEST_F(RenderModeThree, GivesEightKWhateverTheWindow) {
    EXPECT_EQ(vqd::gs_render_size()[0], 7680.0f);
    EXPECT_EQ(vqd::gs_render_size()[1], 4320.0f);
    EXPECT_FLOAT_EQ(vqd::gs_render_size()[2], 1.0f / 7680.0f);
}

TEST(RenderStartUp, AFailedGraphicsStartLeavesNothingBehind) {
    plat::gpu::control().reset();
    ASSERT_EQ(vqd::handle_table_init(render_test::kHandles), 0u);
    plat::gpu::control().fail_device_creation(true);
    vqd::gs_config config = gs_test::small_config();
    const vqd::gs_render_start_record record{320, 240, 0, 0, 0, 0, 0, nullptr, 0};
    EXPECT_LT(vqd::gs_render_start(&record, &config), 0);
    EXPECT_FALSE(vqd::gs_render_started());
    EXPECT_EQ(vqd::g_render.frame_base, nullptr);
    EXPECT_EQ(vqd::g_render.allocator, nullptr);
    EXPECT_EQ(vqd::g_render.render_thread, vqd::kNullHandle);
    EXPECT_EQ(vqd::g_library_context->handle_free_count, render_test::kHandles);
    EXPECT_EQ(RenderFrameDoneEvent, vqd::kNullHandle);
    vqd::gs_flip();  // nothing to hand over: returns at once
    vqd::handle_table_release();
    plat::gpu::control().reset();
}

}  // namespace
