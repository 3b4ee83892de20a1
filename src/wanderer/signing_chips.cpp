/*
 * Runs a tout who stops passers-by and the passer-by's half of the meeting. The tout searches the
 * ground ahead, engages a walker who comes closer, and at levels other than 0 replaces that
 * walker's behaviour with a member chip. The two talk through a shared team: the sender writes
 * m_event and notifies, and the receiver's callback sets a flag that its Update acts on later.
 * From level 3 the passer-by walks to a point ahead of the tout and both keep gesturing until the
 * tout gives up; below that the meeting ends after the calls. Afterwards the tout turns back to
 * his first heading and searches again.
 */
#include "src/wanderer/signing_chips.h"

#include <cmath>
#include <vector>

#include "engine/base/angle.h"
#include "src/entity/translator.h"
#include "src/human.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/scatter_body.h"
#include "src/wanderer/team_action.h"
#include "src/wanderer/walk_point.h"
#include "src/wanderer/wander_chips.h"

namespace {

enum SignState : uint32_t {
    kSignStart = 1,
    kSignFallbackMotion = 348,
    kSignWatch = 387,
    kSignWatchTarget = 429,
    kSignCall = 466,
    kSignCallShort = 473,
    kSignCallLong = 479,
    kSignWaitMember = 489,
    kSignWork = 527,
    kSignLeaveMotion = 543,
    kSignLeave = 547,
    kSignTurnedBack = 557,
    // Member.
    kSignMemberFacing = 309,
    kSignMemberShort = 344,
    kSignMemberShortWait = 350,
    kSignMemberTwo = 380,
    kSignMemberTwoAgain = 398,
    kSignMemberTwoWait = 404,
    kSignMemberLong = 434,
    kSignMemberArrived = 452,
    // Shares its number with the tout's kSignWork. This does no harm because each chip switches on
    // its own state.
    kSignMemberWork = 527,
    kSignMemberWorkTalk = 535,
    kSignMemberFirstWork = 541,
    kSignMemberFading = 600,
};
constexpr int32_t kSignFallbackEntry = 117;
constexpr int32_t kSignReadyEntry = 116;
constexpr int32_t kSignCallLongEntry = 260;
constexpr int32_t kSignCallShortEntry = 290;
constexpr int32_t kSignMemberFirstWorkEntry = 275;
// Box edges as fractions of the radius. Six edges make five boxes, since SignInBoxes reads them in
// pairs i and i + 1, so its loop count must follow the length of this table.
constexpr float kSignBoxSteps[6] = {0.0f, 1.0f, 1.2f, 1.4f, 1.6f, 1.8f};
// Starting value for the nearest-walker search; a walker this far away or farther could not be
// chosen, whatever the radius.
constexpr float kSignFarthest = 999.0f;

EntityVec4 SignPosition(Entity* e) { return ReactPositionOf(e); }
float SignDistance(Entity* a, Entity* b) {
    const EntityVec4 p = SignPosition(a), q = SignPosition(b);
    const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The look runs as a child beside the chip instead of in front of it, so the chip can turn and
// play motions meanwhile. The handle is kept so that StreetAbandon can end the look later.
void SignStartLook(Entity* target, AIChipHandle* handle) {
    if (auto* look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt())) {
        look->Begin(target);
        ReactStartChild(look, handle);
    }
}

// Below level 3 the first entry is used. From level 3 the low three bits give 0 to 7, so
// kSignMotionEntries needs at least eight entries.
int32_t SignPickIndex(int32_t level) { return level >= 3 ? (Random15() & 7) : 0; }

// Whether the point lies strictly inside one of the five boxes ahead of the tout.
bool SignInBoxes(const EntityVec4& p, int32_t heading, float r, const EntityVec4& w) {
    const float fx = vqd::angle16_sin(heading), fz = vqd::angle16_cos(heading);
    const float least = r / 5.0f;
    for (int i = 0; i < 5; ++i) {
        const float a = kSignBoxSteps[i], b = kSignBoxSteps[i + 1];
        float x0 = p.x + a * r * fx, x1 = p.x + b * r * fx, z0 = p.z + a * r * fz, z1 = p.z + b * r * fz;
        // Headings towards negative x or z give the edges in reverse, and the strict test below
        // would then match nothing. As an example, heading 0 with radius 5 makes the first box run
        // from the tout to 5 ahead in z; its x side has no width and becomes 1 to either side of
        // him.
        if (x0 > x1) std::swap(x0, x1);
        if (z0 > z1) std::swap(z0, z1);
        // A thin side is widened to the tout's own x or z plus and minus a fifth of the radius.
        if (x1 - x0 < least) x0 = p.x - least, x1 = p.x + least;
        if (z1 - z0 < least) z0 = p.z - least, z1 = p.z + least;
        if (w.x > x0 && w.x < x1 && w.z > z0 && w.z < z1) return true;
    }
    return false;
}

void SignMemberOnEventThunk(void* self, TeamSubjectBase* team) { AIChip_SignMember::OnTeamEvent(self, team); }
void SignOnEventThunk(void* self, TeamSubjectBase* team) { AIChip_Sign::OnTeamEvent(self, team); }

// Changes nothing on the owner himself: the collision and status bits of a stopped passer-by are
// put back by AIChip_SignMember::Exit.
int32_t SignWalkAway() {
    if (auto* wander = static_cast<AIChip_Wandering*>(CreateAIChipWandering())) {
        wander->BeginWithRandomOffset();
        AIChipRunner::AddPendingAppend(wander);
    }
    return kAIChipDone;
}

}  // namespace

