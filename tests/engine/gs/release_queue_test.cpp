/*
 * Checks that releases of graphics objects can be put off until the frame has ended, and what else
 * the frame end does: collect timers, draw debug text, present and reset the wrapper. With the
 * release thread running, a release call writes an entry to a ring and returns 1; a frame end or a
 * kick hands the new entries over as one batch, and a flush waits until the thread has worked
 * through them. Without the thread, with deferral switched off or with a full ring, the object is
 * released inside the call. The frame end tests use the plain graphics fixture, which runs without
 * the thread.
 */
#include "engine/gs/release_queue.h"

#include <gtest/gtest.h>
#include "engine/gs/ib_upload.h"

#include <string>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "engine/gs/cgs_device_context.h"
#include "engine/gs/debug_font.h"
#include "engine/gs/device_create.h"
#include "engine/gs/draw_context.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_target.h"
#include "engine/gs/target_bind.h"
#include "engine/gs/texture.h"
#include "engine/system/lock_word.h"
#include "gs_fixture.h"
#include "platform/gpu/device.h"
#include "platform/gpu/display.h"
#include "platform/gpu/gpu_internal.h"
#include "platform/gpu/control.h"

namespace {

using gs_test::Graphics;
using vqd::g_gs_context;

// The four bytes are one RGBA texel. A fresh unique key goes into each call, because the tests
// count on each id being a texture of its own.
uint32_t make_texture() {
    static const uint8_t px[4] = {1, 2, 3, 4};
    return vqd::cgs_texture_create(2, 1, 1, 0, 1, vqd::kFormatR8G8B8A8, 2049, vqd::cgs_texture_unique_key(), 0, px,
                                   nullptr);
}

using ReleaseQueue = Graphics;

TEST_F(ReleaseQueue, WithoutTheThreadEveryReleaseIsImmediate) {
    // False tells the caller to do the release itself. The address of config_ merely serves as
    // some object pointer.
    EXPECT_FALSE(vqd::gs_defer_release(vqd::kGsReleaseBuffer, &config_));
    const uint32_t id = make_texture();
    EXPECT_EQ(vqd::cgs_texture_release(id), 0);
    EXPECT_EQ(vqd::cgs_texture_get(id), nullptr);
    // A query releases its device queries and its holder at once.
    const int64_t objects = plat::gpu::control().live_objects();
    vqd::occlusion_query_holder* query = vqd::gs_create_occlusion_query();
    ASSERT_NE(query, nullptr);
    // The count must have risen here, or the equal count after the release would prove nothing.
    ASSERT_GT(plat::gpu::control().live_objects(), objects);
    EXPECT_EQ(vqd::cgs_query_release(query), 0u);
    EXPECT_EQ(plat::gpu::control().live_objects(), objects);
}

class DeferredRelease : public Graphics {
protected:
    void configure(vqd::gs_config& c) override {
        c.deferred_release_thread = 1;
        c.texture_capacity = 2048;  // room for every texture still waiting for its frame end
    }
    void SetUp() override {
        Graphics::SetUp();
        // Without the thread releases would be immediate and the tests below would not exercise
        // deferral. A failed assertion in SetUp also keeps the test body from running.
        ASSERT_NE(g_gs_context->release.thread, 0u);
    }
};

TEST_F(DeferredRelease, TextureIsDestroyedOnlyAfterTheFrameEnd) {
    const uint32_t id = make_texture();
    EXPECT_EQ(vqd::cgs_texture_release(id), 1);  // deferred
    EXPECT_NE(vqd::cgs_texture_get(id), nullptr);
    vqd::gs_frame_end();
    // The thread works on its own time, so the lookup below would race with it unless the flush
    // waited first.
    vqd::gs_deferred_release_flush();
    EXPECT_EQ(vqd::cgs_texture_get(id), nullptr);
}

TEST_F(DeferredRelease, SwitchedOffReleasesAtOnce) {
    // Switched off, the main thread releases at once as well.
    vqd::gs_deferred_release_enable(false);
    const uint32_t id = make_texture();
    EXPECT_EQ(vqd::cgs_texture_release(id), 0);
    vqd::gs_deferred_release_enable(true);
    EXPECT_TRUE(vqd::gs_defer_release(vqd::kGsReleaseModel, &config_));
    // Hands the entry over without presenting a frame; the flush then leaves nothing pending for
    // the teardown.
    vqd::gs_deferred_release_kick();
    vqd::gs_deferred_release_flush();
}

TEST_F(DeferredRelease, StopReleasesEverythingPending) {
    std::vector<uint32_t> ids;
    for (int i = 0; i < 150; ++i) ids.push_back(make_texture());
    for (uint32_t id : ids) EXPECT_EQ(vqd::cgs_texture_release(id), 1);
    // Together with the 150 textures this makes 1000 entries. No frame has ended and nothing was
    // kicked, so the stop itself has to release them all, and released_position advances by one
    // for each entry.
    for (int i = 0; i < 850; ++i) vqd::gs_defer_release(vqd::kGsReleaseMotion, &config_);
    vqd::gs_deferred_release_stop();
    EXPECT_EQ(g_gs_context->release.thread, 0u);
    EXPECT_EQ(g_gs_context->release.released_position, 1000u);
    for (uint32_t id : ids) EXPECT_EQ(vqd::cgs_texture_get(id), nullptr);
}

TEST_F(DeferredRelease, KickWithNothingNewQueuesNoBatch) {
    const uint32_t slot = g_gs_context->release.write_slot;
    vqd::gs_deferred_release_kick();
    // An empty batch would use up one of the few batch slots, and a kick has to wait when those
    // run out.
    EXPECT_EQ(g_gs_context->release.queued, 0u);
    EXPECT_EQ(g_gs_context->release.write_slot, slot);
}

TEST_F(DeferredRelease, FullRingMakesTheCallerReleaseAtOnce) {
    // Pretend that a whole ring of entries is outstanding.
    vqd::gs_release_state& r = g_gs_context->release;
    const uint32_t id = make_texture();
    std::atomic_ref<uint32_t>(r.write_position).store(r.released_position + vqd::kGsReleaseRingSize);
    // Marks the invented entries as handed over already, so that a kick finds nothing new and the
    // thread is not sent to entries that were never written.
    r.handed_over = r.write_position;
    EXPECT_FALSE(vqd::gs_defer_release(vqd::kGsReleaseModel, &config_));
    EXPECT_EQ(vqd::cgs_texture_release(id), 0);  // released here instead of overwriting an entry
    EXPECT_EQ(vqd::cgs_texture_get(id), nullptr);
    // Brings the outstanding count back to zero, as no release will ever arrive for the invented
    // entries.
    std::atomic_ref<uint32_t>(r.released_position).store(r.write_position);
}

TEST_F(DeferredRelease, ManyThreadsReleaseWhileFramesEnd) {
    auto live = [] {
        uint32_t n = 0;
        // Walks the ids up to the texture capacity set in configure; each texture found adds 1.
        for (uint32_t id = 1; id <= 2048; ++id) n += vqd::cgs_texture_get(id) != nullptr;
        return n;
    };
    const uint32_t before = live();
    // That is 1200 textures and 2400 releases. The capacity of 2048 leaves room for them even if
    // the thread frees none before the workers finish.
    constexpr int kThreads = 4, kEach = 300;
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                const uint32_t id = make_texture();
                ASSERT_NE(id, 0u);
                // Creation gives one reference and this a second, so the same id is queued twice:
                // the first release may only lower the count, and the second destroys the texture.
                vqd::cgs_texture_add_ref(id);
                vqd::cgs_texture_release(id);
                vqd::cgs_texture_release(id);
            }
            done.fetch_add(1);
        });
    while (done.load() < kThreads) vqd::gs_frame_end();
    for (auto& th : threads) th.join();
    // Entries queued after the loop's last frame end are still waiting. The workers have been
    // joined, so this frame end hands over the rest.
    vqd::gs_frame_end();
    vqd::gs_deferred_release_flush();
    EXPECT_EQ(live(), before);
}

