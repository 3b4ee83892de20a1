/*
 * Runs the camera-following weather: two kinds of falling rain, streaks across the front of the
 * view, and snow. Rain and snow keep their particles in a box placed around the eye; a frame
 * update takes the winning parameter request, moves the box, moves, wraps or restarts the
 * particles, and lists the visible ones for drawing. Rain 2 hands its vertex building to a job
 * that must end before its drops change again. Snow parameters live in one shared record that
 * outlasts the manager, while rain parameters return to defaults with each update. The functions
 * at the end create and remove the managers by action id.
 */
#include "src/effect/weather_managers.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/angle.h"
#include "engine/base/fast_math.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/immediate_draw.h"
#include "engine/system/job.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_file_manager.h"
#include "src/effect/screen_effect_manager.h"
#include "src/effect/weather_common.h"
#include "src/light_manager/light_manager.h"
#include "src/mission/mt_random.h"
#include "src/msg/ccc.h"
#include "src/ptc/ptc_manager.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_config.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/util/collision_query.h"
#include "src/util/math_helper.h"

namespace {
namespace weather_managers {

constexpr float kWeatherPi = 3.14159265f;
constexpr uint32_t kPassMask18 = 0x40000;
constexpr uint32_t kPassMask19 = 0x80000;

// The draw node is built on the visible node, so it is skipped when that allocation fails. The
// heap category is popped on both paths; an early return between push and pop would leave later
// allocations in the wrong category.
void MakeDrawNode(CActionBase* owner, uint32_t passMask) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    CVisibleBase* visible = new (std::nothrow) CVisibleBase(owner, 1);
    if (visible != nullptr) new (std::nothrow) CDrawBase(owner, visible, passMask, 1);
    vqd::heap_pop_category();
}

Brix::vec4 WeatherVec(const float* p) { return Brix::vec4{p[0], p[1], p[2], 0.0f}; }

// Creates the action under the root when it does not exist; the action, or null.
template <class T>
T* EnsureWeatherManager(int32_t id) {
    // A running manager is reused, so starting the same weather twice keeps its particles and its
    // ownership flag instead of restarting it.
    if (T* existing = dynamic_cast<T*>(GetActionById(id))) return existing;
    // Without an action manager nothing could find the action again (nor remove it).
    if (g_pActionManager == nullptr) return nullptr;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    T* made = dynamic_cast<T*>(CreateAction(id, GetActionById(0)));
    vqd::heap_pop_category();
    return made;
}

// With keepStageOwned set, an action whose m_stay is nonzero survives. The effect-side stops use
// this so that an effect that ends cannot remove weather the stage has started. A missing action
// is simply ignored.
void DestroyIf(int32_t id, bool keepStageOwned) {
    auto* a = dynamic_cast<CActWeatherRequestManager*>(GetActionById(id));
    if (a == nullptr || (keepStageOwned && a->m_stay != 0)) return;
    a->DestroyNow();
}

// The velocity of a camera-volume drop: wind along its direction in degrees, a random horizontal part and a
// fall speed between the two bounds (two generator steps).
void DropVelocity(float* v, float windDegrees, float windSpeed, float randomSpeed, float fallA, float fallB) {
    float s = 0.0f, c = 0.0f;
    // Direction 0 blows toward +z and 90 degrees toward +x, because the sine feeds x and the
    // cosine feeds z.
    vqd::math_sincos(&s, &c, windDegrees * kWeatherPi / 180.0f);
    const float phi = 2.0f * kWeatherPi * weather::Step();
    float rs = 0.0f, rc = 0.0f;
    vqd::math_sincos(&rs, &rc, phi);
    v[0] = windSpeed * s + randomSpeed * rs;
    v[2] = windSpeed * c + randomSpeed * rc;
    // The bounds may come in either order: with -25 and -35, a draw of 0 gives -35, 0.5 gives -30
    // and 1 gives -25. Negative values fall, since y points up.
    v[1] = weather::Step() * (fallA - fallB) + fallB;
    v[3] = 0.0f;
}

// A point on the top face of the box (two steps); z is the box depth used for the alpha.
void TopFacePoint(const float* v, float* out, float* z) {
    const float r1 = weather::Step();
    const float r2 = weather::Step();
    *z = 2.0f * r2 - 1.0f;
    // v maps the cube [-1, 1]^3 onto the box, so local y = 1 is its top face and the two draws
    // spread the point over x and z.
    weather::MatPoint(out, v, 2.0f * r1 - 1.0f, 1.0f, *z);
    out[3] = 1.0f;
}

// Scatters a new drop along its fall: up to 60 frames of it when slow, 15 when fast (one generator step).
void SpreadHeight(float* position, const float* velocity) {
    const float r = weather::Step();
    // Without this offset a fresh set of drops would come down as one flat sheet. With a velocity
    // of -30, a draw of 0.5 and a frame time of 1/60, 7.5 rounds to 8 frames and the drop starts 4
    // units lower. Drops pushed through the floor are caught by the bottom check that follows in
    // the callers that run it.
    const float k = std::nearbyint(std::fabs(velocity[1]) < 10.0f ? r * 60.0f : r * 15.0f);
    position[1] += velocity[1] * k * weather::ManagerFrameTime();
}

uint8_t Byte(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// Writes one 24-byte vertex: position at 0, colour at 12, texture coordinates at 16 and 20. The
// triangle strips here are opened with the same stride, so both must change together.
void PutVertex(uint8_t* out, const float* p, uint32_t colour, float u, float v) {
    std::memcpy(out, p, 12);
    std::memcpy(out + 12, &colour, 4);
    std::memcpy(out + 16, &u, 4);
    std::memcpy(out + 20, &v, 4);
}

// Red goes to the lowest address, so on a little-endian machine alpha fills the top 8 bits of the
// word. BuildStreaks relies on that when it replaces alpha by a shift of 24. Components outside
// 0-255 are clamped, not wrapped.
uint32_t Rgba(int32_t r, int32_t g, int32_t b, int32_t a) {
    const uint8_t bytes[4] = {Byte(r), Byte(g), Byte(b), Byte(a)};
    uint32_t w;
    std::memcpy(&w, bytes, 4);
    return w;
}

void SetColourShaders() {
    if (vqd::render_context* c = vqd::gs_current_render_context()) {
        c->vs_index = weather::kColorVertexShader;
        c->ps_index = weather::kColorPixelShader;
    }
}

// The vertices are already in their final space when they are written, so a world matrix left by
// an earlier draw would move them a second time.
void IdentityWorld() {
    float m[16];
    weather::MatIdentity(m);
    vqd::gs_set_world_matrix(m);
}

// The enabled stage light nearest the centre of a sphere whose range reaches the sphere (null when none).
const SLightPointDesc* NearestStageLightToSphere(const CActLightManager& lights, const float* centre, float radius) {
    const SLightPointDesc* best = nullptr;
    float bestDist2 = 0.0f;
    for (const SLightPoint* l = lights.bankLights.next_owner(); l != nullptr; l = l->node.next_owner()) {
        const SLightPointDesc& d = l->desc;
        if ((d.mask & kPointLightStage) == 0 || d.eventLight != 0 || d.enabled == 0) continue;
        const float dx = d.light.position[0] - centre[0], dy = d.light.position[1] - centre[1],
                    dz = d.light.position[2] - centre[2];
        const float dist2 = dx * dx + dy * dy + dz * dz;
        const float reach = d.light.radius + radius;
        // Comparing squares avoids a root: a light of radius 5 and a sphere of radius 3 touch up
        // to a squared distance of 64. The negated test also turns away a distance that is not a
        // number, which would otherwise pass as the first candidate.
        if (!(dist2 <= reach * reach)) continue;
        if (best == nullptr || dist2 < bestDist2) best = &d, bestDist2 = dist2;
    }
    return best;
}

}  // namespace weather_managers
}  // namespace