AIChip* CreateAIChipSignMember() { return CreateAIChipOfKind<AIChip_SignMember>(AIChip_SignMember::kKind); }

// ---- the tout

AIChip_Sign::~AIChip_Sign() { LeaveTeam(m_observer); }

void AIChip_Sign::Begin(float radius, int32_t level, float distance) {
    // The team manager, the team or the observer may be missing, and the chip still starts.
    // Without an observer, Engage ends the chip at levels other than 0, while level 0 needs no
    // team.
    if (CActionTeam* teams = GetTeamAction()) {
        m_team = teams->CreateTeam<TeamSigning>(2, false);
        if (m_team != nullptr) {
            m_teamId = m_team->m_id;
            m_observer = teams->JoinTeam<TeamSigning>(m_owner, int32_t(m_teamId));
            if (m_observer != nullptr) m_observer->AddCallback(SignOnEventThunk, this);
        }
    }
    m_radius = radius;
    m_level = level;
    m_distance = distance;
    m_signIndex = m_stepCounter = m_workCounter = 0;
    m_startDistance = 0;
    m_closingIn = m_giveUp = m_memberDone = 0;
    m_target.reset(nullptr);
    m_lastTarget.reset(nullptr);
    // Reset turns him back to this heading after a meeting; the search boxes follow his current
    // angle, so this also brings them back to the same ground.
    m_homeHeading = m_owner != nullptr ? m_owner->GetAngle() : 0;
}

// Both events set the same flag: the tout needs to know that he can stop waiting, whether the
// passer-by has arrived or has already finished.
void AIChip_Sign::OnTeamEvent(void* self, TeamSubjectBase* team) {
    const int32_t event = static_cast<TeamSigning*>(team)->m_event;
    if (event == kSignEventArrived || event == kSignEventMemberDone) static_cast<AIChip_Sign*>(self)->m_memberDone = 1;
}

void AIChip_Sign::Exit() {
    if (m_observer != nullptr) {
        if (TeamSigning* team = m_observer->Team()) {
            // The event is written before the notification because receivers read it from the
            // team, and the notification comes before leaving because it is sent through the
            // observer.
            team->m_event = kSignEventGiveUp;
            team->NotifyOthers(m_observer);
        }
        LeaveTeam(m_observer);
    }
    // An id of 0xFFFFFFFF stands for no team.
    if (CActionTeam* teams = GetTeamAction(); teams != nullptr && m_teamId != 0xFFFFFFFFu) teams->RemoveById(m_teamId);
    m_team = nullptr;
}