TEST_F(DeferredRelease, TextureIdZeroIsNothingToReleaseAndAZeroEntryNeverStallsTheThread) {
    EXPECT_EQ(vqd::cgs_texture_release(0), 0);
    EXPECT_EQ(vqd::cgs_texture_release(0x10000), 0);  // slot bits 0: no texture either
    // An entry whose word is 0 (kind 0, value 0) is released like any other: flush and stop return.
    vqd::gs_defer_release_id(vqd::kGsReleaseTexture, 0);
    // A real texture queued behind the zero entry shows that the thread gets past it.
    const uint32_t id = make_texture();
    EXPECT_EQ(vqd::cgs_texture_release(id), 1);
    vqd::gs_frame_end();
    vqd::gs_deferred_release_flush();
    EXPECT_EQ(vqd::cgs_texture_get(id), nullptr);
    vqd::gs_release_state& r = g_gs_context->release;
    EXPECT_EQ(r.released_position, r.write_position);
}

// Atomic because the release thread adds to it while the test thread reads it.
std::atomic<int> g_models_released{0};
// Runs twice for a model. The caller's run queues the model and returns 1; on the release thread
// gs_defer_release declines, so the second run falls through and counts the release.
uint32_t counting_model_release(void* model) {
    if (vqd::gs_defer_release(vqd::kGsReleaseModel, model)) return 1;
    g_models_released.fetch_add(1);
    return 0;
}

