/*
 * Turns lists of screen-effect animations into camera settings and draws over the scene: blurs, a
 * lens flare, a depth-based focus blur, colour fades, vignettes and pictures. Several kinds work
 * through a working record: a frame starts from the base, Apply blends or copies an animation's
 * record in, LateUpdate then overrides it for the first-person camera or loads files, and Draw
 * reads the result. The fade, gradation and picture kinds walk the animation list in Draw instead.
 * The blur also carries the last camera from one Draw to the next. Render state is global, so
 * draws here put back the target, world matrix or 2-D size they changed.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/gs/gs_facade.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/ib_upload.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture_description.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "port/letterbox.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_area_ranges.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_first_person.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/effect_haze.h"
#include "src/effect/effect_play_screen.h"
#include "src/effect/effect_rain.h"
#include "src/effect/screen_effect_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/render_target/render_target.h"
#include "src/scene/scene_pass.h"

namespace screen_effect_kinds {
namespace {

constexpr int32_t kThunderId = 54;
// The row constants address the effect file manager, which finds a file by row and column. The
// column is the flare number, the picture number or the mask's texture, depending on the row.
constexpr int32_t kLensFlareTextureRow = 13;
constexpr int32_t kLensFlareRow = 17;
constexpr int32_t kPictureRow = 18;
constexpr int32_t kMaskRow = 22;
// The focus blur both samples this target and lays its layers back onto it.
constexpr int32_t kSceneTarget = 40;
// Gradation bands and pictures are authored in this layout whatever size the target has. On a
// target 1920 wide, a band edge 640 right of the centre lands 640 * 1920 / 1280 = 960 pixels right
// of it.
constexpr float kLayoutWidth = 1280.0f;
constexpr float kLayoutHeight = 720.0f;

// While this is non-zero, pictures are drawn without the letterbox adjustment. It stays set until
// it is cleared explicitly.
uint8_t g_pictureSwitch = 0;

// Copied byte for byte into the vertex buffer, so field order and size are part of the vertex
// format.
struct ScreenVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// 12 bytes of position, 4 of colour and 8 of texture coordinates. Padding or an extra field would
// shift every vertex after the first.
static_assert(sizeof(ScreenVertex) == 24);

// Null is a normal answer before the camera manager exists, so callers test for it.
CCameraBase* Camera() { return g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr; }

// Taking the array by reference fixes the count at four and makes sizeof v the whole 96 bytes;
// with a pointer parameter it would be the size of the pointer.
void DrawScreenQuad(const ScreenVertex (&v)[4]) {
    auto* out = static_cast<ScreenVertex*>(vqd::gs_begin_quads(4, sizeof(ScreenVertex)));
    // Without a buffer the quad is dropped, and the end call is skipped because nothing was begun.
    if (out == nullptr) return;
    std::memcpy(out, v, sizeof v);
    vqd::gs_end_quads();
}

// Sizes come from the target selected at the time of the call, so the target has to be selected
// first. Corners run top left, bottom left, bottom right, top right.
void DrawFullTargetQuad(uint32_t colour) {
    const float w = CRenderTarget::GetCurrentWidth();
    const float h = CRenderTarget::GetCurrentHeight();
    const ScreenVertex v[4] = {{0, 0, 0, colour, 0, 0},
                               {0, h, 0, colour, 0, 1},
                               {w, h, 0, colour, 1, 1},
                               {w, 0, 0, colour, 1, 0}};
    DrawScreenQuad(v);
}

// Packs alpha into the top byte, then red, green and blue. Channels are masked, not clamped, so
// 256 becomes 0; callers with values outside 0 to 255 clamp them first, as BandColour does.
uint32_t ColourWord(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a & 0xFFu) << 24 | (r & 0xFFu) << 16 | (g & 0xFFu) << 8 | (b & 0xFFu);
}

// The first-person camera in its free look (its look-back views are sub-modes 1 and 2).
bool SubjectiveCamera() {
    const CCameraBase* c = Camera();
    if (c == nullptr || c->GetKind() != kCameraKindFirstPerson) return false;
    // The kind has already said first person. If the object is not of this class there is no look
    // mode to read, and it counts as free look.
    const auto* first = dynamic_cast<const CCameraFirstPerson*>(c);
    return first == nullptr || first->m_lookMode == 0;
}

// The conversation's request that the first-person view zoom in on its target.
bool SubjectiveZoom() {
    // The cast gives null both when no such action exists and when it is of another class, so one
    // test covers both.
    const auto* talk = dynamic_cast<const CCCC*>(GetActionById(kCCCCActionId));
    return talk != nullptr && talk->m_lookZoomRequest != 0;
}

// The camera's view times its projection (row vectors).
void ViewProjection(const CCameraBase& c, float (&out)[16]) {
    // View comes first and projection second because vectors are rows multiplied from the left.
    // Swapping the factors would project before the point is in view space.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            float v = 0.0f;
            for (int i = 0; i < 4; ++i) v += c.m_view[4 * r + i] * c.m_projection[4 * i + k];
            out[4 * r + k] = v;
        }
}

// A world point through a row-vector matrix.
void TransformToClip(const float* p, const float (&m)[16], float (&out)[4]) {
    // The point's fourth component is taken as 1, so elements 12 to 15 are added whole as the
    // translation. out[3] is the divisor for the perspective divide, which is left to the caller
    // along with its zero test.
    for (int k = 0; k < 4; ++k) out[k] = p[0] * m[k] + p[1] * m[4 + k] + p[2] * m[8 + k] + m[12 + k];
}

// The distance of a world point in front of the camera, through its view matrix.
float ViewDepth(const CCameraBase& c, const float* p) {
    // View space looks down negative z, so the sign is turned: a point at view z = -5 has depth 5,
    // and points behind the camera come out negative.
    return -(p[0] * c.m_view[2] + p[1] * c.m_view[6] + p[2] * c.m_view[10] + c.m_view[14]);
}

// Projects the eye-to-point vector on the eye-to-target direction. With the eye at the origin, the
// target at (0, 0, -10) and the point at (3, 0, -4), the dot product is 40 and the length 10,
// giving 4; the sideways 3 does not count. Passing the camera's own target returns the full
// distance to it.
float ViewDistance(const float* point) {
    // Distance along the camera's view direction from the eye.
    const CCameraBase* c = Camera();
    if (c == nullptr || point == nullptr) return 0.0f;
    const float* eye = c->GetEye();
    const float* at = c->GetTarget();
    float d[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Eye and target in one place give no direction and would divide by zero.
    if (len <= 0.0f) return 0.0f;
    return ((point[0] - eye[0]) * d[0] + (point[1] - eye[1]) * d[1] + (point[2] - eye[2]) * d[2]) / len;
}

// The blur's vertices, with second coordinates into the mask when one is loaded: M^-1 (vertex - centre) + 0.5
// in the layout scale of the target.
struct BlurMaskVertex {
    float x, y, z;
    uint32_t colour;
    float u, v, mu, mv;
};
// The plain 24-byte vertex plus 8 bytes of mask coordinates; DrawBlurVertices passes this size as
// the stride.
static_assert(sizeof(BlurMaskVertex) == 32);

// Draws n vertices in one of two formats. Without a mask they are copied as they are; with one,
// each is rebuilt in the longer format. Callers pass a mask only when its texture is bound.
void DrawBlurVertices(bool fan, const ScreenVertex* v, uint32_t n, const ScreenMask* mask) {
    const float w = CRenderTarget::GetCurrentWidth();
    const float h = CRenderTarget::GetCurrentHeight();
    if (mask == nullptr) {
        void* out = fan ? vqd::gs_begin_triangle_fan(n, sizeof(ScreenVertex)) : vqd::gs_begin_quads(n, sizeof(ScreenVertex));
        if (out == nullptr) return;
        std::memcpy(out, v, sizeof(ScreenVertex) * n);
    } else {
        void* raw = fan ? vqd::gs_begin_triangle_fan(n, sizeof(BlurMaskVertex)) : vqd::gs_begin_quads(n, sizeof(BlurMaskVertex));
        if (raw == nullptr) return;
        auto* out = static_cast<BlurMaskVertex*>(raw);
        for (uint32_t i = 0; i < n; ++i) {
            out[i] = {v[i].x, v[i].y, v[i].z, v[i].colour, v[i].u, v[i].v, 0.0f, 0.0f};
            // The mask coordinates come from the vertex's position in the target, so they stay
            // tied to the screen even when the picture's own coordinates are stretched by the
            // zoom.
            ScreenMaskCoordinates(*mask, w, h, true, v[i].x, v[i].y, out[i].mu, out[i].mv);
        }
    }
    // The end call has to match the primitive that was begun above.
    if (fan)
        vqd::gs_end_triangle_fan();
    else
        vqd::gs_end_quads();
}

void DrawBlurQuad(uint32_t colour, const ScreenMask* mask) {
    const float w = CRenderTarget::GetCurrentWidth();
    const float h = CRenderTarget::GetCurrentHeight();
    const ScreenVertex v[4] = {{0, 0, 0, colour, 0, 0},
                               {0, h, 0, colour, 0, 1},
                               {w, h, 0, colour, 1, 1},
                               {w, 0, 0, colour, 1, 0}};
    DrawBlurVertices(false, v, 4, mask);
}

// The zoom fan of the blur: the centre and the four corners of the target (moved by the shift and scaled
// about the centre by the strength for the zoom trail), closed on the first corner.
void DrawZoomFan(const BlurParams& p, bool scaled, uint32_t colour, const ScreenMask* mask) {
    const float w = CRenderTarget::GetCurrentWidth();
    const float h = CRenderTarget::GetCurrentHeight();
    // The centre is stored as a fraction of the target: 0.5 on a width of 1280 is x = 640.
    const float cx = w * p.centreU, cy = h * p.centreV;
    // The shift moves only the right and bottom edges, so it stretches the picture rather than
    // sliding it. With w = 1280 and shiftX = 10 the right edge goes to 1290 and the left stays at
    // 0.
    const float w1 = scaled ? w + p.shiftX : w;
    const float h1 = scaled ? h + p.shiftY : h;
    float corners[4][2] = {{0, 0}, {0, h1}, {w1, h1}, {w1, 0}};
    if (scaled)
        for (auto& c : corners) {
            // Strength 1 leaves the corners where they are. With cx = 640 and strength 1.1, the
            // left edge moves from 0 to -64 and the right from 1280 to 1344, so the picture grows
            // about the centre.
            c[0] = cx + (c[0] - cx) * p.strength;
            c[1] = cy + (c[1] - cy) * p.strength;
        }
    static constexpr float kUv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    ScreenVertex v[6];
    // The hub shows the texel at its own fraction of the picture, so the centre stays still while
    // the corners move.
    v[0] = {cx, cy, 0, colour, p.centreU, p.centreV};
    // A fan needs its first rim point again to close: i % 4 gives corners 0, 1, 2, 3, 0, which
    // makes four triangles out of six vertices.
    for (int i = 0; i < 5; ++i) {
        const int k = i % 4;
        v[1 + i] = {corners[k][0], corners[k][1], 0, colour, kUv[k][0], kUv[k][1]};
    }
    DrawBlurVertices(true, v, 6, mask);
}

// Does nothing when the action does not exist, so it can be called again every frame.
void DestroyAction(int32_t id) {
    if (CActionBase* a = GetActionById(id)) a->DestroyNow();
}

// All four corners of an element carry the same size and offset; only x, y and the texture
// coordinates differ between them.
struct FlareVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
    float size, offset;  // the vertex shader places the element on the axis and scales it
};
static_assert(sizeof(FlareVertex) == 32);

// The description file is big-endian. Building the word by shifts gives the same result on any
// host: bytes 3F 80 00 00 become 0x3F800000.
uint32_t FlareWord(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The word's bits are copied, not converted, so 0x3F800000 reads as 1.0. Copying also avoids
// aliasing a uint32_t as a float.
float FlareFloat(const uint8_t* p) {
    const uint32_t w = FlareWord(p);
    float f = 0.0f;
    std::memcpy(&f, &w, 4);
    return f;
}

}  // namespace
}  // namespace screen_effect_kinds

using namespace screen_effect_kinds;

// ---- blur

CScreenEffectBlur::CScreenEffectBlur() {
    // These two masks belong to the blur itself: faceMask serves mode 5, subjectiveMask the free
    // look, where LateUpdate replaces this scale on every call.
    faceMask.scale = 800.0f;
    subjectiveMask.scale = 1200.0f;
    const float one = 1.0f;
    // Stores the bit pattern of 1.0f in the field, with no numeric conversion.
    std::memcpy(&faceMask.value, &one, 4);
    std::memcpy(&subjectiveMask.value, &one, 4);
    // Until its first draw the blur has seen no camera: it takes the frame's view as the last one, so a
    // pan-dolly blur drawn at once places the face through it rather than through no view at all.
    if (const vqd::render_context* rc = vqd::gs_current_render_context())
        std::memcpy(previousViewProjection, rc->transform.view.m, sizeof previousViewProjection);
}

CScreenEffectAnimation* CScreenEffectBlur::NewAnimation() { return new CScreenEffectAnimationOf<BlurParams>(); }

// Starting again from the base keeps the blends in Apply from piling up frame after frame. While
// the face blur holds, fixed values for mode 5 take the base's place.
void CScreenEffectBlur::BeginFrame() {
    if (!FaceBlurHolds()) {
        working = base;
        return;
    }
    // The face blur takes the blur over; what it does not set stays as last frame left it.
    working.alpha = working.blue = working.green = working.red = 255;
    working.centreV = 0.0f;
    working.shiftY = 0.0f;
    working.mode = 5;
    working.strength = 1.0f;
    working.projectPoint = 0;
}

// Moves the working record toward the animation's by its weight. Each animation starts from what
// the one before it left, so their order changes the result.
void CScreenEffectBlur::Apply(CScreenEffectAnimation* animation) {
    if (animation == nullptr) return;
    const BlurParams& r = RecordOf(animation);
    const float t = animation->weight;
    working.alpha = ScreenEffectBlend(working.alpha, r.alpha, t);
    working.blue = ScreenEffectBlend(working.blue, r.blue, t);
    working.green = ScreenEffectBlend(working.green, r.green, t);
    working.red = ScreenEffectBlend(working.red, r.red, t);
    working.centreU = ScreenEffectBlend(working.centreU, r.centreU, t);
    working.centreV = ScreenEffectBlend(working.centreV, r.centreV, t);
    working.shiftX = ScreenEffectBlend(working.shiftX, r.shiftX, t);
    working.shiftY = ScreenEffectBlend(working.shiftY, r.shiftY, t);
    // Modes, switches and the world point are choices with nothing in between. They are taken over
    // whole even at a small weight, and the last animation applied wins.
    working.mode = r.mode;
    working.strength = ScreenEffectBlend(working.strength, r.strength, t);
    working.followCamera = r.followCamera;
    working.projectPoint = r.projectPoint;
    std::memcpy(working.point, r.point, sizeof working.point);
    working.zMask = r.zMask;
    working.zMaskA = ScreenEffectBlend(working.zMaskA, r.zMaskA, t);
    working.zMaskB = ScreenEffectBlend(working.zMaskB, r.zMaskB, t);
}

// Runs after the animations, so in the free look it replaces what they blended with a zoom blur
// about the screen centre. In other views it only clears the flag; swing and subjectiveStrength
// keep their values for the next time.
void CScreenEffectBlur::LateUpdate() {
    subjectiveCamera = SubjectiveCamera() ? 1 : 0;
    if (subjectiveCamera == 0) return;
    float target = 1900.0f;
    if (SubjectiveZoom()) {
        // Eases toward -0.3 by a tenth of the remaining way per call: 0, -0.03, -0.057 and so on.
        swing -= (swing + 0.3f) * 0.1f;
        target = 1200.0f;
    } else {
        // Without the zoom request the blur dies away by a tenth per call: -0.3, -0.27, -0.243.
        swing *= 0.9f;
    }
    // The mask tightens and opens by the same rule: going from 1900 toward 1200 it passes 1830,
    // then 1767. The step is per call, not per unit of time.
    subjectiveStrength += (target - subjectiveStrength) * 0.1f;
    // A mask scale at or below 0 has no inverse; keep it above 0.
    subjectiveMask.scale = std::max(subjectiveStrength, 1.0f);
    working.alpha = working.blue = working.green = working.red = 255;
    working.centreU = working.centreV = 0.5f;
    working.shiftY = 0.0f;
    working.mode = 4;
    working.strength = swing;
    // With this off, Draw takes its strength from swing (0.01 * -0.3 = -0.003 at full zoom) and
    // not from the camera's motion. Clearing projectPoint keeps the centre at 0.5.
    working.followCamera = 0;
    working.projectPoint = 0;
}

// Modes 0 and 1 count as off at full alpha, so mode 0 with alpha 255 is hidden and with 128 is
// shown. Modes 3 and 4 that follow the camera, and mode 5, are visible whatever their alpha; Draw
// may still find nothing to smear. Otherwise alpha 0 hides the blur.
int32_t CScreenEffectBlur::IsVisible() const {
    if (working.mode < 2 && working.alpha >= 255) return 0;
    if ((working.mode == 3 || working.mode == 4) && working.followCamera != 0) return 1;
    if (working.mode == 5) return 1;
    return working.alpha != 0 ? 1 : 0;
}

// The blur's own mask has priority in the free look. The result can be null, which Draw treats as
// no mask.
const ScreenMask* CScreenEffectBlur::FindMask() const {
    return subjectiveCamera != 0 ? &subjectiveMask : FindAnimationMask();
}

// Prepares the mask and the camera history, draws by mode, then stores this frame's camera for the
// next. The small lambdas share mask, drawMask, blurVector and working, so the order in which the
// cases call them matters.
void CScreenEffectBlur::Draw() {
    const CCameraBase* camera = Camera();
    bool keepEye = false;
    auto remember = [&] {
        if (camera == nullptr) return;
        // The camera-following pan stores an eye of its own, which must not be overwritten here.
        if (!keepEye) std::memcpy(previousEye, camera->GetEye(), sizeof previousEye);
        std::memcpy(previousLookAt, camera->GetTarget(), sizeof previousLookAt);
        ViewProjection(*camera, previousViewProjection);
    };
    if (IsVisible() == 0) {
        // The history advances even when nothing is drawn. Otherwise the first visible frame would
        // measure motion against a camera from long ago.
        remember();
        return;
    }
    // Modes 3 to 5 sample target 2 as their picture, so it is refreshed before they draw. Modes 0
    // and 1 sample target 41 and skip the copy.
    if (working.mode >= 3) CRenderTarget::Copy(kSceneTarget, 2, 1, 0);
    // The pan-dolly blur always goes through the face mask, which it places itself below.
    const ScreenMask* mask = working.mode == 5 ? &faceMask : FindMask();
    vqd::gs_set_blend_mode(3);
    effect_draw::SetDepthMode(3);
    vqd::gs_set_world_default();
    // An eye of zero stands for no history, and there is nothing to compare then.
    if (camera != nullptr && previousEye[0] != 0.0f && previousEye[1] != 0.0f) {
        const float* eye = camera->GetEye();
        const float* at = camera->GetTarget();
        float dot = 0.0f, eyeMove = 0.0f, atMove = 0.0f;
        for (int i = 0; i < 3; ++i) {
            dot += (at[i] - eye[i]) * (previousLookAt[i] - previousEye[i]);
            eyeMove += (eye[i] - previousEye[i]) * (eye[i] - previousEye[i]);
            atMove += (at[i] - previousLookAt[i]) * (at[i] - previousLookAt[i]);
        }
        // A jump counts as a cut and wipes the history, so the blur does not streak across two
        // unrelated views. The moves are squared: 4.0 means more than 2 units, so an eye that
        // moved 3 units (9) is a cut.
        if (dot < 0.8f || eyeMove > 4.0f || atMove > 4.0f) {
            std::memset(previousEye, 0, sizeof previousEye);
            std::memset(previousLookAt, 0, sizeof previousLookAt);
            std::memset(blurVector, 0, sizeof blurVector);
        }
    }
    // The mask's value goes to the shaders; its texture, once loaded, to slot 1 with the coordinates into it.
    const ScreenMask* drawMask = nullptr;
    auto useMask = [&] {
        if (mask == nullptr) return;
        effect_draw::SetMaskValue(mask->value);
        CEffectFileManager* files = GetEffectFileManager();
        if (files != nullptr && files->IsLoaded(kMaskRow, int32_t(mask->texture))) {
            vqd::gs_set_texture_unit(1, files->GetResourceId(kMaskRow, int32_t(mask->texture)));
            drawMask = mask;
        }
    };
    // Mode 5 waits until PanDollyBlur has run, since the mask is not placed before that.
    if (working.mode != 5) useMask();
    // The depth mask of the pan and dolly blurs reads the scene depth in slot 1 in place of a mask.
    // The blur vector is the first effect constant, the depth mask's range the second.
    auto depthMask = [&] {
        // Sends blurVector again as the first row, so the caller fills it beforehand. zMaskA = 16
        // becomes 1 - 16 / 64 = 0.75 and zMaskB = 32 becomes 0.5. drawMask is dropped because slot
        // 1 now holds depth, and the vertices then go without mask coordinates.
        const float rows[2][4] = {{blurVector[0], blurVector[1], blurVector[2], blurVector[3]},
                                  {1.0f - working.zMaskA / 64.0f, working.zMaskB / 64.0f, 0.0f, 0.0f}};
        effect_draw::SetEffectConstants(rows, 2);
        CRenderTarget::SetTexture(3, 1);
        drawMask = nullptr;
    };
    // Zoom geometry: a world point may give the centre.
    auto zoomCentre = [&] {
        if (working.projectPoint != 1 || camera == nullptr) return;
        float vp[16], clip[4];
        ViewProjection(*camera, vp);
        TransformToClip(working.point, vp, clip);
        // A point on the eye's plane has no screen position; the centre from the record stays.
        if (clip[3] == 0.0f) return;
        // Maps -1..1 to 0..1, with y turned over because texture rows run downward. A projected x
        // of 0.5 gives 0.75; a projected y of 1 gives 0, the top edge.
        working.centreU = (clip[0] / clip[3] + 1.0f) * 0.5f;
        working.centreV = (clip[1] / clip[3] - 1.0f) * -0.5f;
    };
    const uint32_t colour = ColourWord(working.alpha, working.red, working.green, working.blue);
    switch (working.mode) {
        case 0:
        case 1:
            // The plain copy program is the fallback both for no mask and for a mask shader that
            // cannot be set.
            if (mask == nullptr || !effect_draw::SetShaderPair("fx_multiple_exposure_mask"))
                effect_draw::SetScreenCopyPixelProgram("ps_texture");
            CRenderTarget::SetTexture(41, 0);
            if (working.mode == 0) {
                // Mode 0 lays target 41 over the screen in place; mode 1 also stretches it about
                // the centre, which leaves a zoom trail.
                DrawBlurQuad(colour, drawMask);
            } else {
                zoomCentre();
                DrawZoomFan(working, true, colour, drawMask);
            }
            break;
        case 3: {
            // The shift is in pixels of target 2 and is divided by this size further down: 12.8 on
            // a width of 1280 becomes 0.01. A target without a size counts as 1 to keep the
            // division valid.
            const float wt = CRenderTarget::GetWidth(2) > 0.0f ? CRenderTarget::GetWidth(2) : 1.0f;
            const float ht = CRenderTarget::GetHeight(2) > 0.0f ? CRenderTarget::GetHeight(2) : 1.0f;
            float vx = working.shiftX, vy = working.shiftY;
            // When following the camera, the shift acts as a gain on the measured motion. Without
            // a remembered eye, as after a cut, the case draws nothing, and remember() then stores
            // one for the next frame.
            if (changed != 0 && working.followCamera != 0 && camera != nullptr) {
                // The camera's own motion since the last frame, seen through this frame's view.
                if (previousEye[0] == 0.0f && previousEye[1] == 0.0f && previousEye[2] == 0.0f) break;
                float vp[16], e0[4], l0[4];
                ViewProjection(*camera, vp);
                // Puts last frame's eye and target through this frame's view. Where they land off
                // the centre shows how the camera turned and moved; for a still camera both lie on
                // the view axis and the shift comes out as 0.
                TransformToClip(previousEye, vp, e0);
                TransformToClip(previousLookAt, vp, l0);
                // A zero divisor is replaced by 1, so a point on the eye's plane still gives
                // finite numbers.
                const float ew = e0[3] != 0.0f ? e0[3] : 1.0f, lw = l0[3] != 0.0f ? l0[3] : 1.0f;
                vx = working.shiftX * (10.0f * l0[0] / lw - e0[0] / ew);
                // The signs are turned compared with x because clip y points up and texture v
                // points down.
                vy = working.shiftY * (10.0f * -l0[1] / lw + e0[1] / ew);
                const float* eye = camera->GetEye();
                const float* at = camera->GetTarget();
                // The remembered eye is a point a tenth of the way to the target. It lies in front
                // of the eye, so under a perspective projection it has a usable divisor next
                // frame, which the eye itself would not.
                for (int i = 0; i < 3; ++i) previousEye[i] = eye[i] + (at[i] - eye[i]) * 0.1f;
                keepEye = true;
            }
            blurVector[0] = vx / wt;
            blurVector[1] = vy / ht;
            blurVector[2] = blurVector[3] = 0.0f;
            // No motion, nothing to smear.
            if (blurVector[0] == 0.0f && blurVector[1] == 0.0f) break;
            float row[1][4] = {{blurVector[0], blurVector[1], 0.0f, 0.0f}};
            effect_draw::SetEffectConstants(row, 1);
            if (working.zMask != 0) {
                effect_draw::SetShaderPair("fx_pan_blur_z_mask");
                depthMask();
            } else {
                effect_draw::SetShaderPair(mask != nullptr ? "fx_pan_blur_mask" : "fx_pan_blur");
            }
            CRenderTarget::SetTexture(2, 0);
            DrawBlurQuad(colour, drawMask);
            break;
        }
        case 4: {
            zoomCentre();
            // A centre of exactly (0, 0) means that none was set, and the blur is skipped.
            if (working.centreU == 0.0f && working.centreV == 0.0f) break;
            float s = 0.01f * working.strength;
            // Last frame's target is measured through this frame's view, so the difference is how
            // far the camera moved along its axis. If eye and target both advance 0.5 units at
            // strength 1, s = 0.03 * 0.5 = 0.015.
            if (changed != 0 && working.followCamera != 0 && camera != nullptr)
                s = 0.03f * working.strength * (ViewDepth(*camera, camera->GetTarget()) - ViewDepth(*camera, previousLookAt));
            blurVector[0] = working.centreU;
            blurVector[1] = working.centreV;
            blurVector[2] = 0.0f;
            blurVector[3] = s;
            float row[1][4] = {{blurVector[0], blurVector[1], blurVector[2], blurVector[3]}};
            effect_draw::SetEffectConstants(row, 1);
            if (working.zMask != 0) {
                effect_draw::SetShaderPair("fx_dolly_blur_z_mask");
                depthMask();
            } else {
                effect_draw::SetShaderPair(mask != nullptr ? "fx_dolly_blur_mask" : "fx_dolly_blur");
            }
            CRenderTarget::SetTexture(2, 0);
            // The corners stay unscaled here: the shader gets the strength in blurVector[3], so
            // the geometry must not zoom as well.
            DrawZoomFan(working, false, colour, drawMask);
            break;
        }
        case 5: {
            float rows[2][4];
            // PanDollyBlur fills the constants; when it fails there is nothing valid to send and
            // the case ends.
            if (camera == nullptr || !PanDollyBlur(*camera, rows)) break;
            useMask();  // with the place, size and value the face gave it
            effect_draw::SetEffectConstants(rows, 2);
            effect_draw::SetShaderPair("fx_pan_dolly_blur");
            // Depth goes to slot 2 here, since slot 1 may hold the face mask.
            CRenderTarget::SetTexture(3, 2);
            CRenderTarget::SetTexture(2, 0);
            DrawZoomFan(working, false, colour, drawMask);
            break;
        }
        default: break;  // mode 2 draws nothing
    }
    // Has to come after the switch: the cases compare against the previous camera, and storing the
    // new one earlier would make every motion zero.
    remember();
    float root[3];
    // When no root is found, the last known one is kept.
    if (FollowedRoot(root)) std::memcpy(previousRoot, root, sizeof previousRoot);
}

// ---- lens flare

CScreenEffectLensFlare::CScreenEffectLensFlare() : CScreenEffectKindOf<SwitchParams>(SwitchParams{-1}) {
    // The query may be null. Draw and the destructor both allow for that, and lastQueryCount then
    // keeps the value it had.
    query = vqd::gs_create_occlusion_query();
}

// The file manager can be gone already at this point, so it is looked up again and tested.
CScreenEffectLensFlare::~CScreenEffectLensFlare() {
    if (query != nullptr) vqd::occlusion_query_release(query);
    if (CEffectFileManager* files = GetEffectFileManager()) {
        files->ReleaseRow(kLensFlareTextureRow);
        files->ReleaseRow(kLensFlareRow);
    }
}

CScreenEffectAnimation* CScreenEffectLensFlare::NewAnimation() {
    return new CScreenEffectAnimationOf<SwitchParams>(SwitchParams{-1});
}

// A flare number cannot be blended, so the weight is ignored and the last animation applied wins.
void CScreenEffectLensFlare::Apply(CScreenEffectAnimation* animation) {
    if (animation != nullptr) working = RecordOf(animation);
}

// Reads four floats for the source, then 16 bytes per element: offset, intensity, size and
// texture. Element 2 therefore starts at byte 16 + 2 * 16 = 48. The size is checked once in front,
// so a short file leaves the fields untouched.
bool CScreenEffectLensFlare::ReadDescription(const void* bytes, size_t size) {
    if (bytes == nullptr || size < kDescriptionBytes) return false;
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (int32_t i = 0; i < 4; ++i, p += 4) source[i] = FlareFloat(p);
    for (int32_t e = 0; e < kElements; ++e, p += 16) {
        elementOffset[e] = FlareFloat(p);
        elementIntensity[e] = FlareFloat(p + 4);
        elementSize[e] = FlareFloat(p + 8);
        elementTexture[e] = static_cast<int32_t>(FlareWord(p + 12));
    }
    return true;
}

// Asks for the working flare's description and the element textures, and reads the description once it
// has arrived. A number without a file in the folder never loads.
void CScreenEffectLensFlare::LoadDescription() {
    CEffectFileManager* files = GetEffectFileManager();
    const int32_t n = working.number;
    if (files == nullptr || n < 0 || n >= EffectFileRowColumns(kLensFlareRow)) return;
    // A changed number invalidates the description at once, so Draw shows nothing until the new
    // one is read instead of the old flare under the new number.
    if (loadedNumber != n) {
        loaded[0] = 0;
        loadedNumber = -1;
    }
    // Works across frames: one call requests the file, later calls find it present but not loaded
    // and wait, and the first call after it has loaded parses it. If parsing fails it is tried
    // again on the next call.
    if (loaded[0] == 0) {
        if (!files->Exists(kLensFlareRow, n)) {
            files->Request(kLensFlareRow, n, false, false);
        } else if (files->IsLoaded(kLensFlareRow, n) &&
                   ReadDescription(files->GetData(kLensFlareRow, n), files->GetDataSize(kLensFlareRow, n))) {
            loaded[0] = 1;
            loadedNumber = n;
        }
    }
    if (loaded[1] == 0) {
        for (int32_t i = 0; i < 4; ++i)
            if (!files->Exists(kLensFlareTextureRow, i)) files->Request(kLensFlareTextureRow, i, false, false);
        // Means that the textures were asked for, not that they have arrived; Draw checks each one
        // itself.
        loaded[1] = 1;
    }
}

// The late update comes before this frame's draws: while a flare is shown it keeps the description (and
// fills it); once none is, the description is forgotten and its files are given back.
void CScreenEffectLensFlare::LateUpdate() {
    if (working.number != -1) {
        LoadDescription();
        return;
    }
    // Both flags fall together with the files. If loaded[1] stayed set, the next flare would never
    // ask for its textures again.
    loaded[0] = loaded[1] = 0;
    loadedNumber = -1;
    if (CEffectFileManager* files = GetEffectFileManager()) {
        files->ReleaseRow(kLensFlareTextureRow);
        files->ReleaseRow(kLensFlareRow);
    }
}

// The source as a camera-facing quad, 15 units across per side of the centre, very faint: what the query
// counts is how much of it passes the depth test.
void CScreenEffectLensFlare::DrawSourceTest() {
    // Builds right and up vectors from the view direction so that the quad faces the camera, then
    // draws it at the source through a world matrix.
    const CCameraBase* camera = Camera();
    if (camera == nullptr) return;
    const float* eye = camera->GetEye();
    const float* at = camera->GetTarget();
    float f[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    float r[3] = {-f[2], 0.0f, f[0]};  // forward x up
    float lr = std::sqrt(r[0] * r[0] + r[2] * r[2]);
    // Looking straight up or down, the cross product vanishes; the x axis serves as the right
    // vector.
    if (lr <= 0.0f) {
        r[0] = 1.0f;
        r[2] = 0.0f;
        lr = 1.0f;
    }
    r[0] /= lr;
    r[2] /= lr;
    const float lf = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (lf > 0.0f)
        for (float& c : f) c /= lf;
    const float up[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
    // Scales by 15 and moves to the source, with the translation in the last row as row vectors
    // need. The corners are at one right and one up from the centre, so the quad is 30 by 30
    // units.
    const float world[16] = {15, 0, 0, 0, 0, 15, 0, 0, 0, 0, 15, 0, source[0], source[1], source[2], 1};
    vqd::gs_set_world_matrix(world);
    CEffectFileManager* files = GetEffectFileManager();
    vqd::gs_set_texture_unit(0, files != nullptr ? files->GetResourceId(kLensFlareTextureRow, 0) : -1);
    constexpr uint32_t kFaint = 0x01010101u;
    ScreenVertex v[4] = {{-r[0] + up[0], -r[1] + up[1], -r[2] + up[2], kFaint, 0, 0},
                         {-r[0] - up[0], -r[1] - up[1], -r[2] - up[2], kFaint, 0, 1},
                         {r[0] - up[0], r[1] - up[1], r[2] - up[2], kFaint, 1, 1},
                         {r[0] + up[0], r[1] + up[1], r[2] + up[2], kFaint, 1, 0}};
    DrawScreenQuad(v);
    // The world matrix is shared state; left set, it would scale and move the draws that follow.
    vqd::gs_set_world_default();
}

void CScreenEffectLensFlare::Draw() {
    if (working.number == -1 || loaded[0] == 0 || loaded[1] == 0) return;
    CEffectFileManager* files = GetEffectFileManager();
    if (files == nullptr) return;
    // The flare appears whole or not at all: a single missing texture holds back the others.
    for (int32_t i = 0; i < 4; ++i)
        if (!files->IsLoaded(kLensFlareTextureRow, i)) return;
    const CCameraBase* camera = Camera();
    if (camera == nullptr) return;

    vqd::gs_set_blend_mode(1);
    if (query != nullptr) vqd::gs_occlusion_begin(query);
    // The test quad is drawn before the on-screen checks below, so the count is kept up to date
    // even in frames where no element is drawn.
    DrawSourceTest();
    if (query != nullptr) {
        vqd::gs_occlusion_end(query);
        lastQueryCount = vqd::occlusion_query_value(query);  // the newest result that has arrived
    }

    const float p[4] = {source[0], source[1], source[2], 1.0f};
    float view[4] = {}, clip[4] = {};
    for (int32_t c = 0; c < 4; ++c)
        view[c] = p[0] * camera->m_view[c] + p[1] * camera->m_view[4 + c] + p[2] * camera->m_view[8 + c] +
                  p[3] * camera->m_view[12 + c];
    for (int32_t c = 0; c < 4; ++c)
        clip[c] = view[0] * camera->m_projection[c] + view[1] * camera->m_projection[4 + c] +
                  view[2] * camera->m_projection[8 + c] + view[3] * camera->m_projection[12 + c];
    if (clip[3] == 0.0f) return;  // on the eye's plane: no screen position
    const float f[4] = {clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3], 1.0f};
    // Written as the negation of being inside, so a position that is not a number is rejected too.
    if (!(f[0] >= -1.0f && f[0] <= 1.0f && f[1] >= -1.0f && f[1] <= 1.0f)) return;
    const float* eye = camera->GetEye();
    const float* at = camera->GetTarget();
    const float dir[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    if (dir[0] * source[0] + dir[1] * source[1] + dir[2] * source[2] < 0.0f) return;

    // 10000 counted samples or more mean a fully visible source; 2500 give a quarter of the
    // brightness.
    const float u = std::clamp(float(lastQueryCount) / 10000.0f, 0.0f, 1.0f);
    // Full brightness within 0.1 of the screen centre, falling to nothing at 1.1. A source at
    // distance 0.6 gives 1 - 0.5 = 0.5.
    const float j = 1.0f - std::clamp(std::sqrt(f[0] * f[0] + f[1] * f[1]) - 0.1f, 0.0f, 1.0f);
    // The second row is the vector from the source to its mirror image through the screen centre,
    // the axis the elements lie on. A source at (0.5, 0.2) gives (-1.0, -0.4), which ends at
    // (-0.5, -0.2).
    float rows[2][4] = {{f[0], f[1], f[2], f[3]}, {-2.0f * f[0], -2.0f * f[1], 0.0f, 0.0f}};
    effect_draw::SetShaderPair("fx_lens_flare");
    vqd::gs_set_blend_mode(3);
    effect_draw::SetDepthMode(3);
    effect_draw::SetEffectConstants(rows, 2);
    constexpr float x = 1.0f / 2560.0f, y = 1.0f / 1440.0f;
    // Going texture by texture binds each one once. An element whose texture number is outside 0
    // to 3 matches no pass and is not drawn.
    for (int32_t t = 0; t < 4; ++t) {
        vqd::gs_set_texture_unit(0, files->GetResourceId(kLensFlareTextureRow, t));
        for (int32_t e = 0; e < kElements; ++e) {
            if (elementTexture[e] != t) continue;
            // Intensity 0.5 half way to the edge (j = 0.5) and fully visible gives 63.75, so alpha
            // 63. The cap at 255 keeps an intensity above 1 from spilling out of the alpha byte.
            const uint32_t a = std::min(ScreenEffectTruncU32(255.0f * elementIntensity[e] * j * u), 255u);
            const uint32_t c = a << 24 | 0xFFFFFFu;
            const float s = elementSize[e], o = elementOffset[e];
            const FlareVertex v[4] = {{-x, y, 0, c, 0, 0, s, o},
                                      {-x, -y, 0, c, 0, 1, s, o},
                                      {x, -y, 0, c, 1, 1, s, o},
                                      {x, y, 0, c, 1, 0, s, o}};
            auto* out = static_cast<FlareVertex*>(vqd::gs_begin_quads(4, sizeof(FlareVertex)));
            if (out == nullptr) continue;
            std::memcpy(out, v, sizeof v);
            vqd::gs_end_quads();
        }
    }
}

// ---- focus blur

CScreenEffectFocusBlur::CScreenEffectFocusBlur() {
    // This mask is used only in the free look, where LateUpdate sets its scale; in other views
    // Draw takes the animations' mask.
    ownMask.scale = 1500.0f;
    const float one = 1.0f;
    std::memcpy(&ownMask.value, &one, 4);
}

CScreenEffectAnimation* CScreenEffectFocusBlur::NewAnimation() {
    return new CScreenEffectAnimationOf<FocusBlurParams>();
}

void CScreenEffectFocusBlur::Apply(CScreenEffectAnimation* animation) {
    if (animation == nullptr) return;
    const FocusBlurParams& r = RecordOf(animation);
    const float t = animation->weight;
    // When not driven, the record is taken over whole and the alphas start from 0. Only the
    // strength of the layers then follows the weight, while their distances are right from the
    // start. A second animation begins again the same way, so the last one wins.
    if (driven == 0) {
        working = r;
        working.nearAlpha = 0;
        working.farAlpha = 0;
    }
    working.blurSigma = ScreenEffectBlend(working.blurSigma, r.blurSigma, t);
    working.nearStart = ScreenEffectBlend(working.nearStart, r.nearStart, t);
    working.nearPower = ScreenEffectBlend(working.nearPower, r.nearPower, t);
    working.nearAlpha = ScreenEffectBlend(working.nearAlpha, r.nearAlpha, t);
    working.farStart = ScreenEffectBlend(working.farStart, r.farStart, t);
    working.farPower = ScreenEffectBlend(working.farPower, r.farPower, t);
    working.farAlpha = ScreenEffectBlend(working.farAlpha, r.farAlpha, t);
    working.focusMode = ScreenEffectBlend(working.focusMode, r.focusMode, t);
    for (int i = 0; i < 3; ++i) working.focusPoint[i] = ScreenEffectBlend(working.focusPoint[i], r.focusPoint[i], t);
    working.focusNode = ScreenEffectBlend(working.focusNode, r.focusNode, t);
    working.layerValue = ScreenEffectBlend(working.layerValue, r.layerValue, t);
}

// In the free look the animations' values are replaced by fixed ones. Focus mode 0 hands nearStart
// and farStart on as they are, so Draw puts the planes at 64 * 0.005 = 0.32 and 64 * 1.0 = 64
// units.
void CScreenEffectFocusBlur::LateUpdate() {
    subjectiveCamera = SubjectiveCamera() ? 1 : 0;
    if (subjectiveCamera == 0) return;
    working.blurSigma = 1.2f;
    working.nearStart = 0.005f;
    working.nearPower = 10.0f;
    working.nearAlpha = 255;
    working.farStart = 1.0f;
    working.farPower = 10.0f;
    working.farAlpha = 255;
    working.focusMode = 0;
    std::memset(working.focusPoint, 0, sizeof working.focusPoint);
    working.layerValue = 1.0f;
    // Moves a tenth of the way per call toward the tight scale while a zoom is requested and
    // toward the wide one otherwise, with the same numbers as the blur's mask.
    maskScale += ((SubjectiveZoom() ? 1200.0f : 1900.0f) - maskScale) * 0.1f;
    ownMask.scale = std::max(maskScale, 1.0f);
}

void CScreenEffectFocusBlur::MakeParamsAtLookAt(FocusBlurParams& record, float blurSigma, float a, float b,
                                                float nearPower, float farPower, uint32_t nearAlpha,
                                                uint32_t farAlpha) {
    const CCameraBase* c = Camera();
    // Distances in the record are in 64ths: a target 32 units away gives l = 0.5, and with a = b =
    // 0.1 nearStart becomes 0.6 and farStart 0.4. Without a camera l is 0. Fields not assigned
    // below, such as the focus mode, keep their values.
    const float l = c != nullptr ? ViewDistance(c->GetTarget()) / 64.0f : 0.0f;
    record.blurSigma = blurSigma;
    record.nearStart = l + a;
    record.nearPower = nearPower;
    record.nearAlpha = nearAlpha;
    record.farStart = l - b;
    record.farPower = farPower;
    record.farAlpha = farAlpha;
}

void FocusBlurFactors(const FocusBlurParams& p, float focusDistance, float& c, float& b) {
    if (p.focusMode == 0) {
        c = p.nearStart;
        b = p.farStart;
        return;
    }
    const float d = focusDistance / 64.0f;
    c = std::clamp(d + p.nearStart, 0.0f, 1.0f);
    b = std::clamp(d - p.farStart, 0.0f, 1.0f);
}

namespace screen_effect_kinds {
namespace {

// A triangle that covers the whole target (corners (0, 0), (2W, 0), (0, 2H)) at one depth, with texture
// coordinates running 0 to 2 along its legs.
void DrawCoverTriangle(float w, float h, float z) {
    auto* out = static_cast<ScreenVertex*>(vqd::gs_begin_triangles(3, sizeof(ScreenVertex)));
    if (out == nullptr) return;
    out[0] = {0.0f, 0.0f, z, 0xFFFFFFFFu, 0.0f, 0.0f};
    // The leg is twice the target's width and its coordinate ends at 2, so the target's right edge
    // gets exactly 1. The rest lies outside and is cut off; a single triangle has no diagonal
    // seam.
    out[1] = {2.0f * w, 0.0f, z, 0xFFFFFFFFu, 2.0f, 0.0f};
    out[2] = {0.0f, 2.0f * h, z, 0xFFFFFFFFu, 0.0f, 2.0f};
    vqd::gs_end_triangles();
}

void DrawTargetQuadAt(float z) {
    const float w = CRenderTarget::GetCurrentWidth();
    const float h = CRenderTarget::GetCurrentHeight();
    const ScreenVertex v[4] = {{0, 0, z, 0xFFFFFFFFu, 0, 0},
                               {0, h, z, 0xFFFFFFFFu, 0, 1},
                               {w, h, z, 0xFFFFFFFFu, 1, 1},
                               {w, 0, z, 0xFFFFFFFFu, 1, 0}};
    DrawScreenQuad(v);
}

// A quad over the target at one depth whose second coordinates map the screen into a mask.
void DrawMaskedTargetQuadAt(const ScreenMask& mask, float z) {
    struct MaskVertex {
        float x, y, z;
        uint32_t colour;
        float u, v, mu, mv;
    };
    const float w = CRenderTarget::GetCurrentWidth();
    const float h = CRenderTarget::GetCurrentHeight();
    const float corners[4][4] = {{0, 0, 0, 0}, {0, h, 0, 1}, {w, h, 1, 1}, {w, 0, 1, 0}};
    auto* out = static_cast<MaskVertex*>(vqd::gs_begin_quads(4, sizeof(MaskVertex)));
    if (out == nullptr) return;
    for (int i = 0; i < 4; ++i) {
        MaskVertex& q = out[i];
        q = {corners[i][0], corners[i][1], z, 0xFFFFFFFFu, corners[i][2], corners[i][3], 0.0f, 0.0f};
        // Reads the position just written to q, so it has to follow the assignment above.
        ScreenMaskCoordinates(mask, w, h, true, q.x, q.y, q.mu, q.mv);
    }
    vqd::gs_end_quads();
}

// The depth the current projection gives a point on the view axis at a view distance.
float DepthAtViewDistance(float distance) {
    // In front of the camera is negative z in view space, hence the minus sign.
    const float point[4] = {0.0f, 0.0f, -distance, 1.0f};
    float out[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    vqd::gs_project_view_to_screen(point, out);
    // The self-comparison fails only for a value that is not a number; depth 0 is used in its
    // place.
    return out[3] == out[3] ? out[3] : 0.0f;
}

// Turns a target size into the step of one texel. A size of 0 gives a step of 0 instead of
// infinity.
float Reciprocal(float v) { return v > 0.0f ? 1.0f / v : 0.0f; }

}  // namespace
}  // namespace screen_effect_kinds

// Shrinks the scene into target 11, blurs it through 12 into 14, then lays 14 back over the scene.
// Both alphas at 0 end it before any target is touched.
void CScreenEffectFocusBlur::Draw() {
    if (g_pActionManager != nullptr && g_pActionManager->m_gameMode == 12) return;
    if (working.nearAlpha == 0 && working.farAlpha == 0) return;
    // The lower limit keeps the division in the exponent below away from zero.
    const float sigma = std::max(working.blurSigma, 0.8f);
    float w[6];
    float sum = 0.0f;
    for (int i = 0; i < 6; ++i) {
        w[i] = std::exp(-float(i * i) / (2.0f * sigma * sigma));
        // The kernel is symmetric, so every weight but the middle one counts twice and the whole
        // sums to 1 after division. Sigma 1.2 gives raw weights 1, 0.707, 0.249 and so on with a
        // sum near 3.01, so the middle weight ends at about 0.33. Without this the blur would
        // change the brightness.
        sum += i == 0 ? w[i] : 2.0f * w[i];
    }
    // Eight entries because the weights travel as two rows of four constants; the last two are
    // always 0.
    for (int i = 0; i < 8; ++i) weights[i] = i < 6 ? w[i] / sum : 0.0f;
    // Down-sample the scene into target 11.
    const int32_t previous = CRenderTarget::Select(11);
    vqd::gs_set_blend_mode(3);
    effect_draw::SetScreenCopyPixelProgram("ps_sample");
    CRenderTarget::SetTextureFilter(kSceneTarget, 1);
    CRenderTarget::SetTexture(kSceneTarget, 0);
    DrawCoverTriangle(CRenderTarget::GetCurrentWidth(), CRenderTarget::GetCurrentHeight(), 0.5f);
    // Blur it in two passes, 11 into 12 down the columns and 12 into 14 along the rows.
    const float(*rows)[4] = reinterpret_cast<const float(*)[4]>(weights);
    effect_draw::SetEffectConstants(rows, 2);
    effect_draw::SetPrograms("vs_shadowmap_blur", "ps_focus_blur_pass1");
    // The offset is one texel of the target being read, along one axis per pass: for a height of
    // 360 that is 1 / 360. Two one-dimensional passes give the two-dimensional blur at far fewer
    // samples.
    const float down[1][4] = {{0.0f, Reciprocal(CRenderTarget::GetHeight(11)), 0.0f, 0.0f}};
    effect_draw::SetDrawConstants(down, 1);
    // Each pass writes to a different target than the one it samples, since a target cannot serve
    // as both at once.
    CRenderTarget::Select(12);
    CRenderTarget::SetTextureFilter(11, 1);
    CRenderTarget::SetTexture(11, 0);
    DrawTargetQuadAt(0.5f);
    const float across[1][4] = {{Reciprocal(CRenderTarget::GetWidth(12)), 0.0f, 0.0f, 0.0f}};
    effect_draw::SetDrawConstants(across, 1);
    CRenderTarget::Select(14);
    CRenderTarget::SetTextureFilter(12, 1);
    CRenderTarget::SetTexture(12, 0);
    DrawTargetQuadAt(0.5f);
    // Lay the blurred copy over the scene as a near and a far layer, each a plane at its own view distance
    // so that the depth test keeps it to the pixels on its side.
    CRenderTarget::Select(kSceneTarget);
    effect_draw::SetDepthMode(1);
    CRenderTarget::SetTextureFilter(14, 1);
    CRenderTarget::SetTexture(14, 0);
    CRenderTarget::SetTexture(3, 1);
    // Mode 3 uses neither planes nor masks. The two alphas only decide whether Draw gets this far;
    // the copy itself is laid over in full white.
    if (working.focusMode == 3) {
        // The whole picture blurred: the blurred copy itself, laid over the screen as it is.
        effect_draw::SetDepthMode(3);
        effect_draw::SetScreenTextureShaders();
        DrawFullTargetQuad(0xFFFFFFFFu);
        CRenderTarget::Select(previous);
        return;
    }
    float focus = 0.0f;
    if (working.focusMode == 1) {
        if (const CCameraBase* c = Camera()) focus = ViewDistance(c->GetTarget());
    } else if (working.focusMode == 2) {
        focus = ViewDistance(working.focusPoint);
    }
    float c = 0.0f, b = 0.0f;
    FocusBlurFactors(working, focus, c, b);
    const ScreenMask* mask = subjectiveCamera != 0 ? &ownMask : FindAnimationMask();
    CEffectFileManager* files = GetEffectFileManager();
    // One flag decides both the shader pair and the vertex format in the layer lambda, so the two
    // cannot disagree while the mask's texture is still loading.
    const bool masked = mask != nullptr && files != nullptr && files->IsLoaded(kMaskRow, int32_t(mask->texture));
    if (masked) {
        effect_draw::SetPrograms("vs_focus_blur_pass2_mask", "ps_focus_blur_pass2_mask");
        effect_draw::SetMaskValue(mask->value);
        vqd::gs_set_texture_unit(2, files->GetResourceId(kMaskRow, int32_t(mask->texture)));
    } else {
        effect_draw::SetPrograms("vs_focus_blur_pass2", "ps_focus_blur_pass2");
    }
    const float tw = CRenderTarget::GetCurrentWidth();
    const float th = CRenderTarget::GetCurrentHeight();
    auto layer = [&](float distance) {
        const float z = DepthAtViewDistance(distance);
        if (masked)
            DrawMaskedTargetQuadAt(*mask, z);
        else
            DrawCoverTriangle(tw, th, z);
    };
    float layerValue;
    std::memcpy(&layerValue, &working.layerValue, 4);
    if (working.nearAlpha != 0) {
        // Nearer planes leave more room: c = 0.5 gives k = 0.25, and a nearPower of 10 then
        // becomes 10 / 0.25 = 40.
        const float k = (1.0f - c) * (1.0f - c);
        // A focus at the far end leaves no room before the plane: no power to divide.
        const float power = k > 0.0f ? working.nearPower / k : 0.0f;
        float row[1][4] = {{k, power, float(working.nearAlpha) / 255.0f, layerValue}};
        effect_draw::SetEffectConstants(row, 1);
        vqd::gs_set_blend_mode(1);
        layer(64.0f * c);
    }
    if (working.farAlpha != 0) {
        // The far layer squares its distance in the same way, but its power is negated and not
        // divided: b = 0.2 with farPower 10 gives 0.64 and -10.
        float row[1][4] = {{(1.0f - b) * (1.0f - b), -working.farPower, float(working.farAlpha) / 255.0f, layerValue}};
        effect_draw::SetEffectConstants(row, 1);
        vqd::gs_set_blend_mode(5);
        layer(64.0f * b);
    }
    // Leaves the depth mode that the other screen draws here use, then returns to the caller's
    // target.
    effect_draw::SetDepthMode(3);
    CRenderTarget::Select(previous);
}

// ---- weather switches

CScreenEffectWeatherSwitch::CScreenEffectWeatherSwitch(int32_t id)
    : CScreenEffectKindOf<SwitchParams>(SwitchParams{-1}), actionId(id) {}

// The action is found by id and not owned through a pointer, so this is harmless when it has
// already gone.
CScreenEffectWeatherSwitch::~CScreenEffectWeatherSwitch() { DestroyAction(actionId); }

CScreenEffectAnimation* CScreenEffectWeatherSwitch::NewAnimation() {
    return new CScreenEffectAnimationOf<SwitchParams>(SwitchParams{-1});
}

// As with the flare, the number is a choice: the weight is ignored and the last animation wins.
void CScreenEffectWeatherSwitch::Apply(CScreenEffectAnimation* animation) {
    if (animation != nullptr) working = RecordOf(animation);
}

CScreenEffectRain::CScreenEffectRain() : CScreenEffectWeatherSwitch(kActionIdRainManager) {}

void CScreenEffectRain::LateUpdate() {
    working.number = -1;
    DestroyAction(actionId);
}

void CScreenEffectRain::Draw() {
    if (CActionBase* a = GetActionById(actionId)) a->Draw();
}

CScreenEffectHaze::CScreenEffectHaze() : CScreenEffectWeatherSwitch(kActionIdHazeManager) {
    // A haze manager that already exists is kept, so no second one is created under the same id.
    if (GetActionById(actionId) == nullptr) CreateAction(actionId, GetActionById(0));
}

void CScreenEffectHaze::LateUpdate() {
    if (working.number != -1) {
        if (GetActionById(actionId) == nullptr) CreateAction(actionId, GetActionById(0));
        // The action is looked up again after the creation above, and the cast covers both a
        // creation that failed and an action of another class.
        if (auto* haze = dynamic_cast<CActHazeManager*>(GetActionById(actionId))) haze->SetHazeType(working.number);
    } else {
        DestroyAction(actionId);
    }
}

void CScreenEffectHaze::Draw() {
    if (CActionBase* a = GetActionById(actionId)) a->Draw();
}

CScreenEffectThunder::CScreenEffectThunder() : CScreenEffectWeatherSwitch(kThunderId) {}

void CScreenEffectThunder::LateUpdate() {
    working.number = -1;
    DestroyAction(actionId);
}

// ---- fade

CScreenEffectFade::CScreenEffectFade() : CScreenEffectKindOf<FadeParams>(FadeParams{0, 0, 0, 0}) {}

CScreenEffectAnimation* CScreenEffectFade::NewAnimation() { return new CScreenEffectAnimationOf<FadeParams>(); }

void CScreenEffectFade::Draw() {
    effect_draw::SetDepthMode(3);
    vqd::gs_set_blend_mode(3);
    effect_draw::SetScreenColourShaders();
    // The quads are pure colour, so no texture is bound.
    vqd::gs_set_texture_unit(0, -1);
    // The animations chain through a copy: a frozen game draws this again without a new `working`, and
    // blending into `working` itself would push the colour further on every such frame.
    FadeParams shown = working;
    for (const CScreenEffectAnimation* a = head; a != nullptr; a = a->next) {
        const FadeParams& r = RecordOf(a);
        // The weight runs backwards here: 0 gives the record's alpha in full and 1 leaves the
        // running value. From alpha 0 toward 255 at weight 0.25 the result is 191.25, so 191.
        // Going through int64_t keeps the conversion defined if the value is negative.
        shown.alpha = uint32_t(int64_t(float(shown.alpha) + (float(r.alpha) - float(shown.alpha)) * (1.0f - a->weight)));
        // The colour is not blended; it jumps to the animation's own, and only the alpha carries
        // over to the next one.
        shown.blue = r.blue;
        shown.green = r.green;
        shown.red = r.red;
        // One quad per animation, so several fades lie on top of each other in list order.
        DrawFullTargetQuad(ColourWord(shown.alpha, shown.red, shown.green, shown.blue));
    }
}

// ---- gradation

GradationParams GradationResetDefaults() {
    GradationParams p;
    // Entry 0 of a band colour is its alpha, so the reset gradation is fully transparent.
    p.from.colour1[0] = p.from.colour2[0] = 0;
    p.to.colour1[0] = p.to.colour2[0] = 0;
    return p;
}

CScreenEffectGradation::CScreenEffectGradation() : CScreenEffectKindOf<GradationParams>(GradationResetDefaults()) {}

CScreenEffectAnimation* CScreenEffectGradation::NewAnimation() {
    return new CScreenEffectAnimationOf<GradationParams>();
}

namespace screen_effect_kinds {
namespace {

// The array is ordered alpha, blue, green, red. Values are clamped because ColourWord only masks:
// 300 would otherwise wrap to 44. Alpha is a separate argument so that the same colour can also
// serve as a gradient's transparent end.
uint32_t BandColour(const int32_t (&c)[4], int32_t alpha) {
    return ColourWord(uint32_t(std::clamp(alpha, 0, 255)), uint32_t(std::clamp(c[3], 0, 255)),
                      uint32_t(std::clamp(c[2], 0, 255)), uint32_t(std::clamp(c[1], 0, 255)));
}

void BlendBands(GradationBands& x, const GradationBands& to, float t) {
    for (int i = 0; i < 4; ++i) {
        x.colour1[i] = ScreenEffectBlend(x.colour1[i], to.colour1[i], t);
        x.colour2[i] = ScreenEffectBlend(x.colour2[i], to.colour2[i], t);
    }
    // The angle is blended as a plain number: going from 350 to 10 turns back through 180 and does
    // not take the short way over 360.
    x.angle = ScreenEffectBlend(x.angle, to.angle, t);
    x.bandStart = ScreenEffectBlend(x.bandStart, to.bandStart, t);
    x.bandEnd = ScreenEffectBlend(x.bandEnd, to.bandEnd, t);
}

// Each layer sets its own pixel stage, so a modulated layer does not leave its shader to the next one.
void SetBlendStyle(int32_t flags) {
    // The flags are tested in a fixed order, so 0x8 beats 0x2 and 0x2 beats 0x4; 0x6 therefore
    // picks mode 2.
    if ((flags & 0x8) != 0) {
        vqd::gs_set_blend_mode(3);
        effect_draw::SetScreenColourShaders();
        // Replaces only the pixel stage, so it has to come after the colour shaders are set.
        effect_draw::SetScreenCopyPixelProgram("ps_diffuse_modulate_alpha");
    } else {
        effect_draw::SetScreenColourShaders();
        vqd::gs_set_blend_mode((flags & 0x2) != 0 ? 2 : ((flags & 0x4) != 0 ? 5 : 1));
    }
}

void BlendFrame(GradationFrame& x, const GradationFrame& to, float t) {
    for (int i = 0; i < 4; ++i) x.colour[i] = ScreenEffectBlend(x.colour[i], to.colour[i], t);
    x.ellipseWidth = ScreenEffectBlend(x.ellipseWidth, to.ellipseWidth, t);
    x.ellipseHeight = ScreenEffectBlend(x.ellipseHeight, to.ellipseHeight, t);
    x.offsetX = ScreenEffectBlend(x.offsetX, to.offsetX, t);
    x.offsetY = ScreenEffectBlend(x.offsetY, to.offsetY, t);
    x.pushX = ScreenEffectBlend(x.pushX, to.pushX, t);
    x.pushY = ScreenEffectBlend(x.pushY, to.pushY, t);
}

// One vignette layer: an edge ring of 12 points beyond the target, a transparent inner ellipse of 12 and
// four far corners, drawn as two strips.
void DrawFrameLayer(const GradationFrame& f, int32_t flags, float w, float h) {
    // Outward direction for each ring point, in the order of entries 0 to 11 of v: corners move
    // diagonally, edge points straight out.
    static constexpr float kOut[12][2] = {{-1, -1}, {-1, 0}, {-1, 0}, {-1, 1}, {0, 1},  {0, 1},
                                          {1, 1},   {1, 0},  {1, 0},  {1, -1}, {0, -1}, {0, -1}};
    // Alternates an outer point with the inner point facing it and repeats 0, 12 at the end to
    // close the ring.
    static constexpr uint16_t kRing[26] = {0, 12, 1, 13, 2, 14, 3, 21, 4, 22, 5, 23, 6,
                                           17, 7, 16, 8, 15, 9, 20, 10, 19, 11, 18, 0, 12};
    // Joins the far corners 24 to 27 to the ring's corners 0, 3, 6 and 9, filling the area outside
    // the ring.
    static constexpr uint16_t kFar[10] = {24, 0, 25, 3, 26, 6, 27, 9, 24, 0};
    const float k = w * 0.5f, p = h * 0.5f, l = k * f.ellipseWidth, m = p * f.ellipseHeight;
    const float a = 0.3333f * w, b = 0.3333f * h;
    // Entries 0 to 11 are the ring 120 pixels beyond the target, 12 to 23 the inner ellipse, 24 to
    // 27 the far corners. The ellipse bulges to 1.2 times its half size: at w = 1280 and
    // ellipseWidth 1, point 13 is at 640 - 768 = -128, just past the edge. Both index tables
    // depend on this order.
    float v[28][2] = {{-120, -120}, {-120, b},     {-120, 2 * b},     {-120, h + 120},   {a, h + 120},
                      {2 * a, h + 120}, {w + 120, h + 120}, {w + 120, 2 * b}, {w + 120, b}, {w + 120, -120},
                      {2 * a, -120}, {a, -120},
                      {k - l, p - 0.65f * m}, {k - 1.2f * l, p}, {k - l, p + 0.65f * m}, {k + l, p - 0.65f * m},
                      {k + 1.2f * l, p}, {k + l, p + 0.65f * m}, {k - 0.65f * l, p - m}, {k, p - 1.2f * m},
                      {k + 0.65f * l, p - m}, {k - 0.65f * l, p + m}, {k, p + 1.2f * m}, {k + 0.65f * l, p + m},
                      {-1000, -1000}, {-1000, h + 1000}, {w + 1000, h + 1000}, {w + 1000, -1000}};
    if ((flags & 0x40) != 0) {
        for (int i = 0; i < 12; ++i) {
            v[i][0] += f.pushX * kOut[i][0];
            v[i][1] += f.pushY * kOut[i][1];
        }
        for (int i = 0; i < 4; ++i) {
            // Entries 0, 3, 6 and 9 of kOut are the corner directions, so the far corners move
            // along with the ring.
            v[24 + i][0] += f.pushX * kOut[3 * i][0];
            v[24 + i][1] += f.pushY * kOut[3 * i][1];
        }
    }
    // Offsets are in half targets: 0.5 on a width of 1280 is 320 pixels. The whole frame moves,
    // and the 1000 pixels beyond the edge keep the target covered: an offset of 1 there is only
    // 640.
    float dx = k * f.offsetX, dy = p * f.offsetY;
    if ((flags & 0x80) != 0) {
        dx += k * EffectScreenPoint[0];
        dy += p * EffectScreenPoint[1];
    }
    const uint32_t solid = BandColour(f.colour, f.colour[0]);
    const uint32_t clear = BandColour(f.colour, 0);
    auto strip = [&](const uint16_t* index, uint32_t count) {
        auto* out = static_cast<ScreenVertex*>(vqd::gs_begin_triangle_strip(count, sizeof(ScreenVertex)));
        if (out == nullptr) return;
        for (uint32_t i = 0; i < count; ++i) {
            const uint16_t n = index[i];
            // Only the inner ellipse is transparent, so the colour fades from the ring inward and
            // the far strip is solid throughout.
            out[i] = {v[n][0] + dx, v[n][1] + dy, 0, n >= 12 && n < 24 ? clear : solid, 0, 0};
        }
        vqd::gs_end_triangle_strip();
    };
    strip(kRing, 26);
    strip(kFar, 10);
}

}  // namespace
}  // namespace screen_effect_kinds

void CScreenEffectGradation::Draw() {
    vqd::gs_set_blend_mode(3);
    effect_draw::SetScreenColourShaders();
    vqd::gs_set_texture_unit(0, -1);
    const float w = CRenderTarget::GetCurrentWidth();
    const float h = CRenderTarget::GetCurrentHeight();
    for (const CScreenEffectAnimation* a = head; a != nullptr; a = a->next) {
        // A copy, because the steps below overwrite the from side with blended and faded values;
        // writing to the record itself would carry them into the next frame.
        GradationParams r = RecordOf(a);
        if ((r.flags & 0x1) != 0) {
            // The weight drives the change from one colour set to the other only when it has a
            // curve; otherwise the animation's phase does.
            const float t = a->HasWeightCurve() ? a->weight : a->phase;
            BlendBands(r.from, r.to, t);
            for (GradationLayer& layer : r.layers) BlendFrame(layer.from, layer.to, t);
        }
        // This flag fades the alphas by the weight, after the blend above: alpha 200 at weight 0.5
        // becomes 100.
        if ((r.flags & 0x20) != 0) {
            r.from.colour1[0] = ScreenEffectTruncI32(float(r.from.colour1[0]) * a->weight);
            r.from.colour2[0] = ScreenEffectTruncI32(float(r.from.colour2[0]) * a->weight);
            for (GradationLayer& layer : r.layers)
                layer.from.colour[0] = ScreenEffectTruncI32(float(layer.from.colour[0]) * a->weight);
        }
        if ((r.flags & 0x10) != 0) {
            // One vignette layer, or three with flag 0x200. The blend style comes from each
            // layer's own flags, while the push and screen point switches come from the record's.
            const int32_t layers = (r.flags & 0x200) != 0 ? 3 : 1;
            for (int32_t i = 0; i < layers; ++i) {
                SetBlendStyle(r.layers[i].layerFlags);
                DrawFrameLayer(r.layers[i].from, r.flags, w, h);
            }
            continue;
        }
        // Linear mode: two bands in the 1280 x 720 layout, rotated about the centre and scaled to the target.
        SetBlendStyle(r.flags);
        // Positions are measured from the centre here. bandStart counts from the left edge and
        // bandEnd from the right, so 400 for both gives s = -240 and e = 240.
        const float s = r.from.bandStart - 640.0f;
        const float e = 640.0f - r.from.bandEnd;
        const uint32_t c1 = BandColour(r.from.colour1, r.from.colour1[0]);
        const uint32_t c1e = BandColour(r.from.colour1, 0);
        const uint32_t c2 = BandColour(r.from.colour2, r.from.colour2[0]);
        const uint32_t c2e = BandColour(r.from.colour2, 0);
        // The angle turns through the 16-bit angle units the rest of the program uses.
        const float degrees = r.from.angle == r.from.angle ? std::fmod(r.from.angle, 360.0f) : 0.0f;
        // 90 degrees become 16384 units. A negative angle wraps on the cast: -90 becomes 49152,
        // which is 270 degrees. The reduction above keeps the integer conversion in range.
        const uint16_t units = uint16_t(int32_t(degrees * (65536.0f / 360.0f)));
        const float angle = float(units) * (6.28318531f / 65536.0f);
        const float cs = std::cos(angle), sn = std::sin(angle);
        auto place = [&](float x, float y, uint32_t c) {
            // Rotates in layout units and scales afterwards. In the other order the scaling would
            // not follow the target's axes.
            const float rx = x * cs - y * sn;
            const float ry = x * sn + y * cs;
            return ScreenVertex{rx * w / kLayoutWidth + w * 0.5f, ry * h / kLayoutHeight + h * 0.5f, 0, c, 0, 0};
        };
        // The bands reach 760 from the centre because half the layout's diagonal is about 734, so
        // the corners stay covered at every angle. The colour is solid at the outer edge and
        // transparent at the inner one.
        const ScreenVertex left[4] = {place(-760, -760, c1), place(-760, 760, c1), place(s, 760, c1e), place(s, -760, c1e)};
        const ScreenVertex right[4] = {place(e, -760, c2e), place(e, 760, c2e), place(760, 760, c2), place(760, -760, c2)};
        DrawScreenQuad(left);
        DrawScreenQuad(right);
    }
}

// ---- clip

CScreenEffectClip::CScreenEffectClip() = default;

CScreenEffectClip::~CScreenEffectClip() {
    // Default clip distances go back to the camera, so it does not keep the effect's after the
    // effect is gone.
    working = ClipParams();
    ApplyToCamera(false);
}

CScreenEffectAnimation* CScreenEffectClip::NewAnimation() { return new CScreenEffectAnimationOf<ClipParams>(); }

void CScreenEffectClip::BeginFrame() {
    // With no animations the camera's clip distances are left alone, so an idle effect does not
    // overwrite values set elsewhere.
    if (head == nullptr) return;
    working = base;
    ApplyToCamera(false);
}

void CScreenEffectClip::Apply(CScreenEffectAnimation* animation) {
    if (animation == nullptr) return;
    // Clip distances are not blended; each animation sets its own and the last one stays.
    working = RecordOf(animation);
    ApplyToCamera(true);
}

void CScreenEffectClip::ApplyToCamera(bool rebuild) const {
    CCameraBase* camera = Camera();
    if (camera == nullptr) return;
    camera->SetNearClip(working.nearClip);
    camera->SetFarClip(working.farClip);
    // The reset at the start of a frame stops here: the distances are set, but no cut is signalled
    // and no matrices are rebuilt.
    if (!rebuild) return;
    // New clip distances count as a camera change for the frame (the stage's clip set-up reads it).
    StageCameraCutFlag = 1;
    // Must come before the matrices are published, so that those already hold the new distances.
    camera->UpdateView();
    // The render state gets the new distances now, not at the camera manager's next update.
    if (g_pActionCameraManager != nullptr) g_pActionCameraManager->PublishCurrentMatrices();
}

// ---- 2-D pictures

void SetScreenEffectSwitch() { g_pictureSwitch = 1; }
void ClearScreenEffectSwitch() { g_pictureSwitch = 0; }
uint8_t GetScreenEffectSwitch() { return g_pictureSwitch; }

CScreenEffect2dDisp::CScreenEffect2dDisp() {
    // -1 marks a free entry. Zero would not do, since LateUpdate takes any number but -1 for a
    // picture.
    for (int32_t& r : requested) r = -1;
}

CScreenEffect2dDisp::~CScreenEffect2dDisp() {
    if (CEffectFileManager* files = GetEffectFileManager()) files->ReleaseRow(kPictureRow);
}

CScreenEffectAnimation* CScreenEffect2dDisp::NewAnimation() { return new CScreenEffectAnimationOf<DispParams>(); }

// Works in two passes: the first enters and requests the picture of each animation, the second
// releases the pictures that no animation uses any more. requestedCount follows the entries in
// use.
void CScreenEffect2dDisp::LateUpdate() {
    CEffectFileManager* files = GetEffectFileManager();
    for (const CScreenEffectAnimation* a = head; a != nullptr; a = a->next) {
        const int32_t column = RecordOf(a).texture;
        if (column == -1) continue;
        bool known = false;
        // Animations showing the same picture share one entry, so it is entered and released once.
        for (int32_t r : requested) known = known || r == column;
        if (!known) {
            int32_t free = 0;
            while (free < kScreenEffect2dDispRequests && requested[free] != -1) ++free;
            // With every entry taken the picture is not asked for: nothing could ever release it.
            if (free == kScreenEffect2dDispRequests) continue;
            requested[free] = column;
            ++requestedCount;
        }
        if (files != nullptr) files->Request(kPictureRow, column, false, false);
    }
    int32_t unused[kScreenEffect2dDispRequests];
    // Starts from a copy of the table and strikes out what is still in use; what remains is
    // released. With 5 and 9 requested and only 9 still shown, 5 is left over.
    std::memcpy(unused, requested, sizeof unused);
    for (const CScreenEffectAnimation* a = head; a != nullptr; a = a->next)
        for (int32_t& u : unused)
            if (u == RecordOf(a).texture) u = -1;
    for (int32_t i = 0; i < kScreenEffect2dDispRequests; ++i) {
        if (unused[i] == -1) continue;
        // A load still under way is cancelled with it, so no request outlives the picture's last use.
        if (files != nullptr) files->Release(kPictureRow, unused[i]);
        // The entry is freed even without a file manager, so the table and its count stay in step.
        requested[i] = -1;
        --requestedCount;
    }
}

namespace screen_effect_kinds {
namespace {

// The number written from the third character of a picture name on, or -1; digits only, bounded.
int32_t PictureNumber(const char* name) {
    if (name == nullptr) return -1;
    size_t n = 0;
    while (n < 3 && name[n] != 0) ++n;
    // A name shorter than three characters has no number, and this also keeps the start at name +
    // 2 inside the string.
    if (n < 3) return -1;
    int32_t value = 0;
    int digits = 0;
    // Stops at the first character that is no digit, so "xx12_a" gives 12. Nine digits at most,
    // because 999999999 still fits in an int32_t.
    for (const char* c = name + 2; *c >= '0' && *c <= '9' && digits < 9; ++c, ++digits) value = value * 10 + (*c - '0');
    return digits > 0 ? value : -1;
}

}  // namespace
}  // namespace screen_effect_kinds

void CScreenEffect2dDisp::Draw() {
    CEffectFileManager* files = GetEffectFileManager();
    if (files == nullptr) return;
    // Positions below are in layout units. The skips inside the loop use continue, not return, so
    // the size is always set back at the end.
    vqd::gs_set_2d_screen_size(kLayoutWidth, kLayoutHeight);
    const int32_t pass = SceneCameras.currentPass;
    for (const CScreenEffectAnimation* a = head; a != nullptr; a = a->next) {
        if (a->weight <= 0.0f) continue;
        const DispParams& r = RecordOf(a);
        if (r.texture == -1) continue;
        const bool early = r.texture < kScreenEffect2dDispPassColumns;
        // Columns below kScreenEffect2dDispPassColumns are drawn in pass 22 only and the others in
        // any pass but 22, so no picture appears in both.
        if (early != (pass == 22)) continue;
        if (!files->IsLoaded(kPictureRow, r.texture)) continue;
        const int32_t texture = files->GetResourceId(kPictureRow, r.texture);
        DispRect s = r.start;
        if (GetLanguageIndex() == 3) {
            vqd::TextureDescription description;
            const int32_t number =
                vqd::GetTextureDescription(texture, &description) == 0 ? PictureNumber(description.name) : -1;
            // For this language, pictures numbered 0 to 14 get a fixed place instead of the
            // record's. With the scaling below it is centred on (768, 128) and measures 1024 by
            // 128. Only the local copy of the start rectangle changes.
            if (number >= 0 && number <= 14) {
                s.centreX = 0.6f;
                s.centreY = 0.17777778f;
                s.width = 819.2f;
                s.height = 136.53334f;
            }
        }
        vqd::gs_set_texture_address(texture, 0, -1, -1);
        vqd::gs_set_texture_filter(texture, 1);
        vqd::gs_set_texture_unit(0, texture);
        vqd::gs_set_blend_mode(3);
        effect_draw::SetDepthMode(3);
        effect_draw::SetScreenTextureShaders();
        float cx = kLayoutWidth * s.centreX, cy = kLayoutHeight * s.centreY;
        // Picture sizes are given for a 1024 x 768 screen: 1024 * 1.25 = 1280 and 768 * 0.9375 =
        // 720, the full layout.
        float sx = s.width * 1.25f, sy = s.height * 0.9375f;
        float tl = s.texLeft, tt = s.texTop, tr = s.texRight, tb = s.texBottom;
        if (r.interpolate != 0) {
            // The phase moves the rectangle from start to end, while the weight only sets the
            // opacity further down.
            const float t = a->phase;
            const DispRect& e = r.end;
            cx = ScreenEffectBlend(cx, kLayoutWidth * e.centreX, t);
            cy = ScreenEffectBlend(cy, kLayoutHeight * e.centreY, t);
            sx = ScreenEffectBlend(sx, e.width * 1.25f, t);
            sy = ScreenEffectBlend(sy, e.height * 0.9375f, t);
            tl = ScreenEffectBlend(tl, e.texLeft, t);
            tt = ScreenEffectBlend(tt, e.texTop, t);
            tr = ScreenEffectBlend(tr, e.texRight, t);
            tb = ScreenEffectBlend(tb, e.texBottom, t);
        }
        float corners[4] = {cx - sx * 0.5f, cy - sy * 0.5f, cx + sx * 0.5f, cy + sy * 0.5f};
        if (GetScreenEffectSwitch() == 0) Brix::adjust_points(corners, 2, false);
        // White with the weight as alpha: 0.5 gives 127. The cap keeps a weight above 1 from
        // overflowing the top byte.
        const uint32_t c = std::min(ScreenEffectTruncU32(a->weight * 255.0f), 255u) << 24 | 0xFFFFFFu;
        const bool swapped = tl > tr || tt > tb;
        ScreenVertex v[4] = {{corners[0], corners[1], 0, c, tl, tt},
                             {corners[0], corners[3], r.depth, c, tl, tb},
                             {corners[2], corners[3], 0, c, tr, tb},
                             {corners[2], corners[1], r.depth, c, tr, tt}};
        // A reversed texture rectangle means a turned picture, not a mirrored one. Exchanging the
        // coordinates of two opposite corners makes u run down the screen: with left 1, right 0,
        // top 0 and bottom 1, the texture's top right corner appears at the top left, a quarter
        // turn counter-clockwise.
        if (swapped) {
            v[1].u = tr;
            v[1].v = tt;
            v[3].u = tl;
            v[3].v = tb;
        }
        DrawScreenQuad(v);
    }
    // Takes the layout size off again, so that later 2-D draws are not measured in 1280 x 720.
    vqd::gs_set_2d_screen_size(3.40282347e38f, 3.40282347e38f);
}

// ---- tone mapping

CScreenEffectAnimation* CScreenEffectToneMapping::NewAnimation() {
    return new CScreenEffectAnimationOf<ToneMappingParams>();
}

void CScreenEffectToneMapping::Apply(CScreenEffectAnimation* animation) {
    ToneMappingParams discarded;
    if (animation != nullptr) animation->GetParams(&discarded);
}
