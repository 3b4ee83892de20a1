// The darts developer tests: the selection lists, the motion, movie and heat-action tests and their debug-font
// rows, and the figures' motion table.
#include "src/minigame/04Darts/darts_dev_tests.h"

#include <gtest/gtest.h>

#include "tests/src/minigame/04Darts/darts_game_fixture.h"

using namespace MGDarts;
using namespace darts_test;

// Drives the darts developer screens through a bare manager with scripted pad presses, and reads
// the outcome from sequence state, the camera's mode and recorded debug text. A step is usually
// one Press followed by one Update, since input takes effect there, while Draw2D is called on its
// own. Text is captured by two routes: the graphics context's debug queue, read through
// DebugTextFrame, and the debug lines of the global font. The context, the font pointer and the
// manager's camera can point at objects owned by a test, so they are reset before those objects
// go.
TEST_F(DartsGame, TheDeveloperListsWrapAndPlayTheChosenEntry) {
    DartsManager darts;
    DartsTestPad pad(&darts);
    const uint32_t confirm = 1u << (ConfirmButtonIndex & 31);
    const uint32_t cancel = 1u << (CancelButtonIndex & 31);
    {
        HactTestSequence hacts(&darts);
        struct Step {
            uint32_t bits;
            int32_t cursor;
        };
        // The cursor starts at row 0, so Up wraps to the last row, Down wraps back to 0 and the
        // second Down gives 1. No release comes between the two Downs, and they still count as two
        // moves.
        for (const Step& s : {Step{kDevPadUp, kDartsHactRows - 1}, Step{kDevPadDown, 0}, Step{kDevPadDown, 1}}) {
            pad.Press(s.bits);
            hacts.Update();
            EXPECT_EQ(hacts.m_cursor, s.cursor);
        }
        pad.Press(confirm);
        hacts.Update();
        ASSERT_NE(hacts.m_hact, nullptr);
        EXPECT_EQ(hacts.m_hact->m_row, 1);
        // No button is down in this update, so the end of the scene cannot come from input.
        pad.Press(0);
        hacts.Update();  // no heat-action manager: the scene ends and the list is back
        EXPECT_EQ(hacts.m_hact, nullptr);
        pad.Press(cancel);
        hacts.Update();
        EXPECT_EQ(hacts.IsFinished(), 1);
        EXPECT_EQ(hacts.GetNextSequence(), kNextSelect);
    }
    {
        MovieTestSequence movies(&darts);
        pad.Press(kDevPadUp);
        movies.Update();
        EXPECT_EQ(movies.m_cursor, 7);
        // 0x8000 picks the left-hand choice, full screen: m_frameMode becomes 1, and the movie
        // confirmed next starts with m_onStage at 0.
        pad.Press(0x8000);
        movies.Update();
        EXPECT_EQ(movies.m_frameMode, 1);
        pad.Press(confirm);
        movies.Update();
        EXPECT_EQ(darts.m_moviePlayer.m_active, 1);
        EXPECT_EQ(darts.m_moviePlayer.m_onStage, 0);  // full-screen
        // One cancel both stops the running movie and finishes the sequence, within a single
        // Update.
        pad.Press(cancel);
        movies.Update();
        EXPECT_EQ(darts.m_moviePlayer.m_active, 0);
        EXPECT_EQ(movies.IsFinished(), 1);
    }
}