// A released object with a second reference: the release shows as its count going from 2 to 1.
template <typename T>
void expect_deferred_then_released(T* object, uint32_t (*release)(T*), const char* what) {
    ASSERT_NE(object, nullptr) << what;
    // Two references keep the object alive after the deferred release, so that the caller can
    // still read its count.
    object->reference_count = 2;
    EXPECT_EQ(release(object), 1u) << what;  // deferred
    // The unchanged count shows that the release is still waiting. The cast lets one comparison
    // serve counters of different integer types.
    EXPECT_EQ(uint32_t(object->reference_count), 2u) << what;
}

std::atomic<bool> g_release_gate_open{true};
std::atomic<int> g_gated_models_released{0};
// Queues from other threads; on the release thread it holds the batch until the gate opens.
uint32_t gated_model_release(void* model) {
    if (vqd::gs_defer_release(vqd::kGsReleaseModel, model)) return 1;
    while (!g_release_gate_open.load()) std::this_thread::yield();
    g_gated_models_released.fetch_add(1);
    return 0;
}

TEST_F(DeferredRelease, AKickWaitsWhileSixteenBatchesAreQueued) {
    using namespace std::chrono_literals;
    vqd::gs_release_state& r = g_gs_context->release;
    // Closed before the function is installed, so the first model to reach the release thread is
    // held.
    g_release_gate_open = false;
    g_gated_models_released = 0;
    const vqd::gs_model_release_function previous = vqd::gs_set_model_release(gated_model_release);
    struct PutBack {
        vqd::gs_model_release_function f;
        // Runs on a failed assertion too. The gate opens first: with it closed the release thread
        // would spin in gated_model_release for good and the teardown could not stop it.
        ~PutBack() {
            g_release_gate_open = true;
            vqd::gs_set_model_release(f);
        }
    } putBack{previous};
    // One model is held at the gate, sixteen fill the batch ring and the last belongs to the kick
    // that has to wait. Only their addresses are used.
    int models[18] = {};
    // The thread takes the first batch and is held inside it.
    EXPECT_EQ(vqd::cgs_model_release(&models[0]), 1u);
    vqd::gs_deferred_release_kick();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // The first batch must have left the ring before more are queued. Otherwise it would still
    // hold a slot, and the sixteenth kick in the loop below would block the test's own thread. The
    // deadline turns a hang into a failure.
    while (std::atomic_ref<uint32_t>(r.under_release).load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_NE(std::atomic_ref<uint32_t>(r.under_release).load(), 0u);
    // Sixteen more frames queue a batch each: every slot of the batch ring holds one not yet taken.
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(vqd::cgs_model_release(&models[i]), 1u);
        vqd::gs_deferred_release_kick();
    }
    ASSERT_EQ(r.queued, 16u);
    // last_index is the index of the final slot, hence the + 1. The copy is compared later to show
    // that the waiting kick overwrote no batch.
    std::vector<uint64_t> slots(r.batch_slots, r.batch_slots + r.last_index + 1);
    // The next frame's kick has nowhere to put its batch: it waits for the thread.
    EXPECT_EQ(vqd::cgs_model_release(&models[17]), 1u);
    // Runs on another thread because the call is meant to block. No assertion that returns may
    // stand between here and the opening of the gate: the future waits in its destructor, which
    // runs before putBack's and so would wait for a gate still closed.
    std::future<void> kick = std::async(std::launch::async, [] { vqd::gs_deferred_release_kick(); });
    EXPECT_EQ(kick.wait_for(200ms), std::future_status::timeout);
    // The kick is active on another thread now, so the count and the slots are read together under
    // the lock that guards them.
    vqd::spin_lock(&r.batch_lock);
    const uint32_t queued = r.queued;
    const std::vector<uint64_t> after(r.batch_slots, r.batch_slots + r.last_index + 1);
    vqd::spin_unlock(&r.batch_lock);
    EXPECT_EQ(queued, 16u);
    EXPECT_EQ(after, slots);
    // The thread can now finish its batch and take the next, which frees a slot for the waiting
    // kick.
    g_release_gate_open = true;
    ASSERT_EQ(kick.wait_for(5s), std::future_status::ready);
    vqd::gs_deferred_release_flush();
    EXPECT_EQ(g_gated_models_released.load(), 18);  // no batch was lost
    EXPECT_EQ(r.released_position, r.write_position);
}

