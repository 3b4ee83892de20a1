/*
 * Takes a walker over a pedestrian crossing. AIChip_Crosswalk chooses a style in Begin, starts the
 * matching walker chip in its first Update and then, until that child ends, switches the owner's
 * collision by distance to the player. The walkers are state machines built on shared steps: turn
 * along the edge, wait for the walk signal, pause briefly and cross until m_mayGo is set. That
 * flag comes from the navigator's edge-entered callback, which holds a pointer to the chip and so
 * has to be removed before the chip is destroyed.
 */
#include "src/wanderer/crosswalk_chips.h"

#include "src/human.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/walk_path.h"
#include "src/wanderer/walk_path_body.h"
#include "src/wanderer/wander_chips.h"
#include "src/wanderer/wanderer.h"

namespace {

constexpr uint32_t kCrossingRunning = 178;

// Resume points of the plain crossing.
enum CrossNormalState : uint32_t {
    kNormalFace = 73,
    kNormalNoEdge = 76,
    kNormalTurned = 81,
    kNormalWaitWalk = 97,
    kNormalPaused = 100,
    kNormalBlinkPaused = 113,
    kNormalReady = 117,
    kNormalHurrying = 122,
};
// Resume points of the phoning crossing.
enum CrossPhoneState : uint32_t {
    kPhoneFace = 141,
    kPhoneNoEdge = 144,
    kPhoneKerb = 149,
    kPhoneTakingOut = 156,
    kPhoneWaitWalk = 172,
    kPhonePaused = 175,
    kPhoneBlinkPaused = 186,
    kPhoneReady = 190,
    kPhoneHurrying = 195,
};
// Resume points of the mailing crossing.
enum CrossMailState : uint32_t {
    kMailFace = 143,
    kMailNoEdge = 146,
    kMailKerb = 151,
    // Equal to kPhoneTakingOut, which causes no clash because each walker switches over its own
    // enum only.
    kMailPaused = 156,
    kMailTakingOut = 161,
    kMailAtKerb = 175,
    kMailPuttingAway = 183,
    kMailPutAway = 184,
    kMailKeepPaused = 191,
    kMailBlinkPaused = 203,
    kMailReady = 207,
    kMailHurrying = 212,
    kMailLingered = 236,
    kMailLastPutAway = 237,
};

constexpr int32_t kCrossDeniedKindA = 23;
constexpr int32_t kCrossDeniedKindB = 51;
constexpr int32_t kCrossMailPatience = 640;

// A negative motion means that the owner's action set has no such entry.
bool CrosswalkHasEntry(Human* owner, int32_t entry) { return GetReactBody().ActionSetMotion(owner, entry) >= 0; }

}  // namespace

const char* CrosswalkPhoneModel(int32_t carryCategory) {
    if (carryCategory >= 2 && carryCategory <= 4) return "ACYAM0100";
    if (carryCategory == 5) return "ACYAM0102";
    return "ACQEB0101";
}

// ---- AIChip_Crosswalk

void AIChip_Crosswalk::Begin(WanderingNavigator* navigator) {
    Human* owner = m_owner;
    m_navigator = navigator;
    // 0 is the plain crossing, 1 phoning and 2 mailing. It is set first so that the early returns
    // below leave the plain one.
    m_crossStyle = 0;
    if (owner == nullptr) return;
    WalkBody& walk = GetWalkBody();
    const uint32_t flags = owner->m_statusWord;
    if ((flags & kWalkerNoPhoneA) != 0) return;
    // The record flag alone does not rule out a phone; the human must also be of one of the two
    // listed kinds.
    if ((walk.HumanRecordFlags(owner) & kHumanRecordNoPhone) != 0) {
        const int32_t kind = walk.HumanKind(owner);
        if (kind == kCrossDeniedKindA || kind == kCrossDeniedKindB) return;
    }
    // A walker with something in hand keeps the matching style instead of drawing a new one; a
    // prop that is neither for phoning nor for mailing gives the plain crossing.
    if ((flags & kWalkerHoldsProp) != 0) {
        m_crossStyle = (flags & kWalkerPhoning) != 0 ? 1 : (flags & kWalkerMailing) != 0 ? 2 : 0;
        return;
    }
    // The product of two draws is not spread evenly over the styles: it is divisible by 3 whenever
    // either draw is, so about 5 in 9 walkers cross plainly and 2 in 9 use each phone style. The
    // largest product, 32767 * 32767, still fits in 32 signed bits.
    const int32_t x = Random15();
    const int32_t y = Random15();
    m_crossStyle = (x * y) % 3;
    // A style whose taking-out motion is missing would leave the walker with nothing to play, so
    // it falls back to plain.
    if (m_crossStyle == 1 && !CrosswalkHasEntry(owner, kCrossPhoneOutCall)) m_crossStyle = 0;
    if (m_crossStyle == 2 && !CrosswalkHasEntry(owner, kCrossPhoneOutMail)) m_crossStyle = 0;
}

