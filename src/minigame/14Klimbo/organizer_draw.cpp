// The booth in the scene passes: the bodies' meshes at their render matrices, the fixed meshes of the
// cabinet, the claws' cables and rails, the buttons, the prize-set decorations and windows, the button
// prompts and the quit fade; and, each frame before drawing, the view hand-back and the render matrices.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gs/gs_draw_state.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "engine/model/material_state.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/mesh_attribute.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/action_root.h"
#include "src/camera/camera_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/hact/hact_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/14Klimbo/bux/bux_blueprint.h"
#include "src/minigame/14Klimbo/bux/bux_mesh.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"
#include "src/minigame/14Klimbo/crane_player.h"
#include "src/minigame/14Klimbo/organizer.h"
#include "src/minigame/14Klimbo/render_element.h"
#include "src/render_target/render_target.h"
#include "src/scene/shadow_map.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_mesh_render.h"

namespace mg_ufo {

namespace {

constexpr float kOpaqueFrom = 0.9999847f;
// The stand-alone booth holds the player fighter's capped setting at this at most.
constexpr float kStandAloneSettingCap = 0.9f;
constexpr uint32_t kDrawMain = 1;
constexpr uint32_t kDrawCaster = 2;
constexpr uint32_t kDrawReceiver = 4;
constexpr int32_t kShellOutside = 35;
constexpr int32_t kShellPlaying = 36;
constexpr int32_t kButtonMeshes[2] = {37, 38};
constexpr int32_t kCableMeshes[3] = {39, 40, 41};
constexpr int32_t kTopBlockMesh = 42;
constexpr int32_t kCarriageRailMesh = 43;
constexpr int32_t kGantryRailMesh = 44;
constexpr int32_t kExtrasPass = 18;
constexpr int32_t kQuitFadePass = 22;
constexpr float kPi = 3.14159265358979f;
// Each prize set's decoration meshes: first mesh and count.
constexpr int32_t kDecorationFirst[7] = {47, 51, 54, 60, 65, 73, 75};
constexpr int32_t kDecorationCount[7] = {4, 3, 6, 5, 8, 2, 3};
const bux::vec4 kDrawOrigin[2] = {{0, 0, 0, 0}, {0.8198f, 0, 0, 0}};
constexpr float kButtonX[2][2] = {{-0.48397f, -0.39761f}, {0.47917f, 0.39242f}};
constexpr uint32_t kMaxNodes = 256;

// The booth's metal parts (claw bodies, cables, top block, rails) are drawn in one grey.
constexpr uint32_t kMetalColour = 0x80C0C0C0u;
constexpr int32_t kMetalMeshes[8] = {28, 29, 39, 40, 41, 42, 43, 44};
// A lamp part is one whose material colour is at least three quarters opaque.
constexpr uint32_t kLampAlphaFrom = 192;  // 0.75 x 255, rounded up to a byte
constexpr uint32_t kLampOn[2] = {0x0000FFu, 0xFF0000FFu};
constexpr uint32_t kLampOff[2] = {0x808080u, 0xC8808080u};

uint32_t ColourWord(const vqd::mesh_attribute* a, int32_t n) {
    uint32_t w;
    std::memcpy(&w, a->block + 4 * n, sizeof w);
    return w;
}

// Gives a part of the model new first (and, with words 2, second) colour words. Parts with equal material
// blocks share one attribute, so the part takes the attribute of its changed block and lets its old one go;
// a part already showing the words is left as it is.
void SetPartColours(vqd::cgs_model* model, vqd::cgs_model_part& part, const uint32_t* words, int32_t count) {
    vqd::mesh_attribute* old = part.attribute;
    if (old == nullptr) return;
    bool same = true;
    for (int32_t n = 0; n < count; ++n) same = same && ColourWord(old, n) == words[n];
    if (same) return;
    uint8_t block[vqd::kMaterialBlockBytes];
    std::memcpy(block, old->block, sizeof block);
    std::memcpy(block, words, sizeof(uint32_t) * size_t(count));
    vqd::mesh_attribute* changed = vqd::mesh_attribute_acquire(block, model->flags);
    if (changed == nullptr) return;  // the part keeps its colours
    part.attribute = changed;
    vqd::mesh_attribute_release(old);
}

vqd::cgs_model* ModelOf(mesh* m) {
    CMesh* model = m != nullptr ? m->GetMesh() : nullptr;
    return model != nullptr ? model->model : nullptr;
}

void SetMeshColour(mesh* m, uint32_t colour) {
    vqd::cgs_model* model = ModelOf(m);
    if (model == nullptr || model->parts == nullptr) return;
    for (uint32_t i = 0; i < model->part_count; ++i) SetPartColours(model, model->parts[i], &colour, 1);
}

bool HeatActive() {
    const CActionHActManager* h = GetHActManager();
    return h != nullptr && h->IsActive();
}

bool StageHidesBooth() {
    CActionBase* stage = GetActionById(kStageActionId);
    return stage != nullptr && (stage->TestFlag3() & 8u) != 0;
}

bux::mat44 Translate(const bux::vec4& t) {
    bux::mat44 m = bux::mat_identity();
    m.r[3] = bux::vec4{t.x, t.y, t.z, 1.0f};
    return m;
}

// Draws the model's materials of the pass mask with its node tree posed under the world matrix: each node
// at the world matrix times its own rest transform and its parents'.
void DrawModel(CMesh* m, uint32_t passMask, const bux::mat44& world, int32_t* draws) {
    if (m == nullptr || m->model == nullptr) return;
    ++*draws;
    // The booth draws on the main thread only; a thread-local block this size would be carried by every
    // thread the program starts, small service threads included.
    static float nodes[kMaxNodes][16];
    const uint32_t count = m->model->nodes != nullptr ? std::min<uint32_t>(m->model->node_count, kMaxNodes) : 0;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack != nullptr && stack->push()) {
        stack->load(&world.r[0].x);
        vqd::gs_model_calc_node_world_range(m->model, 0, count, nodes);
        stack->pop();
    } else {
        // No room on the thread's stack to walk the tree: the nodes are drawn at the world matrix itself.
        for (uint32_t i = 0; i < count; ++i) std::memcpy(nodes[i], &world, sizeof nodes[i]);
    }
    const float(*palette)[16] = vqd::gs_model_calc_node_matrices(m->model, nullptr, nodes);
    m->Draw(passMask, 0, 0, palette, 0, m->MaterialCount());
}

// The same draw writing depth only: the colour write mask (the high four bits of the blend state's first
// byte) is cleared for it and put back after, so the body's translucent draws that follow sort against it.
void DrawModelDepthOnly(CMesh* m, uint32_t passMask, const bux::mat44& world, int32_t* draws) {
    const vqd::gs_depth_only_scope depthOnly;
    DrawModel(m, passMask, world, draws);
}

int32_t ReceiverBit(uint32_t drawFlags) { return (drawFlags & kDrawReceiver) != 0 ? 1 : 0; }

// Before a lit draw the shadow map's receiver shaders are chosen again when the thread's variant changed;
// the receiver variant is the draw's own receiver bit, so a mesh that takes no shadow is lit without it.
void RefreshShadowState(uint32_t drawFlags) {
    if (CShadowMap::SetVariant(ReceiverBit(drawFlags), 0)) CShadowMap::ApplyState();
}

void AddCasterSphere(const bux::vec4& centre, float radius) {
    const float sphere[4] = {centre.x, centre.y, centre.z, radius};
    const float half[4] = {radius, radius, radius, radius};
    CShadowMap::AddCasterBounds(sphere, half, 1);
}

}  // namespace

