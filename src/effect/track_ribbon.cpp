/*
 * Turns the samples of a moving cross-section into a smoothed, fading strip and draws it.
 * AddPoints stores or replaces a control entry and fixes the length and restart point of the next
 * curve; Update then builds that curve, writes it to the output ring and runs fading, widening and
 * texture mapping in that order. Draw reads the finished rings without changing them. Control
 * entries run oldest first but output and rim entries newest first, so indices turn round between
 * the two. The spline scratch and the draw vertex array are shared by the ribbons, so two must not
 * be built or drawn at once.
 */
#include "src/effect/track_ribbon.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/draw_packets.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_file_manager.h"
#include "src/render_target/render_target.h"
#include "src/scene/scene_pass.h"
#include "src/shader_set/shader_set.h"

namespace track_ribbon {

// A sample replaces the newest control entry unless one of its points has moved farther than this,
// so a slow or resting owner does not fill the ring with near-equal entries.
constexpr float kReplaceDistance = 0.25f;
// Offset to either side of the outer point, which makes the rim 0.1 wide.
constexpr float kRimHalfWidth = 0.05f;
// How far the outer column of a rimmed ribbon is moved outward, past the line the rim is centred
// on.
constexpr float kRimPush = 0.07f;
constexpr uint32_t kTrackConstantRegister = 116;
constexpr int32_t kBuiltinTrackVertexShader = 6;
constexpr int32_t kTrackSceneCopy = 11;
// An ending ribbon that neither fades nor scrolls away is cleared after the time a fade step of 1 takes.
constexpr uint32_t kIdleEndFrames = 255;

// Strip indices for two neighbouring point columns, two per cross-section, so 210 indices serve
// the 105 cross-sections of kTrackMaxOutput. With 3 points list 1 starts 0, 1, 3, 4, 6, 7 and list
// 2 starts 1, 2, 4, 5; with 4 points list 5 starts 2, 3, 6, 7. A larger output ring would need
// longer lists.
struct IndexLists {
    uint16_t lists[6][kTrackIndexListLength];
    IndexLists() {
        for (uint32_t i = 0; i < kTrackIndexListLength; ++i) lists[0][i] = uint16_t(i);
        for (uint32_t s = 0; s < 2; ++s)
            for (uint32_t i = 0; i < kTrackIndexListLength; ++i) lists[1 + s][i] = uint16_t(s + (i & 1) + 3 * (i / 2));
        for (uint32_t s = 0; s < 3; ++s)
            for (uint32_t i = 0; i < kTrackIndexListLength; ++i) lists[3 + s][i] = uint16_t(s + (i & 1) + 4 * (i / 2));
    }
};

const IndexLists& Lists() {
    static const IndexLists lists;
    return lists;
}

uint32_t Channel(uint32_t colour, int shift) { return (colour >> shift) & 0xFFu; }
uint32_t Alpha(uint32_t colour) { return colour >> 24; }
uint32_t WithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0xFFFFFFu) | alpha << 24; }

// ARGB from the file's bytes alpha, blue, green, red.
uint32_t Argb(const uint8_t* abgr) {
    return uint32_t(abgr[0]) << 24 | uint32_t(abgr[3]) << 16 | uint32_t(abgr[2]) << 8 | abgr[1];
}
// B + (A - B) * num / den per channel, the term truncated towards zero.
uint32_t Between(uint32_t a, uint32_t b, int32_t num, int32_t den) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Signed, because a channel may fall as well as rise: 10 and 255 at 1/2 give 255 + (-245 /
        // 2) = 255 - 122 = 133. num has to lie between 0 and den, or a result could leave its 8
        // bits and spill into the next channel.
        const int32_t ca = int32_t(Channel(a, shift)), cb = int32_t(Channel(b, shift));
        out |= uint32_t(cb + (ca - cb) * num / den) << shift;
    }
    return out;
}