// Collision is switched off whatever the last distance test in Update had chosen.
void AIChip_Crosswalk::Exit() {
    GetReactBody().SetCollisionOn(m_owner, false);
    if (m_navigator != nullptr) m_navigator->m_flags |= kNavigatorSkipCrosswalks;
}

int32_t AIChip_Crosswalk::Update() {
    Human* owner = m_owner;
    if (State() == kAIChipStateBegin) {
        AIChipCrossWalker* walker = nullptr;
        if (m_crossStyle == 1) {
            auto* phone = static_cast<AIChip_WalkPhone*>(CreateAIChipWalkPhone());
            if (phone != nullptr) phone->Begin(m_navigator);
            walker = phone;
        } else if (m_crossStyle == 2) {
            auto* mail = static_cast<AIChip_WalkMail*>(CreateAIChipWalkMail());
            if (mail != nullptr) mail->Begin(m_navigator);
            walker = mail;
        } else {
            walker = static_cast<AIChip_WalkNormal*>(CreateAIChipWalkNormal());
            if (walker != nullptr) walker->Begin(m_navigator);
        }
        // Without a walker nothing would ever end this chip, so it fails at once.
        if (walker == nullptr) return kAIChipFailed;
        ReactStartChild(walker, &m_walk);
        SetState(kCrossingRunning);
        return kAIChipRunning;
    }
    if (m_walk.result > kAIChipDelayed) {
        m_walk.chip = nullptr;
        return kAIChipDone;
    }
    // Collision with the player only near the player.
    const WandererPlayerCache& cache = GetWandererPlayerCache();
    if (cache.player != nullptr && owner != nullptr) {
        const EntityVec4 p = ReactPositionOf(owner);
        const float dx = p.x - cache.position.x, dy = p.y - cache.position.y, dz = p.z - cache.position.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // Distances are compared squared, which saves a root. A value that passes neither test
        // leaves the collision as it is, so it does not flicker around a single limit.
        if (d2 > kCrossCollisionOffSq)
            GetReactBody().SetCollisionOn(owner, false);
        else if (d2 < kCrossCollisionOnSq)
            GetReactBody().SetCollisionOn(owner, true);
    }
    return kAIChipRunning;
}

// ---- the walkers' common steps

void CrosswalkEdgeBody::Invoke(PathEdge* edge) { m_chip->OnEdge(edge); }

// Without a navigator no callback is registered, and m_mayGo then stays 0.
void AIChipCrossWalker::Begin(WanderingNavigator* navigator) {
    m_navigator = navigator;
    m_mayGo = 0;
    if (m_navigator != nullptr) {
        m_edgeBody = new CrosswalkEdgeBody(this);
        m_navigator->AddEdgeEnteredCallback(m_edgeBody);
    }
}

// Covers a chip destroyed without its Exit. The navigator must still exist at this point, because
// its callback list is changed.
AIChipCrossWalker::~AIChipCrossWalker() {
    if (m_navigator != nullptr && m_edgeBody != nullptr) WalkRemoveNavigatorCallback(m_navigator->m_edgeEntered, m_edgeBody);
}

void AIChipCrossWalker::Exit() {
    if (m_navigator == nullptr) return;
    m_navigator->m_flags |= kNavigatorSkipCrosswalks;
    if (m_edgeBody != nullptr) WalkRemoveNavigatorCallback(m_navigator->m_edgeEntered, m_edgeBody);
    // Cleared so that the destructor does not remove the callback a second time.
    m_edgeBody = nullptr;
}

// Entering an edge without the kPathEdgeNeverCut flag, or no edge, means the crossing is behind
// the walker. Entering a flagged edge changes nothing, and once set the flag is not lowered again
// here.
void AIChipCrossWalker::OnEdge(PathEdge* edge) {
    if (edge == nullptr || (edge->m_derivedFlags & kPathEdgeNeverCut) == 0) m_mayGo = 1;
}

