// The fixed frames of the batting cage on the stages that have one: the batter's boxes, the pitcher, the
// target wall and the cheering spots, chosen by the current stage when the game object is built, and the
// places derived from them (where the batter stands, the strike zone, a cheering human's facing).
#pragma once

#include <cstdint>

#include "src/minigame/18BattingCenter/batting_vec.h"

// Rows X, Y, Z (the facing) and the position (w = 1).
struct MGBattingFrame {
    MGBattingVec x, y, z, position;
};

// A cheering spot as the stage data lays it out: 32 bytes, of which only the position is read.
struct MGBattingCheerSpot {
    uint8_t unused[16];
    float position[4];
};
static_assert(sizeof(MGBattingCheerSpot) == 32);

struct MGBattingBoothList {
    int32_t stage;
    uint32_t count;
    const MGBattingFrame* entries;
};

struct MGBattingCheerSpotList {
    int32_t stage;
    uint32_t count;
    const MGBattingCheerSpot* entries;
};

// The selections of the current stage (null where the stage has none).
struct MGBattingFrameSelection {
    const MGBattingFrame* pitcher = nullptr;
    const MGBattingBoothList* booths = nullptr;
    const MGBattingFrame* targetWall = nullptr;
    const MGBattingCheerSpotList* spots = nullptr;
};
inline MGBattingFrameSelection g_BattingFrames;

// A frame facing along (x, z) in the ground plane at a position.
MGBattingFrame MakeBattingFrame(float facingX, float facingZ, const MGBattingVec& position);

// Reads the current stage and stores its four selections; the game object's constructor calls it once.
void SelectBattingStageFrames();
void SelectBattingStageFramesOf(int32_t stage);

// Writes the cage's placement records of the batting globals from the selected frames: the batter's box is
// booth 0, the pitching machine the pitcher frame, the course targets' placement the target-wall frame, the
// cheering spot spot 0 facing between the batter and the machine. Records of a stage without frames are left
// as they are.
void PlaceBattingCage();

// The current stage's frames; null when it has none.
const MGBattingFrame* GetPitcherFrame();
const MGBattingFrame* GetTargetWallFrame();
// Booth i modulo the booth count; null when the stage has no booth.
const MGBattingFrame* GetBoothFrame(int32_t i);
// Booth i moved 0.8 along its X (where the batter stands); false when there is no booth.
bool GetBatterFrame(int32_t i, MGBattingFrame* out);
MGBattingVec GetBatterSpot();
// With a and b in 0..1, a point of the 0.2 x 0.2 square 0.8-1.0 high in front of the box.
MGBattingVec GetStrikeZonePoint(const MGBattingFrame& booth, float a, float b);
// Spot i modulo the spot count; null when the stage has no spot.
const MGBattingCheerSpot* GetCheerSpot(int32_t i);
uint32_t GetCheerSpotCount();
// At the spot, facing the bisector of the directions toward a and toward b.
MGBattingFrame MakeCheerSpotFrame(const MGBattingCheerSpot& spot, const MGBattingVec& a, const MGBattingVec& b);