using namespace weather_managers;

// ---- shared box

WeatherEyeVolume::WeatherEyeVolume() {
    weather::MatIdentity(v);
    weather::MatIdentity(inverse);
    // The first Update measures its movement from the origin, not from an earlier camera position.
    // The rain 2 and snow constructors call Update once for this reason, so that with a camera
    // present the first frame step sees a real movement.
    weather::MatIdentity(last);
}

// Reads six consecutive floats from w, three sizes and then three offsets. Callers pass the
// address of boxSize, so the offset has to follow it directly in each parameter record. Returns
// false, with the old box kept, when there is no camera.
bool WeatherEyeVolume::Update(const float* w) {
    const CCameraBase* camera = weather::CurrentCamera();
    if (camera == nullptr) return false;
    const float* e = camera->GetEye();
    const float* a = camera->GetTarget();
    const int32_t yaw = CalcYawAngle16(WeatherVec(e), WeatherVec(a));
    const float d[3] = {a[0] - e[0], a[1] - e[1], a[2] - e[2]};
    const float all = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // This is the squared cosine of the view's pitch: 1 when looking level, 0 when looking
    // straight up or down. For a view vector of (3, 4, 0) it is 9 / 25 = 0.36, so a forward offset
    // of 4 shrinks to 1.44 and the box draws back over the eye.
    const float k = all > 0.0f ? (d[0] * d[0] + d[2] * d[2]) / all : 0.0f;
    float size[3] = {w[0], w[1], w[2]};
    // One size below 1 collapses the whole box, so (6, 0.5, 4) becomes (0, 0, 0). The inversion
    // then fails and leaves identity in inverse, which is no mapping into the box; the updates
    // test for this case before they touch a particle.
    if (size[0] < 1.0f || size[1] < 1.0f || size[2] < 1.0f) size[0] = size[1] = size[2] = 0.0f;
    weather::MatIdentity(v);
    weather::MatPreTranslate(v, e[0], e[1], e[2]);
    weather::MatPreRotateY16(v, yaw);
    // The offset is applied after the yaw and before the scale, so it runs along the camera's
    // heading and counts in world units. The scale uses half sizes because the cube is 2 wide: a
    // size of 6 spans -3 to 3.
    weather::MatPreTranslate(v, w[3], w[4], w[5] * k);
    weather::MatPreScale(v, size[0] * 0.5f, size[1] * 0.5f, size[2] * 0.5f);
    weather::MatInvert(inverse, v);
    const float m[3] = {v[12] - last[12], v[13] - last[13], v[14] - last[14]};
    moved2 = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    // Movement at or under the threshold is reported as zero. last is renewed every time all the
    // same, so several small movements do not add up to one that passes.
    for (int i = 0; i < 3; ++i) follow[i] = moved2 > followThreshold * followThreshold ? m[i] : 0.0f;
    std::memcpy(last, v, sizeof last);
    return true;
}

// Moves a box-space point to the opposite side on one axis per call, x before z: (1.2, 0, 1.5)
// becomes (-0.8, 0, 1.5), and z waits for the next check. Leaving through the bottom is the
// caller's business, as that restarts the particle instead. Returns whether the point changed.
bool WrapOneAxis(float* l) {
    if (l[0] >= 1.0f) l[0] -= 2.0f;
    else if (l[0] <= -1.0f) l[0] += 2.0f;
    else if (l[2] >= 1.0f) l[2] -= 2.0f;
    else if (l[2] <= -1.0f) l[2] += 2.0f;
    else return false;
    return true;
}

// Blends from the near value at z = -1 to the far value at z = 1. With 255 and 92 the ends are
// about 1.0 and 0.36, and the middle of the box gets about 0.68.
float DepthAlpha(float z, float nearByte, float farByte) {
    z = std::clamp(z, -1.0f, 1.0f);
    const float an = nearByte * weather::kByteToUnit, af = farByte * weather::kByteToUnit;
    return af + (0.5f - 0.5f * z) * (an - af);
}

// ---- rain 2

const Rain2Params kRain2Defaults = {{6, 8, 4}, {0, 2, 4}, 1, 400, -25, -35, 0, 0, 0.5f, 0.7f, {20, 20, 20}, 255, 92,
                                    2, 1, 0, {2.0f, 0.0f}, 1.0f, {1.1f, 0.2f}, 0.7f, 0.03f};

CActRain2Manager::CActRain2Manager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActWeatherRequestManager(id, priority, heapCategory, parentId), m_params(kRain2Defaults) {
    // The box must exist before a drop is placed in it, and the watched values are recorded now so
    // that the first update does not rebuild drops that were just made.
    m_volume.Update(&m_params.boxSize[0]);
    WatchedValues(m_watched);
    TakeCameraTransform();
    for (int32_t i = 0; i < UsedDrops(); ++i) {
        InitDrop(i);
        SpreadDropHeight(i);
        CheckDrop(i);
    }
    // CheckDrop only notes the camera projections it needs. No job exists yet, so they are carried
    // out here with the transform taken above.
    FinishDrops();
}

// The job holds this pointer and writes into the object's arrays, so it has to end before they go
// away.
CActRain2Manager::~CActRain2Manager() { WaitStreaks(); }

int32_t CActRain2Manager::UsedDrops() const { return std::clamp(m_params.dropCount, 0, kDrops); }

// These values shape a drop when it is made: a change in one of them makes the running drops out
// of date and triggers a rebuild. Colour, alpha and length are absent because they are read again
// without one.
void CActRain2Manager::WatchedValues(float* out) const {
    const float w[8] = {m_params.fallA, m_params.fallB, m_params.windDirection, m_params.windSpeed,
                        m_params.randomSpeed, m_params.boxSize[0], m_params.boxSize[1], m_params.boxSize[2]};
    std::memcpy(out, w, sizeof w);
}

void CActRain2Manager::CreateDrawNode() { MakeDrawNode(this, kPassMask18); }

void CActRain2Manager::InitDrop(int32_t i) {
    RainStreakDrop& d = m_drops[i];
    // The top-face point takes the first two generator steps, the velocity the two after them.
    float z = 0.0f;
    TopFacePoint(m_volume.v, d.position, &z);
    DropVelocity(d.velocity, m_params.windDirection, m_params.windSpeed, m_params.randomSpeed, m_params.fallA,
                 m_params.fallB);
    d.lengthFactor = m_params.lengthFactor;
    std::memcpy(d.tail, d.position, sizeof d.tail);
    std::memcpy(d.screen, d.position, sizeof d.screen);
    d.alpha = DepthAlpha(z, float(m_params.nearAlpha), float(m_params.farAlpha));
}

void CActRain2Manager::SpreadDropHeight(int32_t i) {
    SpreadHeight(m_drops[i].position, m_drops[i].velocity);
}

void CActRain2Manager::TakeCameraTransform() {
    const vqd::render_context* camera = vqd::gs_current_render_context();
    m_haveTransform = camera != nullptr;
    if (camera != nullptr) m_transform = camera->transform;
}

// The listed bit keeps a drop to a single entry however many kinds of work are noted, so the list
// cannot grow beyond the number of drops. Tail work followed by screen work gives one entry with
// both bits.
void CActRain2Manager::NoteFinish(int32_t i, uint8_t what) {
    if (!(m_finish[i] & kFinishListed)) m_finishList[m_finishCount++] = i;
    m_finish[i] |= what | kFinishListed;
}

