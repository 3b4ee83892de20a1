/*
 * Drives the street cats, the dogs and a tank fish as chips that are stepped through Update. The
 * cat and dog entry chips hold only setup values and hand over to a behaviour chip: the cat's and
 * the following dog's end once it is appended, while the greeting dog's stays and restarts its
 * child. The behaviour chips are state machines that store a resume point before returning, so a
 * walk, run or sit-down pushed in front of them is followed by the right step. The fish has no
 * motions: its bone matrices are computed from the frame counter on each step.
 */
#include "src/wanderer/animal_chips.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "src/wanderer/chip_geometry.h"
#include "src/entity/entity_registry.h"
#include "src/wanderer/animal_chip_common.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/story_chip_start.h"
#include "src/wanderer/walk_entity.h"

AIChip* CreateAIChipCatWalk() { return CreateAIChipOfKind<AIChip_CatWalk>(kAIChipKindCatWalk); }
AIChip* CreateAIChipCatRunAway() { return CreateAIChipOfKind<AIChip_CatRunAway>(kAIChipKindCatRunAway); }
AIChip* CreateAIChipDogFollow() { return CreateAIChipOfKind<AIChip_DogFollow>(kAIChipKindDogFollow); }
AIChip* CreateAIChipDogGlad() { return CreateAIChipOfKind<AIChip_DogGlad>(kAIChipKindDogGlad); }
AIChip* CreateAIChipDogSitDown() { return CreateAIChipOfKind<AIChip_DogSitDown>(kAIChipKindDogSitDown); }

namespace {

// Resume points.
constexpr uint32_t kCatWalkDone = 20;
// No case in the cat's Update names this state, so it reaches the default branch and goes on to
// the deciding code below the switch.
constexpr uint32_t kCatDecide = 194;
constexpr uint32_t kCatSitting = 139;
constexpr uint32_t kCatStandingUp = 153;
constexpr uint32_t kCatFleeStand = 167;
constexpr uint32_t kCatFleeStartle = 169;
constexpr uint32_t kCatFleeStartleEnd = 173;
constexpr uint32_t kCatFleeRun = 175;
constexpr uint32_t kCatFleeArrived = 179;
constexpr uint32_t kCatFleeEnd = 183;
constexpr uint32_t kDogGladRunning = 58;
// Matches neither the begin test nor the two sat tests in Update, so the whole follow step runs
// while this is the state.
constexpr uint32_t kDogFollowStep = 389;
constexpr uint32_t kDogFollowSatBeside = 376;
constexpr uint32_t kDogFollowSatAtPlayer = 383;
constexpr uint32_t kDogGladStep = 76;
constexpr uint32_t kDogGladSat = 69;
constexpr uint32_t kDogSitSettling = 71;
constexpr uint32_t kDogSitFidget = 86;
constexpr uint32_t kDogSitSeated = 115;
constexpr uint32_t kDogSitGettingUp = 124;

constexpr float kAnimalPi = 3.14159265f;

// Gives null while there is no entity manager as well as for an id the manager does not find.
Entity* AnimalEntityById(int32_t id) { return g_pEntityManager != nullptr ? g_pEntityManager->FindById(uint32_t(id)) : nullptr; }

// Expects a limit of zero or more; with 910, an input of 3000 gives 910 and -3000 gives -910.
int32_t AnimalClamp(int32_t v, int32_t limit) { return v < -limit ? -limit : (v > limit ? limit : v); }

// Pushes a sit-down of the mode in front of the chip.
void AnimalPushSitDown(AIChip* self, int32_t mode) {
    if (auto* sit = static_cast<AIChip_DogSitDown*>(CreateAIChipDogSitDown())) {
        sit->Begin(mode);
        StoryPushChip(self, sit);
    }
}

// 4×4 matrices for the fish's pose: row vectors, m[12..14] the translation; a × b applies a first.
struct AnimalMatrix {
    float m[16];
};
AnimalMatrix AnimalIdentity() {
    AnimalMatrix r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}
AnimalMatrix AnimalMultiply(const AnimalMatrix& a, const AnimalMatrix& b) {
    AnimalMatrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            // Row i of a meets column j of b, which is what makes a act first on a row vector. The
            // sum goes into a separate result, so a caller may assign the product back to one of
            // its own operands.
            for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
            r.m[i * 4 + j] = s;
        }
    return r;
}
AnimalMatrix AnimalTranslation(float x, float y, float z) {
    AnimalMatrix r = AnimalIdentity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}
