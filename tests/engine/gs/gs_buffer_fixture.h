// Helpers of the buffer and draw tests: reading back what a GPU buffer holds through a staging copy.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/gs/gs_context.h"
#include "platform/gpu/device.h"

namespace gs_test {

// The bytes of a buffer, copied into a staging buffer on the immediate context and read back.
inline std::vector<uint8_t> read_buffer(plat::gpu::buffer* source) {
    namespace gpu = plat::gpu;
    gpu::buffer_desc d;
    source->get_desc(&d);
    gpu::buffer_desc s;
    s.byte_width = d.byte_width;
    s.usage = gpu::usage::staging;
    s.cpu_access_flags = gpu::cpu_access::read;
    gpu::buffer* staging = nullptr;
    gpu::device* dev = vqd::g_gs_context->swap_chain.device;
    if (gpu::failed(dev->create_buffer(&s, nullptr, &staging))) return {};
    gpu::context* ctx = vqd::g_gs_context->swap_chain.immediate;
    ctx->copy_resource(staging, source);
    gpu::mapped_subresource m;
    std::vector<uint8_t> out;
    if (gpu::succeeded(ctx->map(staging, 0, gpu::map_type::read, 0, &m))) {
        out.assign(static_cast<uint8_t*>(m.data), static_cast<uint8_t*>(m.data) + d.byte_width);
        ctx->unmap(staging, 0);
    }
    staging->release();
    return out;
}

}  // namespace gs_test
