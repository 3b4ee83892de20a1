// Packet kinds of the geometry draws: vertex-buffer draws and uploads, index uploads, occlusion brackets
// and the debug shapes. They take a block of kind numbers of their own inside the built-in range, so the
// table in packet_table.cpp stays untouched by them.
#pragma once

#include <cstdint>

namespace vqd {

struct gs_packet_class;

enum gs_geometry_packet_kind : uint32_t {
    kPacketGeometryFirst = 48,
    kPacketDrawVb = 48,
    kPacketDrawIndexedVb = 49,
    kPacketVbUpdate = 50,
    kPacketIbUpdate = 51,
    kPacketOcclusionBegin = 52,
    kPacketOcclusionEnd = 53,
    kPacketDebugShapeFirst = 54,  // seven debug shapes, 54-60
    kPacketGeometryEnd = 64,
};

// The row of a geometry kind, or null.
const gs_packet_class* gs_geometry_packet_class(uint32_t kind);

}  // namespace vqd
