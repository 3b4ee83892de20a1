/*
 * Four independent chips for crowd and scenario humans, each advanced by its own Update and
 * keeping its progress in its members. The gesture chip alternates random waits with paired
 * gestures, and the return chip polls the player's distance. The audience chip searches until
 * FindWall sets m_ready, then hands its owner to an audience child at the chosen wall. The show
 * pub chip holds no members of its own and picks its motion from the shared music state at each
 * update.
 */
#include "src/wanderer/pair_walk_chips.h"

#include "engine/collision/closest_points.h"
#include "src/action/action_dispose_manager.h"
#include "src/action/action_manager.h"
#include "src/action/show_pub_music_state.h"
#include "src/entity/wall.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip_follow.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/pair_body.h"
#include "src/wanderer/pair_chips.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/story_chip_start.h"

namespace {

constexpr int32_t kPairWalkIdling = 62;
constexpr int32_t kPairWalkWalking = 92;
constexpr int32_t kPairWalkIdleRecordWord = 9;
constexpr int32_t kPairWalkUniqueEntry = 301;
constexpr int32_t kPairWalkUniqueMotion = 1265;
constexpr int32_t kReturnLaterWaiting = 58;
constexpr float kReturnLaterDistanceSquared = 25.0f;
constexpr int32_t kAudienceSearching = 35;
constexpr int32_t kAudienceWatching = 40;
constexpr int32_t kBattleAreaLimitWallActionId = 166;
constexpr int32_t kShowPubDancing = 68;

// Packs a segment for the closest-point query: the radius travels in start.w and the length in
// end.w. From (0,0,0) to (3,0,4) the length is 5 and the direction (0.6, 0, 0.8). Coinciding ends
// get a zero direction, which avoids dividing by zero.
ct::segment PairWalkSegment(const EntityVec4& a, const EntityVec4& b, float radius) {
    ct::segment s{};
    const float d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    s.start = ct::vec4{a.x, a.y, a.z, radius};
    s.direction = len > 0.0f ? ct::vec4{d[0] / len, d[1] / len, d[2] / len, 0.0f} : ct::vec4{0, 0, 0, 0};
    s.end = ct::vec4{b.x, b.y, b.z, len};
    return s;
}

}  // namespace

AIChip* CreateAIChipPairWalkRandomMot() {
    return CreateAIChipOfKind<AIChip_PairWalkRandomMot>(AIChip_PairWalkRandomMot::kKind);
}

// ---- paired gestures

void AIChip_PairWalkRandomMot::Begin(Human* partner, int32_t mode, int32_t secondWord) {
    m_partner.reset(partner);
    m_mode = mode;
    m_secondWord = secondWord;
    // A zero countdown lets the draw in Update happen as soon as the walking state is reached.
    m_countdown = 0;
}

int32_t AIChip_PairWalkRandomMot::ChooseGesture(Human* human, int32_t mode) {
    ReactBody& body = GetReactBody();
    const int32_t kind = body.CharacterKind(human);
    const bool plain = kind != 41 && kind != 13;
    // Matters only for kinds 41 and 13. When entry 301 resolves to this motion it is left out of
    // the choice, and 322 is in the running instead; plain humans never get 322.
    const bool unique = body.ActionSetMotion(human, kPairWalkUniqueEntry) == kPairWalkUniqueMotion;
    if (mode != 0) {
        if (plain) {
            static constexpr int32_t kEntries[3] = {301, 278, 315};
            return kEntries[Random15() % 3];
        }
        if (unique) return 322;
        static constexpr int32_t kEntries[2] = {322, 301};
        return kEntries[Random15() & 1];
    }
    if (plain) {
        static constexpr int32_t kEntries[3] = {278, 315, 301};
        return kEntries[Random15() % 3];
    }
    if (!unique) {
        static constexpr int32_t kEntries[3] = {322, 278, 301};
        return kEntries[Random15() % 3];
    }
    static constexpr int32_t kEntries[2] = {322, 278};
    return kEntries[Random15() & 1];
}