Human* AIChip_Sign::FindTarget() {
    Human* owner = m_owner;
    StreetChipBody& street = GetStreetChipBody();
    std::vector<Human*> near;
    const EntityVec4 p = SignPosition(owner);
    street.WalkersNear(p, m_radius, true, &near);
    const uint32_t kinds = street.PlacementWord(owner, kSignKindsMaskOffset);
    Human* best = nullptr;
    float bestDistance = kSignFarthest;
    for (Human* w : near) {
        // The last walker chosen is skipped so that he is not stopped twice in a row. m_lastTarget
        // changes only when another walker is found, so he stays excluded while nobody else
        // qualifies.
        if (w == nullptr || w == owner || w == m_lastTarget.get()) continue;
        const float d = SignDistance(owner, w);
        // A walker must be within the radius, have his kind's bit in the mask read from the tout's
        // placement, and not carry the flag that exempts him. The box test that follows then
        // limits the choice to the ground ahead.
        if (d > m_radius || (street.KindBit(w) & kinds) == 0 || (street.CharacterFlags(w) & kSignCharacterNoSign) != 0)
            continue;
        if (!SignInBoxes(p, owner->GetAngle(), m_radius, SignPosition(w))) continue;
        if (d < bestDistance) {
            bestDistance = d;
            best = w;
        }
    }
    if (best != nullptr) {
        m_target.reset(best);
        m_lastTarget.reset(best);
    }
    return best;
}

void AIChip_Sign::PlaySignMotion() {
    m_signIndex = SignPickIndex(m_level);
    m_motionCommand = StreetPlayEntry(m_owner, kSignMotionEntries[m_signIndex]);
}

int32_t AIChip_Sign::Engage() {
    Human* owner = m_owner;
    auto* target = dynamic_cast<Human*>(m_target.get());
    m_closingIn = 0;
    // The target may have gone since he was chosen, or may not be a Human; the tout then goes back
    // to his post.
    if (target == nullptr) return Reset();
    if (m_level != 0) {
        if (m_observer == nullptr) return kAIChipDone;
        const EntityVec4 p = SignPosition(owner);
        const int32_t h = owner->GetAngle();
        // The spot m_distance ahead of the tout, at his own height. It is worked out before he
        // turns to the passer-by, so it follows the heading he has now. The member walks there
        // from level 3.
        const EntityVec4 point{p.x + m_distance * vqd::angle16_sin(h), p.y, p.z + m_distance * vqd::angle16_cos(h), 1};
        // The passer-by's own behaviour is replaced by the member chip (made while he is the current owner).
        AIChipRunner::SetCurrentOwner(target);
        if (auto* t = EnsureWandererTranslator(target)) t->Release();
        if (auto* member = static_cast<AIChip_SignMember*>(CreateAIChipSignMember())) {
            member->Begin(owner, m_level, m_teamId, point);
            target->StartAIChip(member);
        }
        // The look and turn chips made below are meant for the tout, so he must be the current
        // owner again before they are created.
        AIChipRunner::SetCurrentOwner(owner);
        StreetSetEngaged(owner, true);
    }
    SignStartLook(target, &m_lookHandle);
    StreetPushTurnTo(this, target);
    SetState(kSignCall);  // the call follows the turn
    return kAIChipRunning;
}

void AIChip_Sign::Release() {
    // Cleared so that the next meeting waits for its own passer-by instead of going on at once.
    m_memberDone = 0;
    StreetAbandon(&m_lookHandle);
    GetStreetChipBody().ReleaseLook(m_owner);
    // Below level 3 there are no further gestures, so m_giveUp sends kSignWork straight on to
    // leaving. From level 3 the first gesture starts here.
    if (m_level < 3)
        m_giveUp = 1;
    else
        PlaySignMotion();
    SetState(kSignWork);
}

int32_t AIChip_Sign::Reset() {
    StreetSetEngaged(m_owner, false);
    // Without this, kSignWatch would find the old target still set and take him up again instead
    // of searching.
    m_target.reset(nullptr);
    m_giveUp = 0;
    if (auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn())) {
        turn->BeginToHeading(m_homeHeading, 0);
        ReactPushFront(this, turn);
    }
    // The turn pushed in front runs first; this state then chooses the standing motion afresh,
    // just as at the start.
    SetState(kSignTurnedBack);
    return kAIChipRunning;
}

