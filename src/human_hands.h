// The hands of a human: what every human (passer-by, fighter, minigame person) holds, and how objects come
// into and leave its hands. The operations are members of Human (src/human.h); this header holds their
// constants and the motion query the cue playback reads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Motion {
class HumanMotion;
}

// Hand bones of the human skeleton: hand 0, hand 1.
constexpr int32_t kHumanHandBones[2] = {45, 68};

// Held objects spawned by a human carry this object flag.
constexpr uint32_t kHumanHeldObjectFlag = 0x8000;
// The one prop kind that stays visible when a human spawns it into its hand.
constexpr const char* kHumanVisibleHeldKind = "ACYAM5300";
// The prop kind that counts as a large prop (state flags B 0x400000).
constexpr int32_t kHumanLargePropKind = 12;
constexpr uint32_t kHumanLargePropFlag = 0x400000;
// State flags A bits 28, 27, 26 and 25 keep the crowd props 0-3 from being spawned.
constexpr uint32_t kHumanPropSlotFlag[4] = {1u << 28, 1u << 27, 1u << 26, 1u << 25};
// The hands the crowd props 0-3 go into.
constexpr int32_t kHumanPropSlotHand[4] = {3, 0, 1, 3};
// Byte offset of the first of the four crowd prop names (self-relative offsets, 0 none) in a placement payload.
constexpr size_t kHumanPropNameField = 60;

// The sound cue the motion's current motion carries: true with the cue, false when it carries none. The
// motion system installs it; without it no motion carries a cue.
using HumanMotionCueQuery = bool (*)(Motion::HumanMotion* motion, uint32_t* cue);
inline HumanMotionCueQuery g_HumanMotionCueQuery = nullptr;

// The world matrix of a bone of a human's motion (row-major, translation in the last row): the bone's model
// matrix times the motion's world matrix. False without the motion, its matrices or the bone.
bool HumanBoneWorldMatrix(Motion::HumanMotion* motion, int32_t bone, float out[4][4]);

// The motion's bone matrices and world matrix fetched once, for a caller that asks for several bones of one
// pose (each fetch waits for the motion's matrix job, and the world matrix is rebuilt when stale and copied).
// The world matrix is fetched with the first bone the skeleton has, as HumanBoneWorldMatrix fetches it.
class HumanBoneFrame {
public:
    // False without the motion or its bone matrices; then every bone is refused.
    bool Fetch(Motion::HumanMotion* motion);
    // As HumanBoneWorldMatrix, from the fetched matrices.
    bool BoneWorldMatrix(int32_t bone, float out[4][4]);

private:
    Motion::HumanMotion* motion_ = nullptr;
    const float (*bones_)[16] = nullptr;
    uint32_t count_ = 0;
    bool worldFetched_ = false;
    float world_[16] = {};
};

// The random props: five for body kinds 13 and 41, four for every other body.
constexpr const char* kHumanRandomPropsFive[5] = {"ACYAM0300", "ACYAM0301", "ACYAM0305", "ACYAM0307", "ACYAM0302"};
constexpr const char* kHumanRandomPropsFour[4] = {"ACYAM0303", "ACYAM0304", "ACYAM0306", "ACYAM0302"};
// Render-record flag of an object left out of a draw, and the alpha below which it is left out.
constexpr uint32_t kHeldObjectSkipDraw = 8;
constexpr float kHeldObjectSkipAlpha = 1.0f / 32.0f;
