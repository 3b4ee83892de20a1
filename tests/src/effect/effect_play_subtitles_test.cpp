// The subtitles element: its lines from the parameter block (text words reversed, "\n" written as a line
// break), inclusive windows, the fade of the last text, the caption look-ups of listed scenes with the
// occurrence of repeated lines, one picture screen per picture line (destroyed with the element), the CSV
// that replaces the lines in the English setting, and the text drawer.
#include "src/effect/effect_play_subtitles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "src/action/action_event.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/file/file_texture.h"
#include "src/msg/caption_lookup.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_picture.h"
#include "src/save_data/system_data.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/subtitle_writer.h"

namespace {
namespace effect_play_subtitles_test {

using zelk_test::subtitle_csv_row;
using zelk_test::subtitle_element;
using zelk_test::subtitle_line;
using zelk_test::write_effect_elements;

// The action id of the picture screens. It lets a test ask the action manager whether one is still
// alive after its element is gone.
constexpr int32_t kMsgPictureId = 137;

// Owns the serialised block together with the player made from it. The bytes are declared first,
// so they are filled before the player is created from them, and the destructor body destroys the
// player before they are freed.
struct Made {
    std::vector<uint8_t> bytes;
    CEffectPlayBase* player = nullptr;
    explicit Made(const zelk_test::effect_element& e)
        : bytes(write_effect_elements({e})), player(CreateEffectPlay(bytes.data())) {}
    ~Made() { Destroy(); }
    // Clears the pointer so that a test can destroy the element early and the destructor does not
    // destroy it a second time.
    void Destroy() {
        DestroyEffectPlay(player);
        player = nullptr;
    }
    // Gives null when the block was refused or the player is of another type, so tests check the
    // player pointer before they go through this operator.
    CEffectPlaySubtitles* operator->() const { return dynamic_cast<CEffectPlaySubtitles*>(player); }
    // Answers 1 while the element holds the timeline, as it does for a picture that is still
    // loading, and 0 once time may go on.
    int32_t Update(float t) const { return player->Update(t, nullptr, nullptr, 0, nullptr, 1); }
};

// Runs each test in its own directory with its own action manager, system data and font behind the
// global pointers. A test sets the language and creates its scene before it makes the element,
// because the caption position and the CSV request are expected right after creation.
class Subtitles : public file_test::Loaders {
protected:
    void SetUp() override {
        Loaders::SetUp();
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // The element asks for its files by relative paths such as data/auth/subtitle/b0300.csv,
        // so the working directory has to be the one the test writes into.
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        savedActions = g_pActionManager;
        g_pActionManager = &actions;
        g_pSystemData = &system;
        g_pFont = &font;
        // With language 0 an element keeps the lines of its block. The CSV tests switch to 3
        // themselves.
        LanguageIndexStandIn = 0;
        GetSubtitleContent() = SubtitleContent{};
    }
    void TearDown() override {
        // The actions go first, while the global pointer still names the manager that holds them.
        // The global pointers are then reset before the members they point to are destroyed.
        actions.DestroyAll();
        g_pActionManager = savedActions;
        g_pSystemData = nullptr;
        g_pFont = nullptr;
        LanguageIndexStandIn = 3;
        GetSubtitleContent() = SubtitleContent{};
        ASSERT_EQ(chdir(cwd), 0);
        Loaders::TearDown();
    }
    // Creates the event action whose name tells an element which scene it belongs to. It gives
    // null if the action could not be made as an event.
    CActionEvent* Scene(const char* name) {
        auto* event = dynamic_cast<CActionEvent*>(CreateAction(kActionIdEvent, nullptr));
        if (event != nullptr) std::snprintf(event->name, sizeof event->name, "%s", name);
        return event;
    }
    char cwd[4096] = {};
    CActionManager actions;
    CActionManager* savedActions = nullptr;
    CSystemData system;
    CFont font;
};

TEST_F(Subtitles, LinesComeFromTheBlockWithTheirTextRestoredAndLineBreaksWritten) {
    // The doubled backslash puts two characters into the block, a backslash and an n. The element
    // turns that pair into one line break.
    Made m(subtitle_element({{0, 10, "first\\nsecond"}, {20, 30, "third"}}));
    ASSERT_NE(m.player, nullptr);
    ASSERT_EQ(m->LineCount(), 2);
    EXPECT_STREQ(m->Line(0).text, "first\nsecond");
    EXPECT_STREQ(m->Line(1).text, "third");
    const float* times = m.player->GetTimes();
    ASSERT_NE(times, nullptr);
    // The times come back through a float pointer although the words hold integers, so they are
    // read as int32_t. Word 1 is the end of the first line.
    EXPECT_EQ(reinterpret_cast<const int32_t*>(times)[1], 10);
}

// A text that fills all 256 bytes without its terminating zero ends at byte 255, however its pairs fall.
TEST_F(Subtitles, ALineTextWithoutItsEndIsCutAtItsLastByte) {
    // 127 pairs and one backslash make 255 characters, which leaves byte 255 for the terminator
    // that is overwritten below.
    std::string text;
    for (int i = 0; i < 127; ++i) text += "\\n";
    text += "\\";
    zelk_test::effect_element e = subtitle_element({{0, 10, text}});
    // In words: 2 before the lines, 4 before the text within its line, then the last of the text's
    // 64. That is index 69, or bytes 276 to 279 of the block.
    uint32_t& last = e.block[2 + 4 + 63];  // line 0 from byte 8, its text from byte 16: bytes 252-255
    // The text words are reversed, so the low byte holds the last of the four characters. Writing
    // n there completes a 128th pair across bytes 254 and 255, which the cut at byte 255 splits
    // again, leaving a lone backslash.
    last = (last & 0xFFFFFF00u) | uint8_t('n');
    Made m(e);
    ASSERT_NE(m.player, nullptr);
    ASSERT_EQ(m->LineCount(), 1);
    EXPECT_EQ(std::string(m->Line(0).text), std::string(127, '\n') + "\\");
}

TEST_F(Subtitles, ABlockWhoseLinesDoNotFitIsRefused) {
    struct Case {
        const char* what;
        int64_t count, offset;
    };
    const Case cases[] = {
        {"negative count", 0xFFFFFFFF, -1},
        {"count past the block", 3, -1},
        {"offset past the block", -1, 4096},
        {"array running out of the block", -1, 16},
    };
    for (const Case& c : cases) {
        zelk_test::subtitle_block_options o;
        o.count_override = c.count;
        o.offset_override = c.offset;
        Made m(subtitle_element({{0, 10, "a"}, {10, 20, "b"}}, o));
        EXPECT_EQ(m.player, nullptr) << c.what;
    }
}

TEST_F(Subtitles, WindowsHoldBothEndsTheLaterLineWinsAndTheLastTextFadesOut) {
    Made m(subtitle_element({{10, 10, "edge"}, {20, 40, "early"}, {30, 50, "late"}}));
    ASSERT_NE(m.player, nullptr);
    struct Step {
        float t;
        const char* text;
        float alpha;
    };
    // Each update moves the alpha halfway to its target, 1 inside a window and 0 outside, whatever
    // time has passed. From 0 it goes to 0.5, outside to 0.25, then (0.25 + 1) / 2 = 0.625. The
    // steps depend on one another, so adding or reordering one changes every value after it.
    const Step steps[] = {
        {9.0f, "", 0.0f},      {10.0f, "edge", 0.5f},  {11.0f, "edge", 0.25f}, {20.0f, "early", 0.625f},
        {35.0f, "late", 0.8125f}, {50.0f, "late", 0.90625f}, {51.0f, "late", 0.453125f}, {52.0f, "late", 0.2265625f},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(m.Update(s.t), 0) << s.t;
        EXPECT_STREQ(m->CurrentText(), s.text) << s.t;
        EXPECT_FLOAT_EQ(m->Alpha(), s.alpha) << s.t;
    }
    // Time 45 lies past the end of the second line at 40 but inside the third, so the shown flag
    // belongs to the third alone.
    m.Update(45.0f);
    EXPECT_NE(m->Line(2).flags & kSubtitleShown, 0u);
    EXPECT_EQ(m->Line(1).flags & kSubtitleShown, 0u);
    m.Update(60.0f);
    EXPECT_EQ(m->Line(2).flags & kSubtitleShown, 0u);
}

TEST_F(Subtitles, ARepeatedLineIsLookedUpWithItsOccurrence) {
    LanguageIndexStandIn = 1;
    GetSubtitleContent().repeatedLines[0] = "\x82\xcd\x82\xa2";  // a short reply, as code-page-932 bytes
    GetSubtitleContent().repeatedLines[1] = "\x82\xa4\x82\xf1";
    ASSERT_NE(Scene("A0130"), nullptr);  // the name is matched lower-cased
    Made m(subtitle_element({{0, 9, "\x82\xcd\x82\xa2"}, {10, 19, "other"}, {20, 29, "\x82\xcd\x82\xa2"},
                             {30, 39, "\x82\xa4\x82\xf1"}}));
    ASSERT_NE(m.player, nullptr);
    EXPECT_EQ(m->CaptionPosition(), 12);
    EXPECT_EQ(m->RepeatRow(), 0);
    system.m_options[5] = 1;
    struct Step {
        float t;
        const char* shown;
    };
    // The scene's caption table is 28 + 12; outside Japanese a repeated line's second showing is "|1".
    zelk_test::ScopedDbTextTables texts({}, {{40, "\x82\xcd\x82\xa2", "reply, first time"},
                                             {40, "\x82\xcd\x82\xa2|1", "reply, second time"},
                                             {40, "other", "the other line"},
                                             {40, "\x82\xa4\x82\xf1", "the last line"},
                                             {41, "other", "not this table"}});
    ASSERT_TRUE(texts.Ready());
    // Time 5 is still the first showing, so updating again within a window does not count as a
    // repeat. The last line is a listed text too, but it is shown for the first time and is looked
    // up without a suffix.
    const Step steps[] = {{0.0f, "reply, first time"}, {5.0f, "reply, first time"}, {10.0f, "the other line"},
                          {20.0f, "reply, second time"}, {30.0f, "the last line"}};
    for (const Step& s : steps) {
        m.Update(s.t);
        m.player->Draw();
        EXPECT_STREQ(m->ResolveText(), s.shown) << s.t;
    }
}

TEST_F(Subtitles, ScenesOfTheListsTakeTheirCaptionTables) {
    LanguageIndexStandIn = 2;
    system.m_options[5] = 1;
    struct Case {
        const char* scene;
        int32_t caption, second, table;
    };
    // The table is 28 plus the position in the first list, or 179 plus the position in the second.
    // A scene in neither list has -1 for both and shows its own text. Table 29 holds the same
    // line, so a position that is off by one shows up as a wrong caption.
    const Case cases[] = {
        {"a0010", 0, -1, 28},
        {"s0060", 131, -1, 28 + 131},
        {"folder/s0020", -1, 2, 179 + 2},
        {"z9999", -1, -1, -1},
    };
    zelk_test::ScopedDbTextTables texts({}, {{28, "line", "caption 28"}, {28 + 131, "line", "caption 159"},
                                             {179 + 2, "line", "caption 181"}, {29, "line", "caption 29"}});
    ASSERT_TRUE(texts.Ready());
    for (const Case& c : cases) {
        CActionEvent* event = Scene(c.scene);
        ASSERT_NE(event, nullptr);
        {
            Made m(subtitle_element({{0, 10, "line"}}));
            ASSERT_NE(m.player, nullptr);
            EXPECT_EQ(m->CaptionPosition(), c.caption) << c.scene;
            EXPECT_EQ(m->SecondPosition(), c.second) << c.scene;
            m.Update(1.0f);
            m.player->Draw();
            const std::string shown = c.table < 0 ? "line" : "caption " + std::to_string(c.table);
            EXPECT_EQ(m->ResolveText(), shown) << c.scene;
        }
        // The event goes before the next case creates its own, so the next element finds one
        // scene. The element made from it has already been destroyed at the end of the inner
        // block.
        event->DestroyNow();
    }
}

TEST_F(Subtitles, EachPictureLineHasItsOwnScreenWhichTheElementDestroys) {
    // The listed name is shorter than the picture's, which adds 01, and the line still counts as a
    // time card: it gets placement 5 where the photo gets 2.
    GetSubtitleContent().timeCardNames = {"2d_mn_time_year"};
    Made m(subtitle_element({{0, 10, "<pic>2d_mn_time_year01"}, {20, 30, "<pic>photo_a"}, {0, 30, "text"}}));
    ASSERT_NE(m.player, nullptr);
    CActionMsgPicture* card = m->PictureOf(0);
    CActionMsgPicture* photo = m->PictureOf(1);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(photo, nullptr);
    EXPECT_NE(card, photo);
    EXPECT_EQ(m->PictureOf(2), nullptr);
    ASSERT_NE(card->GetLoader(0), nullptr);
    EXPECT_STREQ(card->GetLoader(0)->path, "data/2d/picture/2d_mn_time_year01.dds");
    EXPECT_EQ(card->GetPlacement(0), 5);
    EXPECT_EQ(photo->GetPlacement(0), 2);
    // A full fade from 0 to 255 takes 30 steps of 8.5.
    EXPECT_FLOAT_EQ(photo->GetFadeStep(0), 255.0f / 30.0f);
    EXPECT_TRUE(card->GetHold(0) != 0 && photo->GetHold(0) != 0);

    CFileTexture* photoFile = photo->GetLoader(0);
    ASSERT_NE(photoFile, nullptr);
    EXPECT_EQ(m.Update(5.0f), 1);  // a picture still loading holds the element
    // The requests end (no such files here); the pictures then count as delivered.
    for (CFileTexture* f : {photoFile, card->GetLoader(0)}) {
        // The request is ended and waited for before the result is set, so the value that marks
        // the file as delivered is written last.
        f->CancelLoad();
        f->WaitLoaded();
        f->result = 1;
    }
    EXPECT_EQ(m.Update(5.0f), 0);
    m.Update(6.0f);
    EXPECT_EQ(card->GetHold(0), 0);  // loaded, then put on screen in its window
    EXPECT_NE(photo->GetHold(0), 0);
    // Time 25 is past the card's window and inside the photo's, so one update starts the fade of
    // the first and releases the hold of the second.
    m.Update(25.0f);
    EXPECT_NE(card->GetFadeFlags(0) & kMsgPictureFadingOut, 0u);  // its window over: the card fades out
    EXPECT_EQ(photo->GetHold(0), 0);

    m.Destroy();
    // Destroying the element queues its picture screens for destruction. The queue has to be
    // flushed before the look-up can show that both are gone.
    actions.FlushDestroyQueue();
    EXPECT_EQ(GetActionById(kMsgPictureId), nullptr);
}

TEST_F(Subtitles, AnEnglishSceneTakesItsLinesFromTheCsvAndKeepsItsPictureLines) {
    LanguageIndexStandIn = 3;
    const std::string longText(300, 'x');
    // The rows cover a written line break, a backslash that is not followed by n, a text longer
    // than the field and an empty end time.
    dir.write("data/auth/subtitle/b0300.csv",
              zelk_test::write_subtitle_csv({{"5", "15", "Hello, there\\nfriend"},
                                             {"20", "30", "back\\slash"},
                                             {"40", "50", longText},
                                             {"60", "", "\x83\x5cnot a break"}}));
    ASSERT_NE(Scene("b0300"), nullptr);
    Made m(subtitle_element({{0, 10, "own line"}, {70, 80, "<pic>photo"}}));
    ASSERT_NE(m.player, nullptr);
    EXPECT_TRUE(m->HasCsvLoader());
    // The block's two lines stay in place until an update finds the file loaded.
    EXPECT_EQ(m->LineCount(), 2);
    Pump();
    m.Update(6.0f);
    EXPECT_FALSE(m->HasCsvLoader());
    // Four CSV rows replace the text line, and the picture line is added after them, so it moves
    // from index 1 to index 4.
    ASSERT_EQ(m->LineCount(), 5);
    EXPECT_EQ(m->Line(0).start, 5);
    EXPECT_EQ(m->Line(0).end, 15);
    EXPECT_STREQ(m->Line(0).text, "Hello, there\nfriend");
    EXPECT_STREQ(m->CurrentText(), "Hello, there\nfriend");
    EXPECT_STREQ(m->Line(1).text, "back\\slash");
    // 300 characters are cut to 255, which leaves the last of the 256 bytes for the terminator.
    EXPECT_EQ(std::string(m->Line(2).text), std::string(255, 'x'));
    EXPECT_EQ(m->Line(3).end, 0);
    // The second byte of this character is 0x5C, the code of a backslash, and an n follows it. The
    // text has to be walked by whole characters, or the pair would be taken for a line break and
    // the character destroyed.
    EXPECT_STREQ(m->Line(3).text, "\x83\x5cnot a break");  // a double-byte character ending in a backslash
    EXPECT_STREQ(m->Line(4).text, "<pic>photo");
    EXPECT_NE(m->PictureOf(4), nullptr);
    EXPECT_EQ(m->RepeatRow(), 3);
}

TEST_F(Subtitles, AMissingCsvLeavesTheElementsOwnLines) {
    LanguageIndexStandIn = 3;
    // No CSV is written for this scene, so the request ends without data. The loader is let go all
    // the same.
    ASSERT_NE(Scene("c0020"), nullptr);
    Made m(subtitle_element({{0, 10, "own line"}}));
    ASSERT_NE(m.player, nullptr);
    Pump();
    m.Update(1.0f);
    EXPECT_FALSE(m->HasCsvLoader());
    ASSERT_EQ(m->LineCount(), 1);
    EXPECT_STREQ(m->CurrentText(), "own line");
}

TEST_F(Subtitles, TheTextDrawerFollowsTheLanguageAndSkipsFaintTexts) {
    struct Case {
        int language;
        float alpha;
        int32_t size, pitch, alphaByte;
    };
    // An alpha of 0.5 gives 127.5, truncated to 127. The last case lies below the 0.1 limit, so
    // the drawer leaves the font as it was: size and pitch 24, alpha 255.
    const Case cases[] = {{0, 1.0f, 36, 40, 255}, {2, 0.5f, 34, 38, 127}, {1, 0.09f, 24, 24, 255}};
    for (const Case& c : cases) {
        LanguageIndexStandIn = c.language;
        font.ResetDrawState();
        // Size 24 differs from both sizes the drawer sets here, so an untouched font can be told
        // from a used one.
        font.SetSize(24);
        DrawSubtitleText("line", c.alpha);
        EXPECT_EQ(font.m_size, c.size) << c.language;
        EXPECT_EQ(font.m_linePitch, c.pitch) << c.language;
        EXPECT_EQ(font.m_alpha, c.alphaByte) << c.language;
        if (c.alpha >= 0.1f) {
            EXPECT_EQ(font.m_x, 640);
            EXPECT_EQ(font.m_y, 654);
            EXPECT_EQ(font.m_style, kFontStyleEdge);
        }
    }
}

TEST_F(Subtitles, TheSubtitleOptionsDecideWhetherAnythingIsDrawn) {
    Made m(subtitle_element({{0, 10, "line"}}));
    ASSERT_NE(m.player, nullptr);
    m.Update(1.0f);
    // The font size serves as the probe: it stays 24 when nothing is drawn and becomes 36, the
    // size for language 0, when the line is.
    font.SetSize(24);
    m.player->Draw();
    EXPECT_EQ(font.m_size, 24);  // option 5 off
    system.m_options[5] = 1;
    // No update comes between these two calls, so a draw suppressed by the option does not use up
    // the one draw of that update.
    m.player->Draw();
    EXPECT_EQ(font.m_size, 36);
    font.SetSize(24);
    m.player->Draw();  // drawn once per update
    EXPECT_EQ(font.m_size, 24);
}

TEST(SubtitleSearch, SortedNamesAreFoundByHalving) {
    // Halving needs the names in ascending order of unsigned bytes. The name that starts with 0x82
    // comes last for that reason; compared as signed characters it would sort before the letters.
    const char* const names[] = {"a0010", "a0020", "b0010", "\x82\xa0"};
    EXPECT_EQ(FindSortedString("a0010", names, 4), names);
    // The result points into the array, not at the text, so a caller can subtract the array's
    // start to get the position, here 3.
    EXPECT_EQ(FindSortedString("\x82\xa0", names, 4), names + 3);
    EXPECT_EQ(FindSortedString("a0015", names, 4), nullptr);
    EXPECT_EQ(FindSortedString("a0010", names, 0), nullptr);
}

}  // namespace effect_play_subtitles_test
}  // namespace