int32_t AIChip_Sign::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipFailed;
    StreetChipBody& street = GetStreetChipBody();
    switch (State()) {
    case kAIChipStateBegin:
    case kSignTurnedBack: {
        const int32_t own = street.PlacedMotion(owner);
        if (own > 0) {
            m_motionCommand = GetReactBody().QueueMotion(owner, own, false);
            SetState(kSignWatch);
        } else {
            m_motionCommand = StreetPlayEntry(owner, kSignFallbackEntry);
            SetState(kSignFallbackMotion);
        }
        return kAIChipRunning;
    }
    case kSignFallbackMotion:
        if (!StreetMotionDone(owner, m_motionCommand)) return kAIChipRunning;
        m_motionCommand = StreetPlayEntry(owner, kSignReadyEntry);
        SetState(kSignWatch);
        return kAIChipRunning;
    case kSignWatch: {
        Entity* target = m_target.get();
        if (target == nullptr) {
            // A walker found here is taken up on the next Update, which sees m_target set.
            if (street.MaySearch()) FindTarget();
            return kAIChipRunning;
        }
        m_stepCounter = 0;
        m_startDistance = SignDistance(owner, target);
        // The player is engaged as soon as he is found, without the test of whether he comes
        // closer.
        if (target == street.PlayerFighter()) return Engage();
        SetState(kSignWatchTarget);
        return kAIChipRunning;
    }
    case kSignWatchTarget: {
        Entity* target = m_target.get();
        if (target == nullptr) {
            SetState(kSignWatch);
            return kAIChipRunning;
        }
        // Distances are compared once, on the sixth step. A walker first seen at 6.0 and now at
        // 5.5 is engaged; at 6.0 or more he is dropped, and as m_lastTarget he is passed over by
        // the next search.
        if (++m_stepCounter % 6 != 0) return kAIChipRunning;
        if (SignDistance(owner, target) < m_startDistance) {
            m_closingIn = 1;
            return Engage();
        }
        m_target.reset(nullptr);
        SetState(kSignWatch);
        return kAIChipRunning;
    }
    case kSignCall:
        // Call out once the turn is over.
        if (m_level > 3) {
            street.PlayAmbientVoice(owner, 14);
            m_motionCommand = StreetPlayEntry(owner, kSignCallLongEntry);
            SetState(kSignCallLong);
        } else {
            street.PlayAmbientVoice(owner, 13);
            m_motionCommand = StreetPlayEntry(owner, kSignCallShortEntry);
            SetState(kSignCallShort);
        }
        return kAIChipRunning;
    case kSignCallShort:
    case kSignCallLong:
        if (!StreetMotionDone(owner, m_motionCommand)) return kAIChipRunning;
        // Below level 3 the tout does not wait for the passer-by, and at level 0 there is no
        // member chip that could answer. From level 3 the event may already have come during the
        // call, so the waiting state is skipped.
        if (m_level < 3 || m_memberDone != 0) {
            Release();
            return kAIChipRunning;
        }
        SetState(kSignWaitMember);
        [[fallthrough]];
    case kSignWaitMember:
        if (m_memberDone == 0) return kAIChipRunning;
        Release();
        return kAIChipRunning;
    case kSignWork: {
        ++m_workCounter;
        if (!StreetMotionDone(owner, m_motionCommand)) return kAIChipRunning;
        // The limit is looked at when a motion ends, so a gesture is not cut off. At level 3 he
        // gives up at the first motion end after more than 90 steps.
        if (m_workCounter > m_level * 30) {
            m_workCounter = 0;
            m_giveUp = 1;
        }
        Entity* target = m_target.get();
        if (target == nullptr || SignDistance(owner, target) > m_radius || m_giveUp != 0) {
            // With no observer there is nobody to notify, so the leaving states are skipped.
            if (m_observer == nullptr) return Reset();
            m_waitSteps = 0;
            SetState(kSignLeave);
            return kAIChipRunning;
        }
        if (m_level >= 3) PlaySignMotion();
        return kAIChipRunning;
    }
    case kSignLeaveMotion:
        if (!StreetMotionDone(owner, m_motionCommand)) return kAIChipRunning;
        SetState(kSignLeave);
        [[fallthrough]];
    case kSignLeave:
        if (m_waitSteps > 0) {
            --m_waitSteps;
            return kAIChipRunning;
        }
        // He does not leave while a conversation runs. From level 3 he fills the time with another
        // gesture and comes back through kSignLeaveMotion; below that he waits 30 to 59 steps
        // before asking again.
        if (street.ConversationRunning()) {
            if (m_level >= 3) {
                PlaySignMotion();
                SetState(kSignLeaveMotion);
            } else {
                m_waitSteps = 30 + Random15() % 30;
            }
            return kAIChipRunning;
        }
        if (m_observer != nullptr) {
            if (TeamSigning* team = m_observer->Team()) {
                // Sets m_done in the member chip, which releases a passer-by who is still
                // gesturing.
                team->m_event = kSignEventGiveUp;
                team->NotifyOthers(m_observer);
            }
        }
        return Reset();
    default:
        return kAIChipDone;
    }
}

