// Reads back the debug shapes a recording context holds: each shape packet's kind, draw colour and
// parameter floats, in the order they were recorded.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/gs/debug_shapes.h"
#include "engine/gs/geometry_packets.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_globals.h"
#include "tests/support/recording_context.h"

namespace zelk_test {

struct recorded_shape {
    uint32_t shape;   // vqd::gs_debug_shape
    uint32_t colour;  // 0xAARRGGBB
    float p[20];      // the parameters, the unused rest zero
};

inline std::vector<recorded_shape> recorded_shapes(const recording_context& rec) {
    std::vector<recorded_shape> out;
    for (const vqd::cpacket* h : rec.packets()) {
        const uint32_t kind = vqd::gs_packet_kind_of(h), first = vqd::kPacketDebugShapeFirst;
        if (kind < first || kind >= first + uint32_t(vqd::kShapeCount)) continue;
        const auto* d = reinterpret_cast<const vqd::cpacket_primitive_draw*>(h);
        recorded_shape r{kind - first, d->color, {}};
        const uint8_t* block = vqd::g_render.frame_base + d->data_offset + vqd::kDebugShapeCameraBytes;
        std::memcpy(r.p, block, std::min<size_t>(sizeof r.p, vqd::kDebugShapeParameterBytes[r.shape]));
        out.push_back(r);
    }
    return out;
}

}  // namespace zelk_test
