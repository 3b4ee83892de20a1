/*
 * Keeps two walking humans together and joins hands. The leader and follower chips each start a
 * look-at child and gesture children, and a managed owner is moved to the watching list from the
 * begin call until Exit, so a begin call has to precede the first Update. Either chip queues a
 * solitary walk and finishes once it finds the other human hidden. The hand chip keeps a joined or
 * parted state in m_handFlags: MayJoin decides it, Step eases both hands towards a shared point
 * while it holds, and Exit turns the hands back to identity.
 */
#include "src/wanderer/pair_chips.h"

#include <cmath>

#include "src/wanderer/chip_geometry.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/pair_body.h"
#include "src/wanderer/pair_walk_chips.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/story_chip_start.h"

namespace {

constexpr int32_t kPairMasterWalking = 218;
constexpr int32_t kPairSlaveFollowing = 234;
constexpr int32_t kTiedHandsAfterDelay = 108;
constexpr int32_t kTiedHandsStepping = 279;
constexpr int32_t kTiedHandsFirstDelay = 30;
constexpr int32_t kTiedHandsLookSteps = 30;
// Angles are 16-bit with 65536 to the full turn, so 0x1000 is 22.5 degrees.
constexpr int32_t kTiedHandsTurnLimit = 0x1000;
constexpr float kTiedHandsLookHeight = 1.3f;
constexpr float kTiedHandsPlayerHandDrop = 0.57f;
constexpr float kTiedHandsDefaultHeight = 0.9f;

CActionWandererManager* PairManager() {
    return GetWandererManager();
}

// Gives null both when the entity is gone and when it is not a Human, so callers need just one
// null test.
Human* PairHumanOf(const otl::weak_ref<Entity>& ref) { return dynamic_cast<Human*>(ref.get()); }

bool PairIsHidden(const Entity* e) { return e != nullptr && (e->GetFlags() & kEntityFlagHidden) != 0; }

EntityVec4 PairPositionOf(Entity* e) {
    EntityVec4 p;
    if (e != nullptr) e->GetPosition(&p);
    return p;
}

EntityVec4 PairAdd(const EntityVec4& a, const EntityVec4& b, float s) {
    return EntityVec4{a.x + b.x * s, a.y + b.y * s, a.z + b.z * s, a.w};
}

// A rotation about the x axis by a 16-bit angle, as a quaternion (x, y, z, w).
void PairRotationX(int32_t angle, float out[4]) {
    const float half = float(angle) * (3.14159265358979f / 65536.0f);
    out[0] = std::sin(half);
    out[1] = 0.0f;
    out[2] = 0.0f;
    out[3] = std::cos(half);
}

constexpr float kPairIdentity[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// Only humans the wanderer manager keeps (their life-list link is in use) move between its lists.
bool PairIsManaged(const Human* owner) { return owner != nullptr && owner->m_managerLinks.links[0].next != nullptr; }

// The gesture the pair chips start beside their partner.
AIChip* PairMakeGesture(int32_t randomGesture, Human* partner, int32_t mode, int32_t motionA, int32_t motionB) {
    if (randomGesture != 0) {
        auto* chip = static_cast<AIChip_PairWalkRandomMot*>(CreateAIChipPairWalkRandomMot());
        if (chip != nullptr) chip->Begin(partner, mode, motionB);
        return chip;
    }
    return PairMakePartsMotWithMotion(partner, mode, motionA, motionB, 0);
}

}  // namespace

// ---- list stay

void PairListStay::Enter(Human* owner) {
    // The list has to be read before MoveWanderer below changes it; afterwards everyone would seem
    // to have been watching already.
    chipListWasBusy = PairIsManaged(owner) && owner->m_managerLinks.links[1].next != nullptr &&
                              owner->m_managerLinks.links[1].list_number() == eWandererWatching
                          ? 1
                          : 0;
    if (CActionWandererManager* m = PairManager(); m != nullptr && PairIsManaged(owner)) m->MoveWanderer(owner, eWandererWatching);
}

// Just one bit is remembered, so an owner that came from a list other than the watching one ends
// up in the calm list.
void PairListStay::Leave(Human* owner) {
    if (CActionWandererManager* m = PairManager(); m != nullptr && PairIsManaged(owner))
        m->MoveWanderer(owner, chipListWasBusy != 0 ? eWandererWatching : eWandererCalm);
}

// ---- pair leader

void AIChip_WanderingMaster::Begin(float lateralOffset, PathEdge* startEdge, int32_t motionA, int32_t motionB, Human* partner) {
    // The values are only stored here; the children that use them are made in Update. The edge may
    // be null or vanish later, as StartWalk reads it afresh for each walk.
    m_lateralOffset = lateralOffset;
    m_startEdge.reset(startEdge);
    m_pairMotionA = motionA;
    m_pairMotionB = motionB;
    m_partner.reset(partner);
    m_randomGesture = 0;
    m_list.Enter(m_owner);
    if (m_owner != nullptr) m_owner->m_statusWord |= kWalkerPaired;
}

void AIChip_WanderingMaster::BeginRandomGesture(float lateralOffset, PathEdge* startEdge, int32_t motionB, Human* partner) {
    m_lateralOffset = lateralOffset;
    m_startEdge.reset(startEdge);
    m_pairMotionB = motionB;
    m_partner.reset(partner);
    m_randomGesture = 1;
    m_list.Enter(m_owner);
    if (m_owner != nullptr) m_owner->m_statusWord &= ~kWalkerPaired;
}

void AIChip_WanderingMaster::Exit() { m_list.Leave(m_owner); }

// Runs at the start and again whenever the walk child has ended, with the same lateral offset and
// start edge each time. The fixed-speed argument is 1 in both cases.
void AIChip_WanderingMaster::StartWalk(int32_t noLookAround) {
    StoryStartChild(PairMakeWandering(m_lateralOffset, m_startEdge.get(), 0, 0, 1, noLookAround), &m_walk);
}

int32_t AIChip_WanderingMaster::Update() {
    Human* partner = PairHumanOf(m_partner);
    if (State() == kAIChipStateBegin) {
        // The first update starts the look-at and the walk but no gesture; that is left to the
        // updates that follow. This first walk has look-around switched off, while restarted ones
        // pass 0 and allow it.
        StoryStartChild(PairMakeWalkerLookAt(partner));
        StartWalk(1);
        SetState(kPairMasterWalking);
        return kAIChipRunning;
    }
    // A partner that was deleted does not end the walk; one that hides does.
    if (PairIsHidden(partner)) {
        // The replacement walk is queued before the chip reports done, so the owner has something
        // to go on with. If no walk can be made the chip still ends.
        if (AIChip* walk = PairMakeWanderingRandomOffset()) AIChipRunner::AddPendingAppend(walk);
        return kAIChipDone;
    }
    // An empty handle is not enough: the result must also have passed kAIChipDelayed before a
    // child counts as finished and is started again. The same test guards the gesture below.
    if (m_walk.chip == nullptr && m_walk.result > kAIChipDelayed) StartWalk(0);
    if (m_gesture.chip == nullptr && m_gesture.result > kAIChipDelayed)
        StoryStartChild(PairMakeGesture(m_randomGesture, partner, 0, m_pairMotionA, m_pairMotionB), &m_gesture);
    return kAIChipRunning;
}

// ---- pair follower

void AIChip_PairSlave::Follow(Human* master, const EntityVec4& offset) {
    m_followOffset = offset;
    GetPairBody().FollowPartner(m_owner, master, offset);
    m_master.reset(master);
    m_list.Enter(m_owner);
    if (m_owner != nullptr) m_owner->m_statusWord |= kWalkerPaired;
}

void AIChip_PairSlave::BeginRandomGesture(Human* master, const EntityVec4& offset, int32_t motionB) {
    m_pairMotionB = motionB;
    Follow(master, offset);
    m_randomGesture = 1;
}

void AIChip_PairSlave::BeginPartsGesture(Human* master, int32_t motionA, const EntityVec4& offset, int32_t motionB) {
    m_pairMotionA = motionA;
    m_pairMotionB = motionB;
    Follow(master, offset);
    m_randomGesture = 0;
}

void AIChip_PairSlave::Exit() {
    // StopFollow breaks the motion link first, then the gesture is stopped and the list and flag
    // are restored. Without this the owner would keep trailing the master after the chip is gone.
    GetPairBody().StopFollow(m_owner);
    GetReactBody().StopPartsMotion(m_owner);
    m_list.Leave(m_owner);
    if (m_owner != nullptr) m_owner->m_statusWord &= ~kWalkerPaired;
}

int32_t AIChip_PairSlave::Update() {
    Human* master = PairHumanOf(m_master);
    if (State() == kAIChipStateBegin) {
        StoryStartChild(PairMakeWalkerLookAt(master));
        // The follower starts its gesture once, here, and does not restart it in later updates,
        // unlike the leader. A missing master gets no gesture, and the next update ends the chip.
        if (master != nullptr)
            StoryStartChild(PairMakeGesture(m_randomGesture, master, 1, m_pairMotionA, m_pairMotionB), &m_gesture);
        SetState(kPairSlaveFollowing);
        return kAIChipRunning;
    }
    // PairIsHidden answers false for null, so a deleted master needs its own test. The follower
    // cannot go on without one, whereas the leader can.
    if (master == nullptr || PairIsHidden(master)) {
        if (AIChip* walk = PairMakeWanderingRandomOffset()) AIChipRunner::AddPendingAppend(walk);
        return kAIChipDone;
    }
    return kAIChipRunning;
}

// ---- hand holding

AIChip* CreateAIChipTiedHands() { return CreateAIChipOfKind<AIChip_TiedHands>(kAIChipKindTiedHands); }

// The order of the humans matters: the first is driven through arm solver 0 and the second through
// solver 1, each with its own bone and hand rotation.
AIChip* CreateTiedHandsChip(Human* first, Human* second, int32_t withPlayer) {
    auto* chip = static_cast<AIChip_TiedHands*>(CreateAIChipTiedHands());
    if (chip != nullptr) chip->Begin(first, second, withPlayer);
    return chip;
}

AIChip_TiedHands::~AIChip_TiedHands() {
    m_secondHuman.reset(nullptr);
    m_firstHuman.reset(nullptr);
}

void AIChip_TiedHands::Begin(Human* first, Human* second, int32_t withPlayer) {
    PairBody& body = GetPairBody();
    m_firstHuman.reset(first);
    m_secondHuman.reset(second);
    m_withPlayer = withPlayer;
    m_lookSteps = 0;
    m_handFlags = 0;
    // With the player the arms are at full weight from the first step; otherwise the weight starts
    // at 0 and Step raises it.
    m_handWeight = withPlayer != 0 ? 1.0f : 0.0f;
    const int32_t kindA = body.HumanInfoKind(first), kindB = body.HumanInfoKind(second);
    // Kind 5 on either side selects the larger set. m_reach is how far to the side the partner is
    // expected, and the root of m_reachSquared is the error allowed around that spot: 0.65 around
    // 0.8 here, 0.6 around 0.7 in the other case.
    if (kindA == 5 || kindB == 5) {
        m_handHeight = 0.9f;
        m_reachSquared = 0.4225f;
        m_reach = 0.8f;
    } else {
        m_handHeight = 0.7f;
        m_reachSquared = 0.36f;
        m_reach = 0.7f;
    }
    m_firstHand = body.BonePosition(first, kTiedHandsFirstBone);
    m_secondHand = body.BonePosition(second, kTiedHandsSecondBone);
    // Both kinds must match, in either order; kind 5 with anything but 16 gets the larger reach
    // without this flag.
    if ((kindA == 16 && kindB == 5) || (kindA == 5 && kindB == 16)) m_handFlags |= kTiedHandsChildAndAdult;
}

void AIChip_TiedHands::Exit() {
    Human* first = PairHumanOf(m_firstHuman);
    Human* second = PairHumanOf(m_secondHuman);
    if ((m_handFlags & kTiedHandsGesture) != 0) {
        // The gesture was requested on the owner's motion: that is where it stops.
        GetReactBody().StopPartsMotion(m_owner);
        m_handFlags &= ~kTiedHandsGesture;
    }
    GetPairBody().SetHandRotation(first, 0, kPairIdentity);
    GetPairBody().SetHandRotation(second, 1, kPairIdentity);
}

bool AIChip_TiedHands::MayJoin(Human* first, Human* second) const {
    // A hand whose human is gone holds nothing, with the player or not.
    if (first == nullptr || second == nullptr) return false;
    // The player's pair skips the angle, distance and status tests below, so it stays joined as
    // long as both humans exist.
    if (m_withPlayer != 0) return true;
    if (std::abs(AngleDiff16(first->GetAngle(), second->GetAngle())) >= kTiedHandsTurnLimit) return false;
    if (GetReactBody().SharedModeWord() == 1) return false;
    const float reachLimit = std::sqrt(m_reachSquared);
    const EntityVec4 a = PairPositionOf(first), b = PairPositionOf(second);
    // Each human is tested from its own side, the first along heading 2 and the second along
    // heading 3. With reach 0.7, a partner 0.7 away on the expected side gives an error of 0,
    // while one equally far on the opposite side gives 1.4 and fails the 0.6 limit.
    if (StreetDistance(PairAdd(a, first->GetHeadingDir2(), m_reach), b) > reachLimit) return false;
    if (StreetDistance(PairAdd(b, second->GetHeadingDir3(), m_reach), a) > reachLimit) return false;
    return ((first->m_statusWord | second->m_statusWord) & kWalkerHeldByChip) == 0;
}

void AIChip_TiedHands::Step(Human* first, Human* second) {
    PairBody& body = GetPairBody();
    ReactBody& react = GetReactBody();
    Fighter* player = GetPlayerFighter();
    const bool childAndAdult = (m_handFlags & kTiedHandsChildAndAdult) != 0;

    // The player looks at the child he leads: at first, and later while he walks and nobody talks.
    if ((m_handFlags & kTiedHandsJoined) != 0 && childAndAdult && player != nullptr && m_owner != nullptr) {
        // Counts joined steps only and is reset in Begin alone, so parting and joining again does
        // not grant another 30 unconditional looks.
        ++m_lookSteps;
        if (m_lookSteps <= kTiedHandsLookSteps || (!react.ConversationActive() && react.LocomotionKind(player, 1))) {
            EntityVec4 at = PairAdd(PairPositionOf(m_owner), m_owner->GetHeadingDir0(), 1.0f);
            at.y += kTiedHandsLookHeight;
            body.AimLook(player, at);
        }
    }

    const bool join = MayJoin(first, second);
    if (join && (m_handFlags & kTiedHandsJoined) == 0) {
        // Seeding from the real bones at the moment of joining makes the easing below start where
        // the hands are, not at a point left from an earlier join.
        m_firstHand = body.BonePosition(first, kTiedHandsFirstBone);
        m_secondHand = body.BonePosition(second, kTiedHandsSecondBone);
        m_handFlags |= kTiedHandsJoined;
    } else if (!join && (m_handFlags & kTiedHandsJoined) != 0) {
        m_handFlags &= ~kTiedHandsJoined;
        if (childAndAdult) {
            react.StopPartsMotion(m_owner);
            m_handFlags &= ~kTiedHandsGesture;
        }
    }

    // Past this test MayJoin has just returned true, so first and second are both non-null for the
    // rest of the step.
    if ((m_handFlags & kTiedHandsJoined) == 0) {
        body.SetHandRotation(first, 0, kPairIdentity);
        body.SetHandRotation(second, 1, kPairIdentity);
        return;
    }
    if (childAndAdult) {
        m_handFlags |= kTiedHandsGesture;
        react.RequestPartsMotion(m_owner, kTiedHandsGestureMotion, 6, 1);
        if (player != nullptr) {
            EntityVec4 p;
            player->GetPosition(&p);
            // Replaces the height from Begin on each joined step so the joint follows the player's
            // hand. A bone 1.45 above the player's position gives 1.45 - 0.57 = 0.88.
            m_handHeight = body.BonePosition(player, kTiedHandsPlayerHandBone).y - kTiedHandsPlayerHandDrop - p.y;
        } else {
            m_handHeight = kTiedHandsDefaultHeight;
        }
    }
    const EntityVec4 a = PairPositionOf(first), b = PairPositionOf(second);
    EntityVec4 point{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f + m_handHeight, (a.z + b.z) * 0.5f, 0.0f};
    EntityVec4 aimFirst = point, aimSecond = point;
    if (m_withPlayer == 0) {
        if (childAndAdult && player != nullptr) aimFirst = aimSecond = PairAdd(point, player->GetHeadingDir0(), 0.15f);
    } else if (player != nullptr) {
        aimFirst = PairAdd(point, player->GetHeadingDir3(), 0.05f);
        aimSecond = PairAdd(PairAdd(point, player->GetHeadingDir0(), -0.06f), player->GetHeadingDir2(), 0.03f);
    }
    // Each step closes half of the remaining gap, so 0.4 becomes 0.2, then 0.1. The weight rises
    // the same way, from 0 to 0.5, 0.75 and 0.875, which keeps the arms from snapping.
    m_firstHand = PairAdd(m_firstHand, EntityVec4{aimFirst.x - m_firstHand.x, aimFirst.y - m_firstHand.y, aimFirst.z - m_firstHand.z, 0}, 0.5f);
    m_secondHand = PairAdd(m_secondHand, EntityVec4{aimSecond.x - m_secondHand.x, aimSecond.y - m_secondHand.y, aimSecond.z - m_secondHand.z, 0}, 0.5f);
    m_handWeight += (1.0f - m_handWeight) * 0.5f;
    body.SetArmTarget(first, 0, m_firstHand, m_handWeight);
    body.SetArmTarget(second, 1, m_secondHand, m_handWeight);
    float q[4];
    // 6144 is 33.75 degrees. Without the player the two hands turn by opposite angles; with the
    // player the first turns 90 degrees and the second -33.75.
    PairRotationX(m_withPlayer != 0 ? 0x4000 : -6144, q);
    body.SetHandRotation(first, 0, q);
    PairRotationX(m_withPlayer != 0 ? -6144 : 6144, q);
    body.SetHandRotation(second, 1, q);
}

int32_t AIChip_TiedHands::Update() {
    if (State() == kAIChipStateBegin) {
        SetState(kTiedHandsAfterDelay);
        // A child and adult pair falls through and steps in the very first update; other pairs set
        // a delay first.
        if ((m_handFlags & kTiedHandsChildAndAdult) == 0) {
            m_delay = kTiedHandsFirstDelay;
            return kAIChipRunning;
        }
    }
    SetState(kTiedHandsStepping);
    Step(PairHumanOf(m_firstHuman), PairHumanOf(m_secondHuman));
    return kAIChipRunning;
}

AIChip* CreateTiedHandsWithWalker(Entity* player, Human* walker) {
    // An entity that is not a Human becomes null here; the chip is still made, but MayJoin then
    // refuses for good.
    return CreateTiedHandsChip(walker, dynamic_cast<Human*>(player), 0);
}

AIChip* CreateTiedHandsWithPlayer(Entity* player, Human* owner) {
    return CreateTiedHandsChip(dynamic_cast<Human*>(player), owner, 1);
}
