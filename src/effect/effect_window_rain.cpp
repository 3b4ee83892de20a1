/*
 * Draws rain on window panes: two noise textures are combined into one render target, a second
 * target derives a distortion from it, and the visible panes are then drawn with that distortion
 * and a copy of the scene. The manager comes into being with the first surface and keeps two
 * lists, one for placed stage parts and one for skinned meshes made by events, each drawn in its
 * own update group. The lists do not own the surfaces; whoever created a surface deletes it.
 * Parameters come from the event player pushed last and are read again at each update and each
 * drawn list.
 */
#include "src/effect/effect_window_rain.h"

#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_draw.h"
#include "engine/gs/model_draw_records.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/render_context.h"
#include "engine/gs/texture.h"
#include "engine/gs/texture_handle.h"
#include "engine/gs/transform_state.h"
#include "engine/model/model_instance.h"
#include "src/effect/effect_draw_state.h"
#include "src/effect/effect_manager.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_screen_bounds.h"
#include "src/mission/mt_random.h"
#include "src/render_target/render_target.h"
#include "src/stage/effect_update.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/util/math_helper.h"

namespace {
namespace window_rain {

constexpr int32_t kTargetMain = 40, kTargetWorkL = 11, kTargetWorkS = 13, kTargetNoise = 20;

// Head of the list of parameter players. New ones go directly behind it, so next_owner() gives the
// latest, and an earlier player counts again once the later one has left.
otl::link<EffectWindowRainEventPlayer> g_params;

// Uses the game's shared generator when there is one; otherwise a local one, constructed at the
// first such call and kept from then on.
CMtRandom& Random() {
    static CMtRandom fallback;
    return g_pMtRandom != nullptr ? *g_pMtRandom : fallback;
}
// The factor is 2^-32, so a 32-bit draw lands in 0 to 1. The narrowing to float can round the
// largest draws up to exactly 1.0, and callers have to cope with that value.
float Unit() { return float(double(Random().Next()) * 2.3283064365386963e-10); }

const float (*CurrentView())[4] {
    const vqd::render_context* c = vqd::gs_current_render_context();
    return c != nullptr ? c->transform.view.m : nullptr;
}

void Box(float (*out)[4], const float* centre, const float* extent) {
    for (int i = 0; i < 3; ++i) out[0][i] = centre[i], out[1][i] = extent[i];
    out[0][3] = out[1][3] = 0.0f;
}

// Without a view there is nothing to test against, so the box counts as visible.
bool BoxVisible(const float (*box)[4], const float (*world)[4], const float (*view)[4]) {
    if (view == nullptr) return true;
    EffectMatrix w, v;
    std::memcpy(w, world, sizeof w);
    std::memcpy(v, view, sizeof v);
    return IsBoxVisibleInView(nullptr, box[0], box[1], w, v) != 0;
}

// A section is drawn only when every matrix it names (its palette list, else its node) is in the palette:
// the palette has one matrix per node, and the draw reads the listed ones without a bound of its own.
bool SectionFitsPalette(const vqd::gs_model_draw_tables& t, uint32_t section, uint32_t nodes) {
    if (section >= t.section_count) return false;
    const vqd::gs_section_record& s = t.sections[section];
    // list[0] holds the number of entries, and the entries start at index 1. With 9 nodes, the
    // list {2, 5, 9} is refused because node 9 would be the tenth.
    const uint16_t* list = s.palette();
    if (list == nullptr) return s.node < nodes;
    for (uint32_t i = 1; i <= list[0]; ++i)
        if (list[i] >= nodes) return false;
    return true;
}

// Carries two sets of texture coordinates, so that the second noise texture can scroll while the
// first stands still.
struct NoiseVertex {
    float x, y, z;
    float u0, v0, u1, v1;
};
struct PlainVertex {
    float x, y, z;
    float u, v;
};

}  // namespace window_rain
}  // namespace

// With no player in the list the caller gets the default parameters, so a surface can be drawn
// without any event running.
void GetWindowRainParams(WindowRainParams* out) {
    if (out == nullptr) return;
    const EffectWindowRainEventPlayer* top = window_rain::g_params.next_owner();
    *out = top != nullptr ? top->params : WindowRainParams{};
}

