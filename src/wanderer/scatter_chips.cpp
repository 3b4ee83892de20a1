/*
 * Two state machines break up a group: the leader steps through a fixed chain of motions, and
 * members poll which motion he is playing to time their own reaction. Nothing is sent between
 * them, since a member holds the leader's id and looks him up through the street body.
 * m_motionCommand carries the motion being waited for from one state to the next. Both normally
 * end in ScatterWalkAway, while an owner found in view at the first step is hidden and ends
 * without walking on. A running conversation cuts both sequences short.
 */
#include "src/wanderer/scatter_chips.h"

#include "src/human.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/scatter_body.h"
#include "src/wanderer/wander_chips.h"

namespace {

enum ScatterState : uint32_t {
    kScatterLeaderWatched = 125,
    kScatterLeaderFirst = 133,
    kScatterLeaderSecond = 142,
    kScatterLeaderThird = 151,
    kScatterMemberWatched = 164,
    kScatterMemberSearch = 183,
    kScatterMemberCue = 202,
    kScatterMemberDelay = 215,
    kScatterMemberReact = 220,
};
constexpr int32_t kScatterStandEntry = 95;
constexpr int32_t kScatterLeaderSecondEntry = 260;
constexpr int32_t kScatterTurnStyle = 4;
// The member's reactions by the draw mod 4: action-set entry and the state that waits for it.
constexpr int32_t kScatterReactionEntry[4] = {322, 290, 291, 260};
// Parallel to the entries above, so both tables must be reordered together: a draw of 5 gives
// index 1, which plays entry 290 and waits in state 228. Update lists these numbers as bare case
// labels, and a state without its label would fall to the default and end the chip without a walk
// away.
constexpr uint32_t kScatterReactionState[4] = {240, 228, 232, 236};

Entity* ScatterFind(int32_t id) { return GetStreetChipBody().FindEntity(uint32_t(id)); }

// The set-up both chips share: out of view the passer-by will scatter, in view it is hidden.
void ScatterSetUp(Human* owner) {
    StreetChipBody& street = GetStreetChipBody();
    if (owner == nullptr) return;
    if (!street.InView(owner)) {
        street.SetBumpResistance(owner, 5);
        GetReactBody().SetGroundCollision(owner, true);
    } else {
        street.Hide(owner);
        owner->m_statusWord |= kWalkerHiddenByScatter;
    }
}

// Update looks at the view again in its first step, and the answer may differ from the one in
// Begin. Ground collision is switched off here because ScatterSetUp turned it on if the owner was
// still out of view then.
void ScatterHideWatched(Human* owner) {
    GetStreetChipBody().Hide(owner);
    owner->m_statusWord |= kWalkerHiddenByScatter;
    GetReactBody().SetGroundCollision(owner, false);
}

}  // namespace

// Replaces the bump resistance of 5 and the ground collision from ScatterSetUp. The wander chip is
// queued rather than run here, so it takes over after the caller returns this result as its own.
int32_t ScatterWalkAway(AIChip* chip) {
    Human* owner = chip->m_owner;
    if (owner != nullptr) {
        const int32_t kind = GetReactBody().CharacterKind(owner);
        GetStreetChipBody().SetBumpResistance(owner, kind == 41 || kind == 13 ? 1 : 4);
        GetReactBody().SetGroundCollision(owner, false);
    }
    if (auto* wander = static_cast<AIChip_Wandering*>(CreateAIChipWandering())) {
        wander->BeginWithRandomOffset();
        AIChipRunner::AddPendingAppend(wander);
    }
    return kAIChipDone;
}

// ---- leader

void AIChip_ScatterLeader::Begin() {
    m_conversation = 0;
    ScatterSetUp(m_owner);
}

int32_t AIChip_ScatterLeader::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipFailed;
    StreetChipBody& street = GetStreetChipBody();
    switch (State()) {
    case kAIChipStateBegin:
        if (street.InView(owner)) {
            ScatterHideWatched(owner);
            SetState(kScatterLeaderWatched);
        } else {
            m_motionCommand = GetReactBody().QueueMotion(owner, kScatterLeaderFirstMotion, false);
            SetState(kScatterLeaderFirst);
        }
        return kAIChipRunning;
    case kScatterLeaderWatched:
        return street.InView(owner) ? kAIChipRunning : kAIChipDone;
    case kScatterLeaderFirst:
        if (!StreetMotionDone(owner, m_motionCommand)) return kAIChipRunning;
        // The conversation is looked at once the motion is over, so a motion that has begun is
        // played out before he leaves.
        if (street.ConversationRunning()) return ScatterWalkAway(this);
        m_motionCommand = StreetPlayEntry(owner, kScatterLeaderSecondEntry);
        SetState(kScatterLeaderSecond);
        return kAIChipRunning;
    case kScatterLeaderSecond:
        if (!StreetMotionDone(owner, m_motionCommand)) return kAIChipRunning;
        if (street.ConversationRunning()) return ScatterWalkAway(this);
        // Members compare the leader's current motion with this number, so this step releases
        // them. A leader who left earlier because of a conversation does not play it, and members
        // then depend on their own conversation test.
        m_motionCommand = GetReactBody().QueueMotion(owner, kScatterLeaderCueMotion, false);
        SetState(kScatterLeaderThird);
        return kAIChipRunning;
    case kScatterLeaderThird:
        if (!StreetMotionDone(owner, m_motionCommand)) return kAIChipRunning;
        return ScatterWalkAway(this);
    default:
        return kAIChipDone;
    }
}

