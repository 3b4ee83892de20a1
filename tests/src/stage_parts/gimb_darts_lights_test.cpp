// The darts board's commands, layers and programs, driven on a bare set of lights.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/stage_parts/stage_parts_darts_lights.h"
#include "tests/support/darts_command_writer.h"

namespace {

// Expected colour component of one command character. '@' (64) stands for 0 and 'O' (79) for 15,
// so 'O' gives 15 * 0.0625 * 50 / 255, about 0.184.
float GimbDartsComponent(char c) { return float(int32_t(c) - 64) * 0.0625f * 50.0f / 255.0f; }

// Lights and state without a stage part around them. The state holds 256 program steps of up to
// 254 characters, over 64 KB, and lives on the heap here. The constructor's reset leaves the
// all-off command in layer 0, so a test that sets layer 0 replaces that command.
struct GimbDartsBoard {
    std::unique_ptr<DartsBoardLights> lights = std::make_unique<DartsBoardLights>();
    std::unique_ptr<DartsLightState> state = std::make_unique<DartsLightState>();
    GimbDartsBoard() { DartsLightStateReset(state.get()); }
    // One board update's colour work: the program step, the layers, every light's fade.
    void Update() {
        // The step comes first because it puts the program's command into layer 2 before the
        // layers are applied. The fades come last, as they turn what the layers set on each light
        // into its colour.
        DartsBoardStepProgram(state.get());
        DartsBoardApplyLayers(lights.get(), state.get());
        for (DartsBoardLight& l : lights->ring) DartsBoardUpdateLight(&l);
        for (DartsBoardLight& l : lights->bull) DartsBoardUpdateLight(&l);
    }
    // Takes a segment's printed number, 1 to 20, not its place around the board: ring 3, number 3
    // is index 62. There is no range check.
    const DartsBoardLight& Ring(int ring, int number) const { return lights->ring[ring * 20 + number - 1]; }
};

void GimbExpectColour(const DartsBoardLight& l, float r, float g, float b, const char* what) {
    EXPECT_FLOAT_EQ(l.colour[0], r) << what;
    EXPECT_FLOAT_EQ(l.colour[1], g) << what;
    EXPECT_FLOAT_EQ(l.colour[2], b) << what;
    EXPECT_FLOAT_EQ(l.colour[3], 0.0f) << what;
}

TEST(DartsBoardLetters, MapNumbersToLettersAroundTheBoard) {
    struct Case {
        int32_t number;
        char letter;
    };
    // The letters run anticlockwise from 20 at the top: A is 20, B is 5, and T is 1, just
    // clockwise of 20. Numbers off the board give '\0'.
    constexpr Case kCases[] = {{20, 'A'}, {5, 'B'}, {1, 'T'}, {3, 'K'}, {18, 'S'}, {0, '\0'}, {21, '\0'}, {-1, '\0'}};
    for (const Case& c : kCases) EXPECT_EQ(DartsBoardLetterOfNumber(c.number), c.letter) << c.number;
    for (int32_t n = 1; n <= 20; ++n) EXPECT_EQ(DartsBoardNumberOfLetter(DartsBoardSegmentOfNumber(n)), n) << n;
}

TEST(DartsBoardCommands, DoubleBullHitLightsTheInnerBullAtTheNextUpdate) {
    GimbDartsBoard b;
    // An entry is five characters: letter, ring bits, red, green, blue. Here '@' means no ring
    // bits, which with the letter A selects the inner bull, and "OO@" is red and green at 15 with
    // no blue.
    DartsLightStateSetLayer(b.state.get(), 0, "(01A@OO@)");
    b.Update();
    GimbExpectColour(b.lights->bull[0], GimbDartsComponent('O'), GimbDartsComponent('O'), 0.0f, "inner bull");
    GimbExpectColour(b.lights->bull[1], 0, 0, 0, "outer bull");
    for (const DartsBoardLight& l : b.lights->ring) {
        EXPECT_EQ(l.colour[0], 0.0f);
        EXPECT_EQ(l.colour[1], 0.0f);
    }
}

TEST(DartsBoardCommands, UIgnoresItsBitsAndXSelectsItsHalf) {
    GimbDartsBoard b;
    b.lights->bull[1].colour[0] = 0.5f;  // something 'U' must clear
    // Two entries, applied in order. U sets every light to "@@@", black, whatever its 'o' says; X
    // then lights its half in ring 0 only. Were U to come second, it would wipe out what X lit.
    DartsBoardApplyCommand(b.lights.get(), "(02Uo@@@X1OO@)", 0);
    for (DartsBoardLight& l : b.lights->ring) DartsBoardUpdateLight(&l);
    for (DartsBoardLight& l : b.lights->bull) DartsBoardUpdateLight(&l);
    const float y = GimbDartsComponent('O');
    // The halves alternate around the board: X covers B, D, F and so on to T, W covers A, C, E to
    // S. Neighbouring segments therefore never share a half.
    for (int n : {5, 9, 11, 16, 19, 17, 15, 6, 4, 1}) GimbExpectColour(b.Ring(0, n), y, y, 0, "x half, ring 0");
    for (int n : {20, 12, 14, 8, 7, 3, 2, 10, 13, 18}) GimbExpectColour(b.Ring(0, n), 0, 0, 0, "w half, ring 0");
    GimbExpectColour(b.Ring(1, 5), 0, 0, 0, "x half, ring 1");
    GimbExpectColour(b.lights->bull[1], 0, 0, 0, "outer bull");
}

// In the ring bits, 1 selects ring 0 and 8 selects ring 3, while 32 on the letter A selects the
// outer bull. The entry K, 8, green 15 should thus light only number 3 in ring 3.
TEST(DartsBoardCommands, WrittenEntriesLightTheirSegmentsRingsAndBulls) {
    using zelk_test::DartsEntry;
    struct Case {
        DartsEntry entry;
        int ring;    // 4: the bulls
        int number;  // the segment's number, or the bull (0 inner, 1 outer)
    } cases[] = {
        {{'T', 1, 15, 0, 0}, 0, 1},   // segment 1, ring 0
        {{'K', 8, 0, 15, 0}, 3, 3},   // segment 3, ring 3
        {{'A', 32, 0, 0, 15}, 4, 1},  // the outer bull
    };
    for (const Case& c : cases) {
        GimbDartsBoard b;
        const std::string command = zelk_test::write_darts_command({c.entry});
        DartsBoardApplyCommand(b.lights.get(), command.c_str(), 0);
        for (DartsBoardLight& l : b.lights->ring) DartsBoardUpdateLight(&l);
        for (DartsBoardLight& l : b.lights->bull) DartsBoardUpdateLight(&l);
        const DartsBoardLight& lit = c.ring == 4 ? b.lights->bull[c.number] : b.Ring(c.ring, c.number);
        GimbExpectColour(lit, GimbDartsComponent(char('@' + c.entry.red)), GimbDartsComponent(char('@' + c.entry.green)),
                         GimbDartsComponent(char('@' + c.entry.blue)), command.c_str());
        int litCount = 0;
        // The comparison adds 0 or 1 per light, so the total shows that nothing besides the
        // expected light was lit.
        for (const DartsBoardLight& l : b.lights->ring) litCount += l.colour[0] + l.colour[1] + l.colour[2] > 0.0f;
        for (const DartsBoardLight& l : b.lights->bull) litCount += l.colour[0] + l.colour[1] + l.colour[2] > 0.0f;
        EXPECT_EQ(litCount, 1) << command;
    }
    // A written program: one step per command, in order.
    const std::string first = zelk_test::write_darts_command({{'T', 1, 15, 0, 0}});
    const std::string second = zelk_test::write_darts_command({{'U', 0, 0, 0, 0}});
    GimbDartsBoard b;
    DartsLightStateLoadProgramText(b.state.get(), zelk_test::write_darts_program({first, second}).c_str());
    ASSERT_EQ(b.state->stepCount, 2);
    EXPECT_EQ(b.state->program[0], first);
    EXPECT_EQ(b.state->program[1], second);
}

// No light update runs here, so the colours would not tell. The witness is fresh, which a command
// sets on every light it reaches.
TEST(DartsBoardCommands, MalformedCommandsAndEntriesChangeNothing) {
    constexpr const char* kCommands[] = {
        "01A@OO@)",     // no "("
        "(01A@OO@",     // no ")"
        "(0xA@OO@)",    // count not a number
        "(00A@OO@)",    // count 0
        "(01Y@OO@)",    // a letter outside A-X
        "(01A@O)",      // an entry cut short
        "(",            // nothing at all
    };
    for (const char* c : kCommands) {
        GimbDartsBoard b;
        DartsBoardApplyCommand(b.lights.get(), c, 0);
        EXPECT_EQ(b.lights->bull[0].fresh, 0) << c;
        for (const DartsBoardLight& l : b.lights->ring) EXPECT_EQ(l.fresh, 0) << c;
    }
}

TEST(DartsBoardCommands, ACountAboveTheEntriesAppliesTheEntriesThere) {
    GimbDartsBoard b;
    // The count is an upper limit: it says 3, two entries follow, and both are applied. An entry
    // cut short, by contrast, is not applied at all.
    DartsBoardApplyCommand(b.lights.get(), "(03A@OO@T1@O@)", 0);
    EXPECT_EQ(b.lights->bull[0].fresh, 1);
    EXPECT_EQ(b.Ring(0, 1).fresh, 1);
}

TEST(DartsBoardCommands, OverlayHoldInLayerOneActsOnlyOnLightsLayerZeroSetThatUpdate) {
    GimbDartsBoard b;
    DartsLightStateSetLayer(b.state.get(), 0, "(01T1O@@)");
    DartsLightStateSetLayer(b.state.get(), 1, "(01T1@@@)");
    const float red = GimbDartsComponent('O');
    // Layer 0 sets the red and marks the light fresh. The "@@@" of layer 1 then does not mean
    // black: it gives the fresh light a fade length of 3, so this update shows one third.
    b.Update();
    EXPECT_FLOAT_EQ(b.Ring(0, 1).colour[0], red / 3.0f);
    EXPECT_EQ(b.Ring(0, 1).fadeLength, 3.0f);

    // Layer 0 gone: the hold finds no fresh light and changes nothing; the fade runs out.
    DartsLightStateClearLayer(b.state.get(), 0);
    // These two updates bring the fade to two thirds and then to full red. With layer 0 cleared no
    // all-off command runs either, so the light keeps its colour afterwards.
    b.Update();
    b.Update();
    EXPECT_FLOAT_EQ(b.Ring(0, 1).colour[0], red);
    b.Update();
    EXPECT_FLOAT_EQ(b.Ring(0, 1).colour[0], red);
    EXPECT_EQ(b.Ring(0, 1).fadeLength, 3.0f);
    EXPECT_EQ(b.Ring(0, 1).fresh, 0);
}

TEST(DartsBoardCommands, OverlayHoldFadesInThirds) {
    GimbDartsBoard b;
    DartsBoardApplyCommand(b.lights.get(), "(01T1O@@)", 0);
    // The last argument, 1, applies the command as an overlay, where "@@@" is a hold and not
    // black. It has to follow the plain command, because it acts only on a light that is already
    // fresh.
    DartsBoardApplyCommand(b.lights.get(), "(01T1@@@)", 1);
    const float red = GimbDartsComponent('O');
    const float want[] = {red / 3.0f, red * 2.0f / 3.0f, red};
    for (float w : want) {
        DartsBoardUpdateLight(&b.lights->ring[0]);
        EXPECT_FLOAT_EQ(b.lights->ring[0].colour[0], w);
    }
}

TEST(DartsBoardPrograms, StepsEndOnTheLastStepOrLoop) {
    const char* steps[] = {"(01A@O@@)", "(01A@@O@)", "(01A@@@O)"};
    struct Case {
        int32_t loop;
        int want[6];
    };
    constexpr Case kCases[] = {{0, {0, 1, 2, 2, 2, 2}}, {1, {0, 1, 2, 0, 1, 2}}};
    for (const Case& c : kCases) {
        GimbDartsBoard b;
        DartsLightStateLoadProgramList(b.state.get(), steps, 3);
        b.state->loop = c.loop;
        for (int u = 0; u < 6; ++u) {
            // The first call delivers step 0, so the programs part at the fourth update: without
            // loop it stays on step 2, with loop it is back at step 0.
            DartsBoardStepProgram(b.state.get());
            EXPECT_STREQ(b.state->layer[2], steps[c.want[u]]) << "loop " << c.loop << " update " << u;
        }
    }
}

TEST(DartsBoardPrograms, TextGroupsBecomeSteps) {
    GimbDartsBoard b;
    // Text outside the groups is skipped. After "(( (" the group starts at the last "(" before the
    // ")", and the final "(" has no end and gives no step.
    DartsLightStateLoadProgramText(b.state.get(), "x(01A@OO@)\r\n(01B?O@@)(( (01C?O@@) tail (");
    ASSERT_EQ(b.state->stepCount, 3);
    EXPECT_STREQ(b.state->program[0], "(01A@OO@)");
    EXPECT_STREQ(b.state->program[1], "(01B?O@@)");
    EXPECT_STREQ(b.state->program[2], "(01C?O@@)");

    // A text without groups leaves an empty program; layer 2 keeps its last command.
    DartsBoardStepProgram(b.state.get());
    DartsLightStateLoadProgramText(b.state.get(), "no groups here");
    EXPECT_EQ(b.state->stepCount, 0);
    EXPECT_EQ(b.state->currentStep, 0);
    // The old text is still in storage, so stepCount, not the text, tells which steps are valid.
    EXPECT_STREQ(b.state->program[0], "(01A@OO@)");
    DartsBoardStepProgram(b.state.get());
    EXPECT_STREQ(b.state->layer[2], "(01A@OO@)");
}

TEST(DartsBoardPrograms, StorageLimitsHold) {
    GimbDartsBoard b;
    // A group too long for a step is left out; the steps around it stay.
    const std::string longGroup = "(" + std::string(260, 'A') + ")";
    DartsLightStateLoadProgramText(b.state.get(), ("(01A@OO@)" + longGroup + "(01B?O@@)").c_str());
    ASSERT_EQ(b.state->stepCount, 2);
    EXPECT_STREQ(b.state->program[1], "(01B?O@@)");

    // More than 256 groups: the first 256 are kept.
    std::string many;
    for (int i = 0; i < 300; ++i) many += "(01A@OO@)";
    DartsLightStateLoadProgramText(b.state.get(), many.c_str());
    EXPECT_EQ(b.state->stepCount, 256);

    // A list: count capped at 256, each step cut at 254 characters.
    std::vector<std::string> owned(300, std::string(400, 'x'));
    std::vector<const char*> list;
    for (const std::string& s : owned) list.push_back(s.c_str());
    // A null entry becomes an empty step and keeps its place, so the steps after it do not move
    // up.
    list[1] = nullptr;
    DartsLightStateLoadProgramList(b.state.get(), list.data(), int32_t(list.size()));
    EXPECT_EQ(b.state->stepCount, 256);
    // 254 characters hold exactly 50 entries: 50 * 5, plus the parentheses and the two count
    // digits.
    EXPECT_EQ(std::strlen(b.state->program[0]), 254u);
    EXPECT_STREQ(b.state->program[1], "");

    // Layers: at most 254 characters, layers outside 0-2 untouched.
    DartsLightStateSetLayer(b.state.get(), 1, owned[0].c_str());
    EXPECT_EQ(std::strlen(b.state->layer[1]), 254u);
    DartsLightStateSetLayer(b.state.get(), 3, "(01A@OO@)");
    DartsLightStateSetLayer(b.state.get(), -1, "(01A@OO@)");
    EXPECT_EQ(DartsLightStateIsLayerSet(b.state.get(), 3), 0);
}

TEST(DartsBoardPrograms, LayerFromGroupTakesTheFirstClosedGroup) {
    struct Case {
        const char* text;
        const char* want;
    };
    // 256 characters, two over the limit. The string is named because kCases keeps only its
    // pointer, which must stay valid through the loop.
    const std::string tooLong = "(" + std::string(254, 'A') + ")";
    const Case kCases[] = {
        {"ab(x(01A@OO@)yy)(01B?O@@)", "(01A@OO@)"},
        {"no group", ""},
        {"(01A@OO@", ""},
        {")(01A@OO@)", ""},
        {tooLong.c_str(), ""},
    };
    for (const Case& c : kCases) {
        GimbDartsBoard b;
        // The first ")" decides, together with the last "(" before it, so a ")" ahead of every "("
        // finds nothing. The reset left the all-off command in layer 0; the empty results
        // therefore show that a failed search clears the layer.
        DartsLightStateSetLayerFromGroup(b.state.get(), c.text);
        EXPECT_STREQ(b.state->layer[0], c.want) << c.text;
    }
}

TEST(DartsBoardPrograms, ResetLeavesOnlyTheAllOffLayer) {
    GimbDartsBoard b;
    // The program, the loop flag and layers 1 and 2 are all filled first, so the checks below see
    // what the reset itself clears.
    DartsLightStateLoadBuiltInProgram(b.state.get(), 3);
    b.state->loop = 1;
    DartsLightStateSetLayer(b.state.get(), 1, "(01A@OO@)");
    DartsBoardStepProgram(b.state.get());
    DartsLightStateReset(b.state.get());
    EXPECT_EQ(b.state->loop, 0);
    EXPECT_EQ(b.state->currentStep, 0);
    EXPECT_STREQ(b.state->layer[0], kDartsAllOffCommand);
    EXPECT_EQ(DartsLightStateIsLayerSet(b.state.get(), 1), 0);
    EXPECT_EQ(DartsLightStateIsLayerSet(b.state.get(), 2), 0);
    EXPECT_STREQ(b.state->program[0], "");
}

TEST(DartsBoardPrograms, BuiltInProgramsAreWellFormedCommands) {
    constexpr int32_t kSteps[] = {1, 1, 7, 42, 200};
    for (int32_t n = 0; n < 5; ++n) {
        GimbDartsBoard b;
        DartsLightStateLoadBuiltInProgram(b.state.get(), n);
        ASSERT_EQ(b.state->stepCount, kSteps[n]) << n;
        for (int32_t i = 0; i < kSteps[n]; ++i) {
            const std::string s = b.state->program[i];
            // Guards the lines below: substr and stoi would throw on a step too short to hold its
            // count.
            ASSERT_GE(s.size(), 4u) << n << ":" << i;
            EXPECT_EQ(s.front(), '(');
            EXPECT_EQ(s.back(), ')');
            // The count must match the length exactly: "(02Uo@@@X1OO@)" has 2 * 5 + 4 = 14
            // characters.
            EXPECT_EQ(size_t(std::stoi(s.substr(1, 2))) * 5 + 4, s.size()) << n << ":" << i << " " << s;
        }
    }
    GimbDartsBoard b;
    DartsLightStateLoadBuiltInProgram(b.state.get(), 2);
    EXPECT_STREQ(b.state->program[0], "(02Uo@@@X1OO@)");
    DartsLightStateLoadBuiltInProgram(b.state.get(), 3);
    EXPECT_STREQ(b.state->program[41], kDartsAllOffCommand);
    DartsLightStateLoadBuiltInProgram(b.state.get(), 5);  // no such program: unchanged
    EXPECT_EQ(b.state->stepCount, 42);
}

TEST(DartsBoardLights, UpdateBuildsTheWorldMatrixFromRotationAndPosition) {
    DartsBoardLight l;
    const float half = 0.70710678f;
    // A quaternion in x, y, z, w order; sine and cosine of the half angle, 45 degrees, are both
    // 0.7071.
    const float rotation[4] = {0, half, 0, half};  // a quarter turn about y
    std::memcpy(l.rotation, rotation, sizeof rotation);
    l.position[0] = 1, l.position[1] = 2, l.position[2] = 3;
    DartsBoardUpdateLight(&l);
    // Each group of four is the image of one axis: x turns to -z (world[2] is -1) and z to x
    // (world[8] is 1). The position fills 12 to 14 unrotated.
    EXPECT_NEAR(l.world[0], 0.0f, 1e-6);
    EXPECT_NEAR(l.world[2], -1.0f, 1e-6);
    EXPECT_NEAR(l.world[8], 1.0f, 1e-6);
    EXPECT_EQ(l.world[12], 1.0f);
    EXPECT_EQ(l.world[13], 2.0f);
    EXPECT_EQ(l.world[14], 3.0f);
    EXPECT_EQ(l.world[15], 1.0f);
}

}  // namespace
