// The table of packet kinds: one row per kind, indexed by the kind number in the packet header. Each
// part of the render backend that records packets adds its rows here.
#include "engine/gs/draw_context.h"
#include "engine/gs/packet.h"

namespace vqd {

namespace {
namespace packet_table {

constexpr gs_packet_class kNone = {nullptr, 0, 0, nullptr};

constexpr gs_packet_class kRows[] = {
    kNone,                                                                                  // 0
    {"cpacket_terminate", 24, kPacketEndsList, nullptr},                                    // 1
    {"cpacket_cmd_draw_context", 32, 0, gs_execute_draw_context_packet},                    // 2
    {"cpacket_deferred", 48, kPacketMaySkip, gs_execute_deferred_packet},                   // 3
};
constexpr uint32_t kRowCount = sizeof kRows / sizeof kRows[0];
static_assert(kRowCount <= kPacketFirstDynamicKind);

}  // namespace packet_table
}  // namespace

const gs_packet_class* gs_builtin_packet_class(uint32_t kind) {
    if (kind >= packet_table::kRowCount || packet_table::kRows[kind].size == 0) return nullptr;
    return &packet_table::kRows[kind];
}

}  // namespace vqd