// A turn about y by a 16-bit angle: the local z axis goes to (sin a, 0, cos a).
AnimalMatrix AnimalRotationY(int32_t angle) {
    const float s = vqd::angle16_sin(angle), c = vqd::angle16_cos(angle);
    AnimalMatrix r = AnimalIdentity();
    r.m[0] = c;
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    return r;
}
// Takes the quaternion as x, y, z, w and expects unit length, since nothing is normalised here. It
// turns the same way as AnimalRotationY: a quarter turn about y, (0, 0.7071, 0, 0.7071), gives
// m[8] = 1 and m[10] = 0, so local z goes to x.
AnimalMatrix AnimalRotationQuat(const float q[4]) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    AnimalMatrix r = AnimalIdentity();
    r.m[0] = 1 - 2 * (y * y + z * z);
    r.m[1] = 2 * (x * y + z * w);
    r.m[2] = 2 * (x * z - y * w);
    r.m[4] = 2 * (x * y - z * w);
    r.m[5] = 1 - 2 * (x * x + z * z);
    r.m[6] = 2 * (y * z + x * w);
    r.m[8] = 2 * (x * z + y * w);
    r.m[9] = 2 * (y * z - x * w);
    r.m[10] = 1 - 2 * (x * x + y * y);
    return r;
}
AnimalMatrix AnimalScale(const float s[3]) {
    AnimalMatrix r = AnimalIdentity();
    r.m[0] = s[0];
    r.m[5] = s[1];
    r.m[10] = s[2];
    return r;
}

// x goes in before z so that heading 0 lies along +z. That agrees with AnimalRotationY, and
// turning a model by this heading points its z axis along the given delta.
int32_t AnimalHeadingOf(float dx, float dz) { return vqd::math_atan2_angle16(dx, dz); }

}  // namespace

// ---- cat

void AIChip_Cat::Begin(int32_t runAway, int32_t placeId, int32_t pathGroupId) {
    m_set = 1;
    m_runAway = runAway;
    m_placeId = placeId;
    m_pathGroupId = pathGroupId;
}

int32_t AIChip_Cat::Update() {
    // When nobody has called Begin directly, the parameters come from the setup words. m_set keeps
    // them from overwriting values that an explicit Begin has already stored.
    if (m_set == 0 && m_begun) Begin(int32_t(m_setup.w[0]), int32_t(m_setup.w[1]), int32_t(m_setup.w[2]));
    AIChip* next = nullptr;
    if (m_runAway != 0) {
        if (auto* run = static_cast<AIChip_CatRunAway*>(CreateAIChipCatRunAway())) {
            run->Begin();
            next = run;
        }
    } else if (auto* walk = static_cast<AIChip_CatWalk*>(CreateAIChipCatWalk())) {
        walk->Begin(m_placeId, m_pathGroupId);
        next = walk;
    }
    // The behaviour chip is queued as this one's successor and this one reports done in the same
    // step. If no chip could be created, the cat's entry chip still ends.
    if (next != nullptr) AIChipRunner::AddPendingAppend(next);
    return kAIChipDone;
}

void AIChip_CatWalk::Begin(int32_t placeId, int32_t pathGroupId) {
    m_placeId = placeId;
    m_pathGroupId = pathGroupId;
}

int32_t AIChip_CatWalk::Update() {
    // Reached on the step after the walk was pushed, so this chip ends without starting a second
    // walk.
    if (State() == kCatWalkDone) return kAIChipDone;
    if (auto* walk = static_cast<AIChip_WalkToEntity*>(CreateAIChipWalkToEntity())) {
        walk->BeginById(m_placeId, uint32_t(m_pathGroupId), 1.0f, 1.2f, 10.0f);
        StoryPushChip(this, walk);
    }
    // Set even when the walk could not be created, so the chip then ends on its next step and does
    // not retry.
    SetState(kCatWalkDone);
    return kAIChipRunning;
}

void AIChip_CatRunAway::Begin() {
    // Home is the owner's stored position, read once here. Both the danger test and the way back
    // measure from this point, not from where the cat happens to be.
    m_home = m_owner != nullptr ? m_owner->m_storedPosition : EntityVec4{};
    m_walkKey = kAnimalStandEntry;
    m_fled = 0;
}

