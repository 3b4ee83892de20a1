// The sea's life, parameters, clock and wave model. Drawing is in effect_sea_render.cpp.
#include "src/effect/effect_sea.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/ib_upload.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/vb_draw.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_startup_data.h"
#include "src/file/file_base.h"
#include "src/minigame/32BoatChase/mgbc_sea.h"
#include "src/render_target/render_target.h"
#include "src/stage/cloud_sea.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/water_map.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/util/math_helper.h"

namespace {
namespace effect_sea {

constexpr float kTwoPi = 6.2831855f;
// The sea clock counts frames at 60 per second; this turns it into seconds.
constexpr float kSecondsPerFrame = 0.016666668f;

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// The cast also yields null when the action under this id is not a stage, so callers have to check
// the result.
const CActionStage* Stage() { return dynamic_cast<const CActionStage*>(GetActionById(kStageActionId)); }
int32_t StageTimeOfDay() {
    const CActionStage* s = Stage();
    return s != nullptr ? s->timeOfDay : 1;
}

// The start-up cube table by the stage's time of day (registry 1, else the backend's built-in texture).
int32_t FindCubeTexture() { return FindSeaCubeTexture(StageTimeOfDay()); }

// The scaled frame step of time group 0, times the game speed when that is above 1.
float FrameStep() {
    // Without an action manager the sea still advances, by one whole frame.
    if (g_pActionManager == nullptr) return 1.0f;
    float d = g_pActionManager->GetScaledDeltaTime(0);
    if (g_pActionManager->m_gameSpeed > 1) d *= float(g_pActionManager->m_gameSpeed);
    return d;
}

// Joins a client to one of the sea's lists with the stage's sea path.
EffectSea* JoinList(SeaClient* client, otl::link<SeaClient> EffectSea::*list) {
    if (client == nullptr) return nullptr;
    SeaCreateDesc desc;
    BuildSeaPath(desc.path, GetCurrentStageId(), StageTimeOfDay());
    // The use obtained here belongs to the client until LeaveSea gives it back, so each successful
    // join needs one LeaveSea.
    EffectSea* sea = EffectSea::GetOrCreate(desc);
    if (sea == nullptr) return nullptr;
    client->sea = sea;
    client->link.insert_after(sea->*list);
    return sea;
}

}  // namespace effect_sea
}  // namespace

float SeaProfile1(const SeaParams& p, float phase) {
    // Dropping the whole turns keeps the angle small, so precision does not fade as the phase
    // grows. A negative phase keeps its sign, which the cosine tolerates.
    const float a = effect_sea::kTwoPi * (phase - std::trunc(phase));
    // Word 45 skews the wave: the shift is largest at phase 0 and vanishes at phase 0.5, so the
    // trough stays in place while the crest moves. At 0 this is the same curve as SeaProfile2.
    const float y = a + p.W(45) * (std::cos(a) + 1.0f);
    return std::pow((std::cos(y) + 1.0f) * 0.5f, p.W(35));
}

float SeaProfile2(const SeaParams& p, float phase) {
    const float a = effect_sea::kTwoPi * (phase - std::trunc(phase));
    // A symmetric wave between 0 and 1 with its crest at whole phases. Word 35 sharpens it: at
    // phase 0.25 the base is 0.5, and an exponent of 2 makes that 0.25.
    return std::pow((std::cos(a) + 1.0f) * 0.5f, p.W(35));
}

bool GetSeaClientBox(const SeaClient& client, float centre[3], float extent[3]) {
    const auto* mesh = static_cast<const IStagePartMesh*>(client.mesh);
    // Without a mesh the outputs are left unwritten, so the result must be checked before they are
    // read.
    if (mesh == nullptr) return false;
    float c[4] = {}, e[4] = {};
    mesh->GetBoundingBox(c, e);
    for (int i = 0; i < 3; ++i) centre[i] = c[i], extent[i] = e[i];
    return true;
}

// ---- life

