// Hit resolution: hit types, hit properties and the reaction word, the view of world objects that hit
// resolution and strike detection read, and the battle-wide values they test.
#pragma once

#include <cstdint>

struct ArmsParameter;

// Hit types (damageFlags bit 31 - type).
enum FighterHitType : int32_t {
    kHitBareHand = 31,
    kHitWeaponStrike = 30,
    kHitHeldContact = 29,
    kHitObject = 28,
    kHitMotionLast = 27,
    kHitDelayed = 26,
    kHitKill = 25,
    kHitMotionAttacker = 24,
    kHitBall = 23,
};

// Hit properties.
constexpr uint32_t kHitPropWeapon = 0x01;
constexpr uint32_t kHitPropHeldContact = 0x100;

// Reaction word fields.
constexpr uint16_t kReactClassMask = 0xF000;
constexpr uint16_t kReactSubClassMask = 0x0E00;
constexpr uint16_t kReactFormMask = 0x01C0;
constexpr uint16_t kReactStrengthMask = 0x0030;
constexpr uint16_t kReactHeightMask = 0x000C;
constexpr uint16_t kReactLight = 0x10, kReactMedium = 0x20, kReactHeavy = 0x30;
constexpr uint16_t kReactWeaponTouch = 0xA000;
inline int32_t ReactionClass(uint16_t w) { return w >> 12; }
inline int32_t ReactionForm(uint16_t w) { return (w >> 6) & 7; }
inline int32_t ReactionStrength(uint16_t w) { return (w >> 4) & 3; }
inline uint16_t WithStrength(uint16_t w, int32_t s) { return uint16_t((w & ~kReactStrengthMask) | ((s & 3) << 4)); }
inline uint16_t WithClass(uint16_t w, int32_t c) { return uint16_t((w & 0x0FFF) | ((c & 0xF) << 12)); }

// Converts an object's or weapon's property word (bits numbered from the top, 27..21) into hit properties
// 0x02..0x80.
inline uint32_t ConvertObjectProperties(uint32_t word) { return ((word >> 4) & 0x7Fu) << 1; }

// A world object (thrown, falling, kicked or held) as hits see it.
struct HitObjectView {
    int32_t kind = 0;
    int32_t damage = 0;
    uint32_t propertyWord = 0;
    float power = 0.0f;
    int32_t durability = 0;
    int32_t wear = 0;
    int32_t grip = 0;
    int32_t ownerSlot = -1;
    float point[4] = {};
    // Flying objects: state, the fighters struck so far (bit 31 - slot), parameter flags and the collision
    // segment of this frame (last and current centre).
    uint8_t moving = 0;
    uint8_t broken = 0;
    uint8_t downOnly = 0;      // hits only fighters that are not down or getting up
    uint8_t hitsEveryone = 0;  // parameter flag 5
    uint8_t heavy = 0;         // object flag 25: a knock-down strength
    uint8_t chaseObstacle = 0; // stands in a chase's way: a chasing fighter's body bumps into it
    int32_t hitCue = -1;       // the cue the object sounds when it hits (-1: none)
    uint8_t ownStrikeCue = 0;  // parameter flags 15 and 20: a strike on it sounds its own hit cue
    const ArmsParameter* row = nullptr;  // its kind's parameter row (its hit particle among the rest)
    uint32_t struckMask = 0;
    // World objects a strike may break (parameter flag 15) or kick (flag 21).
    uint8_t breakable = 0;
    uint8_t kickable = 0;
    int32_t paramType = 0;
    int32_t durabilityParam = 0;  // -1 unbreakable
    float mass = 0.0f;
    float segmentStart[4] = {};
    float segmentEnd[4] = {};
    float radius = 0.0f;
};