// Chooses the reaction (0: nothing this step) and steers home when it walks back.
int32_t AIChip_CatRunAway::Decide() {
    ReactBody& body = GetReactBody();
    const float x = StreetDistance(m_home, StreetPlayerPosition());
    if (m_fled == 0) return x >= kCatSafeDistance ? 1 : 3;
    if (x < kCatSafeDistance) return 1;
    const EntityVec4 here = StreetPositionOf(m_owner);
    if (StreetDistance(here, m_home) > kCatHomeRadius) {
        body.LookAtPoint(m_owner, m_home);
        // Headings have 65536 units to a turn, so the limit of 1820 is about 10 degrees. The
        // heading is corrected on each deciding step of the walk back, which lets the cat curve
        // toward home.
        body.AddHeading(m_owner, AngleTowardClamped(m_home, here, m_owner->GetAngle(), kCatHomeTurn));
        return 2;
    }
    // Back within the home radius the flight is over, and from the next decision on a close player
    // can trigger a new one.
    m_fled = 0;
    if (!StreetPlaying(this, kCatSitAtHome)) {
        // The walk key is put back to standing wherever a motion is played directly. Otherwise a
        // later walk would find the key already at walking and skip SetWalkEntry.
        m_walkKey = kAnimalStandEntry;
        StreetPlay(this, kCatSitAtHome);
    }
    return 0;
}

int32_t AIChip_CatRunAway::Update() {
    ReactBody& body = GetReactBody();
    // Without an owner the chip keeps running but its state does not move.
    if (m_owner == nullptr) return kAIChipRunning;
    switch (State()) {
    case kAIChipStateBegin:
        StreetPlayEntry(this, kAnimalStandEntry);
        SetState(kCatDecide);
        return kAIChipRunning;
    case kCatSitting:
        // The player is not looked at until the motion may be left, so sitting down is completed
        // before a new reaction is chosen.
        if (!StreetMayLeave(this)) return kAIChipRunning;
        StreetPlayUnlessPlaying(this, kCatSeated);
        SetState(kCatDecide);
        return kAIChipRunning;
    case kCatStandingUp:
        if (!StreetMayLeave(this)) return kAIChipRunning;
        body.SetWalkEntry(m_owner, kAnimalWalkEntry);
        m_walkKey = kAnimalWalkEntry;
        SetState(kCatDecide);
        return kAIChipRunning;
    case kCatFleeStand:
        if (!StreetMayLeave(this)) return kAIChipRunning;
        m_delay = 30;
        SetState(kCatFleeStartle);
        return kAIChipRunning;
    case kCatFleeStartle:
        Startle();
        return kAIChipRunning;
    case kCatFleeRun:
        if (auto* run = static_cast<AIChip_RunToEntity*>(CreateAIChipRunToEntity())) {
            run->BeginByName(kCatEscapeId, 0);
            StoryPushChip(this, run);
        }
        // The resume point for after the run. It is set even if no run chip was created, and the
        // cat then goes straight to the arrival step.
        SetState(kCatFleeArrived);
        return kAIChipRunning;
    case kCatFleeStartleEnd:
        if (!StreetMayLeave(this)) return kAIChipRunning;
        m_delay = 44;
        SetState(kCatFleeRun);
        return kAIChipRunning;
    case kCatFleeArrived:
        // The startle motion is played once more on arrival, and the cat decides again when it may
        // be left. If that motion is already current, the wait is skipped.
        if (!StreetPlaying(this, kCatStartle)) {
            StreetPlay(this, kCatStartle);
            SetState(kCatFleeEnd);
            return kAIChipRunning;
        }
        SetState(kCatDecide);
        return kAIChipRunning;
    case kCatFleeEnd:
        if (StreetMayLeave(this)) SetState(kCatDecide);
        return kAIChipRunning;
    default:
        break;
    }
    // Deciding.
    m_reaction = Decide();
    if (m_reaction == 1) {
        m_walkKey = kAnimalStandEntry;
        // A cat already sitting, or still in the sit-down motion, is only brought to the seated
        // motion. Starting the sit-down again on each decision would keep restarting it.
        if (StreetPlaying(this, kCatSeated) || StreetPlaying(this, kCatSitDown)) {
            StreetPlayUnlessPlaying(this, kCatSeated);
            return kAIChipRunning;
        }
        StreetPlay(this, kCatSitDown);
        SetState(kCatSitting);
    } else if (m_reaction == 2) {
        // A seated cat has to finish standing up before the walk entry is set, which
        // kCatStandingUp does. A cat that is not seated starts walking at once, and the key test
        // keeps the entry from being set again on each step.
        if (StreetPlaying(this, kCatSeated)) {
            StreetPlay(this, kCatStandUp);
            SetState(kCatStandingUp);
        } else if (m_walkKey != kAnimalWalkEntry) {
            body.SetWalkEntry(m_owner, kAnimalWalkEntry);
            m_walkKey = kAnimalWalkEntry;
        }
    } else if (m_reaction == 3) {
        // Set before the flight starts, so the decision after the run treats the cat as away from
        // home and does not flee again.
        m_fled = 1;
        m_walkKey = kAnimalStandEntry;
        if (!StreetPlaying(this, kCatStandUp)) {
            StreetPlay(this, kCatStandUp);
            SetState(kCatFleeStand);
        } else {
            // Already on its feet: the startle follows in this same step.
            Startle();
        }
    }
    return kAIChipRunning;
}

