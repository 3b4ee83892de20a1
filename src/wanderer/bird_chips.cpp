/*
 * Drives pigeons and crows with two controllers, each a state machine that starts child chips,
 * waits for them and picks the next. The pigeon controller goes from walking to fleeing, then
 * through a flight or directly to the watch, and back to walking; the crow controller chooses its
 * child by mode. Neither ends itself: both return running on every path. Children that measure
 * from a start, landing or perch need their Begin call before their first Update. Both birds flee
 * through BirdFleeSteer, and flights and watches pick nodes through BirdPerchNode.
 */
#include "src/wanderer/bird_chips.h"

#include <cmath>

#include "engine/base/angle.h"
#include "src/wanderer/chip_geometry.h"
#include "src/wanderer/animal_chip_common.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/sense_chips.h"
#include "src/wanderer/story_chip_start.h"

AIChip* CreateAIChipHatoWalk() { return CreateAIChipOfKind<AIChip_HatoWalk>(kAIChipKindHatoWalk); }
AIChip* CreateAIChipHatoRun() { return CreateAIChipOfKind<AIChip_HatoRun>(kAIChipKindHatoRun); }
AIChip* CreateAIChipHatoFly() { return CreateAIChipOfKind<AIChip_HatoFly>(kAIChipKindHatoFly); }
AIChip* CreateAIChipHatoWatch() { return CreateAIChipOfKind<AIChip_HatoWatch>(kAIChipKindHatoWatch); }
AIChip* CreateAIChipKarasuWatch() { return CreateAIChipOfKind<AIChip_Karasu_Watch>(kAIChipKindKarasuWatch); }
AIChip* CreateAIChipKarasuRun() { return CreateAIChipOfKind<AIChip_Karasu_run>(kAIChipKindKarasuRun); }

namespace {

// Resume points of the pigeon controller, its children and the crow controller.
constexpr uint32_t kHatoWalkWatch = 29;
constexpr uint32_t kHatoRunStart = 33;
constexpr uint32_t kHatoRunning = 38;
constexpr uint32_t kHatoChoose = 41;
constexpr uint32_t kHatoFlying = 62;
constexpr uint32_t kHatoWatchStart = 65;
constexpr uint32_t kHatoWatching = 71;
constexpr uint32_t kHatoWalkStart = 74;
constexpr uint32_t kHatoWalkStep = 10;
constexpr uint32_t kHatoWalkPecking = 11;
constexpr uint32_t kHatoFlyStep = 20;
constexpr uint32_t kHatoWatchStep = 30;
constexpr uint32_t kHatoWatchFlownBack = 31;
constexpr uint32_t kHatoWatchFlownAway = 32;
constexpr uint32_t kKarasuWatchWait = 27;
constexpr uint32_t kKarasuRunWait = 37;
constexpr uint32_t kKarasuModeTest = 43;
constexpr uint32_t kKarasuChildStep = 10;

// Angle units in one degree: a full turn is 65536, so 90 degrees make 16384.
constexpr float kBirdDegree = 65536.0f / 360.0f;

float BirdGround(const EntityVec4& a, const EntityVec4& b) { return std::sqrt(StreetGround2(a, b)); }
}  // namespace

void BirdTurnToward(Human* bird, const EntityVec4& point, int32_t limit) {
    if (bird == nullptr) return;
    GetReactBody().AddHeading(bird, AngleTowardClamped(point, StreetPositionOf(bird), bird->GetAngle(), limit));
}

