/*
 * Carries a walker through its dealings with an interest. One chip claims a place, walks up, hands
 * over to the chip of the interest's kind and may walk back to where it began; the other two stand
 * in a queue or pass around a spot to be avoided. Update steps through numbered states, and walks,
 * turns and idles run as child chips whose end is read from a handle. The chips hold a plain
 * pointer to the interest and register a gone callback that nulls it, so registration in Begin
 * must stay paired with removal in Exit and the destructor.
 */
#include "src/wanderer/interest_chip.h"

#include "engine/base/angle.h"
#include "src/human.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/interest_gather_chips.h"
#include "src/wanderer/interest_kind_chips.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/react_control_chips.h"
#include "src/wanderer/story_chip_start.h"
#include "src/wanderer/walk_path_body.h"
#include "src/wanderer/walk_point.h"
#include "src/wanderer/interest_manager.h"
#include "src/wanderer/team_action.h"

AIChip* CreateAIChipInterestBase() { return CreateAIChipOfKind<AIChip_InterestBase>(kAIChipKindInterestBase); }
AIChip* CreateAIChipInterestAvoid() { return CreateAIChipOfKind<AIChip_InterestAvoid>(kAIChipKindInterestAvoid); }
AIChip* CreateAIChipInterestLine() { return CreateAIChipOfKind<AIChip_InterestLine>(kAIChipKindInterestLine); }

namespace {

// A walker taken for a scene carries 251 in bits 16-23 of its id.
bool InterestChipIsSceneWalker(const Human* human) { return human != nullptr && ((human->GetId() >> 16) & 0xFF) == 251; }

}  // namespace

// ---- base

AIChip_InterestBase::~AIChip_InterestBase() {
    // When the interest went first, OnInterestGone has already nulled the pointer and there is
    // nothing to remove. Otherwise the callback has to go now, or the interest would later call
    // into a destroyed chip.
    if (m_interest != nullptr) m_interest->RemoveGoneCallback(this);
}

// The interest calls this with the chip as context. The pointer is dropped because its target is
// going away; the separate flag is what sends Update to Finish at its next check.
void AIChip_InterestBase::OnInterestGone(void* self) {
    auto* chip = static_cast<AIChip_InterestBase*>(self);
    chip->m_interestGone = 1;
    chip->m_interest = nullptr;
}

// The owner must be set before this runs: without one the start position is not recorded and a
// later walk back has no real place to aim for. The gone callback is registered under the chip's
// own address, the key that Exit and the destructor use to remove it.
void AIChip_InterestBase::Begin(Interest* interest, int32_t kind, float radius, int32_t teamId, int32_t walkToPoint,
                                int32_t returnAfter, int32_t extra) {
    m_interest = interest;
    m_interestKind = kind;
    m_radius = radius;
    m_teamId = teamId;
    m_walkToPoint = uint8_t(walkToPoint != 0);
    m_returnAfter = uint8_t(returnAfter != 0);
    m_extra = uint8_t(extra != 0);
    m_interestGone = 0;
    m_placeTaken = 0;
    if (m_owner != nullptr) {
        m_startPosition = ReactPositionOf(m_owner);
        m_startHeading = m_owner->GetAngle();
        // These are the four gathering kinds: 7 and 8 lead a date and a crowd, 11 and 12 are the
        // matching members.
        if (kind == 7 || kind == 8 || kind == 11 || kind == 12) m_owner->SetFlags(m_owner->GetFlags() | kEntityFlagEngaged);
        // A beggar holds out empty hands: whatever its arms were playing stops.
        if (kind == 9) GetReactBody().StopPartsMotion(m_owner);
        m_owner->m_statusWord |= kWalkerInterested;
    }
    if (interest != nullptr) interest->AddGoneCallback(&AIChip_InterestBase::OnInterestGone, this);
    // Stays set until state 299 hands over to the kind's chip. Until then no leader chip looks
    // after a date or crowd team, so Exit has to dissolve it.
    m_reserving = 1;
}