// ---- per pass

void organizer::DrawMeshPass(int32_t pass, mesh* m, uint32_t drawFlags, const bux::mat44& world) {
    CMesh* model = m != nullptr ? m->GetMesh() : nullptr;
    if (model == nullptr || model->model == nullptr) return;
    const bool main = (drawFlags & kDrawMain) != 0;
    const bool caster = (drawFlags & kDrawCaster) != 0;
    switch (pass) {
    case 1:
        if (caster) {
            // The model's bounding sphere, moved by the world matrix, joins the shadow casters.
            const float* b = model->model->bounds[0];
            const bux::vec4 c = bux::apply(world, bux::vec4{b[0], b[1], b[2], 0}) + bux::xyz(world.r[3]);
            AddCasterSphere(c, b[3]);
        }
        break;
    case 3:
        if (caster) {
            DrawModel(model, 17, world, &meshDraws);
            DrawModel(model, 34, world, &meshDraws);
        }
        break;
    case 4:
        if (main)
            for (uint32_t mask : {1u, 16u}) {
                RefreshShadowState(drawFlags);
                DrawModel(model, mask, world, &meshDraws);
            }
        break;
    case 10:
        if (main) {
            const StageShadowReceiveScope receive(ReceiverBit(drawFlags));
            DrawModel(model, 17, world, &meshDraws);
        }
        break;
    case 12:
        if (main) {
            const StageShadowReceiveScope receive(ReceiverBit(drawFlags));
            for (uint32_t mask : {34u, 68u, 136u}) DrawModel(model, mask, world, &meshDraws);
        }
        break;
    case 13: {
        const StageShadowReceiveScope receive(ReceiverBit(drawFlags));
        for (uint32_t mask : {256u, 4096u, 8704u}) DrawModel(model, mask, world, &meshDraws);
        break;
    }
    default: break;
    }
}

