#include <cmath>
#include <new>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_object.h"
#include "engine/model/motion_resource.h"
#include "engine/model/motion_sample.h"
#include "engine/gs/matrix_stack_heap.h"
#include "src/action/action_event.h"
#include "src/auth_play_tracks.h"
#include "src/auth_res_base.h"

namespace {
namespace auth_play_path {

constexpr uint32_t kClipTrack = 1;
constexpr uint32_t kPositionField = 32;
constexpr uint32_t kRotationField = 44;
constexpr uint32_t kScaleField = 56;
constexpr uint32_t kPointCountField = 68;
// More points than any path needs; a count beyond it is taken as this many, so a bad word cannot ask for
// an allocation of gigabytes.
constexpr uint32_t kMaxPoints = 256;
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void Bind(CAuthPlayPath::PathClip* c) {
    const CActionEvent* event = GetActionEvent();
    CAuthResBase* r = event != nullptr ? event->FindResource(c->clip + kAuthClipId) : nullptr;
    if (r == nullptr || r->GetKind() != kAuthResMotion) return;
    const auto* gmt = static_cast<const CAuthResGmt*>(r);
    const vqd::cgs_gmt_resource* res = gmt->GetMotionResource();
    c->motion = res != nullptr && res->motion_count > 0 && res->motions != nullptr ? res->motions[0] : nullptr;
    if (c->motion != nullptr) c->timeOffset = gmt->GetTimeOffset();
}

// out = a x b (4x4, row vectors).
void Multiply(float* out, const float* a, const float* b) {
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + a[i * 4 + 3] * b[12 + j];
    std::memcpy(out, r, sizeof r);
}

// Turns m about its own axis (the one that is neither row a nor row b) by a 16-bit angle, as the matrix
// stack does: row a becomes c row a + s row b, row b c row b - s row a (x: rows 1, 2; y: 2, 0; z: 0, 1).
void Rotate16(float* m, int32_t angle, int a, int b) {
    const float s = vqd::angle16_sin(angle), c = vqd::angle16_cos(angle);
    for (int i = 0; i < 4; ++i) {
        const float ra = m[a * 4 + i], rb = m[b * 4 + i];
        m[a * 4 + i] = c * ra + s * rb;
        m[b * 4 + i] = c * rb - s * ra;
    }
}

}  // namespace auth_play_path
}  // namespace

CAuthPlayPath::~CAuthPlayPath() {
    CAuthPlayPath::Release();
    effects.Clear();
}

int32_t CAuthPlayPath::Setup(const uint8_t* record, CAuthPlayBase* parent) {
    using namespace auth_play_path;
    CAuthPlayBase::Setup(record, parent);
    Release();
    node = record;
    const uint32_t words = AuthWord(record, kPointCountField);
    pointCount = words == 0 ? 1 : (words > kMaxPoints ? kMaxPoints : words);
    // The point matrices, then the track matrices the update samples into.
    points = static_cast<float*>(vqd::heap_alloc_tagged(sizeof(float) * 32 * pointCount, "src/auth_play_path", __LINE__));
    if (points == nullptr) pointCount = 0;
    for (uint32_t i = 0; i < pointCount; ++i) std::memcpy(points + 16 * i, kIdentity, sizeof kIdentity);
    uint32_t count = 0;
    const uint8_t* clipArray = AuthClipArray(record, &count);
    PathClip** tail = &clips;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* clip = clipArray + i * kAuthClipBytes;
        if (AuthWord(clip, kAuthClipKind) != kClipTrack) continue;
        auto* c = new (std::nothrow) PathClip();
        if (c == nullptr) break;
        c->clip = clip;
        Bind(c);
        *tail = c;
        tail = &c->next;
    }
    for (uint32_t i = 0; i < 3; ++i) {
        position[i] = AuthFloat(record, kPositionField + 4 * i);
        rotation[i] = int32_t(int16_t(int32_t(AuthFloat(record, kRotationField + 4 * i) * 182.04445f)));
        scale[i] = AuthFloat(record, kScaleField + 4 * i);
    }
    AuthAddNodeElements(effects, record);
    placement = points;
    placementCount = points != nullptr ? 1 : 0;
    return 0;
}