// Called twice over a normal flight's start at most: the first call finds another motion playing,
// starts the startle and leaves the run to the states after it. Only when the startle is already
// current does it push the run itself.
void AIChip_CatRunAway::Startle() {
    if (!StreetPlaying(this, kCatStartle)) {
        StreetPlay(this, kCatStartle);
        SetState(kCatFleeStartleEnd);
        return;
    }
    if (auto* run = static_cast<AIChip_RunToEntity*>(CreateAIChipRunToEntity())) {
        run->BeginByName(kCatEscapeId, 0);
        StoryPushChip(this, run);
    }
    SetState(kCatFleeArrived);
}

// ---- dog

void AIChip_Dog::Begin(int32_t mode, int32_t anchorId, float leash) {
    m_set = 1;
    m_mode = mode;
    m_anchorId = anchorId;
    m_leash = leash;
}

int32_t AIChip_Dog::Update() {
    if (m_set == 0 && m_begun) {
        float leash = 0.0f;
        // The third setup word holds the bits of a float, so they are copied and not converted as
        // an integer would be.
        std::memcpy(&leash, &m_setup.w[2], 4);
        Begin(int32_t(m_setup.w[0]), int32_t(m_setup.w[1]), leash);
    }
    if (m_mode == 0) {
        if (auto* follow = static_cast<AIChip_DogFollow*>(CreateAIChipDogFollow())) {
            follow->Begin(m_anchorId, m_leash);
            AIChipRunner::AddPendingAppend(follow);
        }
        return kAIChipDone;
    }
    // Modes other than 0 and 1 leave the chip running without doing anything.
    if (m_mode != 1) return kAIChipRunning;
    // The greeting chip is a child, not a successor: this chip stays alive, waits while the child
    // runs and starts a new one after it has ended.
    if (State() == kDogGladRunning && !StoryChildEnded(m_child)) return kAIChipRunning;
    if (auto* glad = static_cast<AIChip_DogGlad*>(CreateAIChipDogGlad())) {
        glad->Begin();
        StoryStartChild(glad, &m_child);
    }
    SetState(kDogGladRunning);
    return kAIChipRunning;
}

void AIChip_DogFollow::Begin(int32_t anchorId, float leash) {
    ReactBody& body = GetReactBody();
    m_walkKey = kAnimalStandEntry;
    m_turnStep = 0;
    m_running = 0;
    m_standing = 0;
    m_following = 0;
    // The zeroed last player position makes the first follow step choose a point, unless the
    // player stands within 0.01 of the origin.
    m_followPoint = m_lastPlayerPos = m_headDir = EntityVec4{};
    m_leash = leash;
    // The anchor's position is read once, so the leash stays centred there even if that entity
    // moves later.
    m_anchor = StreetPositionOf(AnimalEntityById(anchorId));
    body.SetGroundCollision(m_owner, false);
    body.SetCollisionOn(m_owner, true);
    StreetSetEntityFlags(m_owner, kDogEntityFlag, true);
    StreetSetWalkerFlags(m_owner, kDogWalkerFlags, true);
    body.SetCollisionGroup(m_owner, kDogCollisionGroup);
}

