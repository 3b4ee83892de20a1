// What the fighting states read of the fighter's motion (current motion, frame, properties, parts, phases,
// the attack and shot records, the speed) and what they ask of it (play, layer, launch, speed). With a
// motion object the fighter fills it from its FighterMotion after every motion pass and hands the plays
// and speed changes on after the state step; without one (and in tests) the states' own writes stand.
#pragma once

#include <cstdint>

constexpr int32_t kMotionPropertyCount = 40;

struct FighterMotionView {
    int32_t motionId = 0;
    int32_t playCount = 0;
    int32_t layerMotion = 0;
    float frame = 0.0f;
    float startTime = 0.0f;
    float speed = 1.0f;
    uint8_t playing = 0;
    uint8_t finished = 0;              // reached its end bits
    uint32_t interruptFlags = 0;       // 0xC000: the interruptible part is reached
    uint32_t motionStatus = 0;         // the motion's status bits (0x40000: no running)
    uint64_t properties = 0;           // bit n: property n is on now
    uint64_t parts = 0;                // bit n: motion part n is in state 2
    uint8_t phases[kMotionPropertyCount] = {};  // the phase value of property n
    uint64_t levels[4] = {};           // levels[m] bit n: property n is on at level m or lower (m 0-3)
    uint32_t attackParts = 0;          // first word of the current attack record (0 without one)
    uint16_t attackWord = 0;           // attack word of the attack record (0 without one)
    uint8_t hasAttackRecord = 0;       // an attack record (property 5) is active
    uint8_t attackPower = 0;           // power byte of the attack record
    uint8_t chargeByte = 0;            // charge target byte of the attack record (tenths)
    uint8_t hasShotRecord = 0;         // a shot record (property 14) is active
    uint8_t shotHand = 0;              // its hand byte (1 hand 1 only, 2 hand 0 only)
    uint8_t shotStrength = 0;          // its strength selector (2 medium, 3 heavy)
    uint16_t shotWord = 0;             // its reaction word
    uint8_t shotPower = 0;             // its power
    uint8_t dealtDamage = 0;           // the current attack motion has dealt damage
    uint32_t damageAmount = 0;         // the amount of the motion's damage window (property 10)
    float launchVelocity[4] = {};
    uint8_t launched = 0;
    uint8_t applyNow = 0;              // the motion played last starts at once, without a blend
    float playStart = 0.0f;            // the time the motion played last starts from
    uint8_t frameSet = 0;              // a state moved the frame of the playing motion (handed on once)
    uint8_t randomStart = 0;           // the motion played last starts at a random time of its length

    bool HasProperty(int32_t n) const { return n >= 0 && n < 64 && ((properties >> n) & 1u) != 0; }
    bool IsPartOn(int32_t n) const { return n >= 0 && n < 64 && ((parts >> n) & 1u) != 0; }
    int32_t GetPhase(int32_t n) const { return n >= 0 && n < kMotionPropertyCount ? phases[n] : 0; }
    // Property n holds at level m or any lower one (levels above 3 count as 3).
    bool HasPropertyAtLevel(int32_t n, int32_t m) const {
        if (n < 0 || n >= 64 || m < 0) return false;
        return ((levels[m > 3 ? 3 : m] >> n) & 1u) != 0;
    }
    // Switches property n on with a window of that level (as a motion pass does; tests script with it).
    void SetPropertyOn(int32_t n, int32_t level = 0) {
        if (n < 0 || n >= 64) return;
        properties |= uint64_t(1) << n;
        for (int32_t m = level < 0 ? 0 : level; m < 4; ++m) levels[m] |= uint64_t(1) << n;
    }
    // Not playing, at its end bits, or motion part 4 on.
    bool IsDone() const { return playing == 0 || finished != 0 || IsPartOn(4); }
    bool IsInterruptible() const { return (interruptFlags & 0xC000u) != 0; }
    // Plays a motion from its start; the new motion's queries start empty.
    void Play(int32_t id) {
        motionId = id;
        frame = startTime;
        playStart = startTime;
        startTime = 0.0f;
        frameSet = 0;
        randomStart = 0;
        playing = 1;
        finished = 0;
        interruptFlags = 0;
        properties = 0;
        parts = 0;
        for (uint8_t& p : phases) p = 0;
        for (uint64_t& l : levels) l = 0;
        attackParts = 0;
        attackWord = 0;
        hasAttackRecord = 0;
        attackPower = 0;
        chargeByte = 0;
        hasShotRecord = 0;
        shotHand = 0;
        shotStrength = 0;
        shotWord = 0;
        shotPower = 0;
        dealtDamage = 0;
        applyNow = 0;
        ++playCount;
    }
    // Moves the playing motion to a frame (the motion takes it with the next requests).
    void SetFrame(float f) {
        frame = f;
        frameSet = 1;
    }
    void SetLaunchVelocity(const float* v) {
        for (int32_t i = 0; i < 4; ++i) launchVelocity[i] = v[i];
        launched = 1;
    }
};

// The moveset's motion for a moveset code (one of the stored ids picked with the shared generator), 0 when
// the moveset has none: the motion manager's action-set file answers (the moveset is its set, the code its
// key), unless a resolver is installed (tests script movesets with one).
using MovesetResolver = int32_t (*)(int32_t moveset, int32_t code);
void SetMovesetResolver(MovesetResolver resolver);
int32_t CollectMovesetMotion(int32_t moveset, int32_t code);
