// The koi-koi screens through the game's update: the settings rows and values with the levels still closed,
// the combination banner's blur and its length, and the koi-koi window's count while the CPU decides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/effect/screen_effect_manager.h"
#include "src/minigame/10Hanafuda/hanafuda_agent.h"
#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/minigame/10Hanafuda/hanafuda_game.h"
#include "src/minigame/10Hanafuda/hanafuda_judge.h"
#include "src/minigame/10Hanafuda/hanafuda_screen.h"
#include "src/minigame/10Hanafuda/hanafuda_table.h"
#include "src/msg/language_index.h"
#include "src/string_tbl/text_tables.h"
#include "src/sixaxis_slot.h"
#include "tests/src/minigame/10Hanafuda/hanafuda_game_fixture.h"
#include "tests/support/recording_screen_effects.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"
#include "tests/support/display_size_scope.h"
#include "src/cse/csb_format.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/stage/stage_action.h"
#include "tests/support/drawn_quads.h"
#include "engine/gs/texture_handle.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/recording_context.h"

namespace {

using namespace mngHanafuda;

// Each test here puts the game in a known state, advances it a frame at a time and then reads the
// screen's fields or the recorded effects. ReachSettings walks through the title by pad, Restart
// gives a later case a new game, and Press and Hold differ in how long a button stays down, which
// decides whether a value stops at its end or wraps.
class HanafudaScreens : public hanafuda_test::HanafudaGame {
protected:
    void TearDown() override {
        // The slot is given back only if it still holds this fixture's recorder, so tests that
        // never called UseRecordingEffects leave it alone. It must happen before the fixture is
        // destroyed, or the slot would keep a pointer to a dead member.
        if (ScreenEffectManagerSlot() == &effects) ScreenEffectManagerSlot() = savedEffects;
        HanafudaGame::TearDown();
    }
    // The settings screen, with the wins that open the advanced and expert levels.
    void ReachSettings(int32_t basicWins, int32_t advancedWins) {
        save->WriteS32(kHanafudaBasicWinsAt, basicWins);
        save->WriteS32(kHanafudaAdvancedWinsAt, advancedWins);
        // The wait is bounded, so a game that never reaches the title fails at the assert below
        // instead of hanging the run. ASSERT returns from this helper alone, which is why the
        // helper has to return void.
        for (int32_t f = 0; f < 10 && game->state != kStateTitle; ++f) Frame();
        ASSERT_EQ(game->state, kStateTitle);
        Press(kPadMenuDown);
        Frame(Confirm());
        for (int32_t f = 0; f < 60 && game->state == kStateTitle; ++f) Frame();
        ASSERT_EQ(game->state, kStateSettings);
    }
    // A fresh visit for the next case (the first case has the test's own).
    void Restart(bool first) {
        // Callers pass the result of comparing the case's address with that of the first array
        // element. That works only while the loop takes its cases by reference: a copy would have
        // another address and even the first case would be rebuilt. TearDown and SetUp are
        // virtual, so a derived fixture's own steps run too.
        if (first) return;
        TearDown();
        SetUp();
    }
    void Press(uint32_t buttons) {
        // The second frame, without buttons, releases the pad, so that the next Press of the same
        // button counts as a new press and not as a hold.
        Frame(buttons);
        Frame();
    }
    // Holds buttons for a number of frames: pressed on the first, held after; then released.
    void Hold(uint32_t buttons, int32_t frames) {
        for (int32_t f = 0; f < frames; ++f) {
            pads[0].held = buttons;
            // Only the first frame reports a press. Any change on a later frame therefore comes
            // from the held state, which lets the tests tell a repeating button from a new one.
            pads[0].pressed = f == 0 ? buttons : 0;
            g_pInputDeviceManager->PreUpdate();
            action->PostUpdate();
            g_pInputDeviceManager->PostUpdate();
        }
        pads[0].held = pads[0].pressed = 0;
        // The game has to see a frame with nothing held, otherwise a following Hold of the same
        // button would look like one long press.
        Frame();
    }
    void UseRecordingEffects() {
        // Call this at most once between SetUp and TearDown. A second call would save the recorder
        // itself as the old manager, and the real one would be lost.
        savedEffects = ScreenEffectManagerSlot();
        ScreenEffectManagerSlot() = &effects;
    }
    zelk_test::RecordingScreenEffects effects;
    CScreenEffectManager* savedEffects = nullptr;
};

TEST_F(HanafudaScreens, HeldRightRunsTheDifficultyUpToTheHighestOpenLevelAndOnlyANewPressWrapsToZero) {
    struct Case {
        int32_t basicWins, advancedWins, highest;
    };
    // With no wins levels 0 and 1 are open, five basic wins add level 2, and five advanced wins on
    // top of those add level 3.
    constexpr Case kCases[] = {{0, 0, 1}, {5, 0, 2}, {5, 5, 3}};
    for (const Case& c : kCases) {
        Restart(&c == &kCases[0]);
        ReachSettings(c.basicWins, c.advancedWins);
        CHanafudaScreen* screen = game->screen;
        ASSERT_EQ(screen->settingsRow, 0);
        // 120 frames are more than the repeat needs to cross all the levels, so the value seen is
        // where a held button comes to rest. For the case with highest level 2 the four holds end
        // on 2, 0, 2 and 0.
        Hold(kPadMenuRight, 120);
        EXPECT_EQ(screen->difficulty, c.highest) << c.basicWins << "/" << c.advancedWins;
        Hold(kPadMenuRight, 1);
        EXPECT_EQ(screen->difficulty, 0) << "a new press wraps";
        Hold(kPadMenuLeft, 1);
        EXPECT_EQ(screen->difficulty, c.highest) << "left from 0 wraps to the highest open level";
        Hold(kPadMenuLeft, 120);
        EXPECT_EQ(screen->difficulty, 0);
    }
}

TEST_F(HanafudaScreens, TheDoubleAtSevenRowIsSkippedUntilTheAdvancedLevelIsOpen) {
    struct Case {
        int32_t basicWins;
        // With row 2 closed, down from row 0 gives 1, 3, 4 and then wraps to 0. With it open the
        // same presses visit all five rows before wrapping.
        int32_t downRows[5];  // the row after each press of down from row 0
        int32_t upFromRounds[4];
    };
    constexpr Case kCases[] = {
        {0, {1, 3, 4, 0, 1}, {3, 1, 0, 4}},
        {5, {1, 2, 3, 4, 0}, {3, 2, 1, 0}},
    };
    for (const Case& c : kCases) {
        Restart(&c == &kCases[0]);
        ReachSettings(c.basicWins, 0);
        CHanafudaScreen* screen = game->screen;
        for (int32_t want : c.downRows) {
            Press(kPadMenuDown);
            EXPECT_EQ(screen->settingsRow, want) << c.basicWins;
        }
        // The row is set directly because the down presses end on row 1 in one case and row 0 in
        // the other, while the upward list is written from row 4.
        screen->settingsRow = 4;
        for (int32_t want : c.upFromRounds) {
            Press(kPadMenuUp);
            EXPECT_EQ(screen->settingsRow, want) << c.basicWins;
        }
        // Held down runs to the last row and stays there.
        screen->settingsRow = 0;
        Hold(kPadMenuDown, 120);
        EXPECT_EQ(screen->settingsRow, 4);
    }
}

TEST_F(HanafudaScreens, EachSettingsRowStepsItsValueAndStopsAtItsEnd) {
    // Enough wins for every level are needed here, since row 2 is closed without the basic ones.
    ReachSettings(5, 5);
    CHanafudaScreen* screen = game->screen;
    struct Case {
        int32_t row;
        uint32_t direction;
        int32_t want[3];  // after a held run, then a new press, then another
        // These point into the live screen, so the game must not be restarted while the cases run.
        int32_t* value;
    };
    // The cases run on one screen, and each starts from what the last one left. Row 4 held right
    // rests on 3, then new presses give 0 and 1; the next case starts from that 1, runs left to 0,
    // wraps to 3 and steps to 2. The two on/off rows have 1 at the left end and 0 at the right, so
    // held right rests on 0 and held left on 1.
    const Case kCases[] = {
        {1, kPadMenuRight, {1, 0, 1}, &screen->stakeChoice},
        {2, kPadMenuRight, {0, 1, 0}, &screen->doubleAtSeven},
        {3, kPadMenuLeft, {1, 0, 1}, &screen->sakeCombinations},
        {4, kPadMenuRight, {3, 0, 1}, &screen->roundsChoice},
        {4, kPadMenuLeft, {0, 3, 2}, &screen->roundsChoice},
    };
    for (const Case& c : kCases) {
        screen->settingsRow = c.row;
        Hold(c.direction, 120);
        EXPECT_EQ(*c.value, c.want[0]) << "row " << c.row;
        Hold(c.direction, 1);
        EXPECT_EQ(*c.value, c.want[1]) << "row " << c.row;
        Hold(c.direction, 1);
        EXPECT_EQ(*c.value, c.want[2]) << "row " << c.row;
    }
}

TEST_F(HanafudaScreens, ThePointerPicksOnlyOpenLevelsAndTogglesAnOptionFromItsOtherCell) {
    hanafuda_test::PointerInput pointer;
    ReachSettings(0, 0);
    // The pad has already done the walk through the title by now; from here on the pointer makes
    // the choices.
    pointer.Activate();
    CHanafudaScreen* screen = game->screen;
    struct Step {
        int32_t setting, cell;
        // The wanted values are the whole state after the step, not the change it makes. The steps
        // build on each other, so reordering or removing one alters what the later ones should
        // expect.
        int32_t wantDifficulty, wantSake, wantRounds;
    };
    // Cells of 95 x 41 from (563, 247), 97 apart across and 48 down.
    const Step kSteps[] = {
        {0, 1, 1, 1, 0},
        {0, 3, 1, 1, 0},  // the expert level is closed
        {0, 2, 1, 1, 0},  // so is the advanced one
        {0, 0, 0, 1, 0},
        {3, 0, 0, 1, 0},  // already on
        {3, 2, 0, 0, 0},  // the off pair
        {3, 1, 0, 1, 0},  // the on pair again
        {4, 3, 0, 1, 3},
    };
    for (const Step& s : kSteps) {
        // The added 40 and 20 land near the middle of a cell, clear of its edges. Setting 3, cell
        // 2 gives x = 563 + 194 + 40 = 797 and y = 247 + 144 + 20 = 411.
        pointer.PointAt(563 + 97 * s.cell + 40, 247 + 48 * s.setting + 20);
        Frame();
        EXPECT_EQ(screen->difficulty, s.wantDifficulty) << s.setting << "," << s.cell;
        EXPECT_EQ(screen->sakeCombinations, s.wantSake) << s.setting << "," << s.cell;
        EXPECT_EQ(screen->roundsChoice, s.wantRounds) << s.setting << "," << s.cell;
    }
}

TEST_F(HanafudaScreens, ABannersBlurFadesOverItsFirst110FramesAndTheBannerEndsOnThe182ndUpdate) {
    UseRecordingEffects();
    HanafudaSettings settings;
    game->StartMatch(settings);
    game->rounds = 3;
    game->round = 1;
    game->table->Clear();
    game->deck->Shuffle(kDeckPosition);
    for (int32_t f = 0; f < 3; ++f) game->deck->UpdateCards();
    game->currentPlayer = 0;
    game->state = kStateSpecialHand;
    game->phase = 0;
    // Clearing both step and stepStarted makes the next frame enter the step afresh, and that is
    // when the banner is set up. That frame is not counted in the updates below.
    game->step = game->stepStarted = 0;
    Frame();  // the banner starts
    ASSERT_EQ(game->stepStarted, 1);
    ASSERT_NE(game->screen->banner, 0);
    EXPECT_TRUE(game->screen->IsItemShown(1, game->screen->banner));
    EXPECT_TRUE(game->screen->IsItemShown(1, 0));
    // The strength starts at 1.1 and drops by 0.01 an update: update 100 gives 1.1 - 0.99 = 0.11,
    // update 110 gives 0.01, and from 111 it stays at zero. The entries must be in rising order of
    // update, because the loop only ever waits for the next one.
    const struct {
        int32_t update;
        float strength;
    } kWant[] = {{1, 1.1f}, {2, 1.09f}, {100, 0.11f}, {110, 0.01f}, {111, 0.0f}, {181, 0.0f}};
    int32_t updates = 0;
    size_t next = 0;
    // The limit of 400 ends the loop if the banner never finishes; the count of 182 checked
    // afterwards would then fail.
    while (game->step == 0 && updates < 400) {
        Frame();
        ++updates;
        if (next < std::size(kWant) && kWant[next].update == updates) {
            // The effect is looked up again at each check, which also shows that it still exists
            // at update 181 with a strength of zero. It goes away only when the banner ends.
            CScreenEffectBase* blur = effects.Effect(kScreenEffectBlur);
            ASSERT_NE(blur, nullptr) << updates;
            BlurParams p;
            blur->GetParams(&p);
            EXPECT_NEAR(p.strength, kWant[next].strength, 1e-5f) << updates;
            EXPECT_EQ(p.alpha, 180u);
            EXPECT_EQ(p.mode, 4u);
            EXPECT_FLOAT_EQ(p.centreU, 0.5f);
            ++next;
        }
    }
    EXPECT_EQ(updates, 182);
    EXPECT_EQ(effects.Effect(kScreenEffectBlur), nullptr) << "the blur is removed with the banner";
    EXPECT_FALSE(game->screen->IsItemShown(1, 0));
}

TEST_F(HanafudaScreens, TheKoiKoiWindowShowsTheCpusAnswerAfter60FramesAndTakesItAfter91) {
    struct Case {
        int32_t round;  // the last round with its total winning the match: the CPU stops
        int32_t wantCursor;
    };
    // Round 3 of 3 makes the CPU stop, which moves the cursor to 1. Round 1 leaves rounds to play,
    // so it calls koi-koi and the cursor stays on 0.
    constexpr Case kCases[] = {{3, 1}, {1, 0}};
    for (const Case& c : kCases) {
        HanafudaSettings settings;
        // Both cases use the same game without a restart, so everything the first one changed, the
        // window's stage and cursor included, has to be set again below.
        game->StartMatch(settings);
        game->rounds = 3;
        game->round = c.round;
        game->table->Clear();
        game->deck->Shuffle(kDeckPosition);
        for (int32_t f = 0; f < 3; ++f) game->deck->UpdateCards();
        game->table->hands[1][0].card = &game->deck->cards[0];
        game->currentPlayer = 1;
        game->roundTotals[1] = 5;
        game->state = kStateKoiKoiChoice;
        game->choiceStage = game->stepStarted = 0;
        game->wait = 0;  // the last case's decision pause
        game->screen->ResetKoiKoiChoice();
        // Zero means not seen yet. The frames are counted from 1 so that no real frame can be
        // mistaken for it.
        int32_t shownAt = 0, takenAt = 0;
        for (int32_t f = 1; f <= 200 && takenAt == 0; ++f) {
            Frame();
            if (shownAt == 0 && game->screen->koiKoiCursor != 0) shownAt = f;
            if (game->choiceStage != 0) takenAt = f;
        }
        // After 60 frames of waiting the answer shows on the 61st. A koi-koi answer cannot be seen
        // this way, because the cursor starts on it and does not move, so shownAt stays 0.
        EXPECT_EQ(shownAt, c.wantCursor != 0 ? 61 : 0) << "round " << c.round;
        EXPECT_EQ(takenAt, 91) << "round " << c.round;
        EXPECT_EQ(game->choiceStage, c.wantCursor != 0 ? 2 : 1) << "stop or koi-koi";
    }
}

}  // namespace