namespace {

// The engine's debug text of one frame: what the sequence recorded, handed over and drawn into a queue of the
// test's own (on a graphics context of its own when none runs).
class DebugTextFrame {
public:
    // Holds its own copy of the text, because the queue's buffer is reused after each Take.
    struct Text {
        float x, y;
        uint32_t colour;
        std::string text;
    };
    // Makes a context only if none exists, then points its debug queue at buffer_. The old queue
    // state is copied before these fields change, since the destructor puts it back whole. The
    // closing Take throws away text still pending, so the first one a test calls starts empty.
    DebugTextFrame() {
        if (vqd::g_gs_context == nullptr) {
            own_ = std::make_unique<vqd::gs_context>();
            vqd::g_gs_context = own_.get();
        }
        auto& q = vqd::g_gs_context->debug_text;
        saved_ = q;
        q.buffer = buffer_.data();
        q.capacity = uint32_t(buffer_.size());
        q.used = q.record_count = q.last_record = 0;
        q.enabled = 1;
        vqd::gs_enable_debug_text(1);
        Take();
    }
    // The saved queue goes back before buffer_ is freed, so a context that lives on is not left
    // with a dangling pointer. The global is cleared only when the context was made here; own_
    // then frees it after this body.
    ~DebugTextFrame() {
        vqd::gs_enable_debug_text(0);
        vqd::g_gs_context->debug_text = saved_;
        if (own_ != nullptr) vqd::g_gs_context = nullptr;
    }
    // The context's queue points into this object's buffer, so there may be just one owner to
    // restore it.
    DebugTextFrame(const DebugTextFrame&) = delete;
    DebugTextFrame& operator=(const DebugTextFrame&) = delete;
    // The texts recorded since the last call, in print order.
    std::vector<Text> Take() {
        vqd::gs_debug_text_hand_over();
        vqd::gs_debug_text_draw(nullptr);
        auto& q = vqd::g_gs_context->debug_text;
        std::vector<Text> out;
        // Records vary in length, so they are walked by count while the offset moves on by each
        // one's size. The zero-terminated text starts kDebugTextRecordHeader bytes into its
        // record, and its length decides where the next record begins.
        for (uint32_t at = 0, n = 0; n < q.record_count; ++n) {
            vqd::gs_debug_text_record r;
            // Copied out and not read through a cast pointer: the buffer is plain bytes, and the
            // offset need not be aligned for the struct.
            std::memcpy(&r, buffer_.data() + at, sizeof r);
            const char* text = reinterpret_cast<const char*>(buffer_.data() + at + vqd::kDebugTextRecordHeader);
            out.push_back({r.x, r.y, r.colour, text});
            at += vqd::gs_debug_text_record_size(uint32_t(std::strlen(text)));
        }
        // Empties the queue so that the next call returns just later text and starts again at
        // offset 0.
        q.used = q.record_count = q.last_record = 0;
        return out;
    }

private:
    // Stays null when a context was already running, which tells the destructor to leave the
    // global alone.
    std::unique_ptr<vqd::gs_context> own_;
    decltype(vqd::gs_context::debug_text) saved_{};
    // Built before the constructor's body, which hands its address to the queue; it must not be
    // resized while the queue points at it.
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(16384);
};

}  // namespace