void PushWindowRainParams(EffectWindowRainEventPlayer* player) {
    if (player != nullptr) player->link.insert_after(window_rain::g_params);
}

// ---- resource

int32_t EffectWindowRainResource::CreateStaticNoiseTexture() {
    const int32_t id = vqd::gs_create_texture_2d(kWindowRainStaticSize, kWindowRainStaticSize, kWindowRainNoiseFormat, 1,
                                                 nullptr, 0, 1, "EffectWindowRainResource::CreateStaticNoiseTexture");
    if (id < 0) return -1;
    vqd::cgs_texture_map_record map = {};
    auto* out = static_cast<uint8_t*>(vqd::gs_texture_lock_level(&map, id, 0));
    if (out == nullptr) {
        vqd::gs_release_texture(id);
        return -1;
    }
    // Rows are stepped by the pitch the lock reports, which may exceed the width; a smaller
    // reported value is replaced by the width so that rows do not overlap.
    const uint32_t pitch = map.row_pitch >= kWindowRainStaticSize ? map.row_pitch : kWindowRainStaticSize;
    for (uint32_t y = 0; y < kWindowRainStaticSize; ++y)
        for (uint32_t x = 0; x < kWindowRainStaticSize; ++x)
            out[size_t(y) * pitch + x] = uint8_t(double(window_rain::Random().Next()) * 2.3283064365386963e-10 * 255.0);
    vqd::gs_texture_unlock_level(id, 0);
    return id;
}

// r1 picks the column, r2 the first row, r3 the brightness and r4 the length. Texels are
// overwritten, not added up, so where streaks cross the later one wins.
void EffectWindowRainResource::DrawStreak(uint8_t* texels, uint32_t pitch, float r1, float r2, float r3, float r4) {
    const uint32_t width = kWindowRainDynamicWidth, height = kWindowRainDynamicHeight;
    const auto x = uint32_t(std::trunc(float(width - 1) * r1));
    const auto y0 = uint32_t(std::trunc(float(height - 1) * r2));
    // Gives 1 to 3 rows, or 4 when r4 is exactly 1. For r4 = 0.7 and r3 = 1 the streak has 3 rows
    // with the values 255, 170 and 85.
    const auto n = uint32_t(std::trunc(r4 * 3.0f)) + 1;
    // A short streak fading downwards; a streak from the last rows wraps to the top.
    for (uint32_t i = 0; i < n; ++i)
        texels[size_t((y0 + i) % height) * pitch + (x < width ? x : width - 1)] =
            uint8_t(std::trunc(float(n - i) / float(n) * r3 * 255.0f));
}

// Clears row by row and just the visible width, so any padding behind a row is left untouched. The
// texels must be writable for the full height at the given pitch.
void EffectWindowRainResource::FillDynamicNoise(uint8_t* texels, uint32_t pitch) {
    for (uint32_t y = 0; y < kWindowRainDynamicHeight; ++y) std::memset(texels + size_t(y) * pitch, 0, kWindowRainDynamicWidth);
    for (int32_t s = 0; s < kWindowRainStreaks; ++s) {
        const float r1 = window_rain::Unit(), r2 = window_rain::Unit(), r3 = window_rain::Unit(),
                    r4 = window_rain::Unit();
        DrawStreak(texels, pitch, r1, r2, r3, r4);
    }
}

// Returns -1 on failure, and a texture that cannot be locked is released first, so the caller has
// nothing to clean up.
int32_t EffectWindowRainResource::CreateDynamicNoiseTexture() {
    const int32_t id =
        vqd::gs_create_texture_2d(kWindowRainDynamicWidth, kWindowRainDynamicHeight, kWindowRainNoiseFormat, 1, nullptr, 0,
                                  1, "EffectWindowRainResource::CreateDynamicNoiseTexture");
    if (id < 0) return -1;
    vqd::cgs_texture_map_record map = {};
    auto* out = static_cast<uint8_t*>(vqd::gs_texture_lock_level(&map, id, 0));
    if (out == nullptr) {
        vqd::gs_release_texture(id);
        return -1;
    }
    FillDynamicNoise(out, map.row_pitch >= kWindowRainDynamicWidth ? map.row_pitch : kWindowRainDynamicWidth);
    vqd::gs_texture_unlock_level(id, 0);
    return id;
}

