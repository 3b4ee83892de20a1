// Shared set-up of the render-backend tests: the backend started on the headless device with the small
// graphics tables, a probe packet kind that logs where and on which execution slot it ran, and a
// counting model release for the release queue.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/gs/display_manager.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_frame_event.h"
#include "engine/gs/render_globals.h"
#include "engine/gs/render_start.h"
#include "engine/gs/render_thread.h"
#include "engine/system/event.h"
#include "engine/system/handle.h"
#include "platform/gpu/control.h"
#include "platform/os/event.h"
#include "tests/engine/gs/gs_small_config.h"

namespace render_test {

constexpr uint32_t kHandles = 512;

// A probe packet: (thread tag, number); the log keeps (tag, number, execution slot) in execution order.
struct probe_packet {
    vqd::cpacket header;
    uint32_t tag;
    uint32_t number;
    uint32_t fail;
    uint32_t pad;
};
static_assert(sizeof(probe_packet) == 40);

struct probe_run {
    uint32_t tag, number, slot;
    bool operator==(const probe_run&) const = default;
};

inline std::mutex g_probe_lock;
inline std::vector<probe_run> g_probe_log;

inline int32_t run_probe(vqd::cgs_device_context*, vqd::cpacket* p) {
    auto* probe = reinterpret_cast<probe_packet*>(p);
    std::lock_guard<std::mutex> g(g_probe_lock);
    g_probe_log.push_back({probe->tag, probe->number, vqd::gs_execution_slot()});
    return probe->fail != 0 ? -1 : 0;
}

inline const vqd::gs_packet_class kProbeClass = {"render probe", sizeof(probe_packet), 0, run_probe};

inline uint32_t probe_kind() {
    static const uint32_t kind = vqd::gs_packet_register_kind(&kProbeClass);
    return kind;
}

// Records a probe on the calling thread's context; false when it was refused.
inline bool probe(uint32_t tag, uint32_t number, bool fail = false) {
    auto* p = reinterpret_cast<probe_packet*>(vqd::gs_record_packet(probe_kind()));
    if (p == nullptr) return false;
    p->tag = tag;
    p->number = number;
    p->fail = fail ? 1 : 0;
    return true;
}

inline std::vector<probe_run> probe_log() {
    std::lock_guard<std::mutex> g(g_probe_lock);
    return g_probe_log;
}

// Models "released" through the render side: a count per fake model.
inline std::atomic<uint32_t> g_model_releases[4096];
inline uint8_t g_models[4096];
inline uint32_t count_model_release(void* model) {
    const auto i = static_cast<uint8_t*>(model) - g_models;
    if (i >= 0 && i < 4096) g_model_releases[i].fetch_add(1, std::memory_order_relaxed);
    return 0;
}

inline void wait_render_idle() {
    if (plat::os::Event* e = vqd::event_lookup(RenderFrameDoneEvent)) e->wait(plat::os::kInfinite);
}

class RenderBackend : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(probe_kind(), 0u);
        {
            std::lock_guard<std::mutex> g(g_probe_lock);
            g_probe_log.clear();
        }
        for (auto& c : g_model_releases) c.store(0);
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        ASSERT_EQ(vqd::handle_table_init(kHandles), 0u);
        config_ = gs_test::small_config();
        record_ = vqd::gs_render_start_record{320, 240, 0, 0, 0, 0, 0, nullptr, 0};
        configure(record_);
        // A start holds its render size for the next start: the size held before this test is put back.
        heldWidth_ = uint32_t(vqd::gs_render_size()[0]);
        heldHeight_ = uint32_t(vqd::gs_render_size()[1]);
        ASSERT_GE(vqd::gs_render_start(&record_, &config_), 0);
        previousModelRelease_ = vqd::gs_set_model_release(count_model_release);
    }
    virtual void configure(vqd::gs_render_start_record&) {}
    void TearDown() override {
        // The model library's own hook goes back: without it a later test's deferred model releases would never
        // reach the library and its models would outlive the graphics pool.
        vqd::gs_set_model_release(previousModelRelease_);
        vqd::gs_render_shutdown();
        vqd::gs_set_render_size(heldWidth_, heldHeight_);
        vqd::gs_set_immediate_execution(0);
        // Every thread, event and semaphore of the backend has gone.
        EXPECT_EQ(vqd::g_library_context->handle_free_count, kHandles);
        vqd::handle_table_release();
        plat::gpu::control().reset();
    }
    vqd::gs_config config_;
    vqd::gs_render_start_record record_{};
    uint32_t heldWidth_ = 0, heldHeight_ = 0;
    vqd::gs_model_release_function previousModelRelease_ = nullptr;
};

}  // namespace render_test