// Uses x, y and z; the fourth component of a sample point is ignored.
float Dist(const float* a, const float* b) {
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}
// A zero vector stays zero, so callers that scale the result get no displacement instead of a
// division by zero.
void Unit3(float* v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0.0f)
        for (int i = 0; i < 3; ++i) v[i] /= l;
}
bool Finite3(const float* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// The uniform cubic B-spline basis: 2/3 at distance 0, 1/6 at 1 and 0 from 2 on. The weights at
// whole-number spacing add up to 1, so the sum in BuildBSpline needs no division.
float BSplineWeight(float x) {
    x = std::fabs(x);
    if (x < 1.0f) return (3.0f * x * x * x - 6.0f * x * x + 4.0f) / 6.0f;
    if (x < 2.0f) return (2.0f - x) * (2.0f - x) * (2.0f - x) / 6.0f;
    return 0.0f;
}

// The natural spline's scratch, shared by every ribbon (main thread, one ribbon at a time).
struct SplineScratch {
    // The first index is the control entry; 10 is the largest control capacity the constructor
    // allows, and raising that limit means enlarging these arrays too.
    float c[10][kTrackMaxPoints][3];
    float b[10][kTrackMaxPoints][3];
    float d[10][kTrackMaxPoints][3];
    float factor[10];
};
SplineScratch g_scratch;

// The scene renderer's scratch vertex array the ribbons copy their rings into.
TrackVertex g_drawVertices[kTrackMaxOutput * kTrackMaxPoints];

// A missing file manager gives -1 as well, which Draw takes as a reason to skip the part that
// needs the texture.
int32_t RowTexture(int32_t row, int32_t column) {
    const CEffectFileManager* files = GetEffectFileManager();
    return files != nullptr ? files->GetResourceId(row, column) : -1;
}

// Ribbon textures are sampled clamped in u, v and w. A texture shared with other effects may carry another
// address word (the slash trail leaves wrap in u), and the slot takes the texture's word when it is bound,
// so the address is set first; a slot that already holds the texture takes the new word too.
void BindClampedTrackTexture(uint32_t slot, int32_t texture) {
    vqd::gs_set_texture_address(texture, 0, 0, 0);
    effect_draw::SetTexture(slot, texture);
    if (texture >= 0) SceneBindPixelTexture(slot, texture);
}

// A null vertex program selects the built-in track vertex shader by index, while the pixel shader
// is still looked up by name.
void SetTrackPrograms(const char* vertexProgram, const char* pixelProgram) {
    if (vertexProgram != nullptr) {
        effect_draw::SetPrograms(vertexProgram, pixelProgram);
        return;
    }
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    c->vs_index = uint16_t(kBuiltinTrackVertexShader);
    // If the name is not found, the pixel shader index already in the context stays in force.
    const int32_t ps = effect_draw::FindPixelSlot(pixelProgram);
    if (ps >= 0 && g_pShaderSet != nullptr) c->ps_index = uint16_t(g_pShaderSet->PixelShader(uint32_t(ps)));
    c->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader);
}

}  // namespace track_ribbon

using namespace track_ribbon;

const uint16_t* TrackIndexList(uint32_t list) { return list < 6 ? Lists().lists[list] : nullptr; }

// Expands a style to one colour and one spread per point. n is clamped to 2 to 4 as in the CTrack
// constructor, so the last point lands on the same index in both.
TrackSetup MakeTrackSetup(const TrackParam& p, uint32_t n, bool firstSet) {
    TrackSetup s;
    n = std::clamp<uint32_t>(n, 2, kTrackMaxPoints);
    const uint32_t a = Argb(p.colourA), b = Argb(p.colourB);
    s.colour[0] = a;
    s.colour[n - 1] = b;
    if (n == 3) s.colour[1] = Between(a, b, 1, 2);
    if (n == 4) {
        s.colour[1] = Between(a, b, 1, 3);
        s.colour[2] = Between(a, b, 2, 3);
    }
    // A spread of 1 means no widening, since Spread subtracts 1; the inner points keep it and the
    // two ends then take the style's values.
    for (uint32_t i = 0; i < n; ++i) s.spread[i] = 1.0f;
    s.spread[0] = p.spreadFirst;
    s.spread[n - 1] = p.spreadLast;
    s.fadeStep = p.fadeStep;
    s.columnA = p.columnA;
    s.columnB = p.columnB;
    s.textureSet = firstSet ? 1 : 0;
    s.mode = float(p.mode);
    s.byte19 = float(p.byte19);
    s.scrollAlong = p.scrollAlong;
    s.scrollAcross = p.scrollAcross;
    s.flags = p.flags;
    s.refraction = p.refraction;
    s.colourFactor = p.colourFactor;
    return s;
}

// ---- rings

bool TrackRing::Allocate(uint32_t entries, uint32_t strideVertices, uint32_t ringMode) {
    // Freeing first makes a repeated call release the old buffer, and leaves capacity at 0 if the
    // allocation fails.
    Free();
    vertices = static_cast<TrackVertex*>(vqd::heap_alloc_any_thread(sizeof(TrackVertex) * entries * strideVertices));
    if (vertices == nullptr) return false;
    std::memset(vertices, 0, sizeof(TrackVertex) * entries * strideVertices);
    capacity = entries;
    stride = strideVertices;
    mode = ringMode;
    Clear();
    return true;
}

void TrackRing::Free() {
    vqd::heap_free_any_thread(vertices);
    vertices = nullptr;
    capacity = 0;
    Clear();
}