// Both textures exist afterwards or neither does. Old ones are released first, so a repeated call
// does not leak, and the second is not attempted when the first fails.
bool EffectWindowRainResource::Create() {
    Destroy();
    staticNoise = CreateStaticNoiseTexture();
    dynamicNoise = staticNoise >= 0 ? CreateDynamicNoiseTexture() : -1;
    if (staticNoise < 0 || dynamicNoise < 0) {
        Destroy();
        return false;
    }
    return true;
}

void EffectWindowRainResource::Destroy() {
    if (staticNoise >= 0) vqd::gs_release_texture(staticNoise);
    if (dynamicNoise >= 0) vqd::gs_release_texture(dynamicNoise);
    // Resetting the ids makes a further call do nothing, which matters because Create and the
    // manager's destructor both come through here.
    staticNoise = dynamicNoise = -1;
}

void EffectWindowRainResource::AdvanceTime() {
    WindowRainParams p;
    GetWindowRainParams(&p);
    // p[8] is the scroll per 60 units of frame step: with p[8] = 0.5, sixty steps of 1 add 0.5 to
    // time, half the height of the noise target in DrawNoise.
    time += EffectFrameStep() * p.p[8] / 60.0f;
}

// Leaves kTargetNoise selected, so the caller has to restore its own target. The second coordinate
// set runs from t to t + 1, moving the dynamic noise along v as time grows.
void EffectWindowRainResource::DrawNoise(float t) {
    using window_rain::NoiseVertex;
    CRenderTarget::Select(window_rain::kTargetNoise);
    effect_draw::SetCullMode(2);
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(3);
    effect_draw::SetTexture(0, staticNoise);
    effect_draw::SetTexture(1, dynamicNoise);
    effect_draw::SetShaderPair("fx_window_rain_height");
    const float w = CRenderTarget::GetWidth(window_rain::kTargetNoise), h = CRenderTarget::GetHeight(window_rain::kTargetNoise);
    auto* v = static_cast<NoiseVertex*>(vqd::gs_begin_quads(4, sizeof(NoiseVertex)));
    if (v == nullptr) return;
    v[0] = {0, 0, 0, 0, 0, 0, t};
    v[1] = {w, 0, 0, 1, 0, 1, t};
    v[2] = {w, h, 0, 1, 1, 1, t + 1.0f};
    v[3] = {0, h, 0, 0, 1, 0, t + 1.0f};
    vqd::gs_end_quads();
}

// Reads what DrawNoise has just written, so it must come after it; it leaves kTargetWorkS
// selected.
void EffectWindowRainResource::DrawDistortion(const WindowRainParams& params) {
    using window_rain::PlainVertex;
    CRenderTarget::Select(window_rain::kTargetWorkS);
    effect_draw::SetCullMode(2);
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(3);
    const int32_t noise = CRenderTarget::GetTextureId(window_rain::kTargetNoise);
    effect_draw::SetTexture(0, noise);
    effect_draw::SetShaderPair("fx_window_rain_nrm");
    const float tw = float(vqd::gs_get_texture_width(noise)), th = float(vqd::gs_get_texture_height(noise));
    // Turns p[1] from texels of the noise target into texture coordinates: p[1] = 2 on a width of
    // 512 gives about 0.0039. A size of zero yields 0 instead of a division by zero.
    const float constant[1][4] = {{tw > 0.0f ? params.p[1] / tw : 0.0f, th > 0.0f ? params.p[1] / th : 0.0f,
                                   params.p[2], 0.0f}};
    effect_draw::SetEffectConstants(constant, 1);
    const float w = CRenderTarget::GetWidth(window_rain::kTargetWorkS), h = CRenderTarget::GetHeight(window_rain::kTargetWorkS);
    auto* v = static_cast<PlainVertex*>(vqd::gs_begin_quads(4, sizeof(PlainVertex)));
    if (v == nullptr) return;
    v[0] = {0, 0, 0, 0, 0};
    v[1] = {w, 0, 0, 1, 0};
    v[2] = {w, h, 0, 1, 1};
    v[3] = {0, h, 0, 0, 1};
    vqd::gs_end_quads();
}

