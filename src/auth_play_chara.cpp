// The character track: poses a character resource's human draw from its clips (motions, blends, partial
// motions on chosen nodes, show and hide), places the elements on its bones and draws it in every pass.
#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/transform_state.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_ctrl.h"
#include "engine/model/motion_object.h"
#include "engine/model/motion_resource.h"
#include "src/action/action_event.h"
#include "src/auth_play_tracks.h"
#include "src/auth_res_base.h"
#include "src/effect/effect_play.h"
#include "src/effect/effect_play_cmn.h"
#include "src/human_draw.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/motion/human_motion_controller.h"
#include "src/util/collision_query.h"

namespace {
namespace auth_play_chara {

constexpr uint32_t kRecordMotion = 2;
constexpr uint32_t kRecordShow = 3;
constexpr uint32_t kRecordHide = 4;
constexpr uint32_t kRecordBlend = 6;
constexpr uint32_t kFlagPartial = 0x4;
constexpr uint32_t kFirstMotionId = 40;   // blend: first motion id; partial: the node bit mask
constexpr uint32_t kSecondMotionId = 56;
// The partial mask runs from its start to the end of the clip record: one bit per model node.
constexpr uint32_t kMaskWords = (kAuthClipBytes - kFirstMotionId) / 4;
constexpr uint32_t kBlendMode = 72;
constexpr float kGroundProbe = 100.0f;
constexpr uint32_t kGroundMask = 0xFFFF;
// Bones whose midpoint an element on bone -2 takes.
constexpr int32_t kMidBoneA = 4;
constexpr int32_t kMidBoneB = 8;
constexpr int32_t kRotationBone = 1;
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Full and partial motions share one record kind and differ by a flag bit. Ignored clips still
// join the list, where FirstWithId can find them by id.
uint32_t KindOf(const uint8_t* clip) {
    const uint32_t record = AuthWord(clip, kAuthClipKind);
    switch (record) {
        case kRecordMotion:
            return (AuthWord(clip, kAuthClipFlags) & kFlagPartial) != 0 ? CAuthPlayChara::kPartial : CAuthPlayChara::kMotion;
        case kRecordShow: return CAuthPlayChara::kShow;
        case kRecordHide: return CAuthPlayChara::kHide;
        case kRecordBlend: return CAuthPlayChara::kBlend;
        default: return CAuthPlayChara::kIgnored;
    }
}

// The body scale of the draw's height row (1 outside the table).
float BodyScale(const CHumanDraw* draw) {
    const int32_t row = draw->m_heightClass;
    return row >= 0 && uint32_t(row) < kHumanHeightClasses ? HumanHeightTable[row].scale[0] : 1.0f;
}

// Scales the three axis rows and leaves the translation row, so the body grows about its own
// origin without moving.
void ScaleAxes(float* m, float s) {
    for (int i = 0; i < 12; ++i) m[i] *= s;
}

}  // namespace auth_play_chara
}  // namespace

// Number 3 sets bit 0x8. Numbers above 15 have no bit in the 16-bit word and are dropped. Numbers
// 3 and 9 also raise the shared flag that ChooseShadowLayer reads for every character track, not
// just this one.
void CAuthEffectParentChara::RequestDrawFlag(uint16_t n) {
    if (n < 16) drawFlags = uint16_t(drawFlags | (1u << n));
    if (n == 3 || n == 9) AuthExclusiveShadowFlag = 1;
}

CAuthPlayChara::~CAuthPlayChara() {
    CAuthPlayChara::Release();
    effects.Clear();
}

// Undoes BindCharacter and BindClip but keeps the clip list, so that BindResources can bind the
// same clips again. The controller was created over the binding and therefore goes first. The draw
// came from the character resource, so the pointer is dropped without deleting anything.
void CAuthPlayChara::FreeBinding() {
    if (controller != nullptr) vqd::cgs_motion_ctrl_delete(controller);
    if (binding != nullptr) vqd::cgs_motion_bind_release(binding);
    controller = nullptr;
    binding = nullptr;
    boundMotions = 0;
    if (bones != nullptr) vqd::heap_free(bones);
    bones = nullptr;
    boneCount = 0;
    draw = nullptr;
    // Entries are slot numbers in the binding just released; a stale one would pick a wrong motion
    // in the next binding.
    for (CharaClip* c = clips; c != nullptr; c = c->next) c->entry = -1;
}