void BirdFleeSteer(Human* bird) {
    if (bird == nullptr) return;
    Entity* player = GetReactBody().Player();
    const EntityVec4 p = StreetPositionOf(player), here = StreetPositionOf(bird);
    const int32_t a = player != nullptr ? player->GetAngle() : 0;
    EntityVec4 f{here.x - p.x, here.y - p.y, here.z - p.z, 0};
    const float len = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    if (len > 0.0f) f = EntityVec4{f.x * kBirdFleeLength / len, f.y * kBirdFleeLength / len, f.z * kBirdFleeLength / len, 0};
    const EntityVec4 h = player != nullptr ? EntityVec4{vqd::angle16_sin(a), 0, vqd::angle16_cos(a), 0} : EntityVec4{};
    // The sign tells on which side of the player's facing the bird is, and the bend goes farther
    // to that side. With the player facing +z and f = (3, 0, 4) it is 3, so b is +2048 and bent is
    // about (3.7, 0, 3.3).
    const int32_t b = f.x * h.z - f.z * h.x > 0.0f ? kBirdFleeBend : -kBirdFleeBend;
    const float cb = vqd::angle16_cos(b), sb = vqd::angle16_sin(b);
    const EntityVec4 bent{f.x * cb + f.z * sb, f.y, f.z * cb - f.x * sb, 0};
    BirdTurnToward(bird, EntityVec4{here.x + bent.x, here.y + bent.y, here.z + bent.z, 0}, kBirdFleeTurn);
}

// Compares squared distances, which order the nodes just as the distances would. The first node is
// taken whatever its distance, and the strict comparison keeps the earlier of two equally distant
// ones.
PathNode* BirdPerchNode(const Human* bird, int32_t perchGroupId, const EntityVec4& from, bool farthest) {
    auto* group = dynamic_cast<PathGroup*>(FindPathGroupForChip(bird, uint32_t(perchGroupId)));
    if (group == nullptr) return nullptr;
    PathNode* best = nullptr;
    float bestD = 0.0f;
    for (PathLink* l = group->m_nodes.First(); l != nullptr; l = group->m_nodes.Next(l)) {
        auto* node = static_cast<PathNode*>(l->owner);
        if (node == nullptr) continue;
        const float d = StreetGround2(node->Position(), from);
        if (best == nullptr || (farthest ? d > bestD : d < bestD)) {
            best = node;
            bestD = d;
        }
    }
    return best;
}

// ---- pigeon controller

void AIChip_Hato::Begin(int32_t perchGroupId) {
    m_set = 1;
    m_perchGroupId = perchGroupId;
    StreetSetWalkerFlags(m_owner, kBirdWalkerFlag, true);
}

// If Begin was not called before the chip had begun, the perch group comes from m_setup. States
// fall through where nothing is to be waited for, so a noticed player turns the walk into a run
// within one call.
int32_t AIChip_Hato::Update() {
    if (m_set == 0 && m_begun) Begin(int32_t(m_setup.w[0]));
    Entity* player = GetReactBody().Player();
    const EntityVec4 here = StreetPositionOf(m_owner);
    switch (State()) {
    case kAIChipStateBegin:
    case kHatoWalkStart:
        // The range watch on the player beside the walk; without a player it starts once one is there.
        m_childA.result = kAIChipNotStarted;
        // The result was reset first because kHatoWalkWatch judges by it: a done result left over
        // from an earlier child would send the bird running with no player near.
        if (player != nullptr) StoryStartChild(CreateInRangeChild(player, kHatoNoticeRange), &m_childA);
        if (auto* walk = CreateAIChipHatoWalk()) StoryStartChild(walk, &m_childB);
        SetState(kHatoWalkWatch);
        return kAIChipRunning;
    case kHatoWalkWatch:
        if (m_childA.chip != nullptr) return kAIChipRunning;
        if (m_childA.result != kAIChipDone) {
            // No player was there to watch, or the one watched went: watch the current one.
            m_childA.result = kAIChipNotStarted;
            if (player != nullptr) StoryStartChild(CreateInRangeChild(player, kHatoNoticeRange), &m_childA);
            return kAIChipRunning;
        }
        // The walk is still going and would steer the same bird as the run, so it is dropped
        // first.
        AIChip::Abandon(&m_childB);
        [[fallthrough]];
    case kHatoRunStart:
        if (auto* run = static_cast<AIChip_HatoRun*>(CreateAIChipHatoRun())) {
            run->Begin();
            StoryStartChild(run, &m_childA);
        }
        SetState(kHatoRunning);
        return kAIChipRunning;
    case kHatoRunning:
        if (!StoryChildEnded(m_childA)) return kAIChipRunning;
        SetState(kHatoChoose);
        [[fallthrough]];
    case kHatoChoose:
        m_target = StreetPlayerPosition();
        // Without a perch group the round is only walk and run. With one, a player within 2.0
        // after the run makes the bird take off, while one at 3.0 lets it go to the watch without
        // a flight.
        if (m_perchGroupId == 0) {
            SetState(kHatoWalkStart);
            return kAIChipRunning;
        }
        if (BirdGround(here, m_target) <= kHatoTakeOffRange) {
            if (auto* fly = static_cast<AIChip_HatoFly*>(CreateAIChipHatoFly())) {
                fly->BeginToPerch(m_perchGroupId);
                StoryStartChild(fly, &m_childA);
            }
            SetState(kHatoFlying);
            return kAIChipRunning;
        }
        SetState(kHatoWatchStart);
        return kAIChipRunning;
    case kHatoFlying:
        if (!StoryChildEnded(m_childA)) return kAIChipRunning;
        [[fallthrough]];
    case kHatoWatchStart:
        if (auto* watch = static_cast<AIChip_HatoWatch*>(CreateAIChipHatoWatch())) {
            watch->Begin(m_perchGroupId);
            StoryStartChild(watch, &m_childA);
        }
        SetState(kHatoWatching);
        return kAIChipRunning;
    case kHatoWatching:
        if (StoryChildEnded(m_childA)) SetState(kHatoWalkStart);
        return kAIChipRunning;
    default:
        return kAIChipRunning;
    }
}

