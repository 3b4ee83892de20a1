// The operating system's default audio output device, as the sound system's device watch reads it: the
// enumerator may fail, there may be no default render device, and reading the device's mix format may fail.
#pragma once

#include <cstdint>
#include <string>

namespace plat::sound {

struct device_format {
    uint16_t format_tag = 0;
    uint16_t channels = 0;
    uint32_t sample_rate = 0;
};

enum class device_query : int32_t {
    enumerator_failed = 0,  // nothing could be asked
    no_device = 1,          // no default render device
    found = 2,
};

struct output_device_info {
    std::u16string id;
    bool format_read = false;
    device_format format;
};

// Asks for the default render device of the multimedia role.
device_query query_default_output_device(output_device_info* out);

}  // namespace plat::sound