// Carries out the noted projections, either on the calling thread or in the streak job, and
// empties the list. It uses the copied transform and follow vector, not live camera state, so the
// thread it runs on makes no difference to the result.
void CActRain2Manager::FinishDrops() {
    for (int32_t j = 0; j < m_finishCount; ++j) {
        const int32_t i = m_finishList[j];
        RainStreakDrop& d = m_drops[i];
        const uint8_t what = m_finish[i];
        m_finish[i] = 0;
        if (what & kFinishTail) {
            // The camera's round trip of the drop's starting point (nothing written without a camera).
            if (m_haveTransform) {
                float s[4] = {};
                vqd::gs_project_to_screen(m_transform, m_tailFrom[i], s);
                vqd::gs_unproject_from_screen(m_transform, s, s[2], d.tail);
            }
            for (int k = 0; k < 3; ++k) d.tail[k] += m_finishFollow[k];
        }
        if ((what & kFinishScreen) && m_haveTransform) vqd::gs_project_to_screen(m_transform, d.position, d.screen);
    }
    m_finishCount = 0;
}

void CActRain2Manager::RespawnDrop(int32_t i) {
    // Only the listed bit survives, because the index may still be in m_finishList. Clearing that
    // bit too would let NoteFinish enter the drop twice.
    m_finish[i] &= kFinishListed;  // its tail and screen point are set here
    RainStreakDrop& d = m_drops[i];
    float z = 0.0f;
    TopFacePoint(m_volume.v, d.position, &z);
    d.alpha = DepthAlpha(z, float(m_params.nearAlpha), float(m_params.farAlpha));
    d.lengthFactor = m_params.lengthFactor;
    // Head and tail start together, so a restarted drop has no length; a kept tail would draw a
    // line from the floor to the top of the box. The velocity is not drawn again here, unlike in
    // InitDrop.
    std::memcpy(d.tail, d.position, sizeof d.tail);
    std::memcpy(d.screen, d.position, sizeof d.screen);
}

void CActRain2Manager::CheckDrop(int32_t i) {
    RainStreakDrop& d = m_drops[i];
    float l[3];
    weather::MatPoint(l, m_volume.inverse, d.position[0], d.position[1], d.position[2]);
    // The bottom test comes before the wrap, so a drop that left through the floor and a side at
    // once is restarted and not carried across.
    if (l[1] <= -1.0f) {
        RespawnDrop(i);
        return;
    }
    if (WrapOneAxis(l)) {
        weather::MatPoint(d.position, m_volume.v, l[0], l[1], l[2]);
        // The old tail lies on the other side of the box and would stretch the streak across the
        // view. For the same reason the pending tail work is cancelled below, or it would
        // overwrite this value later.
        std::memcpy(d.tail, d.position, sizeof d.tail);
        m_finish[i] &= ~kFinishTail;
        NoteFinish(i, kFinishScreen);
    }
    d.alpha = DepthAlpha(l[2], float(m_params.nearAlpha), float(m_params.farAlpha));
}

// The one place where the job is joined. It can be called repeatedly, since it returns at once
// when no job is pending, and it marks the strips ready only after the wait has ended.
void CActRain2Manager::WaitStreaks() {
    if (!m_streaksAhead) return;
    vqd::job_wait_batch(m_streakTicket);
    m_streaksAhead = false;
    m_streaksReady = true;
}

void CActRain2Manager::PostUpdate() {
    // The drops change below: a job still building last frame's strips from them ends first.
    WaitStreaks();
    m_streaksReady = false;
    // Parameters start from the defaults in every update, so a request holds for one frame and has
    // to be queued again to stay in force. A request shorter than the record keeps the defaults in
    // its remaining fields.
    m_params = kRain2Defaults;
    weather::TakeRequest(*this, &m_params, sizeof m_params);
    // Without a camera the box cannot be placed: the frame is skipped.
    if (!m_volume.Update(&m_params.boxSize[0])) return;
    // A collapsed box has no inverse: its drops are left as they are.
    m_skipDrops = m_volume.v[0] == 0.0f && m_volume.v[5] == 0.0f && m_volume.v[10] == 0.0f;
    m_visibleCount = 0;
    if (m_skipDrops) return;
    const bool world = m_volume.FollowsAllAxes() || m_params.updateMode != 1;
    float watched[8];
    WatchedValues(watched);
    // The comparison is by bytes, so a value that is not a number does not force a rebuild in
    // every frame as long as its bits stay the same.
    const bool rebuild = std::memcmp(watched, m_watched, sizeof watched) != 0;
    if (rebuild) std::memcpy(m_watched, watched, sizeof watched);
    // Velocities are per second and a time factor of 1 stands for 1/60 second: a fall of -30 moves
    // a drop by -0.5 in such a step.
    const float dt = m_timeFactor / 60.0f;
    const float* f = m_volume.follow;
    // The camera's projections of the drops (their tails' round trips, the wrapped drops' screen points)
    // are left to the streaks' job with a copy of the camera's transform: they touch nothing else the
    // frame reads, and the random draws of the respawns stay here in drop order.
    TakeCameraTransform();
    std::memcpy(m_finishFollow, f, sizeof m_finishFollow);
    for (int32_t i = 0; i < UsedDrops(); ++i) {
        RainStreakDrop& d = m_drops[i];
        // Visibility is decided at the position before this frame's move, so a drop that is
        // wrapped or restarted below keeps this frame's answer until the next update.
        if (weather::IsRainingAt(d.position)) m_visible[m_visibleCount++] = i;
        if (rebuild) {
            InitDrop(i);
            SpreadDropHeight(i);
            CheckDrop(i);
            continue;
        }
        if (world) {
            float old[4];
            std::memcpy(old, d.position, sizeof old);
            for (int k = 0; k < 3; ++k) {
                // The follow vector shifts head and tail alike, so the camera's travel does not
                // lengthen the streak; what remains between the two is velocity * dt.
                d.position[k] = old[k] + d.velocity[k] * dt + f[k];
                d.tail[k] = old[k] + f[k];
            }
        } else {
            // The starting point has to be saved before the move, because its projection runs
            // later, when the position has already changed.
            std::memcpy(m_tailFrom[i], d.position, sizeof m_tailFrom[i]);
            NoteFinish(i, kFinishTail);
            for (int k = 0; k < 3; ++k) d.position[k] += d.velocity[k] * dt + f[k];
        }
        CheckDrop(i);
    }
    StartStreaks();
}

// Hands the noted projections and the strip building to a job. With nothing to do, no job system
// or no free slot, the projections run here instead and the strips stay unready, which makes
// DrawStreaks build them. After a successful start, the drops and the visible list must not be
// changed until WaitStreaks has returned.
void CActRain2Manager::StartStreaks() {
    WaitStreaks();
    m_streaksReady = false;
    const bool finish = m_finishCount != 0;
    if ((m_visibleCount == 0 && !finish) || vqd::job_system_running() == 0) {
        FinishDrops();
        return;
    }
    uint32_t ticket = 0;
    vqd::csl_job::function_t* slot = vqd::job_alloc_slot(&ticket);
    if (slot == nullptr) {
        FinishDrops();
        return;
    }
    // Colour and count are stored before the job is filled in, because the job reads m_streakCount
    // and DrawStreaks later compares both with the current values.
    m_streakColour = StreakColour();
    m_streakCount = m_visibleCount;
    *slot = [this, colour = m_streakColour] {
        // The tails have to be final before the strips are built from them, so this order is
        // fixed.
        FinishDrops();
        if (m_streakCount != 0) BuildStreaks(m_streaks, colour);
    };
    m_streakTicket = ticket;
    m_streaksAhead = true;
    vqd::job_wake_batch(ticket);
}