TEST_F(DeferredRelease, EveryKindWaitsForTheFrameEndAndIsReleasedByItsOwnOperation) {
    // Fails the build if these two kinds change their numbers or trade places.
    static_assert(vqd::kGsReleaseReadWriteBuffer == 4 && vqd::kGsReleaseConstantBuffer == 5);
    const uint32_t texture = make_texture();
    EXPECT_EQ(vqd::cgs_texture_release(texture), 1);
    g_models_released.store(0);
    const vqd::gs_model_release_function previousRelease = vqd::gs_set_model_release(counting_model_release);
    int model = 0;
    EXPECT_EQ(vqd::cgs_model_release(&model), 1u);
    const uint8_t bytes[64] = {};
    auto* vertices = vqd::cgs_vertex_buffer_create(0, 64, vqd::kGsKindDynamicVertex, 0, nullptr);
    auto* indices = vqd::cgs_index_buffer_create(32, vqd::kGsKindDynamicIndex, 0, nullptr);
    auto* rw = vqd::cgs_rw_buffer_create(4, 16, vqd::kGsRwStructured, 0, nullptr);
    auto* constants = vqd::cgs_constant_buffer_create(64, vqd::kGsKindConstant, 0, nullptr);
    // An immutable buffer has to get its contents at creation, so it is the one that passes bytes;
    // the other four pass null.
    auto* plain = vqd::cgs_buffer_create(16, vqd::kGsBufferImmutableConstant, 4, bytes);
    expect_deferred_then_released(vertices, vqd::cgs_vertex_buffer_release, "vertex buffer");
    expect_deferred_then_released(indices, vqd::cgs_index_buffer_release, "index buffer");
    expect_deferred_then_released(rw, vqd::cgs_rw_buffer_release, "read-write buffer");
    expect_deferred_then_released(constants, vqd::cgs_constant_buffer_release, "constant buffer");
    expect_deferred_then_released(plain, vqd::cgs_buffer_release, "buffer");
    // Kinds whose objects belong to other libraries: the release is queued all the same.
    int other = 0;
    for (auto release : {vqd::cgs_motion_release, vqd::cgs_gmt_resource_release, vqd::cgs_motion_bind_release})
        EXPECT_EQ(release(&other), 1u);
    // Taken while the texture is still alive, which matters for the comparison after the frame
    // end.
    const int64_t objectsBeforeQuery = plat::gpu::control().live_objects();
    vqd::occlusion_query_holder* query = vqd::gs_create_occlusion_query();
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(vqd::cgs_query_release(query), 1u);
    EXPECT_GT(plat::gpu::control().live_objects(), objectsBeforeQuery);
    EXPECT_NE(vqd::cgs_texture_get(texture), nullptr);
    EXPECT_EQ(g_models_released.load(), 0);

    vqd::gs_frame_end();
    vqd::gs_deferred_release_flush();
    EXPECT_EQ(vqd::cgs_texture_get(texture), nullptr);
    // Less or equal, because the texture released in the same batch was part of the earlier count
    // and may lower it further.
    EXPECT_LE(plat::gpu::control().live_objects(), objectsBeforeQuery) << "the query's device queries";
    EXPECT_EQ(g_models_released.load(), 1);
    // Each buffer started with two references and was released once, so one is left.
    EXPECT_EQ(vertices->reference_count, 1u);
    EXPECT_EQ(indices->reference_count, 1u);
    EXPECT_EQ(rw->reference_count, 1u);
    EXPECT_EQ(constants->reference_count, 1u);
    EXPECT_EQ(plain->reference_count, 1);
    const vqd::gs_release_state& r = g_gs_context->release;
    EXPECT_EQ(r.released_position, r.write_position);

    // The last references go at once while deferral is off.
    vqd::gs_deferred_release_enable(false);
    vqd::gs_set_model_release(nullptr);
    struct PutBack {
        vqd::gs_model_release_function f;
        ~PutBack() { vqd::gs_set_model_release(f); }
    } putBack{previousRelease};
    EXPECT_EQ(vqd::cgs_vertex_buffer_release(vertices), 0u);
    EXPECT_EQ(vqd::cgs_index_buffer_release(indices), 0u);
    EXPECT_EQ(vqd::cgs_rw_buffer_release(rw), 0u);
    EXPECT_EQ(vqd::cgs_constant_buffer_release(constants), 0u);
    EXPECT_EQ(vqd::cgs_buffer_release(plain), 0u);
    vqd::gs_deferred_release_enable(true);
}

