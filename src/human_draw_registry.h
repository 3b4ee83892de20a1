// The human draw registry: a slot number 1-255 for every person's draw, and per frame the list of slots
// drawn near enough for the screen-average sampling that the human shaders read. Slot 0 is never handed
// out: a full registry answers it and it is never sampled or freed.
#pragma once

#include <cstdint>

class CHumanDraw;

class HumanDrawRegistry {
public:
    static constexpr uint32_t kSlots = 256;
    static constexpr int32_t kNoTarget = 43;

    // The one registry of the game: created at start-up, destroyed at teardown.
    static HumanDrawRegistry* Create();
    static void Destroy();
    static HumanDrawRegistry* Get();

    void Init();
    // A free slot for the draw, or 0 when none is free.
    uint32_t Acquire(CHumanDraw* draw);
    // Gives a slot back; slot 0, slots above 255 and slots already free are refused (false).
    bool Release(uint32_t slot);
    void BeginFrame();
    void AddVisible(uint32_t slot);
    void QueueNew(uint32_t slot);
    void RequestReset() { resetRequest = 1; }
    // Swaps the average targets and decides the blend factor of this frame; true when a sampling pass runs
    // (enabled with visible slots).
    bool PrepareSampling(float* blendFactor);
    CHumanDraw* DrawOf(uint32_t slot) const { return slot < kSlots ? draws[slot] : nullptr; }
    // Whether sampling may run: the city district by day or evening, a mission with attribute bit 31 or 30,
    // and no heat action.
    static bool SamplingAllowed(int32_t stage, int32_t timeOfDay, bool missionBit31or30, bool heatAction);
    // The draw's screen rectangle (x0, y0, x1, y1 in 0..1) from the corners of its eleven body boxes (scaled by
    // its height row) through its bones, its world and the view-projection; -1 in every component when no box
    // is in front of the camera.
    static void GetScreenBounds(const CHumanDraw* draw, const float viewProjection[16], float out[4]);
    // The running screen average of the people drawn this frame (scene pass 10): each visible slot's screen
    // rectangle is downsampled into its 8 x 8 cell of target 20, blurred into target 23 and blended into the
    // current average target; people new this frame take their own value at once.
    void Sample();
    // The human renderer's scene-pass step: in pass 10 the sampling, then the current average bound to texture
    // slot 11 for the human shaders.
    void OnScenePass(int32_t pass);

    uint8_t initialised = 0;
    uint32_t writePos = 0, readPos = 1, freeCount = 255, capacity = 255;
    uint8_t freeRing[kSlots] = {};
    CHumanDraw* draws[kSlots] = {};
    uint8_t visible[kSlots] = {};
    uint32_t visibleCount = 0;
    uint8_t newSlots[kSlots] = {};
    uint32_t newCount = 0;
    uint8_t enabled = 0;
    uint8_t resetRequest = 0;
    int32_t currentTarget = kNoTarget, previousTarget = kNoTarget;

private:
    bool inUse[kSlots] = {};
};

// Raised when the lighting of every human draw has to be built again (a cut-scene that lit its characters
// on its own has ended); the human draw code has no list that takes it down yet, so the flag only records
// the request.
inline int32_t g_HumanDrawRebuildFlag = 0;
inline void FlagHumanDrawRebuild() { g_HumanDrawRebuildFlag = 1; }