void organizer::DrawSceneBody(int32_t pass, bux::node* body, uint32_t drawFlags) {
    mesh* m = BodyMesh(body);
    CMesh* model = m != nullptr ? m->GetMesh() : nullptr;
    if (model == nullptr || model->model == nullptr) return;
    const bool opaque = body->user_value >= kOpaqueFrom;
    const bool main = (drawFlags & kDrawMain) != 0;
    const bool caster = (drawFlags & kDrawCaster) != 0;
    const bux::mat44& world = body->draw_matrix;
    switch (pass) {
    case 1:
        if (caster && opaque) {
            const bux::mesh* shape = body->blueprint != nullptr ? body->blueprint->mesh : nullptr;
            const float r = shape != nullptr ? bux::length3(shape->bounds_size) : 0.0f;
            AddCasterSphere(bux::xyz(BodyPlacement(body).r[3]), r);
        }
        break;
    case 3:
        if (caster && opaque) {
            DrawModel(model, 17, world, &meshDraws);
            DrawModel(model, 34, world, &meshDraws);
        }
        break;
    case 4:
    case 5:
        if (main && opaque) {
            // Pass 5 draws as pass 4 with its own two layers.
            const uint32_t masks[2] = {pass == 4 ? 1u : 2u, pass == 4 ? 16u : 32u};
            for (uint32_t mask : masks) {
                RefreshShadowState(drawFlags);
                DrawModel(model, mask, world, &meshDraws);
            }
        }
        break;
    case 10:
        if (main && opaque) {
            const StageShadowReceiveScope receive(ReceiverBit(drawFlags));
            DrawModel(model, 17, world, &meshDraws);
        }
        break;
    case 12:
        if (main) {
            // A fading body writes its depth first, then is drawn at its fade level.
            if (!opaque) DrawModelDepthOnly(model, 17, world, &meshDraws);
            float& alpha = vqd::gs_render_state().colour[3];
            alpha = std::clamp(body->user_value, 0.0f, 1.0f);
            {
                const StageShadowReceiveScope receive(ReceiverBit(drawFlags));
                for (uint32_t mask : {34u, 68u, 136u}) DrawModel(model, mask, world, &meshDraws);
            }
            alpha = 1.0f;
        }
        break;
    case 13:
        if (opaque) {
            // Every body takes the booth's shadows in the glare pass, whatever its own flags say.
            const StageShadowReceiveScope receive(1);
            for (uint32_t mask : {256u, 4096u, 8704u}) DrawModel(model, mask, world, &meshDraws);
        }
        break;
    default: break;
    }
}

void organizer::DrawMeshAt(int32_t pass, mesh* m, uint32_t drawFlags, const bux::vec4& t, const bux::vec4& q,
                           const bux::vec4& scale) {
    if (m == nullptr) return;
    bux::mat44 s = bux::mat_identity();
    s.r[0].x = scale.x;
    s.r[1].y = scale.y;
    s.r[2].z = scale.z;
    const bux::mat44 world =
        bux::multiply(bux::multiply(bux::multiply(s, bux::rotation_rows(q)), Translate(t)), scene.transform);
    DrawMeshPass(pass, m, drawFlags, world);
}

