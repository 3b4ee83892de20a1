/*
 * Plays a camera track: samples a camera-motion clip at the scene time and drives the event's
 * speed from time-scale clips. Setup sorts the node's clip records into two linked lists, one per
 * purpose, both in record order. EvaluateCamera walks the first list and Update the second, and
 * both stop at the first usable clip that holds the time, so record order decides between
 * overlapping clips. The free functions that find a node's clips and elements, test a clip's span
 * and ease its keys also serve the character track.
 */
#include <cmath>
#include <new>

#include "engine/base/angle.h"
#include "engine/model/camera_clip.h"
#include "engine/model/matrix_stack.h"
#include "engine/gs/matrix_stack_heap.h"
#include "src/action/action_event.h"
#include "src/auth_play_tracks.h"
#include "src/auth_res_base.h"
#include "src/scene/water.h"

namespace {
namespace auth_play_camera {

constexpr uint32_t kClipCamera = 0;
constexpr uint32_t kClipTimeScale = 5;

// p x M with the translation (w = 1) or the rotation only (w = 0).
void Transform(float* v, const float* m, float w) {
    // The inputs are copied first because v is overwritten in place while later components still
    // need them.
    const float x = v[0], y = v[1], z = v[2];
    for (int c = 0; c < 3; ++c) v[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + w * m[12 + c];
}

// Leaves the clip untouched when its resource is not found or is no camera motion, so a later call
// can still bind it.
void Bind(CAuthPlayCamera::CameraClip* c) {
    const CActionEvent* event = GetActionEvent();
    CAuthResBase* r = event != nullptr ? event->FindResource(c->clip + kAuthClipId) : nullptr;
    if (r == nullptr || r->GetKind() != kAuthResCameraMotion) return;
    const auto* cmt = static_cast<const CAuthResCmt*>(r);
    c->data = cmt->GetCameraMotion();
    c->timeOffset = cmt->GetTimeOffset();
}

}  // namespace auth_play_camera
}  // namespace

// The count is 0 whenever null comes back, so a loop over the count needs no null test of its own.
const uint8_t* AuthClipArray(const uint8_t* node, uint32_t* count) {
    *count = 0;
    if (node == nullptr) return nullptr;
    const uint8_t* clips = AuthFollow(node, kAuthNodeClipsField);
    const uint32_t n = AuthWord(node, kAuthNodeClipCountField);
    if (clips == nullptr || n == 0) return nullptr;
    if (const CActionEvent* event = GetActionEvent()) {
        const EffectSceneData scene = event->SceneForWalks();
        if (scene.data != nullptr) {
            if (clips < scene.data || clips > scene.data + scene.size) return nullptr;
            // Multiplied in 64 bits: a huge count from the data could wrap a 32-bit product and
            // pass the test.
            if (uint64_t(n) * kAuthClipBytes > uint64_t(scene.data + scene.size - clips)) return nullptr;
        }
    }
    *count = n;
    return clips;
}

// The byte count runs from the first element to the end of the scene data: a limit for walking the
// chain, not the chain's own length.
const uint8_t* AuthNodeElements(const uint8_t* node, uint32_t* bytes) {
    *bytes = 0;
    const CActionEvent* event = GetActionEvent();
    if (node == nullptr || event == nullptr) return nullptr;
    const EffectSceneData scene = event->SceneForWalks();
    const uint8_t* chain = AuthFollow(node, kAuthNodeEffectsField);
    if (scene.data == nullptr || chain == nullptr || chain < scene.data || chain >= scene.data + scene.size)
        return nullptr;
    *bytes = uint32_t(scene.data + scene.size - chain);
    return chain;
}

// The end is exclusive, so of two clips 0-30 and 30-60 just the second holds time 30.
bool AuthClipHolds(const uint8_t* clip, float t) {
    return AuthFloat(clip, kAuthClipStart) <= t && t < AuthFloat(clip, kAuthClipEnd);
}

// Five keys sit at 0, the three breakpoints and 1, with a cosine ease between neighbours. With
// breakpoints 0.25, 0.5 and 0.75, u = 0.375 is halfway through segment 1: the angle is 90 degrees,
// the weight 0.5, and keys 1.0 and 0.2 give 0.6.
float AuthEaseKeys(const uint8_t* clip, float u) {
    float k[5], b[3];
    for (int i = 0; i < 5; ++i) k[i] = AuthFloat(clip, kAuthClipKeys + 4 * uint32_t(i));
    for (int i = 0; i < 3; ++i) b[i] = AuthFloat(clip, kAuthClipBreakpoints + 4 * uint32_t(i));
    int seg = 3;
    float lo = b[2], hi = 1.0f;
    if (u < b[0]) seg = 0, lo = 0.0f, hi = b[0];
    else if (u < b[1]) seg = 1, lo = b[0], hi = b[1];
    else if (u < b[2]) seg = 2, lo = b[1], hi = b[2];
    const float from = k[seg], to = k[seg + 1];
    const float length = hi - lo;
    // 182.04445 is 65536 / 360, the 16-bit angle steps in a degree. A last breakpoint of 1 leaves
    // the final segment empty; angle 0 then yields its first key instead of a division by zero.
    const int32_t angle = length > 0.0f ? int32_t((u - lo) * 180.0f / length * 182.04445f) : 0;
    return from + (0.5f - 0.5f * vqd::angle16_cos(angle)) * (to - from);
}

CAuthPlayCamera::~CAuthPlayCamera() {
    CAuthPlayCamera::Release();
    effects.Clear();
}

int32_t CAuthPlayCamera::Setup(const uint8_t* record, CAuthPlayBase* parent) {
    CAuthPlayBase::Setup(record, parent);
    Release();
    node = record;
    AuthAddNodeElements(effects, record);
    kind = AuthWord(record, kAuthNodeKindField);
    // The ripple view's camera needs the water-ripple manager and its second view.
    if (kind == kAuthNodeRippleCamera) CRippleManager::Request(1);
    uint32_t count = 0;
    const uint8_t* clips = AuthClipArray(record, &count);
    // Each tail points at the link to fill next, so appending keeps record order and the first
    // clip needs no special case.
    CameraClip** cameraTail = &cameraClips;
    ScaleClip** scaleTail = &scaleClips;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* clip = clips + i * kAuthClipBytes;
        const uint32_t clipKind = AuthWord(clip, kAuthClipKind);
        if (clipKind == auth_play_camera::kClipCamera) {
            auto* c = new (std::nothrow) CameraClip();
            // Out of memory, the track goes on with the clips made so far and set-up still returns
            // 0.
            if (c == nullptr) break;
            c->clip = clip;
            auth_play_camera::Bind(c);
            *cameraTail = c;
            cameraTail = &c->next;
        } else if (clipKind == auth_play_camera::kClipTimeScale) {
            auto* s = new (std::nothrow) ScaleClip();
            if (s == nullptr) break;
            s->clip = clip;
            *scaleTail = s;
            scaleTail = &s->next;
        }
    }
    return 0;
}