// Returns the slot to fill, or null for a ring without storage. A reused slot still holds its old
// vertices, so the caller has to write every field.
TrackVertex* TrackRing::PushEntry() {
    if (capacity == 0) return nullptr;
    if (count == 0) {
        head = tail = 0;
        count = 1;
        return vertices;
    }
    const bool atEnd = mode == 0 || mode == 2;
    if (atEnd) {
        tail = (tail + 1) % capacity;
        if (count < capacity) ++count;
        else head = (head + 1) % capacity;
        return Entry(count - 1);
    }
    // Adding in front moves head back, which raises the index of the existing entries by one. With
    // capacity 5 the first entry lies in slot 0 and the second in slot 4, so entry 0 is slot 4 and
    // entry 1 is slot 0.
    head = (head + capacity - 1) % capacity;
    if (count < capacity) ++count;
    else tail = (tail + capacity - 1) % capacity;
    return Entry(0);
}

// In the control ring's mode 0 the survivors move down by k indices; in mode 1, used by output and
// rim, the tail moves back and the survivors keep their indices. Dropping count or more empties
// the ring.
void TrackRing::DropOldest(uint32_t k) {
    if (k == 0) return;
    if (k >= count) {
        Clear();
        return;
    }
    if (mode == 0 || mode == 3) head = (head + k) % capacity;
    else tail = (tail + capacity - k % capacity) % capacity;
    count -= k;
}

// Unrolls the ring into entry order, which the index lists rely on; out needs room for count *
// stride vertices.
void TrackRing::CopyOut(TrackVertex* out) const {
    for (uint32_t i = 0; i < count; ++i) std::memcpy(out + size_t(i) * stride, Entry(i), sizeof(TrackVertex) * stride);
}

// ---- the ribbon

CTrack::CTrack(uint32_t n, const float (*points)[4], const TrackSetup& s) : setup(s) {
    pointCount = std::clamp<uint32_t>(n, 2, kTrackMaxPoints);
    // Puts the ring allocations into the effect heap category; the pop below has to be reached on
    // every path, so no return may be added in between.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    for (uint32_t j = 0; j + 1 < pointCount; ++j) {
        distances[j] = points != nullptr ? Dist(points[j], points[j + 1]) : 0.0f;
        totalLength += distances[j];
    }
    // Coinciding points give a total length of 0, and the fractions are then 0 rather than a
    // division by zero.
    for (uint32_t j = 0; j + 1 < pointCount; ++j) fractions[j] = totalLength > 0.0f ? distances[j] / totalLength : 0.0f;

    // The fade step is the alpha lost over one control step, which is 7 output entries.
    fadePerEntry = float(setup.fadeStep) / 7.0f;
    // A fade step of 0 never fades: the shortest ribbon, without dividing by it.
    controlCapacity = 2;
    // Enough control steps for the first colour's alpha to run out. Alpha 255 and step 70 give 10
    // per entry, (25.5 + 1) / 7 = 3.79, so capacity 3 + 2 = 5. The cap of 1000 keeps the
    // conversion to an integer in range for tiny fade values.
    if (fadePerEntry > 0.0f) {
        const float alpha = float(Alpha(setup.colour[0]));
        const float steps = std::min((alpha / fadePerEntry + 1.0f) / 7.0f, 1000.0f);
        controlCapacity = uint32_t(steps) + 2;
    }
    // The long form, which keeps old output beyond the current curve. At alpha 255 a fade step of
    // 32 gives 10 and gets it, while 33 gives 9 and does not.
    if (controlCapacity >= 10) {
        controlCapacity = 10;
        outputCapacity = kTrackMaxOutput;
    } else {
        outputCapacity = 7 * (controlCapacity + 1);
    }
    controlLast = controlCapacity - 1;
    // The length of the curve through a full control ring: 7 * 9 + 1 = 64 for capacity 10, the
    // same as 7 * 10 - 6 in AddPoints.
    saturation = 7 * controlLast + 1;

    control.Allocate(controlCapacity, pointCount, 0);
    output.Allocate(outputCapacity, pointCount, 1);
    // IsValid does not test this ring: if it cannot be allocated, the ribbon works on without a
    // rim.
    if ((setup.flags & kTrackStyleRim) != 0) rim.Allocate(kTrackMaxOutput, 2, 1);
    vqd::heap_pop_category();

    firstList = pointCount == 2 ? 0 : pointCount == 3 ? 1 : 3;
    // A strip whose two columns both have alpha 0 in the style can never show, so Draw skips it;
    // alpha lost later through fading does not change this.
    for (uint32_t s2 = 0; s2 + 1 < pointCount; ++s2)
        segmentVisible[s2] = (setup.colour[s2] >= 0x01000000u || setup.colour[s2 + 1] >= 0x01000000u) ? 1 : 0;
    flags = kTrackFrozen;
}

CTrack::~CTrack() {
    control.Free();
    output.Free();
    rim.Free();
}