// Expects FreeBinding to have run, since it overwrites the binding, controller and bone pointers.
// The draw is stored last, after everything else has succeeded, so a non-null draw means that the
// other three exist too.
void CAuthPlayChara::BindCharacter() {
    const CActionEvent* event = GetActionEvent();
    CAuthResBase* r = event != nullptr && node != nullptr ? event->FindResource(node + kAuthNodeIdField) : nullptr;
    if (r == nullptr || r->GetKind() != kAuthResChara) return;
    const auto* chara = static_cast<const CAuthResChara*>(r);
    const uint8_t res = chara->GetFlags();
    // Replaces the bits that come from the resource and keeps the rest, such as the update mark.
    // Resource flags 0x83 give the low bits 0x3 plus kFlagPlainShadow.
    flags = (flags.load() & ~0x2Fu) | (res & 0x0Fu) | ((res & 0x80u) != 0 ? kFlagPlainShadow : 0u);
    CHumanDraw* d = chara->GetDraw();
    if (d == nullptr || d->m_skeleton == nullptr || d->m_skeleton->model == nullptr) return;
    vqd::cgs_model* model = d->m_skeleton->model;
    const int32_t character = d->m_info != nullptr ? human_draw::CHumanInfo::GetKindCode(d->m_info) : 0;
    binding = vqd::cgs_motion_bind_create(model, kBindingEntries);
    controller = binding != nullptr ? CreateHumanMotionController(character, binding, kControllerLayers) : nullptr;
    const uint32_t count = controller != nullptr ? controller->poseCount : 0;
    bones = count != 0 ? static_cast<float(*)[16]>(vqd::heap_alloc_tagged(64 * count, "src/auth_play_chara", __LINE__))
                       : nullptr;
    if (bones == nullptr) {
        FreeBinding();
        return;
    }
    // Until a first pose is built, readers of the bones get identity matrices instead of
    // uninitialised memory.
    for (uint32_t i = 0; i < count; ++i) std::memcpy(bones[i], auth_play_chara::kIdentity, 64);
    boneCount = count;
    draw = d;
}

// Gives the clip a slot of its own in the binding, holding the first motion of its resource. An
// entry of -1 means unbound, which SampleLayer refuses.
void CAuthPlayChara::BindClip(CharaClip* c) {
    c->entry = -1;
    if (binding == nullptr) return;
    const CActionEvent* event = GetActionEvent();
    CAuthResBase* r = event != nullptr ? event->FindResource(c->id) : nullptr;
    if (r == nullptr || r->GetKind() != kAuthResMotion) return;
    const auto* gmt = static_cast<const CAuthResGmt*>(r);
    c->timeOffset = gmt->GetTimeOffset();
    const vqd::cgs_gmt_resource* res = gmt->GetMotionResource();
    vqd::cgs_motion* motion = res != nullptr && res->motion_count > 0 && res->motions != nullptr ? res->motions[0] : nullptr;
    // The binding has room for a fixed number of motions; clips beyond it stay unbound.
    if (motion == nullptr || boundMotions >= kBindingEntries) return;
    if (vqd::cgs_motion_bind_set(binding, boundMotions, motion) != 0) return;
    // The count moves on after a successful bind alone, so a slot that failed is offered to the
    // next clip.
    c->entry = int32_t(boundMotions++);
}

int32_t CAuthPlayChara::Setup(const uint8_t* record, CAuthPlayBase* parent) {
    CAuthPlayBase::Setup(record, parent);
    Release();
    node = record;
    // Comes before the clips because BindClip needs the character's motion binding.
    BindCharacter();
    uint32_t count = 0;
    const uint8_t* clipArray = AuthClipArray(record, &count);
    CharaClip** tail = &clips;
    for (uint32_t i = 0; i < count; ++i) {
        auto* c = new (std::nothrow) CharaClip();
        // A failed allocation ends the list early; the track plays the clips it has.
        if (c == nullptr) break;
        c->clip = clipArray + i * kAuthClipBytes;
        c->kind = auth_play_chara::KindOf(c->clip);
        std::memcpy(c->id, c->clip + kAuthClipId, sizeof c->id);
        BindClip(c);
        *tail = c;
        tail = &c->next;
    }
    AuthAddNodeElements(effects, record);
    // Draw hands this id to the light manager as the key of the node's lights.
    std::memcpy(parentObject.nodeId, record + kAuthNodeIdField, sizeof parentObject.nodeId);
    return 0;
}