void organizer::DrawMeshAtWorld(int32_t pass, mesh* m, uint32_t drawFlags, const bux::vec4& t, const bux::vec4& q) {
    if (m == nullptr) return;
    DrawMeshPass(pass, m, drawFlags, bux::multiply(bux::rotation_rows(q), Translate(t)));
}

void organizer::DrawPrizeSetMeshes(int32_t pass, int32_t set, int32_t first, int32_t end, uint32_t drawFlags,
                                   const bux::vec4& t) {
    // A prize set outside the seven has no decorations: nothing past the tables is read.
    if (set < 0 || set > 6 || HeatActive()) return;
    end = std::min(end, kDecorationCount[set]);
    for (int32_t i = std::max(first, 0); i < end; ++i)
        DrawMeshAt(pass, meshes[kDecorationFirst[set] + i], drawFlags, t, bux::quat_identity(), bux::vec4{1, 1, 1, 1});
}

void organizer::SetMeshLamp(mesh* m, bool on) {
    vqd::cgs_model* model = ModelOf(m);
    if (model == nullptr || model->parts == nullptr) return;
    const uint32_t* lamp = on ? kLampOn : kLampOff;
    for (uint32_t i = 0; i < model->part_count; ++i) {
        vqd::cgs_model_part& part = model->parts[i];
        if (part.attribute == nullptr) continue;
        const uint32_t first = ColourWord(part.attribute, 0);
        if ((first >> 24) < kLampAlphaFrom) continue;  // not a lamp
        const uint32_t words[2] = {(first & 0xFF000000u) | lamp[0], lamp[1]};
        SetPartColours(model, part, words, 2);
    }
}

organizer::claw_rig organizer::ClawRig(int32_t i) const {
    const object_catcher& c = claws[i];
    const bux::vec4 base{0.02357f, -1.7f, -0.34117f, 0};
    const bux::vec4 topOffset{0.02357f, -1.5f, -0.34117f, 0};
    bux::vec4 v = c.carriage != nullptr && c.anchors[0] != nullptr ? c.carriage->position + base
                                                                   : bux::vec4{0.02357f, 0, -0.34117f, 0};
    const bux::vec4 a = c.hub != nullptr && c.carriageHinge != nullptr
                            ? c.hub->position + bux::quat_rotate(c.hub->orientation, bux::vec4{0, 0.06f, 0, 0}) +
                                  topOffset
                            : topOffset;
    const float d = std::clamp(-3.0f * v.y, 0.0f, 1.0f);
    const ClawState s = c.GetState();
    if (s == ClawState::Open || s == ClawState::Lower || s == ClawState::Close || s == ClawState::Raise) {
        const float k = std::max(0.2f, d);
        v.x += (a.x - v.x) * k;
        v.z += (a.z - v.z) * k;
    }
    const float e = std::max(0.4f, d);
    claw_rig rig{};
    const bux::vec4 top = a + bux::vec4{0, 0.7f, 0, 0};
    static constexpr float kHeights[3] = {0.19f, 0.39f, 0.59f};
    static constexpr float kShares[3] = {0.333f, 0.666f, 1.0f};
    static constexpr float kLowest[3] = {0.06f, 0.08f, 0.1f};
    for (int k = 0; k < 3; ++k) {
        const bux::vec4 from = v + bux::vec4{0, kHeights[k], 0, 0};
        const float w = e * kShares[k];
        rig.segment[k] = bux::vec4{from.x + (top.x - from.x) * w, std::max(from.y, kLowest[k]),
                                   from.z + (top.z - from.z) * w, 0};
    }
    rig.top = top;
    rig.carriageRail = bux::vec4{v.x, 0, v.z, 0};
    rig.gantryRail = bux::vec4{v.x, 0, 0, 0};
    return rig;
}

