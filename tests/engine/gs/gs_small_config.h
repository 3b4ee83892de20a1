// The small graphics start-up settings the graphics tests and fuzz targets run with: tables sized for a
// few objects, one extra render context and a 320 x 240 back buffer.
#pragma once

#include "engine/gs/gs_init.h"

namespace gs_test {

inline vqd::gs_config small_config() {
    vqd::gs_config c;
    c.model_capacity = 64;
    c.texture_capacity = 256;
    c.vertex_shader_capacity = 64;
    c.pixel_shader_capacity = 64;
    c.compute_shader_capacity = 64;
    c.shader_capacity = 64;
    c.extra_contexts = 1;
    c.width = 320;
    c.height = 240;
    return c;
}

}  // namespace gs_test
