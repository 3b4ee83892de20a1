#include "engine/gs/memory_status.h"

namespace vqd {

void gs_get_memory_status(gs_memory_status* record, int32_t) {
    if (record != nullptr) *record = {};
}

void gs_get_memory_status2(gs_memory_status* record, int32_t) {
    if (record != nullptr) *record = {};
}

}  // namespace vqd