void CAuthPlayChara::Release() {
    FreeBinding();
    while (clips != nullptr) {
        CharaClip* next = clips->next;
        delete clips;
        clips = next;
    }
}

// Starts again from nothing, since slots, bones and clip entries all belong to one binding.
// Without a character the clips stay unbound, and a later call tries again.
void CAuthPlayChara::BindResources() {
    FreeBinding();
    BindCharacter();
    if (draw == nullptr) return;
    for (CharaClip* c = clips; c != nullptr; c = c->next) BindClip(c);
}

// Leaves the output untouched for a bone out of range or a track without a character, so the
// caller has to fill it beforehand.
void CAuthPlayChara::GetBoneMatrix(float* out, int32_t bone) {
    if (bones != nullptr && bone >= 0 && uint32_t(bone) < boneCount) std::memcpy(out, bones[bone], 64);
}

void CAuthPlayChara::ResetSimulation() {
    if (draw == nullptr) return;
    CHumanDraw::ResetCloth(draw);
    draw->m_flags |= CHumanDraw::kFlagAmbientReset;
}

// Clips with the same id play through the first of them, including its start time. If one motion
// has clips at 10-40 and 40-60, time 50 in the second samples frame 40 at rate 1, not frame 10, so
// the motion runs on across the cut.
CAuthPlayChara::CharaClip* CAuthPlayChara::FirstWithId(const uint8_t* id) const {
    for (CharaClip* c = clips; c != nullptr; c = c->next)
        if (std::memcmp(c->id, id, sizeof c->id) == 0) return c;
    return nullptr;
}

// Turns scene time into motion time; the entry must be bound, which SampleLayer checks first. For
// a looping clip from 10 with no offset, rate 0.5 and length 20, time 61 gives 25.5: the whole
// part 25 wraps to 5, and with the fraction the result is 5.5.
float CAuthPlayChara::LocalTime(const CharaClip* c, float t) const {
    const vqd::cgs_motion_entry* e = binding != nullptr ? binding->slot(c->entry) : nullptr;
    const vqd::cgs_motion* m = e != nullptr ? e->motion : nullptr;
    // A motion's rate multiplies its time steps (1.0 plays one motion frame per scene frame); it is not a
    // frame rate, so scene frames are not divided by 30 here as a camera path's keys per second are.
    const float rate = m != nullptr ? m->rate : 1.0f;
    float local = std::fmax(0.0f, t - AuthFloat(c->clip, kAuthClipStart) - c->timeOffset) * rate;
    // A looping clip wraps its whole frames and keeps the fraction; a motion of no frames does not wrap.
    if ((AuthWord(c->clip, kAuthClipFlags) & kAuthClipLoop) != 0 && m != nullptr && m->length > 0) {
        const float whole = std::floor(local);
        local = float(std::fmod(double(whole), double(m->length))) + (local - whole);
    }
    return local;
}

// Returns false for a missing or unbound clip, which callers take as a sign to leave the result
// pose alone.
bool CAuthPlayChara::SampleLayer(const CharaClip* c, float t, uint32_t layer) {
    if (c == nullptr || c->entry < 0 || controller == nullptr) return false;
    return controller->SampleLayer(layer, c->entry, LocalTime(c, t));
}

