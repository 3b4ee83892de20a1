// The model track: a model resource's mesh posed by its clips and drawn by material groups in the scene
// passes, with its elements riding the model's nodes.
#include <cmath>
#include <new>
#include <optional>

#include "engine/base/heap.h"
#include "engine/gs/constant_groups.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_prepare.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_ctrl.h"
#include "engine/model/motion_object.h"
#include "engine/model/motion_resource.h"
#include "src/action/action_event.h"
#include "src/auth_play_tracks.h"
#include "src/auth_res_base.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/scene/culling.h"
#include "src/scene/shadow_map.h"
#include "src/scene/water.h"
#include "src/stage/stage_mesh_render.h"

namespace {
namespace auth_play_gmd {

// Binds a node record to a mesh and a list of clips, lets one clip pose the node matrices per
// update, and serves the scene passes from those matrices. Setup must come first; BindResources
// repeats the binding when resources change. Update clears the requests in parentObject, poses the
// nodes, then runs the elements, which write new requests there for sorting, shadow choice and
// drawing to read. The clip set-up pass of Draw turns node matrices into skinning matrices and
// picks the shadow layer, so it has to run before the passes that draw with them.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Byte offsets into the node record, read with AuthWord in Setup.
constexpr uint32_t kShadowWordField = 32;
constexpr uint32_t kLightingWordField = 36;
constexpr uint32_t kRippleWordField = 52;
constexpr float kFixedDepth = 0.001f;

// Material groups of the mesh passes.
constexpr uint32_t kGroupOpaque = 0x11;
// 0x11 and 0xEE share no bit and together fill the low byte, so a group below 0x100 is drawn in
// exactly one of the opaque and sort passes.
constexpr uint32_t kGroupTranslucent = 0xEE;
constexpr uint32_t kGroupGlare = 0xFF00;

// The rotation of the matrix rows as a unit quaternion (x, y, z, w).
void QuatOfMatrix(const float* m, float* q) {
    // The branches pick the largest quaternion component to divide by, which keeps s well away
    // from zero. The identity has trace 3, so s = sqrt(4) * 2 = 4 and q = (0, 0, 0, 1).
    const float trace = m[0] + m[5] + m[10];
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q[3] = 0.25f * s, q[0] = (m[6] - m[9]) / s, q[1] = (m[8] - m[2]) / s, q[2] = (m[1] - m[4]) / s;
    } else if (m[0] > m[5] && m[0] > m[10]) {
        // A half turn about x has diagonal 1, -1, -1 and trace -1, so it lands here: s = sqrt(4) *
        // 2 = 4, q[0] = 1 and q[3] = 0.
        const float s = std::sqrt(1.0f + m[0] - m[5] - m[10]) * 2.0f;
        q[3] = (m[6] - m[9]) / s, q[0] = 0.25f * s, q[1] = (m[4] + m[1]) / s, q[2] = (m[8] + m[2]) / s;
    } else if (m[5] > m[10]) {
        const float s = std::sqrt(1.0f + m[5] - m[0] - m[10]) * 2.0f;
        q[3] = (m[8] - m[2]) / s, q[0] = (m[4] + m[1]) / s, q[1] = 0.25f * s, q[2] = (m[9] + m[6]) / s;
    } else {
        const float s = std::sqrt(1.0f + m[10] - m[0] - m[5]) * 2.0f;
        q[3] = (m[1] - m[4]) / s, q[0] = (m[8] + m[2]) / s, q[1] = (m[9] + m[6]) / s, q[2] = 0.25f * s;
    }
    // A scaled matrix gives a quaternion whose length is not one, so the length is divided out; a
    // zero length is left alone rather than divided by.
    const float n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (n > 0.0f)
        for (int i = 0; i < 4; ++i) q[i] /= n;
}

// Row-vector transform with an implied w of 1, so the translation in m[12] to m[14] is added in
// full. out must not overlap p, because p is read again after out[0] is written.
void TransformPoint(const float* p, const float* m, float* out) {
    for (int c = 0; c < 3; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

bool IsSkinned(const vqd::cgs_model* m) { return m->bone_remap != nullptr && m->bone_remap_count > 0; }

// A node matrix of the volume, or the identity when its node lies outside the buffer.
const float* VolumeMatrix(const vqd::cgs_model_volume& v, const float (*nodes)[16], uint32_t count) {
    // With a count of 0 every node index falls outside, so nodes is not read and may be null.
    return v.node < count ? nodes[v.node] : kIdentity;
}

}  // namespace auth_play_gmd
}  // namespace

// Row 0 of out is the transformed centre with its w kept, row 1 is the second bounds row
// unchanged, and row 2 is the rotation as a quaternion. Scale in the matrix therefore does not
// reach row 1.
float (*TransformPointAndAxis(float (*out)[4], const float (*bounds)[4], const float* matrix))[4] {
    float centre[3];
    auth_play_gmd::TransformPoint(bounds[0], matrix, centre);
    // Everything needed from bounds is copied before out is written, so out and bounds may be the
    // same array. The matrix is read once more at the end and must not overlap out.
    const float w = bounds[0][3], second[4] = {bounds[1][0], bounds[1][1], bounds[1][2], bounds[1][3]};
    out[0][0] = centre[0], out[0][1] = centre[1], out[0][2] = centre[2], out[0][3] = w;
    std::memcpy(out[1], second, sizeof second);
    auth_play_gmd::QuatOfMatrix(matrix, out[2]);
    return out;
}

int32_t AuthChooseCasterLayer(const float* centre, const float* matrix) {
    // The fourth float of a bounds centre holds an extent, not a w, so the point is rebuilt with w
    // = 1.
    const float point[4] = {centre[0], centre[1], centre[2], 1.0f};
    return CShadowMap::ClassifyScreenSize(point, matrix) == 1 ? 1 : 2;
}

float AuthViewDepth(const float* p) {
    const vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return p[2];
    const float* v = c->transform.view.m[0];
    // The dot product with the third column of the view matrix gives the view-space z. Without a
    // render context the world z above stands in for it.
    return p[0] * v[2] + p[1] * v[6] + p[2] * v[10] + v[14];
}

void CAuthEffectParentGmd::RequestDrawFlag(uint16_t n) {
    // Numbers from 32 up are dropped, since shifting a 32-bit one that far is undefined.
    if (n < 32) drawFlags |= 1u << n;
    // Request 9 also reaches the other model tracks through this global, which ChooseShadowLayer
    // reads. Clear resets the bit in drawFlags but leaves the global set.
    if (n == 9) AuthExclusiveShadowFlag = 1;
}

// Update calls this before the elements run, so a request lasts until the next update unless it is
// made again. nodeId is kept, because Setup fills it just once.
void CAuthEffectParentGmd::Clear() {
    bias = 0.0f;
    drawFlags = 0;
    hidden = 0;
    shaderVector[0] = shaderVector[1] = 0.0f;
    shaderVector[2] = shaderVector[3] = 1.0f;
}

CAuthPlayGmd::~CAuthPlayGmd() {
    CAuthPlayGmd::Release();
    effects.Clear();
}

void CAuthPlayGmd::BindModel() {
    const CActionEvent* event = GetActionEvent();
    CAuthResBase* r = event != nullptr && node != nullptr ? event->FindResource(node + kAuthNodeIdField) : nullptr;
    // This returns before anything is changed, so an existing binding stays in place when the
    // lookup fails.
    if (r == nullptr || r->GetKind() != kAuthResModel) return;
    CMesh* mesh = static_cast<CAuthResGmd*>(r)->GetMesh();
    // A commit of a later pack replaces the file (and deletes the old mesh after the next commit): the
    // track follows the resource's current mesh so it never draws one that is gone.
    if (mesh == model) return;
    // The bindings were created on the old model, so they go before it is replaced. BindClip has
    // to run again afterwards for motions to play.
    for (GmdClip* c = clips; c != nullptr; c = c->next) FreeClipBinding(c);
    if (skinning != nullptr) vqd::heap_free(skinning);
    if (nodeMatrices != nullptr) vqd::heap_free(nodeMatrices);
    skinning = nodeMatrices = nullptr;
    placement = nullptr;
    placementCount = nodeCount = 0;
    model = nullptr;
    if (mesh == nullptr || mesh->model == nullptr || mesh->model->node_count == 0) return;
    const uint32_t count = mesh->model->node_count;
    auto* a = static_cast<float(*)[16]>(vqd::heap_alloc_tagged(64 * count, "src/auth_play_gmd", __LINE__));
    auto* b = static_cast<float(*)[16]>(vqd::heap_alloc_tagged(64 * count, "src/auth_play_gmd", __LINE__));
    // Both arrays or neither: on a failed allocation model stays null, and the other methods take
    // that as nothing to draw.
    if (a == nullptr || b == nullptr) {
        if (a != nullptr) vqd::heap_free(a);
        if (b != nullptr) vqd::heap_free(b);
        return;
    }
    // Identity matrices give defined values to any reader that comes before the first pose.
    for (uint32_t i = 0; i < count; ++i) std::memcpy(a[i], auth_play_gmd::kIdentity, 64), std::memcpy(b[i], a[i], 64);
    // model is set after both allocations succeed, so a non-null model means both arrays exist
    // with nodeCount entries.
    model = mesh;
    nodeCount = count;
    skinning = a;
    nodeMatrices = b;
    // placement is an alias of nodeMatrices, not a second allocation, so it is nulled on release
    // and not freed.
    placement = nodeMatrices;
    placementCount = nodeCount;
}

void CAuthPlayGmd::FreeClipBinding(GmdClip* c) {
    // The controller was created on the binding, so it is deleted first.
    if (c->controller != nullptr) vqd::cgs_motion_ctrl_delete(c->controller);
    if (c->binding != nullptr) vqd::cgs_motion_bind_release(c->binding);
    c->controller = nullptr;
    c->binding = nullptr;
    c->length = 0;
}

void CAuthPlayGmd::BindClip(GmdClip* c) {
    // Freeing first means that each early return below leaves the clip unbound, and Update then
    // passes over it.
    FreeClipBinding(c);
    if (model == nullptr || c->kind != kMotion) return;
    const CActionEvent* event = GetActionEvent();
    CAuthResBase* r = event != nullptr ? event->FindResource(c->clip + kAuthClipId) : nullptr;
    if (r == nullptr || r->GetKind() != kAuthResMotion) return;
    const auto* gmt = static_cast<const CAuthResGmt*>(r);
    const vqd::cgs_gmt_resource* res = gmt->GetMotionResource();
    vqd::cgs_motion* motion = res != nullptr && res->motion_count > 0 && res->motions != nullptr ? res->motions[0] : nullptr;
    if (motion == nullptr) return;
    c->binding = vqd::cgs_motion_bind_create(model->model, kBindingEntries);
    if (c->binding == nullptr) return;
    // The controller is created only after the motion was accepted (result 0), so the null test
    // below catches both failures.
    if (vqd::cgs_motion_bind_set(c->binding, 0, motion) == 0) c->controller = vqd::cgs_motion_ctrl_create(c->binding, 1);
    if (c->controller == nullptr) {
        FreeClipBinding(c);
        return;
    }
    // The layer does not loop because Update wraps the time itself before setting it.
    c->controller->set_layer(0, vqd::kMotionModeNoLoop, 0);
    c->length = motion->length;
    c->timeOffset = gmt->GetTimeOffset();
}

int32_t CAuthPlayGmd::Setup(const uint8_t* record, CAuthPlayBase* parent) {
    CAuthPlayBase::Setup(record, parent);
    // Setup may run again on a live track, so the old clips and arrays go first. node must be set
    // before BindModel, which reads the resource id from it, and BindModel must precede BindClip,
    // which needs the model.
    Release();
    node = record;
    BindModel();
    uint32_t count = 0;
    const uint8_t* clipArray = AuthClipArray(record, &count);
    // Appending through tail keeps the record's order, which matters because Update stops at the
    // first clip that settles the result.
    GmdClip** tail = &clips;
    for (uint32_t i = 0; i < count; ++i) {
        auto* c = new (std::nothrow) GmdClip();
        // Running out of memory ends the list here; the clips already linked stay usable.
        if (c == nullptr) break;
        // The clip points into the record and is read in each update, so the record must outlive
        // the track.
        c->clip = clipArray + i * kAuthClipBytes;
        c->kind = AuthWord(c->clip, kAuthClipKind);
        BindClip(c);
        *tail = c;
        tail = &c->next;
    }
    shadowWord = AuthWord(record, auth_play_gmd::kShadowWordField);
    lightingWord = AuthWord(record, auth_play_gmd::kLightingWordField);
    rippleWord = AuthWord(record, auth_play_gmd::kRippleWordField);
    AuthAddNodeElements(effects, record);
    // Node words 40-48 and 56-76 give flag bits 1-9 (word 52 is the ripple word); additive blending
    // (word 64) never receives shadows.
    constexpr uint32_t kFlagWords[] = {40, 44, 48, 56, 60, 64, 68, 72, 76};
    flags = 0;
    // Entry bit - 1 gives flag bit: a non-zero word 40 sets bit 1 (0x2), and word 64, sixth in the
    // table, sets bit 6 (0x40).
    for (uint32_t bit = 1; bit <= 9; ++bit)
        if (AuthWord(record, kFlagWords[bit - 1]) != 0) flags |= 1u << bit;
    if ((flags & kFlagAdditive) != 0) flags &= ~kFlagReceivesShadow;
    std::memcpy(parentObject.nodeId, record + kAuthNodeIdField, sizeof parentObject.nodeId);
    return 0;
}

// Every pointer is nulled after it is freed, so a second call does nothing. The elements are not
// touched; the destructor clears them separately.
void CAuthPlayGmd::Release() {
    while (clips != nullptr) {
        GmdClip* next = clips->next;
        FreeClipBinding(clips);
        delete clips;
        clips = next;
    }
    if (skinning != nullptr) vqd::heap_free(skinning);
    if (nodeMatrices != nullptr) vqd::heap_free(nodeMatrices);
    skinning = nodeMatrices = nullptr;
    placement = nullptr;
    placementCount = nodeCount = 0;
    model = nullptr;
}

void CAuthPlayGmd::BindResources() {
    BindModel();
    if (model == nullptr) return;
    // Every clip binds again: a later pack may have replaced its motion (and time offset), and the old
    // motion would otherwise keep playing from the reference this binding holds.
    for (GmdClip* c = clips; c != nullptr; c = c->next) BindClip(c);
}

void CAuthPlayGmd::GetBoneMatrix(float* out, int32_t bone) {
    // For a bone out of range out is left as it was. CAuthPlayNode::Update relies on this: it
    // passes in a copy of the stack top and keeps it when nothing is written.
    if (nodeMatrices != nullptr && bone >= 0 && uint32_t(bone) < nodeCount) std::memcpy(out, nodeMatrices[bone], 64);
}

void CAuthPlayGmd::Place(EffectListEntry& entry) {
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    if (stack == nullptr || stack->top == nullptr) return;
    // Bone -1 keeps the model's own matrix, which its player left on the stack top.
    if (entry.bone == -1) return;
    // load overwrites the stack top without a push. A bone past the node count, or a negative one
    // other than -1, gets the identity.
    if (placement != nullptr && entry.bone >= 0 && uint32_t(entry.bone) < placementCount)
        stack->load(placement[entry.bone]);
    else
        stack->load_identity();
}

uint32_t CAuthPlayGmd::Update(float t) {
    flags &= ~kFlagDrawn;
    parentObject.Clear();
    if (model == nullptr) return 0;
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    // The result is 0 while undecided, 1 for not drawn and 2 for posed. A track with no clips
    // starts at 1 and is not drawn.
    int32_t result = clips == nullptr ? 1 : 0;
    for (GmdClip* c = clips; c != nullptr && result == 0; c = c->next) {
        // A clip that does not cover t, or a motion clip without a controller, leaves the result
        // at 0, so a later clip may decide.
        if (!AuthClipHolds(c->clip, t)) continue;
        if (c->kind == kMotion && c->controller != nullptr) {
            // The clamp holds the first frame until the motion's time offset has passed.
            float local = std::fmax(0.0f, t - AuthFloat(c->clip, kAuthClipStart) - c->timeOffset);
            // A looping clip wraps its whole frames and keeps the fraction; a motion of no frames does not wrap.
            if ((AuthWord(c->clip, kAuthClipFlags) & kAuthClipLoop) != 0 && c->length > 0) {
                // With a length of 30, a local time of 65.5 splits into 65 and 0.5; 65 wraps to 5,
                // giving 5.5.
                const float whole = std::floor(local);
                local = float(std::fmod(double(whole), double(c->length))) + (local - whole);
            }
            c->controller->layers[0].time = local;
            // Evaluation works on a pushed copy, so the elements updated later still find the
            // track's own matrix on top. If the push fails, the node matrices keep their previous
            // pose.
            if (stack != nullptr && stack->push()) {
                c->controller->evaluate_to_stack(stack, &nodeMatrices[0][0], model->model);
                stack->pop();
            }
            result = 2;
        } else if (c->kind == kBasePose) {
            if (stack != nullptr && stack->push()) {
                vqd::cgs_model_walk_nodes(model->model, stack, nodeMatrices);
                stack->pop();
            }
            result = 2;
        } else if (c->kind == kHide) {
            result = 1;
        }
    }
    // This covers both a hiding clip and no deciding clip at all. The elements' running instances
    // are killed because their Update is skipped here.
    if (result != 2) {
        for (uint64_t i = 0; i < effects.count; ++i)
            if (effects.items[i].player != nullptr) effects.items[i].player->KillInstances();
        return 0;
    }
    flags |= kFlagDrawn;
    // The elements run after the pose, so they ride this update's matrices, and they fill
    // parentObject after it was cleared above.
    return uint32_t(effects.Update(t, model, &nodeMatrices[0][0], int32_t(nodeCount), &parentObject, 1)) & 1u;
}

int32_t CAuthPlayGmd::IsVisible() const {
    using namespace auth_play_gmd;
    const uint32_t mask = parentObject.drawFlags;
    // 0xA is bits 1 and 3. A caster with either bit set, and without bit 0, counts as visible even
    // outside the view, since its shadow may still fall inside it.
    if (shadowWord != 0 && (mask & 0x1u) == 0 && (mask & 0xAu) != 0) return 1;
    // The caller must have checked model and nodeMatrices, as GetSortDepth does.
    const vqd::cgs_model* m = model->model;
    // Volumes are placed by single node matrices, which does not bound a skinned mesh, so skinned
    // models skip the test.
    if (IsSkinned(m)) return 1;
    if (m->volumes == nullptr || m->volume_count == 0) return 0;
    float view[4][4];
    const vqd::render_context* c = vqd::gs_current_render_context();
    std::memcpy(view, c != nullptr ? c->transform.view.m[0] : kIdentity, sizeof view);
    for (uint32_t i = 0; i < m->volume_count; ++i) {
        const vqd::cgs_model_volume& v = m->volumes[i];
        const auto* matrix = reinterpret_cast<const float(*)[4]>(VolumeMatrix(v, nodeMatrices, nodeCount));
        // Without a culling object every volume counts as in view and the occlusion test alone
        // decides. One volume that passes both is enough.
        const bool inView = g_pCullingFOV == nullptr ||
                            g_pCullingFOV->IsOrientedBoxVisible(nullptr, v.bounds[0], v.bounds[1], matrix, view) != 0;
        if (inView && OcclusionTestModelBox(v.bounds, matrix, view) != 0) return 1;
    }
    return 0;
}

int32_t CAuthPlayGmd::GetSortDepth(float* depth) {
    // The depth is that of node 0 plus the elements' bias; a fixed depth ignores both. It is
    // written even when the result is 0.
    if (parentObject.hidden == 0 && nodeMatrices != nullptr && model != nullptr) {
        *depth = (flags & kFlagFixedDepth) != 0 ? auth_play_gmd::kFixedDepth
                                                : AuthViewDepth(&nodeMatrices[0][12]) + parentObject.bias;
        return (flags & kFlagAlwaysDrawn) != 0 || IsVisible() != 0 ? 1 : 0;
    }
    // Clearing the flag makes Draw return early. A track that is merely not visible returns 0
    // above with the flag kept.
    flags &= ~kFlagDrawn;
    return 0;
}

int32_t CAuthPlayGmd::ChooseShadowLayer() const {
    const uint32_t mask = parentObject.drawFlags;
    // Request 9 is tested first so that the track that made it gets layer 2, while the global it
    // raised sends tracks without bits 1 or 3 to layer 1.
    if ((mask & (1u << 9)) != 0) return 2;
    if (shadowWord == 1 || (AuthExclusiveShadowFlag != 0 && (mask & 0xAu) == 0)) return 1;
    if (model == nullptr || nodeMatrices == nullptr) return 1;
    return AuthChooseCasterLayer(model->model->bounds[0], nodeMatrices[0]);
}

void CAuthPlayGmd::LitDraw(uint32_t groups, int32_t blend) {
    // The optional lives until the method returns, so the scope, when created, spans the draw
    // below.
    std::optional<StageShadowReceiveScope> receive;
    if ((flags & kFlagReceivesShadow) == 0) receive.emplace(0);
    if ((flags & kFlagRipple) != 0) {
        // The ripple shader reads the node's ripple word and the vector its elements handed the parent.
        CRippleManager::BindHeightTexture();
        if (vqd::render_context* c = vqd::gs_current_render_context()) {
            c->draw_params[kGmdRippleParamWord] = rippleWord;
            // The parameter word was written straight into the context, so its dirty bit must be
            // set for the change to be noticed.
            c->dirty |= uint64_t{1} << vqd::kDirtyDrawParams;
            vqd::gs_write_vs_registers(c, kGmdShaderVectorRegister, parentObject.shaderVector, 1);
        }
    }
    CActLightManager* lights = GetLightManager();
    if (lights != nullptr && vqd::gs_lighting_enabled()) {
        if (lightingWord != 0) {
            lights->BindCharaDirLight();
            // Elements 12 to 14 of node 0 are its translation, so lights are picked around the
            // model's root.
            lights->BindCharaLightsAt(&nodeMatrices[0][12]);
        } else {
            lights->BindStageDirLight();
            lights->BindStageLightsAt(&nodeMatrices[0][12]);
        }
    }
    if (lights != nullptr) {
        // The push and pop keep the mode change to this one draw.
        lights->PushLightState();
        if ((flags & kFlagLightMode0) != 0) lights->SetLightStateMode(0);
    }
    model->Draw(groups, 0, blend, skinning, 0, model->MaterialCount());
    if (lights != nullptr) lights->PopLightState();
}

void CAuthPlayGmd::RegisterCasters(int32_t layer) {
    const vqd::cgs_model* m = model->model;
    // Layer 1 registers under mask bit 0, any other layer under bit 1.
    const uint32_t mask = layer == 1 ? 0x1u : 0x2u;
    auto add = [&](const float (*bounds)[4], const float* matrix) {
        if ((flags & kFlagSphereCasters) != 0) {
            float centre[4] = {0, 0, 0, 1};
            auth_play_gmd::TransformPoint(bounds[0], matrix, centre);
            // The extent is widened by sqrt(3) and used on all three axes, so the box needs no
            // rotation: an extent of 2 gives about 3.46.
            const float h = bounds[0][3] * std::sqrt(3.0f);
            const float half[4] = {h, h, h, 0.0f};
            CShadowMap::AddCasterBounds(centre, half, mask);
        } else {
            float box[3][4];
            TransformPointAndAxis(box, bounds, matrix);
            CShadowMap::AddCasterBoundsOriented(box, mask);
        }
    };
    // Without usable volumes the whole model's bounds are registered once, placed by node 0.
    if (auth_play_gmd::IsSkinned(m) || m->volumes == nullptr || m->volume_count == 0) {
        add(m->bounds, nodeMatrices[0]);
        return;
    }
    for (uint32_t i = 0; i < m->volume_count; ++i)
        add(m->volumes[i].bounds, auth_play_gmd::VolumeMatrix(m->volumes[i], nodeMatrices, nodeCount));
}

void CAuthPlayGmd::Draw(int32_t passType) {
    using namespace auth_play_gmd;
    if ((flags & kFlagDrawn) == 0 || model == nullptr || model->model == nullptr) return;
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    // The result is remembered so that the pop at the end matches a push that really happened.
    const bool pushed = stack != nullptr && stack->push();
    const bool additive = (flags & kFlagAdditive) != 0;
    vqd::gs_set_blend_mode(additive ? 1 : 0);
    if (stack != nullptr && stack->top != nullptr) vqd::gs_set_world_matrix(stack->top);
    // The node's own lights while it draws.
    CActLightManager* lights = GetLightManager();
    // The key selects by node id and stays set through the whole switch, so every case must break
    // rather than return to reach ClearLightKey.
    if (lights != nullptr) lights->SetLightKey(parentObject.nodeId);
    const uint32_t mask = parentObject.drawFlags;
    const uint32_t used = model->passMaskUnion;
    switch (passType) {
        case kAuthPassOpaque: LitDraw(kGroupOpaque, additive ? 1 : 0); break;
        case kAuthPassSort: LitDraw(kGroupTranslucent, additive ? 1 : 0); break;
        case kAuthPassGlare: {
            struct Glare {
                uint32_t group;
                int32_t blend;
                uint8_t glareMode;
            };
            constexpr Glare kGlares[] = {{0x100, 0, 0}, {0x1000, 1, 0}, {0x2200, 1, 1}, {0x8800, 1, 2}};
            for (const Glare& g : kGlares) {
                // passMaskUnion holds the groups the mesh uses, so an unused glare group costs no
                // state change or draw.
                if ((used & g.group) == 0) continue;
                vqd::gs_mesh_set_glare_mode(g.glareMode);
                LitDraw(g.group, g.blend);
            }
            vqd::gs_mesh_set_glare_mode(0);
            break;
        }
        case kAuthPassShadowMapLayer0:
        case kAuthPassShadowMapLayer1:
            // shadowLayer comes from the clip set-up pass, and each layer's pass draws just the
            // casters assigned to it. Bit 0 of the requests turns casting off.
            if (shadowWord != 0 && (mask & 0x1u) == 0 &&
                shadowLayer == (passType == kAuthPassShadowMapLayer0 ? 1 : 2)) {
                // The shadow map's caster shaders of the thread's light set, as stage casters take them.
                const uint32_t set = vqd::gs_render_state().light_set % 8;
                vqd::gs_mesh_shadow_state(0, 0);
                vqd::gs_mesh_set_selector(g_MeshShadowSelectors.caster[set][IsSkinned(model->model) ? 1 : 0] |
                                          g_MeshShadowSelectors.casterBase[set]);
                // The mask 0xFFFF takes all sixteen material groups, so translucent and glare
                // parts cast as well.
                model->Draw(0xFFFF, 0, 0, skinning, 0, model->MaterialCount());
            }
            break;
        case kAuthPassOpaqueLuminanceMap:
            if ((flags & kFlagNoLuminance) == 0) {
                vqd::gs_mesh_set_selector(CShadowMap::LuminanceState(IsSkinned(model->model) ? 1 : 0));
                vqd::gs_set_blend_mode(0);
                // The opaque groups are laid down with blend mode 0 before groups 0x20 and 0x02
                // are blended over them in mode 1.
                model->Draw(0x11, 0, 0, skinning, 0, model->MaterialCount());
                vqd::gs_set_blend_mode(1);
                model->Draw(0x20, 0, 1, skinning, 0, model->MaterialCount());
                model->Draw(0x02, 0, 1, skinning, 0, model->MaterialCount());
                vqd::gs_set_blend_mode(0);
            }
            break;
        case kAuthPassClipSetUp:
            // Update changes nodeMatrices but not skinning, so without this step the draws would
            // use an older pose.
            vqd::gs_model_calc_node_matrices(model->model, skinning, nodeMatrices);
            if (shadowWord != 0 && (mask & 0x1u) == 0) {
                shadowLayer = ChooseShadowLayer();
                // Layer 1 casters are registered in any case, layer 2 casters when request bit 1
                // or 3 is set.
                if (shadowLayer == 1 || (mask & 0xAu) != 0) RegisterCasters(shadowLayer);
            }
            break;
        case 8:
            // The mesh layer has no reflection draw of its own: the reflected image takes the plain draw.
            if ((flags & kFlagAlwaysDrawn) != 0)
                model->Draw(kGroupOpaque | kGroupTranslucent, 0, additive ? 1 : 0, skinning, 0, model->MaterialCount());
            break;
        default: break;
    }
    if (lights != nullptr) lights->ClearLightKey();
    // Blend mode 0 is put back so that the next draw does not inherit the additive one.
    if (additive) vqd::gs_set_blend_mode(0);
    if (pushed) stack->pop();
}
