// The district's traffic signals: one car signal and one pedestrian signal that hand the right of way to
// each other on one shared cycle (frames at 60 a second). The signal stage parts read their colours; the
// pedestrians' walking chips read PedestrianSignalColour.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kSignalManagerActionId = 169;

// Colours, the same values for both signals.
constexpr int32_t kSignalGo = 0;
constexpr int32_t kSignalCaution = 1;
constexpr int32_t kSignalStop = 2;
constexpr int32_t kSignalClearing = 3;  // stop while the other signal clears (the first 180 frames)

constexpr uint32_t kSignalIdleCounter = 65554;
// The story scene that holds the cycle.
constexpr const char* kSignalSceneName = "C21_0010";

class CSignalBase {
public:
    virtual ~CSignalBase() = default;
    virtual void Update() {}
    // Restarts the signal's cycle: stop while the partner clears.
    void Restart() {
        colour = kSignalClearing;
        counter = 0;
    }

    int32_t colour = kSignalStop;
    uint32_t counter = kSignalIdleCounter;
    CSignalBase* partner = nullptr;
    float vectors[2][4] = {};  // kept for the signal stage parts
    float range = 10.0f;
};

class CSignalCar final : public CSignalBase {
public:
    CSignalCar() { vectors[1][0] = 2.0f; }
    void Update() override;
};

class CSignalHuman final : public CSignalBase {
public:
    void Update() override;
    uint32_t chimeCue = 0xFFFFFFFFu;  // sound handle stopped by the pedestrian cycle
    int32_t chimeOn = 0;
};

// The colour the pedestrians' walking chips read; 0 when no signal manager exists.
inline int32_t PedestrianSignalColour = 0;

// True while the story scene that holds the signals runs (mission attribute bit 29 and the current
// scenario's parameter-12 text is kSignalSceneName).
bool IsSignalScene();

class CActionSignalManager final : public CActionBase {
public:
    CActionSignalManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionSignalManager() override;

    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override {}

    CSignalCar* GetCarSignal() const { return m_car; }
    CSignalHuman* GetPedestrianSignal() const { return m_pedestrian; }
    // Called every frame by the road-traffic stage part while the camera is in its road region: the cars
    // keep going and the pedestrians never walk.
    void KeepCarsGoing();

private:
    CSignalCar* m_car = nullptr;
    CSignalHuman* m_pedestrian = nullptr;
};