namespace {

TEST_F(HanafudaScreens, TheResultsTotalLineShowsDifferenceStakeAndProductWithinEightDigits) {
    struct Case {
        int32_t score0, score1, stake;
        const char* plain;      // language 0
        const char* separated;  // language 3: the stake and the product with separators
    };
    // The line is the score difference, the stake and their product, each limited to eight digits.
    // 60 × 2000000 is 120000000 and is shown as 99999999, with the sign kept for a loss. In the
    // last case the difference itself, 4294967294, does not fit 32 bits and is limited too. In
    // language 3 the difference still has no separators.
    const Case kCases[] = {
        {7, 2, 200, "合計　5×200 = 1000点", "合計　5×200 = 1,000点"},
        {0, 3, 40, "合計　-3×40 = -120点", "合計　-3×40 = -120点"},
        {3, 3, 100, "合計　0×100 = 0点", "合計　0×100 = 0点"},
        {60, 0, 2000000, "合計　60×2000000 = 99999999点", "合計　60×2,000,000 = 99,999,999点"},
        {0, 60, 2000000, "合計　-60×2000000 = -99999999点", "合計　-60×2,000,000 = -99,999,999点"},
        {2147483647, -2147483647, 200, "合計　99999999×200 = 99999999点", "合計　99999999×200 = 99,999,999点"},
    };
    // The language is a global that other tests read. The checks in the loop are EXPECTs, which do
    // not leave the function, so the restore at the end is reached even when one fails.
    const int savedLanguage = g_LanguageIndex;
    for (int language : {0, 3}) {
        g_LanguageIndex = language;
        for (const Case& c : kCases) {
            EndMatch(0, c.stake, c.score0, c.score1);
            game->step = 5;
            game->timer = 0;
            Frame();
            EXPECT_STREQ(game->screen->resultLine5, language == 3 ? c.separated : c.plain)
                << c.score0 << " " << c.score1 << " " << c.stake;
            // Going back one step on the same match shows that the text is cleared when its step
            // is not reached, and not merely left empty from the start.
            game->step = 4;
            Frame();
            EXPECT_STREQ(game->screen->resultLine5, "") << "the line waits for its step";
            delete game->players[0];
            delete game->players[1];
            // The pointers are cleared along with the deletes so that nothing run later, the next
            // case included, can use or free the old agents.
            game->players[0] = game->players[1] = nullptr;
        }
    }
    g_LanguageIndex = savedLanguage;
}

}  // namespace