// Returns 0 when the clip does not decide the frame, 1 to hide the character and 2 to show it. The
// controller's layers have fixed roles: 0 holds the result, 1 and 2 the sources of a blend, 3 a
// partial motion and 4 a full motion. Partial clips end in the default case, as they never decide
// visibility.
int32_t CAuthPlayChara::Evaluate(CharaClip* c, float t, bool* posed) {
    using namespace auth_play_chara;
    if (!AuthClipHolds(c->clip, t)) return 0;
    switch (c->kind) {
        case kMotion: {
            CharaClip* first = FirstWithId(c->id);
            // Sampled aside in layer 4 and copied on success, so layer 0 keeps its last pose when
            // the motion is not bound.
            if (SampleLayer(first, t, 4)) {
                std::memcpy(controller->Poses(0), controller->Poses(4), sizeof(vqd::cgs_local_pose) * boneCount);
                // Layer 0 plays what it shows, for the samples taken from it (the pattern channel).
                controller->layers[0].slot = controller->layers[4].slot;
                controller->layers[0].time = controller->layers[4].time;
            }
            *posed = true;
            return 2;
        }
        // Leaves posed false, so the bones keep the matrices they were last built with.
        case kShow: return 2;
        case kHide: return 1;
        case kBlend: {
            CharaClip* a = FirstWithId(c->clip + kFirstMotionId);
            CharaClip* b = FirstWithId(c->clip + kSecondMotionId);
            // Both sources must be sampled before layer 0 is written; with one missing, the last
            // pose stays.
            if (a != nullptr && b != nullptr && SampleLayer(a, t, 1) && SampleLayer(b, t, 2)) {
                const float start = AuthFloat(c->clip, kAuthClipStart), end = AuthFloat(c->clip, kAuthClipEnd);
                const float w = AuthEaseKeys(c->clip, end > start ? (t - start) / (end - start) : 0.0f);
                if (AuthWord(c->clip, kBlendMode) != 0)
                    PoseLayerBlend::Additive(controller, 0, 1, 2, w);
                else
                    PoseLayerBlend::Interpolate(controller, 0, 1, 2, w);
            }
            *posed = true;
            return 2;
        }
        default: return 0;
    }
}

// Runs in a fixed order: choose the deciding clip, overlay partial motions, build the bone
// matrices, then update the elements, which are placed on those bones. The draw's effect state is
// reset before the elements run and its channels are updated after them.
uint32_t CAuthPlayChara::Update(float t) {
    using namespace auth_play_chara;
    // Marks fresh work for the clip set-up pass, which clears the bit in Draw.
    flags |= kFlagUpdated;
    visibleNow = 0;
    parentObject.Clear();
    if (draw == nullptr || controller == nullptr) return 0;
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    int32_t result = 0;
    bool posed = false;
    // Stops at the first clip with a verdict, so a motion listed before an overlapping hide clip
    // keeps the character visible.
    for (CharaClip* c = clips; c != nullptr && result == 0; c = c->next) result = Evaluate(c, t, &posed);
    // Partial motions overlay their nodes whatever decided the frame.
    for (CharaClip* c = clips; c != nullptr; c = c->next) {
        if (c->kind != kPartial || !AuthClipHolds(c->clip, t)) continue;
        if (!SampleLayer(FirstWithId(c->id), t, 3)) continue;
        // As many words as the model has nodes, never past the record.
        const uint32_t words = std::min((boneCount + 31) / 32, kMaskWords);
        uint32_t mask[kMaskWords] = {};
        // A model of 70 nodes needs (70 + 31) / 32 = 3 words, so 12 bytes are read; the remaining
        // words of the mask stay 0.
        std::memcpy(mask, c->clip + kFirstMotionId, 4 * words);
        PoseLayerBlend::MaskedCopy(controller, 0, 3, mask, 32 * words);
    }
    if (posed && stack != nullptr && stack->push()) {
        // The scale goes on a pushed copy, so it reaches the bones but not what is drawn or placed
        // under this matrix afterwards.
        ScaleAxes(stack->top, BodyScale(draw));
        controller->BuildBoneMatrices(&bones[0][0], stack);
        stack->pop();
        draw->SamplePatternTrack(controller);
    }
    // A frame that no clip decides counts as hidden too. The elements are not updated on this
    // path, so their running instances are killed here.
    if (result != 2) {
        for (uint64_t i = 0; i < effects.count; ++i)
            if (effects.items[i].player != nullptr) effects.items[i].player->KillInstances();
        return 0;
    }
    visibleNow = 1;
    draw->ResetEffectState();
    const int32_t r = effects.Update(t, draw->GetMainModel(), &bones[0][0], int32_t(boneCount), &parentObject, 1);
    // Applies the flag numbers collected in the parent object since it was cleared at the top: a
    // word of 0x0208 applies numbers 3 and 9.
    if ((draw->m_flags & CHumanDraw::kFlagKeepChannelSpeeds) != 0)
        for (int32_t n = 0; n < 16; ++n)
            if ((parentObject.drawFlags >> n & 1u) != 0) draw->ApplyDrawFlag(n);
    draw->UpdateEffectChannels();
    // Cleared after each visible update, so the requests are applied again only if the bit has
    // been set anew by then.
    draw->m_flags &= ~CHumanDraw::kFlagKeepChannelSpeeds;
    return uint32_t(r) & 1u;
}