// The weapons-in-the-world services hit resolution uses: the weapons-in-the-world manager installs them
// while it lives (a test may install its own); without them no object exists.
struct HitObjectServices {
    int32_t (*find)(uint32_t id, HitObjectView* out) = nullptr;
    // The object is told it hit a fighter (slot).
    void (*struck)(uint32_t id, int32_t victimSlot) = nullptr;
    // The stage object owner's list: up to capacity ids, the count returned.
    int32_t (*list)(uint32_t* ids, int32_t capacity) = nullptr;
    // A fighter's strike reached a world object: durability change, kick (unit direction, power, lift) and
    // the striker's slot.
    void (*strikeObject)(uint32_t id, int32_t durabilityChange, const float* kickDirection, float kickPower,
                         float lift, int32_t strikerSlot) = nullptr;
    // The object bounces off what it met: its flight turns back.
    void (*bounce)(uint32_t id) = nullptr;
};
// The durability change of a breakable object struck by an attack (power byte of the attack record, -1
// without one): -10 outside special battles, else by the power and heat mode.
int32_t ComputeStrikeDurabilityChange(int32_t specialBattle, int32_t heatMode, int32_t powerByte);
// The power of a kick (75 with the kick abilities, else 50), divided for a light object of parameter type 6
// held by grip 0 by its durability parameter (a tenth for an unbreakable one); a durability of 0 or below
// does not divide.
float ComputeKickPower(int32_t strongKick, int32_t paramType, int32_t grip, int32_t durabilityParam);
int32_t ListHitObjects(uint32_t* ids, int32_t capacity);
void BounceHitObject(uint32_t id);
class Fighter;
// The first of the fighter's body points (0..14) that the object's sweep of this frame touches, -1 when none.
int32_t FindObjectBodyContact(const Fighter& f, const HitObjectView& o, float* contact = nullptr,
                              float* hit = nullptr);
void StrikeHitObject(uint32_t id, int32_t durabilityChange, const float* kickDirection, float kickPower, float lift,
                     int32_t strikerSlot);
// Height values of the reaction word by body point 0..14 (4 height 1, 8 height 2).
constexpr uint16_t kPointHeightValues[15] = {4, 8, 8, 0, 8, 8, 0, 4, 8, 4, 8, 4, 4, 4, 4};
void SetHitObjectServices(const HitObjectServices& services);

// The battle world's questions of the frame step: whether the world is frozen, the hazard that burns the
// fighters lying within its reach, and the scene (whether one runs, and its second value). The stage's hazard
// is the active heat floor, which installs its own answer alone (`SetFighterHazardService`) when it is placed;
// no stage or mission keeps a freeze object or a scene object of its own, so without installed services (a
// test installs its own) the world is never frozen and runs no scene.
struct FighterHazard {
    float position[4] = {};
    float radius = 0.0f;
};
struct FighterWorldServices {
    int32_t (*worldFrozen)() = nullptr;
    const FighterHazard* (*hazard)() = nullptr;
    int32_t (*sceneRunning)() = nullptr;
    int32_t (*sceneSecondValue)() = nullptr;
};
void SetFighterWorldServices(const FighterWorldServices& services);
// Installs the hazard's answer only, leaving the world's other answers as they are.
void SetFighterHazardService(const FighterHazard* (*hazard)());
int32_t IsFighterWorldFrozen();
const FighterHazard* GetFighterHazard();
int32_t IsBattleSceneRunning();
int32_t GetBattleSceneSecondValue();
int32_t FindHitObject(uint32_t id, HitObjectView* out);
void NotifyHitObjectStruck(uint32_t id, int32_t victimSlot);

// Battle-wide values that hits test: the global battle switch, the global mode word and the manager's
// battle record bits. No description says what sets the switch and the mode word or lays out the battle
// record, so they are plain values a caller (or a test) sets.
struct FighterBattleGlobals {
    int32_t battleSwitch = 0;
    int32_t modeWord = 0;
    uint32_t battleRecord = 0;
};
FighterBattleGlobals& GetFighterBattleGlobals();

// The counter-attack phases of grab kind 60 by the attacker's direction sector 0..3.
constexpr int32_t kCounterGrabKind = 60;
constexpr int32_t kCounterPhases[4] = {55, 56, 58, 57};

// Cue playback of the fighting states (cue id sheet << 16 | cue, sound category): through the fighter's sound
// path (fighter_sounds.h) unless a hook (a test's) is installed.
using FighterCueHook = void (*)(uint32_t cue, int32_t category);
void SetFighterCueHook(FighterCueHook hook);
void PlayFighterCue(uint32_t cue, int32_t category);
