// The bowling game's shared small pieces: the throw styles of the computer opponents, the places where a
// bowler stands for each moment of a frame, and a few lane points, directions and random choices.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_shapes.h"

class CMtRandom;

namespace mng_bowling {

class CBowlingHuman;

// The game's random generator (the program-wide one once start-up made it).
CMtRandom& BowlingRandom();

// One complete throw for a standing-pin mask.
struct CThrowStyle {
    int32_t pinMask;
    int32_t position;
    int32_t direction;
    int32_t power;
    int32_t spin;
};

// A list of throw styles; the manager owns the records.
struct CThrowStyleList {
    static constexpr uint32_t kCapacity = 30;
    // False when the list is full; the record is then not taken.
    bool Append(CThrowStyle* style);
    CThrowStyle* records[kCapacity] = {};
    uint32_t count = 0;
};

struct CThrowStyleSet {
    CThrowStyleList firstBall;  // full rack, picked at random
    CThrowStyleList patterns;   // the first whose mask equals the standing pins
    CThrowStyleList pins;       // the first whose mask shares a pin with the standing pins
};

class CThrowStyleManager {
public:
    static constexpr int32_t kSets = 3;
    CThrowStyleManager();
    virtual ~CThrowStyleManager();
    CThrowStyleManager(const CThrowStyleManager&) = delete;
    CThrowStyleManager& operator=(const CThrowStyleManager&) = delete;

    // Set 0-2, or null.
    const CThrowStyleSet* GetSet(int32_t set) const { return set >= 0 && set < kSets ? &sets[set] : nullptr; }

    CThrowStyleSet sets[kSets];
};

struct CStancePlace {
    Float4 position;
    int32_t heading;  // 16-bit angle, 0x4000 faces the pins
};

// Kind 0 the stance on the approach, 1 turned back at the foul line, 2 the bench (by character), 3 the
// result place (by player index).
CStancePlace GetStancePlace(int32_t kind, int32_t character, int32_t playerIndex);
CStancePlace GetStancePlace(int32_t kind, const CBowlingHuman& bowler);

bool IsHostess(const CBowlingHuman& bowler);
bool IsProtagonist(int32_t character);
// The unit vector of a direction value in -1..1, at most 640 angle units either way.
Float4 LaneDirection(float x);
// The point moved across to the lane position of a step.
Float4 LanePoint(Float4 point, int32_t step);
Float4 FollowPointOnLine(Float4 from, Float4 toward, Float4 target, float back, float rise);
Float4 FollowPointAlong(Float4 from, Float4 direction, Float4 target, float back, float rise);
int32_t CountPins(uint32_t mask);
int32_t PickOneOfTwo(int32_t a, int32_t b);
// Swaps two different entries `swaps` times, both positions drawn again while they are the same; nothing
// (and no draw) for fewer than two values. The first form draws from the game's generator.
void ShuffleInts(int32_t* values, int32_t count, int32_t swaps);
void ShuffleInts(int32_t* values, int32_t count, int32_t swaps, CMtRandom& random);

}  // namespace mng_bowling
