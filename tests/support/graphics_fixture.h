// A running graphics layer for tests of game code that creates and fills textures: the handle table, the
// render back-end started with the small test settings, and packets executed as they are recorded (no
// render thread), so uploads land in their textures at once. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_init.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_start.h"
#include "engine/gs/render_thread.h"
#include "engine/gs/texture.h"
#include "engine/system/handle.h"
#include "platform/gpu/control.h"
#include "platform/gpu/device.h"
#include "tests/engine/gs/gs_small_config.h"

namespace zelk_test {

class ScopedGraphics {
public:
    static constexpr uint32_t kHandles = 4096;
    // With ownHandleTable false the graphics layer uses the handle table a surrounding fixture (the file
    // system's, for one) already made, and leaves it to that fixture to release.
    explicit ScopedGraphics(bool ownHandleTable = true) {
        plat::gpu::control().reset();
        if (ownHandleTable) {
            if (vqd::handle_table_init(kHandles) != 0) {
                ADD_FAILURE() << "handle table";
                return;
            }
            handles_ = true;
        }
        config_ = gs_test::small_config();
        record_ = vqd::gs_render_start_record{320, 240, 0, 0, 0, 0, 0, nullptr, 0};
        if (vqd::gs_render_start(&record_, &config_) < 0) {
            ADD_FAILURE() << "graphics start";
            return;
        }
        started_ = true;
        vqd::gs_set_render_thread_enabled(0);
        vqd::gs_set_immediate_execution(1);
    }
    ~ScopedGraphics() {
        if (started_) vqd::gs_render_shutdown();  // which releases what is still queued first
        vqd::gs_set_immediate_execution(0);
        if (handles_) vqd::handle_table_release();
        plat::gpu::control().reset();
    }
    ScopedGraphics(const ScopedGraphics&) = delete;
    ScopedGraphics& operator=(const ScopedGraphics&) = delete;

    // A texel byte of level 0 of a texture (by texture id), read back through a staging copy once the
    // recorded packets have run; 0 when it cannot be read.
    static uint8_t TexelByte(int32_t id, uint32_t x, uint32_t y, uint32_t bytesPerTexel = 1) {
        vqd::gs_flush_immediate(1);  // what was recorded so far (uploads among it) executes first
        vqd::cgs_gpu_texture* gpu = id >= 0 ? vqd::cgs_texture_get_gpu(static_cast<uint32_t>(id) + 1) : nullptr;
        if (gpu == nullptr || gpu->resource == nullptr) return 0;
        plat::gpu::texture2d_desc d;
        static_cast<plat::gpu::texture2d*>(gpu->resource)->get_desc(&d);
        d.usage = plat::gpu::usage::staging;
        d.bind_flags = 0;
        d.cpu_access_flags = plat::gpu::cpu_access::read;
        plat::gpu::texture2d* staging = nullptr;
        if (vqd::g_gs_context->swap_chain.device->create_texture2d(&d, nullptr, &staging) < 0) return 0;
        plat::gpu::context* ctx = vqd::g_gs_context->swap_chain.immediate;
        ctx->copy_resource(staging, gpu->resource);
        plat::gpu::mapped_subresource m;
        uint8_t out = 0;
        if (ctx->map(staging, 0, plat::gpu::map_type::read, 0, &m) >= 0) {
            out = static_cast<const uint8_t*>(m.data)[size_t(y) * m.row_pitch + size_t(x) * bytesPerTexel];
            ctx->unmap(staging, 0);
        }
        staging->release();
        return out;
    }

private:
    vqd::gs_config config_;
    vqd::gs_render_start_record record_{};
    bool handles_ = false;
    bool started_ = false;
};

}  // namespace zelk_test
