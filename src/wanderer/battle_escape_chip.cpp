/*
 * Runs a passer-by's escape as a chain of steps that Update resumes one at a time. Begin or
 * BeginToWall stores the points and m_afterMode, then PrepareOwner makes the node the dash aims
 * at, so one of the two has to run before the first Update. Each step pushes a child chip in front
 * of this one and stores the state to go on from once that child has ended: dash, fade, then an
 * onlooker chip or hiding. The node lives until Exit deletes it.
 */
#include "src/wanderer/battle_escape_chip.h"

#include "src/human.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/battle_wall_chips.h"
#include "src/wanderer/fade_chips.h"
#include "src/wanderer/onlooker_chips.h"
#include "src/wanderer/onlooker_world.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/walk_entity.h"

namespace {

constexpr uint32_t kBattleEscapeDefaultGroup = 0x7000000;
constexpr float kBattleEscapeRadius = 0.5f;
constexpr float kBattleEscapeSight = 1.0f;
constexpr float kBattleEscapeSpeed = 2.0f;
constexpr float kBattleEscapeFadeStep = 0.02f;

// Resume points.
enum : uint32_t {
    kEscapeStart = 1,
    kEscapeFade = 119,
    kEscapeAudience = 121,
    kEscapeWaller = 126,
    kEscapeOver = 127,
    kEscapeAgain = 132,
};

}  // namespace

void AIChip_EscapeBTL::PrepareOwner() {
    Human* owner = m_owner;
    if (owner == nullptr) return;
    OnlookerWorld& world = GetOnlookerWorld();
    world.SetActionSet(owner, world.HumanKindMotionSet(owner));
    // The node is built from m_escapePoint, so both set-ups fill that field before they call this.
    // The member is only a weak reference, which is why Exit has to delete the node itself.
    m_escapeNode.reset(OnlookerCreateNode(m_escapePoint));
    world.ClearMotionCommands(owner);
    GetReactBody().QueueIdle(owner, 0);
}

void AIChip_EscapeBTL::BeginToWall(const EntityVec4& escape, const EntityVec4& wallPoint,
                                   const EntityVec4& arrivePoint, int32_t wallId, int32_t kind) {
    m_escapePoint = escape;
    m_wallPoint = wallPoint;
    m_arrivePoint = arrivePoint;
    m_wallId = wallId;
    // Kind 1 gives the battle-wall loop and every other value, such as 0 or 2, gives the audience
    // onlooker; the hidden ending can't be chosen from here.
    m_afterMode = kind == 1 ? kEscapeAfterWaller : kEscapeAfterAudience;
    PrepareOwner();
}

void AIChip_EscapeBTL::Begin(const EntityVec4& escape) {
    m_escapePoint = escape;
    m_wallPoint = EntityVec4{};
    m_arrivePoint = EntityVec4{};
    m_wallId = 0;
    m_afterMode = kEscapeAfterNothing;
    GetReactBody().SetCollisionOn(m_owner, false);
    PrepareOwner();
}

void AIChip_EscapeBTL::Exit() {
    // The destructor calls Exit again, so the reference is cleared after the delete and a second
    // pass no longer finds the old node.
    OnlookerDeleteNode(m_escapeNode.get());
    m_escapeNode.reset(nullptr);
}

int32_t AIChip_EscapeBTL::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipDone;
    OnlookerWorld& world = GetOnlookerWorld();
    ReactBody& body = GetReactBody();
    switch (State()) {
    case kEscapeStart:
    // Entered again when the battle-wall loop has ended: the owner dashes to the same node and
    // goes through the fade and the later steps once more.
    case kEscapeAgain: {
        ReactStartChild(OnlookerMakeLook(world.Player(), 0), &m_lookHandle);
        auto* dash = static_cast<AIChip_DashToEntity*>(CreateAIChipDashToEntity());
        if (dash != nullptr)
            dash->Begin(m_escapeNode.get(), kBattleEscapeDefaultGroup, 0, kBattleEscapeRadius, kBattleEscapeSight, 0,
                        kBattleEscapeSpeed, 0, 0);
        ReactPushFront(this, dash);
        SetState(kEscapeFade);
        return kAIChipRunning;
    }
    case kEscapeFade: {
        owner->m_statusWord |= kOnlookerWalkerSettled;
        auto* fade = static_cast<AIChip_FadeOut*>(CreateAIChipFadeOut());
        if (fade != nullptr) fade->Begin(kBattleEscapeFadeStep, 0);
        ReactPushFront(this, fade);
        SetState(kEscapeAudience);
        return kAIChipRunning;
    }
    case kEscapeAudience:
        // The fade leads here in all three modes. With kEscapeAfterWaller this test fails and
        // control falls through to the next case; with kEscapeAfterNothing both tests fail and the
        // owner is hidden.
        if (m_afterMode == kEscapeAfterAudience) {
            // The model swap and the warp wait until the fade chip has run, so the change of look
            // and place happens while the owner is faded out.
            world.ChangeModel(owner, world.DefaultAudienceModelName());
            body.WarpTo(owner, m_arrivePoint);
            auto* audience = static_cast<AIChip_Audience*>(CreateAIChipAudience());
            if (audience != nullptr) audience->Begin(m_wallPoint, m_wallId, 0.0f);
            ReactPushFront(this, audience);
            SetState(kEscapeOver);
            return kAIChipRunning;
        }
        [[fallthrough]];
    case kEscapeWaller:
        if (m_afterMode == kEscapeAfterWaller) {
            world.ChangeModel(owner, world.DefaultAudienceModelName());
            body.WarpTo(owner, m_arrivePoint);
            auto* waller = static_cast<AIChip_ScenarioBTLWallerMain*>(AIChip_ScenarioBTLWallerMain::Create());
            if (waller != nullptr) waller->BeginInWall(m_wallPoint, m_wallId);
            ReactPushFront(this, waller);
            SetState(kEscapeAgain);
            return kAIChipRunning;
        }
        world.SetVisible(owner, 0);
        OnlookerQueueEntry(owner, kOnlookerEntryStand);
        return kAIChipDone;
    default:
        // The onlooker it became has ended.
        return kAIChipDone;
    }
}

AIChip* MakeEscapeBTLChip() { return CreateAIChipOfKind<AIChip_EscapeBTL>(AIChip_EscapeBTL::kKind); }

void BeginEscapeBTLToWall(AIChip* chip, const EntityVec4& escape, const EntityVec4& wallPoint,
                          const EntityVec4& arrivePoint, int32_t wallId, int32_t kind) {
    // The kind test is what makes the downcast valid; a null chip is skipped as well.
    if (chip != nullptr && chip->m_kind == AIChip_EscapeBTL::kKind)
        static_cast<AIChip_EscapeBTL*>(chip)->BeginToWall(escape, wallPoint, arrivePoint, wallId, kind);
}

void BeginEscapeBTL(AIChip* chip, const EntityVec4& escape) {
    if (chip != nullptr && chip->m_kind == AIChip_EscapeBTL::kKind) static_cast<AIChip_EscapeBTL*>(chip)->Begin(escape);
}
