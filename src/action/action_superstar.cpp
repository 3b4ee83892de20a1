/*
 * ReportHit turns a damage report into an event number, and AddEvent looks that number up in
 * kEvents to move the excitement, start or cancel the booing and add score within the event's cap
 * and cooldown. Start has to run first, because until then both drop what they are given; End
 * takes effect once and judges how the fight closed. Update does the timed work: boos, thrown
 * objects, the ring push, the drift of the excitement, the ambience volume and the cooldowns.
 * GetFinalScore scales the collected score by arena type without changing it.
 */
#include "src/action/action_superstar.h"

#include <cmath>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/colosseum/arena.h"
#include "src/colosseum/arena_rating_hud.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/motion/human_motion.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/util/collision_query.h"
#include "src/wanderer/random15.h"

namespace {
namespace superstar {

// The cap limits how often an event scores, with 0 for no limit. Neither the cap nor the cooldown
// holds back the excitement, which AddEvent applies before it tests them.
struct EventRow {
    int8_t score;
    uint8_t cap;
    float excitement;
    int8_t notice;  // -1 none
    bool cooled;    // ignored while its cooldown runs
};
// Indexed by event number. A row left out would be zero-filled at the end, and a zero notice is a
// real notice, not silence. End repeats the figures of rows 7 and 8 by hand and gives back the
// score of row 11, so a change to those rows must be made there too.
constexpr EventRow kEvents[kSuperstarEvents] = {
    {10, 0, 1.25f, 2, false}, {3, 3, 0.2f, -1, false},   {3, 0, 0.4f, -1, true},   {2, 0, 0.4f, -1, true},
    {10, 0, 1.0f, 3, false},  {5, 0, 0.75f, 4, false},   {-5, 0, -1.0f, 6, false}, {-5, 0, -1.0f, 5, false},
    {-5, 0, -0.8f, -1, false}, {-3, 0, -0.3f, -1, true}, {-5, 0, -1.25f, -1, false}, {-3, 0, -0.3f, -1, true},
    {3, 0, 0.6f, -1, false},  {5, 0, 2.0f, -1, true},    {-10, 0, -2.0f, -1, true}, {0, 0, 0.0f, 0, false},
    {0, 0, 0.0f, 1, false},
};
// Counted in updates; it is stored in a uint8_t, so it cannot go above 255.
constexpr uint8_t kCooldown = 120;
constexpr int32_t kNoEvent = -1;
// Events by hit kind (0-5), for the player's side (column 0) and the other (column 1).
constexpr int32_t kHitEvents[6][2] = {{0, 10}, {1, kNoEvent}, {2, 11}, {3, 9}, {12, kNoEvent}, {13, 14}};
constexpr int32_t kSameSideAttacks[] = {5060, 5120, 5130, 5140};
// Indexed by arena type 0-12, as is kBonus. A score of 20 in a won type 0 arena gives 20 * 6 + 30
// = 150.
constexpr float kMultiplier[13] = {6.0f, 5.0f, 4.0f, 4.0f, 5.0f, 2.0f, 3.0f, 2.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f};
constexpr int32_t kBonus[13] = {30, 20, 10, 10, 10, 5, 5, 10, 5, 5, 5, 5, 0};
// One step per update, so a full excitement of 1 takes about 1200 updates to fade to 0.
constexpr float kDecayStep = 1.0f / 1200.0f;
constexpr int32_t kSpecialIntro = 60;
constexpr int32_t kVolleyPeriod = 240;
constexpr float kThrowHeight = 7.0f;
constexpr float kThrowRadius = 4.4f;
constexpr float kPushStep = 0.35f;
// The motions in which a fighter is pushed outward even with floor under it.
constexpr int32_t kEdgeMotionA = 74, kEdgeMotionB = 75;

// r(n): (x >> 4) mod n of a fresh draw.
int32_t R(int32_t n) { return (Random15() >> 4) % n; }

float Clamp1(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

// The limit of 32000 keeps the value inside int16_t, to which AddScore and GetFinalScore narrow
// it.
int32_t ClampScore(int32_t v) {
    return v < -kSuperstarScoreLimit ? -kSuperstarScoreLimit : (v > kSuperstarScoreLimit ? kSuperstarScoreLimit : v);
}

constexpr int32_t kWeaponLimitMission = 414;
constexpr uint32_t kRingWeaponLimit = 8;

// In the weapon-limit mission at most eight weapons lie in the ring: while more do, the oldest one (the
// smallest entity id) among those lying still with no vanish timer running starts to vanish in 60 frames.
void LimitRingWeapons() {
    const CMission* mission = GetCurrentMission();
    CActArmsDispose* arms = GetArmsDispose();
    if (mission == nullptr || mission->m_number != kWeaponLimitMission || arms == nullptr) return;
    uint32_t lying = 0;
    reactive_object* oldest = nullptr;
    for (uint32_t i = 0; i < arms->GetObjectCount(); ++i) {
        reactive_object* o = arms->GetObject(i);
        // A weapon that is already vanishing is not counted, so one more is picked per call until
        // eight remain. With ten lying, the first call marks the lowest id, the second counts nine
        // and marks the next, and the third counts eight and stops.
        if (o == nullptr || !(o->state & kObjWeapon) || (o->state & (kObjHeld | kObjFlying)) || o->lifetime > 0.0f)
            continue;
        ++lying;
        if (oldest == nullptr || o->GetId() < oldest->GetId()) oldest = o;
    }
    if (lying > kRingWeaponLimit && oldest != nullptr) oldest->lifetime = 60.0f;
}

}  // namespace superstar
}  // namespace

// Null when there is no action manager or no such action, so callers must test the result.
CActionSuperstar* GetSuperstar() {
    return g_pActionManager != nullptr ? dynamic_cast<CActionSuperstar*>(g_pActionManager->GetById(kSuperstarActionId))
                                       : nullptr;
}

CActionSuperstar::CActionSuperstar(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // Outside the special mode the countdown stays 0 and does not delay the ambience.
    if (IsSpecialArenaMode()) introCountdown = superstar::kSpecialIntro;
}

CActionSuperstar::~CActionSuperstar() {
    if (ambienceStarted) snd_cue::Stop(ambienceCue, 0);
}

// True at battle counter 1 in arena type 0 (1 + 2 = 3) and at counter 3 in the other types.
bool CActionSuperstar::IsSpecialArenaMode() const {
    return ArenaModeFlag != 0 && GetBattleMissionCounter() + (GetArenaType() == 0 ? 2 : 0) == 3;
}

void CActionSuperstar::Start() {
    // A repeated call must not take startHp again, since End compares against it to find an
    // undamaged win.
    if (started) return;
    started = 1;
    Fighter* player = GetPlayerFighter();
    startHp = player != nullptr ? player->GetHealth() : 0;
    // At most one of the two slots runs; the thrown objects win when both flags are set.
    if (thrownObjectsFlag >= 0 && CScenarioState::TestNamedFlag(thrownObjectsFlag, 1)) {
        // The first volley comes after 60 to 119 updates. Zero repeats make StepThrownObjects draw
        // the size of the volley when the timer runs out.
        thrownObjects = TimedSlot{60 + superstar::R(60), 0.0f, 0, true};
    } else if (ringPushFlag >= 0 && CScenarioState::TestNamedFlag(ringPushFlag, 1)) {
        ringPush = TimedSlot{0, 0.0f, 0, true};
    }
    if (!IsArenaKind13To28()) excitement = 0.8f;
}

// The sum is formed in int32_t and clamped before it is narrowed, so it cannot wrap.
void CActionSuperstar::AddScore(int32_t n) { score = int16_t(superstar::ClampScore(int32_t(score) + n)); }

// The index is not checked here, so the caller must pass a valid event. Unlike AddEvent this also
// works before Start and in arena kinds 13 to 28.
void CActionSuperstar::NoteEvent(int32_t event) {
    EventState& e = events[event];
    if (e.count < 255) ++e.count;
    decayDelay = 300 + Random15() % 240;
    e.cooldown = superstar::kCooldown;
    if (superstar::kEvents[event].notice >= 0) SendArenaNotice(superstar::kEvents[event].notice);
}

void CActionSuperstar::AddEvent(int32_t event) {
    // The range test also drops kNoEvent.
    if (IsArenaKind13To28() || !started || event < 0 || event >= int32_t(kSuperstarEvents)) return;
    const superstar::EventRow& row = superstar::kEvents[event];
    excitement = superstar::Clamp1(excitement + row.excitement);
    // Only a bad event that leaves the excitement below 0 starts booing; any other accepted event
    // silences it. From 0.8, event 6 (-1.0) gives -0.2 and boos, while event 9 (-0.3) gives 0.5
    // and does not.
    if (row.score < 0 && excitement < 0.0f)
        booing = TimedSlot{15, excitement, -1, true};
    else
        booing = TimedSlot{};
    decayDelay = 300 + Random15() % 240;
    EventState& e = events[event];
    // Event 1 has cap 3, so it brings 9 points at most, though later ones still lift the
    // excitement.
    if (row.cap != 0 && e.count >= row.cap) return;
    // A repeat during the cooldown does not restart it, so the event can score again 120 updates
    // after it last scored.
    if (row.cooled && e.cooldown > 0) return;
    if (e.count < 255) ++e.count;
    AddScore(row.score);
    e.cooldown = superstar::kCooldown;
    NotifyArenaRatingChanged();
    if (row.notice >= 0) SendArenaNotice(row.notice);
}

void CActionSuperstar::ReportHit(Fighter* attacker, Fighter* target, int32_t hitKind, int32_t attackId) {
    if (IsArenaKind13To28() || !started || hitKind < 0 || hitKind > 5) return;
    // Remembered before the role filters below, because a later report of kind 5 is judged by this
    // slot and not by its own attacker.
    if (hitKind == 0) lastAttackerSlot = attacker != nullptr ? attacker->GetSlot() : -1;
    if ((attacker != nullptr && attacker->GetRole() == kRoleNpc) || (target != nullptr && target->GetRole() == kRoleNpc)) return;
    int32_t column = -1;
    if (hitKind == 5) {
        if (target == nullptr) return;
        bool counted = false;
        for (int32_t id : superstar::kSameSideAttacks) counted = counted || id == attackId;
        Fighter* remembered = lastAttackerSlot >= 0 ? GetFighterBySlot(lastAttackerSlot) : nullptr;
        // Kind 5 counts only for the listed attacks, and only when the last kind 0 attacker has
        // the same role as the target. A named enemy hit this way gives event 13 (+5), the player
        // gives event 14 (-10).
        if (!counted || remembered == nullptr || remembered->GetRole() != target->GetRole()) return;
        if (target->GetRole() == kRoleNamedEnemy)
            column = 0;
        else if (target->GetRole() == kRolePlayer)
            column = 1;
        else
            return;
    } else {
        // Guard entries and quick recoveries are reported with no other fighter: the player's own count.
        if (attacker == nullptr) return;
        const int32_t targetRole = target != nullptr ? target->GetRole() : -1;
        // One side must be the player. A missing target has role -1, so the player's report
        // without a target passes and an enemy's does not.
        if (attacker->GetRole() != kRolePlayer && targetRole != kRolePlayer) return;
        if (attacker->GetRole() == targetRole) return;
        column = attacker->GetRole() == kRolePlayer ? 0 : 1;
    }
    // A kind 3 hit is event 3 (+2) when the player lands it and event 9 (-3) when the player takes
    // it.
    const int32_t event = superstar::kHitEvents[hitKind][column];
    if (event == superstar::kNoEvent) return;
    if ((event == 2 || event == 11) && (target == nullptr || target->GetHealth() <= 0)) return;
    AddEvent(event);
}

void CActionSuperstar::End(int32_t result) {
    if (ended) return;
    ended = 1;
    won = result;
    // Sends the notice for the win or the loss; rows 15 and 16 carry no score or excitement. A boo
    // in progress goes on, as only the other two slots are cleared.
    NoteEvent(result ? 15 : 16);
    thrownObjects = TimedSlot{};
    ringPush = TimedSlot{};
    Fighter* player = GetPlayerFighter();
    if (result) {
        // Unchanged health since Start earns event 4. Otherwise 19 percent or less earns event 5:
        // with a maximum of 100, 19 qualifies and 20 does not.
        if (player != nullptr && player->GetHealth() == startHp)
            AddEvent(4);
        else if (player != nullptr && player->GetHealth() * 100 <= player->GetMaxHealth() * 19)
            AddEvent(5);
        return;
    }
    // A cooldown above 115 means event 11 scored within the last four updates, so its 3 points are
    // given back.
    if (events[11].cooldown > 115) AddScore(3);
    // A minute of updates: each update lasts the action manager's frame step (in sixtieths of a second).
    int32_t v = g_pActionManager != nullptr ? int32_t(g_pActionManager->m_gameSpeed) : 1;
    // Guards the division below; a frame step under 1 truncates to 0. The limit is 3600 updates at
    // step 1 and 1800 at step 2.
    if (v <= 0) v = 1;
    if (timeLeft <= (60 / v) * 60) {
        excitement = superstar::Clamp1(excitement - 0.8f);
        if (excitement < 0.0f) booing = TimedSlot{15, excitement, -1, true};
        if (events[8].count < 255) ++events[8].count;
        AddScore(-5);
        events[8].cooldown = superstar::kCooldown;
    }
    // The enemies' mean health; a fight with no enemy left to count gives no verdict.
    CActionFighterManager* m = GetFighterManager();
    int32_t enemies = 0;
    float percent = 0.0f;
    for (int32_t s = 0; m != nullptr && s < 32; ++s) {
        Fighter* f = m->GetFighter(s);
        if (f == nullptr || (f->GetRole() != kRoleEnemy && f->GetRole() != kRoleNamedEnemy)) continue;
        ++enemies;
        percent += f->GetHealthPercent();
    }
    if (enemies == 0) return;
    const float mean = percent / float(enemies);
    // Untouched enemies go through AddEvent. From 50 percent up to that point the figures of row 7
    // are applied directly, and below 50 nothing is taken off.
    if (mean == 100.0f) {
        AddEvent(6);
    } else if (mean >= 50.0f) {
        excitement = superstar::Clamp1(excitement - 1.0f);
        if (events[7].count < 255) ++events[7].count;
        AddScore(-5);
        events[7].cooldown = superstar::kCooldown;
        SendArenaNotice(5);
    }
}

int16_t CActionSuperstar::GetFinalScore(bool limitByProgress) const {
    const int32_t t = GetArenaType();
    if (t < 0 || t > 12) return 0;
    // A negative score counts as 0, and the product is truncated: 3 points in a type 12 arena give
    // 1.5, kept as 1.
    int32_t s = int32_t(float(score > 0 ? score : 0) * superstar::kMultiplier[t]);
    if (ended && won) s += superstar::kBonus[t];
    if (limitByProgress) {
        const int32_t cap = GetArenaProgressCap();
        if (cap > 0) {
            const int32_t room = cap - GetArenaScoreCounter();
            // With a cap of 100 and a counter of 90, a score of 25 is cut to 10; with the counter
            // at 120 it becomes 0. A cap of 0 or less sets no limit.
            s = s < room ? s : (room > 0 ? room : 0);
        }
    }
    return int16_t(superstar::ClampScore(s));
}

void CActionSuperstar::PlayCrowdCue(uint32_t cue, float volume) {
    ++booPlays;
    lastBooVolume = volume;
    snd_cue::PlayWithVolume(kCrowdCueSheet << 16 | cue, volume, nullptr);
}

void CActionSuperstar::StepBooing() {
    if (!booing.active) return;
    if (--booing.timer > 0) return;
    // Repeats of -1 mark a slot that has not sounded yet. The first boo then draws how many
    // follow: 3 to 5 if the excitement was below -0.5 at the start, otherwise 2 or 3.
    if (booing.repeats < 0) {
        // The first boo: louder and longer after a very bad moment.
        const bool bad = booing.value < -0.5f;
        PlayCrowdCue(1, bad ? 1.0f : 0.8f);
        booing.repeats = bad ? 3 + superstar::R(3) : 2 + superstar::R(2);
    } else {
        PlayCrowdCue(1, 0.8f - float(superstar::R(3)) * 0.15f);
        --booing.repeats;
    }
    if (booing.repeats <= 0)
        booing = TimedSlot{};
    else
        booing.timer = 30 + superstar::R(75);
}

void CActionSuperstar::StepThrownObjects() {
    if (!thrownObjects.active) return;
    if (--thrownObjects.timer > 0) return;
    if (thrownObjects.repeats <= 0) {
        // One volley in three is drawn from 1 to 3 objects, the others from 1 or 2.
        const int32_t x1 = Random15(), x2 = Random15();
        thrownObjects.repeats = (x1 >> 4) % 3 == 0 ? 1 + (x2 >> 4) % 3 : 1 + ((x2 >> 4) & 1);
    }
    // One object: its model, then the angle and the radius around the ring centre, 7 above the ground.
    lastObjectModel = superstar::R(2) == 0 ? "WEBIX3017" : "WEFEX3015";
    const float angle = 6.28318530718f * float(Random15()) / 32767.0f;
    const float radius = superstar::kThrowRadius * float(Random15()) / 32767.0f;
    lastObjectPoint[0] = radius * std::cos(angle);
    lastObjectPoint[1] = superstar::kThrowHeight;
    lastObjectPoint[2] = radius * std::sin(angle);
    lastObjectPoint[3] = 0.0f;
    ++objectsThrown;
    // The object appears above the ring through the world-object action and is let go without a push, so
    // it falls in.
    if (CActArmsDispose* arms = GetArmsDispose()) {
        uint8_t key[16];
        MakeUpperNameKey16(lastObjectModel, key);
        const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        uint32_t id = kEntityNoId;
        const EntityVec4 at{lastObjectPoint[0], lastObjectPoint[1], lastObjectPoint[2], 0.0f};
        if (reactive_object* object = arms->SpawnObjectAt(key, at, identity, 0, 1, 1, &id)) {
            const float still[4] = {};
            object->Throw(still, still, 0, 0, 0, 0);
        }
    }
    --thrownObjects.repeats;
    // The next object of a volley follows after 15 to 74 updates, a new volley after 240.
    thrownObjects.timer = thrownObjects.repeats > 0 ? 15 + superstar::R(60) : superstar::kVolleyPeriod;
}

void CActionSuperstar::StepRingPush() {
    if (!ringPush.active) return;
    CActionFighterManager* m = GetFighterManager();
    for (int32_t s = 0; m != nullptr && s < 32; ++s) {
        Fighter* f = m->GetFighter(s);
        if (f == nullptr || f->m_motion == nullptr) continue;
        // Probes for floor from 2 above to 2 below height 0 at the fighter's spot; the fighter's
        // own height plays no part.
        const Brix::vec4 from{f->m_position.x, 2.0f, f->m_position.z, 0.0f};
        const Brix::vec4 to{f->m_position.x, -2.0f, f->m_position.z, 0.0f};
        uint8_t hit = 0;
        CheckLineCollision(&hit, from, to, 0xFFFF, nullptr);
        // A fighter on the floor is left alone unless it plays one of the two ring-edge motions.
        const int32_t motion = f->m_motion->GetMotionId();
        if (hit && motion != superstar::kEdgeMotionA && motion != superstar::kEdgeMotionB) continue;
        const float* move = f->m_motion->GetMoveVector();
        // A fighter already moving 2 or more across the floor plane gets no further push.
        if (std::sqrt(move[0] * move[0] + move[2] * move[2]) >= 2.0f) continue;
        const float len = std::sqrt(f->m_position.x * f->m_position.x + f->m_position.z * f->m_position.z);
        // At the exact centre there is no outward direction, and the division below would be by
        // zero.
        if (len <= 0.0f) continue;
        // Adds 0.35 away from the centre: at x 3, z 4 the distance is 5, so the push is 0.21 and
        // 0.28.
        const float v[4] = {move[0] + superstar::kPushStep * f->m_position.x / len, move[1],
                            move[2] + superstar::kPushStep * f->m_position.z / len, move[3]};
        f->m_motion->SetMoveVector(v);
    }
}

void CActionSuperstar::Update() {
    const bool special = IsSpecialArenaMode();
    if (started) {
        ++frames;
        StepBooing();
        // Booing goes on during a HAct, but throws and pushes wait, their timers included.
        if (!IsHActActive()) {
            StepThrownObjects();
            StepRingPush();
        }
    }
    if (!started && !special) {
        superstar::LimitRingWeapons();
        return;
    }
    if (special) {
        if (introCountdown > 0) --introCountdown;
        // Overwrites the excitement on each update, so in this mode an event moves it only until
        // the next one.
        excitement = introCountdown > 0 ? 0.0f : 1.0f;
    } else if (decayDelay == 0) {
        if (excitement > 0.0f)
            excitement = excitement > superstar::kDecayStep ? excitement - superstar::kDecayStep : 0.0f;
        else if (excitement < 0.0f)
            excitement = excitement < -superstar::kDecayStep ? excitement + superstar::kDecayStep : 0.0f;
    } else {
        --decayDelay;
    }
    smoothed.target = excitement;
    smoothed.Step(0.0f);
    // Started silent and tried again on later updates until the sheet is ready and the cue plays.
    if (!ambienceStarted && introCountdown == 0 && snd_cue::IsSheetReady(kCrowdCueSheet)) {
        if (snd_cue::PlayWithVolume(kCrowdCueSheet << 16, 0.0f, &ambienceCue) != 0) ambienceStarted = 1;
    }
    // The crowd is never fully silent: an excitement of 0.8 plays at 0.85, and 0 or below at 0.25.
    if (ambienceStarted && snd_cue::IsPlaying(&ambienceCue))
        snd_cue::SetVolume(ambienceCue, (smoothed.current > 0.0f ? smoothed.current : 0.0f) * 0.75f + 0.25f);
    for (EventState& e : events)
        if (e.cooldown > 0) --e.cooldown;
    superstar::LimitRingWeapons();
}