namespace {

// The walk every interest chip uses: sight 10.0, the default path group, speed 1.0.
AIChip_AimAtPos* InterestChipWalk(const EntityVec4& to, float radius, bool shortcuts, bool noFinalLineTest) {
    // Builds the walk without starting it; the caller passes it on to StoryStartChild. Null means
    // the chip could not be created, which StartApproach reports as no walk.
    auto* walk = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos());
    if (walk == nullptr) return nullptr;
    AimParams params = AimParamsTo(to);
    params.arrivalRadius = radius;
    params.sightDistance = 10.0f;
    params.speed = 1.0f;
    params.shortcuts = uint8_t(shortcuts);
    params.noFinalLineTest = uint8_t(noFinalLineTest);
    walk->BeginDefault(params, nullptr);
    return walk;
}

// A handle without a chip is not enough: one that carries a result up to kAIChipDelayed still
// counts as unfinished.
bool InterestChipEnded(const AIChipHandle& handle) { return handle.chip == nullptr && handle.result > kAIChipDelayed; }

void InterestChipSetLookAround(Human* h, int32_t chance) {
    // The hook is optional; when none is installed the walker's chance stays as it is.
    if (auto f = GetInterestChipHooks().setLookAroundChance) f(h, chance);
}

}  // namespace

// True means m_child now holds a walk and Update waits for it in state 237. False covers a kind
// that does not walk, a missing interest and a walk that could not start; Update then goes
// straight to state 275.
bool AIChip_InterestBase::StartApproach() {
    if (m_interest == nullptr) return false;
    const EntityVec4 spot = m_interest->m_spot;
    AIChip* walk = nullptr;
    if (m_walkToPoint == 0) {
        if (m_interestKind == 9) {
            // Started without a handle, so this child is separate from m_child and the Abandon in
            // Finish does not reach it.
            StoryStartChild(CreateDispMapItemChild(4, 72));
            if (auto f = GetInterestChipHooks().setBegging) f(m_owner, true);
        }
        if (auto* move = static_cast<AIChip_MoveToEntity*>(CreateAIChipMoveToEntity())) {
            AimParams params = AimParamsTo(spot);
            params.arrivalRadius = m_radius;
            params.sightDistance = 10.0f;
            params.speed = 1.0f;
            params.shortcuts = 1;
            params.noFinalLineTest = 1;
            // Takes the interest as the entity to move to, where the other branch aims at a fixed
            // point copied from the spot.
            move->Begin(params, m_interest, 0);
            walk = move;
        }
    } else {
        switch (m_interestKind) {
        case 1:
        case 11:
        // Kind 1 observes from where it stands. Kinds 11 and 12 skip the walk because their member
        // chips run to the founder themselves.
        case 12: return false;
        case 3: {
            // In front of the seat, along its facing.
            const EntityVec4 p{spot.x + m_interest->m_direction.x * 0.5f, spot.y,
                               spot.z + m_interest->m_direction.z * 0.5f, spot.w};
            // With the spot at (10, 0, 4) and a direction of (0, 0, 1) the walk aims at (10, 0,
            // 4.5). Seat 0 uses a fixed arrival radius of 0.5, other seats the radius given to
            // Begin.
            walk = InterestChipWalk(p, m_interest->m_seat == 0 ? 0.5f : m_radius, false, true);
            break;
        }
        case 5:
        case 7:
        case 8:
        case 10: walk = InterestChipWalk(spot, m_radius, true, true); break;
        default: walk = InterestChipWalk(spot, m_radius, false, false); break;
        }
    }
    // The null test comes first, so a walk that was not created never reaches StoryStartChild.
    return walk != nullptr && StoryStartChild(walk, &m_child);
}

