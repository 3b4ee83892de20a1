/*
 * Feeds a moving edge of up to four points into a ribbon held by the track manager, for a timeline
 * element that has a start and an end. IsActive is more than a query: it releases, freezes or
 * kills the ribbon as time passes and sets m_moving. Update relies on that, so IsActive has to run
 * first in a frame; in turn it compares the time with the m_lastTime that the previous Update
 * stored. Update gathers the points from bones or from the source record, then creates the ribbon
 * or extends it, and m_track is the one link to it.
 */
#include "src/effect/effect_play_track.h"

#include <cstring>

#include "engine/gs/gs_context.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_thread.h"
#include "src/effect/effect_play_kinds.h"
#include "src/effect/track_manager.h"
#include "src/fighter/fighter.h"
#include "src/mesh.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"

namespace {
namespace effect_play_track {

constexpr uint32_t kSuppressFlag = 1u << 22;
constexpr uint32_t kSourcePointsFlag = 0x4;  // flags at 188, bit 2
constexpr uint8_t kLastTexture = 77;
constexpr uint32_t kNameBytes = 16;

// memcpy reads the value without requiring the offset to be aligned for its type.
float F32(const uint8_t* p, uint32_t at) {
    float v;
    std::memcpy(&v, p + at, 4);
    return v;
}
int32_t I32(const uint8_t* p, uint32_t at) {
    int32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}
void PutF32(uint8_t* p, uint32_t at, float v) { std::memcpy(p + at, &v, 4); }
void PutI32(uint8_t* p, uint32_t at, int32_t v) { std::memcpy(p + at, &v, 4); }

// Row vectors: out = v x a.
void Transform(const float* m, const float v[3], float out[4]) {
    for (int i = 0; i < 3; ++i) out[i] = v[0] * m[i] + v[1] * m[4 + i] + v[2] * m[8 + i] + m[12 + i];
    out[3] = 1.0f;
}
// The output must not be one of the inputs, since it is written while both are still being read.
void Multiply(const float* a, const float* b, float* out) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = s;
        }
}

TrackParam LookFromParams(const uint8_t* p) {
    TrackParam look;
    for (uint32_t i = 0; i < 4; ++i) look.colourA[i] = uint8_t(uint32_t(I32(p, 124 + 4 * i)) & 0xFFu);
    for (uint32_t i = 0; i < 4; ++i) look.colourB[i] = uint8_t(uint32_t(I32(p, 140 + 4 * i)) & 0xFFu);
    look.spreadFirst = F32(p, 156);
    look.spreadLast = F32(p, 160);
    // The step is clamped, so 300 becomes 255 and -5 becomes 0. The colours above keep only their
    // low byte instead, so 256 there becomes 0.
    const int32_t step = I32(p, 164);
    look.fadeStep = uint8_t(step < 0 ? 0 : step > 255 ? 255 : step);
    look.columnA = p[168] > kLastTexture ? 0 : p[168];
    look.mode = p[172];
    look.byte19 = p[176];
    look.scrollAlong = F32(p, 180);
    look.scrollAcross = F32(p, 184);
    look.flags = uint32_t(I32(p, 188));
    look.refraction = F32(p, 192);
    look.columnB = p[196];
    look.colourFactor = F32(p, 200);
    return look;
}

}  // namespace effect_play_track
}  // namespace

CEffectPlayTrack::CEffectPlayTrack() { MakeDefaultEffectAttachParams(&m_attach); }

// The qualified name makes plain that this class's own Stop runs; virtual dispatch in a destructor
// reaches no further derived class.
CEffectPlayTrack::~CEffectPlayTrack() { CEffectPlayTrack::Stop(); }

// As Update reads it, the record holds up to four points of four floats from offset 0, their count
// at 64 and a name at 80. The caller must pass at least sizeof m_source bytes.
void CEffectPlayTrack::SetHeldObjectData(const void* record96) {
    if (record96 != nullptr) std::memcpy(m_source, record96, sizeof m_source);
}

void CEffectPlayTrack::SetAttachParams(const EffectAttachParams* params) {
    if (params != nullptr) m_attach = *params;
}

