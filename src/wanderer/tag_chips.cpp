/*
 * Plays the hunters of a tag game. AIChip_TagHunter is the state machine on top: it patrols with a
 * search chip and a stuck check running beside the walk, looks around when the walk ends, and
 * chases once the search has ended. It learns what its children found by asking whether their
 * handles still run or have ended, so an ended child is the signal and each phase abandons the
 * handles of the last one. The survival tag manager's flags (player hidden, hunters frozen) are
 * shared by the chips and read afresh in their updates. State numbers are resume points: an update
 * sets the next one and returns, and the following update continues there.
 */
#include "src/wanderer/tag_chips.h"

#include "src/wanderer/team_action.h"

#include <cmath>

#include "src/wanderer/chip_geometry.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/onigokko/survival_tag.h"
#include "src/ptc/ptc_manager.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/collision_query.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/aim_navigator_adapter.h"
#include "src/wanderer/chase_chips.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/display_chips.h"
#include "src/wanderer/navigator.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/story_chip_start.h"
#include "src/wanderer/walk_path.h"
#include "src/wanderer/walk_point.h"
#include "src/wanderer/wander_variants.h"

namespace {

float TagDistance3(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Saves the square root, so the limit it is compared with has to be squared too: callers multiply
// their radius by itself or use a constant that is already a square.
float TagDistance3Squared(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The hit byte starts at 0 and is set by the collision query, so 1 means nothing of the sight
// group lies between the two points.
int32_t TagWorldLineClear(const EntityVec4& eye, const EntityVec4& head) {
    uint8_t hit = 0;
    CheckLineCollision(&hit, Brix::vec4{eye.x, eye.y, eye.z, 0.0f}, Brix::vec4{head.x, head.y, head.z, 0.0f},
                       kTagSightGroup, nullptr);
    return hit == 0 ? 1 : 0;
}

// Heading that the view angle is measured from. It follows the look bone and not the body angle,
// so turning the head during a look-out moves the hunter's field of view with it.
int32_t TagHeadHeadingOf(Human* hunter) {
    TagChipHooks& hooks = GetTagChipHooks();
    if (hooks.headHeading != nullptr) return hooks.headHeading(hunter);
    return LookBoneHeading(hunter);
}

// Without a manager the word is 0, which reads as player not hidden and hunters not frozen.
uint32_t TagStateFlags() {
    survival_tag::CHunterManager* s = GetSurvivalTagHunters();
    return s != nullptr ? s->flags : 0u;
}

}  // namespace

void TagBodyAimLook(Human* hunter, const EntityVec4& point) {
    if (hunter != nullptr) GetReactBody().LookAtPoint(hunter, point);
}
void TagBodyReleaseLook(Human* hunter) {
    if (hunter != nullptr) GetReactBody().ReleaseLook(hunter);
}

TagChipHooks& GetTagChipHooks() {
    static TagChipHooks hooks;
    return hooks;
}

// Tests from the hunter's raised eye to the player's raised head, since both positions are taken
// lower down. View angle and distance play no part here; a caller that cares about them tests them
// itself.
int32_t TagLineOfSightClear(Human* hunter, const EntityVec4& playerPosition) {
    EntityVec4 eye = StreetPositionOf(hunter);
    eye.y += kTagEyeLift;
    EntityVec4 head = playerPosition;
    head.y += kTagHeadLift;
    TagChipHooks& hooks = GetTagChipHooks();
    return hooks.lineOfSightClear != nullptr ? hooks.lineOfSightClear(eye, head) : TagWorldLineClear(eye, head);
}

// ---- search

void AIChip_TagSearch::Begin() {
    m_found = m_facing = m_lineResult = m_visible = 0;
    m_eye = EntityVec4{};
    m_head = EntityVec4{};
}

// Ends one step after the find: the step that sees the player sets m_found and still returns
// running, and the next call returns done. The hidden flag is tested at the end of the step, so it
// cancels a find made in that same step.
int32_t AIChip_TagSearch::Update() {
    if (m_found != 0) return kAIChipDone;
    if (Fighter* player = GetPlayerFighter()) {
        m_facing = 0;
        const EntityVec4 hunter = StreetPositionOf(m_owner);
        const EntityVec4 target = StreetPositionOf(player);
        const float d = TagDistance3(hunter, target);
        // This close the player is found whatever the hunter faces and whatever stands between
        // them; the sight test below is skipped.
        if (d <= kTagFoundDistance) {
            m_found = 1;
        } else {
            m_eye = hunter;
            m_eye.y += kTagEyeLift;
            m_head = target;
            m_head.y += kTagHeadLift;
            m_lineResult = TagLineOfSightClear(m_owner, target);
            if (m_lineResult != 0) {
                m_visible = 1;
                // Beyond the found distance three things must hold together: a clear line, an
                // angle from the head's heading under the half angle to either side, and a
                // distance within the sight limit. A clear line alone sets just m_visible.
                const int32_t a = SignedAngleTo(target, hunter, TagHeadHeadingOf(m_owner));
                if (std::abs(a) < kTagViewHalfAngle) {
                    if (d <= kTagSightDistance) {
                        m_facing = 1;
                        m_found = 1;
                    }
                } else {
                    m_facing = 0;
                }
            } else {
                m_visible = 0;
            }
        }
    }
    // The game hides the player: whatever was seen this step does not count.
    if ((TagStateFlags() & kSurvivalTagPlayerHidden) != 0) m_found = 0;
    return kAIChipRunning;
}

// ---- safety check

void AIChip_TagSafetyCheck::Begin() {
    m_anchorNear = m_anchorFar = StreetPositionOf(m_owner);
    m_nearSteps = m_farSteps = 0;
}

// Keeps two anchors, each with its own radius and step count. Leaving a radius moves that anchor
// to the present spot and starts its count again, so slow but steady progress does not count as
// being stuck. Ending is the report: the hunter takes an ended check to mean stuck.
int32_t AIChip_TagSafetyCheck::Update() {
    const EntityVec4 here = StreetPositionOf(m_owner);
    if (TagDistance3Squared(here, m_anchorNear) < kTagStuckNear * kTagStuckNear) {
        // The count is tested before it is raised, so kTagStuckSteps steps inside the radius are
        // counted and the step after them ends the chip.
        if (m_nearSteps >= kTagStuckSteps) return kAIChipDone;
        ++m_nearSteps;
    } else {
        m_anchorNear = here;
        m_nearSteps = 0;
    }
    if (TagDistance3Squared(here, m_anchorFar) < kTagStuckFar * kTagStuckFar) {
        // A full count on the second anchor is not enough, the player must also be farther than
        // kTagStuckPlayerFar. While he is nearer, the count stays at its limit and the distance is
        // tested again each step, until he is far or the hunter leaves the radius.
        if (m_farSteps < kTagStuckSteps) {
            ++m_farSteps;
        } else if (Fighter* player = GetPlayerFighter()) {
            if (TagDistance3Squared(here, StreetPositionOf(player)) > kTagStuckPlayerFar * kTagStuckPlayerFar)
                return kAIChipDone;
        }
    } else {
        m_anchorFar = here;
        m_farSteps = 0;
    }
    return kAIChipRunning;
}

// ---- look-out

namespace {
constexpr float kTagSideAngle = 1.0471976f;  // 60 degrees
// Greatest angle between the head's heading and a side point at which that side counts as looked
// at.
constexpr float kTagLookReach = 16.0f;        // degrees
// Headings are whole numbers with 65536 to a full turn: 16384 is 90 degrees, and 90 degrees times
// 182.04445 gives 16384 again.
constexpr float kTagAngleToDegrees = 360.0f / 65536.0f;
constexpr float kTagDegreesToAngle = 182.04445f;
}  // namespace

void AIChip_TagLookOut::Begin() {
    m_eye = m_head = EntityVec4{};
    m_turnHeading = 0;
    m_scans = 0;
}

// Freezes the forward direction and the opposite heading for one scan, so the side points stay put
// in direction while the head moves. Heading 0 gives forward (0, 0, 1) and a turn heading of
// 32768, half a turn. It has to run again after the turn, or the second scan would look at the
// sides of the first.
void AIChip_TagLookOut::SetUp() {
    if (Fighter* player = GetPlayerFighter()) {
        m_head = StreetPositionOf(player);
        m_head.y += kTagHeadLift;
    }
    m_eye = StreetPositionOf(m_owner);
    m_eye.y += kTagEyeLift;
    const float h = float(m_owner != nullptr ? m_owner->GetAngle() : 0) * kTagAngleToDegrees;
    m_turnHeading = int32_t((h + 180.0f) * kTagDegreesToAngle);
    const float r = h * 3.14159265f / 180.0f;
    m_forward = EntityVec4{std::sin(r), 0.0f, std::cos(r), 0.0f};
    m_aimDone = 0;
}

// Steers the look toward one side and tells whether the head has got there. It is called again
// each step until it returns true, and it takes the eye and both side points anew each time
// because the hunter may have moved.
bool AIChip_TagLookOut::AimAtSide(bool plus) {
    TagChipHooks& hooks = GetTagChipHooks();
    if (hooks.aimLook != nullptr) hooks.aimLook(m_owner, plus ? m_sidePlus : m_sideMinus);
    m_eye = StreetPositionOf(m_owner);
    m_eye.y += kTagEyeLift;
    if (Fighter* player = GetPlayerFighter()) {
        m_head = StreetPositionOf(player);
        m_head.y += kTagHeadLift;
    }
    // The side points: forward turned about the vertical axis by +-60 degrees, from the eye.
    for (int side = 0; side < 2; ++side) {
        const float a = side == 0 ? kTagSideAngle : -kTagSideAngle;
        const float s = std::sin(a), c = std::cos(a);
        EntityVec4& p = side == 0 ? m_sidePlus : m_sideMinus;
        // The point lies one unit from the eye and at its height. With forward (0, 0, 1) the plus
        // side is the eye plus (0.866, 0, 0.5) and the minus side the eye plus (-0.866, 0, 0.5).
        p = EntityVec4{m_eye.x + m_forward.x * c + m_forward.z * s, m_eye.y, m_eye.z - m_forward.x * s + m_forward.z * c,
                       0.0f};
    }
    const int32_t a = SignedAngleTo(plus ? m_sidePlus : m_sideMinus, m_eye, TagHeadHeadingOf(m_owner));
    // The absolute value makes overshoot and undershoot count alike. A difference of 2912 units is
    // 15.996 degrees and passes, 2913 is just over 16 and does not.
    return float(std::abs(a)) * kTagAngleToDegrees <= kTagLookReach;
}

// Resume points: 156 the first side, 176 the other, 188 after the turn.
int32_t AIChip_TagLookOut::Update() {
    // One scan looks to the minus side, then to the plus side. The first scan ends in a turn to
    // the opposite heading, the second ends the chip, so both halves of the surroundings are
    // covered.
    TagChipHooks& hooks = GetTagChipHooks();
    if (State() == kAIChipStateBegin || State() == 188) {
        SetUp();
        SetState(156);
    }
    // Once the minus side is reached the code runs on to the plus side in the same step; from then
    // on state 176 skips this block.
    if (State() == 156) {
        if (!AimAtSide(false)) return kAIChipRunning;
        m_aimDone = 1;
        SetState(176);
    }
    if (!AimAtSide(true)) return kAIChipRunning;
    ++m_scans;
    m_aimDone = 0;
    // The second scan returns here without releasing the look, which is left to Exit.
    if (m_scans > 1) return kAIChipDone;
    if (hooks.releaseLook != nullptr) hooks.releaseLook(m_owner);
    // On resuming at 188 the set-up reads the owner's heading again, so the turn must be over by
    // then: the pushed turn chip comes first, and without a hook the angle is set at once.
    SetState(188);
    if (hooks.createTurn != nullptr) {
        StoryPushChip(this, hooks.createTurn(m_turnHeading));
    } else if (m_owner != nullptr) {
        m_owner->SetAngle(m_turnHeading);
    }
    return kAIChipRunning;
}

// Gives the head back at the end of the chip; otherwise it could stay turned to the last side
// point.
void AIChip_TagLookOut::Exit() {
    TagChipHooks& hooks = GetTagChipHooks();
    if (hooks.releaseLook != nullptr) hooks.releaseLook(m_owner);
}

// ---- freeze

void AIChip_TagFreeze::Begin(int32_t showIcon) {
    // The chase passes 1 to keep an icon on the map while the hunter stands still, the patrol
    // passes 0.
    m_tagAction = nullptr;
    m_showIcon = showIcon;
}

// Lasts as long as the frozen flag is up, which is tested in the first step too. Both ways out
// drop the icon if one was asked for.
int32_t AIChip_TagFreeze::Update() {
    if (State() == kAIChipStateBegin) {
        m_tagAction = GetSurvivalTagAction();
        if (m_showIcon != 0) {
            StoryChipHooks& hooks = GetStoryChipHooks();
            if (hooks.createMapIcon != nullptr) StoryStartChild(hooks.createMapIcon(kTagMapIcon, kTagMapHeadingSource), &m_icon);
        }
        SetState(67);
        // With no tag action running there is nothing to wait for, so the chip ends in its first
        // step even if the frozen flag is set.
        if (m_tagAction == nullptr) {
            if (m_showIcon != 0) AIChip::Abandon(&m_icon);
            return kAIChipDone;
        }
    }
    if ((TagStateFlags() & kSurvivalTagHuntersFrozen) != 0) {
        // Held still: the motion speed is written 0 each step.
        StorySetMotionSpeed(m_owner, 0.0f);
        return kAIChipRunning;
    }
    if (m_showIcon != 0) AIChip::Abandon(&m_icon);
    return kAIChipDone;
}

// ---- head sign

void AIChip_TagHeadSign::Begin(int32_t signIndex) {
    // m_sign only watches the effect, which belongs to the particle manager and may end by itself.
    // An index outside the table leaves it null, and the first update then ends the chip.
    m_sign.reset(nullptr);
    // Only the two signs of the table exist; another index shows nothing.
    if (signIndex < 0 || signIndex >= int32_t(sizeof kTagHeadSignEffects / sizeof kTagHeadSignEffects[0])) return;
    if (CActionPtcMan* ptc = GetPtcManager()) m_sign.reset(ptc->Play(kTagHeadSignEffects[signIndex], m_owner));
}

// Follows the head for as long as the effect lives, then ends. The cue is played once, in the
// first step and before the effect is looked at, so it sounds even when there is no sign to show.
int32_t AIChip_TagHeadSign::Update() {
    if (State() == kAIChipStateBegin) {
        snd_cue::Play(kTagHeadSignCue, nullptr, 0, 18);
        SetState(105);
    }
    CPtcInstance* sign = m_sign.get();
    if (sign == nullptr) return kAIChipDone;
    // Hidden during a talk and shown again after it; the effect itself keeps running.
    sign->SetVisible(StoryTalkActive() ? 0 : 1);
    // The sign floats 0.4 above the head bone (above the top of a human without a motion).
    EntityVec4 head{};
    float bone[16];
    if (UpdatedBoneMatrix(m_owner, kTagHeadSignBone, bone))
        head = EntityVec4{bone[12], bone[13], bone[14], 1.0f};
    else if (m_owner != nullptr)
        m_owner->GetOverheadPosition(&head);
    // Only the head's position is taken over, in elements 12 to 14. The rotation part is the
    // identity, so the sign stays upright however the head tilts.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, head.x, head.y + kTagHeadSignRise, head.z, 1};
    sign->SetMatrix(m);
    return kAIChipRunning;
}

void AIChip_TagHeadSign::Exit() {
    // The sign leaves with its chip: left alone it would hang above the hunter for good.
    CPtcInstance* sign = m_sign.get();
    // The pointer is fetched before the reference is cleared. It is null when the effect has
    // already ended, and then there is nothing left to delete.
    m_sign.reset(nullptr);
    if (sign == nullptr) return;
    if (CActionPtcMan* ptc = GetPtcManager()) ptc->DeleteInstance(sign);
}

// ---- watch

void AIChip_TagWatch::Begin(EntityVec4* lastSeenOut) {
    // lastSeenOut is borrowed and written during later updates, so it must outlive the watch; the
    // chase passes its own m_lastSeen. The player's position is stored right here so that the
    // point is usable even if the line is blocked in the first step.
    m_watching = 1;
    m_lastSeenOut = lastSeenOut;
    // While watching, the head follows in the look's speed class 2 with rate 1.0.
    if (m_owner != nullptr && m_owner->m_motion != nullptr) m_owner->m_motion->SetLookParam(2, 1.0f);
    if (Fighter* player = GetPlayerFighter())
        if (m_lastSeenOut != nullptr) *m_lastSeenOut = StreetPositionOf(player);
}

// Resume point: 99 watching.
int32_t AIChip_TagWatch::Update() {
    // Copies the player's position out on each step with a clear line. The first blocked step
    // writes nothing and ends the chip, so the caller's point stays where the player was last in
    // sight.
    Fighter* player = GetPlayerFighter();
    if (State() == kAIChipStateBegin) {
        TagChipHooks& hooks = GetTagChipHooks();
        if (player != nullptr && hooks.createLook != nullptr) StoryStartChild(hooks.createLook(player), &m_look);
        SetState(99);
    }
    if (m_watching != 0 && player != nullptr) {
        const EntityVec4 p = StreetPositionOf(player);
        if (TagLineOfSightClear(m_owner, p) == 0) {
            m_watching = 0;
        } else if (m_lastSeenOut != nullptr) {
            *m_lastSeenOut = p;
        }
    }
    if (m_watching != 0) return kAIChipRunning;
    AIChip::Abandon(&m_look);
    return kAIChipDone;
}

// ---- chase

namespace {
constexpr float kTagChaseSpeedTarget = 0.95f;
// A squared distance: the limit is about 5.48 units.
constexpr float kTagChaseSearchFrom2 = 30.0f;
constexpr int32_t kTagChaseHeadSign = 3;

// Passes the navigator's edge events to the chase. It holds a bare pointer to the chip, so it must
// be gone from the navigator before the chip is.
struct TagChaseEdgeBody final : NavigatorEdgeCallback {
    explicit TagChaseEdgeBody(AIChip_TagChase* c) : chip(c) {}
    void Invoke(PathEdge* edge) override { chip->OnPathEdge(edge); }
    AIChip_TagChase* chip;
};
}  // namespace

// Prepares the speed spring and the navigator; no child is started until the first update. The
// spring begins at rest at 1.0, and the first dash lowers its target to 0.95, so the motion speed
// eases down and does not jump.
void AIChip_TagChase::Begin(int32_t hunterIndex) {
    if (m_owner != nullptr && m_owner->m_motion != nullptr) m_owner->m_motion->SetActionSet(kChaseActionSet);
    m_lastSeen = EntityVec4{};
    m_player.reset(GetPlayerFighter());
    m_hunterIndex = hunterIndex;
    m_speed = SpringFloat{};
    m_speed.current = 1.0f;
    m_speed.target = 1.0f;
    m_speed.velocity = 0.0f;
    m_speed.stiffness = 1.0f / 3.0f;
    m_speed.damping = 2.0f / 3.0f;
    // A second set-up starts from a fresh navigator (its callback goes with the old one).
    delete m_navigator;
    m_edgeBody = nullptr;
    m_navigator = CreateAimNavigator();
    if (PathFindingNavigator* navigator = PathNavigatorOf(m_navigator)) {
        m_edgeBody = new TagChaseEdgeBody(this);
        navigator->AddEdgeEnteredCallback(m_edgeBody);
    }
}

// The callback is taken off the list first and then the navigator is deleted. Clearing both
// pointers makes a second call, and the delete in the destructor, do nothing.
void AIChip_TagChase::Exit() {
    // The dash that borrowed the navigator has been released before this exit.
    if (PathFindingNavigator* navigator = PathNavigatorOf(m_navigator))
        if (m_edgeBody != nullptr) WalkRemoveNavigatorCallback(navigator->m_edgeEntered, m_edgeBody);
    m_edgeBody = nullptr;
    delete m_navigator;
    m_navigator = nullptr;
}

// Frees the navigator of a chip that is destroyed without Exit; after Exit the pointer is null.
AIChip_TagChase::~AIChip_TagChase() { delete m_navigator; }

// Called in the steps where a move child runs. Steps that change children leave the motion speed
// as it was.
void AIChip_TagChase::StepSpeed() {
    m_speed.Step(0.0f);
    StorySetMotionSpeed(m_owner, m_speed.current);
}

// Starts the run at the player together with a watch on the line of sight, and moves to state 218,
// where the end of either one stops both. Any earlier move must have ended or been abandoned,
// because m_move is used again.
void AIChip_TagChase::Dash() {
    TagChipHooks& hooks = GetTagChipHooks();
    Entity* player = m_player.get();
    AIChip* dash = nullptr;
    // The dash starts from wherever the hunter stands now, not from the edge of the last walk.
    if (m_navigator != nullptr) m_navigator->ReleaseEdge();
    if (hooks.createDash != nullptr) {
        dash = hooks.createDash(player);
    } else if (auto* d = static_cast<AIChip_DashToEntity*>(CreateAIChipDashToEntity())) {
        // The dash borrows the chase's navigator, so edges it enters reach OnPathEdge. The
        // navigator stays owned by the chase and has to live longer than the dash.
        if (m_navigator != nullptr) d->BeginWithNavigator(player, m_navigator, 0);
        else d->Begin(player, 0, 0.0f, 0.5f, 10.0f, 0, 2.0f, 0, 0);
        dash = d;
    }
    StoryStartChild(dash, &m_move);
    auto* watch = static_cast<AIChip_TagWatch*>(CreateAIChipTagWatch());
    if (watch != nullptr) watch->Begin(&m_lastSeen);
    StoryStartChild(watch, &m_watch);
    m_speed.target = kTagChaseSpeedTarget;
    // Drops the swing left over from the previous phase, so the speed approaches its target from
    // rest.
    m_speed.velocity = 0.0f;
    SetState(218);
}

// Walks to a fixed point that does not follow the player. It shares m_move with the dash but,
// unlike Dash, sets no state: the caller does, and the state alone tells which walk is under way.
void AIChip_TagChase::WalkTo(const EntityVec4& point) {
    if (auto* walk = static_cast<AIChip_AimAtPos*>(CreateAIChipAimAtPos())) {
        AimParams params = AimParamsTo(point);
        params.arrivalRadius = 0.5f;
        params.sightDistance = 10.0f;
        params.pathGroup = kDefaultPathGroupId;
        params.speed = 2.0f;
        params.walkValueA = params.walkValueB = params.keepFullSpeed = 0;
        params.shortcuts = 1;
        params.noFinalLineTest = 1;
        walk->BeginDefault(params, nullptr);
        StoryStartChild(walk, &m_move);
    }
    m_speed.target = kTagChaseSpeedTarget;
}

// Ends the chase. The hunter notices that its chase handle no longer runs and returns to the
// patrol.
int32_t AIChip_TagChase::GiveUp() {
    AIChip::Abandon(&m_headSign);
    AIChip::Abandon(&m_aura);
    return kAIChipDone;
}

// Resume points: 218 dashing, 245 walking to the last seen point, 303 walking to the search point.
int32_t AIChip_TagChase::Update() {
    // Dashes while the player is in sight, walks to where he was last seen, then makes one search
    // walk and gives up. Seeing him during either walk leads back to the dash.
    Entity* player = m_player.get();
    switch (State()) {
    case kAIChipStateBegin: {
        // The chase's own head sign asks for an index the sign table does not hold, so it shows nothing:
        // the hunter's head sign stands above the chase. The aura outlines the hunter while it chases.
        auto* sign = static_cast<AIChip_DispHeadSign*>(CreateAIChipDispHeadSign());
        if (sign != nullptr) sign->Begin(kTagChaseHeadSign);
        StoryStartChild(sign, &m_headSign);
        auto* aura = static_cast<AIChip_DispAura*>(CreateAIChipDispAura());
        if (aura != nullptr) aura->Begin();
        StoryStartChild(aura, &m_aura);
        Dash();
        return kAIChipRunning;
    }
    case 218:
        if (StoryChildRunning(m_move) && StoryChildRunning(m_watch)) {
            StepSpeed();
            return kAIChipRunning;
        }
        // Tells a lost sight from a finished dash. If the watch ended while the dash still ran,
        // the word is cleared and the walk is followed by a search. If the dash ended, the word
        // keeps its value, so a 1 from an earlier sighting sends the hunter dashing again after
        // the walk. The test must come before the handles are abandoned.
        if (!StoryChildRunning(m_watch) && StoryChildRunning(m_move)) m_seenAgain = 0;
        AIChip::Abandon(&m_move);
        AIChip::Abandon(&m_watch);
        WalkTo(m_lastSeen);
        SetState(245);
        return kAIChipRunning;
    case 245:
    case 303: {
        if (StoryChildRunning(m_move)) {
            StepSpeed();
            // A clear line is enough to take up the chase again. View angle and distance are not
            // asked for here, unlike in the patrol's search.
            if (player != nullptr && TagLineOfSightClear(m_owner, StreetPositionOf(player)) != 0) {
                m_seenAgain = 1;
                AIChip::Abandon(&m_move);
            } else {
                return kAIChipRunning;
            }
        }
        AIChip::Abandon(&m_move);
        if (m_seenAgain != 0 || player == nullptr) {
            Dash();
            return kAIChipRunning;
        }
        // State 303 is the second walk, so the search has failed too.
        if (State() == 303) return GiveUp();
        // Search: the hunter's search point when the player is far, else where the player stands.
        const EntityVec4 here = StreetPositionOf(m_owner), p = StreetPositionOf(player);
        Entity* searchPoint = nullptr;
        // A player 5 units away gives 25 and the hunter walks to where he stands; 6 units give 36
        // and the hunter goes to its own search point. Without an index or a search point the
        // player's position is used after all.
        if (TagDistance3Squared(here, p) >= kTagChaseSearchFrom2 && m_hunterIndex >= 0)
            if (CSearchPointManager* points = GetSearchPointManager()) searchPoint = points->GetSearchPoint(m_hunterIndex);
        WalkTo(searchPoint != nullptr ? StreetPositionOf(searchPoint) : p);
        SetState(303);
        return kAIChipRunning;
    }
    default:
        return kAIChipRunning;
    }
}

// ---- hunter

namespace {
// The cast holds because the thunk is registered on the observer of TeamHunter alone. The context
// is the hunter chip, so the observer has to be removed before the chip goes, which Exit does.
void TagHunterTeamThunk(void* context, TeamSubjectBase* team) {
    auto* hunters = static_cast<TeamHunter*>(team);
    if (hunters != nullptr) static_cast<AIChip_TagHunter*>(context)->OnTeamEvent(hunters->m_event, hunters->m_catcherIndex);
}
}  // namespace

// Run by the first update through m_begun. The index must be taken before SetHunter and
// HideFromMap, which both use it as the slot; it is -1 without a search point manager. The team
// place, the status flag, the index and the slot are all handed back in Exit.
void AIChip_TagHunter::Begin() {
    m_home = StreetPositionOf(m_owner);
    // The oldest hunters' team reaches the hunter through OnTeamEvent.
    if (CActionTeam* teams = GetTeamAction(); teams != nullptr && m_hunterObserver == nullptr) {
        m_hunterObserver = teams->JoinTeam<TeamHunter>(m_owner, -1);
        if (m_hunterObserver != nullptr) m_hunterObserver->AddCallback(&TagHunterTeamThunk, this);
    }
    m_inTeam = m_hunterObserver != nullptr ? 1 : 0;
    if (m_owner != nullptr) m_owner->m_statusWord |= kTagHunterWalkerFlag;
    CSearchPointManager* points = GetSearchPointManager();
    m_hunterIndex = points != nullptr ? points->TakeHunterIndex() : -1;
    if (survival_tag::CHunterManager* s = GetSurvivalTagHunters()) s->SetHunter(m_hunterIndex, m_owner);
    m_hunterState = 0;
    m_begun = 1;
    HideFromMap();
}

// Called again on each chase step, so the running test is what keeps it to one icon.
void AIChip_TagHunter::StartIconChild() {
    if (StoryChildRunning(m_handles[eMapIcon])) return;
    StoryChipHooks& hooks = GetStoryChipHooks();
    if (hooks.createMapIcon != nullptr) StoryStartChild(hooks.createMapIcon(kTagMapIcon, kTagMapHeadingSource), &m_handles[eMapIcon]);
}

void AIChip_TagHunter::ShowOnMap() {
    if (survival_tag::CHunterManager* s = GetSurvivalTagHunters()) s->SetChasing(m_hunterIndex, 1);
    StartIconChild();
}

void AIChip_TagHunter::HideFromMap() {
    if (survival_tag::CHunterManager* s = GetSurvivalTagHunters()) s->SetChasing(m_hunterIndex, 0);
    if (StoryChildRunning(m_handles[eMapIcon])) AIChip::Abandon(&m_handles[eMapIcon]);
}

// Only records what happened; the celebration itself is started by Update, which knows whether a
// chase is on.
void AIChip_TagHunter::OnTeamEvent(int32_t event, int32_t catcherIndex) {
    if (event == kTagEventShowIcon) {
        StartIconChild();
    } else if (event == kTagEventLeave) {
        LeaveHunterTeam();
    } else if (event == kTagEventCaught) {
        // One celebration per catch: a second report while this one runs, or a report for another hunter
        // (or an index outside the table), changes nothing.
        if ((m_hunterState & kTagHunterCaught) != 0) return;
        if (catcherIndex < 0 || catcherIndex >= int32_t(kSurvivalTagHunters) || catcherIndex != m_hunterIndex) return;
        // Stays excluded until the celebration is over, when Update resumes at 348 and lifts it.
        if (survival_tag::CHunterManager* s = GetSurvivalTagHunters()) s->SetExcluded(m_hunterIndex, 1);
        m_hunterState |= kTagHunterCaught;
    }
}

// Starts the walk, the search and the stuck check that the patrol state polls. With no patrol
// target no walk starts, and the next update treats the patrol as ended and goes on to the
// look-out.
void AIChip_TagHunter::StartPatrol() {
    CSearchPointManager* points = GetSearchPointManager();
    m_patrolTarget.reset(points != nullptr ? points->GetPatrolTarget(m_hunterIndex) : nullptr);
    TagChipHooks& hooks = GetTagChipHooks();
    if (Entity* target = m_patrolTarget.get()) {
        AIChip* walk = nullptr;
        if (hooks.createPatrolWalk != nullptr) {
            walk = hooks.createPatrolWalk(target);
        } else if (auto* w = static_cast<AIChip_WalkToEntity*>(CreateAIChipWalkToEntity())) {
            w->Begin(target, kTagHunterPatrolGroup, 2.5f, 1.2f, 10.0f, 1);
            walk = w;
        }
        StoryStartChild(walk, &m_handles[eWalk]);
    }
    // Must be cleared for each patrol, or the last sighting would start a chase when this walk
    // ends.
    m_hunterState &= ~kTagHunterSpotted;
    auto* search = static_cast<AIChip_TagSearch*>(CreateAIChipTagSearch());
    if (search != nullptr) search->Begin();
    StoryStartChild(search, &m_handles[eSearch]);
    auto* safety = static_cast<AIChip_TagSafetyCheck*>(CreateAIChipTagSafetyCheck());
    if (safety != nullptr) safety->Begin();
    StoryStartChild(safety, &m_handles[eSafety]);
}

// Clears the caught bit as well, so a catch from this chase is not celebrated in the next one.
void AIChip_TagHunter::StopChasing() {
    m_hunterState &= ~kTagHunterCaught;
    AIChip::Abandon(&m_handles[eChase]);
    AIChip::Abandon(&m_handles[eSafety]);
}

// Resume points: 288 patrol, 255 after a freeze in the patrol, 306 looking out, 362 chase, 339 after a
// freeze in the chase, 348 after the catch celebration.
int32_t AIChip_TagHunter::Update() {
    // The patrol and look-out cases leave the switch by break to reach the shared code below it,
    // which picks between a chase and a new patrol. The other cases return. The flags are read
    // once, so one step works on one view of them.
    if (m_begun == 0) Begin();
    survival_tag::CHunterManager* state = GetSurvivalTagHunters();
    const uint32_t flags = state != nullptr ? state->flags : 0u;
    TagChipHooks& hooks = GetTagChipHooks();
    switch (State()) {
    case kAIChipStateBegin:
        if (auto* setting = static_cast<AIChip_ChaseSetting*>(CreateAIChipChaseSetting())) {
            setting->Begin();
            AIChipRunner::AddPendingChild(setting);
        }
        StartPatrol();
        SetState(288);
        return kAIChipRunning;
    case 255:
    case 288: {
        HideFromMap();
        // Tested in state 288 alone. After a freeze the hunter resumes at 255 and makes one patrol
        // step before it can be frozen again.
        if (State() == 288 && (flags & kSurvivalTagHuntersFrozen) != 0) {
            auto* freeze = static_cast<AIChip_TagFreeze*>(CreateAIChipTagFreeze());
            if (freeze != nullptr) freeze->Begin(0);
            StoryPushChip(this, freeze);
            SetState(255);
            return kAIChipRunning;
        }
        SetState(288);
        if (StoryChildRunning(m_handles[eWalk]) && StoryChildRunning(m_handles[eSearch])) {
            if (StoryChildEnded(m_handles[eSafety])) {
                // Stuck: back home, and a new patrol without looking out.
                AIChip::Abandon(&m_handles[eWalk]);
                if (m_owner != nullptr) m_owner->SetPositionEx(m_home, 0, 0);
                // The patrol is not restarted here. With the walk abandoned, the next step finds
                // it no longer running, and this bit makes that step skip the look-out.
                m_hunterState |= kTagHunterSentHome;
            }
            return kAIChipRunning;
        }
        // The search reports a find by ending, so this has to be asked before its handle is
        // abandoned further down.
        if (StoryChildEnded(m_handles[eSearch])) {
            m_hunterState |= kTagHunterSpotted;
            if (TagAlertAction* alert = GetTagAlertAction()) alert->alertWord = 1;
        }
        AIChip::Abandon(&m_handles[eSafety]);
        if ((m_hunterState & kTagHunterSentHome) != 0) {
            // The spotted bit is left alone, so a player found in the meantime is still chased.
            m_hunterState &= ~kTagHunterSentHome;
        } else if ((m_hunterState & kTagHunterSpotted) == 0) {
            auto* look = static_cast<AIChip_TagLookOut*>(CreateAIChipTagLookOut());
            if (look != nullptr) look->Begin();
            // The search goes on during the look-out, and its view turns with the head. If no
            // look-out can be started, the hunter drops through to a new patrol.
            if (StoryStartChild(look, &m_handles[eLookOut])) {
                SetState(306);
                return kAIChipRunning;
            }
        }
        break;
    }
    case 306:
        if (StoryChildEnded(m_handles[eSearch])) {
            m_hunterState |= kTagHunterSpotted;
        } else if (StoryChildRunning(m_handles[eLookOut])) {
            return kAIChipRunning;
        }
        break;
    case 339:
    case 348:
    case 362:
        // The celebration is over: the hunter counts again, and clearing the bit lets the next
        // catch be recorded.
        if (State() == 348) {
            if (state != nullptr) state->SetExcluded(m_hunterIndex, 0);
            m_hunterState &= ~kTagHunterCaught;
        }
        ShowOnMap();
        // As in the patrol, a hunter back from a freeze at 339 makes one chase step before the
        // flag can hold it again.
        if (State() == 362 && (flags & kSurvivalTagHuntersFrozen) != 0) {
            auto* freeze = static_cast<AIChip_TagFreeze*>(CreateAIChipTagFreeze());
            if (freeze != nullptr) freeze->Begin(1);
            StoryPushChip(this, freeze);
            SetState(339);
            return kAIChipRunning;
        }
        SetState(362);
        if ((flags & kSurvivalTagPlayerHidden) == 0 && (m_hunterState & kTagHunterCaught) != 0) {
            // The celebration comes before the end tests, so a catch reported in the step the chase ends
            // is still celebrated and its caught word put back: motion 220 for ten frame steps.
            int32_t step = StoryFrameStep();
            // A frame step of 0 would make the wait 0 long. With a step of 2 the wait is 20, with
            // 0 it is taken as 1 and the wait is 10.
            if (step == 0) step = 1;
            auto* wait = static_cast<AIChip_WaitAction*>(CreateAIChipWaitAction());
            if (wait != nullptr) wait->Begin(10 * step, 220, 0);
            StoryPushChip(this, wait);
            SetState(348);
            return kAIChipRunning;
        }
        // Three things end a chase: the player is hidden, the chase chip no longer runs, or the
        // stuck check has ended.
        if ((flags & kSurvivalTagPlayerHidden) != 0 || !StoryChildRunning(m_handles[eChase]) ||
            StoryChildEnded(m_handles[eSafety])) {
            // The order matters: both calls use the safety handle, and the other way round the
            // check just started for the patrol would be abandoned.
            StopChasing();
            StartPatrol();
            SetState(288);
            return kAIChipRunning;
        }
        return kAIChipRunning;
    default:
        return kAIChipRunning;
    }
    // The patrol has ended: chase a spotted player, else patrol again.
    AIChip::Abandon(&m_handles[eWalk]);
    // Look-out and search may still be running here, depending on which of them ended the phase.
    // Both go before a chase or a new patrol takes over.
    AIChip::Abandon(&m_handles[eLookOut]);
    AIChip::Abandon(&m_handles[eSearch]);
    if ((m_hunterState & kTagHunterSpotted) == 0) {
        StartPatrol();
        SetState(288);
        return kAIChipRunning;
    }
    auto* sign = static_cast<AIChip_TagHeadSign*>(CreateAIChipTagHeadSign());
    if (sign != nullptr) sign->Begin(0);
    // No handle is kept, because the sign ends by itself when its effect does.
    StoryStartChild(sign);
    if (hooks.createChase != nullptr) {
        StoryStartChild(hooks.createChase(m_hunterIndex), &m_handles[eChase]);
    } else {
        auto* chase = static_cast<AIChip_TagChase*>(CreateAIChipTagChase());
        if (chase != nullptr) chase->Begin(m_hunterIndex);
        StoryStartChild(chase, &m_handles[eChase]);
    }
    // A new stuck check with fresh anchors, since the one of the patrol was abandoned when the
    // walk ended.
    auto* safety = static_cast<AIChip_TagSafetyCheck*>(CreateAIChipTagSafetyCheck());
    if (safety != nullptr) safety->Begin();
    StoryStartChild(safety, &m_handles[eSafety]);
    SetState(362);
    return kAIChipRunning;
}

// Reached from the leave event and from Exit, so it has to bear being called twice: the member is
// cleared before the observer is removed, and a second call finds null.
void AIChip_TagHunter::LeaveHunterTeam() {
    if (m_hunterObserver != nullptr) {
        TeamObserverBase* observer = m_hunterObserver;
        m_hunterObserver = nullptr;
        TeamSubjectBase::RemoveObserver(observer);
    }
    m_inTeam = 0;
}

// Undoes Begin. The map and chasing marks go first, while the hunter still holds its index and
// slot.
void AIChip_TagHunter::Exit() {
    HideFromMap();
    LeaveHunterTeam();
    if (CSearchPointManager* points = GetSearchPointManager()) points->GiveBackHunterIndex(m_hunterIndex);
    if (survival_tag::CHunterManager* s = GetSurvivalTagHunters()) s->ClearSlot(m_hunterIndex);
    AIChip::Abandon(&m_handles[eMapIcon]);
    if (m_owner != nullptr) m_owner->m_statusWord &= ~kTagHunterWalkerFlag;
}

// These only make the chip. The caller runs Begin with its arguments and then starts it as a
// child; several Begin methods already read m_owner, for instance to set the anchors of the stuck
// check.
AIChip* CreateAIChipTagWatch() { return CreateAIChipOfKind<AIChip_TagWatch>(AIChip_TagWatch::kKind); }
AIChip* CreateAIChipTagChase() { return CreateAIChipOfKind<AIChip_TagChase>(AIChip_TagChase::kKind); }
AIChip* CreateAIChipTagSearch() { return CreateAIChipOfKind<AIChip_TagSearch>(AIChip_TagSearch::kKind); }
AIChip* CreateAIChipTagLookOut() { return CreateAIChipOfKind<AIChip_TagLookOut>(AIChip_TagLookOut::kKind); }
AIChip* CreateAIChipTagHeadSign() { return CreateAIChipOfKind<AIChip_TagHeadSign>(AIChip_TagHeadSign::kKind); }
AIChip* CreateAIChipTagFreeze() { return CreateAIChipOfKind<AIChip_TagFreeze>(AIChip_TagFreeze::kKind); }
AIChip* CreateAIChipTagSafetyCheck() { return CreateAIChipOfKind<AIChip_TagSafetyCheck>(AIChip_TagSafetyCheck::kKind); }
