/*
 * Steps two staged characters, each calling its own Begin from Update if it has not run yet. The
 * referee starts a new reaction whenever his motion ends; a downed fighter within the radius moves
 * him to a watching state, which holds until the look child ends or no downed fighter is near. The
 * cook follows the frame of his motion and swaps the props in his hands on entering a frame
 * window.
 */
#include "src/wanderer/referee_chips.h"

#include <cmath>

#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/animal_chip_common.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/story_chip_start.h"

namespace {

constexpr uint32_t kRefereeStep = 187;
constexpr uint32_t kRefereeWatching = 179;
constexpr uint32_t kCookStep = 48;

// The free distance along a ray: to the first hit, 0 when it hits nothing.
float RefereeRoom(const EntityVec4& from, const EntityVec4& direction) {
    // The direction is scaled by 1000, so the ray reaches 1000 units only when the direction has
    // length 1.
    const EntityVec4 to{from.x + direction.x * kRefereeRayLength, from.y + direction.y * kRefereeRayLength,
                        from.z + direction.z * kRefereeRayLength, from.w};
    EntityVec4 hit;
    if (!GetReactBody().LineHit(from, to, 0xFFFFFFFFu, &hit)) return 0.0f;
    return std::sqrt(StreetDistance2(from, hit));
}

// With a handle the look can be followed and abandoned later; with null it runs on untracked.
void RefereeStartLook(Entity* target, AIChipHandle* handle) {
    if (auto* look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt())) {
        look->Begin(target);
        StoryStartChild(look, handle);
    }
}

}  // namespace

// ---- referee

void AIChip_TroskReferee::Begin() {
    m_set = 1;
    ReactBody& body = GetReactBody();
    body.SetCollisionOn(m_owner, true);
    body.SetCollisionSize(m_owner, kRefereeCollisionSize);
}

void AIChip_TroskReferee::Exit() { GetReactBody().SetCollisionOn(m_owner, false); }

void AIChip_TroskReferee::PlayReaction() {
    // This reaction is played whatever the room; the sides only decide about a second one.
    StreetPlay(this, kRefereeListA[Random15() % 5]);
    if (m_owner == nullptr) return;
    const EntityVec4 at = StreetPositionOf(m_owner);
    // The first side is the one the heading turns to by a quarter turn up, the second the other.
    const float first = RefereeRoom(at, m_owner->GetHeadingDir2());
    const float second = RefereeRoom(at, m_owner->GetHeadingDir3());
    // With first 1.6 and second 2.0 any of the five may follow; 2.0 and 1.0 picks from list B, 1.0
    // and 2.0 from list C. With 1.6 and 1.0 nothing follows, because 1.6 passes only the lower
    // limit of the joint test.
    if (first > kRefereeFirstRoom && second > kRefereeRoom)
        StreetPlay(this, kRefereeListA[Random15() % 5]);
    else if (first > kRefereeRoom)
        StreetPlay(this, kRefereeListB[Random15() % 3]);
    else if (second > kRefereeRoom)
        StreetPlay(this, kRefereeListC[Random15() % 3]);
}

int32_t AIChip_TroskReferee::Update() {
    ReactBody& body = GetReactBody();
    if (m_set == 0) Begin();
    if (State() == kAIChipStateBegin) {
        if (Entity* player = body.Player()) RefereeStartLook(player, nullptr);
        StreetPlay(this, kRefereeListA[0]);
        SetState(kRefereeStep);
        return kAIChipRunning;
    }
    const EntityVec4 at = StreetPositionOf(m_owner);
    if (State() == kRefereeWatching) {
        // While this holds, the step returns before the motion check below, so no new reaction
        // starts during the watch.
        if (StoryChildRunning(m_look) && body.DownedFighterNear(at, kRefereeWatchRadius) != nullptr) return kAIChipRunning;
        // Also reached when the fighter is no longer down nearby but the look still runs; it must
        // end here, since the next watch uses the same handle.
        AIChip::Abandon(&m_look);
        SetState(kRefereeStep);
        return kAIChipRunning;
    }
    if (body.MotionEnded(m_owner) && m_owner != nullptr) {
        EntityVec4 p = m_owner->m_storedPosition;
        p.z += 0.01f;
        body.SetMotionPosition(m_owner, p);
        PlayReaction();
    }
    if (Entity* downed = body.DownedFighterNear(at, kRefereeWatchRadius)) {
        RefereeStartLook(downed, &m_look);
        SetState(kRefereeWatching);
    }
    return kAIChipRunning;
}

// ---- cook

void AIChip_DrovsCook::Begin() {
    m_set = 1;
    GetReactBody().RequestMotionNow(m_owner, kCookMotion);
}

Entity* AIChip_DrovsCook::SpawnProp(int32_t n) {
    Entity* prop = GetReactBody().SpawnProp(kCookPropNames[n]);
    // The cast gives null both for a failed spawn and for an entity that is no reactive_object;
    // either way the flag is skipped and the pointer is returned as it is.
    if (auto* object = dynamic_cast<reactive_object*>(prop)) object->state |= kCookPropFlag;
    return prop;
}

int32_t AIChip_DrovsCook::Update() {
    ReactBody& body = GetReactBody();
    if (m_set == 0) Begin();
    SetState(kCookStep);
    if (body.CurrentMotion(m_owner) != kCookMotion) {
        // Forgetting the window makes the next pass count as an entry even if the motion resumes
        // inside the same window.
        m_inWindow = -1;
        return kAIChipRunning;
    }
    const float f = body.MotionFrame(m_owner);
    int32_t window = -1;
    // Frame 234.6 lies 0.4 from 235 and gives window 1; frame 236 gives none. The three frames are
    // far apart, so at most one window matches.
    for (int32_t i = 0; i < 3; ++i)
        if (std::fabs(f - kCookPropFrames[i]) < kCookFrameWindow) window = i;
    // A motion stepping less than a frame at a time stays in a window for several steps: the props change
    // hands once on entering it.
    const bool entered = window >= 0 && window != m_inWindow;
    m_inWindow = window;
    if (!entered) return kAIChipRunning;
    // The middle window empties hand 0 and puts the third prop in hand 1. The first and last
    // windows share the other branch, so the pair taken at frame 1 is handed over again at frame
    // 483.
    if (window == 1) {
        Entity* third = SpawnProp(2);
        body.HoldProp(m_owner, 0, nullptr);
        body.HoldProp(m_owner, 1, third);
    } else {
        Entity* first = SpawnProp(0);
        Entity* second = SpawnProp(1);
        body.HoldProp(m_owner, 1, first);
        body.HoldProp(m_owner, 0, second);
    }
    return kAIChipRunning;
}