void CActRain2Manager::SetupGlare() {
    if (!effect_draw::SetShaderPair("fx_rain2_add_glare")) return;
    // The horizontal view direction at unit length. It stays zero when the camera looks straight
    // up or down or when there is none, which avoids a division by zero.
    float h[4] = {};
    if (const CCameraBase* camera = weather::CurrentCamera()) {
        h[0] = camera->GetTarget()[0] - camera->GetEye()[0];
        h[2] = camera->GetTarget()[2] - camera->GetEye()[2];
        const float len = std::sqrt(h[0] * h[0] + h[2] * h[2]);
        if (len > 0.0f) h[0] /= len, h[2] /= len;
    }
    const float vs[4][4] = {{h[0], h[1], h[2], 0.0f}, {0, 0, 0, 0}, {m_params.glareC[0], m_params.glareC[1], 0, 0},
                            {m_params.glareD, 0, 0, 0}};
    // Row i of the table belongs to register 224 + i. Row 1 is not sent, so 225 keeps what it
    // held, and the second call covers 226 and 227.
    vqd::gs_write_vs_registers(vqd::gs_current_render_context(), 224, &vs[0][0], 1);
    vqd::gs_write_vs_registers(vqd::gs_current_render_context(), 226, &vs[2][0], 2);
    const float ps[2][4] = {{m_params.glareA[0], m_params.glareA[1], 0, 0}, {m_params.glareB0, m_params.glareB1, 0, 0}};
    vqd::gs_write_ps_registers(vqd::gs_current_render_context(), 209, &ps[0][0], 2);
    // The two stage lights nearest the box fill light slots 2 and 3.
    if (CActLightManager* lights = GetLightManager()) lights->BindStageLightsAt(&m_volume.v[12]);
    CRenderTarget::SetTexture(18, 0);
    CRenderTarget::SetTexture(15, 1);
    CRenderTarget::SetTexture(3, 2);
}

void CActRain2Manager::DrawStreaks() {
    if (m_visibleCount == 0) return;
    effect_draw::SetDepthMode(1);
    effect_draw::SetCullMode(2);
    effect_draw::SetShadingType(7);
    static constexpr uint32_t kBlend[4] = {0, 1, 2, 4};
    // The clamp keeps a record value outside 0-3 from reading past the table: 7 selects the last
    // entry and -1 the first.
    effect_draw::SetBlendPreset(kBlend[std::clamp(m_params.blend, 0, 3)]);
    if (m_params.shader == 1) SetupGlare();
    else SetColourShaders();
    IdentityWorld();
    // The strips the job built from the drops as PostUpdate left them; built here when there was no job, or
    // the colour or the visible drops were changed since.
    const uint32_t colour = StreakColour();
    WaitStreaks();
    if (!m_streaksReady || m_streakColour != colour || m_streakCount != m_visibleCount) {
        BuildStreaks(m_streaks, colour);
        m_streakColour = colour;
        m_streakCount = m_visibleCount;
        m_streaksReady = true;
    }
    // The visible streaks go out in strips of at most kBatch, each with five vertices per streak.
    // When no vertex memory is given, the rest of the frame's streaks are dropped.
    for (int32_t first = 0; first < m_visibleCount; first += kBatch) {
        const int32_t n = std::min(kBatch, m_visibleCount - first);
        auto* out = static_cast<uint8_t*>(vqd::gs_begin_line_strip(uint32_t(n) * 5u, kStreakVertexBytes));
        if (out == nullptr) return;
        std::memcpy(out, m_streaks + size_t(first) * kStreakBytes, size_t(n) * kStreakBytes);
        vqd::gs_end_line_strip();
    }
}

uint32_t CActRain2Manager::StreakColour() const {
    return Rgba(m_params.colour[0], m_params.colour[1], m_params.colour[2], 0);
}

// Writes five 28-byte vertices per visible drop: position, a three-float parameter and the colour
// word. It reads the drops and writes only to out, so the job and the drawing thread can both use
// it, though not at the same time. out must have room for the whole visible list.
void CActRain2Manager::BuildStreaks(uint8_t* out, uint32_t colour) const {
    for (int32_t j = 0; j < m_visibleCount; ++j) {
        const RainStreakDrop& d = m_drops[m_visible[j]];
        const uint32_t lit = (colour & 0x00FFFFFFu) | (uint32_t(Byte(weather::SaturatingInt(d.alpha * 255.0f))) << 24);
        for (int k = 0; k < 5; ++k, out += kStreakVertexBytes) {
            // The points run from the head toward the tail and stop at lengthFactor of the way: a
            // factor of 0.8 gives 0, 0.2, 0.4, 0.6 and 0.8. The parameter beside them runs from 1
            // down to -1 in steps of 0.5.
            const float t = d.lengthFactor * float(k) / 4.0f;
            const float p[3] = {d.position[0] + (d.tail[0] - d.position[0]) * t,
                                d.position[1] + (d.tail[1] - d.position[1]) * t,
                                d.position[2] + (d.tail[2] - d.position[2]) * t};
            const float param[3] = {0.0f, 1.0f - 0.5f * float(k), 0.0f};
            // The first and last points carry no colour or alpha. That fades the ends, and it also
            // hides the segment that joins one streak to the next, since a batch is a single line
            // strip.
            const uint32_t c = k == 0 || k == 4 ? 0u : lit;
            std::memcpy(out, p, 12);
            std::memcpy(out + 12, param, 12);
            std::memcpy(out + 24, &c, 4);
        }
    }
}

// Draws only when the stage passed in equals the one in the parameters, so it can be called at
// several points of the frame while the streaks appear at one of them.
void DrawRain2StreaksAt(int32_t stage) {
    auto* rain = dynamic_cast<CActRain2Manager*>(GetActionById(kActionIdRain2Manager));
    if (rain != nullptr && rain->m_params.drawStage == stage) rain->DrawStreaks();
}

// ---- rain 3

const Rain3Params kRain3Defaults = {{6, 8, 4}, {0, 2, 4}, 200, -25, -35, 0, 0, 0.5f, 0.7f, {20, 20, 20}, 255, 92, 0,
                                    kRain3NoParticles};

CActRain3Manager::CActRain3Manager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActWeatherRequestManager(id, priority, heapCategory, parentId), m_params(kRain3Defaults) {
    const float w[5] = {m_params.fallA, m_params.fallB, m_params.boxSize[0], m_params.boxSize[1], m_params.boxSize[2]};
    std::memcpy(m_watched, w, sizeof w);
    if (GetPtcManager() == nullptr) return;
    m_volume.Update(&m_params.boxSize[0]);
    for (int32_t i = 0; i < UsedDrops(); ++i) {
        InitDrop(i);
        SpreadHeight(m_drops[i].position, m_drops[i].velocity);
        CheckDrop(i);
    }
}

CActRain3Manager::~CActRain3Manager() {
    CActionPtcMan* ptc = GetPtcManager();
    for (Rain3Drop& d : m_drops) {
        // The instance is stopped before the handle lets go of it. The particle manager may
        // already be gone, in which case only the handles are cleared.
        if (ptc != nullptr && d.particle) ptc->Kill(d.particle.get());
        d.particle.reset(nullptr);
    }
}

int32_t CActRain3Manager::UsedDrops() const { return std::clamp(m_params.dropCount, 0, kDrops); }

void CActRain3Manager::CreateDrawNode() { MakeDrawNode(this, kPassMask18); }

// Follows the draw order of rain 2, two steps for the place and then two for the velocity. There
// is no tail to set, because a particle instance scaled by lengthFactor stands for the streak.
void CActRain3Manager::InitDrop(int32_t i) {
    Rain3Drop& d = m_drops[i];
    float z = 0.0f;
    TopFacePoint(m_volume.v, d.position, &z);
    DropVelocity(d.velocity, m_params.windDirection, m_params.windSpeed, m_params.randomSpeed, m_params.fallA,
                 m_params.fallB);
    d.lengthFactor = m_params.lengthFactor;
    d.alpha = DepthAlpha(z, float(m_params.nearAlpha), float(m_params.farAlpha));
}

void CActRain3Manager::RespawnDrop(int32_t i) {
    Rain3Drop& d = m_drops[i];
    float z = 0.0f;
    TopFacePoint(m_volume.v, d.position, &z);
    d.alpha = DepthAlpha(z, float(m_params.nearAlpha), float(m_params.farAlpha));
    d.lengthFactor = m_params.lengthFactor;
}