namespace {

// An object whose nodes carry the given ids (top-level sibling << 8 | number): a group for each top-level
// sibling and a node of `kind` per id under it.
zelk_test::CsbObjectSpec NodesObject(const std::vector<uint32_t>& ids, uint8_t kind) {
    zelk_test::CsbObjectSpec object;
    uint32_t siblings = 0;
    // The highest top-level sibling sets the number of groups. Ids 257 and 258 are 0x101 and
    // 0x102, so two groups are made, the first stays empty and both nodes go under group 1.
    for (uint32_t id : ids) siblings = std::max(siblings, (id >> 8) + 1);
    // The groups must be added before any other node: a group's index in the list then equals its
    // sibling number, and the parent set below can be taken straight from the id.
    for (uint32_t s = 0; s < siblings; ++s) {
        zelk_test::CsbNodeSpec group;
        group.kind = kCsbNodeGroup;
        object.nodes.push_back(group);
    }
    for (uint32_t id : ids) {
        zelk_test::CsbNodeSpec node;
        node.parent = int16_t(id >> 8);
        node.number = uint8_t(id & 0xFF);
        node.kind = kind;
        // The position follows from the id, so nodes of one object can be told apart by where
        // their text lands. Node 258 is at (20, 20) and node 267 at (110, 20).
        node.x = float(id & 0xFF) * 10.0f;
        node.y = float(id >> 8) * 20.0f;
        object.nodes.push_back(node);
    }
    zelk_test::CsbAnimSpec anim;
    object.anims.push_back(anim);
    return object;
}

// The last id is included. A step of 0x100 keeps the number and moves to the next top-level
// sibling, so 0x001 to 0x1301 gives node 1 under each of 20 groups. A step of 0 would never end.
std::vector<uint32_t> Range(uint32_t first, uint32_t last, uint32_t step = 1) {
    std::vector<uint32_t> ids;
    for (uint32_t id = first; id <= last; id += step) ids.push_back(id);
    return ids;
}

// The two koi-koi layouts with the text and value nodes the screens address.
std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> KoiKoiLayouts() {
    zelk_test::CsbProjectSpec first;
    first.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    // An object's place in the list is the item number the screens ask for, so each pass must add
    // exactly one object, even for items no test looks at.
    for (int32_t n = 0; n < kScreenItems; ++n) {
        switch (n) {
            case kItemName0:
            case kItemName1:
            case kItemPointsHeld: first.objects.push_back(NodesObject({257, 258}, kCsbNodeText)); break;
            case kItemMonth:
            case kItemMessage: first.objects.push_back(NodesObject({257}, kCsbNodeText)); break;
            case kItemSettingsFull: first.objects.push_back(NodesObject(Range(257, 261), kCsbNodeText)); break;
            case kItemSettingsBasic: first.objects.push_back(NodesObject(Range(257, 260), kCsbNodeText)); break;
            case kItemSettingsFullValues: first.objects.push_back(NodesObject(Range(0x001, 0x1301, 0x100), kCsbNodePicture)); break;
            case kItemSettingsBasicValues: first.objects.push_back(NodesObject(Range(0x001, 0x1101, 0x100), kCsbNodePicture)); break;
            case kItemResult: first.objects.push_back(NodesObject(Range(257, 285), kCsbNodeText)); break;
            default: first.objects.push_back(NodesObject({1}, kCsbNodePicture)); break;
        }
    }
    zelk_test::CsbProjectSpec second;
    second.textures = first.textures;
    for (int32_t n = 0; n < kScreenItems; ++n) second.objects.push_back(NodesObject({1}, kCsbNodePicture));
    return {{kHanafudaLayoutNames[0], first}, {kHanafudaLayoutNames[1], second}};
}

// Adds what HanafudaScreens does without: layouts the screens can bind and a font that keeps its
// last prints. Tests can then check the pattern a node shows, and the colour and place of a text,
// once enough frames have been pumped for the layouts to load.
class HanafudaLaidOutScreens : public HanafudaScreens {
protected:
    void SetUp() override {
        HanafudaScreens::SetUp();
        projects = std::make_unique<zelk_test::CseProjects>(KoiKoiLayouts());
        g_pFont = &font;
    }
    void TearDown() override {
        g_pFont = nullptr;
        HanafudaScreens::TearDown();
        // The projects go last, so the layout data outlives the game whose screens use it. The
        // global font pointer is cleared first, since the font is a member of this fixture.
        projects.reset();
    }
    // The settings screen once both layouts are up.
    void ReachLaidOutSettings(int32_t basicWins, int32_t advancedWins) {
        save->WriteS32(kHanafudaBasicWinsAt, basicWins);
        save->WriteS32(kHanafudaAdvancedWinsAt, advancedWins);
        for (int32_t f = 0; f < 40 && game->state != kStateTitle; ++f) {
            // The layouts arrive over several frames, so loading is pumped along with the game.
            // This is why the limit is higher than in ReachSettings.
            zelk_test::CseProjects::Pump();
            Frame();
        }
        ASSERT_EQ(game->state, kStateTitle);
        ASSERT_NE(game->screen->Item(0, kItemSettingsBasicValues), nullptr) << "the layouts are bound";
        ASSERT_NE(game->screen->Item(1, 14), nullptr);
        Press(kPadMenuDown);
        Frame(Confirm());
        for (int32_t f = 0; f < 60 && game->state == kStateTitle; ++f) Frame();
        ASSERT_EQ(game->state, kStateSettings);
    }
    float NodeFrame(int32_t item, uint32_t node) {
        CSENodeRecord* r = game->screen->Item(0, item)->FindNode(node);
        // No pattern has the value -1, so a missing node fails the comparison instead of passing
        // as pattern 0. The item itself must already be bound.
        return r != nullptr ? r->frame : -1.0f;
    }
    // The prints of the last frame whose text begins with `text`, in order.
    std::vector<CFont::PrintRecord> PrintsOf(const char* text) const {
        std::vector<CFont::PrintRecord> found;
        // m_prints counts on without limit while m_recent is a ring of eight. After 11 prints the
        // loop runs from 3 to 10 and reads slots 3 to 7, then 0 to 2, oldest first. Setting
        // m_prints to 0 hides older records without erasing them.
        const int32_t count = std::min<int32_t>(font.m_prints, 8);
        for (int32_t i = font.m_prints - count; i < font.m_prints; ++i) {
            const CFont::PrintRecord& r = font.m_recent[i % 8];
            if (std::strncmp(r.text, text, std::strlen(text)) == 0) found.push_back(r);
        }
        return found;
    }
    std::unique_ptr<zelk_test::CseProjects> projects;
    CFont font;
};

TEST_F(HanafudaLaidOutScreens, TheBasicPanelGreysTheUpperLevelsAndTheFullPanelOnlyTheClosedOne) {
    struct Case {
        int32_t basicWins, advancedWins, item;
        uint32_t levelNodes[4];
        float want[4];  // pattern 0 selected, 1 not, 2 greyed
    };
    // The panel follows from the basic wins, and the same level sits on different nodes in the
    // two: level 0 is 0x401 on the basic panel and 0x601 on the full one.
    const Case kCases[] = {
        {0, 0, kItemSettingsBasicValues, {0x401, 0x501, 0x601, 0x701}, {0, 1, 2, 2}},
        {5, 0, kItemSettingsFullValues, {0x601, 0x701, 0x801, 0x901}, {0, 1, 1, 2}},
        {5, 5, kItemSettingsFullValues, {0x601, 0x701, 0x801, 0x901}, {0, 1, 1, 1}},
    };
    for (const Case& c : kCases) {
        if (&c != &kCases[0]) {
            // The whole fixture is rebuilt, layouts and font included, because the wins have to be
            // in the save before the settings screen opens.
            TearDown();
            SetUp();
        }
        ReachLaidOutSettings(c.basicWins, c.advancedWins);
        for (int32_t d = 0; d < 4; ++d)
            EXPECT_FLOAT_EQ(NodeFrame(c.item, c.levelNodes[d]), c.want[d]) << c.basicWins << "/" << c.advancedWins << " level " << d;
        // Right to the last open level moves the selected pattern there.
        Hold(kPadMenuRight, 120);
        const int32_t highest = c.basicWins == 0 ? 1 : c.advancedWins == 0 ? 2 : 3;
        EXPECT_FLOAT_EQ(NodeFrame(c.item, c.levelNodes[highest]), 0.0f);
        EXPECT_FLOAT_EQ(NodeFrame(c.item, c.levelNodes[0]), 1.0f);
    }
}

TEST_F(HanafudaLaidOutScreens, TheSettingsLabelOfTheCurrentRowIsLitAndTheOthersAreNot) {
    ReachLaidOutSettings(0, 0);
    Press(kPadMenuDown);
    ASSERT_EQ(game->screen->settingsRow, 1);
    // The panel's own prints, apart from the rest of the frame's.
    font.m_prints = 0;
    game->screen->DrawSettings(0);
    ASSERT_EQ(font.m_prints, 4) << "the basic panel has four rows";
    const std::vector<CFont::PrintRecord> stake = PrintsOf("賭け点");
    const std::vector<CFont::PrintRecord> difficulty = PrintsOf("難易度");
    ASSERT_EQ(stake.size(), 1u);
    ASSERT_EQ(difficulty.size(), 1u);
    // Colour 3 is the lit label and colour 2 the unlit one. Row 1 is the stake, so only its label
    // is lit while the panel can be edited.
    EXPECT_EQ(stake[0].colour, GetUiColor(3));
    EXPECT_EQ(difficulty[0].colour, GetUiColor(2));
    font.m_prints = 0;
    game->screen->DrawSettings(1);
    for (const char* label : {"難易度", "賭け点", "回数"})
        EXPECT_EQ(PrintsOf(label).at(0).colour, GetUiColor(3)) << "read-only lights every label: " << label;
}

// The overlay takes the place of the current state's screen only: under it the table's names, month and
// scores are drawn as before.
TEST_F(HanafudaLaidOutScreens, TheTablesNamesMonthAndScoresStayDrawnUnderTheOverlay) {
    for (int32_t f = 0; f < 40 && game->state != kStateTitle; ++f) {
        zelk_test::CseProjects::Pump();
        Frame();
    }
    ASSERT_NE(game->screen->Item(0, kItemName0), nullptr) << "the layouts are bound";
    game->state = 14;
    game->round = 3;
    Frame(kMenuButton);
    ASSERT_EQ(game->overlayOpen, 1);
    ASSERT_EQ(game->overlayStage, 1);
    // Only what this one Draw prints should count. The font remembers eight prints, so the texts
    // looked for have to be among the last eight of the frame.
    font.m_prints = 0;
    game->Draw(22);
    EXPECT_EQ(PrintsOf(game->playerName).size(), 1u) << "the player's name plate";
    EXPECT_EQ(PrintsOf("三月").size(), 1u) << "the round's month";
    // Both scores are 0 and give the same text, hence two matches. The search compares the start
    // of a text, so a score of 10 would not be counted here.
    EXPECT_EQ(PrintsOf("0点").size(), 2u) << "both match scores";
}

TEST_F(HanafudaLaidOutScreens, TheResultsVerdictIsWarmForAWinAndCoolForALossOrATie) {
    struct Case {
        int32_t score0, score1;
        const char* verdict;
        uint32_t colour;
    };
    const Case kCases[] = {
        {5, 2, "あなたの勝ちです！", 0xFFFFFFDCu},
        {2, 5, "あなたの負けです。", 0xFFC8C8FFu},
        {3, 3, "同点です。", 0xFFC8C8FFu},
    };
    // The layouts are loaded once and serve all three cases; only the match result is replaced for
    // each.
    for (int32_t f = 0; f < 40 && game->state != kStateTitle; ++f) {
        zelk_test::CseProjects::Pump();
        Frame();
    }
    ASSERT_NE(game->screen->Item(0, kItemResult), nullptr);
    for (const Case& c : kCases) {
        EndMatch(0, 10, c.score0, c.score1);
        game->step = 3;
        game->timer = 0;
        font.m_prints = 0;
        game->Draw(22);
        const std::vector<CFont::PrintRecord> verdict = PrintsOf(c.verdict);
        ASSERT_EQ(verdict.size(), 1u) << c.verdict;
        EXPECT_EQ(verdict[0].colour, c.colour) << c.verdict;
        delete game->players[0];
        delete game->players[1];
        game->players[0] = game->players[1] = nullptr;
    }
}

TEST_F(HanafudaLaidOutScreens, TheCombinationPanelListsNamesDownOneColumnAndTheirPointsDownTheNext) {
    for (int32_t f = 0; f < 40 && game->state != kStateTitle; ++f) {
        zelk_test::CseProjects::Pump();
        Frame();
    }
    ASSERT_NE(game->screen->Item(0, kItemResult), nullptr);
    // Five lights and the chaff: two lines, so that the second line shows where a line's nodes follow.
    uint64_t captured = 0;
    // Each card is one bit, numbered from 0 to 47. The 1 has to be widened to 64 bits before the
    // shift, as cards 43 and 47 lie beyond a 32-bit value.
    for (int32_t card : {3, 11, 31, 43, 47, 0, 1, 4, 5, 8, 9, 12, 13, 16, 17}) captured |= uint64_t(1) << card;
    SetLanguageIndex(0);
    game->players[0] = new CHanafudaAgent(0, 0, 0);
    game->players[0]->captured = captured;
    // The combinations are worked out from the same cards by the game's own judge, so the two
    // fields agree as they would in play.
    game->players[0]->combinations = game->judge->Completed(captured);
    game->currentPlayer = 0;
    game->state = kStateShowCombinations;
    font.m_prints = 0;
    game->Draw(22);
    ASSERT_EQ(game->screen->combinationLineCount, 2);
    // The font keeps the frame's last eight prints: the second line, the total and the panels drawn after.
    const CFont::PrintRecord name = PrintsOf(game->screen->combinationNames[1]).at(0);
    const CFont::PrintRecord points = PrintsOf(game->screen->combinationPoints[1]).at(0);
    // Where the panel's name node and points node of the second line put a text.
    game->screen->PrintInNode(kItemResult, 258, "name node");
    const CFont::PrintRecord nameNode = PrintsOf("name node").at(0);
    game->screen->PrintInNode(kItemResult, 267, "points node");
    const CFont::PrintRecord pointsNode = PrintsOf("points node").at(0);
    EXPECT_EQ(name.x, nameNode.x);
    EXPECT_EQ(name.y, nameNode.y);
    EXPECT_EQ(points.x, pointsNode.x);
    EXPECT_EQ(points.y, pointsNode.y);
    delete game->players[0];
    game->players[0] = nullptr;
    SetLanguageIndex(3);
}

}  // namespace

