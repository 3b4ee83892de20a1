/*
 * Records a character's bone palette once per step and redraws the character at earlier moments of
 * that recording. Update stores poses in a fixed set of samples, kept in time order in m_used, and
 * advances the trail's clock. The copy grid turns that clock into the times at which copies stand
 * and the opacity of each. DrawCopies finds the two poses around a time, blends them and lends the
 * result to the source as its palette. The direct trail draws straight to the current target,
 * while the colour trail draws off-screen, blurs, and tints the result over the scene within a
 * screen rectangle computed from the poses.
 */
#include "src/stage/after_image_trail.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/base/heap.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_immediate.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/render_context.h"
#include "engine/gs/state_packets.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "src/action/static_values.h"
#include "src/render_target/render_target.h"
#include "src/stage/stage_shader_use.h"
#include "src/human_draw.h"

namespace {
namespace after_image_trail {

// The lower bound keeps the interval above zero, as FirstTime divides by it and the grid loops
// step by it.
constexpr float kMinInterval = 0.01f;
constexpr float kAlphaScale = 1.6f;

void Identity(float m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

}  // namespace after_image_trail
}  // namespace

// Transposes the 3 by 4 palette matrix, whose translation is the last column, into a 4 by 4 matrix
// with the translation in the last row: m[1] goes to out[4], and m[3], m[7], m[11] go to out[12]
// to out[14]. ViewPosition relies on that last row.
void AfterImageRootMatrix(const float m[12], float out[16]) {
    for (int i = 0; i < 3; ++i) {
        out[i * 4 + 0] = m[0 * 4 + i];
        out[i * 4 + 1] = m[1 * 4 + i];
        out[i * 4 + 2] = m[2 * 4 + i];
        out[i * 4 + 3] = 0.0f;
    }
    out[12] = m[3];
    out[13] = m[7];
    out[14] = m[11];
    out[15] = 1.0f;
}

// ---- copy times

float AfterImageCopyGrid::FirstTime() const {
    // The phase decides whether copies stay or travel. With phase 0 the grid is fixed to multiples
    // of the interval: for now = 10 and interval = 4, t climbs 0, 4, 8 and stops at 8, the first
    // value not below the limit 6. With phase 1 it starts at now and moves along with the
    // character.
    float t = now * phase;
    const float limit = now - interval;
    if (t < limit) {
        // Whole steps at once, then the last one or two by repeated addition as the step rule has it.
        float steps = std::floor((limit - t) / interval) - 1.0f;
        // The bulk jump stops short of the limit, so rounding in the division cannot carry t past
        // the first valid time.
        if (steps > 0.0f) t += steps * interval;
        // An interval below the precision of t would never get there: stop when a step changes nothing.
        while (t < limit && t + interval > t) t += interval;
        if (t < limit) t = limit;
    }
    return t;
}

float AfterImageCopyGrid::Next(float t) const {
    const float next = t - interval;
    // A step lost to rounding ends the grid rather than repeating the same time for ever.
    return next < t ? next : -std::numeric_limits<float>::infinity();
}

// Opacity of a copy by age: rising from 0 at now, then flat at 1, then falling to 0 at the tail.
// holdFraction is the share of the time after the fade-in that is spent fading out, so a larger
// value shortens the flat part. With now = 100, length = 20, fadeInFraction = 0.25 and
// holdFraction = 0.5, fadeLimit is 95 and holdLimit 87.5; a copy at 97.5 gets 0.5. The comparisons
// before each division cover ramps of zero width.
float AfterImageCopyGrid::Ramp(float t) const {
    const float tail = Tail();
    const float fadeLimit = now - fadeInFraction * length;
    const float holdLimit = now - (1.0f - (1.0f - fadeInFraction) * holdFraction) * length;
    if (t > fadeLimit) return fadeLimit != now ? (t - now) / (fadeLimit - now) : 1.0f;
    if (t < holdLimit) return tail != holdLimit ? (tail - t) / (tail - holdLimit) : 1.0f;
    return 1.0f;
}

uint32_t AfterImageCopyGrid::Times(float* out, uint32_t capacity) const {
    const float tail = Tail();
    uint32_t n = 0;
    // Time 0 is left out here, as in the loops of CountMatrices and DrawCopies, which treat the
    // very first pose separately.
    for (float t = FirstTime(); t > 0.0f && t > tail && n < capacity; t = Next(t)) out[n++] = t;
    return n;
}

// ---- trail

AfterImageOption::AfterImageOption() {
    after_image_trail::Identity(m_firstRoot);
    after_image_trail::Identity(m_currentRoot);
}

AfterImageOption::~AfterImageOption() {
    while (auto* n = m_used.first()) m_used.remove(n);
    while (auto* n = m_free.first()) m_free.remove(n);
    vqd::heap_free_any_thread(m_poseBuffer);
    m_poseBuffer = nullptr;
}

// On false the trail is unusable and the caller deletes it; the destructor frees whatever was
// allocated by then.
bool AfterImageOption::Init(const AfterImageDesc& desc) {
    m_state = kNew;
    m_now = 0.0f;
    m_remaining = desc.recordingFrames;
    m_source = desc.source;
    m_interval = desc.interval < after_image_trail::kMinInterval ? after_image_trail::kMinInterval : desc.interval;
    m_length = desc.length;
    m_phase = desc.phase;
    m_fadeInFraction = desc.fadeInFraction;
    m_holdFraction = desc.holdFraction;
    m_blurRadius = desc.blurRadius;
    m_blurPasses = desc.blurPasses;
    m_opacity = desc.opacity;
    m_compositeMode = desc.compositeMode;
    for (int i = 0; i < 4; ++i) {
        m_colourA[i] = desc.colourA[i];
        m_colourB[i] = desc.colourB[i];
    }
    // Alpha is scaled once, here, and may pass 1: 0.5 becomes 0.8 and 0.75 becomes 1.2.
    m_colourA[3] *= after_image_trail::kAlphaScale;
    m_colourB[3] *= after_image_trail::kAlphaScale;
    if (m_source == nullptr || m_source->m_palette == nullptr || m_source->m_boneCount == 0) return false;
    // The bone count is fixed for the trail's life. The pose buffer, the copies in Record and the
    // scratch requests are all sized by it, so the source's palette must go on holding at least
    // this many matrices.
    m_bones = m_source->m_boneCount;
    const size_t bytes = static_cast<size_t>(kSamples) * m_bones * sizeof(AfterImageMatrix);
    m_poseBuffer = static_cast<AfterImageMatrix*>(vqd::heap_alloc_any_thread(bytes));
    if (m_poseBuffer == nullptr) return false;
    // Bone 10 is the reference only when it exists.
    m_referenceBone = m_bones > 10 ? 10u : 0u;
    if (m_source->m_boneBindVectors != nullptr) {
        std::memcpy(m_referencePoint, m_source->m_boneBindVectors[m_referenceBone], sizeof(m_referencePoint));
    }
    // Each sample owns a fixed slice of the one buffer: sample k starts at matrix k * m_bones, so
    // with 60 bones sample 2 starts at matrix 120.
    for (uint32_t k = 0; k < kSamples; ++k) {
        m_samples[k].pose = m_poseBuffer + static_cast<size_t>(k) * m_bones;
        m_free.push_back(&m_samples[k].link);
    }
    return true;
}

// The next recording step takes the count from 0 to -1, which stores one last pose and moves the
// trail to kStopped. Poses already recorded are still drawn.
void AfterImageOption::Stop() { m_remaining = 0; }

const AfterImageOption::Sample* AfterImageOption::Newest() const {
    return m_used.last() != nullptr ? m_used.last()->element : nullptr;
}

const AfterImageOption::Sample* AfterImageOption::Oldest() const {
    return m_used.first() != nullptr ? m_used.first()->element : nullptr;
}

AfterImageCopyGrid AfterImageOption::Grid() const {
    return AfterImageCopyGrid{m_now, m_length, m_interval, m_phase, m_fadeInFraction, m_holdFraction};
}

void AfterImageOption::Record() {
    // When no sample is free the oldest pose is overwritten, so the trail reaches back kSamples
    // poses at most. Appending at the end keeps m_used sorted by time, which FindOlder and
    // ViewCentres depend on.
    auto* node = m_free.first() != nullptr ? m_free.first() : m_used.first();
    if (node == nullptr) return;
    if (node->list != nullptr) node->list->remove(node);
    m_used.push_back(node);
    Sample* s = node->element;
    s->time = m_now;
    const float (*palette)[12] = m_source->m_palette;
    std::memcpy(s->pose, palette, static_cast<size_t>(m_bones) * sizeof(AfterImageMatrix));
    // Moves the reference point by the reference bone's matrix, which gives one position per pose
    // for the screen rectangle.
    const float* m = s->pose[m_referenceBone];
    const float* p = m_referencePoint;
    for (int i = 0; i < 3; ++i) s->reference[i] = m[i * 4] * p[0] + m[i * 4 + 1] * p[1] + m[i * 4 + 2] * p[2] + m[i * 4 + 3];
    s->reference[3] = 1.0f;
}

// One step of the trail. False tells the manager to delete it.
bool AfterImageOption::Update() {
    // The source's palette may have gone away since the trail started: then nothing more is recorded.
    const bool havePalette = m_source != nullptr && m_source->m_palette != nullptr;
    if (havePalette) AfterImageRootMatrix(m_source->m_palette[0], m_currentRoot);
    bool record = false;
    switch (m_state) {
    case kNew:
        m_state = kRecording;
        // The root at the first step stays fixed as the far end of the blur direction, while
        // m_currentRoot follows the character.
        std::memcpy(m_firstRoot, m_currentRoot, sizeof(m_firstRoot));
        record = true;
        break;
    case kRecording: record = true; break;
    case kStopped: {
        const Sample* oldest = Oldest();
        if (oldest != nullptr && oldest->time <= m_now - m_length) m_free.push_back(m_used.first());
        // Recording has stopped but the trail ends only when no pose is left, so the copies can
        // fade instead of vanishing.
        if (m_used.empty()) m_state = kEnded;
        break;
    }
    default: break;
    }
    if (record) {
        // A negative count from the start is not touched, so the trail records until Stop sets it
        // to 0. Otherwise one pose more than the count is taken: a count of 2 goes 1, 0, -1 and
        // records at all three steps.
        if (m_remaining >= 0) {
            --m_remaining;
            if (m_remaining < 0) m_state = kStopped;
        }
        if (havePalette) Record();
        else if (m_used.empty()) m_state = kEnded;
    }
    // Advanced after recording, so at draw time the newest pose is one step old: after the first
    // update the clock is 1 and the only pose has time 0.
    m_now += 1.0f;
    return m_state != kEnded;
}

const AfterImageOption::Sample* AfterImageOption::FindOlder(float t) const {
    const auto* newest = m_used.last();
    if (newest == nullptr) return nullptr;
    // The search starts one before the newest pose, so a result is sure to have a successor to
    // blend with. For poses at 0 to 5, t = 5 gives the pose at 4, and DrawCopies then reaches the
    // one at 5 with a factor of 1.
    for (auto* n = newest->prev; n != nullptr; n = n->prev)
        if (n->element->time <= t) return n->element;
    return nullptr;
}

// Writes the reference points in view space, newest first, and returns how many. The array must
// have room for kSamples rows.
uint32_t AfterImageOption::ViewCentres(const float v[16], float (*out)[4]) const {
    uint32_t n = 0;
    for (auto* node = m_used.last(); node != nullptr && n < kSamples; node = node->prev) {
        const Sample* s = node->element;
        if (s->time > m_now) continue;
        // Times only fall from here on, so the first pose that is too old ends the walk.
        if (s->time < m_now - m_length) break;
        const float* p = s->reference;
        for (int i = 0; i < 3; ++i) out[n][i] = p[0] * v[i] + p[1] * v[4 + i] + p[2] * v[8 + i] + v[12 + i];
        out[n][3] = 1.0f;
        ++n;
    }
    return n;
}

// Upper limit of what DrawCopies takes from the scratch block, so its tests must stay in step with
// the tests there. Copies that fall exactly on a recorded pose are counted although they need no
// blending. Five grid copies and the first pose at 60 bones give 360 matrices.
uint32_t AfterImageOption::CountMatrices() const {
    const Sample* newest = Newest();
    if (newest == nullptr) return 0;
    const AfterImageCopyGrid grid = Grid();
    uint32_t copies = 0;
    const float tail = grid.Tail();
    for (float t = grid.FirstTime(); t > 0.0f && t > tail; t = grid.Next(t)) {
        if (grid.Ramp(t) > 0.0f && t <= newest->time && FindOlder(t) != nullptr) ++copies;
    }
    const Sample* oldest = Oldest();
    // The pose at time 0 is a copy of its own until the tail passes 0 or its sample is reused.
    if (oldest != nullptr && oldest->time == 0.0f && tail <= 0.0f) ++copies;
    return copies * m_bones;
}

void AfterImageOption::DrawCopies() {
    const Sample* newest = Newest();
    if (newest == nullptr || m_source == nullptr) return;
    // Drawing a copy replaces the source's palette pointer. It has to be put back at the end, or
    // the character itself would be left in a pose of its trail.
    const float (*saved)[12] = m_source->m_palette;
    const AfterImageCopyGrid grid = Grid();
    const float tail = grid.Tail();
    AfterImageScratch* scratch = GetAfterImageScratch();
    for (float t = grid.FirstTime(); t > 0.0f && t > tail; t = grid.Next(t)) {
        const float a = grid.Ramp(t) * m_opacity;
        // Written as a negated comparison so that a NaN opacity is skipped as well. Times after
        // the newest pose have nothing to blend towards.
        if (!(a > 0.0f) || t > newest->time) continue;
        const Sample* older = FindOlder(t);
        if (older == nullptr) continue;
        const Sample* newer = older->link.next->element;
        // Poses are one clock step apart, so the divisor is not zero: t = 6.25 between the poses
        // at 6 and 7 gives 0.25. Exact hits use the stored pose directly and spare the scratch
        // block.
        const float f = (t - older->time) / (newer->time - older->time);
        if (f == 0.0f) {
            m_source->m_palette = older->pose;
        } else if (f == 1.0f) {
            m_source->m_palette = newer->pose;
        } else if (AfterImageMatrix* block = scratch != nullptr ? scratch->Take(m_bones) : nullptr) {
            // The twelve floats are blended one by one, with no separate treatment of the
            // rotation. Each blended copy has its own piece of the block, so earlier copies of the
            // run are not overwritten.
            for (uint32_t b = 0; b < m_bones; ++b)
                for (int k = 0; k < 12; ++k)
                    block[b][k] = older->pose[b][k] + (newer->pose[b][k] - older->pose[b][k]) * f;
            m_source->m_palette = block;
        }
        m_source->DrawAfterImage(a);
    }
    const Sample* oldest = Oldest();
    if (oldest != nullptr && oldest->time == 0.0f && tail <= 0.0f) {
        m_source->m_palette = oldest->pose;
        m_source->DrawAfterImage(grid.Ramp(0.0f) * m_opacity);
    }
    m_source->m_palette = saved;
}

void AfterImageOptionDirect::Draw() {
    if (!m_used.empty()) DrawCopies();
}

namespace {
namespace after_image_colour {

constexpr int32_t kCopiesTarget = 42;
// The blur passes alternate between these two. Draw lists them first in its targets array so that
// pixels[k & 1] belongs to the target of pass k.
constexpr int32_t kBlurTargets[2] = {11, 13};
constexpr int32_t kSecondCompositeTarget = 12;
// Shader registers of the blur's current position and radius and of the composite's colour (the text names
// none: those the game's other full-target passes use).
constexpr uint32_t kBlurPositionRegister = 224;
constexpr uint32_t kBlurRadiusRegister = 225;
constexpr uint32_t kCompositeColourRegister = 208;

// The blur's own vertex and pixel shaders.
void SetBlurShaders() {
    // The slots are looked up once, on the first call; the shaders are fetched from the set each
    // time, with 0 standing in when there is no set.
    static const uint32_t vs = StageShaderSlot("vs_afterimage_mblur01", 1), ps = StageShaderSlot("ps_afterimage_mblur01", 2);
    StageSetShaderStages(uint16_t(g_pShaderSet != nullptr ? g_pShaderSet->VertexShader(vs) : 0),
                         uint16_t(g_pShaderSet != nullptr ? g_pShaderSet->PixelShader(ps) : 0));
}
// The composite's effect.
void SetCompositeShaders() {
    static const uint32_t slot = StageShaderSlot("fx_afterimage01", 0);
    StageSetEffectSlot(slot);
}

// The view-space position of a matrix's translation row.
void ViewPosition(const float m[16], const float (*view)[4], float out[4]) {
    for (int k = 0; k < 3; ++k) out[k] = m[12] * view[0][k] + m[13] * view[1][k] + m[14] * view[2][k] + view[3][k];
    out[3] = 1.0f;
}

}  // namespace after_image_colour
}  // namespace

void AfterImageOptionColor::Draw() {
    using namespace after_image_colour;
    vqd::render_context* c = vqd::gs_current_render_context();
    if (m_used.empty() || c == nullptr || !CRenderTarget::Exists()) return;
    // 1. What the trail covers on screen, and 2. the pixels of it on each target it passes through.
    float view[16];
    std::memcpy(view, c->transform.view.m, sizeof view);
    float centres[kSamples][4];
    const uint32_t n = ViewCentres(view, centres);
    float rect[4];
    // This test and the pixel tests below come before the first target change, so returning here
    // leaves no render state to restore.
    if (!AfterImageScreenRect(centres, n, c->transform.projection.m[0][0], c->transform.projection.m[1][1], rect)) return;
    const int32_t targets[3] = {kBlurTargets[0], kBlurTargets[1], kCopiesTarget};
    int32_t pixels[3][4];
    for (int i = 0; i < 3; ++i) {
        const int32_t id = CRenderTarget::GetTextureId(targets[i]);
        const float w = id >= 0 ? float(vqd::gs_get_texture_width(id)) : 0.0f;
        const float h = id >= 0 ? float(vqd::gs_get_texture_height(id)) : 0.0f;
        // A target without a texture has size 0, which makes its pixel rectangle empty and skips
        // the whole trail.
        if (!AfterImagePixelRect(rect, w, h, pixels[i])) return;
    }
    const int32_t remembered = CRenderTarget::GetCurrent();
    // 3. The copies, off-screen.
    CRenderTarget::Select(kCopiesTarget);
    vqd::gs_clear(1, 0);
    DrawCopies();
    CRenderTarget::Select(remembered);
    // 4. Blurred along the way the character came.
    int32_t result = kCopiesTarget;
    // Each pass reads the previous result and writes the other target: pass 0 reads 42 and writes
    // 11, pass 1 reads 11 and writes 13, pass 2 reads 13 and writes 11. No pass reads the target
    // it draws to, and with no passes the sharp copies are composited.
    for (uint32_t k = 0; k < m_blurPasses; ++k) {
        const int32_t target = kBlurTargets[k & 1];
        CRenderTarget::Select(target);
        vqd::gs_clear(1, 0);
        vqd::gs_set_screen_rect(pixels[k & 1], 0);
        float now[4], start[4];
        ViewPosition(m_currentRoot, c->transform.view.m, now);
        ViewPosition(m_firstRoot, c->transform.view.m, start);
        // A pure translation in view space from the current root to the first one; with now at (0,
        // 0, -5) and start at (2, 0, -5) it moves by (2, 0, 0).
        const float move[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,
                                start[0] - now[0], start[1] - now[1], start[2] - now[2], 1};
        vqd::gs_set_matrix_slots(3, move, 1, 0);
        // The radius halves with each pass: 8, 4, 2 and so on. The exponent stops at -60.
        const float radius = m_blurRadius * std::ldexp(1.0f, -int(k < 60 ? k : 60));
        const float radii[4] = {radius, radius, radius, radius};
        vqd::gs_write_vs_registers(c, kBlurPositionRegister, now, 1);
        vqd::gs_write_vs_registers(c, kBlurRadiusRegister, radii, 1);
        vqd::gs_set_texture(uint32_t(CRenderTarget::GetTextureId(result)));
        CRenderTarget::SetTextureFilter(result, 1);
        CRenderTarget::SetTextureAddress(result, 0, 0, 0);
        vqd::gs_set_depth_mode(0);
        vqd::gs_set_blend_mode(3);
        SetBlurShaders();
        StageFullTargetQuad();
        result = target;
    }
    CRenderTarget::Select(remembered);
    // 5-6. Tinted over target 12 and over the scene.
    auto composite = [&](const float colour[4], uint32_t mode) {
        // The pixel rectangle is worked out anew for the current target, since target 12 and the
        // scene may differ in size.
        const int32_t id = CRenderTarget::GetCurrent();
        int32_t px[4];
        if (!AfterImagePixelRect(rect, CRenderTarget::GetWidth(id), CRenderTarget::GetHeight(id), px)) return;
        vqd::gs_set_screen_rect(px, 0);
        vqd::gs_write_ps_registers(c, kCompositeColourRegister, colour, 1);
        vqd::gs_set_texture(uint32_t(CRenderTarget::GetTextureId(result)));
        vqd::gs_set_depth_mode(mode & 0x0F);
        vqd::gs_set_blend_mode(3);
        SetCompositeShaders();
        StageFullTargetQuad();
    };
    // A tint without alpha is skipped. The previous target is selected again before the second
    // composite, which belongs on the scene.
    if (m_colourB[3] > 0.0f) {
        CRenderTarget::Select(kSecondCompositeTarget);
        composite(m_colourB, 2);
        CRenderTarget::Select(remembered);
    }
    if (m_colourA[3] > 0.0f) composite(m_colourA, m_compositeMode);
    // 7. The 2-D screen rectangle covers the whole target again.
    vqd::gs_set_screen_rect(nullptr, 0);
}

// ---- the colour trail's screen rectangle

namespace {
namespace after_image_rect {

constexpr float kEyeInside = 0.99f;
constexpr float kInFront = -0.01f;
constexpr float kTouchesEyePlane = 1.0000001f;

// The range of a / -z that a unit circle around (a, z) covers seen from the origin, as [lo, hi]; a side
// that reaches the eye's own plane is unbounded. False when the circle reaches the origin in this plane.
bool TangentRange(float a, float z, float& lo, float& hi) {
    const float d2 = a * a + z * z;
    // Inside the unit circle there are no tangents, and asin would get an argument above 1. For a
    // = 0 and z = -2 the half angle is 30 degrees and the range is about -0.577 to 0.577.
    if (d2 <= kTouchesEyePlane) return false;
    const float centre = std::atan2(a, -z);
    const float half = std::asin(1.0f / std::sqrt(d2));
    const float quarter = 1.5707964f;
    lo = centre - half <= -quarter ? -std::numeric_limits<float>::infinity() : std::tan(centre - half);
    hi = centre + half >= quarter ? std::numeric_limits<float>::infinity() : std::tan(centre + half);
    return true;
}

}  // namespace after_image_rect
}  // namespace

// Bounds unit spheres around the view-space centres, as fractions of the screen with y downwards.
// With no centres the full rectangle is returned.
bool AfterImageScreenRect(const float (*c)[4], uint32_t count, float m00, float m11, float out[4]) {
    using namespace after_image_rect;
    const float inf = std::numeric_limits<float>::infinity();
    float xlo = inf, xhi = -inf, ylo = inf, yhi = -inf;
    bool whole = count == 0;
    for (uint32_t i = 0; i < count && !whole; ++i) {
        const float x = c[i][0], y = c[i][1], z = c[i][2];
        // The view looks along -z. An eye inside a sphere, or a centre level with or behind the
        // eye, gives no usable tangents, so the whole screen is taken.
        if (x * x + y * y + z * z < kEyeInside || z > kInFront) {
            whole = true;
            break;
        }
        float lo, hi;
        if (TangentRange(x, z, lo, hi)) {
            xlo = std::min(xlo, lo);
            xhi = std::max(xhi, hi);
        } else {
            // The eye can be outside the sphere and still inside its circle in one plane: for (0,
            // 3, -0.5) x is unbounded while y keeps a finite range.
            xlo = -inf;
            xhi = inf;
        }
        if (TangentRange(y, z, lo, hi)) {
            ylo = std::min(ylo, lo);
            yhi = std::max(yhi, hi);
        } else {
            ylo = -inf;
            yhi = inf;
        }
    }
    if (whole) {
        out[0] = AfterImageFullRect.x, out[1] = AfterImageFullRect.y;
        out[2] = AfterImageFullRect.z, out[3] = AfterImageFullRect.w;
        return true;
    }
    // Maps the tangents through the projection scale to 0..1. The y axis flips, so the top edge
    // comes from yhi. A sphere at (0, 0, -2) with m00 = 1 covers about 0.211 to 0.789 in x.
    float x0 = 0.5f + 0.5f * m00 * xlo, x1 = 0.5f + 0.5f * m00 * xhi;
    float y0 = 0.5f - 0.5f * m11 * yhi, y1 = 0.5f - 0.5f * m11 * ylo;
    if (!(x0 < x1) || !(y0 < y1)) return false;
    // A range wholly off-screen collapses here, such as 1.2 to 1.5 becoming 1 to 1. The result is
    // still true, and AfterImagePixelRect then rejects it as empty.
    out[0] = std::clamp(x0, 0.0f, 1.0f);
    out[1] = std::clamp(y0, 0.0f, 1.0f);
    out[2] = std::clamp(x1, 0.0f, 1.0f);
    out[3] = std::clamp(y1, 0.0f, 1.0f);
    return true;
}

// Both edges are truncated to whole pixels: 0.211 to 0.789 of 1280 gives 270 to 1009. A range that
// falls within one pixel, such as 0.5 to 0.5005, becomes 640 to 640 and returns false.
bool AfterImagePixelRect(const float rect[4], float w, float h, int32_t out[4]) {
    out[0] = static_cast<int32_t>(std::max(0.0f, rect[0] * w));
    out[1] = static_cast<int32_t>(std::max(0.0f, rect[1] * h));
    out[2] = static_cast<int32_t>(std::min(w, rect[2] * w));
    out[3] = static_cast<int32_t>(std::min(h, rect[3] * h));
    return out[0] < out[2] && out[1] < out[3];
}