// Needs a live interest, since several kinds read its fields here; state 299 checks the gone flag
// just before calling. In the cases below chip is assigned after Begin, so it stays null when
// creation failed.
void AIChip_InterestBase::StartKindChip() {
    Interest* i = m_interest;
    AIChip* chip = nullptr;
    switch (m_interestKind) {
    case 1:
        if (auto* c = static_cast<AIChip_InterestObserve*>(CreateAIChipInterestObserve())) c->Begin(i), chip = c;
        break;
    case 2:
    case 13:
    case 14:
        if (auto* c = static_cast<AIChip_InterestStop*>(CreateAIChipInterestStop()))
            c->Begin(i, m_interestKind == 2 ? 0 : m_interestKind - 12, m_interestKind == 2 ? 0 : 1), chip = c;
        break;
    case 3:
        if (auto* c = static_cast<AIChip_InterestSit*>(CreateAIChipInterestSit())) c->Begin(i, i->m_seat), chip = c;
        break;
    case 5:
    case 10:
        if (auto* c = static_cast<AIChip_InterestSmoking*>(CreateAIChipInterestSmoking()))
            c->Begin(i, m_teamId, m_interestKind == 10 ? 1 : 0), chip = c;
        break;
    case 6:
        if (auto* c = static_cast<AIChip_InterestInStore*>(CreateAIChipInterestInStore())) c->Begin(i), chip = c;
        break;
    case 7:
        if (auto* c = static_cast<AIChip_InterestDateLeader*>(CreateAIChipInterestDateLeader()))
            c->Begin(m_teamId, i->m_spot, i->m_heading), chip = c;
        break;
    case 8:
        if (auto* c = static_cast<AIChip_InterestCrowdLeader*>(CreateAIChipInterestCrowdLeader()))
            c->Begin(m_teamId, i->m_capacity), chip = c;
        break;
    case 9:
        if (auto* c = static_cast<AIChip_InterestOnedari*>(CreateAIChipInterestOnedari())) c->Begin(), chip = c;
        break;
    case 11:
        if (auto* c = static_cast<AIChip_InterestDateMember*>(CreateAIChipInterestDateMember()))
            c->Begin(m_teamId, i->m_heading), chip = c;
        break;
    case 12:
        if (auto* c = static_cast<AIChip_InterestCrowdMember*>(CreateAIChipInterestCrowdMember()))
            c->Begin(m_teamId), chip = c;
        break;
    // A kind without a chip leaves chip null. State 312 takes a handle with no chip as finished,
    // so the walker does not wait there forever.
    default: break;
    }
    AIChipRunner::SetCurrentOwner(m_owner);
    StoryStartChild(chip, &m_child);
}

// Uses the position saved in Begin, so it works even after the interest is gone. Both the first
// way back and the retries from state 352 come through here.
void AIChip_InterestBase::StartReturn() {
    StoryStartChild(InterestChipWalk(m_startPosition, 1.0f, false, false), &m_child);
}

// Does not touch the interest, so it may run after the interest has gone. The place is not given
// back here but in Exit, which means a walker on its way back still holds it.
int32_t AIChip_InterestBase::Finish() {
    AIChip::Abandon(&m_child);
    InterestChipSetLookAround(m_owner, 0);
    if (InterestChipIsSceneWalker(m_owner)) m_owner->SetFlags(m_owner->GetFlags() & ~kEntityFlagEngaged);
    if (m_returnAfter == 0) return kAIChipDone;
    StartReturn();
    SetState(346);
    return kAIChipRunning;
}

