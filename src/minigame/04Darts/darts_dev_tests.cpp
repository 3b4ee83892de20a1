/*
 * Runs three looped test pages, one each for heat-action scenes, thrower motions and award movies.
 * Each update moves a wrapping cursor with the owner's pad listener, then looks at confirm and,
 * failing that, cancel, so confirm wins when both arrive together. Cancel sets the finished flag,
 * after which the page names the selection list as its successor. The scene page hands control to
 * a child sequence and freezes its list meanwhile; the motion page owns two figures, and the movie
 * page drives the manager's shared player.
 */
#include "src/minigame/04Darts/darts_dev_tests.h"

#include "engine/gs/debug_printf_at.h"
#include "port/button_assignment.h"
#include "src/cse/font.h"
#include "src/minigame/04Darts/darts_camera.h"
#include "src/minigame/04Darts/darts_figure.h"
#include "src/minigame/04Darts/darts_hact.h"
#include "src/minigame/04Darts/darts_manager.h"
#include "src/minigame/04Darts/darts_movie.h"
#include "src/sixaxis_slot.h"

namespace MGDarts {

namespace {

// Without an owner no button counts as pressed, so the pages built on this stand still instead of
// reading a null listener.
uint32_t DevPressed(const DartsManager* owner, uint32_t mask) {
    return owner != nullptr ? ListenerPressed(owner->m_listener, mask) : 0;
}

// Up and down over a list of n entries, wrapping both ways.
int32_t MoveCursor(const DartsManager* owner, int32_t cursor, int32_t n) {
    // With three entries, up from 0 gives 2 and down from 2 gives 0. Both tests run in turn, so up
    // and down pressed in the same frame cancel out.
    if (DevPressed(owner, kDevPadUp) != 0) cursor = cursor <= 0 ? n - 1 : cursor - 1;
    if (DevPressed(owner, kDevPadDown) != 0) cursor = cursor >= n - 1 ? 0 : cursor + 1;
    return cursor;
}

// The index is masked to 0-31 because shifting a 32-bit value by 32 or more is undefined in C++.
bool DevConfirm(const DartsManager* owner) { return DevPressed(owner, 1u << (ConfirmButtonIndex & 31)) != 0; }
bool DevCancel(const DartsManager* owner) { return DevPressed(owner, 1u << (CancelButtonIndex & 31)) != 0; }

void DevText(float x, float y, uint32_t colour, const char* text) {
    vqd::gs_set_debug_text_color(colour);
    vqd::gs_debug_printf_at(x, y, "%s", text);
}

float DevRowY(int32_t row) { return kDevListY + kDevListStep * float(row); }

}  // namespace

// The page can be torn down while a scene is still running, and it owns that scene.
HactTestSequence::~HactTestSequence() { delete m_hact; }

void HactTestSequence::Update() {
    if (m_hact != nullptr) {
        m_hact->Update();
        if (m_hact->IsFinished() != 0) {
            delete m_hact;
            m_hact = nullptr;
        }
        // While a scene runs, the list reads no buttons. The update in which it ends returns here
        // too, so the cursor answers again from the next one.
        return;
    }
    m_cursor = MoveCursor(m_owner, m_cursor, kDartsHactRows);
    if (DevConfirm(m_owner)) {
        m_hact = new HactSequence(m_owner, m_cursor);
    } else if (DevCancel(m_owner)) {
        m_finished = 1;
    }
}

void DrawDebugFontList(const char* const* labels, int32_t count, int32_t cursor, int32_t step, int32_t size) {
    if (g_pFont == nullptr || labels == nullptr) return;
    CFont& font = *g_pFont;
    // The font object is shared, so its old size is kept here and put back after the cursor is
    // drawn; size 0 leaves it alone throughout.
    const int32_t savedSize = size > 0 ? font.SetSize(size) : 0;
    for (int32_t row = 0; row < count; ++row) {
        font.m_x = kDebugListX;
        font.m_y = kDebugListY + step * row;
        font.DebugPrintf("%s", labels[row] != nullptr ? labels[row] : "");
    }
    font.m_x = kDebugListCursorX;
    font.m_y = kDebugListY + step * cursor;
    font.DebugPrintf("＊");
    if (size > 0) font.SetSize(savedSize);
}

void HactTestSequence::Draw2D() {
    if (m_hact == nullptr) DrawDebugFontList(kDartsHactRowLabels, kDartsHactRows, m_cursor, kHactTestRowStep);
}

// The standing point is given in the board frame and turned into world space once; without an
// owner the local point serves as it is.
MotionTestSequence::MotionTestSequence(DartsManager* owner) : m_owner(owner) {
    const float local[4] = {kMotionTestFigurePoint[0], kMotionTestFigurePoint[1], kMotionTestFigurePoint[2], 1.0f};
    float world[4] = {local[0], local[1], local[2], 1.0f};
    if (m_owner != nullptr) m_owner->m_boardFrame.Transform(local, world);
    // Half a turn (0x8000 of a 16-bit circle) from the board's angle. The result may be negative,
    // which the figure's SetAngle wraps.
    const int32_t angle = (m_owner != nullptr ? m_owner->m_boardAngle : kDartsBoardAngle) - 0x8000;
    for (int32_t i = 0; i < 2; ++i) m_figures[i] = new DartsFigure(kMotionTestFigureKinds[i], world, angle);
    m_figures[1]->SetVisible(0);
    if (m_owner != nullptr) m_owner->SetCameraMode(kCameraMotionTest);
}

MotionTestSequence::~MotionTestSequence() {
    for (DartsFigure*& figure : m_figures) {
        delete figure;
        figure = nullptr;
    }
}

void MotionTestSequence::Update() {
    m_cursor = uint8_t(MoveCursor(m_owner, m_cursor, DartsFigure::GetMotionCount()));
    // The mask holds two buttons and either one swaps. The old figure is hidden before the index
    // flips between 0 and 1, so one figure shows at a time.
    if (DevPressed(m_owner, kDevPadSwitch) != 0) {
        m_figures[m_figureIndex]->SetVisible(0);
        m_figureIndex ^= 1;
        m_figures[m_figureIndex]->SetVisible(1);
    }
    if (DevConfirm(m_owner)) {
        m_figures[m_figureIndex]->PlayMotion(m_cursor);
    } else if (DevCancel(m_owner)) {
        m_finished = 1;
    }
    // The hidden figure is updated as well, because a figure asks to be left out of drawing anew
    // in every update.
    for (DartsFigure* figure : m_figures) figure->Update();
}

void MotionTestSequence::Draw2D() {
    for (int32_t entry = 0; entry < DartsFigure::GetMotionCount(); ++entry)
        DevText(kDevListX, DevRowY(entry), kDevTextWhite, DartsFigure::GetEntryName(entry));
    const float y = DevRowY(m_cursor);
    if (m_figureIndex == 0) {
        DevText(kDevChoiceX, y, kDevTextWhite, "<Hodan>");
        DevText(kDevSecondChoiceX, y, kDevTextGrey, "Hostess");
    } else {
        DevText(kDevChoiceX, y, kDevTextGrey, " Hodan");
        DevText(kDevSecondChosenX, y, kDevTextWhite, "<Hostess>");
    }
    float at[4];
    m_figures[m_figureIndex]->GetPosition(at);
    vqd::gs_set_debug_text_color(kDevTextWhite);
    vqd::gs_debug_printf_at(200.0f, 400.0f, "%.3f %.3f %.3f", double(at[0]), double(at[1]), double(at[2]));
}

MovieTestSequence::MovieTestSequence(DartsManager* owner) : m_owner(owner) {
    if (m_owner != nullptr) m_owner->SetCameraMode(kCameraMovieTest);
}

void MovieTestSequence::Update() {
    m_cursor = uint8_t(MoveCursor(m_owner, m_cursor, DartsAwardMoviePlayer::GetCount()));
    if (DevPressed(m_owner, kDevPadSwitch) != 0) m_frameMode ^= 1;
    if (DevConfirm(m_owner)) {
        // Frame mode 0 plays on the darts machine's screen, 1 full-screen.
        if (m_owner != nullptr) m_owner->m_moviePlayer.Play(m_cursor, m_frameMode == 0 ? 1 : 0, 0);
    } else if (DevCancel(m_owner)) {
        // The player belongs to the manager and outlives this page, so a movie still playing has
        // to be stopped here.
        if (m_owner != nullptr) m_owner->m_moviePlayer.Stop();
        m_finished = 1;
    }
}

void MovieTestSequence::Draw2D() {
    DevText(kDevListX, kDevMovieTitleY, kDevTextWhite, "MOVIE MODE");
    for (int32_t movie = 0; movie < DartsAwardMoviePlayer::GetCount(); ++movie)
        DevText(kDevListX, DevRowY(movie), movie == m_cursor ? kDevTextWhite : kDevTextGrey,
                DartsAwardMoviePlayer::GetLabel(movie));
    // The active choice sits in angle brackets, the other between spaces.
    const float y = DevRowY(m_cursor);
    // 60 and 62 are the character codes of the opening and closing angle brackets, so mode 1 marks
    // FULL and mode 0 marks FRAME.
    const bool full = m_frameMode == 1;
    vqd::gs_set_debug_text_color(kDevTextWhite);
    vqd::gs_debug_printf_at(kDevChoiceX, y, "%cFULL%c", full ? 60 : ' ', full ? 62 : ' ');
    vqd::gs_debug_printf_at(kDevSecondChosenX, y, "%cFRAME%c", full ? ' ' : 60, full ? ' ' : 62);
}

}  // namespace MGDarts