// ---- pigeon walk, run, flight and watch

int32_t AIChip_HatoWalk::Update() {
    ReactBody& body = GetReactBody();
    if (State() == kHatoWalkPecking) {
        if (!StreetMayLeave(this)) return kAIChipRunning;
        SetState(kHatoWalkStep);
    }
    if (m_entry != kBirdWalkEntry) {
        body.SetWalkEntry(m_owner, kBirdWalkEntry);
        m_entry = kBirdWalkEntry;
    }
    // The steady turn leads the bird round in a circle, closed after about 655 steps of 100 units.
    body.AddHeading(m_owner, 100);
    // This peck does not hold the chip; resetting m_entry makes the next step set the walk entry
    // again. The separate roll below, one in 50, waits in kHatoWalkPecking until StreetMayLeave
    // allows the walk to go on.
    if (Random15() % 100 == 0) {
        StreetPlay(this, kHatoPeck);
        m_entry = kBirdStandEntry;
    }
    if (Random15() % 50 == 0) {
        StreetPlay(this, kHatoPeck);
        SetState(kHatoWalkPecking);
        return kAIChipRunning;
    }
    SetState(kHatoWalkStep);
    return kAIChipRunning;
}

void AIChip_HatoRun::Begin() {
    m_entry = kBirdStandEntry;
    m_start = StreetPositionOf(m_owner);
    const uint32_t x1 = uint32_t(Random15());
    const uint32_t x2 = uint32_t(Random15());
    // Gives 0.5 to 1.4 in tenths: a product ending in 7 makes 0.7 + 0.5 = 1.2. Unsigned arithmetic
    // keeps the product defined even if it wraps.
    m_runDistance = float((x1 * x2) % 10u) / 10.0f + 0.5f;
}

int32_t AIChip_HatoRun::Update() {
    ReactBody& body = GetReactBody();
    if (m_entry != kBirdRunEntry) {
        body.SetWalkEntry(m_owner, kBirdRunEntry);
        m_entry = kBirdRunEntry;
    }
    Entity* player = body.Player();
    if (player == nullptr) return kAIChipDone;
    BirdFleeSteer(m_owner);
    const EntityVec4 here = StreetPositionOf(m_owner);
    // The distance is straight from m_start, not along the path. A player within 0.5 ends the run
    // early, and the controller's take-off test then follows.
    if (BirdGround(here, m_start) >= m_runDistance || BirdGround(here, StreetPositionOf(player)) <= 0.5f) return kAIChipDone;
    return kAIChipRunning;
}

