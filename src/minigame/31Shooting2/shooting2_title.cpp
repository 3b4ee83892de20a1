/*
 * Builds the title screen's scene and tears it down again. MGShooting2Title::Open makes the title
 * player first, because the camera's Setup reads that player's m_frame, and then asks the camera
 * manager to switch. From then on both work from the same frame: Draw puts the model there, lit
 * and then with a striped copy laid over the picture, while the camera's Update steps its eye
 * round the position held in it. A failed Open leaves whatever it had made to Destroy, which runs
 * Release before deleting the record.
 */
#include "src/minigame/31Shooting2/shooting2_title.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/fast_math.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/transform_state.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/minigame/31Shooting2/shooting2_model_draw.h"
#include "src/minigame/31Shooting2/shooting2_hud.h"
#include "src/minigame/31Shooting2/shooting2_player.h"
#include "src/minigame/31Shooting2/shooting2_random.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/render_target/render_target.h"

namespace MGShooting {

namespace {
constexpr float kTitleIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct TitleQuadVertex {
    float x, y, z, u, v;
};

float TitleLength(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// v at unit length by a reciprocal square root refined with one Newton step.
void TitleNormalise(float* v) {
    const float l2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // The negated test also turns away NaN, so a vector without a usable length is left as it was.
    if (!(l2 > 0.0f)) return;
    float r = 1.0f / std::sqrt(l2);
    r = r * (1.5f - 0.5f * l2 * r * r);
    for (int32_t i = 0; i < 3; ++i) v[i] *= r;
}
}  // namespace

// ---- title player

MGShooting2TitlePlayer* MGShooting2TitlePlayer::Create() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* player = new (std::nothrow) MGShooting2TitlePlayer;
    if (player != nullptr) {
        player->Init();
        // Init has run by now, so the object list receives a player with its model, frame and pass
        // set. The result replaces the pointer because a refused player is already destroyed.
        player = static_cast<MGShooting2TitlePlayer*>(RegisterOrDestroy(player));
    }
    vqd::heap_pop_category();
    return player;
}

void MGShooting2TitlePlayer::Init() {
    const MGShooting2Resource* res = MGShooting2Resource::Instance();
    m_model = res != nullptr ? res->m_stageMesh3 : nullptr;
    float lo[4] = {}, hi[4] = {};
    if (const MGShooting2Environment* env = MGShooting2Environment::Instance()) env->m_ground.GetBounds(lo, hi);
    std::memcpy(m_frame, kTitleIdentity, sizeof m_frame);
    // Without an environment hi stays zero and the model rests at y = 2; with a ground top at 1.5
    // it rests at 3.5.
    m_frame[13] = hi[1] + 2.0f;
    AddPass(kPass);
}

void MGShooting2TitlePlayer::Draw(int32_t pass) {
    if (pass != kPass || m_model == nullptr) return;
    MGShooting2DrawLitModel(m_model, m_frame);
    DrawComposite();
}

void MGShooting2TitlePlayer::DrawComposite() {
    // The previous target is remembered because the quad below has to land on it, textured with
    // what is drawn into the composite target here.
    const int32_t previous = CRenderTarget::Select(kCompositeTarget);
    vqd::gs_clear(1, 0);
    effect_draw::SetDepthMode(0);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(0);
    const MGShooting2Resource* res = MGShooting2Resource::Instance();
    effect_draw::SetTexture(0, res != nullptr ? res->m_stripeTexture : -1);
    MGShooting2DrawModelMeshes(m_model);
    CRenderTarget::Select(previous);
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(2);
    effect_draw::SetShadingType(0);
    effect_draw::SetCullMode(2);
    effect_draw::SetTexture(0, CRenderTarget::GetTextureId(kCompositeTarget));
    // With an identity world matrix the quad's corners can be given directly in target units, 0 to
    // w and 0 to h.
    vqd::gs_set_world_matrix(kTitleIdentity);
    float w = 0.0f, h = 0.0f;
    if (!Shooting2TargetSize(&w, &h)) return;
    auto* v = static_cast<TitleQuadVertex*>(vqd::gs_begin_quads(4, sizeof(TitleQuadVertex)));
    if (v == nullptr) return;
    v[0] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    v[1] = {w, 0.0f, 0.0f, 1.0f, 0.0f};
    v[2] = {w, h, 0.0f, 1.0f, 1.0f};
    v[3] = {0.0f, h, 0.0f, 0.0f, 1.0f};
    vqd::gs_end_quads();
}

// ---- title camera

void MGShooting2CamTitlePlayer::Setup(MGShooting2TitlePlayer* player) {
    // A random value between 0 and 1 gives a size between 0.15 and 0.6.
    m_size = Shooting2Random15Unit() * 0.45f + 0.15f;
    m_player = player;
    const float r2 = Shooting2Random15Unit();
    const float r3 = Shooting2Random15Unit();
    // The fixed 0.5 keeps the eye above the model whatever the two random values are. If both are
    // 1, the direction is (0.5, 0.5, 0.5), or about 0.577 on each axis once normalised.
    float d[3] = {r3 - 0.5f, 0.5f, r2 - 0.5f};
    TitleNormalise(d);
    const float* frame = player != nullptr ? player->m_frame : kTitleIdentity;
    const float* q = frame + 12;
    const float* back = frame + 8;
    float eye[4] = {q[0] + d[0], q[1] + d[1], q[2] + d[2], 0.0f};
    float target[4] = {q[0] - 0.2f * back[0], q[1] - 0.2f * back[1], q[2] - 0.2f * back[2], 0.0f};
    SetEye(eye);
    SetTarget(target);
    m_up[0] = 0.0f, m_up[1] = 1.0f, m_up[2] = 0.0f;
    StoreLookAt();
    // The first look-at uses world up just to obtain the view's axes. Its own up column, at right
    // angles to the line of sight, then serves the second look-at, made once the field of view is
    // set.
    m_up[0] = m_view[1], m_up[1] = m_view[5], m_up[2] = m_view[9];
    const float to[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    SetFov(vqd::math_atan2(m_size, TitleLength(to)));
    StoreLookAt();
}

void MGShooting2CamTitlePlayer::Update() {
    if (Shooting2CamerasFrozen()) return;
    const float* q = m_player != nullptr ? m_player->m_frame + 12 : kTitleIdentity + 12;
    const float x[3] = {m_view[0], m_view[4], m_view[8]};
    const float y[3] = {m_view[1], m_view[5], m_view[9]};
    float c[3];
    // The offset from the player is nudged 1/600 along the view's right axis and 1/6000 along its
    // up axis, then normalised, so the eye stays at distance 1 and moves about 0.1 degree an
    // update.
    for (int32_t i = 0; i < 3; ++i) c[i] = x[i] * 0.0016666667f + y[i] * 0.00016666666f + m_eye[i] - q[i];
    TitleNormalise(c);
    float eye[4] = {q[0] + c[0], q[1] + c[1], q[2] + c[2], 0.0f};
    const float to[3] = {m_target[0] - eye[0], m_target[1] - eye[1], m_target[2] - eye[2]};
    const float g = vqd::math_atan2(m_size, TitleLength(to));
    // A tenth of the gap to the wanted angle is closed per update: from 0.50 towards 0.40 the next
    // value is 0.49.
    const float fov = g + (GetFov() - g) * 0.9f;
    SetEye(eye);
    // The up vector moves one hundredth of the way to (0, 1, 0) per update, so the starting roll
    // fades out gradually.
    m_up[0] = y[0] * 0.99f, m_up[1] = 1.0f + (y[1] - 1.0f) * 0.99f, m_up[2] = y[2] * 0.99f;
    SetFov(fov);
    StoreLookAt();
}

// ---- title record

MGShooting2Title* MGShooting2Title::Create() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    auto* title = new (std::nothrow) MGShooting2Title;
    if (title != nullptr && title->Open() == 0) {
        Destroy(title);
        title = nullptr;
    }
    vqd::heap_pop_category();
    return title;
}

int32_t MGShooting2Title::Open() {
    m_player = MGShooting2TitlePlayer::Create();
    if (m_player == nullptr) return 0;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    MGShooting2CamTitlePlayer* camera = CreateShooting2TitleCamera();
    if (camera != nullptr) camera->Setup(m_player);
    vqd::heap_pop_category();
    m_camera = camera;
    if (m_camera == nullptr) return 0;
    if (g_pActionCameraManager != nullptr) g_pActionCameraManager->RequestSwitch(m_camera->m_id, 1, 0);
    m_phase = 1;
    m_request = 1;
    return 1;
}

void MGShooting2Title::Release() {
    if (m_player != nullptr) m_player->Destroy(1);
    m_player = nullptr;
    RemoveShooting2Camera(m_camera);
    m_camera = nullptr;
}

void MGShooting2Title::Destroy(MGShooting2Title* title) {
    if (title == nullptr) return;
    title->Release();
    delete title;
}

void MGShooting2Title::GetPlayerMatrix(float* out) const {
    std::memcpy(out, m_player != nullptr ? m_player->m_frame : kTitleIdentity, 16 * sizeof(float));
}

}  // namespace MGShooting