// ---- the passer-by he stops

AIChip_SignMember::~AIChip_SignMember() { LeaveTeam(m_observer); }

// The caller must have made the passer-by the current owner before creating this chip. Collision
// and the two status bits set here last until Exit takes them back.
void AIChip_SignMember::Begin(Human* tout, int32_t level, uint32_t teamId, const EntityVec4& point) {
    Human* owner = m_owner;
    StreetSetEngaged(owner, true);
    if (CActionTeam* teams = GetTeamAction()) {
        m_observer = teams->JoinTeam<TeamSigning>(owner, int32_t(teamId));
        if (m_observer != nullptr) m_observer->AddCallback(SignMemberOnEventThunk, this);
    }
    m_level = level;
    m_point = point;
    m_tout.reset(tout);
    m_signIndex = m_stepCounter = m_done = 0;
    if (owner != nullptr) {
        GetReactBody().SetGroundCollision(owner, true);
        owner->m_statusWord |= kWalkerSignedHold | kWalkerSignedStop;
    }
}

void AIChip_SignMember::OnTeamEvent(void* self, TeamSubjectBase* team) {
    if (static_cast<TeamSigning*>(team)->m_event != kSignEventGiveUp) return;
    auto* chip = static_cast<AIChip_SignMember*>(self);
    LeaveTeam(chip->m_observer);
    StreetSetEngaged(chip->m_owner, false);
    // The engaged mark is dropped at once, but the passer-by himself stays until Update sees
    // m_done at the end of a gesture.
    chip->m_done = 1;
}

// Must come before an early departure: from level 3 the tout waits in kSignWaitMember until an
// event arrives, and would stay there without this one.
void AIChip_SignMember::Finish() {
    m_done = 1;
    if (m_observer != nullptr) {
        if (TeamSigning* team = m_observer->Team()) {
            team->m_event = kSignEventMemberDone;
            team->NotifyOthers(m_observer);
        }
    }
}

void AIChip_SignMember::Exit() {
    LeaveTeam(m_observer);
    Human* owner = m_owner;
    StreetSetEngaged(owner, false);
    if (owner == nullptr) return;
    GetReactBody().SetGroundCollision(owner, false);
    owner->m_statusWord &= ~(kWalkerSignedHold | kWalkerSignedStop);
}

// Fades the passer-by out when a conversation starts while he stands in the cut area, except for
// conversation kind 3. On true the state has already been set, so the caller must return at once
// and not set another.
bool AIChip_SignMember::FadeRule() {
    StreetChipBody& street = GetStreetChipBody();
    if (!street.ConversationRunning() || street.ConversationKind() == 3 || !GetReactBody().InCutArea(m_owner))
        return false;
    if (auto* fade = static_cast<AIChip_FadeOut*>(CreateAIChipFadeOut())) {
        fade->Begin(0.1f, 1);
        ReactPushFront(this, fade);
    }
    SetState(kSignMemberFading);
    return true;
}

void AIChip_SignMember::PlaySignMotion() {
    m_signIndex = SignPickIndex(m_level);
    m_motionCommand = StreetPlayEntry(m_owner, kSignMotionEntries[m_signIndex]);
}