// Compares with the clamped point count, so a ribbon created from 5 points holds 4 and refuses
// later samples of 5. True does not say that the rings exist; AddPoints returns quietly when they
// do not.
bool CTrack::AcceptPoints(uint32_t count, const float (*points)[4]) {
    if (count != pointCount || points == nullptr) return false;
    AddPoints(points);
    return true;
}

// Stores one sample and prepares the values Update needs; the output ring is not touched here.
void CTrack::AddPoints(const float (*points)[4]) {
    if (!IsValid()) return;
    const bool wasEmpty = control.count == 0;
    bool push = wasEmpty || (flags & kTrackAlwaysPush) != 0;
    if (!push) {
        // One point beyond the replace distance is enough to push a new entry; otherwise the
        // newest entry is overwritten in place and follows the owner without lengthening the
        // ribbon.
        const TrackVertex* newest = control.Entry(control.count - 1);
        for (uint32_t j = 0; j < pointCount && !push; ++j) push = Dist(newest[j].position, points[j]) > kReplaceDistance;
    }
    // More output than one full curve means that a kept older part exists, which happens only in
    // the long form.
    const bool saturated = !wasEmpty && output.count > saturation;
    TrackVertex* entry = push ? control.PushEntry() : control.Entry(control.count - 1);
    for (uint32_t j = 0; j < pointCount; ++j) {
        std::memcpy(entry[j].position, points[j], sizeof entry[j].position);
        entry[j].colour = setup.colour[j];
        entry[j].u = entry[j].v = 0.0f;
    }
    if (push && saturated && (setup.flags & kTrackStyleNaturalSpline) == 0) {
        // The push has dropped the former oldest entry, so this one is now where the rebuilt curve
        // begins. It takes the smoothed position saved by the last Update, because a B-spline
        // starts exactly on its end entry and would otherwise break away from the kept part.
        TrackVertex* oldest = control.Entry(0);
        for (uint32_t j = 0; j < pointCount; ++j) std::memcpy(oldest[j].position, saved[j], sizeof oldest[j].position);
    }
    if ((setup.flags & kTrackStyleStraighten) != 0 && control.count > 1) {
        const TrackVertex* newest = control.Entry(control.count - 1);
        const float* f = newest[0].position;
        const float* t = newest[pointCount - 1].position;
        // A point half a cross-section beyond the inner end of the newest sample: inner end at 0
        // and outer end at 2 on an axis give -1.
        const float target[3] = {f[0] + (f[0] - t[0]) / 2, f[1] + (f[1] - t[1]) / 2, f[2] + (f[2] - t[2]) / 2};
        // Older entries keep their outer point and have the rest laid on a line towards the
        // target, from the outside in, at the distances measured from the first sample. The newest
        // entry is left alone because the target derives from it.
        for (uint32_t i = 0; i + 1 < control.count; ++i) {
            TrackVertex* e = control.Entry(i);
            float d[3] = {target[0] - e[pointCount - 1].position[0], target[1] - e[pointCount - 1].position[1],
                          target[2] - e[pointCount - 1].position[2]};
            Unit3(d);
            for (int32_t j = int32_t(pointCount) - 2; j >= 0; --j)
                for (int k = 0; k < 3; ++k) e[j].position[k] = e[j + 1].position[k] + d[k] * distances[j];
        }
    }
    // Seven values per control step plus the end: 1, 8 and 15 for one, two and three entries.
    curveCount = 7 * control.count - 6;
    pushed = push ? 1 : 0;
    // The output entry that receives the oldest curve value. After a push to three entries it is
    // 15 - 8 = 7, the oldest of the previous 8, so 8 entries are rewritten and 7 added; after a
    // replacement it is the last entry of the curve and nothing is added.
    restartIndex = push ? (curveCount >= 8 ? curveCount - 8 : 0) : curveCount - 1;
}