void organizer::DrawBooth(int32_t pass) {
    if ((flags & kUfoMeshesLoaded) == 0 || StageHidesBooth()) return;
    for (int32_t i : kMetalMeshes) SetMeshColour(meshes[i], kMetalColour);
    const bool playing = phase >= kPhaseAtMachine && phase <= kPhaseWin;
    DrawMeshAtWorld(pass, meshes[playing ? kShellPlaying : kShellOutside], 1, bux::vec4{0, 0.003f, 0, 0},
                    bux::quat_identity());
    const uint32_t clawFlags = playing ? 7u : 5u;
    const bux::vec4 unit{1, 1, 1, 1};
    for (int32_t m = 0; m < 2; ++m)
        for (int32_t b = 0; b < 2; ++b) {
            const bool played = m == machine;
            SetMeshLamp(meshes[kButtonMeshes[b]], played && lampOn[b] != 0);
            const float press = played ? (0.5f - 0.5f * std::cos(kPi * lampLevel[b])) * 0.0065f : 0.0f;
            DrawMeshAt(pass, meshes[kButtonMeshes[b]], 5, bux::vec4{kButtonX[m][b], 0.67973f - press, 0.6628f, 0},
                       bux::quat_identity(), unit);
        }
    for (int32_t i = 0; i < 2; ++i) {
        if (HeatActive()) break;
        const claw_rig rig = ClawRig(i);
        for (int k = 0; k < 3; ++k)
            DrawMeshAt(pass, meshes[kCableMeshes[k]], clawFlags, rig.segment[k], bux::quat_identity(), unit);
        DrawMeshAt(pass, meshes[kTopBlockMesh], clawFlags, rig.top, bux::quat_identity(), unit);
        DrawMeshAt(pass, meshes[kCarriageRailMesh], 5, rig.carriageRail, bux::quat_identity(), unit);
        DrawMeshAt(pass, meshes[kGantryRailMesh], 5, rig.gantryRail, bux::quat_identity(), unit);
    }
    for (int32_t i : {45, 78, 79}) DrawMeshAt(pass, meshes[i], 5, bux::zero4(), bux::quat_identity(), unit);
    for (int32_t m = 0; m < 2; ++m) DrawPrizeSetMeshes(pass, prizeSet[m], 0, 1, 5, kDrawOrigin[m]);
    if (pass == kExtrasPass) DrawPrizeSetExtras(pass);
}

void organizer::DrawPrizeSetExtras(int32_t /*pass*/) {
    if ((flags & kUfoMeshesLoaded) == 0) return;
    constexpr int32_t kAsPass = 12;
    for (int32_t m = 0; m < 2; ++m)
        DrawPrizeSetMeshes(kAsPass, prizeSet[m], 1, 8, 5, kDrawOrigin[m]);
    DrawMeshAt(kAsPass, meshes[46], 5, bux::zero4(), bux::quat_identity(), bux::vec4{1, 1, 1, 1});
    for (int32_t i : {30, 31, 32}) DrawWindowMesh(kAsPass, meshes[i]);
}

void organizer::DrawWindowMesh(int32_t pass, mesh* m) {
    if (m == nullptr) return;
    CActLightManager* lights = GetLightManager();
    float kept[4] = {}, kept2[4] = {};
    const bool relit = m->lightMode != 0 && lights != nullptr;
    if (relit) {
        lights->GetDirLightDir(1, 0, kept, kept2);
        const float* dir = LightModeDirection(m->lightMode == 2 || m->lightMode == 3 ? m->lightMode : 1);
        lights->SetDirLightDir(1, 0, dir);
    }
    const bux::mat44 world = bux::multiply(bux::multiply(bux::rotation_rows(m->rotation), Translate(m->position)), m->matrix);
    DrawMeshPass(pass, m, m->drawFlags | 1u, world);
    if (relit) lights->SetDirLightDir(1, 0, kept);
}

void organizer::DrawQuitFade() {
    if (quitFade == 0) return;
    // One black quad over the whole target, a little darker at the bottom, in screen coordinates.
    struct Vertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    const float level = std::clamp(quitFadeLevel, 0.0f, 1.0f);
    const uint32_t top = uint32_t(200.0f * level) << 24, bottom = uint32_t(230.0f * level) << 24;
    const float w = CRenderTarget::GetCurrentWidth(), h = CRenderTarget::GetCurrentHeight();
    const Vertex quad[4] = {{0, 0, 0, top, 0, 0}, {0, h, 0, bottom, 0, 1}, {w, h, 0, bottom, 1, 1}, {w, 0, 0, top, 1, 0}};
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vqd::gs_set_world_matrix(kIdentity);
    vqd::gs_set_view_matrix(kIdentity);
    vqd::gs_set_projection_matrix(kIdentity);
    vqd::gs_set_blend_mode(3);
    vqd::gs_set_texture_unit(0, -1);
    auto* out = static_cast<Vertex*>(vqd::gs_begin_quads(4, sizeof(Vertex)));
    if (out == nullptr) return;
    std::memcpy(out, quad, sizeof quad);
    vqd::gs_end_quads();
}