// Sets what all surfaces of a list share, once before they are drawn. The distortion must be
// finished by then and kTargetWorkL must hold the scene, since both are bound here.
void EffectWindowRainResource::SetSurfaceState(const WindowRainParams& params) {
    effect_draw::SetBlendPreset(1);
    effect_draw::SetTexture(0, CRenderTarget::GetTextureId(window_rain::kTargetWorkS));
    effect_draw::SetTexture(1, CRenderTarget::GetTextureId(window_rain::kTargetWorkL));
    effect_draw::SetShaderPair("fx_window_rain");
    // The last row mixes parameters before they reach the shader: p[4] = 0.25 and p[5] = 0.8 give
    // 0.6 as its second value, and p[6] is doubled.
    const float constants[3][4] = {{params.p[7], params.p[7], 0.0f, 0.0f},
                                   {1.0f, 0.0f, 0.0f, 0.0f},
                                   {params.p[3], (1.0f - params.p[4]) * params.p[5], 2.0f * params.p[6], 0.0f}};
    effect_draw::SetEffectConstants(constants, 3);
}

// ---- surfaces

EffectWindowRain::EffectWindowRain(const void* model, const float matrix[4][4]) : m_mesh(model) {
    std::memcpy(m_matrix, matrix, sizeof m_matrix);
    ++LiveCount();
}

EffectWindowRain::~EffectWindowRain() { --LiveCount(); }

// The caller owns the result and must delete it; the manager just links it. Null comes back when
// the manager cannot be created or memory runs out.
EffectWindowRain* EffectWindowRain::Create(const void* model, const float matrix[4][4]) {
    EffectWindowRainMngr* m = EffectWindowRainMngr::GetInstance();
    if (m == nullptr) return nullptr;
    MemoryCategoryScopeExit scope(vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0));
    auto* s = new (std::nothrow) EffectWindowRain(model, matrix);
    if (s == nullptr) return nullptr;
    s->SetTransform(model, matrix);
    m->AddPlacedSurface(s);
    return s;
}

// The matrix is copied but the model is kept as a bare pointer, so the model must outlive the
// surface or be replaced through this call.
void EffectWindowRain::SetTransform(const void* model, const float matrix[4][4]) {
    m_mesh = model;
    std::memcpy(m_matrix, matrix, sizeof m_matrix);
}

void EffectWindowRain::UpdateVisibility(const float (*view)[4]) {
    const auto* mesh = static_cast<const IStagePartMesh*>(m_mesh);
    if (mesh == nullptr) {
        visible = 0;
        return;
    }
    float centre[4], extent[4], box[2][4];
    mesh->GetBoundingBox(centre, extent);
    window_rain::Box(box, centre, extent);
    visible = window_rain::BoxVisible(box, m_matrix, view) ? 1 : 0;
}

// Treats the stored pointer as an IStagePartMesh, while EffectWindowRainEx treats the same field
// as a cgs_model. The pointer handed to a constructor must therefore match the class. DrawList has
// to set the shared surface state first.
void EffectWindowRain::Draw() {
    auto* mesh = static_cast<IStagePartMesh*>(const_cast<void*>(m_mesh));
    if (mesh == nullptr) return;
    vqd::gs_set_world_matrix(&m_matrix[0][0]);
    // Each part binds only its material's texture, in the third slot: applying the material would replace
    // the window shader and the distortion and scene copy of the first two slots.
    for (uint32_t part = 0; part < mesh->PartCount(); ++part) {
        effect_draw::SetTexture(2, mesh->PartTexture(part));
        mesh->DrawPartItems(part);
    }
}

EffectWindowRainEx::EffectWindowRainEx(const vqd::cgs_model* model, const float matrix[4][4])
    : EffectWindowRain(model, matrix) {}

// Also runs after an Init that got just one of its two arrays; delete[] on a null pointer does
// nothing.
EffectWindowRainEx::~EffectWindowRainEx() {
    delete[] palette;
    delete[] nodeMatrices;
}

