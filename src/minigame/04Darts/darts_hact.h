// The darts heat-action scenes: a thrower's start scene before the first turn and the reward scene after the
// top prize. A scene is asked for once by name at a place on the darts board; the sequence waits for it to
// start and to end, and gives up on one that never starts.
#pragma once

#include <cstdint>

#include "src/minigame/04Darts/darts_sequence.h"

namespace MGDarts {

class DartsManager;

constexpr int32_t kDartsHactRows = 11;
constexpr int32_t kHactRowHostessStart = 4;
constexpr int32_t kHactRowRewardDefault = 5;
// A scene that has not started after this many frames is given up.
constexpr int32_t kHactStartTimeout = 300;

struct DartsHactRow {
    const char* name;
    // A relative row stands at the board frame times its point, turned by the board angle.
    bool relative;
    float point[3];
    int32_t angle;
};
extern const DartsHactRow kDartsHactRowTable[kDartsHactRows];
// The label a developer list shows for a row.
extern const char* const kDartsHactRowLabels[kDartsHactRows];

// The start-scene row of a heat-action figure kind (a hostess figure for any kind but the protagonists').
int32_t HactRowOfFigure(int32_t kind);
// The reward-scene row for an opponent's heat-action row (5-9 own scenes, any other the default).
int32_t HactRewardRow(int32_t hactIndex);

class HactSequence : public Sequence {
public:
    // A row outside the table asks for nothing and finishes at its first update (reported).
    HactSequence(DartsManager* manager, int32_t row);
    void Update() override;
    void Draw3D() override {}
    void Draw2D() override {}
    int32_t IsFinished() override { return m_finished; }
    int32_t GetNextSequence() override { return kNextSelect; }
    int32_t GetPauseMode() override { return kPauseNoOpinion; }
    virtual int32_t IsStarted() { return m_started; }

    // Where and facing which way the scene of a row is asked for.
    static void Placement(const DartsManager* manager, int32_t row, float position[4], int32_t* angle);

    DartsManager* m_owner = nullptr;
    int32_t m_finished = 0;
    int32_t m_row = 0;
    int32_t m_started = 0;
    int32_t m_requested = 0;
    int32_t m_waited = 0;
};

}  // namespace MGDarts