EffectSea::EffectSea() {
    // The instance is published before Init has run; if Init fails, the destructor withdraws it
    // again.
    s_instance = this;
    m_boxTable = FindSeaBoxTableEntry(GetCurrentStageId());
}

EffectSea::~EffectSea() {
    ReleaseResources();
    m_floorClients.unlink();
    m_secondClients.unlink();
    m_topClients.unlink();
    m_face.Unlink();
    if (s_instance == this) s_instance = nullptr;
}

EffectSea* EffectSea::GetOrCreate(const SeaCreateDesc& desc) {
    MemoryCategoryScopeExit scope(vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0));
    if (s_instance != nullptr) {
        // A running sea is shared as it is: the description is ignored, so the first caller's
        // path, kind and cube texture remain in force.
        s_instance->AddRef();
        return s_instance;
    }
    if (SeaHasTrailRings()) return MGBCSea::Create(desc);
    auto* sea = new (std::nothrow) EffectSea;
    if (sea != nullptr && !sea->Init(desc)) {
        // Release runs the destructor, which frees whatever Init had created before it failed; the
        // checks for null and -1 there allow for a half-built sea.
        sea->Release();
        sea = nullptr;
    }
    return sea;
}

void EffectSea::Release() {
    if (--m_refCount <= 0) delete this;
}

void EffectSea::ReleaseResources() {
    delete m_loader;  // a pending load is cancelled with its loader
    m_loader = nullptr;
    m_face.Unlink();
    // Give back the use Init took: the last sea to go takes the action down, and the next makes a new one.
    ReleaseSeaAction(m_action);
    m_action = nullptr;
    if (m_waterMap != nullptr) m_waterMap->Release();
    m_waterMap = nullptr;
    // Only the id is forgotten. Unlike the textures below, this one came from the description or
    // the start-up table and is not released here.
    m_cubeTexture = -1;
    for (int32_t* t : {&m_profileTexture, &m_absorptionTexture, &m_defaultRipple, &m_floorMask}) {
        if (*t >= 0) vqd::gs_release_texture(*t);
        *t = -1;
    }
    if (m_quad != nullptr) vqd::cgs_vertex_buffer_release(m_quad);
    vqd::gs_release_index_buffer(m_gridIndices);  // after the frame that may still draw it
    if (m_grid != nullptr) vqd::cgs_vertex_buffer_release(m_grid);
    m_quad = m_grid = nullptr;
    m_gridIndices = nullptr;
    CRenderTarget::ReleaseSeaTarget();
}

bool EffectSea::Init(const SeaCreateDesc& desc) {
    // Both blocks start from the defaults, so the sea has usable parameters while its file is
    // still loading.
    m_fileBlock = GetDefaultSeaParams();
    m_current = GetDefaultSeaParams();
    m_kind = desc.kind;
    MergeParameters();
    // Called regardless of what the merge returns: merging defaults over defaults reports no
    // change, yet the derived values have never been set.
    DeriveParameters();
    // With an empty path there is no loader, and Update treats the load as finished and keeps the
    // defaults.
    if (desc.path[0] != 0) {
        MemoryCategoryScopeExit scope(vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0));
        m_loader = new (std::nothrow) CFileBase(desc.path, vqd::eHEAP_CATEGORY_EFFECT, 0, 0);
        if (m_loader == nullptr) return false;
    }
    if (!CreateGeometry()) return false;
    m_waterMap = CreateWaterMapRenderDefault();
    if (m_waterMap == nullptr) return false;
    // In the description -1 means no choice was made, and the table then decides by time of day.
    m_cubeTexture = desc.cubeTexture != -1 ? desc.cubeTexture : effect_sea::FindCubeTexture();
    if (m_kind == 1) CreateFloorMaskTexture();  // without it the floor mask pass runs as for a stage sea
    m_state = kSeaStateNew;
    m_clock = 0.0f;
    std::memcpy(m_phase, m_phaseOrigin, sizeof m_phase);
    std::memset(m_scrollOffset, 0, sizeof m_scrollOffset);
    std::memset(m_worldOffset, 0, sizeof m_worldOffset);
    if (CRenderTarget::CreateSeaTarget() == 0) return false;
    // The parameters are already derived here, so the plane is valid before the sea joins the
    // water surfaces that can be queried.
    LinkWaterface(&m_face);
    // A sea made by a joining client has no floors yet, because the client is linked after
    // creation. The range is 0 to 0 until JoinSeaFloor computes it again.
    ComputeFloorExtent();
    m_action = AcquireSeaAction();
    return m_action != nullptr;
}

