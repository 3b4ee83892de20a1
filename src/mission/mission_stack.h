// The mission stack: the return point (where the player stood, on which stage, in which mission and
// scenario) kept when the game leaves the free world for a detour, so that the world can be rebuilt there.
// There is one stack; its current entry is program-wide state that the rest of the game reads by name.
#pragma once

#include <cstdint>

struct MissionStackEntry {
    float savedPosition[4];
    int32_t savedHeading;
    int32_t stageId;
    int32_t missionType;
    int32_t scenarioId;
    float savedCamera[4];
    int32_t savedCameraValid;
    int32_t secondScenarioId;
};

class CMissionStack {
public:
    // The scenario id that disables movie skipping.
    static constexpr uint32_t kNoSkipScenario = 0x2000009;
    static constexpr int16_t kCapacity = 16;

    explicit CMissionStack(int16_t capacity = kCapacity);
    virtual ~CMissionStack();
    CMissionStack(const CMissionStack&) = delete;
    CMissionStack& operator=(const CMissionStack&) = delete;

    // Copies the current entry onto the stack; false (nothing pushed) when the stack is full.
    bool Push();
    // The current entry takes the top entry (nothing on an empty stack).
    void Pop();
    // Discards the top entry, keeping the current entry (nothing on an empty stack).
    void Drop();
    // Clears every entry, gives the current entry its reset values and empties the stack.
    void Reset();
    int16_t Top() const { return m_top; }
    int16_t Capacity() const { return m_capacity; }
    const MissionStackEntry* Entry(int16_t n) const { return n >= 0 && n < m_capacity ? &m_entries[n] : nullptr; }

    // ---- the current entry
    static void GetSavedPosition(float* out) {
        for (int i = 0; i < 4; ++i) out[i] = s_savedPosition[i];
    }
    static void SetSavedPosition(const float* p) {
        for (int i = 0; i < 4; ++i) s_savedPosition[i] = p[i];
    }
    static uint16_t GetSavedHeading() { return s_savedHeading; }
    static void SetSavedHeading(int32_t h) { s_savedHeading = static_cast<uint16_t>(h); }
    static int32_t GetStageId() { return s_stageId; }
    static void SetStageId(int32_t id) { s_stageId = id; }
    static int32_t GetMissionType() { return s_missionType; }
    static void SetMissionType(int32_t type) { s_missionType = type; }
    static uint32_t GetScenarioId() { return s_scenarioId; }
    static void SetScenarioId(uint32_t id) { s_scenarioId = id; }
    static void GetSavedCamera(float* out) {
        for (int i = 0; i < 4; ++i) out[i] = s_savedCamera[i];
    }
    static void SetSavedCamera(const float* p) {
        for (int i = 0; i < 4; ++i) s_savedCamera[i] = p[i];
    }
    static int32_t GetSavedCameraValid() { return s_hasSavedCamera; }
    static void SetSavedCameraValid(int32_t v) { s_hasSavedCamera = static_cast<uint8_t>(v != 0); }
    static int32_t GetSecondScenarioId() { return s_secondScenarioId; }
    static void SetSecondScenarioId(int32_t id) { s_secondScenarioId = id; }
    static void SetSavedPlace(const float* position, int32_t heading, int32_t stage) {
        SetSavedPosition(position);
        SetSavedHeading(heading);
        SetStageId(stage);
    }
    static void SetSavedCameraPlace(const float* position) {
        SetSavedCameraValid(1);
        SetSavedCamera(position);
    }
    static MissionStackEntry CurrentEntry();
    static void SetCurrentEntry(const MissionStackEntry& e);

    // The adventure place value (which kind of place the free world stands in) that picks the eating sound.
    static int32_t GetPlaceValue() { return s_placeValue; }
    static void SetPlaceValue(int32_t value) { s_placeValue = value; }
    static inline int32_t s_placeValue = 0;
    static inline float s_savedPosition[4] = {0, 0, 0, 0};
    static inline uint16_t s_savedHeading = 0;
    static inline int32_t s_stageId = 0;
    static inline int32_t s_missionType = 0;
    static inline uint32_t s_scenarioId = 0;
    static inline float s_savedCamera[4] = {0, 0, 0, 0};
    static inline uint8_t s_hasSavedCamera = 0;
    static inline int32_t s_secondScenarioId = 0;

private:
    MissionStackEntry* m_entries = nullptr;
    int16_t m_top = -1;
    int16_t m_capacity = 0;
};

extern CMissionStack* g_missionStack;