int32_t AIChip_SignMember::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipFailed;
    StreetChipBody& street = GetStreetChipBody();
    Entity* tout = m_tout.get();
    switch (State()) {
    case kAIChipStateBegin:
        if (m_observer == nullptr || tout == nullptr) return kAIChipDone;
        SignStartLook(tout, &m_lookHandle);
        StreetPushTurnTo(this, tout);
        SetState(kSignMemberFacing);
        return kAIChipRunning;
    case kSignMemberFacing:
        if (FadeRule()) return kAIChipRunning;
        // The conversation did not call for a fade, so he is simply let go: the tout is told
        // first, then he walks on.
        if (street.ConversationRunning()) {
            Finish();
            return SignWalkAway();
        }
        if (m_level < 2) {
            m_motionCommand = StreetPlayEntry(owner, kSignCallShortEntry);
            SetState(kSignMemberShort);
        } else if (m_level == 2) {
            // Level 2 plays the short call twice, going through kSignMemberTwoAgain before it
            // joins the path of the lower levels.
            m_motionCommand = StreetPlayEntry(owner, kSignCallShortEntry);
            SetState(kSignMemberTwo);
        } else {
            m_motionCommand = StreetPlayEntry(owner, kSignCallLongEntry);
            SetState(kSignMemberLong);
        }
        return kAIChipRunning;
    case kSignMemberTwo:
        if (FadeRule() || !StreetMotionDone(owner, m_motionCommand)) return kAIChipRunning;
        m_motionCommand = StreetPlayEntry(owner, kSignCallShortEntry);
        SetState(kSignMemberTwoAgain);
        return kAIChipRunning;
    case kSignMemberShort:
    case kSignMemberTwoAgain:
        // FadeRule stands first so that it is tested on each step, even while the motion is still
        // playing.
        if (FadeRule() || !StreetMotionDone(owner, m_motionCommand)) return kAIChipRunning;
        // Zero makes the waiting state look at the conversation at once. If one is running, the
        // counter is set to 30 to 59 and counts down before the next look.
        m_stepCounter = 0;
        SetState(kSignMemberShortWait);
        [[fallthrough]];
    case kSignMemberShortWait:
    case kSignMemberTwoWait:
        if (FadeRule()) return kAIChipRunning;
        if (m_stepCounter > 0) {
            --m_stepCounter;
            return kAIChipRunning;
        }
        if (street.ConversationRunning()) {
            m_stepCounter = 30 + Random15() % 30;
            return kAIChipRunning;
        }
        Finish();
        return SignWalkAway();
    case kSignMemberLong:
        if (FadeRule() || !StreetMotionDone(owner, m_motionCommand)) return kAIChipRunning;
        if (street.ConversationRunning()) {
            Finish();
            return SignWalkAway();
        }
        if (auto* walk = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos())) {
            AimParams params = AimParamsTo(m_point);
            params.arrivalRadius = 1.0f;
            params.sightDistance = 10.0f;
            params.pathGroup = 0x7000000;
            params.speed = 1.0f;
            walk->BeginDefault(params, nullptr);
            ReactPushFront(this, walk);
        }
        // The walk in front runs first, so its end is taken as the arrival and the position is not
        // compared with m_point. If the walk chip could not be created, he goes on from where he
        // stands.
        SetState(kSignMemberArrived);
        return kAIChipRunning;
    case kSignMemberArrived:
        if (m_observer == nullptr) return kAIChipDone;
        if (TeamSigning* team = m_observer->Team()) {
            // This event ends the tout's wait, and both then gesture at the same time.
            team->m_event = kSignEventArrived;
            team->NotifyOthers(m_observer);
        }
        StreetAbandon(&m_lookHandle);
        street.ReleaseLook(owner);
        m_motionCommand = StreetPlayEntry(owner, kSignMemberFirstWorkEntry);
        m_stepCounter = 0;
        SetState(kSignMemberWork);
        return kAIChipRunning;
    case kSignMemberWork:
    case kSignMemberWorkTalk:
        if (FadeRule()) return kAIChipRunning;
        ++m_stepCounter;
        if (!StreetMotionDone(owner, m_motionCommand)) return kAIChipRunning;
        // He leaves at the end of a motion, once the tout has given up and no conversation is
        // running. Until then he plays another gesture.
        if (m_done != 0 && !street.ConversationRunning()) return SignWalkAway();
        // Both states run the same code; the number merely records whether he is being kept by a
        // conversation after the tout gave up.
        SetState(m_done != 0 ? kSignMemberWorkTalk : kSignMemberWork);
        PlaySignMotion();
        return kAIChipRunning;
    case kSignMemberFading:
        // The fade-out pushed in front has ended.
        Finish();
        // No wander chip is queued after a fade, unlike the ends that go through SignWalkAway.
        return kAIChipDone;
    default:
        return kAIChipDone;
    }
}