void organizer::DrawButtonPrompts() {
    struct Prompt {
        int32_t element;
        uint32_t node;
        const char* text;
    };
    static constexpr Prompt kPrompts[] = {
        {2, 0x30006, "<Action:Button_Cross,Klimbo>"},  {3, 0x20006, "<Action:Button_Cross,Klimbo>"},
        {4, 0x40006, "<Action:Button_Cross,Klimbo>"},  {5, 0x50004, "<Action:Button_Square,Klimbo>"},
        {6, 0x60004, "<Action:Button_Circle,Klimbo>"}, {7, 0x70004, "<Action:Button_Cross,Klimbo>"},
    };
    CFont* font = g_pFont;
    if (font == nullptr) return;
    for (const Prompt& p : kPrompts) {
        ufo2d_element* e = hudElements[p.element];
        if (e == nullptr || !e->IsVisible()) continue;
        CSEObj* o = e->GetLayoutObject();
        o->SetupFontFromNode(p.node, 0);
        const float w = font->GetTextWidth(p.text);
        const float h = float(font->GetTextHeight(p.text));
        // A glyph wider than tall is drawn a tenth of the difference to the left.
        if (w > h) font->m_x += int32_t((w - h) / -10.0f);
        font->Printf("%s", p.text);
    }
}

void organizer::OnDraw(int32_t pass) {
    DrawBooth(pass);
    DrawButtonPrompts();
    if (pass == kQuitFadePass) DrawQuitFade();
}

// ---- before drawing

void organizer::OnUpdate() {
    if (QuitRequested()) {
        flags |= kUfoQuitOverride;
        cameraOverrideFrames = 1;
    }
    CActionCameraManager* cm = g_pActionCameraManager;
    CCameraBase* g = cm != nullptr && cam.returnId != 0 ? cm->FindCamera(cam.returnId) : nullptr;
    camera_object* b = cam.object;
    const bool blending = blendLeft >= 1 && blendFrames >= 1;
    if (g != nullptr && b != nullptr) {
        if (!blending) {
            for (int i = 0; i < 3; ++i) {
                (&savedEye.x)[i] = b->GetEye()[i];
                (&savedLookAt.x)[i] = b->GetTarget()[i];
            }
            savedFov = b->GetFov();
        } else {
            // The returning camera is stepped here while the booth camera still holds the view.
            g->m_requestFlag = 1;
            g->Update();
            --blendLeft;
            const float w = 0.5f - 0.5f * std::cos(kPi * float(blendLeft) / float(blendFrames));
            float e[4] = {}, t[4] = {};
            for (int i = 0; i < 3; ++i) {
                e[i] = g->GetEye()[i] + ((&savedEye.x)[i] - g->GetEye()[i]) * w;
                t[i] = g->GetTarget()[i] + ((&savedLookAt.x)[i] - g->GetTarget()[i]) * w;
            }
            b->SetEye(e);
            b->SetTarget(t);
            b->SetFov(g->GetFov() + (savedFov - g->GetFov()) * w);
        }
        if ((flags & kUfoQuitOverride) != 0) {
            if (cameraOverrideFrames > 0) {
                cm->SetCurrentCamera(cam.returnId, 1);
                cm->PublishCurrentMatrices();
                g->UpdateView();
                cm->PublishCurrentMatrices();
                --cameraOverrideFrames;
            } else {
                flags &= ~kUfoQuitOverride;
            }
        }
    }
    const bool stillBlending = blendLeft >= 1 && blendFrames >= 1;
    if ((phase < kPhaseEntering || phase > kPhaseWin) && (flags & kUfoCameraTaken) != 0 && !stillBlending &&
        cm != nullptr && b != nullptr && cm->GetCurrentCamera() == b && cam.returnId != 0)
        cm->RequestSwitch(cam.returnId, 1, 0);
    if ((flags & kUfoStandAlone) != 0) CranePlayer().CapSetting(kStandAloneSettingCap);
    if ((flags & kUfoLoaded) != 0) UpdateRenderMatrices();
    UpdateMachineVisible();
}

}  // namespace mg_ufo
