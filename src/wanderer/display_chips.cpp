/*
 * Keeps a character marked for the player through three small chips that hold no behaviour of
 * their own. Two of them do their work in Update, refreshing an icon request or a particle's
 * place, and the third acts only on its begin, exit and the suspend and resume delegates it
 * registers. Exit undoes what Begin set up where something outlives the frame. The character comes
 * from the chip's owner, so the owner has to be set before Begin runs.
 */
#include "src/wanderer/display_chips.h"

#include "engine/base/angle.h"
#include "src/effect/entity_highlight.h"
#include "src/human.h"
#include "src/map/map_manager.h"
#include "src/ptc/ptc_manager.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/idle_body.h"
#include "src/wanderer/react_common.h"

namespace {

constexpr uint32_t kDispMapPosting = 68;
constexpr uint32_t kDispSignFollowing = 100;

// Takes every delegate with this function out of a list, whatever it is bound to.
void DispDropDelegates(AIChipDelegate** list, void (*function)(void*, AIChip*)) {
    for (AIChipDelegate* d = *list; d != nullptr;) {
        // The successor is read before the removal, because afterwards d is no longer part of the
        // list.
        AIChipDelegate* next = d->Next();
        if (d->function == function) AIChipRemoveDelegate(*list, function, d->context);
        d = next;
    }
}

}  // namespace

// ---- AIChip_DispMapItem

void AIChip_DispMapItem::Begin(int32_t icon, int32_t headingSource) {
    m_icon = icon;
    m_headingSource = headingSource;
    // Posting here gives the map an icon request before the first Update comes round.
    PostIcon();
}

void AIChip_DispMapItem::PostIcon() {
    Human* owner = m_owner;
    if (owner == nullptr) return;
    int32_t heading = owner->GetAngle();
    // In this layout m[8] and m[10] are x and z of the forward axis: a bone facing along +z gives
    // atan2(0, 1) = 0, one facing along +x a quarter turn.
    float m[16];
    // A bone's heading is the direction of its forward axis; without bone matrices the body's heading
    // stands in.
    if (m_headingSource != kDispOwnHeading && GetChipPoseBody().BoneMatrix(owner, m_headingSource, m))
        heading = vqd::math_atan2_angle16(m[8], m[10]);
    PushMapIcon(uint32_t(m_icon), owner, 0, heading);
}

int32_t AIChip_DispMapItem::Update() {
    SetState(kDispMapPosting);
    PostIcon();
    return kAIChipRunning;
}

// ---- AIChip_DispHeadSign

void AIChip_DispHeadSign::Begin(int32_t signIndex) {
    // A sign set up again must not leave the old particle hanging over the head.
    if (CPtcInstance* previous = m_sign.get()) {
        m_sign.reset(nullptr);
        if (CActionPtcMan* ptc = GetPtcManager()) ptc->DeleteInstance(previous);
    }
    // The table has three signs; any other index shows nothing and the chip runs on without a sign.
    if (signIndex < 0 || signIndex >= int32_t(sizeof kDispHeadSignEffects / sizeof kDispHeadSignEffects[0])) return;
    if (CActionPtcMan* ptc = GetPtcManager()) m_sign.reset(ptc->Play(kDispHeadSignEffects[signIndex], m_owner));
}

int32_t AIChip_DispHeadSign::Update() {
    SetState(kDispSignFollowing);
    CPtcInstance* sign = m_sign.get();
    Human* owner = m_owner;
    if (sign == nullptr || owner == nullptr) return kAIChipRunning;
    ChipPoseBody& pose = GetChipPoseBody();
    // The sign is only hidden during a conversation, not deleted, so it reappears without a new
    // Begin.
    sign->SetVisible(pose.ConversationRunning() ? 0 : 1);
    EntityVec4 head{};
    float m[16];
    if (pose.BoneMatrix(owner, kDispHeadBone, m))
        head = EntityVec4{m[12], m[13], m[14], 1.0f};
    else
        owner->GetOverheadPosition(&head);
    // The matrix has no rotation and keeps the position in its last row, so a tilted head moves
    // the sign but never tilts it.
    const float placed[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, head.x, head.y + kDispHeadSignRise, head.z, 1};
    sign->SetMatrix(placed);
    return kAIChipRunning;
}

void AIChip_DispHeadSign::Exit() {
    // The pointer is fetched before the reference is cleared, otherwise nothing would be left to
    // hand to DeleteInstance.
    CPtcInstance* sign = m_sign.get();
    m_sign.reset(nullptr);
    if (sign == nullptr) return;
    if (CActionPtcMan* ptc = GetPtcManager()) ptc->DeleteInstance(sign);
}

// ---- AIChip_DispAura

void AIChip_DispAura::Begin() {
    HighlightRequest request;
    SetHighlightPreset(&request, kDispAuraPreset);
    SetEntityHighlight(m_owner, request);
    AddSuspendDelegate(&AIChip_DispAura::OnSuspend, this);
    AddResumeDelegate(&AIChip_DispAura::OnResume, this);
}

void AIChip_DispAura::OnSuspend(void* context, AIChip* by) {
    auto* self = static_cast<AIChip_DispAura*>(context);
    // Suspension by another kind of chip leaves the highlight in place.
    if (by == nullptr || by->m_kind != kDispAuraTalkKind || self->m_owner == nullptr) return;
    // The module taken off the entity belongs to this code, which therefore deletes it.
    if (EntityModule* module = self->m_owner->RemoveModuleByName(kEntityHighlightModuleName)) delete module;
}

void AIChip_DispAura::OnResume(void* context, AIChip* ended) {
    auto* self = static_cast<AIChip_DispAura*>(context);
    if (ended == nullptr || ended->m_kind != kDispAuraTalkKind) return;
    SetEntityHighlightModeCopy(self->m_owner, 1);
}

void AIChip_DispAura::Exit() {
    // Both delegates carry this chip as context, so they must be gone before the chip is.
    DispDropDelegates(&m_suspendDelegates, &AIChip_DispAura::OnSuspend);
    DispDropDelegates(&m_resumeDelegates, &AIChip_DispAura::OnResume);
    SetEntityHighlightMode(m_owner, 0);
}

AIChip* CreateAIChipDispMapItem() { return CreateAIChipOfKind<AIChip_DispMapItem>(AIChip_DispMapItem::kKind); }
AIChip* CreateAIChipDispHeadSign() { return CreateAIChipOfKind<AIChip_DispHeadSign>(AIChip_DispHeadSign::kKind); }
AIChip* CreateAIChipDispAura() { return CreateAIChipOfKind<AIChip_DispAura>(AIChip_DispAura::kKind); }

AIChip* CreateDispMapItemChild(uint32_t icon, int32_t headingSource) {
    auto* item = static_cast<AIChip_DispMapItem*>(CreateAIChipDispMapItem());
    if (item != nullptr) item->Begin(int32_t(icon), headingSource);
    return item;
}