// The path is begin, 237 (walk), 275 and 285 (turn of a founder), 299 (start the kind's chip), 312
// (wait for it), then Finish, which may add 346 (way back) and 352 (pause before a retry). The
// repeated State() tests let an earlier case fall through without running the wait that belongs to
// the later one.
int32_t AIChip_InterestBase::Update() {
    Human* h = m_owner;
    if (h == nullptr) return kAIChipDone;
    switch (State()) {
    case kAIChipStateBegin:
        // A refused place ends the chip with m_placeTaken still 0, so Exit does not release a
        // place the walker never had.
        if (m_interest == nullptr || m_interest->Occupy(h) == 0) return kAIChipDone;
        m_placeTaken = 1;
        if (StartApproach()) {
            SetState(237);
            return kAIChipRunning;
        }
        SetState(275);
        [[fallthrough]];
    case 237:
        if (State() == 237) {
            if (GetReactBody().ConversationActive() && InterestChipIsSceneWalker(h)) {
                // A scene walker on its way when a conversation starts fades away.
                if (auto* fade = static_cast<AIChip_FadeOut*>(CreateAIChipFadeOut())) {
                    fade->Begin(0.04f, 1);
                    StoryPushChip(this, fade);
                }
                // Set whether or not the fade could be created, so the next Update fails the chip
                // either way.
                SetState(263);
                return kAIChipRunning;
            }
            if (m_interestGone != 0) return Finish();
            if (!InterestChipEnded(m_child)) return kAIChipRunning;
            // A walker that could not reach the spot gives up at once: this skips Finish, and with
            // it the walk back, even when m_returnAfter is set.
            if (m_child.result == kAIChipFailed) return kAIChipFailed;
            SetState(275);
        }
        [[fallthrough]];
    case 275:
        // Must stay ahead of the turn below, which reads the heading through the interest pointer
        // that the gone callback nulls.
        if (m_interestGone != 0) return Finish();
        if (m_interestKind == 7 || m_interestKind == 8) {
            if ((h->m_statusWord & kInterestWalkerHeld) != 0) return kAIChipRunning;
            auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn());
            // The mask keeps the low 16 bits, so a heading of -16384 is passed as 49152.
            if (turn != nullptr) turn->BeginToHeading(m_interest->m_heading & 0xFFFF, 0);
            if (StoryStartChild(turn, &m_child)) {
                SetState(285);
                return kAIChipRunning;
            }
        }
        // Reached by the kinds that do not turn and by a founder whose turn could not start.
        SetState(299);
        [[fallthrough]];
    case 285:
        if (State() == 285) {
            if (m_interestGone != 0) return Finish();
            if (!InterestChipEnded(m_child)) return kAIChipRunning;
            SetState(299);
        }
        [[fallthrough]];
    case 299:
        if (m_interestGone != 0) return Finish();
        // Kind 9 starts its chip even while the walker is held; the others wait here, checking
        // again on each Update.
        if (m_interestKind != 9 && (h->m_statusWord & kInterestWalkerHeld) != 0) return kAIChipRunning;
        // Cleared before the kind's chip starts: from then on the leader chip reports the end of
        // its gathering in its own Exit, and Exit here must not dissolve the team too.
        m_reserving = 0;
        StartKindChip();
        SetState(312);
        return kAIChipRunning;
    case 263:  // faded out during the walk
        return kAIChipFailed;
    case 312:
        if (m_interestGone != 0) return Finish();
        // Besides a normal end this accepts a handle that holds no chip, the case where
        // StartKindChip had nothing to start.
        if (!InterestChipEnded(m_child) && m_child.chip != nullptr) return kAIChipRunning;
        return Finish();
    case 346:
        if (!InterestChipEnded(m_child)) return kAIChipRunning;
        if (m_child.result != kAIChipFailed) return kAIChipDone;
        // The way back was blocked: try again a little later.
        m_wait = Random15() % 30 + 15;
        // The pause is 15 to 44 steps: the remainder gives 0 to 29, and 15 is added.
        SetState(352);
        return kAIChipRunning;
    default:  // 352
        // Counts down before testing, so a pause of 15 answers running 14 times and starts the
        // walk on the 15th call. A way back that keeps failing is retried without limit.
        if (--m_wait > 0) return kAIChipRunning;
        StartReturn();
        SetState(346);
        return kAIChipRunning;
    }
}

