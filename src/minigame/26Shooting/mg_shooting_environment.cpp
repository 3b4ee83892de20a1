#include "src/minigame/26Shooting/mg_shooting_environment.h"

#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/transform_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/26Shooting/shooting_camera.h"
#include "src/minigame/26Shooting/shooting_resource.h"
#include "src/render_target/render_target.h"
#include "src/wanderer/random15.h"

namespace MGShooting {

namespace {
constexpr float kEnvEpsilon = 1.1920929e-7f;

float EnvRandom() { return float(Random15()) / 32767.0f; }

void EnvNormalize(float* v) {
    const float l2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (!(l2 > 0.0f)) return;
    float y = 1.0f / std::sqrt(l2);
    y = y * (1.5f - 0.5f * l2 * y * y);
    for (int32_t i = 0; i < 3; ++i) v[i] *= y;
}

void EnvCross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

const ShootingCubeFaceAxes kShootingCubeFaces[6] = {
    {{-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},  {{0, 1, 0}, {0, 0, -1}},
    {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}},
};

void ShootingLookAtView(const float* eye, const float* direction, const float* up, float* out) {
    float z[3] = {-direction[0], -direction[1], -direction[2]};
    EnvNormalize(z);
    float x[3], y[3];
    EnvCross(up, z, x);
    EnvNormalize(x);
    EnvCross(z, x, y);
    for (int32_t r = 0; r < 3; ++r) {
        out[4 * r + 0] = x[r];
        out[4 * r + 1] = y[r];
        out[4 * r + 2] = z[r];
        out[4 * r + 3] = 0.0f;
    }
    out[12] = -(x[0] * eye[0] + x[1] * eye[1] + x[2] * eye[2]);
    out[13] = -(y[0] * eye[0] + y[1] * eye[1] + y[2] * eye[2]);
    out[14] = -(z[0] * eye[0] + z[1] * eye[1] + z[2] * eye[2]);
    out[15] = 1.0f;
}

void ShootingDrawIntoCubeFace(void (*pass)(void* self), void* self, const float* faceView, int32_t faceIndex,
                              int32_t cubeTexture) {
    vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr || faceView == nullptr || cubeTexture == -1) return;
    const int32_t previous = CRenderTarget::GetCurrent();
    const vqd::matrix4 view = ctx->transform.view;
    const vqd::matrix4 projection = ctx->transform.projection;
    effect_draw::SetDepthMode(3);
    vqd::gs_set_perspective(kEffectCubeFov, kEffectCubeNear, kEffectCubeFar, 1.0f);
    vqd::gs_set_view_matrix(faceView);
    vqd::gs_bind_render_target(cubeTexture, EffectCubeFaceSub(faceIndex, 0));
    pass(self);
    vqd::gs_set_projection_matrix(&projection.m[0][0]);
    vqd::gs_set_view_matrix(&view.m[0][0]);
    CRenderTarget::Select(previous);
}

void ShootingDrawCubeFace(void (*pass)(void* self), void* self) {
    const float* view = nullptr;
    int32_t face = 0;
    const int32_t texture = ShootingScene::CubeFace(&view, &face);
    ShootingDrawIntoCubeFace(pass, self, view, face, texture);
}

const float* ShootingScene::Drift() {
    const MGShootingEnvironment* env = MGShootingEnvironment::Instance();
    return env != nullptr ? env->m_driftVelocity : nullptr;
}

int32_t ShootingScene::CubeFace(const float** view, int32_t* face) {
    MGShootingEnvironment* env = MGShootingEnvironment::Instance();
    const MGShootingResource* res = MGShootingResource::Instance();
    if (env == nullptr || res == nullptr) return -1;
    *view = env->m_faceView;
    *face = env->m_faceIndex;
    return res->m_cubeTexture;
}

// ---- the effects

void EffectSeaMGShooting::Update() {
    if (const MGShootingEnvironment* env = MGShootingEnvironment::Instance()) {
        const float* d = env->m_driftVelocity;
        // The block the sea merges from each frame and the words in use now both move.
        for (SeaParams* block : {&m_fileBlock, &m_current}) {
            for (int32_t word : {11, 19}) block->Set(word, block->W(word) + d[0]);
            for (int32_t word : {13, 21}) block->Set(word, block->W(word) + d[2]);
        }
        for (int32_t i = 0; i < 3; ++i) m_worldOffset[i] -= d[i];
    }
    EffectSea::Update();
}

void EffectSeaMGShooting::Draw() {
    EffectSea::Draw();
    if (MGShootingEnvironment* env = MGShootingEnvironment::Instance()) {
        env->m_tracks.Draw();
        MGShootingWaterRing::DrawAll(&env->m_rings);
    }
}

// ---- the record

MGShootingEnvironment::MGShootingEnvironment() { s_instance = this; }

MGShootingEnvironment::~MGShootingEnvironment() {
    if (m_sea != nullptr) m_sea->Release();
    m_sea = nullptr;
    delete m_sky;
    m_sky = nullptr;
    delete m_clouds;
    m_clouds = nullptr;
    m_rings.Clear();
    if (s_instance == this) s_instance = nullptr;
}

int32_t MGShootingEnvironment::CreateEffects() {
    if (m_sea == nullptr) {
        SeaCreateDesc desc;
        desc.kind = 1;
        const MGShootingResource* res = MGShootingResource::Instance();
        desc.cubeTexture = res != nullptr ? res->m_cubeTexture : -1;
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
        auto* sea = new (std::nothrow) EffectSeaMGShooting;
        vqd::heap_pop_category();
        if (sea == nullptr) return 0;
        sea->m_luminance[0] = sea->m_luminance[1] = sea->m_luminance[2] = 0.0f;
        sea->m_luminance[3] = 4.0f;
        if (!sea->Init(desc)) {
            sea->Release();
            return 0;
        }
        SeaParams block = sea->m_current;
        block.Set(14, EnvRandom() * 0.04f + 0.03f);
        block.Set(22, EnvRandom() * 0.016f + 0.016f);
        block.Set(35, 2.0f);
        block.Set(41, 1.5f);
        sea->m_fileBlock = block;
        sea->m_current = block;
        sea->DeriveParameters();
        m_sea = sea;
    }
    if (!ShootingCreateSky(m_sky)) return 0;
    if (m_clouds == nullptr) {
        if (!ShootingCreateClouds(m_clouds)) return 0;
        m_cloudThresholdTarget = m_clouds->Params().ThresholdLow;
    }
    return 1;
}

void MGShootingEnvironment::ResetDrift() {
    m_driftSpeed = 0.0f;
    for (float& v : m_driftVelocity) v = 0.0f;
}

void MGShootingEnvironment::UpdateTimeOfDay(float shownClock) {
    m_hour += ((7.1f - shownClock * m_timeOfDayRate * 0.6f) - m_hour) * 0.1f;
}

void ShootingUpdateDrift(const float* direction, float speed, float* d, float turn) {
    float h[3] = {direction[0], 0.0f, direction[2]};
    const float hl = std::sqrt(h[0] * h[0] + h[2] * h[2]);
    if (hl <= kEnvEpsilon) {
        h[0] = -1.0f, h[2] = 0.0f;
    } else {
        h[0] /= hl, h[2] /= hl;
    }
    const float s = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float l = s + (speed / 60.0f - s) * 0.1f;
    if (s <= kEnvEpsilon) {
        for (int32_t i = 0; i < 3; ++i) d[i] = h[i] * l;
    } else {
        float dir[3];
        for (int32_t i = 0; i < 3; ++i) dir[i] = d[i] / s + (h[i] - d[i] / s) * turn;
        EnvNormalize(dir);
        for (int32_t i = 0; i < 3; ++i) d[i] = dir[i] * l;
    }
    d[3] = 0.0f;
}

void MGShootingEnvironment::UpdateDrift(float turn) {
    ShootingUpdateDrift(m_driftDir, m_driftSpeed, m_driftVelocity, turn);
}

void MGShootingEnvironment::Update(float dt) {
    UpdateDrift(0.02f);
    if (m_clouds != nullptr) {
        EffectCloudParams p = m_clouds->Params();
        p.ThresholdLow += (m_cloudThresholdTarget - p.ThresholdLow) * 0.05f;
        m_clouds->SetParams(p);
    }
    m_tracks.Update(m_driftVelocity);
    MGShootingWaterRing::UpdateAll(&m_rings, m_driftVelocity);
    (void)dt;
}

void MGShootingEnvironment::PrepareDraw() {
    m_sunCycle.day = m_dayOfYear;
    m_sunCycle.hour = m_hour;
    if (m_sky != nullptr) m_sky->SetSun(m_sunCycle);
    if (m_clouds != nullptr) m_clouds->SetSun(m_sunCycle);
    NextCubeFace();
}

void MGShootingEnvironment::NextCubeFace() {
    m_faceIndex = m_faceIndex >= 5 ? 0 : m_faceIndex + 1;
    float eye[3] = {};
    // The history follows whichever camera is current (title and cinematic shots too); the view record
    // follows the game camera only.
    if (const MGShootingCamHistory* h = MGShootingCamHistory::Instance()) {
        for (int32_t i = 0; i < 3; ++i) eye[i] = h->Latest().eye[i];
    } else if (const vqd::render_context* ctx = vqd::gs_current_render_context()) {
        for (int32_t i = 0; i < 3; ++i) eye[i] = ctx->transform.eye.v[i];
    }
    const ShootingCubeFaceAxes& face = kShootingCubeFaces[m_faceIndex];
    ShootingLookAtView(eye, face.direction, face.up, m_faceView);
}

}  // namespace MGShooting