// Takes back the collision switch and the walker bits that Begin turned on.
void AIChip_DogFollow::Exit() {
    GetReactBody().SetCollisionOn(m_owner, false);
    StreetSetWalkerFlags(m_owner, kDogWalkerFlags, false);
}

void AIChip_DogFollow::ChooseFollowPoint(const EntityVec4& player, int32_t playerHeading) {
    const float a = float(playerHeading & 0xFFFF) * 2.0f * kAnimalPi / 65536.0f;
    // Perpendicular to the player's heading in the horizontal plane.
    const float sx = std::cos(a), sz = -std::sin(a);
    m_candidates[0] = EntityVec4{player.x + sx * kDogFollowSide, player.y, player.z + sz * kDogFollowSide, 0};
    m_candidates[1] = EntityVec4{player.x - sx * kDogFollowSide, player.y, player.z - sz * kDogFollowSide, 0};
    const EntityVec4 here = StreetPositionOf(m_owner);
    m_followPoint = StreetDistance2(here, m_candidates[0]) <= StreetDistance2(here, m_candidates[1]) ? m_candidates[0]
                                                                                                    : m_candidates[1];
}

void AIChip_DogFollow::AimHead() {
    ReactBody& body = GetReactBody();
    const EntityVec4 here = StreetPositionOf(m_owner);
    const int32_t head = body.HeadHeading(m_owner);
    // The limit of 910 units is about 5 degrees. The look point is then set 10000 units out in the
    // stepped direction, so the dog's own movement hardly changes the angle to it.
    const int32_t step = AnimalClamp(SignedAngleTo(m_followPoint, here, head), kDogHeadStep);
    // The head's offset from the body heading plus the step: the body heading cancels out.
    const int32_t direction = head + step;
    m_lookPoint = EntityVec4{here.x + 10000.0f * vqd::angle16_sin(direction), here.y,
                             here.z + 10000.0f * vqd::angle16_cos(direction), 0};
    body.LookAtPoint(m_owner, m_lookPoint);
    const float dx = m_followPoint.x - here.x, dy = m_followPoint.y - here.y, dz = m_followPoint.z - here.z;
    const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Stays zero when the dog stands exactly on the follow point, which avoids a division by zero.
    m_headDir = len > 0.0f ? EntityVec4{dx / len, dy / len, dz / len, 0} : EntityVec4{};
}