void CAuthPlayCamera::Release() {
    while (cameraClips != nullptr) {
        CameraClip* next = cameraClips->next;
        delete cameraClips;
        cameraClips = next;
    }
    while (scaleClips != nullptr) {
        ScaleClip* next = scaleClips->next;
        delete scaleClips;
        scaleClips = next;
    }
}

void CAuthPlayCamera::BindResources() {
    for (CameraClip* c = cameraClips; c != nullptr; c = c->next) auth_play_camera::Bind(c);
}

int32_t CAuthPlayCamera::EvaluateCamera(AuthCameraRecord* record, float t) {
    for (CameraClip* c = cameraClips; c != nullptr; c = c->next) {
        if (c->data == nullptr || !AuthClipHolds(c->clip, t)) continue;
        float rate = 0.0f;
        std::memcpy(&rate, c->data->entry, sizeof rate);
        // The rate is in keys per second and scene time in frames at 30 per second. With rate 60,
        // clip start 100 and offset 5, time 115 gives 10 frames x 2 = key 20. Until the offset has
        // passed, the clamp holds key 0.
        const float local = std::fmax(0.0f, t - AuthFloat(c->clip, kAuthClipStart) - c->timeOffset) * (rate / 30.0f);
        vqd::cgs_camera_motion_evaluate(c->data, &record->sample, local);
        if (vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack(); stack != nullptr && stack->top != nullptr) {
            // Target and eye are points and move with the matrix; up is a direction, so it is
            // turned without the translation.
            auth_play_camera::Transform(record->sample.target, stack->top, 1.0f);
            auth_play_camera::Transform(record->sample.eye, stack->top, 1.0f);
            auth_play_camera::Transform(record->sample.up, stack->top, 0.0f);
        }
        return 1;
    }
    return 0;
}

// Elements of a camera track have no bone to follow, so they start from the identity whatever
// their entry says.
void CAuthPlayCamera::Place(EffectListEntry& /*entry*/) {
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    if (stack != nullptr && stack->top != nullptr) stack->load_identity();
}

uint32_t CAuthPlayCamera::Update(float t) {
    const int32_t result = effects.Update(t, nullptr, nullptr, 0, nullptr, 1);
    // When no clip holds the time, the event's speed factor is left as it stands.
    for (ScaleClip* s = scaleClips; s != nullptr; s = s->next) {
        if (!AuthClipHolds(s->clip, t)) continue;
        const float start = AuthFloat(s->clip, kAuthClipStart), end = AuthFloat(s->clip, kAuthClipEnd);
        const float u = end > start ? (t - start) / (end - start) : 0.0f;
        const float value = AuthEaseKeys(s->clip, u);
        if (CActionEvent* event = GetActionEvent()) {
            if (event->IsTimeReached(end, value)) event->RequestFrameSnap();
            event->SetSpeedFactor(value);
        }
        break;
    }
    return uint32_t(result) & 1u;
}

// The pass type is ignored: the elements are drawn in whichever pass calls.
void CAuthPlayCamera::Draw(int32_t) { AuthDrawElements(effects); }