// Half a sine wave over the flight is added to the straight line. From height 0 up to 3, half way
// gives 0 + 2 + 1.5 = 3.5; at progress 1 the sine is back at 0 and the height is 3.
float AIChip_HatoFly::FlightHeight(float startHeight, float progress, float heightDifference, bool startBelow) {
    const float hop = kHatoPeak * vqd::angle16_sin(int32_t(progress * 32768.0f));
    return startHeight + hop + (startBelow ? progress * heightDifference : -progress * heightDifference);
}

// Needs m_start to be set, as both distances are measured from it. The landing is scattered round
// the point in a whole-degree direction by 0 to spread - 1 tenths: 15 gives up to 1.4, 21 up to
// 2.0. A spread of 0 would divide by zero.
void AIChip_HatoFly::SetUp(const EntityVec4& around, int32_t spread, float speed) {
    const int32_t x1 = Random15();
    const int32_t x2 = Random15();
    const int32_t direction = int32_t(float(x1 % 360) * kBirdDegree);
    const float reach = float(x2 % spread) * 0.1f;
    m_landing = EntityVec4{around.x + reach * vqd::angle16_sin(direction), around.y,
                           around.z + reach * vqd::angle16_cos(direction), 0};
    m_speed = speed;
    m_totalDistance = BirdGround(m_start, m_landing);
    m_heightDifference = std::fabs(m_start.y - m_landing.y);
    m_heightLeft = m_heightDifference;
    m_flown = 0.0f;
}

void AIChip_HatoFly::BeginToPerch(int32_t perchGroupId) {
    m_perchGroupId = perchGroupId;
    m_start = m_current = StreetPositionOf(m_owner);
    PathNode* node = BirdPerchNode(m_owner, perchGroupId, StreetPlayerPosition(), true);
    // A group without nodes gives no perch: the flight has no length and lands where it starts.
    SetUp(node != nullptr ? node->Position() : m_start, 15, 0.1f);
    if (node == nullptr) {
        m_landing = m_start;
        m_totalDistance = 0.0f;
        m_heightDifference = m_heightLeft = 0.0f;
    }
}

void AIChip_HatoFly::BeginToPoint(const EntityVec4& point) {
    m_start = m_current = StreetPositionOf(m_owner);
    SetUp(point, 21, 0.2f);
}

int32_t AIChip_HatoFly::Update() {
    ReactBody& body = GetReactBody();
    Human* bird = m_owner;
    if (bird == nullptr) return kAIChipDone;
    if (State() == kAIChipStateBegin) {
        if (Entity* player = body.Player(); player != nullptr && StreetDistance(StreetPositionOf(bird), StreetPositionOf(player)) <= kHatoCueRange) {
            Random15();
            Random15();
            body.PlayCueAt(0, StreetPositionOf(bird), 0x100, 3);
        }
        StreetPlay(this, kHatoTakeOff);
        SetState(kHatoFlyStep);
    }
    BirdTurnToward(bird, m_landing, 1280);
    m_current = StreetPositionOf(bird);
    // Progress is the straight ground distance from the start, not the path flown. With a total of
    // 5.0 the flight ends from 4.9 on, and setting the landing point covers the rest.
    m_flown = BirdGround(m_start, m_current);
    // A flight of no length (or one that has arrived) lands at once; the progress is never taken of 0.
    if (std::fabs(m_totalDistance - m_flown) <= 0.1f || m_totalDistance <= 0.0f) {
        bird->SetPosition(m_landing);
        return kAIChipDone;
    }
    const float progress = m_flown / m_totalDistance;
    const float height = FlightHeight(m_start.y, progress, m_heightDifference, m_start.y < m_landing.y);
    m_heightLeft = std::fabs(m_landing.y - height);
    const EntityVec4 facing = bird->GetHeadingDir0();
    // The step goes along the facing, which the turn above brings round by at most 1280 (about 7
    // degrees) a call. The height is taken anew from the curve, so no error builds up.
    m_current = EntityVec4{m_current.x + facing.x * m_speed, height, m_current.z + facing.z * m_speed, m_current.w};
    bird->SetPosition(m_current);
    return kAIChipRunning;
}