using FrameEnd = Graphics;

TEST_F(FrameEnd, RegisteredGpuTimersCollectTheirFinishedQueries) {
    vqd::cgs_gpu_timer timer{};
    ASSERT_EQ(vqd::gs_create_timestamp_pool(&timer.ring, vqd::kGsGpuTimerQueries), 0);
    constexpr uint64_t kUnread = 0xDEADBEEFDEADBEEFull;
    // A recognisable value in each result shows which ones the frame end wrote.
    for (uint64_t& r : timer.results) r = kUnread;
    plat::gpu::context* immediate = g_gs_context->swap_chain.immediate;
    // Query 2 ended, query 5 begun and not ended, the others never used.
    vqd::gs_query_end(&timer.ring, immediate, 2);
    // Set by hand, without asking the device for anything: a timestamp has no begin of its own.
    timer.ring.entries[5].state = vqd::kGsQueryBegun;
    // The context keeps a pointer to this local array, so the timer must be unregistered before
    // the test returns.
    void* list[1] = {&timer};
    g_gs_context->gpu_timers = list;
    g_gs_context->gpu_timer_count = 1;
    vqd::gs_frame_end();
    g_gs_context->gpu_timer_count = 0;
    g_gs_context->gpu_timers = nullptr;
    EXPECT_EQ(timer.polls, 1u);
    EXPECT_EQ(timer.ring.entries[2].state, vqd::kGsQueryRead) << "the ended query is collected";
    EXPECT_EQ(timer.ring.entries[5].state, vqd::kGsQueryBegun) << "a query in flight is left alone";
    // Compares two truths: a result has changed exactly when its index is 2. For query 5 both
    // sides are false.
    for (uint32_t i = 0; i < vqd::kGsGpuTimerQueries; ++i) EXPECT_EQ(timer.results[i] != kUnread, i == 2) << i;
    vqd::gs_destroy_query_pool(&timer.ring);
}