// Fits a cubic per coordinate through the control entries, oldest first. Needs m from 2 to 10,
// which Update and the control capacity ensure.
void CTrack::BuildNatural(float (*curve)[kTrackMaxPoints][4], uint32_t m, uint32_t count) const {
    SplineScratch& s = g_scratch;
    auto P = [&](uint32_t i, uint32_t j, int k) { return control.Entry(i)[j].position[k]; };
    for (uint32_t j = 0; j < pointCount; ++j)
        for (int k = 0; k < 3; ++k) {
            // Zero curvature at both ends is what makes the spline natural and closes the system
            // of equations.
            s.c[0][j][k] = 0.0f;
            s.c[m - 1][j][k] = 0.0f;
        }
    // Forward sweep of c(i-1) + 4c(i) + c(i+1) = 3(P(i+1) - 2P(i) + P(i-1)), then back substitution.
    float rhs[10][kTrackMaxPoints][3] = {};
    s.factor[0] = 0.0f;
    for (uint32_t i = 1; i + 1 < m; ++i) {
        // The pivot of the tridiagonal elimination: the factors run 1/4, then 1 / 3.75, and so on.
        // They stay below 1, so the denominator cannot reach 0.
        const float denominator = 4.0f - (i > 1 ? s.factor[i - 1] : 0.0f);
        s.factor[i] = 1.0f / denominator;
        for (uint32_t j = 0; j < pointCount; ++j)
            for (int k = 0; k < 3; ++k) {
                const float r = 3.0f * (P(i + 1, j, k) - 2.0f * P(i, j, k) + P(i - 1, j, k));
                rhs[i][j][k] = (r - (i > 1 ? rhs[i - 1][j][k] : 0.0f)) * s.factor[i];
            }
    }
    // Runs from new to old because c(i) needs c(i+1). With m = 2 there are no inner entries and
    // the loop does not run.
    for (uint32_t i = m - 2; i >= 1; --i) {
        for (uint32_t j = 0; j < pointCount; ++j)
            for (int k = 0; k < 3; ++k) s.c[i][j][k] = rhs[i][j][k] - s.factor[i] * s.c[i + 1][j][k];
        if (i == 1) break;
    }
    for (uint32_t i = 0; i + 1 < m; ++i)
        for (uint32_t j = 0; j < pointCount; ++j)
            for (int k = 0; k < 3; ++k) {
                s.b[i][j][k] = (P(i + 1, j, k) - P(i, j, k)) - (2.0f * s.c[i][j][k] + s.c[i + 1][j][k]) / 3.0f;
                s.d[i][j][k] = (s.c[i + 1][j][k] - s.c[i][j][k]) / 3.0f;
            }
    for (uint32_t out = 0; out < count; ++out) {
        // With count = 7m - 6 this is out / 7, so every seventh value falls on a control entry.
        // The final value has x = m - 1 and is taken from the last segment at t = 1, hence the
        // limit of m - 2.
        const float x = count > 1 ? float(out) * float(m - 1) / float(count - 1) : 0.0f;
        const uint32_t seg = std::min<uint32_t>(uint32_t(std::max(0.0f, x)), m - 2);
        const float t = x - float(seg);
        for (uint32_t j = 0; j < pointCount; ++j) {
            for (int k = 0; k < 3; ++k)
                curve[out][j][k] = P(seg, j, k) + s.b[seg][j][k] * t + s.c[seg][j][k] * t * t + s.d[seg][j][k] * t * t * t;
            curve[out][j][3] = 1.0f;
        }
    }
}

// Smooths without passing through the inner control entries; the curve still begins and ends
// exactly on the first and last, since indices outside the ring repeat the end entry.
void CTrack::BuildBSpline(float (*curve)[kTrackMaxPoints][4], uint32_t m, uint32_t count) const {
    uint32_t out = 0;
    for (uint32_t j = 0; j < count + 8 && out < count; ++j) {
        // Drops four samples next to either end, where the repeated end entry bunches the values
        // together. For m = 2 and count = 8, j takes 0, 5 to 10 and 15, giving t = -1, then 0 to 1
        // in steps of 0.2, then 2: eight values.
        if ((j >= 1 && j <= 4) || (j >= count + 3 && j <= count + 6)) continue;
        const float t = float(m + 1) * float(j) / float(count + 7) - 1.0f;
        for (uint32_t p = 0; p < pointCount; ++p) {
            float sum[3] = {};
            for (int32_t k = -2; k <= int32_t(m) + 1; ++k) {
                const float w = BSplineWeight(t - float(k));
                if (w == 0.0f) continue;
                const float* q = control.Entry(uint32_t(std::clamp<int32_t>(k, 0, int32_t(m) - 1)))[p].position;
                for (int c = 0; c < 3; ++c) sum[c] += w * q[c];
            }
            for (int c = 0; c < 3; ++c) curve[out][p][c] = sum[c];
            curve[out][p][3] = 1.0f;
        }
        ++out;
    }
}

