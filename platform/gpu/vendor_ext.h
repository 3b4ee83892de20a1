// The vendor-extension device path: a driver library that, on its vendor's graphics processor, creates
// the device and swap chain itself. Here it reports "unavailable" unless the control side names a vendor.
#pragma once

#include <cstdint>

#include "platform/gpu/display.h"

namespace plat::gpu {

enum class vendor_result : int32_t {
    success = 0, failure = 1, invalid_args = 2, out_of_memory = 3, missing_runtime = 4, legacy_driver = 5,
    no_driver = 6, extension_not_supported = 7, adapter_failure = 8, device_failure = 9,
};

struct vendor_config {
    uint32_t reserved[8] = {};
};

struct vendor_device_info {
    uint32_t vendor_id = 0;
    uint32_t device_id = 0;
};

struct vendor_gpu_info {
    uint32_t device_count = 0;
    const vendor_device_info* devices = nullptr;  // valid until vendor_deinit
};

// The creation parameters of create_device_and_swap_chain, for the extension's own creation.
struct vendor_creation_params {
    adapter* on_adapter = nullptr;
    driver_type type = driver_type::hardware;
    uint32_t flags = 0;
    const feature_level* levels = nullptr;
    uint32_t level_count = 0;
    uint32_t sdk_version = 7;
    const swap_chain_desc* desc = nullptr;
};

struct vendor_extension_params {
    const char* app_name = nullptr;
    uint32_t app_version = 0;
    const char* engine_name = nullptr;
    uint32_t engine_version = 0;
    uint32_t uav_slot = 0;  // the 32-bit field after the engine version
    uint32_t reserved[4] = {};
};

struct vendor_returned {
    device* dev = nullptr;
    context* immediate = nullptr;
    swap_chain* chain = nullptr;
    feature_level level = feature_level::level_11_0;
};

class vendor_context;

vendor_result vendor_init(const vendor_config* config, vendor_context** out, vendor_gpu_info* info);
vendor_result vendor_create_device(vendor_context* ctx, const vendor_creation_params* params,
                                   const vendor_extension_params* ext, vendor_returned* out);
vendor_result vendor_deinit(vendor_context* ctx);

}  // namespace plat::gpu
