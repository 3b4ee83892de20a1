// The vendor-extension path: unavailable by default; with a vendor set on the control side it reports
// that vendor's GPU and creates devices through the ordinary path, remembering the application name.
#include "platform/gpu/vendor_ext.h"

#include "platform/gpu/control.h"

namespace plat::gpu {

class vendor_context {
public:
    vendor_device_info device_info;
};

vendor_result vendor_init(const vendor_config* /*config*/, vendor_context** out, vendor_gpu_info* info) {
    if (!out) return vendor_result::invalid_args;
    *out = nullptr;
    if (info) *info = vendor_gpu_info{};
    const uint32_t vendor = control().extension_vendor();
    if (vendor == 0) return vendor_result::no_driver;
    auto* ctx = new vendor_context;
    ctx->device_info.vendor_id = vendor;
    ctx->device_info.device_id = 0x73BF;
    if (info) {
        info->device_count = 1;
        info->devices = &ctx->device_info;
    }
    *out = ctx;
    return vendor_result::success;
}

vendor_result vendor_create_device(vendor_context* ctx, const vendor_creation_params* params,
                                   const vendor_extension_params* ext, vendor_returned* out) {
    if (!ctx || !params || !out) return vendor_result::invalid_args;
    *out = vendor_returned{};
    control().set_extension_app_name(ext && ext->app_name ? ext->app_name : "");
    if (control().extension_device_creation_fails()) return vendor_result::device_failure;
    const result r = create_device_and_swap_chain(params->on_adapter, params->type, params->flags, params->levels,
                                                  params->level_count, params->desc,
                                                  params->desc ? &out->chain : nullptr, &out->dev, &out->level,
                                                  &out->immediate);
    return failed(r) ? vendor_result::device_failure : vendor_result::success;
}

vendor_result vendor_deinit(vendor_context* ctx) {
    if (!ctx) return vendor_result::invalid_args;
    delete ctx;
    return vendor_result::success;
}

}  // namespace plat::gpu