// ---- member

void AIChip_ScatterMember::Begin(int32_t leaderId) {
    m_leaderId = leaderId;
    m_leader.reset(nullptr);
    m_wait = m_waitLength = m_stop = m_search = 0;
    ScatterSetUp(m_owner);
}

int32_t AIChip_ScatterMember::Update() {
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipFailed;
    StreetChipBody& street = GetStreetChipBody();
    ReactBody& body = GetReactBody();
    switch (State()) {
    case kAIChipStateBegin: {
        StreetPlayEntry(owner, kScatterStandEntry);
        const int32_t own = street.PlacedMotion(owner);
        m_motionCommand = own > 0 ? body.QueueMotion(owner, own, false) : StreetPlayEntry(owner, kScatterStandEntry);
        if (street.InView(owner)) {
            ScatterHideWatched(owner);
            SetState(kScatterMemberWatched);
            return kAIChipRunning;
        }
        SetState(kScatterMemberSearch);
        [[fallthrough]];
    }
    case kScatterMemberSearch:
        // The leader may not be found at first, so the search is repeated on later steps. Steps 1
        // to 300 keep waiting; the 301st, or a running conversation, sets m_stop and lets the
        // member go on without him.
        if (ScatterFind(m_leaderId) == nullptr) {
            ++m_search;
            if (street.ConversationRunning() || m_search > kScatterSearchLimit) m_stop = 1;
            if (m_stop == 0) return kAIChipRunning;
        }
        m_leader.reset(ScatterFind(m_leaderId));
        SetState(kScatterMemberCue);
        [[fallthrough]];
    case kScatterMemberCue: {
        m_leader.reset(ScatterFind(m_leaderId));
        if (street.ConversationRunning()) m_stop = 1;
        auto* leader = dynamic_cast<Human*>(m_leader.get());
        // With the leader present and m_stop clear, the member stays here until the cue motion
        // shows, then draws a delay of 0 to 29 steps so that members need not react together. If
        // he is missing or m_stop is set, m_waitLength keeps the 0 from Begin.
        if (leader != nullptr && m_stop == 0) {
            if (body.CurrentMotion(leader) != kScatterLeaderCueMotion) return kAIChipRunning;
            m_waitLength = Random15() % 30;
        }
        SetState(kScatterMemberDelay);
        return kAIChipRunning;
    }
    case kScatterMemberDelay:
        if (Entity* leader = m_leader.get()) {
            // A wait length of 4 holds for four steps and turns on the fifth; 0 turns on the
            // first.
            if (++m_wait <= m_waitLength) return kAIChipRunning;
            m_wait = 0;
            if (auto* turn = static_cast<AIChip_Turn*>(CreateAIChipTurn())) {
                turn->BeginToEntity(leader, kScatterTurnStyle);
                ReactPushFront(this, turn);
            }
            SetState(kScatterMemberReact);
            // Returning here, instead of falling through, lets the turn pushed in front run before
            // the reaction starts.
            return kAIChipRunning;
        }
        SetState(kScatterMemberReact);
        [[fallthrough]];
    case kScatterMemberReact: {
        // The leader can also disappear during the turn, and then there is no reaction.
        if (m_leader.get() == nullptr) return ScatterWalkAway(this);
        const int32_t pick = Random15() % 4;
        m_motionCommand = StreetPlayEntry(owner, kScatterReactionEntry[pick]);
        SetState(kScatterReactionState[pick]);
        return kAIChipRunning;
    }
    case 228:
    case 232:
    case 236:
    case 240:
        if (!StreetMotionDone(owner, m_motionCommand)) return kAIChipRunning;
        m_search = 0;
        return ScatterWalkAway(this);
    case kScatterMemberWatched:
        return street.InView(owner) ? kAIChipRunning : kAIChipDone;
    default:
        return kAIChipDone;
    }
}