EffectWindowRainEx* EffectWindowRainEx::Create(const vqd::cgs_model* model, const float matrix[4][4], float wave,
                                               int32_t boneCount, const float (*bones)[16]) {
    EffectWindowRainMngr* m = EffectWindowRainMngr::GetInstance();
    if (m == nullptr) return nullptr;
    MemoryCategoryScopeExit scope(vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0));
    auto* s = new (std::nothrow) EffectWindowRainEx(model, matrix);
    if (s == nullptr) return nullptr;
    // The surface joins the mesh list after Init has succeeded, so a half-built one is not seen by
    // the manager.
    if (!s->Init(wave, boneCount, bones)) {
        delete s;
        return nullptr;
    }
    m->AddMeshSurface(s);
    return s;
}

bool EffectWindowRainEx::Init(float wave, int32_t boneCount, const float (*bones)[16]) {
    waveFactor = wave;
    // One matrix per node of the model, whatever the event sends: the node matrices are computed over all of
    // them, and a node the event does not move stays at the model's origin.
    const auto* model = static_cast<const vqd::cgs_model*>(m_mesh);
    // The model's node count wins over the event's bone count, which serves just when the model is
    // absent or has no nodes. With 10 nodes and 6 bones, nodes 6 to 9 keep the identity set below.
    const int32_t count = model != nullptr && model->node_count > 0 ? int32_t(model->node_count) : boneCount;
    // Having nothing to pose is not an error: the palette stays null and Draw returns early.
    if (count <= 0) return true;
    palette = new (std::nothrow) float[size_t(count)][16]();
    nodeMatrices = new (std::nothrow) float[size_t(count)][16]();
    if (palette == nullptr || nodeMatrices == nullptr) return false;
    paletteCount = count;
    for (int32_t i = 0; i < count; ++i)
        for (int k = 0; k < 16; k += 5) palette[i][k] = 1.0f;
    SetPalette(boneCount, bones);
    return true;
}

// Copies no more than the palette holds. Nodes beyond boneCount keep their previous matrices, and
// a null pose leaves the whole palette as it was.
void EffectWindowRainEx::SetPalette(int32_t boneCount, const float (*bones)[16]) {
    if (palette == nullptr || bones == nullptr) return;
    const int32_t n = boneCount < paletteCount ? boneCount : paletteCount;
    for (int32_t i = 0; i < n; ++i) std::memcpy(palette[i], bones[i], sizeof palette[i]);
}

// Tests the model's fixed bounds moved by the world matrix; the bone palette plays no part in the
// test.
void EffectWindowRainEx::UpdateVisibility(const float (*view)[4]) {
    const auto* model = static_cast<const vqd::cgs_model*>(m_mesh);
    if (model == nullptr) {
        visible = 0;
        return;
    }
    float box[2][4];
    window_rain::Box(box, model->bounds[0], model->bounds[1]);
    visible = window_rain::BoxVisible(box, m_matrix, view) ? 1 : 0;
}

void EffectWindowRainEx::Draw() {
    const auto* model = static_cast<const vqd::cgs_model*>(m_mesh);
    if (model == nullptr || palette == nullptr) return;
    vqd::gs_set_world_matrix(&m_matrix[0][0]);
    const float wave[1][4] = {{0.0f, -waveFactor, waveFactor, 0.0f}};
    effect_draw::SetDrawConstants(wave, 1);
    const vqd::gs_model_draw_tables* t = model->draw_tables;
    const uint32_t nodes = model->node_count;
    // Node matrices are worked out for the whole model, so both arrays need at least one entry per
    // node; with fewer, the sections are not drawn.
    if (t != nullptr && nodes > 0 && uint32_t(paletteCount) >= nodes && nodeMatrices != nullptr) {
        // Has to precede the section draws, which read nodeMatrices and not the palette.
        vqd::gs_model_calc_node_matrices(model, nodeMatrices, palette);
        for (uint32_t i = 0; i < t->mesh_count; ++i) {
            const vqd::gs_mesh_record& mesh = t->meshes[i];
            // The pane's own texture goes to the third slot; the surface shader and the distortion and scene
            // copy of the first two slots stay the effect's.
            const uint16_t x = mesh.texture_count > 0 ? mesh.textures[0] : vqd::kGsTextureIndexNone;
            effect_draw::SetTexture(2, x < vqd::kGsTextureIndexNone ? vqd::gs_model_texture_id(model, x) : 0);
            for (uint32_t k = 0; k < mesh.section_count; ++k)
                if (window_rain::SectionFitsPalette(*t, mesh.first_section + k, nodes))
                    vqd::gs_mesh_draw_sections_plain_skinned(&mesh, nodeMatrices, k, 1);
        }
    }
    // Puts the draw constants back, since they would otherwise carry this surface's wave into
    // whatever is drawn next.
    const float reset[1][4] = {{1.0f, 0.0f, 0.0f, 0.0f}};
    effect_draw::SetDrawConstants(reset, 1);
}

