#include "src/wanderer/guide_chips.h"

#include <bit>
#include <cstring>

#include "engine/base/angle.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/fighter/stalker_manager.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/msg/talk_state.h"
#include "src/stage_parts/car_watch_list.h"
#include "src/util/collision_query.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/stalker_chip.h"
#include "src/wanderer/story_chip_start.h"

namespace {

EntityVec4 GuidePositionOf(Entity* e) {
    EntityVec4 p{};
    if (e != nullptr) e->GetPosition(&p);
    return p;
}

float GuideGroundDistance2(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

void GuideSetCollision(Human* h, bool on) {
    if (h != nullptr && h->m_motion != nullptr) h->m_motion->collision.SetEnabled(on);
}

CActionWandererManager* GuideWandererManager() {
    return GetWandererManager();
}

}  // namespace

GuideChipHooks& GetGuideChipHooks() {
    static GuideChipHooks hooks;
    return hooks;
}

// ---- Navi

void AIChip_Navi::BeginFromTalk(int32_t talkId, int32_t walkMode, float speed) {
    Begin(FindTalkEntityById(talkId), walkMode, speed, 0, 1, 1);
}

void AIChip_Navi::PlaceBesidePlayer(Entity* player) {
    const EntityVec4 p = GuidePositionOf(player);
    const int32_t heading = player->GetAngle();
    const float x = m_slot == 0 ? kGuideSideOffset[0] : -kGuideSideOffset[0];
    const float z = kGuideSideOffset[2];
    const float s = vqd::angle16_sin(heading & 0xFFFF), c = vqd::angle16_cos(heading & 0xFFFF);
    EntityVec4 spot{p.x + x * c + z * s, p.y + kGuideSideOffset[1], p.z - x * s + z * c, 0.0f};
    // Down to the ground under the spot (the spot itself when nothing is below within the probe).
    uint8_t hit = 0;
    const Brix::vec4 ground = CheckLineCollision(&hit, Brix::vec4{spot.x, spot.y, spot.z, 0.0f},
                                                 Brix::vec4{spot.x, spot.y - kGuideGroundProbe, spot.z, 0.0f}, 0xFFFF,
                                                 nullptr);
    if (hit != 0) spot.y = ground.y;
    m_owner->SetPosition(spot);
    m_owner->SetAngle(heading);
    // Set down in a new place, the guide must not stay held where it stood.
    GetReactBody().ClearCollisionHoldBit(m_owner);
    GuideSetCollision(m_owner, true);
}

void AIChip_Navi::PlaceAtInterest() {
    if (g_pEntityManager == nullptr) return;
    const CActEntityManager::Range range = g_pEntityManager->IdRangeOfKind(kGuideInterestIdKind);
    if (range.first == range.second) return;
    auto* place = static_cast<Entity*>(CActEntityManager::IdTree::cast(range.first)->value);
    if (place == nullptr) return;
    m_interest.reset(place);
    m_placedAtInterest = 1;
    // The place's record names, at +36, where the guide standing there writes its id; a record whose
    // offset leaves its data gets nothing written.
    if (const uint8_t* word = ResolvePayloadOffset(place->GetPlacementRecord(), 36, 4)) {
        const uint32_t id = m_owner->GetId();
        std::memcpy(const_cast<uint8_t*>(word), &id, 4);
    }
    m_owner->SetPosition(GuidePositionOf(place));
    m_owner->SetAngle(place->GetAngle());
    if (CActStalkerManager* stalkers = GetStalkerManager())
        if (m_slot >= 0 && m_slot < int32_t(CActStalkerManager::kMaxStalkers)) stalkers->holds[m_slot] = 1;
}

void AIChip_Navi::Begin(Entity* destination, int32_t walkMode, float speed, int32_t keepPlace, int32_t checkAhead,
                        int32_t showIcon) {
    m_set = 1;
    m_pauseDistance2 = kGuidePauseDistance2;
    m_resumeDistance2 = kGuideResumeDistance2;
    Entity* player = GetPlayerFighter();
    m_player.reset(player);
    m_destination.reset(destination);
    m_walkToEntity = walkMode;
    m_checkPlayerAhead = checkAhead;
    m_showIcon = showIcon;
    m_placedAtInterest = 0;
    m_aheadCountdown = 0;
    m_paused = 0;
    m_speed = speed;
    if (m_owner == nullptr) return;
    CActStalkerManager* stalkers = GetStalkerManager();
    // A third companion gets no slot: it stands on the second side and changes nothing of the manager.
    m_slot = stalkers != nullptr ? stalkers->RegisterStalker(int32_t(m_owner->GetId()), kGuideVoiceType) : -1;

    if (player != nullptr && keepPlace == 0 &&
        GuideGroundDistance2(GuidePositionOf(m_owner), GuidePositionOf(player)) > kGuideNearPlayer2)
        PlaceBesidePlayer(player);
    // A guide of the scene comes from farther off when the stalker manager asks for it.
    if (m_owner->GetId() != 0xFFFFFFFFu) RepositionFollowerAlongPaths(m_owner, GuidePositionOf(m_owner));
    if (m_owner->GetId() != 0xFFFFFFFFu) PlaceAtInterest();

    ReactBody& body = GetReactBody();
    body.ReapplyActionSet(m_owner);
    // Only the guide's own id in its collision mask: it passes through the crowd it leads the player through.
    body.SetCollisionMask(m_owner, m_owner->GetId());
    m_owner->SetFlags(m_owner->GetFlags() | kGuideEntityFlag);
    // The street's cars look out for the guide (it walks where the player is taken, roads included).
    CarWatchList::Add(m_owner);
    if (m_speed < kGuideMinimumSpeed) m_speed = kGuideMinimumSpeed;
    m_owner->m_placementFlags |= kGuidePlacementFlag;
    m_owner->m_statusWord |= kGuideWalkerFlag;
    body.SetGroundCollision(m_owner, false);
    if (CActionWandererManager* wanderers = GuideWandererManager()) wanderers->MoveWanderer(m_owner, eWandererWatching);
    m_pathGroupId = 0;
    if (m_owner->HasPlacementRecord() != 0) {
        size_t size = 0;
        const uint8_t* payload = GetPlacementPayload(m_owner, &size);
        if (payload != nullptr && size >= 40) std::memcpy(&m_pathGroupId, payload + 36, 4);
    }
}

void AIChip_Navi::StartWalk() {
    GuideChipHooks& hooks = GetGuideChipHooks();
    AIChip* walk = nullptr;
    if (hooks.createWalk != nullptr) {
        walk = hooks.createWalk(this);
    } else if (m_walkToEntity != 0) {
        auto* w = static_cast<AIChip_WalkToEntity*>(CreateAIChipWalkToEntity());
        Entity* d = m_destination.get();
        if (w != nullptr) w->Begin(d, m_pathGroupId, m_speed, kGuideWalkArrivalRadius, kGuideSightDistance, 0);
        walk = w;
    } else {
        auto* w = static_cast<AIChip_MoveToEntity*>(CreateAIChipMoveToEntity());
        if (w != nullptr) {
            // Up to the destination at the guide's own pace and in its own path group, facing it at the end.
            AimParams params = AimParamsTo(GuidePositionOf(m_destination.get()));
            params.arrivalRadius = kGuideArrivalRadius;
            params.sightDistance = kGuideSightDistance;
            params.pathGroup = m_pathGroupId;
            params.speed = m_speed;
            params.walkValueA = 0;
            params.walkValueB = 0;
            params.keepFullSpeed = 0;
            params.shortcuts = 1;
            params.noFinalLineTest = 0;
            w->Begin(params, m_destination.get(), 1);
        }
        walk = w;
    }
    StoryStartChild(walk, &m_walk);
}

// Resume points: 233 and 235 waiting at a place, 343 walking.
int32_t AIChip_Navi::Update() {
    if (m_set == 0 && m_begun) {
        float speed = 0.0f;
        std::memcpy(&speed, &m_setup.w[2], 4);
        BeginFromTalk(int32_t(m_setup.w[0]), int32_t(m_setup.w[1]), speed);
    }
    switch (State()) {
    case kAIChipStateBegin:
        GuideSetCollision(m_owner, true);
        if (m_showIcon != 0) {
            StoryChipHooks& hooks = GetStoryChipHooks();
            if (hooks.createMapIcon != nullptr) StoryStartChild(hooks.createMapIcon(kGuideMapIcon, kGuideMapHeadingSource), &m_mapIcon);
        }
        if (m_placedAtInterest != 0) {
            // Standing at its place the guide stays on the ground under it.
            GetReactBody().SetGroundCollision(m_owner, true);
            // The place's height need not be the ground's: it stands on the ground from the first step.
            if (m_owner != nullptr && m_owner->m_motion != nullptr) m_owner->m_motion->SnapToGround();
            StoryPlayEntry(m_owner, kGuideWaitEntry);
            SetState(233);
            return kAIChipRunning;
        }
        GetReactBody().SetGroundCollision(m_owner, false);
        StartWalk();
        SetState(343);
        return kAIChipRunning;
    case 233:
    case 235:
        // Waits at its place for good, playing its wait motion again whenever it ends.
        if (StoryMotionEnded(m_owner) != 0) StoryPlayEntry(m_owner, kGuideWaitEntry);
        SetState(235);
        return kAIChipRunning;
    default:
        break;
    }
    if (m_walk.chip == nullptr && m_walk.result > kAIChipDelayed) return kAIChipDone;
    if (m_owner == nullptr) return kAIChipRunning;
    // Held every step: a guide replaced on the same human gives these back at its exit.
    m_owner->m_statusWord |= kGuideWalkerCrossing;
    m_owner->m_placementFlags |= kGuidePlacementFlag;
    m_owner->SetFlags(m_owner->GetFlags() | kGuideEntityFlag);
    GuideSetCollision(m_owner, true);
    GetReactBody().SetGroundCollision(m_owner, false);
    if (m_aheadCountdown > 0) --m_aheadCountdown;
    Entity* player = m_player.get();
    Entity* destination = m_destination.get();
    const EntityVec4 here = GuidePositionOf(m_owner);
    const EntityVec4 p = GuidePositionOf(player);
    bool ahead = false;
    if (m_checkPlayerAhead != 0 && m_aheadCountdown == 0 && player != nullptr && destination != nullptr) {
        const EntityVec4 d = GuidePositionOf(destination);
        ahead = GuideGroundDistance2(p, d) < GuideGroundDistance2(here, d);
    }
    const float s = player != nullptr ? GuideGroundDistance2(here, p) : 0.0f;
    if (s <= m_pauseDistance2 || ahead) {
        if (m_paused != 0 && (s < m_resumeDistance2 || ahead)) {
            AIChip::Abandon(&m_walk);
            AIChip::Abandon(&m_idle);
            m_paused = 0;
            StartWalk();
            if (m_checkPlayerAhead != 0) m_aheadCountdown = kGuideAheadCheckSteps;
        }
    } else if (m_paused == 0) {
        AIChip::Abandon(&m_walk);
        m_paused = 1;
        auto* idle = static_cast<AIChip_Idle*>(CreateAIChipIdle());
        if (idle != nullptr) idle->BeginById(AIChip_Idle::StandingMotionOf(m_owner));
        StoryStartChild(idle, &m_walk);
    }
    return kAIChipRunning;
}

void AIChip_Navi::Exit() {
    if (m_owner == nullptr) return;
    GuideSetCollision(m_owner, false);
    CarWatchList::Remove(m_owner);
    if (CActStalkerManager* stalkers = GetStalkerManager()) stalkers->UnregisterStalker(int32_t(m_owner->GetId()));
    // Everything the guide set on its human goes back, so that the human walks on as an ordinary walker.
    m_owner->m_placementFlags &= ~kGuidePlacementFlag;
    m_owner->m_statusWord &= ~(kGuideWalkerCrossing | kGuideWalkerFlag);
    m_owner->SetFlags(m_owner->GetFlags() & ~kGuideEntityFlag);
}

// ---- bag

namespace {
void GuideSelectBag(Human* h) {
    if (h != nullptr && h->m_motion != nullptr) h->m_motion->SetActionSet(kGuideBagActionSet);
}
}  // namespace

void AIChip_HaveBag::Begin() { GuideSelectBag(m_owner); }

int32_t AIChip_HaveBag::Update() {
    GuideSelectBag(m_owner);
    return kAIChipRunning;
}

void AIChip_NaviHaveBag::Begin(int32_t talkId, int32_t walkMode, float speed) {
    m_set = 1;
    m_destination = FindTalkEntityById(talkId);
    GuideSelectBag(m_owner);
    m_walkMode = walkMode;
    m_speed = speed;
    m_further = 0;
}

int32_t AIChip_NaviHaveBag::Update() {
    if (State() != kAIChipStateBegin) return kAIChipRunning;
    if (m_set == 0 && m_begun) {
        float speed = 0.0f;
        std::memcpy(&speed, &m_setup.w[2], 4);
        Begin(int32_t(m_setup.w[0]), int32_t(m_setup.w[1]), speed);
    }
    auto* bag = static_cast<AIChip_HaveBag*>(CreateAIChipHaveBag());
    if (bag != nullptr) bag->Begin();
    StoryStartChild(bag);
    auto* guide = static_cast<AIChip_Navi*>(CreateAIChipNavi());
    if (guide != nullptr) guide->Begin(m_destination, m_walkMode, m_speed, m_further, 1, 1);
    StoryStartChild(guide);
    SetState(52);
    return kAIChipRunning;
}

AIChip* CreateAIChipHaveBag() { return CreateAIChipOfKind<AIChip_HaveBag>(AIChip_HaveBag::kKind); }
