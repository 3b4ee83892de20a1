// The default audio output device of the headless kit: one device the control side plugs, unplugs and
// changes.
#include "platform/sound/kit_state.h"
#include "platform/sound/output_device.h"

namespace plat::sound {

device_query query_default_output_device(output_device_info* out) {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    ++k.device_queries;
    if (k.fail_enumerator) return device_query::enumerator_failed;
    if (!k.device_present) return device_query::no_device;
    if (out != nullptr) {
        out->id = k.device_id;
        out->format_read = !k.fail_format;
        out->format = k.fail_format ? device_format{} : k.device;
    }
    return device_query::found;
}

}  // namespace plat::sound