namespace {

// The dealer texts and month numerals are the string table's once it has them; until then the built-in
// texts stand in.
TEST_F(HanafudaScreens, TheDealerTextsAndMonthNumeralsComeFromTheStringTableOnceBound) {
    const char* savedChoose = ChooseDealerText;
    const char* savedYou = YouAreDealerText;
    const char* savedMonth = MonthNumeralTexts[2];
    CCardManager deck;
    // Four cards make a month: 8 / 4 = 2 is the third month and 44 / 4 = 11 the twelfth, counted
    // from 0. The same index picks the numeral in MonthNumeralTexts.
    CCard* cards[2] = {&deck.cards[8], &deck.cards[44]};  // March and December
    float place[4] = {};
    CHanafudaScreen& screen = *game->screen;
    const struct {
        const char* choose;
        const char* you;
        const char* march;
        const char* wantChoose;
        const char* wantYou;
        const char* wantMarch;
    } kCases[] = {
        {"", "", "", "親を決定します。どちらか選択してください。", "あなたが親です。", "三月"},
        {"Pick a card.", "You deal.", "III", "Pick a card.", "You deal.", "III月"},
    };
    for (const auto& c : kCases) {
        ChooseDealerText = c.choose;
        YouAreDealerText = c.you;
        MonthNumeralTexts[2] = c.march;
        screen.DrawDealerChoice(0, cards[0], place);
        // Both draw calls write the same message field, so each text has to be checked before the
        // next call replaces it.
        EXPECT_STREQ(screen.message, c.wantChoose);
        screen.DrawDealerShown(0, cards, 0, 0, true, place);
        EXPECT_STREQ(screen.message, c.wantYou);
        // The table holds the numeral alone and the screen adds the month sign, which turns III
        // into III月. December's entry is left untouched, so its text is the same in both cases.
        EXPECT_STREQ(screen.dealerMonths[0], c.wantMarch);
        EXPECT_STREQ(screen.dealerMonths[1], "十二月");
    }
    ChooseDealerText = savedChoose;
    YouAreDealerText = savedYou;
    MonthNumeralTexts[2] = savedMonth;
}

}  // namespace