void CActRain3Manager::CheckDrop(int32_t i) {
    Rain3Drop& d = m_drops[i];
    float l[3];
    weather::MatPoint(l, m_volume.inverse, d.position[0], d.position[1], d.position[2]);
    if (l[1] <= -1.0f) {
        RespawnDrop(i);
        return;
    }
    if (WrapOneAxis(l)) weather::MatPoint(d.position, m_volume.v, l[0], l[1], l[2]);
    d.alpha = DepthAlpha(l[2], float(m_params.nearAlpha), float(m_params.farAlpha));
}

void CActRain3Manager::PostUpdate() {
    // This return comes before the request is taken, so without a camera the queued requests stay
    // in place for a later update.
    if (weather::CurrentCamera() == nullptr) return;
    m_params = kRain3Defaults;
    weather::TakeRequest(*this, &m_params, sizeof m_params);
    m_volume.Update(&m_params.boxSize[0]);
    // Three elements are tested because a quarter turn can bring v[0] and v[10] to zero in a
    // normal box. v[5] holds the height, which yaw does not change, and is zero only when the box
    // has collapsed.
    const bool collapsed = m_volume.v[0] == 0.0f && m_volume.v[5] == 0.0f && m_volume.v[10] == 0.0f;
    CActionPtcMan* ptc = GetPtcManager();
    const int32_t kind = m_params.particleKind;
    // Kinds outside 0-9 (and 10, none) leave the running instances alone.
    if (kind != m_lastKind && kind >= 0 && kind < kRain3NoParticles && ptc != nullptr) {
        // The switch covers the whole array, not only the drops in use, so a later rise in the
        // drop count finds instances of the right kind. A failed start leaves an empty handle,
        // which the steps below skip.
        for (Rain3Drop& d : m_drops) {
            if (d.particle) ptc->Kill(d.particle.get());
            CPtcInstance* p = ptc->Play(kRain3ParticleBase + uint32_t(kind));
            if (p != nullptr) {
                float m[16];
                weather::MatIdentity(m);
                m[12] = d.position[0], m[13] = d.position[1], m[14] = d.position[2];
                p->SetMatrix(m);
            }
            d.particle.reset(p);
        }
        // Recorded only after a switch was carried out, so a change requested while there is no
        // particle manager is tried again in the next update.
        m_lastKind = kind;
    }
    m_visibleCount = 0;
    if (collapsed) return;
    // Wind and random speed are not among the watched values here. Drops keep their velocity when
    // they restart, so new wind settings reach them only with a change of fall speed or box size.
    const float w[5] = {m_params.fallA, m_params.fallB, m_params.boxSize[0], m_params.boxSize[1], m_params.boxSize[2]};
    const bool rebuild = std::memcmp(w, m_watched, sizeof w) != 0;
    if (rebuild) std::memcpy(m_watched, w, sizeof w);
    const float dt = m_timeFactor / 60.0f;
    for (int32_t i = 0; i < UsedDrops(); ++i) {
        Rain3Drop& d = m_drops[i];
        if (rebuild) {
            InitDrop(i);
            SpreadHeight(d.position, d.velocity);
        } else {
            for (int k = 0; k < 3; ++k) d.position[k] += d.velocity[k] * dt + m_volume.follow[k];
        }
        CheckDrop(i);
        // Unlike rain 2, this tests the position after the move and any wrap, so the instance is
        // placed exactly where the test was made.
        if (weather::IsRainingAt(d.position)) m_visible[m_visibleCount++] = i;
    }
    float identity[16];
    weather::MatIdentity(identity);
    // Each instance goes back to the identity matrix first and the visible ones are placed
    // afterwards. A hidden or unused drop thus does not leave its instance standing at an earlier
    // position.
    for (Rain3Drop& d : m_drops)
        if (d.particle) d.particle->SetMatrix(identity);
    const float colour[4] = {float(m_params.colour[0]) / 255.0f, float(m_params.colour[1]) / 255.0f,
                             float(m_params.colour[2]) / 255.0f, 0.0f};
    for (int32_t j = 0; j < m_visibleCount; ++j) {
        Rain3Drop& d = m_drops[m_visible[j]];
        CPtcInstance* p = d.particle.get();
        if (p == nullptr) continue;
        float m[16];
        weather::MatIdentity(m);
        m[12] = d.position[0], m[13] = d.position[1], m[14] = d.position[2];
        p->SetMatrix(m);
        // The two bits exclude each other: whichever mode is chosen, one is set and the other
        // cleared, so switching modes leaves nothing behind.
        if (m_params.flagMode == 1) p->m_kindFlags = (p->m_kindFlags | 0x200000u) & ~0x100000u;
        else p->m_kindFlags = (p->m_kindFlags | 0x100000u) & ~0x200000u;
        p->SetScale(1.0f, d.lengthFactor, 1.0f);
        p->SetColour(colour);
    }
}

// ---- front rain

const FrontRainParams kFrontRainDefaults = {128, 64, 0.4f, 0.01f, 0.03f, {25, 25, 25}, 192, 10.0f, -10.0f};

CActFrontRainManager::CActFrontRainManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActWeatherRequestManager(id, priority, heapCategory, parentId), m_params(kFrontRainDefaults) {}

void CActFrontRainManager::CreateDrawNode() { MakeDrawNode(this, kPassMask19); }

// Decides once per frame whether a streak is shown and where. Random fractions are summed until
// they pass 1; the streak then appears for that frame and the sum starts again at zero. Draw reads
// only the results kept in the members.
void CActFrontRainManager::Advance(float frameStep) {
    const CCameraBase* camera = weather::CurrentCamera();
    if (camera == nullptr) return;
    m_params = kFrontRainDefaults;
    weather::TakeRequest(*this, &m_params, sizeof m_params);
    int32_t d = m_params.divisor;
    m_kind5 = 0;
    // Hidden is the starting state, so each return below this point leaves the streak off for the
    // frame.
    m_hidden = 1;
    if (camera->GetKind() == kCameraKindFirstPerson) {
        d = m_params.divisorKind5;
        m_kind5 = 1;
    }
    const auto* talk = dynamic_cast<const CCCC*>(GetActionById(kCCCCActionId));
    // A divisor of 0 stands for off: a loaded conversation or a frame step other than 1 suppresses
    // the streaks.
    if ((talk != nullptr && talk->m_conversationLoaded != 0) || frameStep != 1.0f) d = 0;
    const float elevation =
        float(CalcElevationAngle16(WeatherVec(camera->GetEye()), WeatherVec(camera->GetTarget()))) * 360.0f / 65536.0f;
    // The zero test also guards the remainder below, where a divisor of 0 would be undefined.
    // Elevations equal to either limit still pass.
    if (d == 0 || elevation < m_params.minElevation || elevation > m_params.maxElevation) return;
    const int32_t n = weather::StepRaw();
    const int32_t rem = n % d;  // n is 0-32767: never the one overflowing remainder
    // A remainder of 0 fires at once; others add their reciprocal. With a divisor of 64, a draw of
    // 130 leaves 2 and adds 0.5. A remainder of 1 adds exactly 1, which from an empty sum is not
    // yet above 1, so the streak waits for the next frame. Smaller divisors fire more often.
    m_accumulator += rem == 0 ? INFINITY : 1.0f / float(rem);
    if (!(m_accumulator > 1.0f)) return;
    m_hidden = 0;
    // The copy is asked for before the rain and strip tests below, so the request stands even when
    // they hide the streak again.
    if (g_pRenderTarget != nullptr) g_pRenderTarget->m_refractionCopy = 1;
    m_accumulator = 0.0f;
    m_x = weather::Step();
    const float screen[2] = {m_x, 1.0f};
    float world[4] = {};
    vqd::gs_unproject_from_screen(screen, -1.0f, world);
    m_hidden = weather::IsRainingAt(world) ? 0 : 1;
    // In first person a strip around the middle stays free. A freeStrip of 0.4 hides positions
    // from 0.3 to 0.7, both ends included.
    if (m_kind5 != 0 && m_x >= 0.5f - 0.5f * m_params.freeStrip && m_x <= 0.5f + 0.5f * m_params.freeStrip) m_hidden = 1;
}

