/*
 * Maps the packet kinds 48 to 63 to rows that hold a name, a packet size, flags and the function
 * that executes the packet. A lookup checks the range, subtracts the first kind to get the row
 * number and hands out a pointer into the constant table, so the caller must neither free nor
 * change it.
 */
#include "engine/gs/geometry_packets.h"

#include "engine/gs/debug_shapes.h"
#include "engine/gs/ib_upload.h"
#include "engine/gs/packet.h"
#include "engine/gs/vb_draw.h"

namespace vqd {

namespace {
namespace geometry_packets {

constexpr gs_packet_class kNone = {nullptr, 0, 0, nullptr};

// Rows are found by position, so their order must follow the kind numbers: kind 57 reads row 9.
// The seven debug shapes share one executor and one size.
constexpr gs_packet_class kRows[kPacketGeometryEnd - kPacketGeometryFirst] = {
    {"cpacket_draw_vb", 232, kPacketDrawState, gs_execute_draw_vb},                               // 48
    {"cpacket_draw_indexed_vb", 240, kPacketDrawState, gs_execute_draw_indexed_vb},               // 49
    {"cpacket_cmd_vb_update", 48, 0, gs_execute_vb_update},                                       // 50
    {"cpacket_cmd_ib_update", 40, 0, gs_execute_ib_update},                                       // 51
    {"cpacket_cmd_occlusion_begin", 32, 0, gs_execute_occlusion_begin},                           // 52
    {"cpacket_cmd_occlusion_end", 32, 0, gs_execute_occlusion_end},                               // 53
    {"cpacket_primitive_draw<cpr_aabox>", 232, kPacketDrawState, gs_execute_debug_shape},         // 54
    {"cpacket_primitive_draw<cpr_capsule>", 232, kPacketDrawState, gs_execute_debug_shape},       // 55
    {"cpacket_primitive_draw<cpr_orbox>", 232, kPacketDrawState, gs_execute_debug_shape},         // 56
    {"cpacket_primitive_draw<cpr_quadrangle>", 232, kPacketDrawState, gs_execute_debug_shape},    // 57
    {"cpacket_primitive_draw<cpr_segment>", 232, kPacketDrawState, gs_execute_debug_shape},       // 58
    {"cpacket_primitive_draw<cpr_sphere>", 232, kPacketDrawState, gs_execute_debug_shape},        // 59
    {"cpacket_primitive_draw<cpr_triangle>", 232, kPacketDrawState, gs_execute_debug_shape},      // 60
    kNone, kNone, kNone,
};

}  // namespace geometry_packets
}  // namespace

const gs_packet_class* gs_geometry_packet_class(uint32_t kind) {
    if (kind < kPacketGeometryFirst || kind >= kPacketGeometryEnd) return nullptr;
    const gs_packet_class& row = geometry_packets::kRows[kind - kPacketGeometryFirst];
    // Size 0 marks the unassigned kinds 61 to 63, which get the same null as a kind out of range.
    return row.size != 0 ? &row : nullptr;
}

}  // namespace vqd