// Works in two steps on the top matrix: the bone number gives a full placement, then the entry's
// flag and mode adjust its position and rotation. Bone -1 keeps the matrix as it stands and still
// gets the second step.
void CAuthPlayChara::Place(EffectListEntry& entry) {
    using namespace auth_play_chara;
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    if (stack == nullptr || stack->top == nullptr) return;
    float before[16];
    // Loading a bone overwrites the top matrix, and mode 1 needs the old axes back.
    std::memcpy(before, stack->top, sizeof before);
    bool placed = true;
    if (entry.bone == -2) {
        // The midpoint of two bones: a skeleton without both keeps the matrix as it stands.
        if (bones != nullptr && boneCount > uint32_t(kMidBoneB))
            for (int c = 0; c < 3; ++c) stack->top[12 + c] = 0.5f * (bones[kMidBoneA][12 + c] + bones[kMidBoneB][12 + c]);
    } else if (entry.bone == -1) {
    } else if (bones != nullptr && entry.bone >= 0 && uint32_t(entry.bone) < boneCount) {
        stack->load(bones[entry.bone]);
    } else {
        // A bone the skeleton lacks puts the element at the identity, and the ground probe and the
        // rotation modes are skipped.
        stack->load_identity();
        placed = false;
    }
    if (placed) {
        if ((entry.flags & kEffectEntryFlag3) != 0) {
            const Brix::vec4 from{stack->top[12], stack->top[13], stack->top[14], 1.0f};
            // The probe goes straight down: from a height of 1.5 it ends at -98.5.
            const Brix::vec4 to{from.x, from.y - kGroundProbe, from.z, 1.0f};
            const Brix::vec4 hit = CheckLineCollision(nullptr, from, to, kGroundMask, nullptr);
            stack->top[12] = hit.x, stack->top[13] = hit.y, stack->top[14] = hit.z;
        }
        if (entry.mode == 1) {
            // Twelve floats are the three axis rows alone, so the position found above stays.
            std::memcpy(stack->top, before, 12 * sizeof(float));
        } else if (entry.mode == 2 && bones != nullptr && boneCount > uint32_t(kRotationBone)) {
            std::memcpy(stack->top, bones[kRotationBone], 12 * sizeof(float));
        }
    }
    // The type test has to come before the cast, since other player types share the list.
    if (entry.player != nullptr && IsEffectPlayCmnType(entry.player->GetTypeId())) {
        auto* cmn = static_cast<CEffectPlayCmn*>(entry.player);
        EffectAttachParams params;
        MakeDefaultEffectAttachParams(&params);
        cmn->SetAttachParams(&params);
        cmn->SetHumanDraw(draw);
    }
}

// Measures depth at the position of bone 0, shifted by the bias in the parent object. Characters
// flagged for a reflection pass, or with bit 30 on the draw, skip the view test and so count as
// drawn even when out of view.
int32_t CAuthPlayChara::GetSortDepth(float* depth) {
    if (parentObject.hidden == 0 && bones != nullptr && draw != nullptr) {
        *depth = AuthViewDepth(&bones[0][12]) + parentObject.bias;
        if ((flags & (kFlagReflection8 | kFlagReflection9)) != 0 || (draw->m_flags & (1u << 30)) != 0 ||
            draw->IsVisibleInView(bones[0]) != 0)
            return 1;
        // Out of view, visibleNow and the update mark stay set, so passes that still call Draw,
        // such as the shadow ones, keep working.
        return 0;
    }
    // Hidden by an element or unbound: clearing both marks turns the later passes of the frame
    // into no-ops.
    flags &= ~kFlagUpdated;
    visibleNow = 0;
    return 0;
}

