/*
 * Keeps the scenery around the play field in step: drift, time of day, ground, sky, clouds, moon
 * and background. Update advances the drift and the hour and moves what depends on them;
 * PrepareDraw then hands the sun to the sky and clouds and picks the cube-map face for the frame,
 * which the sky code reads back through Shooting2Scene. The hour lives in m_hour and is copied
 * into m_sunCycle before a background runs and back afterwards, because the background may change
 * it.
 */
#include "src/minigame/31Shooting2/shooting2_environment.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "src/effect/effect_cloud.h"
#include "src/minigame/31Shooting2/shooting2_background.h"
#include "src/minigame/31Shooting2/shooting2_camera.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/render_target/render_target.h"

namespace MGShooting {

namespace {
constexpr uint32_t kEnv2ClearColour = 1;  // colour only
}  // namespace

// Null without an environment, so callers must test the pointer.
const float* Shooting2Scene::Drift() {
    const MGShooting2Environment* env = MGShooting2Environment::Instance();
    return env != nullptr ? env->m_driftVelocity : nullptr;
}

int32_t Shooting2Scene::CubeFace(const float** view, int32_t* face) {
    const MGShooting2Environment* env = MGShooting2Environment::Instance();
    const MGShooting2Resource* res = MGShooting2Resource::Instance();
    // On -1 from here the outputs are left unwritten.
    if (env == nullptr || res == nullptr) return -1;
    *view = env->m_faceView;
    *face = env->m_faceIndex;
    return res->m_cubeTexture;
}

// ---- the sky

EffectSkyScatterMGShooting2::~EffectSkyScatterMGShooting2() { SetMoon(nullptr); }

void EffectSkyScatterMGShooting2::Draw() {
    // The moon's surface is rendered before the sky pass, and the moon itself is drawn afterwards
    // so that the sky does not cover it.
    if (m_moon != nullptr) m_moon->RenderSurfaceOnce();
    ShootingSkyScatter<Shooting2Scene>::Draw();
    if (m_moon == nullptr) return;
    m_moon->UpdateScreenRect();
    if (m_moon->m_visible != 0) m_moon->Draw(1.0f);
}

// Does not render the moon's surface, which Draw alone does, and passes the moon 0.25 where Draw
// passes 1.
void EffectSkyScatterMGShooting2::DrawCubePass() {
    DrawSkyPass();
    if (m_moon == nullptr) return;
    m_moon->UpdateScreenRect();
    if (m_moon->m_visible != 0) m_moon->Draw(0.25f);
}

// The sky owns its moon. Setting the same pointer again must do nothing, or the moon being kept
// would be deleted.
void EffectSkyScatterMGShooting2::SetMoon(MGShooting2Moon* moon) {
    if (moon == m_moon) return;
    delete m_moon;
    m_moon = moon;
}

// ---- the record

MGShooting2Environment::~MGShooting2Environment() {
    // A night background takes its moon from the sky, so it goes first.
    delete m_backgroundState;
    m_backgroundState = nullptr;
    delete m_sky;
    m_sky = nullptr;
    delete m_clouds;
    m_clouds = nullptr;
    // Leaves the pointer alone if another instance has taken over.
    if (s_instance == this) s_instance = nullptr;
}

void MGShooting2Environment::SetUp() {
    m_driftSpeed = 0.0f;
    for (float& v : m_driftVelocity) v = 0.0f;
    m_hour = kStartHour;
}

int32_t MGShooting2Environment::CreateEffects() {
    // Each piece is made only while missing, so a later call picks up where a failed one stopped.
    if (!ShootingCreateSky(m_sky) || !ShootingCreateClouds(m_clouds)) return 0;
    if (!m_ground.Exists() && m_ground.Create() == nullptr) return 0;
    return 1;
}

void MGShooting2Environment::Update(float dt) {
    // Comes first because the ground scrolls by the velocity computed here.
    ShootingUpdateDrift(m_driftDir, m_driftSpeed, m_driftVelocity, kDriftTurn);
    m_sunCycle.day = m_dayOfYear;
    m_sunCycle.hour = m_hour;
    if (m_backgroundState != nullptr) {
        m_backgroundState->Update(dt);
        // Takes back the hour in case the background moved it.
        m_hour = m_sunCycle.hour;
    }
    m_ground.Scroll(m_driftVelocity, dt);
    if (m_sky != nullptr && m_sky->m_moon != nullptr) {
        // The moon stands where the sun cycle puts its body for the hour.
        float dir[4] = {};
        // Day and hour go in as fractions of a year and of a day: 18 h is 0.75.
        m_sunCycle.SunDirection(dir, m_dayOfYear / 365.0f, m_hour / 24.0f);
        dir[3] = 1.0f;
        m_sky->m_moon->SetPositionDirection(dir);
        m_sky->m_moon->SetSunCycle(&m_sunCycle);
        m_sky->m_moon->Spin(dt);
    }
}

// The old background is destroyed before the new one is created, so the two do not hold the sky's
// moon at once. On false there is no background, though m_background already holds the requested
// kind.
bool MGShooting2Environment::SetBackground(int32_t kind) {
    m_background = kind;
    delete m_backgroundState;
    m_backgroundState = nullptr;
    m_sunCycle.hour = m_hour;
    m_backgroundState = MGShooting2Background::Create(kind, &m_sunCycle);
    m_hour = m_sunCycle.hour;
    return m_backgroundState != nullptr;
}

void MGShooting2Environment::PrepareDraw() {
    const MGShooting2Resource* res = MGShooting2Resource::Instance();
    // Runs once, on the first frame that has a cube texture. Later frames advance one face at a
    // time, so the others must keep their contents; the previous render target is put back
    // afterwards.
    if (m_facesCleared == 0 && res != nullptr && res->m_cubeTexture != -1) {
        const int32_t previous = CRenderTarget::GetCurrent();
        for (int32_t face = 0; face < 6; ++face) {
            vqd::gs_bind_render_target(res->m_cubeTexture, EffectCubeFaceSub(face, 0));
            vqd::gs_clear(kEnv2ClearColour, 0);
        }
        CRenderTarget::Select(previous);
        m_facesCleared = 1;
    }
    m_sunCycle.day = m_dayOfYear;
    m_sunCycle.hour = m_hour;
    if (m_sky != nullptr) m_sky->SetSun(m_sunCycle);
    if (m_clouds != nullptr) m_clouds->SetSun(m_sunCycle);
    m_ground.Update();
    NextCubeFace();
}

// One face per call, so a full round takes six calls. The eye comes from the newest camera history
// entry, else from the current render context, else it stays at the origin.
void MGShooting2Environment::NextCubeFace() {
    m_faceIndex = m_faceIndex >= 5 ? 0 : m_faceIndex + 1;
    float eye[3] = {};
    if (const MGShooting2CamHistory* h = MGShooting2CamHistory::Instance()) {
        for (int32_t i = 0; i < 3; ++i) eye[i] = h->Latest().eye[i];
    } else if (const vqd::render_context* ctx = vqd::gs_current_render_context()) {
        for (int32_t i = 0; i < 3; ++i) eye[i] = ctx->transform.eye.v[i];
    }
    const ShootingCubeFaceAxes& face = kShootingCubeFaces[m_faceIndex];
    ShootingLookAtView(eye, face.direction, face.up, m_faceView);
}

// A point with no ground under the query gets height 0, matching the flat plane of GetGroundPlane.
float MGShooting2Environment::GetGroundHeight(const float* point) const {
    MGShooting2GroundHit hit;
    return m_ground.QueryHeight(&hit, point) ? hit.point[1] : 0.0f;
}

// Gives the plane normal . p + offset = 0 through the hit point; normal needs room for four
// floats. A hit at (0, 3, 0) with normal (0, 1, 0) gives offset -3, and a miss gives the plane y =
// 0.
void MGShooting2Environment::GetGroundPlane(const float* point, float* normal, float* offset) const {
    MGShooting2GroundHit hit;
    if (!m_ground.QueryHeight(&hit, point)) {
        normal[0] = 0.0f, normal[1] = 1.0f, normal[2] = 0.0f, normal[3] = 0.0f;
        *offset = 0.0f;
        return;
    }
    for (int32_t i = 0; i < 3; ++i) normal[i] = hit.normal[i];
    normal[3] = 0.0f;
    *offset = -(hit.normal[0] * hit.point[0] + hit.normal[1] * hit.point[1] + hit.normal[2] * hit.point[2]);
}

}  // namespace MGShooting