void CActFrontRainManager::Draw() {
    const CCameraBase* camera = weather::CurrentCamera();
    if (m_hidden != 0 || camera == nullptr) return;
    const int32_t yaw = CalcYawAngle16(WeatherVec(camera->GetEye()), WeatherVec(camera->GetTarget()));
    // The rotation reads and writes four lanes.
    float up[4];
    const float axisY[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    // Turning the camera's up vector back by the yaw removes the heading, so its x and y show the
    // roll alone; an upright camera gives (0, 1) and no turn.
    RotateAroundAxis(up, camera->m_up, axisY, -yaw);
    const int32_t roll = vqd::math_atan2_angle16(up[0], up[1]);
    const float rs = vqd::angle16_sin(-roll), rc = vqd::angle16_cos(-roll);
    const vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    // Bottom points in view space, turned about the view axis against the camera's roll; each partner is the
    // same point at view height 0; all taken to the world for the identity world matrix.
    float points[6][3];
    // Builds three columns, halfWidth apart around m_x, as pairs of bottom point and partner. That
    // order is what the six-vertex triangle strip needs to form its two quads side by side.
    for (int i = 0; i < 3; ++i) {
        const float s[2] = {m_x + float(i - 1) * m_params.halfWidth, -1.0f};
        float q[4] = {};
        vqd::gs_unproject_to_view(s, -1.0f, q);
        const float r[3] = {q[0] * rc - q[1] * rs, q[0] * rs + q[1] * rc, q[2]};
        const float partner[3] = {r[0], 0.0f, r[2]};
        for (int k = 0; k < 2; ++k) {
            const float* v = k == 0 ? r : partner;
            // Undoes the view transform by subtracting the translation and multiplying by the
            // transposed rotation. This is the inverse only because a view matrix has no scale.
            const float t[3] = {v[0] - c->transform.view.m[3][0], v[1] - c->transform.view.m[3][1],
                                v[2] - c->transform.view.m[3][2]};
            for (int j = 0; j < 3; ++j)
                points[i * 2 + k][j] = t[0] * c->transform.view.m[j][0] + t[1] * c->transform.view.m[j][1] +
                                       t[2] * c->transform.view.m[j][2];
        }
    }
    effect_draw::SetDepthMode(1);
    effect_draw::SetCullMode(2);
    effect_draw::SetShadingType(7);
    effect_draw::SetBlendPreset(1);
    effect_draw::SetShaderPair("fx_front_rain");
    CRenderTarget::SetTexture(11, 0);
    IdentityWorld();
    auto* out = static_cast<uint8_t*>(vqd::gs_begin_triangle_strip(6, 24));
    if (out == nullptr) return;
    const uint32_t colour = Rgba(m_params.colour[0], m_params.colour[1], m_params.colour[2], m_params.alpha);
    for (int i = 0; i < 6; ++i) {
        const int side = i / 2;  // left, centre, right
        const float u = side == 0 ? m_params.texSpread : (side == 2 ? -m_params.texSpread : 0.0f);
        // Only the centre column carries colour and alpha, so the streak fades out toward both
        // sides.
        PutVertex(out + 24 * i, points[i], side == 1 ? colour : 0u, u, 0.0f);
    }
    vqd::gs_end_triangle_strip();
}

// ---- snow

const SnowParams kSnowDefaults = {{10, 8, 8}, {0, 1.5f, 6}, 1, 10, 300, -1, -2, 0, 1.0f, 0.5f, 0.05f, 0.07f,
                                  {32, 32, 32}, 255, 92, 0.5f, 1.0f};

// One record for the whole program, written by requests, by the stage's record and by
// SetSnowParams. It exists without a manager, so settings made before the snow starts are used by
// its constructor, and a request's values last until something replaces them.
SnowParams& GlobalSnowParams() {
    static SnowParams params = kSnowDefaults;
    return params;
}

CActSnowManager::CActSnowManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActWeatherRequestManager(id, priority, heapCategory, parentId) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    m_texture = new (std::nothrow) CEffectFileTexture(kSnowTexturePath, vqd::eHEAP_CATEGORY_EFFECT, 3);
    vqd::heap_pop_category();
    m_volume.Update(&GlobalSnowParams().boxSize[0]);
    // The whole array is placed, not only the flakes in use, so a later rise in the flake count
    // finds them ready inside the box.
    for (int32_t i = 0; i < kFlakes; ++i) {
        RespawnFlake(i);
        SpreadFlake(i);
    }
    WatchedValues(m_watched);
}

CActSnowManager::~CActSnowManager() { delete m_texture; }

void CActSnowManager::CreateDrawNode() { MakeDrawNode(this, kPassMask18); }

int32_t CActSnowManager::UsedFlakes() const { return std::clamp(GlobalSnowParams().flakeCount, 0, kFlakes); }

// An override of 0 or more wins over the file's texture. Until the file has loaded the answer is
// -1, which makes Draw do nothing.
int32_t CActSnowManager::TextureId() const {
    if (m_textureOverride >= 0) return m_textureOverride;
    return m_texture != nullptr && m_texture->IsLoaded() ? m_texture->texture : -1;
}

// The two sizes are watched as well, because a flake draws its size only when it restarts. A
// change of wind alone waits for each flake's next restart.
void CActSnowManager::WatchedValues(float* out) const {
    const SnowParams& p = GlobalSnowParams();
    const float w[7] = {p.fallA, p.fallB, p.boxSize[0], p.boxSize[1], p.boxSize[2], p.sizeA, p.sizeB};
    std::memcpy(out, w, sizeof w);
}

// Gives a flake a new place, velocity, size and texture cell and clears its landed state. It takes
// five steps of the shared generator: two for the place, two for the velocity and one for the
// size. The cell comes from a separate generator, so it does not disturb that sequence.
void CActSnowManager::RespawnFlake(int32_t i) {
    const SnowParams& p = GlobalSnowParams();
    SnowFlake& f = m_flakes[i];
    float z = 0.0f;
    TopFacePoint(m_volume.v, f.position, &z);
    std::memcpy(f.previous, f.position, sizeof f.previous);
    vqd::gs_project_to_screen(f.position, f.screen);
    DropVelocity(f.velocity, p.windDirection, p.windSpeed, p.randomSpeed, p.fallA, p.fallB);
    f.size = weather::Step() * (p.sizeA - p.sizeB) + p.sizeB;
    static CMtRandom fallback;  // while the program-wide generator is not made
    f.cell = int32_t((g_pMtRandom != nullptr ? g_pMtRandom->Next() : fallback.Next()) & 3u);
    f.lifetime = p.groundLifetime;
    f.landed = 0;
    f.alpha = 0.0f;
    std::memset(f.age, 0, sizeof f.age);
}

void CActSnowManager::SpreadFlake(int32_t i) {
    SnowFlake& f = m_flakes[i];
    // Lowers the flake by up to 90 frames of its fall so that a new set does not arrive as one
    // layer. At -1.5 units per second, a draw of 0.5 and a frame time of 1/60, it starts 1.125
    // lower.
    f.position[1] += f.velocity[1] * std::nearbyint(weather::Step() * 90.0f) * weather::ManagerFrameTime();
}