// The entry is drawn anew for every gesture, so the same one can come up twice running.
void AIChip_PairWalkRandomMot::StartGesture(Human* partner) {
    const int32_t entry = ChooseGesture(m_owner, m_mode);
    StoryStartChild(PairMakePartsMot(partner, m_mode, entry, m_secondWord, 1), &m_gesture);
}

int32_t AIChip_PairWalkRandomMot::Update() {
    auto* partner = dynamic_cast<Human*>(m_partner.get());
    if (State() == kAIChipStateBegin) {
        if (partner == nullptr) return kAIChipDone;
        // Such an owner stays in the idling state for good: it starts no gesture and the chip does
        // not end.
        if (GetPairBody().CharacterRecordWord(m_owner, kPairWalkIdleRecordWord) == 2) {
            SetState(kPairWalkIdling);
            return kAIChipRunning;
        }
        StartGesture(partner);
        SetState(kPairWalkWalking);
        return kAIChipRunning;
    }
    if (State() == kPairWalkIdling) return kAIChipRunning;
    // The wait uses up one update per count, and the draw comes in the update after it reaches 0.
    if (m_countdown > 0) {
        --m_countdown;
        return kAIChipRunning;
    }
    const int32_t x = Random15();
    // Three draws in four start a wait of 60 to 119 updates. The fourth tries a gesture and leaves
    // the countdown at 0, so the next update draws again; it does nothing while the previous
    // gesture is running or once the partner is gone.
    if ((x & 3) != 0) {
        m_countdown = 60 + Random15() % 60;
    } else if (m_gesture.chip == nullptr && m_gesture.result > kAIChipDelayed && partner != nullptr) {
        StartGesture(partner);
    }
    return kAIChipRunning;
}

// ---- return later

int32_t AIChip_ReturnHomeLater::Update() {
    SetState(kReturnLaterWaiting);
    Fighter* player = GetPlayerFighter();
    // Without a player there is nobody to wait for, and the chip ends without queuing the walk
    // home.
    if (player == nullptr || m_owner == nullptr) return kAIChipDone;
    EntityVec4 p, me;
    player->GetPosition(&p);
    m_owner->GetPosition(&me);
    const float dx = p.x - me.x, dz = p.z - me.z;
    // Compares squares and ignores height. The limit is 5 units, inclusive: an offset of 3 and 4
    // gives 25 and still waits.
    if (dx * dx + dz * dz <= kReturnLaterDistanceSquared) return kAIChipRunning;
    if (auto* home = static_cast<AIChip_ReturnHome*>(CreateAIChipReturnHome())) {
        home->Begin();
        AIChipRunner::AddPendingAppend(home);
    }
    return kAIChipDone;
}

// ---- audience of a fight