// Tests run from the strongest reason to the weakest: a fixed layer 1 by the track's or the draw's
// flag, then the shared exclusive flag unless bit 28 exempts the draw, and finally a choice by the
// bounds around bone 0.
int32_t CAuthPlayChara::ChooseShadowLayer() const {
    if ((flags & kFlagShadowLayer1) != 0 || draw == nullptr || (draw->m_flags & (1u << 29)) != 0) return 1;
    if (AuthExclusiveShadowFlag != 0 && (draw->m_flags & (1u << 28)) == 0) return 1;
    if (bones == nullptr) return 1;
    return AuthChooseCasterLayer(draw->m_bounds, bones[0]);
}

// Handles one pass per call. The clip set-up pass has to come first in a frame: it prepares the
// bones for drawing and stores the shadow layer that the shadow passes compare against.
void CAuthPlayChara::Draw(int32_t passType) {
    // Passes may draw on several threads: only the clip set-up pass, the first of the frame, takes the
    // update's mark.
    const bool updated = passType == kAuthPassClipSetUp && (flags.fetch_and(~kFlagUpdated) & kFlagUpdated) != 0;
    // Comes after the mark was taken, so a hidden character does not carry it into a later frame.
    if (visibleNow == 0 || draw == nullptr) return;
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    const bool pushed = stack != nullptr && stack->push();
    if (stack != nullptr && stack->top != nullptr) vqd::gs_set_world_matrix(stack->top);
    // The node's own lights while it draws.
    CActLightManager* lights = GetLightManager();
    if (lights != nullptr) lights->SetLightKey(parentObject.nodeId);
    switch (passType) {
        case kAuthPassOpaque:
            draw->DrawOpaque(1.0f);
            AuthDrawElements(effects);
            break;
        case kAuthPassSort: draw->DrawSort(1.0f); break;
        case kAuthPassShadowMapLayer0:
        case kAuthPassShadowMapLayer1: {
            // Layers are numbered from 1 and passes from 0: a caster on layer 1 draws in
            // kAuthPassShadowMapLayer0, one on layer 2 in kAuthPassShadowMapLayer1.
            if ((flags & kFlagNoShadow) != 0 || shadowLayer != (passType == kAuthPassShadowMapLayer0 ? 1 : 2)) break;
            // Adult bodies and the small bodies cast through the plain view; the rest through the offset one.
            const int32_t body = draw->m_bodyClass;
            // Body class 30 lies between the two ranges and takes the fixed view, unless the
            // resource set kFlagPlainShadow; class 60 takes the plain one.
            const bool plain = (body >= 0 && body <= 27) || (body >= 56 && body <= 87);
            if (!plain && (flags.load() & kFlagPlainShadow) == 0)
                draw->DrawShadowMapFixedView(1.0f);
            else
                draw->DrawShadowMap(1.0f);
            break;
        }
        case kAuthPassOpaqueLuminanceMap: draw->DrawOpaqueLuminanceMap(1.0f); break;
        case kAuthPassSortLuminanceMap: draw->DrawSortLuminanceMap(1.0f); break;
        case 6: draw->DrawCulled(1.0f); break;
        case kAuthPassClipSetUp:
            // A second set-up pass before the next update finds the mark gone, so the character is
            // not prepared or registered twice.
            if (updated && bones != nullptr) {
                draw->PrepareDraw(bones, boneCount, auth_play_chara::kIdentity, 1);
                if ((flags & kFlagNoShadow) == 0) {
                    shadowLayer = ChooseShadowLayer();
                    draw->RegisterShadowCaster(nullptr, bones, shadowLayer, 0);
                }
            }
            break;
        case 8:
            if ((flags & kFlagReflection8) != 0) draw->DrawFaded(1.0f, 1);
            break;
        case kAuthPassReflection2:
            if ((flags & kFlagReflection9) != 0) draw->DrawFaded(1.0f, 0);
            break;
        default: break;
    }
    // Every pass leaves the switch by a break and so gets here; otherwise the next thing drawn
    // would inherit this node's lights.
    if (lights != nullptr) lights->ClearLightKey();
    // Pops only what was pushed; after a failed push it would remove the caller's matrix.
    if (pushed) stack->pop();
}