// Returns false while the navigator has no current edge; callers then stay in their no-edge state
// and try again at the next update. Otherwise it pushes a turn to the heading from end node 0 to
// end node 1 and returns true, even if no turn chip could be made.
bool AIChipCrossWalker::FaceCrossing() {
    PathEdge* edge = m_navigator != nullptr ? m_navigator->CurrentEdge() : nullptr;
    if (edge == nullptr) {
        // Queued once per missing edge, since this branch can run at every update.
        if (m_standQueued == 0) Queue(kCrossStand);
        m_standQueued = 1;
        return false;
    }
    m_standQueued = 0;
    const EntityVec4 a = edge->GetEndNode(0)->Position(), b = edge->GetEndNode(1)->Position();
    if (auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn())) {
        turn->BeginToHeading(ReactHeadingOf(b.x - a.x, b.z - a.z), 0);
        ReactPushFront(this, turn);
    }
    return true;
}

void AIChipCrossWalker::SayKerbLine() {
    Human* owner = m_owner;
    if (owner == nullptr) return;
    GetWalkBody().PlayAmbientVoice(owner->GetId(), GetReactBody().CharacterKind(owner), kCrossKerbLine, -1);
}

// Gives a delay of 5 to 14; a draw of 27, for example, gives 7 + 5 = 12. Callers also set the next
// state and return, so what follows the pause belongs in that state. The spread keeps walkers at
// one signal from stepping off together.
void AIChipCrossWalker::PauseRandomly() { m_delay = Random15() % 10 + 5; }

void AIChipCrossWalker::Queue(int32_t entry) {
    ReactBody& body = GetReactBody();
    const int32_t motion = body.ActionSetMotion(m_owner, entry);
    // An entry without a usable motion is skipped silently, and m_motionCommand keeps the earlier
    // command.
    if (motion > 0) m_motionCommand = body.QueueMotion(m_owner, motion, false);
}

bool AIChipCrossWalker::MotionMayBeLeft() {
    // While the command still waits in the queue, the human is playing the previous motion, and
    // asking whether that one may be left would give an answer too early.
    const bool queued = m_motionCommand >= 0 && GetReactBody().CommandState(m_owner, m_motionCommand) == 0;
    return !queued && GetWalkBody().MotionMayBeLeft(m_owner);
}

bool AIChipCrossWalker::HoldsProp() const { return m_owner != nullptr && (m_owner->m_statusWord & kWalkerHoldsProp) != 0; }

int32_t AIChipCrossWalker::Signal() const { return GetWalkBody().PedestrianSignalState(); }

// The status bits are set together with the prop and can outlast this chip: the next crosswalk
// reads them in its Begin to keep the style. PutPhoneAway must be given the same style flag to
// undo this.
void AIChipCrossWalker::TakePhone(uint32_t styleFlag) {
    Human* owner = m_owner;
    WalkBody& walk = GetWalkBody();
    walk.SpawnHeldObject(owner, CrosswalkPhoneModel(walk.CarryCategory(owner)), kCrossHand, 0);
    owner->m_statusWord |= kWalkerHoldsProp | styleFlag;
}

void AIChipCrossWalker::PutPhoneAway(uint32_t styleFlag) {
    m_owner->m_statusWord &= ~(kWalkerHoldsProp | styleFlag);
    GetWalkBody().HoldNothing(m_owner, kCrossHand);
}

// ---- AIChip_WalkNormal

int32_t AIChip_WalkNormal::Update() {
    if (m_owner == nullptr) return kAIChipFailed;
    switch (State()) {
    case kAIChipStateBegin:
        // Arriving on a walk signal skips the whole kerb sequence. No motion is queued, so the one
        // already playing carries on, and the nested Update handles the new state at once.
        if (Signal() == kSignalWalk) {
            SetState(kNormalReady);
            return Update();
        }
        [[fallthrough]];
    case kNormalFace:
    case kNormalNoEdge:
        SetState(FaceCrossing() ? kNormalTurned : kNormalNoEdge);
        return kAIChipRunning;
    case kNormalTurned:
        SayKerbLine();
        Queue(kCrossStand);
        SetState(kNormalWaitWalk);
        [[fallthrough]];
    case kNormalWaitWalk:
        // Only the full walk signal lets the walker go; a blinking one keeps it waiting.
        if (Signal() != kSignalWalk) return kAIChipRunning;
        PauseRandomly();
        SetState(kNormalPaused);
        return kAIChipRunning;
    case kNormalPaused:
        Queue(kCrossWalk);
        SetState(kNormalReady);
        [[fallthrough]];
    case kNormalReady:
        // Tested before the signal, so a walker already across finishes without starting to hurry.
        if (m_mayGo != 0) {
            Queue(kCrossWalk);
            return kAIChipDone;
        }
        if (Signal() == kSignalBlinking) {
            PauseRandomly();
            SetState(kNormalBlinkPaused);
        }
        return kAIChipRunning;
    case kNormalBlinkPaused:
        Queue(kCrossHurry);
        SetState(kNormalHurrying);
        [[fallthrough]];
    case kNormalHurrying:
        // The signal is no longer read once the walker hurries. Leaving the crossing brings back
        // the ordinary walk.
        if (m_mayGo == 0) return kAIChipRunning;
        Queue(kCrossWalk);
        return kAIChipDone;
    default:
        return kAIChipDone;
    }
}

