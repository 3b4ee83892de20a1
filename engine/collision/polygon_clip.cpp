#include "engine/collision/polygon_clip.h"

#include <cmath>

#include "engine/collision/shape_math.h"

namespace ct {

namespace {
namespace polygon_clip {

struct edge_plane {
    vec4 g;   // unit normal pointing into a counter-clockwise polygon (not finite for a zero-length edge)
    float h;  // plane constant dot(g, corner i)
};

// A convex n-gon clipped by m planes keeps at most n + m vertices (8 for two quadrangles). Corrupt input
// (a non-convex or self-crossing subject) can grow by more per plane, so the working arrays are twice as
// large as any valid case needs and an append beyond them refuses the clip.
constexpr int kWorkCapacity = 16;

void make_edge_planes(edge_plane* out, const vec4& normal, const vec4* corner, int count) {
    for (int i = 0; i < count; ++i) {
        const vec4 g = normalize_unguarded(cross(normal, corner[(i + 1) % count] - corner[i]));
        out[i] = edge_plane{g, dot(g, corner[i])};
    }
}

bool plane_keeps(const edge_plane& p, const vec4& v) { return dot(p.g, v) >= p.h; }

// One plane's clip of the working polygon from `in` into `out`. Returns the new vertex count, 0 when the
// plane keeps no vertex (or the polygon would outgrow the working array).
int clip_by_plane(vec4* out, const vec4* in, int count, const edge_plane& p) {
    bool kept[kWorkCapacity];
    int kept_count = 0;
    for (int i = 0; i < count; ++i) {
        kept[i] = plane_keeps(p, in[i]);
        kept_count += kept[i] ? 1 : 0;
    }
    if (kept_count == 0) return 0;
    if (kept_count == count) {
        for (int i = 0; i < count; ++i) out[i] = in[i];
        return count;
    }
    int n = 0;
    auto append = [&](const vec4& v) {
        if (n >= kWorkCapacity) return false;
        out[n++] = v;
        return true;
    };
    for (int i = 0; i < count; ++i) {
        const vec4& cur = in[i];
        const int j = (i + 1) % count;
        const vec4& next = in[j];
        if (kept[i] && kept[j]) {
            if (!append(cur)) return 0;
            continue;
        }
        if (!kept[i] && !kept[j]) continue;
        const vec4 u = normalize_unguarded(next - cur);
        const float ug = dot(u, p.g);
        const bool parallel = std::fabs(ug) <= kParallelToPlane;
        const vec4 crossing = cur + u * ((p.h - dot(p.g, cur)) / ug);
        if (kept[i]) {
            if (!append(cur)) return 0;
            if (!parallel && !append(crossing)) return 0;
        } else if (!append(parallel ? cur : crossing)) {
            return 0;
        }
    }
    return n;
}

// Clips the subject's corners by the first `apply` planes. Returns the remaining count (0: nothing
// remains) and leaves the vertices in *result.
int clip_polygon(const vec4** result, vec4 (&a)[kWorkCapacity], vec4 (&b)[kWorkCapacity], const vec4* subject,
                 int subject_count, const edge_plane* planes, int apply) {
    for (int i = 0; i < subject_count; ++i) a[i] = subject[i];
    vec4* cur = a;
    vec4* next = b;
    int count = subject_count;
    for (int k = 0; k < apply; ++k) {
        count = clip_by_plane(next, cur, count, planes[k]);
        if (count == 0) return 0;
        vec4* t = cur;
        cur = next;
        next = t;
    }
    *result = cur;
    return count;
}

uint8_t overlap_centroid(vec4* out, const vec4* subject, int subject_count, const vec4& normal, const vec4* clip,
                         int clip_count) {
    edge_plane planes[4];
    make_edge_planes(planes, normal, clip, clip_count);
    vec4 a[kWorkCapacity], b[kWorkCapacity];
    const vec4* poly = nullptr;
    const int count = clip_polygon(&poly, a, b, subject, subject_count, planes, clip_count);
    if (count == 0) return 0;
    vec4 sum = poly[0];
    for (int i = 1; i < count; ++i) sum = sum + poly[i];
    *out = sum * (1.0f / static_cast<float>(count));
    return 1;
}

uint8_t clip_overlap(const vec4* subject, int subject_count, const vec4& normal, const vec4* clip, int clip_count) {
    edge_plane planes[4];
    make_edge_planes(planes, normal, clip, clip_count);
    vec4 a[kWorkCapacity], b[kWorkCapacity];
    const vec4* poly = nullptr;
    const int count = clip_polygon(&poly, a, b, subject, subject_count, planes, clip_count - 1);
    if (count == 0) return 0;
    for (int i = 0; i < count; ++i) {
        if (plane_keeps(planes[clip_count - 1], poly[i])) return 1;
    }
    return 0;
}

// Clips the segment a-b by every edge plane; false as soon as both ends fall outside one plane.
bool clip_segment(vec4* a, vec4* b, const vec4& normal, const vec4* clip, int clip_count) {
    edge_plane planes[4];
    make_edge_planes(planes, normal, clip, clip_count);
    for (int k = 0; k < clip_count; ++k) {
        const edge_plane& p = planes[k];
        const bool ka = plane_keeps(p, *a), kb = plane_keeps(p, *b);
        if (!ka && !kb) return false;
        if (ka && kb) continue;
        const vec4 u = normalize_unguarded(*b - *a);
        const float ug = dot(u, p.g);
        if (std::fabs(ug) > kParallelToPlane) {
            const vec4 crossing = *a + u * ((p.h - dot(p.g, *a)) / ug);
            if (ka) {
                *b = crossing;
            } else {
                *a = crossing;
            }
        }
    }
    return true;
}

uint8_t clip_segment_mid(vec4* out, const segment& s, const vec4& normal, const vec4* clip, int clip_count) {
    vec4 a = s.start, b = s.end;
    if (!clip_segment(&a, &b, normal, clip, clip_count)) return 0;
    *out = (a + b) * 0.5f;
    return 1;
}

}  // namespace polygon_clip
}  // namespace

uint8_t overlap_centroid_quad_quad(vec4* out, const quadrangle& subject, const quadrangle& clip) {
    return polygon_clip::overlap_centroid(out, subject.corner, 4, clip.normal, clip.corner, 4);
}

uint8_t overlap_centroid_triangle_quad(vec4* out, const triangle& subject, const quadrangle& clip) {
    return polygon_clip::overlap_centroid(out, subject.corner, 3, clip.normal, clip.corner, 4);
}

uint8_t overlap_centroid_triangle_triangle(vec4* out, const triangle& subject, const triangle& clip) {
    return polygon_clip::overlap_centroid(out, subject.corner, 3, clip.normal, clip.corner, 3);
}

uint8_t clip_segment_quad(vec4* out, const segment& s, const quadrangle& clip) {
    return polygon_clip::clip_segment_mid(out, s, clip.normal, clip.corner, 4);
}

uint8_t clip_segment_triangle(vec4* out, const segment& s, const triangle& clip) {
    return polygon_clip::clip_segment_mid(out, s, clip.normal, clip.corner, 3);
}

uint8_t clip_overlap_quad_quad(const quadrangle& subject, const quadrangle& clip) {
    return polygon_clip::clip_overlap(subject.corner, 4, clip.normal, clip.corner, 4);
}

uint8_t clip_overlap_triangle_quad(const triangle& subject, const quadrangle& clip) {
    return polygon_clip::clip_overlap(subject.corner, 3, clip.normal, clip.corner, 4);
}

uint8_t clip_overlap_triangle_triangle(const triangle& subject, const triangle& clip) {
    return polygon_clip::clip_overlap(subject.corner, 3, clip.normal, clip.corner, 3);
}

uint8_t segment_within_quad_edges(const segment& s, const quadrangle& clip) {
    vec4 a = s.start, b = s.end;
    return polygon_clip::clip_segment(&a, &b, clip.normal, clip.corner, 4) ? 1 : 0;
}

uint8_t segment_within_triangle_edges(const segment& s, const triangle& clip) {
    vec4 a = s.start, b = s.end;
    return polygon_clip::clip_segment(&a, &b, clip.normal, clip.corner, 3) ? 1 : 0;
}

}  // namespace ct