// Writes one cross-section and its rim pair. With fresh set it is pushed in front and the entry
// index is not used; otherwise that entry is overwritten.
void CTrack::WriteEntry(uint32_t entry, const float (*points)[4], bool isNewest, bool natural, bool fresh) {
    const uint32_t last = pointCount - 1;
    // The B-spline's newest rim direction looks back at what entry 0 held before this write.
    float entry0Last[3] = {};
    const bool hadEntry0 = output.count > 0;
    if (hadEntry0) std::memcpy(entry0Last, output.Entry(0)[last].position, sizeof entry0Last);
    TrackVertex* e = fresh ? output.PushEntry() : output.Entry(entry);
    TrackVertex* r = nullptr;
    // A rim shorter than the output ring gets a new entry instead of an access past its end.
    if (rim.vertices != nullptr) r = fresh || entry >= rim.count ? rim.PushEntry() : rim.Entry(entry);
    float lastPoint[3] = {points[last][0], points[last][1], points[last][2]};
    if (r != nullptr) {
        float e3[3] = {lastPoint[0] - points[0][0], lastPoint[1] - points[0][1], lastPoint[2] - points[0][2]};
        float f[3];
        const float* newestLast = control.Entry(control.count - 1)[last].position;
        // The direction of travel at the outer point: towards the newest control entry for older
        // values, and away from the preceding position for the newest one.
        if (!isNewest) {
            for (int k = 0; k < 3; ++k) f[k] = newestLast[k] - lastPoint[k];
        } else {
            const float* before = control.count > 1 ? control.Entry(control.count - 2)[last].position : newestLast;
            if (!natural && hadEntry0) before = entry0Last;
            for (int k = 0; k < 3; ++k) f[k] = lastPoint[k] - before[k];
        }
        // The cross product of the ribbon's width and its travel, so the rim stands at right
        // angles to the ribbon's surface. If the two are parallel or one is zero, w stays zero and
        // both rim vertices coincide.
        float w[3] = {e3[1] * f[2] - e3[2] * f[1], e3[2] * f[0] - e3[0] * f[2], e3[0] * f[1] - e3[1] * f[0]};
        Unit3(w);
        for (int k = 0; k < 3; ++k) {
            r[0].position[k] = lastPoint[k] + kRimHalfWidth * w[k];
            r[1].position[k] = lastPoint[k] - kRimHalfWidth * w[k];
        }
        r[0].colour = r[1].colour = setup.colour[0];
        r[0].u = r[0].v = r[1].u = r[1].v = 0.0f;
    }
    for (uint32_t j = 0; j < pointCount; ++j) {
        std::memcpy(e[j].position, points[j], sizeof e[j].position);
        e[j].colour = setup.colour[j];
        e[j].u = e[j].v = 0.0f;
    }
    // Done after the copy above, which would overwrite the shift; the rim itself was placed from
    // the unshifted point.
    if (r != nullptr) {
        float d[3] = {lastPoint[0] - points[0][0], lastPoint[1] - points[0][1], lastPoint[2] - points[0][2]};
        Unit3(d);
        for (int k = 0; k < 3; ++k) e[last].position[k] = lastPoint[k] + kRimPush * d[k];
    }
}

void CTrack::WriteCurve(const float (*curve)[kTrackMaxPoints][4], uint32_t count, bool natural) {
    // Output entry e holds curve value count - 1 - e (entry 0 the newest).
    const bool partial = controlCapacity >= 10 && restartIndex < count && output.count > restartIndex;
    // Short ribbons are rewritten in full. A long one is too when the output no longer reaches the
    // restart index, for example after a fade has emptied it.
    if (!partial) {
        output.Clear();
        rim.Clear();
        for (uint32_t j = 0; j < count; ++j) WriteEntry(0, curve[j], j + 1 == count, natural, true);
        return;
    }
    // A long ribbon rewrites only its newest part: the curve from its oldest value on goes over the entries
    // from the restart index down to entry 0, and what is left of it is pushed in front. The entries older
    // than the restart index stay as they were.
    uint32_t value = 0;
    // With a full control ring after a push, count is 64 and the restart index 56: 57 values go
    // over entries 56 to 0 and the next loop pushes 7. The old entries 57 to 63 thereby become 64
    // to 70.
    for (int32_t e = int32_t(restartIndex); e >= 0; --e, ++value)
        WriteEntry(uint32_t(e), curve[value], value + 1 == count, natural, false);
    for (; value < count; ++value) WriteEntry(0, curve[value], value + 1 == count, natural, true);
}

// Expects AddPoints to have set the curve length and restart index. A ribbon with a single control
// entry has no length yet and produces no output.
void CTrack::Update() {
    if (!IsValid() || control.count < 2) return;
    const uint32_t m = control.count;
    const uint32_t count = curveCount;
    float curve[7 * 10][kTrackMaxPoints][4];
    const bool natural = (setup.flags & kTrackStyleNaturalSpline) != 0;
    if (natural) BuildNatural(curve, m, count);
    else BuildBSpline(curve, m, count);
    WriteCurve(curve, count, natural);
    // Remembers the outline where the next curve will begin once the ring is full: entry 56 for m
    // = 10, one control step from the old end. This has to come before Spread, or widening would
    // be fed back into the control ring.
    if (!natural && m >= 2 && 7 * m - 14 < output.count) {
        const TrackVertex* e = output.Entry(7 * m - 14);
        for (uint32_t j = 0; j < pointCount; ++j) {
            std::memcpy(saved[j], e[j].position, sizeof(float) * 3);
            saved[j][3] = 1.0f;
        }
    }
    // Fade comes first because it may drop entries and sets the visible count that MapTexture
    // divides by.
    Fade();
    Spread();
    MapTexture();
}