int32_t AIChip_DogFollow::Update() {
    ReactBody& body = GetReactBody();
    if (m_owner == nullptr) return kAIChipRunning;
    if (State() == kAIChipStateBegin) {
        StreetPlayEntry(this, kAnimalStandEntry);
        SetState(kDogFollowStep);
        return kAIChipRunning;
    }
    if (State() == kDogFollowSatBeside || State() == kDogFollowSatAtPlayer) {
        // The sit-down has replaced the walking motion, so the key is reset to make the next move
        // set its walk entry again.
        m_walkKey = kAnimalStandEntry;
        SetState(kDogFollowStep);
    }
    Entity* player = body.Player();
    const EntityVec4 p = StreetPlayerPosition();
    const EntityVec4 here = StreetPositionOf(m_owner);
    // The leash limits how far the player is from the anchor, not the dog. Once he is beyond it
    // the dog stops where it is and waits.
    if (StreetDistance(p, m_anchor) >= m_leash) {
        m_following = 0;
        if (!StreetPlaying(this, kDogWait)) {
            StreetPlay(this, kDogWait);
            m_walkKey = kAnimalStandEntry;
        }
    } else {
        m_following = 1;
        if (StreetDistance(p, m_lastPlayerPos) >= 0.01f) {
            ChooseFollowPoint(p, player != nullptr ? player->GetAngle() : 0);
            m_standing = 0;
            m_lastPlayerPos = p;
            // A tenth of the whole turn is fixed when the player moves, spreading it over about
            // ten steps. A quarter turn of 16384 units gives 1638 a step.
            m_turnStep = SignedAngleTo(m_followPoint, here, m_owner->GetAngle()) / 10;
        }
        if (m_standing == 0) {
            constexpr float kDegreesPerUnit = 360.0f / 65536.0f;
            float h = float(SignedAngleTo(m_followPoint, here, m_owner->GetAngle())) * kDegreesPerUnit;
            h = h < -10.0f ? -10.0f : (h > 10.0f ? 10.0f : h);
            const float stepDegrees = float(m_turnStep) * kDegreesPerUnit;
            // Applies the smaller of the planned step and the remaining angle, itself capped at 10
            // degrees. A planned 3276 units (18 degrees) is cut to 1820, and near the end the
            // small remainder is used in place of the full step.
            body.AddHeading(m_owner, std::fabs(stepDegrees) > std::fabs(h) ? int32_t(h / kDegreesPerUnit) : m_turnStep);
            AimHead();
            const float f = StreetDistance(here, m_followPoint);
            // Two thresholds keep the gait from flickering: running starts above 3.0 and drops to
            // walking at 1.2 or less. At 2.0 the dog keeps whichever gait it has.
            if (m_running == 0 && f > kDogRunFrom) m_running = 1;
            else if (m_running != 0 && f <= kDogWalkFrom) m_running = 0;
            if (f >= kDogMoveFrom) {
                const int32_t entry = m_running != 0 ? kAnimalRunEntry : kAnimalWalkEntry;
                if (entry != m_walkKey) {
                    body.SetWalkEntry(m_owner, entry);
                    m_walkKey = entry;
                }
            } else {
                StreetPlayUnlessPlaying(this, kDogStand);
                // Stops steering until the player has moved by 0.01 or more, which clears the flag
                // and picks a new point.
                m_standing = 1;
                m_walkKey = kAnimalStandEntry;
            }
        }
        if (StreetDistance(StreetPositionOf(m_owner), m_followPoint) <= kDogArrived) {
            // Mode 1 keeps the dog seated until the player is 3.0 or more away; following then
            // resumes from the saved state.
            AnimalPushSitDown(this, 1);
            SetState(kDogFollowSatBeside);
            return kAIChipRunning;
        }
    }
    // Without a player, p is only the origin, so the closeness test below must not run. With one,
    // it applies beyond the leash too.
    if (player == nullptr) return kAIChipRunning;
    if (StreetDistance(StreetPositionOf(m_owner), p) <= kDogAtPlayer) {
        AnimalPushSitDown(this, 1);
        SetState(kDogFollowSatAtPlayer);
    }
    return kAIChipRunning;
}

void AIChip_DogGlad::Begin() {
    m_player.reset(GetReactBody().Player());
    StreetSetWalkerFlags(m_owner, kAnimalHeldFlag, true);
}

void AIChip_DogGlad::Exit() { StreetSetWalkerFlags(m_owner, kAnimalHeldFlag, false); }

int32_t AIChip_DogGlad::Update() {
    ReactBody& body = GetReactBody();
    if (State() == kAIChipStateBegin) {
        if (auto* look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt())) {
            look->Begin(m_player.get());
            StoryStartChild(look, &m_look);
        }
        StreetPlayEntry(this, kAnimalStandEntry);
        SetState(kDogGladStep);
        return kAIChipRunning;
    }
    if (State() == kDogGladSat) {
        // The sit-down chip switches ground collision off when it exits, so it is turned on again
        // here before the dog goes on.
        body.SetGroundCollision(m_owner, true);
        StreetPlay(this, kDogWait);
        SetState(kDogGladStep);
        return kAIChipRunning;
    }
    m_distance = StreetDistance(StreetPositionOf(m_owner), StreetPositionOf(m_player.get()));
    if (m_distance <= 2.0f) StreetPlayUnlessPlaying(this, kDogStand);
    // The dog sits from 5.0 on, and mode 0 lets it up only below 3.0. At 4.0 a standing dog stays
    // up and a seated one stays down, so it does not bob at a single limit.
    if (m_distance >= 5.0f) {
        AnimalPushSitDown(this, 0);
        SetState(kDogGladSat);
    }
    return kAIChipRunning;
}

void AIChip_DogSitDown::DrawFidgetTimer() {
    const uint32_t x = uint32_t(Random15());
    const uint32_t y = uint32_t(Random15());
    // Gives 120 to 619 seated steps before the next fidget. The product of two 15-bit draws stays
    // below 2^30 and fits the unsigned type.
    m_fidgetTimer = int32_t((x * y) % 500u) + 120;
}