void CEffectPlayTrack::BuildParams(uint8_t out[kTrackParamBytes]) const {
    using namespace effect_play_track;
    std::memset(out, 0, kTrackParamBytes);
    PutI32(out, 0, 83);
    for (uint32_t i = 0; i < 8; ++i) PutI32(out, 124 + 4 * i, 255);
    PutF32(out, 156, 1.0f);
    PutF32(out, 160, 1.0f);
    PutI32(out, 164, 25);
    PutF32(out, 192, 1.0f);
    PutF32(out, 200, 1.0f);
    if (m_data.kind == nullptr || m_data.kindSize <= 4) return;
    // The given bytes overlay the defaults from the front, so a shorter block keeps the defaults
    // of its missing tail: with 192 bytes given, the floats at 192 and 200 stay 1.0.
    const uint32_t given = m_data.kindSize - 4;
    std::memcpy(out, m_data.kind + 4, given < kTrackParamBytes ? given : kTrackParamBytes);
    // The older layout has no bone names.
    if (given == kTrackOldParamBytes) std::memset(out + 12, 0, 4 * kNameBytes);
}

int32_t CEffectPlayTrack::BonePoints(const uint8_t* params, const void* model, const float* matrices,
                                     int32_t matrixCount, float (*points)[4]) const {
    using namespace effect_play_track;
    const auto* mesh = static_cast<const CMesh*>(model);
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (mesh == nullptr || mesh->model == nullptr || matrices == nullptr || stack == nullptr) return 0;
    // From here to the pop there must be no return, or the thread's stack would keep the extra
    // level.
    stack->push();
    stack->load(m_attach.matrix);
    int32_t count = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        char name[kNameBytes + 1] = {};
        std::memcpy(name, params + 12 + kNameBytes * i, kNameBytes);
        ReverseEffectTextWords(name, kNameBytes);
        if (name[0] == '\0') continue;
        uint32_t index = 0, subtree = 0;
        if (vqd::cgs_model_find_node(mesh->model, &index, &subtree, vqd::gs_make_name_key(name)) < 0) continue;
        if (index == 0) break;  // a matrix index of 0 ends the points
        if (int64_t(index) >= matrixCount) continue;
        float m[16];
        Multiply(matrices + size_t(index) * 16, stack->top, m);
        // The offsets are stored by axis, not by point: point 1 takes x from 80, y from 96 and z
        // from 112. Skipped bones leave no gap, because count moves on only when a point is
        // written.
        const float offset[3] = {F32(params, 76 + 4 * i), F32(params, 92 + 4 * i), F32(params, 108 + 4 * i)};
        Transform(m, offset, points[count++]);
    }
    stack->pop();
    return count;
}

bool CEffectPlayTrack::IsActive(float t) {
    if (m_data.kind == nullptr || m_failed != 0) return false;
    if (Fighter* owner = GetFighterBySlot(m_attach.bytes[1]))
        if ((owner->stateFlags & effect_play_track::kSuppressFlag) != 0) return false;
    m_moving = 0;
    CActTrackManager* tracks = GetTrackManager();
    if (tracks == nullptr) return false;
    if (t == 0.0f && m_lastTime > m_data.end) {
        // The timeline restarted: a lingering ribbon goes at once.
        tracks->KillTrack(m_track);
        m_track = -1;
        m_ended = 0;
    } else if (m_ended == 0 && m_track >= 0 && !(m_data.start <= t && t < m_data.end)) {
        // Outside its window the ribbon is let go but not forgotten. Once the end has passed,
        // m_ended keeps m_track reserved until the manager reports the track free.
        tracks->ReleaseTrack(m_track);
        if (t >= m_data.end) m_ended = 1;
    }
    if (m_ended != 0) {
        if (tracks->IsTrackFree(m_track)) {
            m_track = -1;
            m_ended = 0;
            return false;
        }
    }
    if (t >= m_data.start) {
        m_moving = t != m_lastTime ? 1 : 0;
        if (m_moving != 0 && t < m_data.end) {
            // Growing again inside the window: a ribbon let go after the window's end is the element's once
            // more, and leaving the window lets it go again.
            tracks->FreezeTrack(m_track);
            m_ended = 0;
        }
        return true;
    }
    // Before the window the element is active only up to time 1. With a start of 10, 0.5 gives
    // true and 5 gives false; an Update at such a time just stores m_lastTime.
    return t <= 1.0f;
}

