// The table of packet kinds: one row per kind, indexed by the kind number in the packet header. Each
// part of the render backend that records packets adds its rows here.
#include "engine/gs/draw_context.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/geometry_packets.h"
#include "engine/gs/packet.h"
#include "engine/gs/post_process.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"

namespace vqd {

namespace {
namespace packet_table {

// Size 0 marks an empty row; gs_builtin_packet_class turns it into null, so kind 0 is refused
// although it has a place in the table.
constexpr gs_packet_class kNone = {nullptr, 0, 0, nullptr};

// A row's position is its kind number, so a row added or removed in the middle would renumber the
// kinds after it and send packets to the wrong executor. The columns are name, packet size in
// bytes, flags and executor. Kind 1 has no executor and carries the flag that ends the list, so a
// caller has to expect a null function pointer.
constexpr gs_packet_class kRows[] = {
    kNone,                                                                                  // 0
    {"cpacket_terminate", 24, kPacketEndsList, nullptr},                                    // 1
    {"cpacket_cmd_draw_context", 32, 0, gs_execute_draw_context_packet},                    // 2
    {"cpacket_deferred", 48, kPacketMaySkip, gs_execute_deferred_packet},                   // 3
    {"cpacket_cmd_set_viewport", 40, 0, gs_execute_set_viewport},                           // 4
    {"cpacket_cmd_set_scissor", 40, 0, gs_execute_set_scissor},                             // 5
    {"cpacket_cmd_tex_sampler_anisotropy", 32, 0, gs_execute_sampler_anisotropy},           // 6
    {"cpacket_cmd_tex_sampler_mask_anisotropy", 32, 0, gs_execute_sampler_mask_anisotropy}, // 7
    {"cpacket_cmd_tex_sampler_border_color", 32, 0, gs_execute_sampler_border_color},       // 8
    {"cpacket_cmd_tex_sampler_lod_bias", 32, 0, gs_execute_sampler_lod_bias},               // 9
    {"cpacket_brix_force_cmd_tex_sampler_lod_bias", 32, 0, gs_execute_sampler_force_lod},   // 10
    {"cpacket_cmd_dbg_marker_push", 32, 0, gs_execute_marker_push},                         // 11
    {"cpacket_cmd_dbg_marker_pop", 24, 0, gs_execute_marker_pop},                           // 12
    {"cpacket_draw_up", 232, kPacketDrawState, gs_execute_draw_up},                         // 13
    {"cpacket_draw_indexed_up", 240, kPacketDrawState, gs_execute_draw_indexed_up},         // 14
    {"cpacket_draw_instanced", 232, kPacketDrawState, gs_execute_draw_instanced},           // 15
    {"cpacket_cmd_resolve_depth", 32, 0, gs_execute_resolve_depth},                         // 16
    {"cpacket_cmd_tex_update", 40, 0, gs_execute_tex_update},                               // 17
    {"cpacket_cmd_clear", 32, 0, gs_execute_clear},                                         // 18
    {"cpacket_cmd_depth_resolve", 32, 0, gs_execute_depth_resolve},                         // 19
    {"cpacket_cmd_rt_bind", 24, 0, gs_execute_rt_bind},                                     // 20
    {"cpacket_cmd_rt_bind_tex", 48, 0, gs_execute_rt_bind_tex},                             // 21
    {"cpacket_cmd_rt_resolve", 40, 0, gs_execute_rt_resolve},                               // 22
    {"cpacket_cmd_rt_restore", 32, 0, gs_execute_rt_restore},                               // 23
    {"cpacket_cmd_aa_execute", 32, 0, gs_execute_aa},                                       // 24
    {"cpacket_cmd_assao_execute", 96, 0, gs_execute_assao},                                 // 25
    {"cpacket_cmd_fidelity_fx_execute", 40, 0, gs_execute_fidelity_fx},                     // 26
    {"cpacket_cmd_tex_sampler_lod_bias_all", 88, 0, gs_execute_sampler_lod_bias_all},       // 27
};
constexpr uint32_t kRowCount = sizeof kRows / sizeof kRows[0];
// The geometry kinds have their own lookup. This stops the build when the table grows into their
// range or their range reaches the dynamic kinds, either of which would give one number two
// meanings.
static_assert(kRowCount <= uint32_t{kPacketGeometryFirst} && uint32_t{kPacketGeometryEnd} <= uint32_t{kPacketFirstDynamicKind});

}  // namespace packet_table
}  // namespace

// Returns a pointer into a static table, or whatever the geometry lookup returns for its own
// range. Null comes back for kind 0 and for numbers beyond the table that lie outside that range,
// dynamic kinds among them.
const gs_packet_class* gs_builtin_packet_class(uint32_t kind) {
    if (kind >= kPacketGeometryFirst && kind < kPacketGeometryEnd) return gs_geometry_packet_class(kind);
    // The bound is tested first so that a row is read just for a valid index: 27 reaches the last
    // row, and 28 fails here without touching the table.
    if (kind >= packet_table::kRowCount || packet_table::kRows[kind].size == 0) return nullptr;
    return &packet_table::kRows[kind];
}

}  // namespace vqd