// ---- AIChip_WalkPhone

int32_t AIChip_WalkPhone::Update() {
    if (m_owner == nullptr) return kAIChipFailed;
    switch (State()) {
    case kAIChipStateBegin:
        if (Signal() == kSignalWalk) {
            SetState(kPhoneReady);
            return Update();
        }
        // Remembered because the motion chosen at the end depends on whether the walker stopped at
        // the kerb.
        m_waited = 1;
        [[fallthrough]];
    case kPhoneFace:
    case kPhoneNoEdge:
        SetState(FaceCrossing() ? kPhoneKerb : kPhoneNoEdge);
        return kAIChipRunning;
    case kPhoneKerb:
        // With empty hands the phone comes out first and the kerb line waits for that motion. With
        // the phone already out the walker goes straight to waiting, and the nested Update checks
        // the signal in the same step.
        if (!HoldsProp()) {
            TakePhone(kWalkerPhoning);
            Queue(kCrossPhoneOutCall);
            SetState(kPhoneTakingOut);
            return kAIChipRunning;
        }
        SayKerbLine();
        Queue(kCrossPhoning);
        SetState(kPhoneWaitWalk);
        return Update();
    case kPhoneTakingOut:
        if (!MotionMayBeLeft()) return kAIChipRunning;
        SayKerbLine();
        Queue(kCrossPhoning);
        SetState(kPhoneWaitWalk);
        [[fallthrough]];
    case kPhoneWaitWalk:
        if (Signal() != kSignalWalk) return kAIChipRunning;
        PauseRandomly();
        SetState(kPhonePaused);
        return kAIChipRunning;
    case kPhonePaused:
        Queue(kCrossWalkPhoning);
        SetState(kPhoneReady);
        [[fallthrough]];
    case kPhoneReady:
        // As in the plain crossing, a blinking signal leads to a short pause and then a hurry.
        // Both ways across leave the switch for the shared ending below it.
        if (m_mayGo == 0) {
            if (Signal() == kSignalBlinking) {
                PauseRandomly();
                SetState(kPhoneBlinkPaused);
            }
            return kAIChipRunning;
        }
        break;
    case kPhoneBlinkPaused:
        Queue(kCrossHurry);
        SetState(kPhoneHurrying);
        [[fallthrough]];
    case kPhoneHurrying:
        if (m_mayGo == 0) return kAIChipRunning;
        break;
    default:
        return kAIChipDone;
    }
    // Set off: walking on phoning unless the walker never stopped and holds nothing.
    Queue(m_waited == 0 && !HoldsProp() ? kCrossWalk : kCrossWalkPhoning);
    return kAIChipDone;
}

// ---- AIChip_WalkMail