// ---- manager

EffectWindowRainMngr::EffectWindowRainMngr() = default;

// Each unlink takes the first surface off its list, so the loops end with both lists empty, and
// surfaces that live longer hold no link into a deleted manager.
EffectWindowRainMngr::~EffectWindowRainMngr() {
    if (resource != nullptr) resource->Destroy();
    delete resource;
    resource = nullptr;
    // The surfaces belong to their owners (stage parts, players): they only leave the lists.
    while (EffectWindowRain* s = placed.next_owner()) s->link.unlink();
    while (EffectWindowRain* s = meshes.next_owner()) s->link.unlink();
    placedGroupLink.unlink();
    meshGroupLink.unlink();
}

// Builds the manager on first use. A failure at any step deletes it and returns null, and the next
// call starts afresh, so callers must check the result.
EffectWindowRainMngr* EffectWindowRainMngr::GetInstance() {
    if (EffectWindowRainMngr* m = Existing()) return m;
    MemoryCategoryScopeExit scope(vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0));
    auto* m = new (std::nothrow) EffectWindowRainMngr;
    if (m == nullptr) return nullptr;
    m->resource = new (std::nothrow) EffectWindowRainResource;
    if (m->resource == nullptr || !m->resource->Create()) {
        delete m;
        return nullptr;
    }
    // Set after the textures exist, so Existing() does not hand out a manager without them.
    SetInstance(m);
    if (RegisterEffectUpdater(m, kWindowRainUpdateKind) == 0) {
        delete m;  // clears the instance
        return nullptr;
    }
    return m;
}

// Joins the placed group alone; the mesh group is joined when the first mesh surface is added.
int32_t EffectWindowRainMngr::Setup() {
    MoveEffectUpdaterToGroup(this, kWindowRainPlacedGroup, &placedGroupLink);
    return 1;
}

// With both lists empty it returns 0 before touching the clock, so the scroll stands still while
// there are no panes.
int32_t EffectWindowRainMngr::IsActive() {
    if (placed.empty() && meshes.empty()) return 0;
    if (resource != nullptr) resource->AdvanceTime();
    if (g_pRenderTarget != nullptr) g_pRenderTarget->m_refractionCopy = 1;
    return 1;
}

void EffectWindowRainMngr::RunPass(int32_t group) {
    if (group == kWindowRainPlacedGroup)
        DrawPlacedList();
    else
        DrawMeshList();
}

void EffectWindowRainMngr::AddPlacedSurface(EffectWindowRain* surface) {
    if (surface == nullptr) return;
    // Appended: the list keeps the order the surfaces were made in.
    otl::link<EffectWindowRain>* last = &placed;
    while (last->next_link() != nullptr) last = last->next_link();
    surface->link.insert_after(*last);
}

void EffectWindowRainMngr::AddMeshSurface(EffectWindowRainEx* surface) {
    if (surface == nullptr) return;
    otl::link<EffectWindowRain>* last = &meshes;
    while (last->next_link() != nullptr) last = last->next_link();
    surface->link.insert_after(*last);
    // The link shows whether the mesh group has been joined already, so later surfaces do not join
    // it again.
    if (!meshGroupLink.is_linked()) MoveEffectUpdaterToGroup(this, kWindowRainMeshGroup, &meshGroupLink);
}