TEST_F(FrameEnd, PresentsAndCountsFrames) {
    const uint32_t frame = g_gs_context->frame_counter;
    const uint64_t presents = g_gs_context->swap_chain.chain->present_count();
    vqd::gs_frame_end();
    // Measured against the values from before the call: one frame end counts one frame and makes
    // one present.
    EXPECT_EQ(g_gs_context->frame_counter, frame + 1);
    EXPECT_EQ(g_gs_context->swap_chain.chain->present_count(), presents + 1);
    EXPECT_NE(g_gs_context->present_time, 0);
    EXPECT_EQ(g_gs_context->device_context->target_count, 0u);  // the wrapper is reset after the frame
}

TEST_F(FrameEnd, QueuedDebugTextIsDrawnOnTheBackBuffer) {
    vqd::cgs_device_context* w = g_gs_context->device_context;
    plat::gpu::context* immediate = g_gs_context->swap_chain.immediate;
    const vqd::cgs_device* device = vqd::gs_device_of(g_gs_context);
    ASSERT_NE(device, nullptr);
    const uint32_t font = g_gs_context->debug_text.font_texture;
    ASSERT_NE(font, 0u);
    // The present clears the device's state: what was bound shows in the context's target record.
    const vqd::gs_target_record* record = vqd::gs_target_record_of(immediate);
    ASSERT_NE(record, nullptr);
    for (const bool back_buffer_first : {false, true}) {
        // Something else is bound on the device, and the wrapper has bound nothing or the back buffer.
        vqd::cgs_render_target other{};
        ASSERT_EQ(vqd::cgs_render_target::create_2d(&other, 16, 16, 0x8110ED57, 0, 0x2800, 0), 0);
        if (back_buffer_first) {
            const int32_t back_buffer = 0;
            w->set_render_targets(&back_buffer, 1, -1);
        }
        // Goes straight to the context, past the wrapper. In the second pass the wrapper therefore
        // still takes the back buffer as bound although the device has another target, and that is
        // how the test sees whether the text binds it again.
        vqd::gs_set_target(immediate, &other, nullptr, nullptr, 0, 0);
        // Empties the slot, so that the font found there afterwards must come from the text.
        w->bind_ps_texture(0, 0);
        ASSERT_TRUE(vqd::gs_debug_text_append(4, 4, {8.0f, 0xFFFFFFFF, 0}, "ab\ncd"));
        const size_t errors = plat::gpu::control().error_count();
        immediate->enable_call_log(true);
        vqd::gs_frame_end();
        // Target binds of one colour target made before the text sets its shaders.
        size_t binds = 0;
        bool text = false;
        // Stops at the first shader set, so target binds made later in the frame end are not
        // counted. Argument 0 is the number of colour targets.
        for (size_t i = 0; i < immediate->call_log_size() && !text; ++i) {
            const std::string name = immediate->call_log_entry(i);
            text = name == "set_shader";
            if (name == "om_set_render_targets" && immediate->call_log_arg(i, 0) == 1) ++binds;
        }
        // The text's constants go up with its draw: the vertex stage's per-draw block (register 9).
        bool constants = false;
        for (size_t i = 0; i < immediate->call_log_size() && !constants; ++i)
            constants = std::string(immediate->call_log_entry(i)) == "set_constant_buffers" &&
                        immediate->call_log_arg(i, 0) == uint32_t(plat::gpu::shader_stage::vertex) &&
                        immediate->call_log_arg(i, 1) == 9;
        immediate->enable_call_log(false);
        EXPECT_TRUE(text);
        EXPECT_TRUE(constants) << back_buffer_first;
        EXPECT_EQ(binds, back_buffer_first ? 0u : 1u);
        // The text went through the wrapper with the font on pixel slot 0, and the queue is empty.
        EXPECT_EQ(w->pass.ps_texture0, font) << back_buffer_first;
        EXPECT_EQ(g_gs_context->debug_text.record_count, 0u);
        EXPECT_EQ(plat::gpu::control().error_count(), errors);
        if (back_buffer_first) {
            // Bound already: not bound again (only the text's viewport is set).
            EXPECT_EQ(record->colour[0], other.view);
        } else {
            // The back buffer is bound alone for the text (the frame end unbinds it again afterwards).
            EXPECT_EQ(record->colour[0], device->back_buffer_view);
            EXPECT_EQ(record->depth, nullptr);
        }
        EXPECT_EQ(w->target_count, 0u);  // reset after the frame
        vqd::cgs_render_target::release_resources(&other);
    }
}