void AIChip_DogSitDown::Begin(int32_t mode) {
    m_mode = mode;
    m_player.reset(GetReactBody().Player());
    DrawFidgetTimer();
    GetReactBody().ReleaseLook(m_owner);
}

// Runs however the chip ends, so the ground collision enabled while seated does not outlast it.
void AIChip_DogSitDown::Exit() { GetReactBody().SetGroundCollision(m_owner, false); }

int32_t AIChip_DogSitDown::Update() {
    ReactBody& body = GetReactBody();
    switch (State()) {
    case kAIChipStateBegin:
        body.SetGroundCollision(m_owner, false);
        StreetPlay(this, kDogSitDown);
        SetState(kDogSitSettling);
        return kAIChipRunning;
    case kDogSitSettling:
        if (!StreetMayLeave(this)) return kAIChipRunning;
        if (auto* look = static_cast<AIChip_LookAt*>(CreateAIChipLookAt())) {
            look->Begin(m_player.get());
            StoryStartChild(look);
        }
        StreetPlay(this, kDogSeated);
        SetState(kDogSitSeated);
        return kAIChipRunning;
    case kDogSitFidget:
        if (!StreetMayLeave(this)) return kAIChipRunning;
        StreetPlay(this, kDogSeated);
        DrawFidgetTimer();
        SetState(kDogSitSeated);
        return kAIChipRunning;
    case kDogSitGettingUp:
        return StreetMayLeave(this) ? kAIChipDone : kAIChipRunning;
    default:
        break;
    }
    // A queued motion need not be current yet, so ground collision waits until the seated motion
    // is really the one playing.
    if (StreetPlaying(this, kDogSeated)) body.SetGroundCollision(m_owner, true);
    if (--m_fidgetTimer <= 0) {
        StreetPlay(this, kDogFidget);
        SetState(kDogSitFidget);
    }
    // The get-up rule holds on every seated step, the one that starts a fidget too.
    const float d = StreetDistance(StreetPositionOf(m_owner), StreetPositionOf(m_player.get()));
    // The two modes split exactly at 3.0: at that distance mode 0 stays seated and mode 1 gets up.
    // When a fidget was started just above, the stand-up state replaces the fidget state.
    if ((m_mode == 0 && d < kDogSitRange) || (m_mode == 1 && d >= kDogSitRange)) {
        StreetPlay(this, kDogStandUp);
        SetState(kDogSitGettingUp);
    }
    return kAIChipRunning;
}

// ---- arowana

void AIChip_Arowana::Begin(float amplitudeX, float amplitudeZ) {
    m_set = 1;
    m_amplitudeX = amplitudeX;
    m_amplitudeY = 0.2f;
    m_amplitudeZ = amplitudeZ;
    // A random phase lets fish with equal amplitudes swim at different points of the same curve.
    m_phase = Random15();
    // A longer path gets a longer period and so a slower phase. Amplitudes 2.4 and 1.6 round to 2
    // and 2, giving 4, which is 30 angle units a frame.
    m_period = int32_t(std::lround(amplitudeX)) + int32_t(std::lround(amplitudeZ));
}

int32_t AIChip_Arowana::TimeOfFrame(uint32_t frame) const {
    // Amplitudes that round to nothing would divide by zero: such a fish swims at the fastest pace.
    const int64_t period = m_period > 0 ? m_period : 1;
    // The product is formed in 64 bits because it passes the 32-bit signed range after about 17.9
    // million frames. Frame 100 with period 4 gives 3000.
    return int32_t(int64_t(frame) * 120 / period);
}

EntityVec4 AIChip_Arowana::SwimPoint(int32_t t) const {
    const int32_t c = (m_phase + t) & 0xFFFF;
    // z runs through two sine cycles for each one of x, which draws the eight: at c = 0x4000, x is
    // at its full amplitude and z is back at 0. The height changes slowly, between its full
    // amplitude and about 0.81 of it.
    return EntityVec4{m_amplitudeX * vqd::angle16_sin(c), m_amplitudeY * vqd::angle16_sin(c / 10 + 0x4000),
                      m_amplitudeZ * vqd::angle16_sin(2 * c), 0};
}

