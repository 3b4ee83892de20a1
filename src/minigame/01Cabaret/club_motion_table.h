// The club visit's motion table: the 156 scene motions by index, each with the id under which the motion
// property data knows it and its eye and head looks, and the rules that turn a scene's motion into the one
// an actor plays (a started motion continues into its loop, the hostess keeps her sofa posture).
#pragma once

#include <cstdint>

#include "src/minigame/01Cabaret/cabaret_param.h"

struct CabaretMotionEntry {
    char name[32] = {};
    uint16_t id = 0;
    int8_t eye[2] = {};   // yaw, pitch in degrees
    int8_t head[2] = {};  // yaw, pitch in degrees
};

// Manager flag: the hostess sits in her B posture.
constexpr uint32_t kCabaretPostureB = 0x8;
constexpr int32_t kCabaretGazeScene = 18;

// The name of a scene motion by index (nullptr outside 0-155).
const char* CabaretMotionName(int32_t index);

class CabaretMotionTable {
public:
    // Resolves the ids that the table does not fix by name; an id the resolver does not know (0) becomes
    // 0x8000 + the index, which no motion of the property data carries, so unknown motions never match.
    using IdResolver = int32_t (*)(const char* name);
    void Build(IdResolver resolve);
    void Free();
    bool IsBuilt() const { return entries_ != nullptr; }

    const CabaretMotionEntry* Entry(int32_t index) const;
    // The index of the entry with exactly this name in [first, last], -1 when absent.
    int32_t FindName(const char* name, int32_t first = 0, int32_t last = kCabaretMotions - 1) const;
    // The index of the first entry in [first, last] with this id, -1 when none.
    int32_t FindId(int32_t id, int32_t first = 0, int32_t last = kCabaretMotions - 1) const;
    int32_t Id(int32_t index) const { const CabaretMotionEntry* e = Entry(index); return e != nullptr ? e->id : -1; }

    // The motion name an actor plays for a scene's motion name (see the club's motion rules):
    // actorMotionId is the actor's current motion id; flags is the manager's flag word (posture bit 0x8).
    const char* Resolve(int32_t actorMotionId, const char* name, bool isHostess, int32_t scene, int32_t club,
                        uint32_t& flags) const;
    // The motion id an actor must be playing to count as settled in the scene's motion index.
    int32_t ExpectedId(int32_t motionIndex, bool isHostess, int32_t scene, int32_t club, uint32_t flags) const;

private:
    CabaretMotionEntry* entries_ = nullptr;
};

// The start-to-loop pairs and the hostess's A/B posture pairs, by motion index.
extern const int16_t kCabaretStartLoopPairs[15][2];
extern const int16_t kCabaretPosturePairs[10][2];

// The settle test of a scene's actors: each actor's counter counts the frames in its expected motion up to
// the limit (10, 15 in the gaze scene); every actor past it settles the scene, which resets the counters.
bool CabaretSettleActors(uint8_t* counters, const int32_t* currentIds, const int32_t* expectedIds, int32_t count,
                         int32_t limit);
inline int32_t CabaretSettleLimit(int32_t scene) { return scene == kCabaretGazeScene ? 15 : 10; }
