// Developer sequences reached only from the selection list: replay the heat-action scenes, the thrower
// motions and the award movies one by one. Up and down move through a wrapping list; confirm plays, cancel
// goes back.
#pragma once

#include <cstdint>

#include "src/minigame/04Darts/darts_sequence.h"

namespace MGDarts {

class DartsManager;
class DartsFigure;
class HactSequence;

constexpr uint32_t kDevPadUp = 0x1000;
constexpr uint32_t kDevPadDown = 0x2000;
constexpr uint32_t kDevPadSwitch = 0x4000 | 0x8000;
// The developer texts: the cursor row in white, the others (and the figure not chosen) in grey.
constexpr uint32_t kDevTextWhite = 0xFFFFFFFFu;
constexpr uint32_t kDevTextGrey = 0xFF808080u;
// The lists drawn with the debug font: the selection list and the heat-action rows.
constexpr int32_t kDebugListX = 100;
constexpr int32_t kDebugListY = 100;
constexpr int32_t kDebugListCursorX = 70;
constexpr int32_t kHactTestRowStep = 30;
constexpr int32_t kSelectRowStep = 20;
constexpr int32_t kSelectTextSize = 18;
// The motion and movie lists, drawn with the engine's debug text.
constexpr float kDevListX = 200.0f;
constexpr float kDevListY = 64.0f;
constexpr float kDevListStep = 16.0f;
constexpr float kDevChoiceX = 20.0f;
// The second choice of a row: after a bracketed first choice, or bracketed itself after a plain one.
constexpr float kDevSecondChoiceX = 104.0f;
constexpr float kDevSecondChosenX = 92.0f;
constexpr float kDevMovieTitleY = 32.0f;
// Where the motion test's figures stand in the board frame.
constexpr float kMotionTestFigurePoint[3] = {0.0f, -1.73f, 2.61f};
// The two figures of the motion test: a protagonist thrower and a hostess thrower.
constexpr int32_t kMotionTestFigureKinds[2] = {0, 4};

// Rows of labels with the debug font at x 100 from y 100, `step` apart, and the "＊" cursor at x 70 on the
// cursor row; `size` above 0 draws them at that text size (the font's size is put back).
void DrawDebugFontList(const char* const* labels, int32_t count, int32_t cursor, int32_t step, int32_t size = 0);

class HactTestSequence : public Sequence {
public:
    explicit HactTestSequence(DartsManager* owner) : m_owner(owner) {}
    ~HactTestSequence() override;
    void Update() override;
    void Draw3D() override {}
    // The rows and the cursor while no scene runs.
    void Draw2D() override;
    int32_t IsFinished() override { return m_finished; }
    int32_t GetNextSequence() override { return kNextSelect; }
    int32_t GetPauseMode() override { return kPauseNoOpinion; }

    DartsManager* m_owner;
    int32_t m_finished = 0;
    HactSequence* m_hact = nullptr;
    int32_t m_cursor = 0;
};

// Both throwers stand at the board; the switch buttons swap which one is shown and takes the motions.
class MotionTestSequence : public Sequence {
public:
    explicit MotionTestSequence(DartsManager* owner);
    ~MotionTestSequence() override;
    void Update() override;
    void Draw3D() override {}
    // The motion names, which figure is current, and where it stands.
    void Draw2D() override;
    int32_t IsFinished() override { return m_finished; }
    int32_t GetNextSequence() override { return kNextSelect; }
    int32_t GetPauseMode() override { return kPauseNoOpinion; }

    DartsManager* m_owner;
    int32_t m_finished = 0;
    uint8_t m_cursor = 0;
    int32_t m_figureIndex = 0;
    DartsFigure* m_figures[2] = {};
};

class MovieTestSequence : public Sequence {
public:
    explicit MovieTestSequence(DartsManager* owner);
    void Update() override;
    void Draw3D() override {}
    // The movie labels and, on the cursor row, the two play modes with the active one in angle brackets.
    void Draw2D() override;
    int32_t IsFinished() override { return m_finished; }
    int32_t GetNextSequence() override { return kNextSelect; }
    int32_t GetPauseMode() override { return kPauseNoOpinion; }

    DartsManager* m_owner;
    int32_t m_finished = 0;
    uint8_t m_cursor = 0;
    int32_t m_frameMode = 0;
};

}  // namespace MGDarts
