#include "engine/gs/gs_facade.h"

#include "engine/gs/release_queue.h"
#include "engine/gs/render_release_queue.h"

namespace vqd {

uint32_t occlusion_query_value(occlusion_query_holder* holder) {
    // A holder whose query could not be created keeps answering its last value.
    if (holder->query == nullptr) return holder->last_value;
    const auto result = static_cast<int64_t>(holder->query->result);
    if (result >= 0) holder->last_value = static_cast<uint32_t>(result);
    return holder->last_value;
}

void occlusion_query_release(occlusion_query_holder* holder) { render_release_queue_push(kRenderReleaseQuery, holder); }

}  // namespace vqd