// The sequence is entered through SwitchSequence, so the camera mode it sets can be checked too.
// It keeps both figures all the time and shows one of them.
TEST_F(DartsGame, TheMotionTestSwapsItsTwoThrowersAndPlaysTheChosenMotionOnTheOneShown) {
    DartsManager darts;
    auto* camera = new MGDartsCamera();
    darts.m_camera = camera;
    DartsTestPad pad(&darts);
    ASSERT_TRUE(darts.SwitchSequence(kNextMotionTest));
    auto* test = dynamic_cast<MotionTestSequence*>(darts.GetSequence());
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(camera->GetMode(), kCameraMotionTest);
    // A point in the board's own frame. Both figures must stand at its transform, so swapping them
    // changes who is seen but not where.
    const float local[4] = {0.0f, -1.73f, 2.61f, 1.0f};
    float expected[4];
    darts.m_boardFrame.Transform(local, expected);
    for (int32_t i = 0; i < 2; ++i) {
        DartsFigure* figure = test->m_figures[i];
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->GetKind(), kMotionTestFigureKinds[i]);
        float at[4];
        figure->GetPosition(at);
        for (int32_t k = 0; k < 3; ++k) EXPECT_NEAR(at[k], expected[k], 1e-5f) << i << " " << k;
        // Angles are compared in their low 16 bits, where 0x8000 is half a turn: the figures are
        // turned half round from the board's angle.
        EXPECT_EQ(figure->GetAngle() & 0xFFFF, (kDartsBoardAngle - 0x8000) & 0xFFFF) << i;
        EXPECT_EQ(figure->IsVisible(), i == 0 ? 1 : 0) << i;
    }
    const uint32_t confirm = 1u << (ConfirmButtonIndex & 31);
    const uint32_t cancel = 1u << (CancelButtonIndex & 31);
    pad.Press(kDevPadUp);
    test->Update();
    EXPECT_EQ(test->m_cursor, kDartsFigureMotions - 1);  // wraps to "Stand"
    pad.Press(0x4000);
    test->Update();
    EXPECT_EQ(test->m_figureIndex, 1);
    EXPECT_EQ(test->m_figures[0]->IsVisible(), 0);
    EXPECT_EQ(test->m_figures[1]->IsVisible(), 1);
    // From the last entry the first Down wraps to 0 and the second gives 1. Confirm then plays
    // entry 1 on the shown figure, while the hidden one keeps motion 0.
    pad.Press(kDevPadDown);
    test->Update();
    pad.Press(kDevPadDown);
    test->Update();
    pad.Press(confirm);
    test->Update();
    EXPECT_EQ(test->m_figures[1]->GetMotion(), 1);  // "Sad" on the hostess
    EXPECT_EQ(test->m_figures[0]->GetMotion(), 0);
    pad.Press(0x8000);
    test->Update();
    EXPECT_EQ(test->m_figureIndex, 0);
    EXPECT_EQ(test->m_figures[0]->IsVisible(), 1);
    EXPECT_EQ(test->m_figures[1]->IsVisible(), 0);
    pad.Press(cancel);
    test->Update();
    EXPECT_EQ(test->IsFinished(), 1);
    EXPECT_EQ(test->GetNextSequence(), kNextSelect);
    // The sequence is left while the camera still exists. The manager's pointer is cleared before
    // the delete because the manager itself is destroyed later, at the end of the scope.
    darts.SwitchSequence(kNextLeave);
    darts.m_camera = nullptr;
    delete camera;
}

TEST_F(DartsGame, TheMotionAndMovieTestsListTheirEntriesAndMarkTheCurrentChoice) {
    DebugTextFrame frame;
    DartsManager darts;
    const uint32_t white = kDevTextWhite, grey = kDevTextGrey;
    {
        MotionTestSequence motions(&darts);
        motions.m_cursor = 3;
        for (int32_t figure = 0; figure < 2; ++figure) {
            motions.m_figureIndex = figure;
            motions.Draw2D();
            const auto texts = frame.Take();
            // One record per motion comes first, then the two figure labels, then the position
            // line; the indexes below rely on that print order.
            ASSERT_EQ(texts.size(), size_t(kDartsFigureMotions + 3)) << figure;
            for (int32_t entry = 0; entry < kDartsFigureMotions; ++entry) {
                EXPECT_EQ(texts[size_t(entry)].text, DartsFigure::GetEntryName(entry));
                EXPECT_EQ(texts[size_t(entry)].x, 200.0f);
                EXPECT_EQ(texts[size_t(entry)].y, 64.0f + 16.0f * float(entry));
            }
            struct Choice {
                const char* text;
                float x;
                uint32_t colour;
            };
            // The chosen label is white and bracketed. Hodan stays at x 20 because a space takes
            // the bracket's place, whereas Hostess has no such space and moves from 104 to 92 when
            // bracketed.
            const Choice choices[2][2] = {{{"<Hodan>", 20.0f, white}, {"Hostess", 104.0f, grey}},
                                          {{" Hodan", 20.0f, grey}, {"<Hostess>", 92.0f, white}}};
            for (int32_t c = 0; c < 2; ++c) {
                const auto& t = texts[size_t(kDartsFigureMotions + c)];
                EXPECT_EQ(t.text, choices[figure][c].text) << figure;
                EXPECT_EQ(t.x, choices[figure][c].x) << figure;
                // The labels sit on the cursor's row: cursor 3 gives y = 64 + 48 = 112.
                EXPECT_EQ(t.y, 64.0f + 16.0f * 3.0f) << figure;
                EXPECT_EQ(t.colour, choices[figure][c].colour) << figure;
            }
            float at[4];
            motions.m_figures[figure]->GetPosition(at);
            char where[96];
            std::snprintf(where, sizeof where, "%.3f %.3f %.3f", double(at[0]), double(at[1]), double(at[2]));
            EXPECT_EQ(texts.back().text, where);
            EXPECT_EQ(texts.back().x, 200.0f);
            EXPECT_EQ(texts.back().y, 400.0f);
        }
    }
    MovieTestSequence movies(&darts);
    struct Case {
        int32_t cursor, frameMode;
        const char* full;
        const char* frameText;
    };
    // Cursor 0 with mode 0 marks FRAME at y 64; cursor 6 with mode 1 marks FULL at y = 64 + 96 =
    // 160.
    const Case cases[] = {{0, 0, " FULL ", "<FRAME>"}, {6, 1, "<FULL>", " FRAME "}};
    for (const Case& c : cases) {
        movies.m_cursor = uint8_t(c.cursor);
        movies.m_frameMode = c.frameMode;
        movies.Draw2D();
        const auto texts = frame.Take();
        // The title, eight movies and two mode labels make 11 records, so a movie's record is at
        // its number plus 1.
        ASSERT_EQ(texts.size(), 11u) << c.cursor;
        EXPECT_EQ(texts[0].text, "MOVIE MODE");
        for (int32_t movie = 0; movie < 8; ++movie) {
            const auto& t = texts[size_t(1 + movie)];
            EXPECT_EQ(t.text, DartsAwardMoviePlayer::GetLabel(movie));
            EXPECT_EQ(t.y, 64.0f + 16.0f * float(movie));
            EXPECT_EQ(t.colour, movie == c.cursor ? white : grey) << movie;
        }
        EXPECT_EQ(texts[9].text, c.full);
        EXPECT_EQ(texts[10].text, c.frameText);
        EXPECT_EQ(texts[9].y, 64.0f + 16.0f * float(c.cursor));
        EXPECT_EQ(texts[10].y, texts[9].y);
        EXPECT_LT(texts[9].x, texts[10].x);
    }
}