void CActSnowManager::CheckFlake(int32_t i) {
    const SnowParams& p = GlobalSnowParams();
    SnowFlake& f = m_flakes[i];
    // A flake that left the numbers (a box of non-finite size) is started again, not cast into the world.
    if (!std::isfinite(f.position[0] + f.position[1] + f.position[2])) {
        RespawnFlake(i);
        return;
    }
    // The probe runs from 0.2 above the flake down to it, so it finds a surface the flake has just
    // passed as long as one step falls no more than that. At -2 units per second a 1/60 step
    // covers about 0.03.
    const Brix::vec4 from{f.position[0], f.position[1] + 0.2f, f.position[2], 0.0f};
    uint8_t hit = 0;
    const Brix::vec4 at = CheckLineCollision(&hit, from, WeatherVec(f.position), 1, nullptr);
    float l[3];
    weather::MatPoint(l, m_volume.inverse, f.position[0], f.position[1], f.position[2]);
    // Only a reported hit lands the flake: without one the returned point is the flake itself.
    if (hit != 0 && at.y >= f.position[1]) {
        // The flake is set onto the surface and marked as landed. From then on the update only
        // ages it, and it no longer takes part in the wrap or the collision test.
        f.position[0] = at.x, f.position[1] = at.y, f.position[2] = at.z;
        f.landed = 1;
        f.alpha = DepthAlpha(l[2], float(p.nearAlpha), float(p.farAlpha));
        return;
    }
    if (l[1] <= -1.0f) {
        RespawnFlake(i);
        return;
    }
    if (WrapOneAxis(l)) {
        weather::MatPoint(f.position, m_volume.v, l[0], l[1], l[2]);
        // previous and screen have to move with the flake, or the next draw would stretch it
        // across the whole box.
        std::memcpy(f.previous, f.position, sizeof f.previous);
        vqd::gs_project_to_screen(f.position, f.screen);
    }
    f.alpha = DepthAlpha(l[2], float(p.nearAlpha), float(p.farAlpha));
}

void CActSnowManager::PostUpdate() {
    SnowParams& p = GlobalSnowParams();
    // The request is written straight into the shared record with no reset to defaults before it,
    // so in a frame without one the last values simply continue.
    weather::TakeRequest(*this, &p, sizeof p);
    if (!m_volume.Update(&p.boxSize[0])) return;
    m_visibleCount = 0;
    if (m_volume.v[0] == 0.0f && m_volume.v[5] == 0.0f && m_volume.v[10] == 0.0f) return;
    // The cheaper world step also serves a box that has hardly moved: 0.001 is a squared distance,
    // so the limit is about 0.03 units.
    const bool world = m_volume.FollowsAllAxes() || m_volume.moved2 < 0.001f || p.updateMode != 1;
    float watched[7];
    WatchedValues(watched);
    const bool rebuild = std::memcmp(watched, m_watched, sizeof watched) != 0;
    const float dt = m_timeFactor / 60.0f;
    const float* fo = m_volume.follow;
    if (rebuild) {
        std::memcpy(m_watched, watched, sizeof watched);
        // Rebuilt flakes are not checked in this frame; the collision and floor tests first see
        // them in the next update.
        for (int32_t i = 0; i < UsedFlakes(); ++i) {
            RespawnFlake(i);
            SpreadFlake(i);
        }
    } else {
        for (int32_t i = 0; i < UsedFlakes(); ++i) {
            SnowFlake& f = m_flakes[i];
            if (f.landed != 0) {
                for (float& a : f.age) a += dt;
                // A lifetime of 0 or less (or not a number) ends the flake at once.
                if (!(f.age[0] <= f.lifetime)) {
                    RespawnFlake(i);
                    continue;
                }
                // A landed flake takes neither velocity nor follow, so it stays on the ground
                // while the box moves on. Its alpha is still renewed, since its depth in the box
                // changes with the camera.
                float l[3];
                weather::MatPoint(l, m_volume.inverse, f.position[0], f.position[1], f.position[2]);
                f.alpha = DepthAlpha(l[2], float(p.nearAlpha), float(p.farAlpha));
                continue;
            }
            if (world) {
                for (int k = 0; k < 3; ++k) f.position[k] += f.velocity[k] * dt + fo[k];
                // With previous equal to the position, the draw finds no motion and leaves the
                // flake unstretched.
                std::memcpy(f.previous, f.position, sizeof f.previous);
                vqd::gs_project_to_screen(f.position, f.screen);
            } else {
                // The stored screen point is from the last update; taking it back through the
                // present camera shows where that spot of the picture now lies in the world. It
                // has to be read before the next line overwrites it. The gap to the new position
                // includes the camera's movement and sets the stretch.
                vqd::gs_unproject_from_screen(f.screen, f.screen[2], f.previous);
                vqd::gs_project_to_screen(f.position, f.screen);
                for (int k = 0; k < 3; ++k) {
                    f.position[k] += f.velocity[k] * dt + fo[k];
                    f.previous[k] += fo[k];
                }
            }
            CheckFlake(i);
        }
    }
    // Built after all moves so that the cover test sees final positions. Landed flakes are tested
    // too.
    for (int32_t i = 0; i < UsedFlakes(); ++i)
        if (!weather::IsInBlocker(m_flakes[i].position)) m_visible[m_visibleCount++] = i;
}