void CTrack::DropOldest(uint32_t k) {
    output.DropOldest(k);
    if (rim.vertices != nullptr) rim.DropOldest(k);
}

// Recomputes alpha from the style's colours on each call, so nothing builds up except the
// accumulator, which grows while the ribbon is ending and returns to 0 otherwise.
void CTrack::Fade() {
    if (setup.mode == 2.0f) {
        visibleCount = output.count;
        return;
    }
    fadeAccumulator = (flags & kTrackEnding) != 0 ? fadeAccumulator + float(setup.fadeStep) : 0.0f;
    uint32_t dead = 0;
    const uint32_t entries = output.count;
    for (uint32_t i = 0; i < entries; ++i) {
        TrackVertex* e = output.Entry(i);
        bool allZero = true;
        for (uint32_t j = 0; j < pointCount; ++j) {
            const float a = float(Alpha(setup.colour[j])) - float(i) * fadePerEntry - fadeAccumulator;
            // Alpha of 5 or less counts as gone: from 255 at 10 per entry, entry 24 has 15 and
            // entry 25 becomes 0.
            const uint32_t alpha = fadeAccumulator < 255.0f && a > 5.0f ? uint32_t(a) : 0u;
            e[j].colour = WithAlpha(setup.colour[j], alpha);
            if (alpha != 0) allZero = false;
        }
        if (rim.vertices != nullptr && i < rim.count) {
            TrackVertex* r = rim.Entry(i);
            r[0].colour = r[1].colour = e[0].colour;
        }
        if (allZero) ++dead;
    }
    visibleCount = entries - dead;
    if (dead == 0) return;
    // Dead entries within the first saturation entries stay, because the next partial rewrite goes
    // over them by index. Dropping everything empties the output, and Draw then returns early.
    if (dead == entries) DropOldest(entries);
    else if (output.count > saturation) DropOldest(std::min(dead, output.count - saturation));
}

