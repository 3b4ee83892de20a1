/*
 * Answers two memory queries through one installable callback, telling them apart by figure number
 * 1 or 2.
 */
#include "engine/gs/memory_status.h"

namespace vqd {

namespace {
namespace memory_status {

gs_memory_status_source g_source = nullptr;
void* g_sourceUser = nullptr;

// The record is cleared first, so without a source the caller reads zeros, not stale data.
void Fill(gs_memory_status* record, int32_t figure, int32_t kind) {
    if (record == nullptr) return;
    *record = {};
    if (g_source != nullptr) g_source(record, figure, kind, g_sourceUser);
}

}  // namespace memory_status
}  // namespace

void gs_get_memory_status(gs_memory_status* record, int32_t kind) { memory_status::Fill(record, 1, kind); }

void gs_get_memory_status2(gs_memory_status* record, int32_t kind) { memory_status::Fill(record, 2, kind); }

void gs_set_memory_status_source(gs_memory_status_source source, void* user) {
    memory_status::g_source = source;
    memory_status::g_sourceUser = user;
}

}  // namespace vqd