// ---- parameters

bool EffectSea::MergeParameters() {
    SeaParams merged = m_fileBlock;
    // An override replaces the whole block rather than single words, and version 0 marks one that
    // is not in use. The file block stays untouched, so it returns when the override ends.
    if (const SeaDataOverride* o = CurrentSeaDataOverride(); o != nullptr && o->params.version != 0)
        merged = o->params;
    // The comparison lets Update skip the derivation on frames where nothing changed.
    const bool changed = std::memcmp(&merged, &m_current, sizeof merged) != 0;
    m_current = merged;
    return changed;
}

void EffectSea::DeriveParameters() {
    const SeaParams& p = m_current;
    // Slot 0 drives the first wave and slot 1 the second; slots 2 and 3 stay at rest.
    const float origin[4] = {p.W(15), p.W(23), 0.0f, 0.0f};
    const float speed[4] = {p.W(16), p.W(24), 0.0f, 0.0f};
    const float scroll[4] = {p.W(27), p.W(28), p.W(31), p.W(32)};
    std::memcpy(m_phaseOrigin, origin, sizeof origin);
    std::memcpy(m_phaseSpeed, speed, sizeof speed);
    std::memcpy(m_scrollSpeed, scroll, sizeof scroll);
    // The base plane is kept apart because Update moves the distance of m_plane each frame and
    // needs the unmoved value to start from.
    for (int i = 0; i < 4; ++i) m_basePlane[i] = m_plane[i] = p.W(4 + i);
    const float lift = p.W(2) > 0.0f ? p.W(2) : 0.0f;
    // The highest the water can reach over the plane, capped at 1: amplitudes 0.5 and 0.3, scale
    // 0.4 and lift 0.1 give 0.5 * 0.4 + 0.1 = 0.3. GetSurfacePlane uses it to dismiss points
    // early.
    m_crest = std::fmin(1.0f, std::fmax(p.W(17), p.W(25)) * p.W(1) + lift);
    if (m_boxTable != nullptr) UpdateSeaBoxes(m_boxTable, p, m_crest);
}

void EffectSea::ComputeFloorExtent() {
    bool any = false;
    float low = 0.0f, high = 0.0f;
    for (SeaClient* c = m_floorClients.next_owner(); c != nullptr; c = c->link.next_owner()) {
        float centre[3], extent[3];
        if (!GetSeaClientBox(*c, centre, extent)) continue;
        const float lo[3] = {centre[0] - extent[0], centre[1] - extent[1], centre[2] - extent[2]};
        const float hi[3] = {centre[0] + extent[0], centre[1] + extent[1], centre[2] + extent[2]};
        // Heights are taken along the plane normal without the plane distance. With an upward y
        // normal, boxes spanning y 1 to 3 and -2 to 0 give a range of -2 to 3.
        const float a = effect_sea::Dot3(m_plane, lo), b = effect_sea::Dot3(m_plane, hi);
        low = any ? std::fmin(low, a) : a;
        high = any ? std::fmax(high, b) : b;
        any = true;
    }
    // Keeps the range at least 0.001 wide, even for one flat floor; with no measurable floor both
    // ends stay 0.
    if (any) high = std::fmax(high, low + 0.001f);
    m_floorExtent[0] = low;
    m_floorExtent[1] = high;
}