void CTrack::Spread() {
    float s[kTrackMaxPoints];
    bool any = false;
    for (uint32_t j = 0; j < pointCount; ++j) {
        // Widening per output entry: a spread of 2 gives 1/7, so entry 7 is moved by 1 unit.
        s[j] = (setup.spread[j] - 1.0f) / 7.0f;
        any = any || s[j] != 0.0f;
    }
    if (!any) return;
    for (uint32_t i = 0; i < output.count; ++i) {
        // Entries below the saturation index are rewritten from the curve, so their full offset is
        // applied anew. Those beyond it are kept already widened and move on only when a push has
        // aged them.
        const float a = i < saturation ? float(i) : pushed != 0 ? float(saturation) : 0.0f;
        TrackVertex* e = output.Entry(i);
        for (uint32_t j = 0; j + 1 < pointCount; ++j) {
            if (a * s[j] == 0.0f && a * s[j + 1] == 0.0f) continue;
            float* p = e[j].position;
            float* q = e[j + 1].position;
            // Skips a pair with a coordinate that is not finite, so it cannot spread to the
            // neighbouring column.
            if (!Finite3(p) || !Finite3(q)) continue;
            float d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
            Unit3(d);
            for (int k = 0; k < 3; ++k) p[k] += d[k] * a * s[j];
            float back[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
            Unit3(back);
            for (int k = 0; k < 3; ++k) q[k] += back[k] * a * s[j + 1];
        }
    }
}

void CTrack::MapTexture() {
    // Holding the ribbon also clears its scroll, so a later release starts from zero.
    if ((flags & kTrackFrozen) != 0) {
        framesSinceRelease = 0;
        alongScroll = acrossScroll = 0.0f;
    } else {
        ++framesSinceRelease;
        alongScroll += setup.scrollAlong;
        acrossScroll += setup.scrollAcross;
        const bool scrolledAway = setup.mode != 2.0f ? alongScroll >= 3.0f : alongScroll >= 1.0f;
        // Without a fade (step 0, or mode 2) and without a forward scroll an ending ribbon would never go.
        const bool neverFades = !(setup.scrollAlong > 0.0f) && (setup.fadeStep == 0 || setup.mode == 2.0f);
        if (scrolledAway || (neverFades && (flags & kTrackEnding) != 0 && framesSinceRelease >= kIdleEndFrames)) {
            DropOldest(output.count);
            return;
        }
    }
    const uint32_t entries = output.count;
    for (uint32_t i = 0; i < entries; ++i) {
        TrackVertex* e = output.Entry(i);
        const float c = float(i) / float(entries) * acrossScroll;
        // u reaches 1 at the end of the visible part, not of the ring, so the texture spans what
        // can be seen; dead entries lie beyond 1.
        float u = visibleCount > 0 ? float(i) / float(visibleCount) : 0.0f;
        if (!(i == 0 && setup.mode < 1.0f)) u += alongScroll;
        e[0].v = 1.0f + c;
        e[pointCount - 1].v = -c;
        // The middle point's share of the width measured from the outer end: segment lengths 1 and
        // 3 give 0.75.
        if (pointCount == 3) e[1].v = fractions[1];
        if (pointCount == 4) {
            e[1].v = c + fractions[0] + fractions[1];
            e[2].v = fractions[1] - c;
        }
        for (uint32_t j = 0; j < pointCount; ++j) e[j].u = u;
        if (rim.vertices != nullptr && i < rim.count) {
            TrackVertex* r = rim.Entry(i);
            r[0].v = 1.0f + c;
            r[1].v = -c;
            r[0].u = r[1].u = u;
        }
    }
}

// Pass kind 0 draws scaled styles, 2 refracting ones and 1 those that are neither; other kinds
// draw nothing.
void CTrack::Draw(int32_t passKind) const {
    const uint32_t style = setup.flags;
    const bool scaled = (style & kTrackStyleScaled) != 0;
    const bool refraction = (style & kTrackStyleRefraction) != 0;
    if (passKind == 0 && !scaled) return;
    if (passKind == 1 && (scaled || refraction)) return;
    if (passKind == 2 && !refraction) return;
    if (passKind < 0 || passKind > 2 || output.count == 0) return;

    effect_draw::SetCullMode(2);
    effect_draw::SetDepthMode(1);
    // The rim uses the row after this one, so the two texture sets take rows 0 and 1 or 2 and 3;
    // the refraction rows 4 and 5 are common to both.
    const int32_t firstRow = setup.textureSet != 0 ? 0 : 2;
    const int32_t texture = RowTexture(firstRow, setup.columnA);
    if (texture == -1) return;
    const int32_t distortion = refraction ? RowTexture(4, setup.columnB) : -1;
    if (refraction && distortion == -1) return;
    BindClampedTrackTexture(0, texture);
    if (refraction) {
        BindClampedTrackTexture(1, distortion);
        CRenderTarget::SetTexture(kTrackSceneCopy, 2);
    }
    const float factor = scaled ? setup.colourFactor : 1.0f;
    // Refraction uses the first component as its strength and the second as the factor; the plain
    // program gets the factor in all four.
    const float constant[4] = {refraction ? setup.refraction * 0.02f : factor, factor, refraction ? 0.0f : factor,
                               refraction ? 0.0f : factor};
    vqd::gs_write_ps_registers(vqd::gs_current_render_context(), kTrackConstantRegister, constant, 1);
    const bool additive = (style & kTrackStyleAdditive) != 0;
    if (refraction) {
        effect_draw::SetBlendPreset(1);
        SetTrackPrograms("vs_track_ref", additive ? "ps_track_ref_add" : "ps_track_ref_blend");
    } else {
        effect_draw::SetBlendPreset(additive ? 2 : 1);
        SetTrackPrograms(nullptr, "ps_track");
    }

    // An identity on the matrix stack is the world matrix: the ribbons are in world space.
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (stack != nullptr && stack->push()) {
        stack->load_identity();
        vqd::gs_set_world_from_stack();
    } else {
        // Clearing the pointer after a failed push keeps the pop at the end from removing a matrix
        // that was not pushed here.
        stack = nullptr;
        vqd::gs_set_world_matrix(kIdentity);
    }

    const uint32_t entries = output.count;
    output.CopyOut(g_drawVertices);
    for (uint32_t s = 0; s + 1 < pointCount; ++s) {
        if (segmentVisible[s] == 0) continue;
        // Two indices per cross-section; the vertex count covers all columns because the strips
        // share one copied array.
        vqd::gs_draw_indexed_strip_up(g_drawVertices, entries * pointCount, TrackIndexList(firstList + s), 2 * entries,
                                      kTrackVertexBytes);
    }
    if (rim.vertices != nullptr && rim.count > 0) {
        const int32_t rimTexture = RowTexture(firstRow + 1, setup.columnA);
        // Without refraction the 0 merely passes the test below and is not bound.
        const int32_t rimDistortion = refraction ? RowTexture(5, setup.columnB) : 0;
        // A missing rim texture leaves out the rim alone; the ribbon has been drawn by then.
        if (rimTexture != -1 && rimDistortion != -1) {
            BindClampedTrackTexture(0, rimTexture);
            if (refraction) BindClampedTrackTexture(1, rimDistortion);
            rim.CopyOut(g_drawVertices);
            vqd::gs_draw_indexed_strip_up(g_drawVertices, rim.count * 2, TrackIndexList(0), 2 * rim.count,
                                          kTrackVertexBytes);
        }
    }
    if (stack != nullptr) stack->pop();
}
