// Culling of long lists of bounding volumes on the job workers, and the descending merge sort used next
// to it. Minimal for now: the sphere list is culled on the calling thread (no job, ticket 0) without a view
// volume or occluders: every sphere with a radius is visible, at the view depth of its nearest point under
// the calling thread's view matrix; the sort is a plain stable sort.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/gs/render_context.h"

// Tests each sphere (centre x, y, z, radius) and writes its flag (1 visible, 0 not) and, when visible, its
// depth (the view z of its nearest point, as float bits); returns the batch ticket.
inline uint32_t CullSpheresJobs(uint8_t* flags, int32_t* depths, const float (*spheres)[4], uint32_t count,
                                const float (*model)[4]) {
    float view[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    if (const vqd::render_context* c = vqd::gs_current_render_context()) std::memcpy(view, c->transform.view.m, sizeof view);
    for (uint32_t i = 0; i < count; ++i) {
        const float* s = spheres[i];
        if (!(s[3] > 0.0f)) {
            flags[i] = 0;
            continue;
        }
        float world[3];
        for (int k = 0; k < 3; ++k) world[k] = s[0] * model[0][k] + s[1] * model[1][k] + s[2] * model[2][k] + model[3][k];
        const float z = world[0] * view[0][2] + world[1] * view[1][2] + world[2] * view[2][2] + view[3][2] + s[3];
        flags[i] = 1;
        std::memcpy(&depths[i], &z, 4);
    }
    return 0;
}

// Sorts pointers by the signed 32-bit integer each points to, largest first; equal keys keep their order.
inline void SortByKeyDescending(void** items, uint32_t count, void** /*scratch*/) {
    std::stable_sort(items, items + count, [](const void* a, const void* b) {
        int32_t ka, kb;
        std::memcpy(&ka, a, 4);
        std::memcpy(&kb, b, 4);
        return ka > kb;
    });
}