// ---- per frame

void EffectSea::Update() {
    // The states are tested in order without returning, so a sea with nothing to load can pass
    // through several of them in a single call.
    if (m_state == kSeaStateNew) m_state = kSeaStateLoading;
    if (m_state == kSeaStateLoading) {
        bool ready = true;
        if (m_loader != nullptr) {
            // Until the file is loaded and has a buffer, the sea stays in this state; the clock
            // and waves below still run on the current parameters.
            ready = m_loader->IsLoaded() && m_loader->buffer != nullptr;
            if (ready) {
                // A file shorter than one block is refused: the sea keeps its defaults.
                SeaParams block;
                if (ReadSeaParams(&block, m_loader->buffer, m_loader->size)) {
                    m_fileBlock = block;
                    UpgradeSeaParams(&m_fileBlock);
                }
                // The loader may go now because the parameters were copied out of its buffer; a
                // null loader also marks the load as done.
                delete m_loader;
                m_loader = nullptr;
                // The derivation must follow the merge, since it reads the merged block.
                MergeParameters();
                DeriveParameters();
            }
        }
        if (ready) m_state = kSeaStateTextures;
    }
    if (m_state == kSeaStateTextures) {
        if (m_profileTexture < 0) CreateProfileTexture();
        // The absorption texture waits for the profile texture. A creation that fails leaves its
        // id negative, so it is tried again on the next update.
        if (m_profileTexture >= 0 && m_absorptionTexture < 0) CreateAbsorptionTexture();
        if (m_profileTexture >= 0 && m_absorptionTexture >= 0) m_state = kSeaStateReady;
    }
    if (m_state == kSeaStateReady && MergeParameters()) DeriveParameters();

    if (const EffectSeaFrameBase* play = CurrentSeaFramePlay()) {
        // A running play dictates the clock, and when it ends the sea carries on from the last
        // frame it gave.
        m_clock = play->GetFrame();
    } else {
        m_clock += effect_sea::FrameStep();
        if (m_clock > kSeaClockWrap) m_clock = 0.0f;
    }
    // Phases and offsets are computed from the clock rather than accumulated, so the same frame
    // always gives the same waves for the same parameters. Frame 120 is t = 2: origin 0.1 and
    // speed 0.25 give phase 0.6.
    const float t = m_clock * effect_sea::kSecondsPerFrame;
    for (int i = 0; i < 4; ++i) {
        m_phase[i] = m_phaseOrigin[i] + t * m_phaseSpeed[i];
        m_scrollOffset[i] = t * m_scrollSpeed[i];
    }
    const SeaParams& p = m_current;
    // A slow rise and fall of the whole plane: word 10 is the swing, word 9 the cycles per second
    // and word 8 the starting phase. A larger distance lowers the surface. If word 10 changes to
    // 0, DeriveParameters has already restored the base distance.
    if (p.W(10) != 0.0f) m_plane[3] = m_basePlane[3] + p.W(10) * std::cos(effect_sea::kTwoPi * (t * p.W(9) + p.W(8)));
}

// ---- the wave model