TEST_F(DartsGame, TheSelectionAndHeatActionListsDrawTheirRowsAndCursorWithTheDebugFont) {
    CFont font;
    g_pFont = &font;
    font.SetSize(24);
    DartsManager darts;
    SelectSequence select(&darts);
    select.m_row = 21;
    HactTestSequence hacts(&darts);
    hacts.m_cursor = 4;
    struct Case {
        Sequence* sequence;
        int32_t rows, cursor, step, size;
        const char* first;
        const char* last;
    };
    // The selection list puts its mark at y = 100 + 20 * 21 = 520, the heat-action list at 100 +
    // 30 * 4 = 220. Only the first case really tests that the font size is restored, as it draws
    // at 18 while the font stands at 24.
    const Case cases[] = {{&select, 22, 21, 20, 18, "COUNT UP 1P", "GAME MENU"},
                          {&hacts, kDartsHactRows, 4, 30, 24, kDartsHactRowLabels[0], kDartsHactRowLabels[10]}};
    for (const Case& c : cases) {
        c.sequence->Draw2D();
        // The extra line is the cursor mark, printed after the rows.
        ASSERT_EQ(font.DebugLineCount(), c.rows + 1) << c.rows;
        for (int32_t row = 0; row < c.rows; ++row) {
            EXPECT_EQ(font.DebugLineState(row)->m_x, 100) << row;
            EXPECT_EQ(font.DebugLineState(row)->m_y, 100 + c.step * row) << row;
            EXPECT_EQ(font.DebugLineState(row)->m_size, c.size) << row;
        }
        EXPECT_STREQ(font.DebugLineText(0), c.first);
        EXPECT_STREQ(font.DebugLineText(c.rows - 1), c.last);
        EXPECT_STREQ(font.DebugLineText(c.rows), "＊");
        EXPECT_EQ(font.DebugLineState(c.rows)->m_x, 70);
        EXPECT_EQ(font.DebugLineState(c.rows)->m_y, 100 + c.step * c.cursor);
        EXPECT_EQ(font.m_size, 24) << "the font's size is put back";
        // The font gathers lines over several draws, so without this the next case's count and row
        // indexes would be off.
        font.ClearDebugLines();
    }
    hacts.Draw2D();
    for (int32_t row = 0; row < kDartsHactRows; ++row) EXPECT_STREQ(font.DebugLineText(row), kDartsHactRowLabels[row]);
    font.ClearDebugLines();
    // While a scene plays the heat-action list is not drawn.
    hacts.m_hact = new HactSequence(&darts, 4);
    hacts.Draw2D();
    EXPECT_EQ(font.DebugLineCount(), 0);
    // The font is a local, so the global must not outlive it.
    g_pFont = nullptr;
}