int32_t CEffectPlayTrack::Update(float t, const void* model, const float* matrices, int32_t matrixCount,
                                 CEffectPlayParentBase*, int32_t) {
    using namespace effect_play_track;
    m_lastTime = t;
    CActTrackManager* tracks = GetTrackManager();
    if (tracks == nullptr || t < m_data.start || m_data.kind == nullptr) return 0;
    uint8_t p[kTrackParamBytes];
    BuildParams(p);
    // There are three cases. A zero at 4 takes the source points and a look found by name; a
    // non-zero value takes the look from the parameters, with points from the bones or, if flag
    // bit 2 is set, from the source record.
    const bool fromBones = I32(p, 4) != 0 && (uint32_t(I32(p, 188)) & kSourcePointsFlag) == 0;
    const bool countedPoints = I32(p, 4) != 0;  // bones, or the source points through flag bit 2
    float points[4][4] = {};
    int32_t count = 0;
    if (fromBones) {
        count = BonePoints(p, model, matrices, matrixCount, points);
    } else {
        uint32_t n = 0;
        std::memcpy(&n, m_source + 64, 4);
        if (n == 0) {
            // A source without points marks the element as failed, and IsActive refuses it from
            // then on.
            m_failed = 1;
            tracks->EndTrack(m_track);
            return 0;
        }
        count = int32_t(n < 4 ? n : 4);
        std::memcpy(points, m_source, sizeof(float) * 4 * size_t(count));
    }
    if (m_moving == 0) return 0;
    if (countedPoints && count < 2) return 0;
    // A live ribbon takes the new points, even after the end of the window, but past the end no
    // new ribbon is started.
    if (!tracks->IsTrackFree(m_track) || t >= m_data.end) {
        if (!tracks->IsTrackFree(m_track)) tracks->AddPoints(m_track, uint32_t(count), points);
        return 0;
    }
    char name[kNameBytes + 1] = {};
    std::memcpy(name, m_source + 80, kNameBytes);
    const TrackParam fromParams = LookFromParams(p);
    if (countedPoints)
        m_track = tracks->CreateTrack(uint32_t(count), points, fromParams, uint8_t(uint32_t(I32(p, 8)) & 0xFFu),
                                      m_attach.bytes[1]);
    else
        m_track = tracks->CreateTrackByName(uint32_t(count), points, name, m_attach.bytes[1], 0, 1);
    if (m_track >= 0) tracks->AddPoints(m_track, uint32_t(count), points);
    const TrackParam look = countedPoints ? fromParams : tracks->FindParam(name, 1);
    // The duration is the window plus the time the tail needs to vanish. A window from 10 to 20
    // with a fade step of 25 gives 10 + 255 / 25 + 1 = 21.2, passed on as 21 and 21.2.
    float g = m_data.end - m_data.start;
    if (look.mode != 2 && look.fadeStep > 0)
        g += 255.0f / float(look.fadeStep) + 1.0f;
    else if (look.scrollAlong > 0.0f)
        g += 1.0f / look.scrollAlong;
    m_duration = g;
    // A weapon in the swinging hand reacts for as long as the swing lasts (hand value 0 swings slot 1), told
    // in whole frames and to the fraction.
    if (Fighter* owner = GetFighterBySlot(m_attach.bytes[1]))
        owner->Hands()->NotifyHeldAttack(I32(p, 8) == 0 ? 1 : 0, int32_t(g), g);
    return 0;
}

void CEffectPlayTrack::Stop() {
    // Update creates no track while kind is null, so there is none to end in that case.
    if (m_data.kind != nullptr)
        if (CActTrackManager* tracks = GetTrackManager()) tracks->EndTrack(m_track);
    CEffectPlayCmn::Stop();
}

void BindTrackToSwingingHand(CEffectPlayBase* player, const HumanArmsSlots* hands) {
    auto* track = dynamic_cast<CEffectPlayTrack*>(player);
    if (track == nullptr || hands == nullptr) return;
    const reactive_object* weapon = hands->GetObjectInHand(track->IsHand1() ? 0 : 1);
    if (weapon == nullptr) return;
    // The record is copied, changed and written back so that its points and count survive and only
    // the name becomes the weapon's key. Update reads that name when it creates a ribbon, so a
    // ribbon already running keeps its look.
    uint8_t source[kTrackSourceBytes];
    std::memcpy(source, track->SourceRecord(), sizeof source);
    static_assert(kTrackSourceNameOffset + sizeof weapon->params.key <= kTrackSourceBytes);
    std::memcpy(source + kTrackSourceNameOffset, weapon->params.key, sizeof weapon->params.key);
    track->SetHeldObjectData(source);
}

void RegisterEffectPlayTrack() { SetEffectPlayCreator(kEffectPlayTrack, CreateEffectPlayOf<CEffectPlayTrack>); }
