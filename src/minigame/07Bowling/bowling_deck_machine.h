// The pin-deck machine of a lane: the rake that drops in front of the pins, sweeps the fallen ones into
// the pit and rises again, and the setter that lifts the standing pins and sets them back or lowers a
// fresh rack. Both move only by scripts of marks: a deck mode queues a fixed run of move, flag and wait
// requests, and the per-frame update runs them one after the other.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_marks.h"
#include "src/minigame/07Bowling/bowling_object.h"

namespace mng_bowling {

class CBowlingPin;
class CBowlingPinSet;

// The machine's scripted steps, chosen by the index of a request.
struct CMovePreset {
    CObject* mover = nullptr;
    float tolerance = 1.0f;
    Float4 target;
    int32_t frames = 1;
};
struct CFlagPreset {
    int32_t* target = nullptr;
    int32_t value = 0;
};
struct CWaitPreset {
    int32_t frames = 0;
};

// What the rake and the setter share: the marks, the request queue and the running of requests.
template <int32_t Moves, int32_t Flags, int32_t Waits>
struct CDeckScript {
    CMark* currentMark = nullptr;
    CRequestMarkQueue requests;
    CMoveMark moveMark;
    CSwitchFlgMarck flagMark;
    CWaitMark waitMark;
    CMovePreset moves[Moves];
    CFlagPreset flags[Flags];
    CWaitPreset waits[Waits];

    void Queue(const int32_t (*steps)[2], int32_t count) {
        for (int32_t i = 0; i < count; ++i) requests.Request(steps[i][0], steps[i][1]);
    }
    // Pops the next request and begins its mark; false when the queue is empty. A preset index beyond the
    // tables starts no mark (currentMark stays null).
    bool StartNext(bool moveInSeconds) {
        CRequestMarkQueue::CParam* p = requests.Pop();
        if (p == nullptr) return false;
        currentMark = nullptr;
        const int32_t i = p->index;
        if (p->kind == CRequestMarkQueue::kMove && i >= 0 && i < Moves) {
            const CMovePreset& m = moves[i];
            moveMark.Setup(m.tolerance, m.frames, m.target, m.mover);
            currentMark = &moveMark;
        } else if (p->kind == CRequestMarkQueue::kSwitch && i >= 0 && i < Flags) {
            flagMark.Setup(flags[i].target, flags[i].value);
            currentMark = &flagMark;
        } else if (p->kind == CRequestMarkQueue::kWait && i >= 0 && i < Waits) {
            waitMark.Setup(waits[i].frames);
            currentMark = &waitMark;
        }
        if (currentMark != nullptr) {
            currentMark->Begin();
            // The rake integrates in seconds while the mark sets a displacement per frame.
            if (moveInSeconds && currentMark == &moveMark && moveMark.mover != nullptr)
                moveMark.mover->SetVelocity(moveMark.mover->GetVelocity() * 60.0f);
        }
        p->Reset();
        return true;
    }
};

class CBowlingRake : public CGeometryObject {
public:
    static constexpr int32_t kModelId = 100;
    CBowlingRake();

    // Contacts push only the pins: the rake is driven by its own motion.
    void ApplyImpulse(Float4, Float4) override {}
    float GetImpulseDenominator(Float4, Float4) override { return 1.0f; }
    void ClearSavedState() override {}
    void SaveState() override {}
    void RestoreState() override {}
    void Deactivate() override;
    void Integrate(float dt) override;

    void BuildPresets(Float4 rest);
    void SetDeckMode(int32_t mode);
    int32_t IsBusy() const { return deckMode != 0 ? 1 : 0; }
    void Update();
    void Finish();
    void CancelIfBusy() {
        if (deckMode != 0) Deactivate();
    }

    int32_t deckMode = 0;
    Float4 home;
    CCollision::CQuad board;
    Float4 localCorners[4];
    CDeckScript<6, 3, 5> script;
};

class CBowlingSetter : public CGeometryObject {
public:
    static constexpr int32_t kModelId = 101;
    CBowlingSetter();

    void Deactivate() override;
    void Integrate(float dt) override;
    // The spots follow the setter at once, so that a move's final snap carries the held pins with it.
    void SetPosition(Float4 p) override;

    void BuildPresets(Float4 rest);
    void SetDeckMode(int32_t mode, uint32_t mask);
    int32_t IsBusy() const { return deckMode != 0 ? 1 : 0; }
    void Update();
    void Finish();
    void CancelIfBusy() {
        if (deckMode != 0) Deactivate();
    }
    // Spot of pin i relative to the setter (the head pin first); zero outside 0-9.
    static Float4 LocalPinSpot(int32_t pin);

    int32_t deckMode = 0;
    int32_t holding = 0;
    int32_t placing = 0;
    uint32_t pinMask = 1023;
    Float4 home;
    Float4 spots[10];
    Float4 localSpots[10];
    shtl::List<CBowlingPin, 10> carried;
    CBowlingPinSet* pinSet = nullptr;
    CDeckScript<5, 5, 4> script;
    float integratedFrames = 0.0f;  // frames integrated since construction

private:
    void PlaceAndHold();
};

// Puts lane 7's machines at their rest places for a lane at `laneOrigin` and gives the setter the lane's
// pins.
void PlaceDeckMachines(CBowlingRake& rake, CBowlingSetter& setter, CBowlingPinSet* pins, Float4 laneOrigin);

}  // namespace mng_bowling