int32_t AIChip_WalkMail::Update() {
    if (m_owner == nullptr) return kAIChipFailed;
    switch (State()) {
    case kAIChipStateBegin:
        if (Signal() == kSignalWalk) {
            SetState(kMailReady);
            return Update();
        }
        m_waited = 1;
        SayKerbLine();
        [[fallthrough]];
    case kMailFace:
    case kMailNoEdge:
        SetState(FaceCrossing() ? kMailKerb : kMailNoEdge);
        return kAIChipRunning;
    case kMailKerb:
        // A phone already in hand skips the pause and the taking-out motion.
        if (HoldsProp()) {
            Queue(kCrossMailing);
            SetState(kMailAtKerb);
            return Update();
        }
        PauseRandomly();
        SetState(kMailPaused);
        return kAIChipRunning;
    case kMailPaused:
        TakePhone(kWalkerMailing);
        Queue(kCrossPhoneOutMail);
        SetState(kMailTakingOut);
        return kAIChipRunning;
    case kMailTakingOut:
        if (!MotionMayBeLeft()) return kAIChipRunning;
        Queue(kCrossMailing);
        SetState(kMailAtKerb);
        [[fallthrough]];
    case kMailAtKerb:
        // Counts the updates spent in this state; the count is weighed against a random draw when
        // the signal changes.
        ++m_waitFrames;
        if (Signal() != kSignalWalk) return kAIChipRunning;
        // The longer the wait, the likelier the phone goes away before crossing.
        if (m_waitFrames < Random15() % kCrossMailPatience) {
            // The phone stays in hand. The draw runs from 0 to 639, so after 160 counted updates
            // this happens about three times in four, and from 639 on not at all.
            m_delay = Random15() % 10 + 5;
            SetState(kMailKeepPaused);
            return kAIChipRunning;
        }
        // Drops the prop and both status bits together, so HoldsProp is false from here on.
        PutPhoneAway(kWalkerMailing);
        Queue(kCrossPhoneAway);
        SetState(kMailPuttingAway);
        return kAIChipRunning;
    case kMailKeepPaused:
        // The chosen walk is recorded because the ending tests m_walkKey to tell whether the
        // walker crossed while mailing.
        m_walkKey = kCrossWalkMailing;
        Queue(kCrossWalkMailing);
        SetState(kMailReady);
        return Update();
    case kMailPuttingAway:
        if (!MotionMayBeLeft()) return kAIChipRunning;
        SetState(kMailPutAway);
        [[fallthrough]];
    case kMailPutAway:
        m_walkKey = kCrossWalk;
        Queue(kCrossWalk);
        SetState(kMailReady);
        [[fallthrough]];
    case kMailReady:
        if (m_mayGo == 0) {
            if (Signal() == kSignalBlinking) {
                PauseRandomly();
                SetState(kMailBlinkPaused);
            }
            return kAIChipRunning;
        }
        break;
    case kMailBlinkPaused:
        Queue(kCrossHurry);
        SetState(kMailHurrying);
        [[fallthrough]];
    case kMailHurrying:
        if (m_mayGo == 0) return kAIChipRunning;
        break;
    case kMailLingered:
        // The prop stays in hand while this motion plays and is removed in the next state, once
        // the motion may be left.
        Queue(kCrossPhoneAway);
        SetState(kMailLastPutAway);
        return kAIChipRunning;
    case kMailLastPutAway:
        if (!MotionMayBeLeft()) return kAIChipRunning;
        PutPhoneAway(kWalkerMailing);
        Queue(kCrossWalk);
        return kAIChipDone;
    default:
        return kAIChipDone;
    }
    // Set off.
    if (m_waited != 0 && m_walkKey == kCrossWalkMailing) {
        Queue(kCrossMailing);
        // The low bit of the draw makes about half of these walkers linger for a delay of 10 to 39
        // before they put the phone away. The others walk on mailing.
        if ((Random15() & 1) != 0) {
            m_delay = Random15() % 30 + 10;
            SetState(kMailLingered);
            return kAIChipRunning;
        }
        Queue(kCrossWalkMailing);
        return kAIChipDone;
    }
    // A walker that waited and is not mailing has been through kMailPutAway, so its hands are
    // empty and the plain walk fits.
    if (m_waited != 0) {
        Queue(kCrossWalk);
        return kAIChipDone;
    }
    // This walker never stopped at the kerb and m_walkKey was not set on the way, so the prop in
    // hand decides.
    Queue(HoldsProp() ? kCrossWalkMailing : kCrossWalk);
    return kAIChipDone;
}

AIChip* CreateAIChipCrosswalk() { return CreateAIChipOfKind<AIChip_Crosswalk>(AIChip_Crosswalk::kKind); }
AIChip* CreateAIChipWalkNormal() { return CreateAIChipOfKind<AIChip_WalkNormal>(AIChip_WalkNormal::kKind); }
AIChip* CreateAIChipWalkPhone() { return CreateAIChipOfKind<AIChip_WalkPhone>(AIChip_WalkPhone::kKind); }
AIChip* CreateAIChipWalkMail() { return CreateAIChipOfKind<AIChip_WalkMail>(AIChip_WalkMail::kKind); }