void EffectSea::GetSurfacePoint(float out[4], const float* p) const {
    const SeaParams& w = m_current;
    const float* n = m_plane;
    // The signed distance to the flat plane is positive above it. Subtracting it along the normal
    // gives the foot point, where the waves are evaluated.
    const float s = effect_sea::Dot3(n, p) + n[3];
    const float foot[3] = {p[0] - s * n[0], p[1] - s * n[1], p[2] - s * n[2]};
    // B is the share of the first wave and grows with the query point's depth, up to a depth of 1.
    // With words 36 and 37 at 0.2 and 0.6, a point 0.5 below the plane gets B = 0.5, an even mix.
    const float B = w.W(36) + w.W(37) * effect_sea::Clamp01(-s);
    // Shifts the phase with height: 1 from one unit above the plane, 0.75 on it, and 0 from three
    // units below.
    const float f = effect_sea::Clamp01(0.25f * s + 0.75f);
    float h = 0.0f;
    if (B > 0.0f) {
        const float d[3] = {w.W(11) - foot[0], w.W(12) - foot[1], w.W(13) - foot[2]};
        // The phase depends on the distance to a centre point, so the waves form rings around it;
        // the second wave has a centre of its own.
        const float r = std::sqrt(effect_sea::Dot3(d, d));
        const float phi = m_phase[0] + r * w.W(14) + w.W(15) + f * w.W(18);
        h += SeaProfile1(w, phi) * w.W(17) * B * w.W(1);
    }
    // At B = 1 or more the second wave has no share and is skipped, just as the first is at B = 0
    // or less.
    if (B < 1.0f) {
        const float d[3] = {w.W(19) - foot[0], w.W(20) - foot[1], w.W(21) - foot[2]};
        const float r = std::sqrt(effect_sea::Dot3(d, d));
        const float phi = m_phase[1] + r * w.W(22) + w.W(23) + f * w.W(26);
        h += SeaProfile2(w, phi) * w.W(25) * (1.0f - B) * w.W(1);
    }
    // Word 2 is a constant rise, scaled by a factor that runs from word 42 at B = 0 to word 43 at
    // B = 1.
    const float lift = (w.W(42) + (w.W(43) - w.W(42)) * B) * w.W(2);
    for (int i = 0; i < 3; ++i) out[i] = foot[i] + (lift + h) * n[i];
    out[3] = 1.0f;
}