// The text's viewport is the render size, at least 800 x 600, whether the display was bound already or
// not and whatever the back buffer's size.
TEST_F(FrameEnd, DebugTextIsDrawnInARenderSizedViewport) {
    // Width and height are raised separately: 1000 x 500 becomes 1000 x 600, and 700 x 900 becomes
    // 800 x 900.
    struct Case {
        uint32_t render_w, render_h;
        bool display_bound;
        uint32_t want_w, want_h;
    };
    constexpr Case kCases[] = {
        {1920, 1080, false, 1920, 1080},
        {640, 480, false, 800, 600},
        {1000, 500, true, 1000, 600},
        {700, 900, true, 800, 900},
    };
    vqd::cgs_device_context* w = g_gs_context->device_context;
    plat::gpu::context* immediate = g_gs_context->swap_chain.immediate;
    const float saved[2] = {vqd::gs_render_size()[0], vqd::gs_render_size()[1]};
    for (const Case& c : kCases) {
        vqd::gs_set_render_size(c.render_w, c.render_h);
        if (c.display_bound) {
            const int32_t back_buffer = 0;
            w->set_render_targets(&back_buffer, 1, -1);
        }
        ASSERT_TRUE(vqd::gs_debug_text_append(4, 4, {8.0f, 0xFFFFFFFF, 0}, "fps"));
        immediate->enable_call_log(true);
        vqd::gs_frame_end();
        // The viewport in force at the text's first draw.
        uint32_t vw = 0, vh = 0;
        bool drawn = false;
        // Keeps the latest viewport and stops at the first draw, so viewports set after the text
        // do not count.
        for (size_t i = 0; i < immediate->call_log_size() && !drawn; ++i) {
            const std::string name = immediate->call_log_entry(i);
            if (name == "rs_set_viewports") {
                vw = immediate->call_log_arg(i, 1);
                vh = immediate->call_log_arg(i, 2);
            }
            // True for a name that starts with draw, whichever draw call the text uses.
            drawn = name.rfind("draw", 0) == 0;
        }
        immediate->enable_call_log(false);
        EXPECT_TRUE(drawn) << c.render_w << "x" << c.render_h;
        EXPECT_EQ(vw, c.want_w) << c.render_w << "x" << c.render_h;
        EXPECT_EQ(vh, c.want_h) << c.render_w << "x" << c.render_h;
    }
    vqd::gs_set_render_size(uint32_t(saved[0]), uint32_t(saved[1]));
}

TEST_F(FrameEnd, AnEmptyTextQueueLeavesTheBoundTargetAlone) {
    plat::gpu::context* immediate = g_gs_context->swap_chain.immediate;
    const vqd::gs_target_record* record = vqd::gs_target_record_of(immediate);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(g_gs_context->debug_text.record_count, 0u);
    // With text enabled, the empty queue is the only reason left for drawing nothing.
    ASSERT_NE(g_gs_context->debug_text.enabled, 0u);
    vqd::cgs_render_target other{};
    ASSERT_EQ(vqd::cgs_render_target::create_2d(&other, 16, 16, 0x8110ED57, 0, 0x2800, 0), 0);
    vqd::gs_set_target(immediate, &other, nullptr, nullptr, 0, 0);
    const uint64_t draws = immediate->counters().draws;
    vqd::gs_frame_end();
    EXPECT_EQ(record->colour[0], other.view);  // no back buffer bound for text that is not there
    EXPECT_EQ(immediate->counters().draws, draws);
    vqd::cgs_render_target::release_resources(&other);
}