// Keeps the node nearest to the player as the place to return to, while flights away go to the
// farthest one. Without a node the bird's own position serves.
void AIChip_HatoWatch::Begin(int32_t perchGroupId) {
    m_perchGroupId = perchGroupId;
    PathNode* node = BirdPerchNode(m_owner, perchGroupId, StreetPlayerPosition(), false);
    m_perch = node != nullptr ? node->Position() : StreetPositionOf(m_owner);
}

int32_t AIChip_HatoWatch::Update() {
    ReactBody& body = GetReactBody();
    switch (State()) {
    case kAIChipStateBegin:
        StreetPlay(this, kHatoPerched);
        SetState(kHatoWatchStep);
        break;
    case kHatoWatchFlownBack:
        return kAIChipDone;
    case kHatoWatchFlownAway:
        StreetPlay(this, kHatoPerched);
        SetState(kHatoWatchStep);
        break;
    default:
        break;
    }
    Entity* player = body.Player();
    if (player == nullptr) return kAIChipDone;
    BirdTurnToward(m_owner, m_perch, 1024);
    const EntityVec4 p = StreetPositionOf(player);
    // This test comes first and wins: with the player 11 from m_perch but 4 from the bird, the
    // bird flies back and the watch ends at its next Update.
    if (BirdGround(p, m_perch) > kHatoFlyBackRange) {
        if (auto* fly = static_cast<AIChip_HatoFly*>(CreateAIChipHatoFly())) {
            fly->BeginToPoint(m_perch);
            StoryPushChip(this, fly);
        }
        SetState(kHatoWatchFlownBack);
    } else if (StreetDistance(p, StreetPositionOf(m_owner)) <= kHatoNoticeRange) {
        if (auto* fly = static_cast<AIChip_HatoFly*>(CreateAIChipHatoFly())) {
            fly->BeginToPerch(m_perchGroupId);
            StoryPushChip(this, fly);
        }
        // After this flight the perched motion is played again and the watch goes on with the same
        // m_perch.
        SetState(kHatoWatchFlownAway);
    }
    return kAIChipRunning;
}

// ---- crows

void AIChip_Karasu::Begin(int32_t mode) {
    m_set = 1;
    m_mode = mode;
}

int32_t AIChip_Karasu::Update() {
    if (m_set == 0 && m_begun) Begin(int32_t(m_setup.w[0]));
    // Results up to kAIChipDelayed mean the child has not finished. After that the mode is tested
    // in the same call, so a new child can start at once.
    if (State() == kKarasuWatchWait || State() == kKarasuRunWait) {
        if (m_child.result <= kAIChipDelayed) return kAIChipRunning;
        SetState(kKarasuModeTest);
    }
    if (m_mode == 0) {
        StoryStartChild(CreateAIChipKarasuWatch(), &m_child);
        SetState(kKarasuWatchWait);
    } else if (m_mode == 1) {
        Entity* player = GetReactBody().Player();
        // The run starts within 3.0 and ends at 5.0 by default; the gap keeps the crow from
        // starting and stopping at one distance.
        if (player != nullptr && StreetDistance(StreetPositionOf(m_owner), StreetPositionOf(player)) <= kKarasuNoticeRange) {
            StoryStartChild(CreateAIChipKarasuRun(), &m_child);
            SetState(kKarasuRunWait);
            return kAIChipRunning;
        }
        SetState(kKarasuModeTest);
    } else {
        SetState(kKarasuModeTest);
    }
    return kAIChipRunning;
}

int32_t AIChip_Karasu_Watch::Update() {
    if (State() == kAIChipStateBegin) {
        StreetPlayEntry(this, kKarasuWatchEntry);
        SetState(kKarasuChildStep);
    }
    return kAIChipRunning;
}

int32_t AIChip_Karasu_run::Update() {
    ReactBody& body = GetReactBody();
    if (State() == kAIChipStateBegin) {
        body.SetWalkEntry(m_owner, kBirdRunEntry);
        SetState(kKarasuChildStep);
    }
    Entity* player = body.Player();
    if (player == nullptr) return kAIChipDone;
    BirdFleeSteer(m_owner);
    return BirdGround(StreetPositionOf(m_owner), StreetPositionOf(player)) >= m_escapeDistance ? kAIChipDone : kAIChipRunning;
}
