// A fresh control side and a device with its immediate context for each test.
#pragma once

#include <gtest/gtest.h>

#include "platform/gpu/control.h"
#include "platform/gpu/device.h"

namespace zelk_test {

// Base for tests that need a device. Derived tests use dev and ctx directly and release whatever
// else they create, including the results of the two Make helpers.
class GpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::gpu::control().reset();
        plat::gpu::control().set_break_on_error(false);
        // Taken before the device is created, so dev and ctx count as leaks too unless TearDown
        // brings them back.
        objects = plat::gpu::control().live_objects();
        ASSERT_EQ(plat::gpu::create_device(nullptr, plat::gpu::driver_type::hardware, 0, nullptr, 0, &dev, nullptr,
                                           &ctx),
                  plat::gpu::ok);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when an ASSERT in SetUp has failed, and then either
        // pointer may still be null.
        if (ctx) ctx->release();
        if (dev) dev->release();
        EXPECT_EQ(plat::gpu::control().live_objects(), objects) << "objects left alive";
        plat::gpu::control().reset();
    }

    // Returns a buffer that the caller owns. Initial data is passed on only when init is not null,
    // and must then cover size bytes.
    plat::gpu::buffer* MakeBuffer(uint32_t size, uint32_t bind_flags, plat::gpu::usage u = plat::gpu::usage::default_,
                                  uint32_t cpu = 0, const void* init = nullptr, uint32_t misc = 0,
                                  uint32_t stride = 0) {
        plat::gpu::buffer_desc d;
        d.byte_width = size;
        d.bind_flags = bind_flags;
        d.usage = u;
        d.cpu_access_flags = cpu;
        d.misc_flags = misc;
        d.structure_byte_stride = stride;
        plat::gpu::subresource_data s;
        s.sys_mem = init;
        plat::gpu::buffer* b = nullptr;
        // ASSERT macros work only in functions returning void, so a failure is recorded here and
        // the test goes on with whatever b holds.
        EXPECT_EQ(dev->create_buffer(&d, init ? &s : nullptr, &b), plat::gpu::ok);
        return b;
    }

    // Defaults give one level, one sample and one slice. Note that slices comes last.
    plat::gpu::texture2d* MakeTexture(uint32_t w, uint32_t h, plat::gpu::format f, uint32_t bind_flags,
                                      plat::gpu::usage u = plat::gpu::usage::default_, uint32_t cpu = 0,
                                      uint32_t mips = 1, uint32_t samples = 1, uint32_t slices = 1) {
        plat::gpu::texture2d_desc d;
        d.width = w;
        d.height = h;
        d.format = f;
        d.bind_flags = bind_flags;
        d.usage = u;
        d.cpu_access_flags = cpu;
        d.mip_levels = mips;
        d.array_size = slices;
        d.sample_desc.count = samples;
        plat::gpu::texture2d* t = nullptr;
        EXPECT_EQ(dev->create_texture2d(&d, nullptr, &t), plat::gpu::ok);
        return t;
    }

public:
    plat::gpu::device* dev = nullptr;
    plat::gpu::context* ctx = nullptr;
    int64_t objects = 0;
};

}  // namespace zelk_test