// Visibility is settled for the whole list first, so that a list with no pane in view costs no
// target copy or noise passes.
void EffectWindowRainMngr::DrawList(otl::link<EffectWindowRain>& list, bool meshList) {
    const float (*view)[4] = window_rain::CurrentView();
    bool any = false;
    for (EffectWindowRain* s = list.next_owner(); s != nullptr; s = s->link.next_owner()) {
        s->UpdateVisibility(view);
        any = any || s->visible != 0;
    }
    if (!any || resource == nullptr) return;
    ++drawnPasses;
    // The mesh list takes a fresh copy of the scene here; the placed list draws with what
    // kTargetWorkL already holds.
    if (meshList) CRenderTarget::Copy(window_rain::kTargetMain, window_rain::kTargetWorkL, 1, 0);
    WindowRainParams params;
    GetWindowRainParams(&params);
    // The two noise passes select their own targets, so the current one is remembered and selected
    // again before the panes are drawn.
    const int32_t current = CRenderTarget::GetCurrent();
    resource->DrawNoise(resource->time);
    resource->DrawDistortion(params);
    CRenderTarget::Select(current);
    resource->SetSurfaceState(params);
    for (EffectWindowRain* s = list.next_owner(); s != nullptr; s = s->link.next_owner())
        if (s->visible != 0) s->Draw();
}

// ---- players

bool EffectWindowRainEventPlayer::Begin(const EffectEventParams& p) {
    // Eight floats after the element's first word, then the ninth.
    const EffectCmnData* e = p.element;
    // Starting from the defaults means that a short element overrides just the leading values.
    params = WindowRainParams{};
    if (e != nullptr && e->kind != nullptr) {
        // Sizes are in bytes, and the first 4 are skipped: kindSize 20 gives 4 floats, and 40 or
        // more gives all 9. The check against 4 keeps the unsigned subtraction from wrapping.
        const uint32_t available = e->kindSize > 4 ? (e->kindSize - 4) / 4 : 0;
        const uint32_t n = available < 9 ? available : 9;
        std::memcpy(params.p, e->kind + 4, n * 4);
    }
    // Pushed after the values are filled in, so from here on these parameters apply to all window
    // surfaces and not to one pane.
    PushWindowRainParams(this);
    return true;
}

bool EffectWindowRainMeshEventPlayer::Begin(const EffectEventParams& p) {
    const auto* model = static_cast<const vqd::cgs_model*>(p.ownerModel);
    if (model == nullptr) return false;
    float wave = 1.0f;
    const EffectCmnData* e = p.element;
    // Twelve bytes cover a first word that is not read, the flag at 4 and the factor at 8. A
    // shorter element or a zero flag leaves the factor at 1.
    if (e != nullptr && e->kind != nullptr && e->kindSize >= 12) {
        uint32_t flag = 0;
        std::memcpy(&flag, e->kind + 4, 4);
        if (flag != 0) std::memcpy(&wave, e->kind + 8, 4);
    }
    float world[4][4];
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Multiplying the identity by the top of the matrix stack yields the current world matrix, so
    // the right matrix must be on the stack when this runs.
    vqd::gs_mul_matrix_stack_top(identity, &world[0][0]);
    surface = EffectWindowRainEx::Create(model, world, wave, p.ownerNodeCount,
                                         reinterpret_cast<const float(*)[16]>(p.ownerPose));
    return surface != nullptr;
}

// Keeps the pane on its moving owner by refreshing the world matrix and the bones; the model and
// the wave factor stay as Begin set them.
void EffectWindowRainMeshEventPlayer::Update(const EffectEventParams& p) {
    if (surface == nullptr) return;
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vqd::gs_mul_matrix_stack_top(identity, &surface->m_matrix[0][0]);
    surface->SetPalette(p.ownerNodeCount, reinterpret_cast<const float(*)[16]>(p.ownerPose));
}

void EffectWindowRainMeshEventPlayer::End() {
    delete surface;  // its link leaves the mesh list with it
    // Cleared so that a later Update returns early and a second End deletes nothing.
    surface = nullptr;
}