TEST_F(FrameEnd, SyncIntervalAndResize) {
    vqd::gs_set_sync_interval(1);  // a known start: the render thread's tests leave the context's value behind
    // The setter returns the former value and limits the new one: 7 is stored as 4, which the next
    // call hands back.
    EXPECT_EQ(vqd::gs_set_sync_interval(7), 1u);
    EXPECT_EQ(g_gs_context->sync_interval, 4u);
    EXPECT_EQ(vqd::gs_set_sync_interval(0), 4u);

    // A result of 1 means that size and flags match what is there already; 0 means that the
    // buffers were resized.
    EXPECT_EQ(vqd::gs_resize_back_buffers(320, 240, g_gs_context->back_buffer_format_flags), 1);  // unchanged
    EXPECT_EQ(vqd::gs_resize_back_buffers(640, 360, 0), 0);
    EXPECT_EQ(g_gs_context->back_buffer_width, 640u);
    EXPECT_EQ(g_gs_context->back_buffer_height, 360u);
    EXPECT_EQ(vqd::gs_resize_back_buffers(1, 1, 0), 0);
    EXPECT_EQ(vqd::gs_resize_back_buffers(0, 0, 0), 1);  // sizes below 1 become 1: nothing changes
}

TEST_F(FrameEnd, DeferredCommandListPlaysOnlyInItsFrame) {
    plat::gpu::context* deferred = nullptr;
    ASSERT_GE(g_gs_context->swap_chain.device->create_deferred_context(0, &deferred), 0);
    plat::gpu::command_list* list = nullptr;
    ASSERT_GE(deferred->finish_command_list(false, &list), 0);
    // Stamped one frame back. The list is empty, but playing it still raises the executed count.
    vqd::cgs_deferred_context wrapper{list, g_gs_context->frame_counter - 1};
    const uint64_t before = g_gs_context->swap_chain.immediate->counters().command_lists_executed;
    vqd::cgs_deferred_context::execute(&wrapper);
    EXPECT_EQ(wrapper.command_list, list);  // recorded in an earlier frame: not played
    wrapper.recorded_frame = g_gs_context->frame_counter;
    vqd::cgs_deferred_context::execute(&wrapper);
    // Playing takes the list out of the wrapper, so the test has only the deferred context left to
    // release.
    EXPECT_EQ(wrapper.command_list, nullptr);
    EXPECT_EQ(g_gs_context->swap_chain.immediate->counters().command_lists_executed, before + 1);
    deferred->release();
}

TEST_F(FrameEnd, DeviceContextWrapperFromTheAllocator) {
    vqd::cgs_device_context* w = vqd::gs_create_device_context(5, 6);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 64, 0u);
    EXPECT_EQ(w->arguments[0], 5u);
    EXPECT_EQ(w->arguments[1], 6u);
    // Between lists the wrapper has no device context; a list records on a deferred context of its own,
    // and the finished list waits in its holder for the immediate context to play it.
    EXPECT_EQ(w->immediate, nullptr);
    w->begin_deferred();
    ASSERT_NE(w->immediate, nullptr);
    EXPECT_NE(w->immediate, g_gs_context->swap_chain.immediate);
    // This stamp ties the recording to the current frame.
    EXPECT_EQ(w->frame_stamp, g_gs_context->frame_counter);
    w->end_deferred();
    EXPECT_EQ(w->immediate, nullptr);
    // Taking the list hands its reference to the caller, who must release it; a second take finds
    // nothing.
    plat::gpu::command_list* list = vqd::gs_take_deferred_command_list(w);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(vqd::gs_take_deferred_command_list(w), nullptr);
    list->release();
    // Cleared first, so that bit 0 can only have been set by the key reset.
    w->dirty_draw = 0;
    vqd::cgs_device_context::reset_rasterizer_key(w);
    EXPECT_EQ(w->raster_key, 159u);
    EXPECT_EQ(w->dirty_draw & 1, 1u);
    vqd::gs_delete_device_context(w);
}

}  // namespace