// Undoes what Begin and Update set up, from whichever state the chip leaves. The steps that touch
// the interest are skipped once it is gone, while the walker is still unmarked and put back to
// walking.
void AIChip_InterestBase::Exit() {
    if (m_reserving != 0 && (m_interestKind == 7 || m_interestKind == 8)) {
        // The founder leaves before its gathering formed: the gathering ends with it.
        if (CActionTeam* teams = GetTeamAction()) {
            // The event is written and announced before the team is removed, so that the observers
            // can still read it from a living team.
            if (m_interestKind == 7) {
                if (TeamDate* date = teams->Find<TeamDate>(m_teamId)) {
                    date->m_event = 4;
                    date->NotifyAll(nullptr);
                    teams->Remove(date);
                }
            } else if (TeamCrowd* crowd = teams->Find<TeamCrowd>(m_teamId)) {
                crowd->m_event = 3;
                crowd->NotifyAll(nullptr);
                teams->Remove(crowd);
            }
        }
    }
    if (InterestChipIsSceneWalker(m_owner)) m_owner->SetFlags(m_owner->GetFlags() & ~kEntityFlagEngaged);
    if (m_interestGone == 0 && m_interest != nullptr) {
        m_interest->RemoveGoneCallback(this);
        if (m_placeTaken != 0) m_interest->Release(m_owner);
        // Nulled so the destructor does not remove the callback a second time.
        m_interest = nullptr;
    }
    if (m_owner != nullptr) {
        GetReactBody().SetGroundCollision(m_owner, false);
        m_owner->m_statusWord &= ~kWalkerInterested;
        // The walker goes on with its ordinary (not staggering) walking set, whatever the interest played.
        GetWalkBody().ChooseWalkActionSet(m_owner, false);
        // And walks on: a motion the chip left played out gives way to the walking status, unless another
        // chip holds the walker.
        if ((m_owner->m_statusWord & kInterestWalkerHeld) == 0) {
            ReactBody& body = GetReactBody();
            const int32_t state = m_motionCommand >= 0 ? body.CommandState(m_owner, m_motionCommand) : -1;
            // With no earlier command the state is -1, which queues the walking status. States 0
            // and 1 leave the current command alone; 2 and above replace it.
            if (state < 0 || state >= 2) m_motionCommand = body.QueueStatus(m_owner, 0);
        }
    }
}

// ---- queue