void CActSnowManager::Draw() {
    const int32_t texture = TextureId();
    vqd::render_context* c = vqd::gs_current_render_context();
    if (texture < 0 || c == nullptr || m_visibleCount == 0) return;
    const SnowParams& p = GlobalSnowParams();
    effect_draw::SetTexture(0, texture);
    effect_draw::SetDepthMode(1);
    effect_draw::SetShadingType(7);
    effect_draw::SetBlendPreset(2);
    effect_draw::SetCullMode(2);
    effect_draw::SetShaderPair("fx_snow");
    IdentityWorld();
    const float* e = &c->transform.view.m[0][0];  // world to view
    // One light, the stage light nearest the sphere around the box, lights the flakes (slot 2; slot 3 stays
    // neutral). The flakes are built in view space, so the light is handed over in view space as well.
    if (CActLightManager* lights = GetLightManager()) {
        const float* centre = &m_volume.v[12];
        // The radius is the full diagonal of the box, about 15.1 for 10 x 8 x 8, so lights that
        // reach only the surroundings of the box can be chosen as well.
        const float radius = std::sqrt(p.boxSize[0] * p.boxSize[0] + p.boxSize[1] * p.boxSize[1] +
                                       p.boxSize[2] * p.boxSize[2]);
        const SLightPointDesc* nearest = NearestStageLightToSphere(*lights, centre, radius);
        SLightParam inView{};
        if (nearest != nullptr) {
            inView = nearest->light;
            const float* q = nearest->light.position;
            // For this kind the position field holds a direction, so it is turned without the
            // camera's translation and brought back to unit length. Other kinds are transformed as
            // points.
            if (inView.kind == kLightKindDirectional) {
                weather::MatDir(inView.position, e, q[0], q[1], q[2]);
                const float len = std::sqrt(inView.position[0] * inView.position[0] +
                                            inView.position[1] * inView.position[1] +
                                            inView.position[2] * inView.position[2]);
                if (len > 0.0f)
                    for (int k = 0; k < 3; ++k) inView.position[k] /= len;
            } else {
                weather::MatPoint(inView.position, e, q[0], q[1], q[2]);
            }
        }
        lights->BindPlacedPointLight(nearest != nullptr ? &inView : nullptr);
    }
    float lanes[4];
    for (float& l : lanes) l = p.shaderConstant;
    vqd::gs_write_vs_registers(c, 224, lanes, 1);
    // The texture is divided into four quarters and each row holds the corner coordinates of one.
    // Cell 0, for example, covers u from 0 to 0.5 and v from 0.5 to 1.
    static constexpr float kCells[4][4][2] = {{{0.5f, 0.5f}, {0, 0.5f}, {0.5f, 1}, {0, 1}},
                                              {{1, 0.5f}, {0.5f, 0.5f}, {1, 1}, {0.5f, 1}},
                                              {{0.5f, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0.5f}},
                                              {{1, 0}, {0.5f, 0}, {1, 0.5f}, {0.5f, 0.5f}}};
    // The first and last corners are repeated, which creates triangles without area between
    // flakes. That lets a batch of separate quads share one strip.
    static constexpr int kCorner[6] = {0, 0, 1, 2, 3, 3};
    const float axis[4] = {0.0f, 0.0f, 1.0f, 0.0f};  // four lanes, as the rotation reads them
    for (int32_t first = 0; first < m_visibleCount; first += kBatch) {
        const int32_t n = std::min(kBatch, m_visibleCount - first);
        auto* out = static_cast<uint8_t*>(vqd::gs_begin_triangle_strip(uint32_t(n) * 6u, 24));
        if (out == nullptr) return;
        for (int32_t j = 0; j < n; ++j) {
            const SnowFlake& f = m_flakes[m_visible[first + j]];
            const float (*uv)[2] = kCells[f.cell & 3];
            const float h = f.size * 0.5f;
            float corners[6][3];
            int32_t alpha = 0;
            if (f.landed == 0) {
                float b[3], prev[3];
                weather::MatPoint(b, e, f.position[0], f.position[1], f.position[2]);
                weather::MatPoint(prev, e, f.previous[0], f.previous[1], f.previous[2]);
                float m[2] = {prev[0] - b[0], prev[1] - b[1]};
                const float len = std::sqrt(m[0] * m[0] + m[1] * m[1]);
                // Without motion on the screen there is no direction to divide out, so a fixed one
                // is used.
                const float u[2] = {len > 0.0f ? m[0] / len : 0.0f, len > 0.0f ? m[1] / len : 1.0f};
                const int32_t a = vqd::math_atan2_angle16(u[1], u[0]);
                // Only one end of the quad is drawn out. A size of 0.06 with s = 1 gives a quad
                // 0.06 wide and 0.09 long; s = 0 gives a plain square.
                const float s = len * p.stretch;
                const float base[6][4] = {{1, 1 + s, 0, 0},  {1, 1 + s, 0, 0}, {-1, 1 + s, 0, 0},
                                          {1, -1, 0, 0},     {-1, -1, 0, 0},   {-1, -1, 0, 0}};
                for (int k = 0; k < 6; ++k) {
                    float r[4];
                    RotateAroundAxis(r, base[k], axis, a + 0x4000);
                    for (int q = 0; q < 3; ++q) corners[k][q] = b[q] + r[q] * h;
                }
                alpha = weather::SaturatingInt(f.alpha * 255.0f);
            } else {
                // A landed flake lies flat: its corners spread along world x and z at one height
                // and are then taken to view space like the others.
                static constexpr float kFlat[6][3] = {{1, 0, 1}, {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1}, {-1, 0, -1}};
                for (int k = 0; k < 6; ++k)
                    weather::MatPoint(corners[k], e, f.position[0] + kFlat[k][0] * h, f.position[1],
                                      f.position[2] + kFlat[k][2] * h);
                // The substitute avoids a division by zero when the lifetime is 0 or less. With a
                // lifetime of 2, an age of 0.5 leaves 0.75 of the depth alpha.
                const float life = f.lifetime > 0.0f ? f.lifetime : 1.0f;
                alpha = weather::SaturatingInt(std::clamp(1.0f - f.age[0] / life, 0.0f, 1.0f) * f.alpha * 255.0f);
            }
            const uint32_t colour = Rgba(p.colour[0], p.colour[1], p.colour[2], alpha);
            for (int k = 0; k < 6; ++k, out += 24) PutVertex(out, corners[k], colour, uv[kCorner[k]][0], uv[kCorner[k]][1]);
        }
        vqd::gs_end_triangle_strip();
    }
}

// ---- creation and removal

void StartRain2FromEffect() {
    // m_stay is not touched here, so weather the stage already owns remains the stage's after an
    // effect starts it again.
    if (auto* a = EnsureWeatherManager<CActRain2Manager>(kActionIdRain2Manager)) a->m_hide = 0;
}
void StartRain2FromStage() {
    // Setting m_stay claims the manager for the stage, even one an effect created earlier; only
    // the stage's stop removes it then.
    if (auto* a = EnsureWeatherManager<CActRain2Manager>(kActionIdRain2Manager)) a->m_hide = 0, a->m_stay = 1;
}
void StopRain2FromEffect() { DestroyIf(kActionIdRain2Manager, true); }
void StopRain2FromStage() { DestroyIf(kActionIdRain2Manager, false); }
void StartRain3FromEffect() {
    if (auto* a = EnsureWeatherManager<CActRain3Manager>(kActionIdRain3Manager)) a->m_hide = 0;
}
// Rain 3 has no start from the stage here, so its stop needs no ownership test.
void StopRain3() { DestroyIf(kActionIdRain3Manager, false); }
void StartFrontRainFromEffect() {
    if (auto* a = EnsureWeatherManager<CActFrontRainManager>(kActionIdFrontRainManager)) a->m_hide = 0;
}
void StartFrontRainFromStage() {
    if (auto* a = EnsureWeatherManager<CActFrontRainManager>(kActionIdFrontRainManager)) a->m_hide = 0, a->m_stay = 1;
}
void StopFrontRainFromEffect() { DestroyIf(kActionIdFrontRainManager, true); }
void StopFrontRainFromStage() { DestroyIf(kActionIdFrontRainManager, false); }
void StartSnowFromEffect() {
    if (auto* a = EnsureWeatherManager<CActSnowManager>(kActionIdSnowManager)) a->m_hide = 0;
}
void StopSnow() { DestroyIf(kActionIdSnowManager, false); }

// Loads a big-endian record into the shared parameters. A null record restores the defaults and
// counts as success; one that is too short restores them as well but returns false. Extra bytes
// after the record are ignored.
bool SetSnowParamsFromStage(const void* record, uint32_t bytes) {
    SnowParams& p = GlobalSnowParams();
    if (record == nullptr || bytes < sizeof(SnowParams)) {
        p = kSnowDefaults;
        return record == nullptr;
    }
    uint32_t words[23];
    std::memcpy(words, record, sizeof words);
    // The swap treats the record as 23 words of 4 bytes, so it holds only while every field is 4
    // bytes wide. The bytes 3F 80 00 00 become 1.0.
    for (uint32_t& w : words) w = __builtin_bswap32(w);
    std::memcpy(&p, words, sizeof p);
    return true;
}

void SetSnowParams(const void* record92) {
    // Takes the record in the machine's own byte order, unlike the stage loader above. A null
    // pointer leaves the parameters as they are; any other must point to a full record.
    if (record92 != nullptr) std::memcpy(&GlobalSnowParams(), record92, sizeof(SnowParams));
}

// The counterpart of SetSnowParamsFromStage: passing these 92 bytes to it gives the default
// parameters again.
void EncodeDefaultSnowRecord(uint8_t out[92]) {
    uint32_t words[23];
    std::memcpy(words, &kSnowDefaults, sizeof words);
    for (uint32_t& w : words) w = __builtin_bswap32(w);
    std::memcpy(out, words, sizeof words);
}

bool RegisterDefaultSnowRecord(const char* root) {
    const auto* stageAction = dynamic_cast<const CActionStage*>(GetActionById(kStageActionId));
    if (stageAction == nullptr || stageAction->stageConfig == nullptr) return false;
    uint8_t encoded[sizeof(SnowParams)];
    EncodeDefaultSnowRecord(encoded);
    constexpr int32_t kSnowSlot = 5;
    // The record only points at the local buffer, so it is valid no longer than this call.
    const stage::StageConfigRecord record{kSnowSlot, uint32_t(sizeof encoded), encoded};
    return stage::SaveStageConfigFile(root, stageAction->GetStageId(), *stageAction->stageConfig, record);
}

void ClearSnowStageHook() {}
