// Developer sequences reached only from the selection list: replay the heat-action scenes and the award
// movies one by one. Up and down move through a wrapping list; confirm plays, cancel goes back.
#pragma once

#include <cstdint>

#include "src/minigame/04Darts/darts_sequence.h"

namespace MGDarts {

class DartsManager;
class HactSequence;

constexpr uint32_t kDevPadUp = 0x1000;
constexpr uint32_t kDevPadDown = 0x2000;
constexpr uint32_t kDevPadSwitch = 0x4000 | 0x8000;

class HactTestSequence : public Sequence {
public:
    explicit HactTestSequence(DartsManager* owner) : m_owner(owner) {}
    ~HactTestSequence() override;
    void Update() override;
    void Draw3D() override {}
    int32_t IsFinished() override { return m_finished; }
    int32_t GetNextSequence() override { return kNextSelect; }
    int32_t GetPauseMode() override { return kPauseNoOpinion; }

    DartsManager* m_owner;
    int32_t m_finished = 0;
    HactSequence* m_hact = nullptr;
    int32_t m_cursor = 0;
};

class MovieTestSequence : public Sequence {
public:
    explicit MovieTestSequence(DartsManager* owner);
    void Update() override;
    void Draw3D() override {}
    int32_t IsFinished() override { return m_finished; }
    int32_t GetNextSequence() override { return kNextSelect; }
    int32_t GetPauseMode() override { return kPauseNoOpinion; }

    DartsManager* m_owner;
    int32_t m_finished = 0;
    uint8_t m_cursor = 0;
    int32_t m_frameMode = 0;
};

}  // namespace MGDarts