void CAuthPlayPath::Release() {
    while (clips != nullptr) {
        PathClip* next = clips->next;
        delete clips;
        clips = next;
    }
    if (points != nullptr) vqd::heap_free(points);
    points = nullptr;
    placement = nullptr;
    placementCount = 0;
}

void CAuthPlayPath::BindResources() {
    for (PathClip* c = clips; c != nullptr; c = c->next) auth_play_path::Bind(c);
}

void CAuthPlayPath::GetBoneMatrix(float* out, int32_t bone) {
    if (points != nullptr && bone >= 0 && uint32_t(bone) < pointCount)
        std::memcpy(out, points + 16 * bone, 16 * sizeof(float));
    else
        std::memcpy(out, auth_play_path::kIdentity, sizeof auth_play_path::kIdentity);
}

void CAuthPlayPath::Place(EffectListEntry& entry) {
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    if (stack == nullptr || stack->top == nullptr) return;
    // Bone -1 keeps the matrix the path's update left on the stack top (its parent's, or its one point).
    if (entry.bone == -1) return;
    if (entry.bone >= 0 && uint32_t(entry.bone) < placementCount && placement != nullptr)
        stack->load(placement);
    else
        stack->load_identity();
}

uint32_t CAuthPlayPath::Update(float t) {
    using namespace auth_play_path;
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    if (stack == nullptr || stack->top == nullptr || points == nullptr) return 0;
    // The track matrices of the points, when a clip covers the time.
    float* track = points + 16 * pointCount;
    bool applied = false;
    std::memcpy(points, kIdentity, sizeof kIdentity);
    for (PathClip* c = clips; c != nullptr; c = c->next) {
        if (!AuthClipHolds(c->clip, t)) continue;
        applied = true;
        for (uint32_t i = 0; i < pointCount; ++i) std::memcpy(track + 16 * i, points + 16 * i, sizeof kIdentity);
        if (c->motion == nullptr) break;
        float local = std::fmax(0.0f, t - AuthFloat(c->clip, kAuthClipStart) - c->timeOffset);
        // A looping clip keeps its fraction and wraps its whole frames; a motion of no frames does not wrap.
        if ((AuthWord(c->clip, kAuthClipFlags) & kAuthClipLoop) != 0 && c->motion->length > 0) {
            const float whole = std::floor(local);
            local = float(std::fmod(double(whole), double(c->motion->length))) + (local - whole);
        }
        for (uint32_t i = 0; i < pointCount; ++i) {
            const uint32_t row = pointCount > 1 ? i + 1 : 0;
            float* m = track + 16 * i;
            std::memcpy(m, kIdentity, sizeof kIdentity);
            if (row >= c->motion->node_count) continue;
            vqd::cgs_channel_record sample{};
            vqd::cgs_anim_track_sample(c->motion, row, local, vqd::kChannelMaskAll, &sample);
            if ((sample.channels & 0x1u) != 0) {
                float r[4][4];
                vqd::MatrixFromQuat(r, sample.rotation);
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b) m[a * 4 + b] = r[a][b];
            }
            if ((sample.channels & 0x2u) != 0)
                for (int a = 0; a < 3; ++a) m[12 + a] = sample.translation[a];
            if ((sample.channels & 0x4u) != 0)
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b) m[a * 4 + b] *= sample.scale[a];
        }
        break;
    }
    for (uint32_t i = 0; i < pointCount; ++i) {
        float m[16];
        std::memcpy(m, stack->top, sizeof m);
        for (int c = 0; c < 4; ++c) m[12 + c] += position[0] * m[c] + position[1] * m[4 + c] + position[2] * m[8 + c];
        Rotate16(m, rotation[0], 1, 2);
        Rotate16(m, rotation[1], 2, 0);
        Rotate16(m, rotation[2], 0, 1);
        for (int a = 0; a < 3; ++a)
            for (int c = 0; c < 4; ++c) m[a * 4 + c] *= scale[a];
        if (applied) Multiply(m, track + 16 * i, m);
        std::memcpy(points + 16 * i, m, sizeof m);
    }
    if (pointCount == 1) stack->load(points);
    effects.Update(t, nullptr, points, int32_t(pointCount), nullptr, 1);
    return 0;
}
