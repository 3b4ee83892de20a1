// The small records a fighter keeps or hands out: its snapshot, a strike segment, the wall contact and body
// motion it reads back from its motion, the sweep interface of special action 14, the AI's view of its
// motion, the last chase request and the pending effect a heat action leaves. Fighter names each one as a
// member type (Fighter::Snapshot, Fighter::BodyMotion, ...).
#pragma once

#include <cstdint>

// The snapshot that heat actions and cameras read.
struct FighterSnapshot {
    float matrix[4][4];
    float position[4];
    int32_t heading;
    int32_t role;
    int32_t guardByte;
    uint8_t lastAttackerSlot;
    uint8_t slot;
    uint8_t pad[2];
    int32_t hp;
    int32_t maxHp;
    uint32_t flags;
};

// A strike's sweep: a body point or a weapon segment from its place last frame to this frame's.
struct FighterStrikeSegment {
    float start[4];  // last frame
    float end[4];    // this frame
    float radius;
};

// The wall the motion's body ran into this frame (hit, normal, surface kind), taken from the motion
// collision after the motion pass.
struct FighterWallContact {
    uint8_t hit = 0;
    float normal[3] = {};
    int32_t surface = 0;
};

// The motion of the fighter as the movement states read it: PlayBodyMotion records the code, the
// fighter's motion plays it and ReadMotionBack brings back the frame, the parts and the end bit (a
// fighter without a motion keeps what a test wrote).
struct FighterBodyMotion {
    int32_t code = 0;
    int32_t plays = 0;
    float frame = 0.0f;
    uint8_t done = 0;
    uint8_t part[32] = {};
    uint32_t properties = 0;
    uint32_t recordValue = 0;  // the value of the running motion record (prop hand, prop choice)
    uint32_t part0Value = 0;   // the value of the part-0 window (the cue it sounds)
    float length = 0.0f;       // the motion's length in frames (0: not known)
    // The throw record of the throw window (property 7): pitch and yaw in degrees (signed bytes), speed in
    // hundredths, hand (1 hand 1, 2 hand 0, else either). Read from the motion each frame when there is
    // one; without a motion the states (or a test) write it.
    float attackStart = -1.0f;  // the frame the attack window (property 5) starts, -1 without one
    struct ThrowRecord {
        int8_t pitch = 0;
        int8_t yaw = 0;
        uint8_t speed = 0;
        uint8_t hand = 0;
    } throwRecord;
};

// The enemy control's sweep of special action 14.
struct FighterSweepControl {
    virtual ~FighterSweepControl() = default;
    virtual void StartSweep(int32_t counter) = 0;
    virtual int32_t SweepStep() = 0;
};

// The motion facts the enemy AI reads of a fighter (its own and its target's).
struct FighterAiMotionView {
    int32_t motionId = 0;          // current motion id
    uint8_t comboWindowOpen = 0;   // motion attribute 3 is set (the combo window is open)
    uint8_t ended = 0;             // the current motion has ended
    uint8_t attribute17 = 0;       // motion attribute 17
    uint8_t stancePhase = 0;       // phase of the stance state
    uint8_t grabPhase = 0;         // phase of a running grab
    uint8_t part11State2 = 0;      // part 11 of the motion is in part state 2
    int32_t window5End = 1000;     // end of window 5 of the current motion
    int32_t window34End = 1000;    // the earlier end of windows 3 and 4 of the current motion
    float keptTime = 0.0f;         // the fighter's cancel frame, read back with the motion time
    float motionTime = 0.0f;       // current time of the motion
    float speedFactor = 1.0f;      // the human motion's speed factor
};

// Where the chase steps hand requests to the state code (special actions, states with a flag, scripted
// motions); the last one is kept for the chase HUD prompts and for tests.
struct FighterChaseRequest {
    int32_t kind = 0;  // 0 none, 1 special action, 2 state, 3 scripted motion, 5 heat action
    int32_t id = 0;
    uint32_t arg = 0;
    uint32_t arg2 = 0;
};

// The pending-effect triple (kind word, id, value) a heat action leaves for the fighter's next step.
struct FighterPendingEffect {
    uint32_t kindWord = 0;
    uint16_t id = 0;
    uint16_t value = 0;
};