void AIChip_Arowana::PoseBones(uint32_t frame) {
    ReactBody& body = GetReactBody();
    const int32_t t = TimeOfFrame(frame);
    const EntityVec4 s = SwimPoint(t), previous = SwimPoint(t - 1);
    // The heading comes from the last unit of time along the curve, so the fish faces the way it
    // is swimming.
    const int32_t pathHeading = AnimalHeadingOf(s.x - previous.x, s.z - previous.z);
    AnimalMatrix root = AnimalMultiply(AnimalRotationY(pathHeading), AnimalTranslation(s.x, s.y, s.z));

    const ReactBody::BoneLink* bones = nullptr;
    const int32_t count = body.ModelBones(m_owner, &bones);
    if (bones != nullptr && count > 0) {
        // Depth-first over first child and next sibling with an explicit stack; every bone is visited at
        // most once, so a chain that loops back in bad model data ends.
        struct Pending {
            int32_t bone;
            AnimalMatrix parent;
        };
        constexpr int32_t kMaxBones = 256;
        Pending stack[kMaxBones];
        bool seen[kMaxBones] = {};
        int32_t depth = 0;
        stack[depth++] = Pending{0, root};
        // Bones from index 256 on are not posed, since the visited table has no room for them.
        const int32_t limit = count < kMaxBones ? count : kMaxBones;
        while (depth > 0) {
            const Pending p = stack[--depth];
            if (p.bone < 0 || p.bone >= limit || seen[p.bone]) continue;
            seen[p.bone] = true;
            const ReactBody::BoneLink& b = bones[p.bone];
            AnimalMatrix local = AnimalMultiply(AnimalRotationQuat(b.rotation),
                                                AnimalTranslation(b.translation[0], b.translation[1], b.translation[2]));
            if (p.bone >= 2 && p.bone <= 6) {
                // The tail follows the curve and beats.
                const EntityVec4 back = SwimPoint(t - p.bone * 500 + 500);
                // The cast to 16 bits wraps the difference to the shorter signed turn: -65024
                // becomes 512.
                const int32_t follow = int16_t(pathHeading - AnimalHeadingOf(s.x - back.x, s.z - back.z));
                // The beat swings by up to 2048 units, about 11 degrees, and repeats every 64
                // frames. Each bone runs 9 frames behind the one before it (9216 / 1024), so a
                // wave travels down the tail.
                const int32_t beat = int32_t(2048.0f * vqd::angle16_sin((m_phase + int32_t(frame)) * 1024 - p.bone * 9216));
                // Multiplied in front, the extra turn acts in the bone's own axes before its rest
                // rotation and translation, so the joint itself stays in place.
                local = AnimalMultiply(AnimalRotationY(follow + beat), local);
            }
            local = AnimalMultiply(AnimalScale(b.scale), local);
            // Needs the parent's finished matrix, which is why each stack entry carries one. The
            // bone's scale is part of the result and passes on to its children.
            const AnimalMatrix world = AnimalMultiply(local, p.parent);
            body.StoreBoneMatrix(m_owner, p.bone, world.m);
            // The sibling continues under the same parent; the child under this bone (taken first).
            if (depth + 2 <= kMaxBones) {
                if (b.nextSibling >= 0) stack[depth++] = Pending{b.nextSibling, p.parent};
                if (b.firstChild >= 0) stack[depth++] = Pending{b.firstChild, world};
            }
        }
    }
    // Comes after the bone matrices are stored, and is also called when the model gave no bones.
    body.NotifyPoseSet(m_owner);
}

int32_t AIChip_Arowana::Update() {
    if (m_set == 0 && m_begun) {
        float x = 0.0f, z = 0.0f;
        std::memcpy(&x, &m_setup.w[0], 4);
        std::memcpy(&z, &m_setup.w[1], 4);
        Begin(x, z);
    }
    if (State() == kAIChipStateBegin) {
        // Done once, before the first pose is written, to tell the body that this chip supplies
        // the pose.
        GetReactBody().SetChipWritesPose(m_owner, true);
        SetState(152);
    }
    // The pose follows from the frame number, the phase and the amplitudes alone, so a step that
    // is left out does not shift the path.
    PoseBones(GetReactBody().FrameCounter());
    return kAIChipRunning;
}
