// What the fighting states read of the fighter's motion (current motion, frame, properties, parts, phases,
// the attack record) and what they ask of it (play, layer, launch). Minimal for now: a plain record that
// the states write and tests script; wiring the fighter to its FighterMotion replaces the body, not the
// callers.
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
    uint64_t properties = 0;           // bit n: property n is on now
    uint64_t parts = 0;                // bit n: motion part n is in state 2
    uint8_t phases[kMotionPropertyCount] = {};  // the phase value of property n
    uint32_t attackParts = 0;          // first word of the current attack record (0 without one)
    uint8_t attackPower = 0;           // power byte of the attack record
    uint8_t dealtDamage = 0;           // the current attack motion has dealt damage
    float launchVelocity[4] = {};
    uint8_t launched = 0;

    bool HasProperty(int32_t n) const { return n >= 0 && n < 64 && ((properties >> n) & 1u) != 0; }
    bool IsPartOn(int32_t n) const { return n >= 0 && n < 64 && ((parts >> n) & 1u) != 0; }
    int32_t GetPhase(int32_t n) const { return n >= 0 && n < kMotionPropertyCount ? phases[n] : 0; }
    // Not playing, at its end bits, or motion part 4 on.
    bool IsDone() const { return playing == 0 || finished != 0 || IsPartOn(4); }
    bool IsInterruptible() const { return (interruptFlags & 0xC000u) != 0; }
    // Plays a motion from its start; the new motion's queries start empty.
    void Play(int32_t id) {
        motionId = id;
        frame = startTime;
        startTime = 0.0f;
        playing = 1;
        finished = 0;
        interruptFlags = 0;
        properties = 0;
        parts = 0;
        for (uint8_t& p : phases) p = 0;
        attackParts = 0;
        attackPower = 0;
        dealtDamage = 0;
        ++playCount;
    }
    void SetLaunchVelocity(const float* v) {
        for (int32_t i = 0; i < 4; ++i) launchVelocity[i] = v[i];
        launched = 1;
    }
};

// The moveset's motion for a moveset code (one of the stored ids picked with the shared generator), 0 when
// the moveset has none. Minimal for now: answered by a resolver that the motion-set loader (or a test)
// installs; without one every code is missing.
using MovesetResolver = int32_t (*)(int32_t moveset, int32_t code);
void SetMovesetResolver(MovesetResolver resolver);
int32_t CollectMovesetMotion(int32_t moveset, int32_t code);