int32_t EffectSea::GetSurfacePlane(const float* p, float plane[4]) const {
    const float* n = m_plane;
    const float s = effect_sea::Dot3(n, p) + n[3];
    // No wave reaches this high, so the caller gets the flat plane and 0 without the surface being
    // sampled.
    if (s >= m_crest) {
        std::memcpy(plane, m_plane, sizeof m_plane);
        return 0;
    }
    // The tangent plane from two neighbouring surface points along the plane's own axes.
    float s1[4], s2[4], s3[4];
    GetSurfacePoint(s1, p);
    float u[3] = {1.0f, 0.0f, 0.0f};
    // When the normal is almost along x, projecting x onto the plane would leave next to nothing
    // to normalise, so y is used instead.
    if (std::fabs(n[0]) > 0.9f) u[0] = 0.0f, u[1] = 1.0f;
    const float un = effect_sea::Dot3(u, n);
    float a[3] = {u[0] - un * n[0], u[1] - un * n[1], u[2] - un * n[2]};
    const float al = std::sqrt(effect_sea::Dot3(a, a));
    for (float& c : a) c /= al;
    const float b[3] = {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
    constexpr float kStep = 0.05f;
    // The steps stay within the plane, so all three samples share the same height above it, and
    // with it the same wave mix.
    const float pa[4] = {p[0] + kStep * a[0], p[1] + kStep * a[1], p[2] + kStep * a[2], 1.0f};
    const float pb[4] = {p[0] + kStep * b[0], p[1] + kStep * b[1], p[2] + kStep * b[2], 1.0f};
    GetSurfacePoint(s2, pa);
    GetSurfacePoint(s3, pb);
    const float e1[3] = {s3[0] - s1[0], s3[1] - s1[1], s3[2] - s1[2]};
    const float e2[3] = {s2[0] - s1[0], s2[1] - s1[1], s2[2] - s1[2]};
    float m[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    float len = std::sqrt(effect_sea::Dot3(m, m));
    // If the samples coincide or lie in a line they define no plane, and the flat normal stands
    // in.
    if (len <= 1.1920929e-7f) {
        std::memcpy(m, n, sizeof m);
        len = 1.0f;
    }
    // A negative length makes the division below flip the normal, so it ends up on the same side
    // as the sea plane's.
    if (effect_sea::Dot3(m, n) < 0.0f) len = -len;
    for (int i = 0; i < 3; ++i) plane[i] = m[i] / len;
    plane[3] = -effect_sea::Dot3(plane, s1);
    return 1;
}

float EffectSea::GetHeightAbove(const float* p, const float* q) const {
    float s[4];
    GetSurfacePoint(s, p);
    // The surface is sampled at p, but the height is that of q, measured along the flat plane's
    // normal and not the wave's slope.
    const float d[3] = {q[0] - s[0], q[1] - s[1], q[2] - s[2]};
    return effect_sea::Dot3(d, m_plane);
}

int32_t EffectSea::GetSubmergedFlag(int32_t value, const float* p, const float* q) const {
    // A point counts as submerged from 0.1 below the surface; otherwise the caller's value passes
    // through unchanged.
    return GetHeightAbove(p, q) <= -0.1f ? kSeaSubmergedFlag : value;
}

void EffectSea::GetCrestPlane(float out[4]) const {
    std::memcpy(out, m_plane, sizeof m_plane);
    // Subtracting from the distance raises the plane along its normal by the sum of the three
    // words.
    out[3] -= m_current.W(1) + m_current.W(2) + m_current.W(3);
}

float EffectSea::ClampToRange(float x) const {
    const SeaParams& w = m_current;
    // Only the upper end is limited; lower values pass unchanged. For an upward unit normal -W(7)
    // is the resting height, so the moving level from Update is not included.
    return std::fmin(x, w.W(25) * w.W(1) + w.W(2) + w.W(3) - w.W(7));
}

void EffectSea::Seaface::Query(WaterfaceAnswer* out, const float* position) {
    if (out == nullptr || m_sea == nullptr) return;
    float plane[4];
    if (m_sea->GetSurfacePlane(position, plane) != 1) {
        // Only the status is written here; the plane and lift keep what the caller had in them.
        out->status = kWaterfaceNoWater;
        return;
    }
    const float half = m_sea->m_current.W(2) * 0.5f;
    out->status = kWaterfaceOnSea;
    for (int i = 0; i < 4; ++i) out->plane[i] = plane[i];
    // Adding to the distance lowers the reported surface by half of word 2: a value of 0.2 brings
    // it down by 0.1.
    out->plane[3] += half;
    for (int i = 0; i < 4; ++i) out->lift[i] = out->plane[i] * half;
}

// ---- clients

bool JoinSeaFloor(SeaClient* client) {
    EffectSea* sea = effect_sea::JoinList(client, &EffectSea::m_floorClients);
    // Must follow the join, so that the new floor is part of the height range.
    if (sea != nullptr) sea->ComputeFloorExtent();
    return sea != nullptr;
}

bool JoinSeaTop(SeaClient* client) { return effect_sea::JoinList(client, &EffectSea::m_topClients) != nullptr; }

bool JoinSeaSecond(SeaClient* client) {
    return effect_sea::JoinList(client, &EffectSea::m_secondClients) != nullptr;
}

void LeaveSea(SeaClient* client) {
    if (client == nullptr) return;
    EffectSea* sea = client->sea;
    // Whether the client is a floor is found by walking the list, so this has to happen before it
    // is unlinked.
    bool floor = false;
    if (sea != nullptr)
        for (SeaClient* c = sea->m_floorClients.next_owner(); c != nullptr && !floor; c = c->link.next_owner())
            floor = c == client;
    client->link.unlink();
    client->sea = nullptr;
    if (sea == nullptr) return;
    // The height range of the surface shader follows the floors that remain.
    if (floor) sea->ComputeFloorExtent();
    // Comes last because it may delete the sea when this was the final use; the local pointer is
    // needed since the client's own was just cleared.
    sea->Release();
}

int32_t EffectSea::GetRingTexture() const { return m_waterMap != nullptr ? m_waterMap->GetMapId() : -1; }

int32_t GetSeaWaterMapId() {
    const EffectSea* sea = EffectSea::Instance();
    return sea != nullptr ? sea->GetRingTexture() : -1;
}