TEST(DartsFigureMotions, EntriesGiveTheirSpeedNextEntryAndTheMotionOfTheFiguresSet) {
    struct Case {
        int32_t kind, entry;
        int32_t id;
        float speed;
        int32_t next, reversed;
    };
    const Case cases[] = {
        {10, 10, 4736, -1.0f, 3, 1},             // ThrowF01Rev: backwards, then ThrowKamae
        {10, 9, 4738, 2.0f, 14, 0},              // ThrowF03Fast
        {15, 0, 3245, 1.0f, 0, 0},               // Happy on a hostess: the female set
        {0, 14, 3254, 0.1f, kNoNextMotion, 0},   // Stand: nothing follows
    };
    for (const Case& c : cases) {
        DartsFigure figure(c.kind);
        figure.PlayMotion(c.entry);
        EXPECT_EQ(figure.GetMotion(), c.entry);
        EXPECT_EQ(figure.MotionId(c.entry), c.id) << c.kind << " " << c.entry;
        EXPECT_FLOAT_EQ(figure.GetSpeed(), c.speed) << c.entry;
        EXPECT_EQ(figure.GetNextMotion(), c.next) << c.entry;
        EXPECT_EQ(figure.IsReversed(), c.reversed) << c.entry;
    }
    DartsFigure figure(0);
    figure.PlayMotion(2);
    // The count is one past the last entry, so the call changes nothing and entry 2 stays. An id
    // asked for entry -1 comes back as -1.
    figure.PlayMotion(kDartsFigureMotions);  // outside the table: kept
    EXPECT_EQ(figure.GetMotion(), 2);
    EXPECT_EQ(figure.MotionId(-1), -1);
}

TEST_F(DartsGame, BackFromTheMovieOrMotionTestTheSelectionListViewsTheBoardAgain) {
    struct Case {
        int32_t next, testCamera;
    };
    for (const Case& c : {Case{kNextMovieTest, kCameraMovieTest}, Case{kNextMotionTest, kCameraMotionTest}}) {
        DartsManager darts;
        auto* camera = new MGDartsCamera();
        darts.m_camera = camera;
        {
            // The inner scope ends the pad's life before the camera is unhooked and deleted.
            DartsTestPad pad(&darts);
            ASSERT_TRUE(darts.SwitchSequence(c.next));
            EXPECT_EQ(camera->GetMode(), c.testCamera) << c.next;
            pad.Press(1u << (CancelButtonIndex & 31));
            darts.GetSequence()->Update();
            ASSERT_EQ(darts.GetSequence()->IsFinished(), 1) << c.next;
            // Released so that cancel is not still down when the selection list arrives.
            pad.Press(0);
            // The change of sequence happens in the manager's Update and may take several frames.
            // The loop stops as soon as the list is there, and the limit of 20 turns a missed
            // change into a failed assertion, not an endless loop.
            for (int32_t i = 0; i < 20 && dynamic_cast<SelectSequence*>(darts.GetSequence()) == nullptr; ++i) {
                zelk_test::CseProjects::Pump();
                darts.Update();
                zelk_test::CseProjects::Frames(1);
            }
            ASSERT_NE(dynamic_cast<SelectSequence*>(darts.GetSequence()), nullptr) << c.next;
            EXPECT_EQ(camera->GetMode(), 0) << c.next;
            darts.SwitchSequence(kNextLeave);
        }
        darts.m_camera = nullptr;
        delete camera;
    }
}
