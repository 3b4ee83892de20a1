#include "platform/gpu/vendor_ext.h"

#include <gtest/gtest.h>

#include "platform/gpu/control.h"

namespace {

using namespace plat::gpu;

class VendorExtTest : public ::testing::Test {
protected:
    void SetUp() override {
        control().reset();
        objects = control().live_objects();
        desc.buffer_desc.width = 32;
        desc.buffer_desc.height = 32;
        desc.buffer_desc.format = format::b8g8r8a8_unorm;
        desc.output_window = 5;
    }
    void TearDown() override {
        EXPECT_EQ(control().live_objects(), objects);
        control().reset();
    }
    int64_t objects = 0;
    swap_chain_desc desc;
};

TEST_F(VendorExtTest, UnavailableByDefault) {
    vendor_context* vc = reinterpret_cast<vendor_context*>(1);
    vendor_gpu_info info;
    info.device_count = 9;
    EXPECT_EQ(vendor_init(nullptr, &vc, &info), vendor_result::no_driver);
    EXPECT_EQ(vc, nullptr);
    EXPECT_EQ(info.device_count, 0u);
}

TEST_F(VendorExtTest, AReportedVendorCreatesTheDeviceAndSwapChain) {
    control().set_extension_vendor(0x1002);
    vendor_context* vc = nullptr;
    vendor_gpu_info info;
    ASSERT_EQ(vendor_init(nullptr, &vc, &info), vendor_result::success);
    ASSERT_EQ(info.device_count, 1u);
    EXPECT_EQ(info.devices[0].vendor_id, 0x1002u);

    const feature_level levels[] = {feature_level::level_11_0};
    vendor_creation_params p;
    p.levels = levels;
    p.level_count = 1;
    p.desc = &desc;
    vendor_extension_params ext;
    ext.app_name = "VARNEL3";
    ext.uav_slot = 7;
    vendor_returned got;
    ASSERT_EQ(vendor_create_device(vc, &p, &ext, &got), vendor_result::success);
    EXPECT_EQ(control().extension_app_name(), "VARNEL3");
    ASSERT_NE(got.dev, nullptr);
    ASSERT_NE(got.chain, nullptr);
    EXPECT_EQ(got.level, feature_level::level_11_0);
    EXPECT_EQ(got.chain->present(0, 0), ok);
    got.chain->release();
    got.immediate->release();
    got.dev->release();

    control().fail_extension_device_creation(true);
    EXPECT_EQ(vendor_create_device(vc, &p, &ext, &got), vendor_result::device_failure);
    EXPECT_EQ(got.dev, nullptr);
    EXPECT_EQ(vendor_deinit(vc), vendor_result::success);
}

}  // namespace