namespace {

using namespace mngHanafuda;

// The table's first pass lays the stage's background over the whole screen, once the stage is loaded.
TEST_F(HanafudaScreens, TheBackgroundCoversTheWholeScreenOnceTheStageIsLoaded) {
    auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
    zelk_test::ScopedGraphics graphics;
    // The layout page's own shape, whatever display an earlier test left: a wider one narrows the quad.
    zelk_test::DisplaySizeScope display;
    Brix::record_display_size(1280, 720);
    const std::string dds = zelk_test::sized_dds(64, 32);
    const int32_t picture = vqd::gs_create_texture_from_memory(dds.data(), dds.size(), "hanafuda_bg.dds", -1, 1);
    ASSERT_GE(picture, 0);
    game->screen->background = uint32_t(picture);
    // The unloaded pass has to come first, since the flag is only ever set on the stage and not
    // cleared again.
    for (const bool loaded : {false, true}) {
        // A new recording for each pass keeps the quads of one draw from being counted in the
        // other.
        zelk_test::recording_context gs;
        if (loaded) stage->stageStateFlags |= CActionStage::kStageLoaded;
        game->Draw(0);
        std::optional<zelk_test::DrawnQuad> shown;
        // The one quad drawn at once (its height follows the test display's shape).
        for (const zelk_test::DrawnQuad& q : zelk_test::immediate_quads(gs))
            if (q.width() == 1280.0f) shown = q;
        ASSERT_EQ(shown.has_value(), loaded);
        if (!loaded) continue;
        EXPECT_FLOAT_EQ(shown->centreX(), 640.0f);
        EXPECT_FLOAT_EQ(shown->centreY(), 360.0f);
    }
    vqd::gs_release_texture(picture);  // the screen only looks its background up: the reference is the test's
}

}  // namespace
