// Shared set-up of the graphics tests: a graphics layer started on the headless device with small tables,
// and writers of small image files (DDS, BMP, TGA, PIC, PVR) built in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_init.h"
#include "engine/system/handle.h"
#include "platform/gpu/control.h"
#include "tests/engine/gs/gs_small_config.h"

namespace gs_test {

// A started graphics layer for one test; the display information is left without a current mode so the
// back buffer takes the configured size.
class Graphics : public ::testing::Test {
protected:
    void SetUp() override {
        plat::gpu::control().reset();
        get_display_info().reset();
        get_display_info().current_mode() = {};
        ASSERT_EQ(vqd::handle_table_init(256), 0u);
        config_ = small_config();
        configure(config_);
        ASSERT_GE(vqd::gs_init(&config_), 0);
    }
    // A fixture that needs other start-up settings changes them here.
    virtual void configure(vqd::gs_config&) {}
    void TearDown() override {
        vqd::gs_shutdown();
        vqd::handle_table_release();
        plat::gpu::control().reset();
    }
    vqd::gs_config config_;
};

struct bytes {
    std::vector<uint8_t> v;
    void u8(uint32_t x) { v.push_back(uint8_t(x)); }
    void u16(uint32_t x) { u8(x), u8(x >> 8); }
    void u32(uint32_t x) { u16(x), u16(x >> 16); }
    void be16(uint32_t x) { u8(x >> 8), u8(x); }
    void be32(uint32_t x) { be16(x >> 16), be16(x); }
    void text(const char* s) { v.insert(v.end(), s, s + std::strlen(s)); }
    void zeros(size_t n) { v.insert(v.end(), n, 0); }
    void put32(size_t at, uint32_t x) { std::memcpy(&v[at], &x, 4); }
    void raw(const void* p, size_t n) { v.insert(v.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); }
};

inline uint32_t fourcc(const char* s) { uint32_t v; std::memcpy(&v, s, 4); return v; }

// A DDS header (128 bytes) with a FourCC (flags 0x4) or a legacy bit layout (bit count, masks).
inline bytes dds_header(uint32_t width, uint32_t height, uint32_t mips, uint32_t four_cc, uint32_t bits = 0,
                        std::initializer_list<uint32_t> masks = {0, 0, 0, 0}, uint32_t pf_flags = 0) {
    bytes b;
    b.text("DDS ");
    b.u32(124);
    b.u32(0x1007);
    b.u32(height);
    b.u32(width);
    b.u32(0);
    b.u32(0);
    b.u32(mips);
    b.zeros(44);  // reserved words 32..75
    b.u32(32);    // pixel format size at 76
    b.u32(four_cc != 0 ? 0x4 : pf_flags);
    b.u32(four_cc);
    b.u32(bits);
    for (uint32_t m : masks) b.u32(m);
    b.u32(0x1000);  // caps
    b.u32(0);       // caps2 at 112
    b.zeros(12);
    EXPECT_EQ(b.v.size(), 128u);
    return b;
}

}  // namespace gs_test
