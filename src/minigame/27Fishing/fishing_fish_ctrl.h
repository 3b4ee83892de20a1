// The fish of the fishing spot: where each fish of the table waits along the 151 one-metre distance slots,
// which fish comes to the lure and when it bites, and how the hooked fish swims during the fight. It also
// keeps the fight rows of the hooked fish's class, which the rod and the line read every frame.
#pragma once

#include <cstdint>

#include "src/minigame/27Fishing/fishing_tables.h"

class CFishingTackle;

constexpr int32_t kFishingSlotCount = 151;
constexpr int32_t kFishingEntryLimit = 18;
constexpr uint32_t kFishingBiteDeadline = 1140;

enum : int32_t {
    kFishingBiteNone = 0,
    kFishingBiteWaiting = 1,
    kFishingBiteNibble = 2,
    kFishingBiteBiting = 3,
    kFishingBiteEscaped = 4,
    kFishingBiteNothing = 5,
    kFishingBiteStruck = 6,
};

struct FishingFishEntry {
    int32_t id = 0;
    int32_t size = 0;
    int32_t slot = 0;
    int32_t biteHalf = 0;
    float weight = 0.0f;
    int32_t fishClass = 0;
    uint32_t behaviourCount = 0;
    int32_t behaviours[4][2] = {};  // (behaviour type, swim pattern)
    uint32_t swimRows[4][4] = {};
    // Kept for the size draw of every cast.
    uint32_t sizeMin = 0, sizeMax = 0;
    uint32_t timeBand = 3;
};

// The stage the fishing game runs on decides the axes: on stage kind 34 the water lies towards −x from
// the pier edge at x = −21.065, elsewhere towards +z from z = 67.137.
struct FishingStageAxes {
    bool fishingStage;
    int distanceAxis;  // 0 x, 2 z
    int lateralAxis;
    float edge;
    float outward;     // sign of the water side along the distance axis
    float anglerLateral;
};
FishingStageAxes FishingAxesOfStage(int32_t stageKind);
// The axes of the running game's stage (the pier's without a game).
FishingStageAxes FishingCurrentAxes();
// The lure's distance from the pier edge along the distance axis (positive over the water).
float FishingLureDistance(const float position[4]);
// 1.0 when the action framework's frame-step flag is set, else 0.5.
float FishingHalfStep();

class CFishingFishCtrl {
public:
    CFishingFishCtrl();

    void Bind();
    void Setup(const CFishingFishFile* fish);
    void Reset(const CFishingFishFile* fish);
    void ChooseBiter(uint32_t distance, uint32_t low, uint32_t high, const int32_t baitFlags[18]);
    void UpdateBite(uint32_t& counter);
    // Moves the lure as the hooked fish swims (the line's end node).
    void UpdateHookedFish();
    bool IsBigFish() const;
    void ResetReelRow();

    // Row n of the fish table it was set up with; null until the table has arrived.
    const FishingFishRow* GetFishRow(uint32_t n) const { return table != nullptr ? table->Row(n) : nullptr; }
    // The size of the chosen fish (0 without one).
    int32_t CatchSize() const;

    const CFishingFishFile* table = nullptr;
    CFishingTackle* tackle = nullptr;
    FishingFishEntry entries[kFishingEntryLimit];
    uint32_t entryCount = 0;
    int32_t slots[kFishingSlotCount];
    uint32_t swimTimer = 0;
    int32_t lureLanded = 0;
    int32_t chosen = -1;
    int32_t hooked = 0;
    int32_t biteState = kFishingBiteNone;
    int32_t swimState = 0;
    int32_t swimSide = 0;
    int32_t swimPattern = 0;
    float approachAngle = 0.0f;
    float lateralBoundA = -1.23f;
    float lateralBoundB = 102.204f;
    float savedPos[4] = {};
    float lateralSpeed = 0.0f;
    float turnLow = 0.0f;
    float turnHigh = 0.0f;
    float relPos = 0.0f;
    float reelRow[8] = {};
    float tensionRow[8] = {};
    float swimPatternRow[8] = {};
    float heavyRow[5] = {};
    int32_t fishClass = 0;
    int32_t timeBand = 2;
    uint32_t biteStart = kFishingBiteDeadline;
    uint32_t biteEnd = kFishingBiteDeadline;
    uint32_t roll = 0;
    int32_t bitFlag = 0;
    // The character index the manager writes (0-3).
    int32_t protagonist = 0;
    int32_t dash = 0;

private:
    void LoadDefaultRows();
    void LoadClassRows(int32_t cls);
    void LoadSwimPatternRow(int32_t pattern);
    void Place(int32_t entry);
    float* LurePosition();
};