namespace {

// A flat vector of length 1: heading 0 gives (0, 0, 1).
EntityVec4 InterestLineForward(int32_t heading) {
    return EntityVec4{vqd::angle16_sin(heading), 0.0f, vqd::angle16_cos(heading), 0.0f};
}
// Ignores height and skips the square root, so the limits compared with it are squares: 0.25 means
// 0.5 units, 1.0 means 1 and 400 means 20.
float InterestLineDistanceSq(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

}  // namespace

AIChip_InterestLine::~AIChip_InterestLine() {
    if (m_interest != nullptr) m_interest->RemoveGoneCallback(this);
    LeaveTeam(m_observer);
}

// Only the pointer is cleared. States 179 and 250 end the chip when they find it null; QueueSpot
// falls back to the last spot.
void AIChip_InterestLine::OnInterestGone(void* self) { static_cast<AIChip_InterestLine*>(self)->m_interest = nullptr; }

// Event 0 takes the walker out of the team but does not end the chip, as Update does not read the
// observer.
void AIChip_InterestLine::OnTeamEvent(void* self, TeamSubjectBase* team) {
    auto* chip = static_cast<AIChip_InterestLine*>(self);
    auto* line = dynamic_cast<TeamLine*>(team);
    if (line != nullptr && line->m_event == 0) LeaveTeam(chip->m_observer);
}

// A teamId of -1 means no team. The walker ahead is held weakly, so its disappearance shows up as
// null in QueueSpot and in state 326.
void AIChip_InterestLine::Begin(InterestLine* interest, Entity* ahead, int32_t teamId, int32_t isHead) {
    m_interest = interest;
    m_ahead.reset(ahead);
    m_teamId = teamId;
    m_isHead = isHead;
    if (teamId != -1)
        if (CActionTeam* teams = GetTeamAction()) m_observer = teams->JoinTeam<TeamLine>(m_owner, teamId);
    if (m_observer != nullptr) m_observer->AddCallback(&AIChip_InterestLine::OnTeamEvent, this);
    if (interest != nullptr) interest->AddGoneCallback(&AIChip_InterestLine::OnInterestGone, this);
    if (m_owner != nullptr) {
        m_owner->SetFlags(m_owner->GetFlags() | kEntityFlagEngaged);
        m_startPosition = ReactPositionOf(m_owner);
        m_owner->m_statusWord |= kWalkerInterested | 0x200;
    }
}

// For a follower, a walker ahead at z 10 with heading 0 and a distance of 0.75 gives z 9.25. At
// the interest itself a distance up to 0.75 means the spot exactly; with the spot at z 4 and
// direction (0, 0, 1), a distance of 1.5 gives z 2.5.
EntityVec4 AIChip_InterestLine::QueueSpot(float behind) const {
    Entity* ahead = m_ahead.get();
    // The head, or a walker whose walker ahead left, stands at the interest.
    if (m_isHead != 0 || ahead == nullptr || ahead == m_interest) {
        // With the interest gone the spot of the last walk is returned, so the distance checks
        // still have something to compare with.
        if (m_interest == nullptr) return m_spot;
        if (behind <= 0.75f) return m_interest->m_spot;
        const EntityVec4& d = m_interest->m_direction;
        return EntityVec4{m_interest->m_spot.x - d.x * behind, m_interest->m_spot.y, m_interest->m_spot.z - d.z * behind,
                          m_interest->m_spot.w};
    }
    const EntityVec4 p = ReactPositionOf(ahead);
    const EntityVec4 f = InterestLineForward(ahead->GetAngle());
    return EntityVec4{p.x - f.x * behind, p.y, p.z - f.z * behind, p.w};
}

// Keeps the target in m_spot because states 184 and 238 measure from the spot walked to, not from
// one recomputed after the queue has moved.
void AIChip_InterestLine::StartWalk(const EntityVec4& spot, float radius) {
    m_spot = spot;
    StoryStartChild(InterestChipWalk(spot, radius, true, true), &m_child);
}

// A walker joins in 179, walks in 184, stops in 196 or 204, faces along the queue in 250 and 269
// and stands from 297 on. When the player is on its spot it goes through 145, walks to a spot
// further back and waits in 238. Both stepping up and coming back from there return to 179.
int32_t AIChip_InterestLine::Update() {
    Human* h = m_owner;
    if (h == nullptr) return kAIChipDone;
    ReactBody& body = GetReactBody();
    Entity* player = body.Player();
    const EntityVec4 me = ReactPositionOf(h);
    switch (State()) {
    case kAIChipStateBegin:
    case 179: {  // join
        // State 179 is entered again for each step forward, so the flag keeps the walker from
        // occupying a second place.
        if (m_placed == 0) {
            if (m_interest == nullptr || m_interest->Occupy(h) == 0) return kAIChipDone;
            m_placed = 1;
        }
        if (m_interest == nullptr) return kAIChipDone;
        m_displaced = 0;
        StartWalk(QueueSpot(0.75f), 0.1f);
        SetState(184);
        return kAIChipRunning;
    }
    case 145:  // stepping aside for the player
        if (--m_wait > 0) return kAIChipRunning;
        m_displaced = 1;
        StartWalk(QueueSpot(1.5f), 0.1f);
        SetState(184);
        return kAIChipRunning;
    case 184: {
        // Tested only while not displaced; otherwise a walker already heading for its spot further
        // back could be sent aside again and again.
        if (m_displaced == 0 && player != nullptr && InterestLineDistanceSq(ReactPositionOf(player), m_spot) <= 1.0f) {
            AIChip::Abandon(&m_child);
            m_wait = 2;
            SetState(145);
            return kAIChipRunning;
        }
        // An ended walk counts as arrival whatever its result, so a blocked walker still goes on
        // to face and idle.
        bool arrived = InterestChipEnded(m_child);
        if (!arrived && InterestLineDistanceSq(me, m_spot) <= 0.25f) {
            // Something stands between the walker and its spot: stop here.
            const EntityVec4 from{m_spot.x, m_spot.y + 0.3f, m_spot.z, 1}, to{me.x, me.y + 0.3f, me.z, 1};
            // The ray runs 0.3 above both points, and only within half a unit of the spot, so a
            // walker further away keeps walking.
            if (body.RayHits(from, to, 0x80)) {
                AIChip::Abandon(&m_child);
                body.QueueIdle(h, 0);
                m_wait = 2;
                SetState(196);
                return kAIChipRunning;
            }
        }
        if (!arrived) return kAIChipRunning;
        // Uses 204 rather than 196 because an arrived walker has no pause to count down.
        SetState(204);
        [[fallthrough]];
    }
    case 196:
    case 204:
        if (State() == 196 && --m_wait > 0) return kAIChipRunning;
        body.QueueIdle(h, 0);
        if (m_displaced != 0) {
            // The head looks at the interest and a follower at the walker ahead, or at the
            // interest when that walker is gone.
            Entity* face = m_isHead != 0 || m_ahead.get() == nullptr ? static_cast<Entity*>(m_interest) : m_ahead.get();
            if (face != nullptr) {
                const EntityVec4 p = ReactPositionOf(face);
                body.QueueFacing(h, InterestHeadingOff(h, ReactHeadingOf(p.x - me.x, p.z - me.z)));
            }
            if (auto f = GetInterestChipHooks().setTurnRate) f(h, 0.15f);
            h->m_statusWord |= kWalkerInterested;
            if (auto* idle = static_cast<AIChip_Idle*>(CreateAIChipIdle())) {
                idle->BeginDefault();
                StoryStartChild(idle, &m_child);
            }
            SetState(238);
            return kAIChipRunning;
        }
        SetState(250);
        [[fallthrough]];
    case 250: {
        h->m_statusWord |= kWalkerInterested;
        if (m_interest == nullptr) return kAIChipDone;
        const EntityVec4 d = m_interest->m_direction;
        // The head aims one direction length beyond the spot, so a small offset from the spot is
        // evened out. A follower aims from its own position: at z 2 with direction (0, 0, 1) it
        // looks toward z 7, which lines the queue up in parallel. Height is left at 0 because only
        // x and z make the heading.
        const EntityVec4 at = m_isHead != 0 ? EntityVec4{m_interest->m_spot.x + d.x, 0, m_interest->m_spot.z + d.z, 0}
                                            : EntityVec4{me.x + d.x * 5.0f, 0, me.z + d.z * 5.0f, 0};
        m_motionCommand = body.QueueFacing(h, InterestHeadingOff(h, ReactHeadingOf(at.x - me.x, at.z - me.z)));
        SetState(269);
        return kAIChipRunning;
    }
    case 238:  // displaced: wait for the player to go
        // The walker stays aside until the player is more than 20 units from its displaced spot.
        // No player at all also lets it go back.
        if (player != nullptr && InterestLineDistanceSq(ReactPositionOf(player), m_spot) <= 400.0f)
            return kAIChipRunning;
        AIChip::Abandon(&m_child);
        SetState(179);
        return kAIChipRunning;
    case 269:
        if (body.CommandState(h, m_motionCommand) == 0) return kAIChipRunning;
        if (auto f = GetInterestChipHooks().setTurnRate) f(h, 0.15f);
        InterestSetModuleFlags(h, (m_isHead != 0 ? kInterestModuleBitA : 0u) | kInterestModuleBitB, true);
        body.ResetModuleCollision(h);
        if (m_isHead != 0) body.SetGroundCollision(h, true);
        SetState(297);
        [[fallthrough]];
    case 297:
        if ((h->m_statusWord & kInterestWalkerHeld) != 0) return kAIChipRunning;
        h->m_statusWord |= kInterestWalkerCrossing;
        if (m_interest != nullptr) m_interest->m_busy = 0;
        if (auto* idle = static_cast<AIChip_Idle*>(CreateAIChipIdle())) {
            idle->BeginDefault();
            // The head pushes its idle onto this chip and resumes in 310 when that idle ends, then
            // joins afresh. A follower runs it as a child instead, so Update goes on and can watch
            // the walker ahead from state 326.
            if (m_isHead != 0) {
                StoryPushChip(this, idle);
                SetState(310);
                return kAIChipRunning;
            }
            StoryStartChild(idle, &m_child);
        }
        SetState(326);
        return kAIChipRunning;
    case 310:  // the head's idle ended
        SetState(179);
        return kAIChipRunning;
    default: {  // 326: step up when the walker ahead moved on
        Entity* ahead = m_ahead.get();
        // A follower at z 9.25 stays while the walker ahead stands at z 10, as 0.75 squared is
        // below 1. Once that one reaches z 11 the gap is 1.75, its square about 3.06, and the
        // follower steps up.
        if (ahead != nullptr && ahead != m_interest && InterestLineDistanceSq(ReactPositionOf(ahead), me) <= 1.0f)
            return kAIChipRunning;
        // With nobody ahead QueueSpot answers the interest's spot, so a walker more than one unit
        // from it moves up to the front.
        if (ahead == nullptr && InterestLineDistanceSq(me, QueueSpot(0.75f)) <= 1.0f) return kAIChipRunning;
        AIChip::Abandon(&m_child);
        SetState(179);
        return kAIChipRunning;
    }
    }
}

// Callback, place and queue entry are given back while the interest still exists; if it is gone
// they are skipped and only the walker and the team are cleaned up.
void AIChip_InterestLine::Exit() {
    if (m_interest != nullptr) {
        m_interest->RemoveGoneCallback(this);
        m_interest->Release(m_owner);
        m_interest->RemoveFromQueue(m_owner);
        m_interest = nullptr;
    }
    if (m_owner != nullptr) {
        m_owner->SetFlags(m_owner->GetFlags() & ~kEntityFlagEngaged);
        m_owner->m_statusWord &= ~(kWalkerInterested | 0x200u);
        InterestSetModuleFlags(m_owner, kInterestModuleBitA, false);
        GetReactBody().ResetModuleCollision(m_owner);
    }
    LeaveTeam(m_observer);
}

// ---- avoid

AIChip_InterestAvoid::~AIChip_InterestAvoid() {
    if (m_interest != nullptr) m_interest->RemoveGoneCallback(this);
}

void AIChip_InterestAvoid::OnInterestGone(void* self) { static_cast<AIChip_InterestAvoid*>(self)->m_interest = nullptr; }

void AIChip_InterestAvoid::Begin(Interest* interest) {
    m_interest = interest;
    if (interest != nullptr) interest->AddGoneCallback(&AIChip_InterestAvoid::OnInterestGone, this);
}

// The offset is at right angles to the walker's heading, not to the line toward the interest. With
// the interest at (5, 0, 8), radius 2 and heading 0, a negative angle gives (7, 0, 8); zero or a
// positive angle gives (3, 0, 8).
EntityVec4 AIChip_InterestAvoid::DetourPoint(const EntityVec4& interest, float radius, int32_t heading,
                                             int32_t angleToInterest) {
    const EntityVec4 f = InterestLineForward(heading);
    // Pass on the side away from the interest.
    const float sx = angleToInterest < 0 ? f.z : -f.z;
    const float sz = angleToInterest < 0 ? -f.x : f.x;
    return EntityVec4{interest.x + sx * radius, interest.y, interest.z + sz * radius, interest.w};
}

// Everything is decided in the first step: the gesture starts, the detour is computed once and a
// single walk begins. Later steps watch only that walk, so losing the interest on the way does not
// matter.
int32_t AIChip_InterestAvoid::Update() {
    Human* h = m_owner;
    if (h == nullptr) return kAIChipDone;
    if (State() == kAIChipStateBegin) {
        const int32_t own = GetReactBody().CharacterKind(h);
        if (auto* parts = static_cast<AIChip_PartsMotion*>(CreateAIChipOfKind<AIChip_PartsMotion>(AIChip_PartsMotion::kKind))) {
            parts->Begin(own == 41 || own == 13 ? 5014 : 5010, 1, 0);
            // Has its own handle so that the gesture plays beside the walk instead of replacing
            // it.
            StoryStartChild(parts, &m_parts);
        }
        if (m_interest == nullptr) return kAIChipDone;
        const EntityVec4 me = ReactPositionOf(h);
        const EntityVec4 at = m_interest->m_spot;
        const int32_t angle = InterestHeadingOff(h, ReactHeadingOf(at.x - me.x, at.z - me.z));
        const EntityVec4 detour = DetourPoint(at, m_interest->m_radius, h->GetAngle(), angle);
        StoryStartChild(InterestChipWalk(detour, 0.125f, true, false), &m_child);
        SetState(80);
        return kAIChipRunning;
    }
    // A failed walk ends the chip as done too; no second detour is tried.
    return InterestChipEnded(m_child) ? kAIChipDone : kAIChipRunning;
}

void AIChip_InterestAvoid::Exit() {
    if (m_owner != nullptr)
        if (auto f = GetInterestChipHooks().setLookAroundChance) f(m_owner, 0);
    if (m_interest != nullptr) m_interest->RemoveGoneCallback(this);
    m_interest = nullptr;
}