void AIChip_NPCAudience::FindWall() {
    auto* walls = dynamic_cast<CActBattleAreaLimitWall*>(GetActionById(kBattleAreaLimitWallActionId));
    // Returning early leaves m_ready at 0, so Update searches again next time.
    if (walls == nullptr || m_owner == nullptr) return;
    auto* dispose = dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId));
    Fighter* player = GetPlayerFighter();
    EntityVec4 me;
    m_owner->GetPosition(&me);
    CWallWanderer* taken = nullptr;
    for (uint64_t i = 0; i < walls->WallCount(); ++i) {
        auto* wall = dynamic_cast<CWallWanderer*>(walls->WallAt(i));
        if (wall == nullptr || (wall->m_wallFlags & kNPCAudienceWallSkipped) != 0) continue;
        // Recorded before the clearance test, so if no wall passes, the last usable one is still
        // taken.
        taken = wall;
        Fighter* flagged = dispose != nullptr ? dispose->FindParticipantFighter() : nullptr;
        // With no fighter or player there is no view to keep clear; the loop then runs on and
        // settles on the last usable wall.
        if (flagged == nullptr || player == nullptr) continue;
        EntityVec4 pp, fp, wp;
        player->GetPosition(&pp);
        flagged->GetPosition(&fp);
        wall->GetPosition(&wp);
        ct::vec4 onA{}, onB{};
        const ct::vec4 d = ct::closest_segment_segment(&onA, &onB, PairWalkSegment(pp, fp, kNPCAudienceCapsuleRadius),
                                                       PairWalkSegment(wp, me, 0.0f));
        // The player's view of the fighter stays clear of this member's way to the wall.
        if (d.x > kNPCAudienceCapsuleRadius * kNPCAudienceCapsuleRadius) break;
    }
    if (taken == nullptr) return;
    m_ready = 1;
    taken->GetPosition(&m_wallPoint);
    const EntityVec4 facing = taken->GetHeadingDir0();
    // Half a unit behind the wall's heading: facing (0, 0, 1) gives (0, 0, -0.5). Update adds the
    // same offset, so the audience child stands at the point pushed here.
    m_offset = EntityVec4{-0.5f * facing.x, -0.5f * facing.y, -0.5f * facing.z, 0.0f};
    m_wallTeamId = taken->GetTeamId();
    taken->PushAt(EntityVec4{m_wallPoint.x + m_offset.x, m_wallPoint.y + m_offset.y, m_wallPoint.z + m_offset.z, m_wallPoint.w});
    m_owner->SetFlags(m_owner->GetFlags() | kNPCAudienceEntityFlag);
    GetReactBody().SetCollisionGroup(m_owner, kNPCAudienceCollisionGroup);
}

int32_t AIChip_NPCAudience::Update() {
    if (m_owner == nullptr) return kAIChipDone;
    if (m_ready == 0) {
        SetState(kAudienceSearching);
        FindWall();
        if (m_ready == 0) return kAIChipRunning;
    }
    // m_ready stays 1 once a wall is taken, so a later update skips the search and begins here
    // with the same wall point and team.
    if (auto* wanderers = GetWandererManager())
        wanderers->AddReIdleId(m_owner->GetId());
    if (AIChip_Audience* audience = AIChip_Audience::Create()) {
        const float at[4] = {m_wallPoint.x + m_offset.x, m_wallPoint.y + m_offset.y, m_wallPoint.z + m_offset.z, m_wallPoint.w};
        AIChip_Audience::Setup(audience, at, uint32_t(m_wallTeamId));
        StoryPushChip(this, audience);
    }
    SetState(kAudienceWatching);
    return kAIChipRunning;
}

// ---- show pub

int32_t AIChip_ShowPub::Update() {
    SetState(kShowPubDancing);
    const ShowPubMusicState* music = GetShowPubMusicState();
    // Missing music counts as mode 0 and takes the fallback branch, which is why music can be read
    // without a test further down.
    const int32_t mode = music != nullptr ? music->mode : 0;
    ReactBody& body = GetReactBody();
    if (mode != 1 && mode != 2) {
        const int32_t motion = body.ActionSetMotion(m_owner, kShowPubFallbackEntry);
        // Queuing only when the motion differs keeps it from being restarted at every update; an
        // entry that yields no positive motion is skipped.
        if (motion > 0 && body.CurrentMotion(m_owner) != motion) body.QueueMotion(m_owner, motion, true);
        return kAIChipRunning;
    }
    const int32_t motion = mode == 1 ? kShowPubModeFirstMotion : kShowPubModeSecondMotion;
    // The rate is set only once the dance is the current motion; the update that queues it leaves
    // the rate alone. A tempo of 2 plays at rate 1.
    if (body.CurrentMotion(m_owner) == motion)
        body.SetPlayRate(m_owner, music->tempo * 0.5f);
    else
        body.QueueMotion(m_owner, motion, true);
    return kAIChipRunning;
}
