/*
 * Checks what MGBattingSound asks its output to play by putting a recorder in the output's place.
 * Jingles are queued and the ambience volume is adjusted in Update, whereas voices and cues go out
 * at once. Choices among several cues depend on g_Random15State, so setting a seed before a call
 * makes the result predictable. The fixture installs its own action manager, from which the sound
 * takes the time scale and the current stage.
 */
#include "src/minigame/18BattingCenter/batting_sound.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/wanderer/random15.h"

namespace {

// Records what the batting sound plays; streams start with handle 7 at volume 100.
class SoundOutRecorder final : public MGBattingSoundOut {
public:
    // Only x of the position is kept, which is enough to tell that the caller's point was passed
    // on.
    struct Played {
        uint32_t cue;
        bool positioned;
        float x;
    };
    uint32_t PlayCue(uint32_t cue) override {
        played.push_back({cue, false, 0.0f});
        return 1;
    }
    // Hands out 33 both as the result and through the pointer, when one is given, so a test can
    // see that the handle reaches the caller.
    uint32_t PlayCueAt(uint32_t cue, const MGBattingVec& at, int32_t* handle) override {
        played.push_back({cue, true, at.x});
        if (handle != nullptr) *handle = 33;
        return 33;
    }
    uint32_t StartStream(const char* path, bool aix) override {
        streamPath = path;
        streamAix = aix;
        started = true;
        return 7;
    }
    bool IsStreamStarted(uint32_t handle) override { return started && handle == 7; }
    int32_t StreamVolume(uint32_t) override { return volume; }
    // The new volume counts at once, whatever the fade length, so the next Update already reads
    // the target value and has no reason to fade again.
    void SetStreamVolume(uint32_t, int32_t v, int32_t frames) override {
        volume = v;
        fades.push_back(frames);
    }
    // Clears started as well, so a stopped stream no longer reports itself as running.
    void StopStream(uint32_t handle, int32_t frames) override {
        stopped.push_back({handle, frames});
        started = false;
    }
    std::vector<uint32_t> Cues() const {
        std::vector<uint32_t> out;
        for (const Played& p : played) out.push_back(p.cue);
        return out;
    }

    std::vector<Played> played;
    std::string streamPath;
    bool streamAix = false, started = false;
    int32_t volume = 100;
    std::vector<int32_t> fades;
    std::vector<std::pair<uint32_t, int32_t>> stopped;
};

class BattingSoundCues : public ::testing::Test {
protected:
    // The manager is installed before the sound is made, and the random state is saved because the
    // tests overwrite it.
    void SetUp() override {
        saved = g_Batting;
        g_Batting = MGBattingGlobals{};
        savedManager = g_pActionManager;
        g_pActionManager = &manager;
        savedRandom = g_Random15State;
        MakeSound();
    }
    // The sound goes first: its destructor stops the ambience through the recorder, which must
    // still exist.
    void TearDown() override {
        sound.reset();
        g_Random15State = savedRandom;
        manager.DestroyAll();
        g_pActionManager = savedManager;
        g_Batting = saved;
    }
    // The old sound is destroyed before the new one is built. Plain assignment would let both live
    // for a moment, and the old destructor, which leaves g_Batting.sound null, could then clear
    // the new one's entry.
    void MakeSound() {
        sound.reset();
        sound = std::make_unique<MGBattingSound>();
        sound->out = &out;
    }
    static constexpr uint32_t Cue(uint32_t sheet, uint32_t cue) { return BattingCueId(sheet, cue); }

    MGBattingGlobals saved;
    CActionManager manager;
    CActionManager* savedManager = nullptr;
    uint32_t savedRandom = 0;
    SoundOutRecorder out;
    std::unique_ptr<MGBattingSound> sound;
};

TEST_F(BattingSoundCues, QueuedJinglesPlayOnceAtTheNextUpdateTheLastPanelWinning) {
    struct Case {
        const char* what;
        std::vector<int> queued;  // 0 panel, 1 last panel, 2 home run
        std::vector<uint32_t> played;
    };
    // Cue 36 serves both the last panel and a home run, and 35 an ordinary panel. A last panel
    // replaces the ordinary one in either order, repeated requests merge into one, and a panel
    // sounds before a home run even when queued after it.
    const Case cases[] = {
        {"one panel", {0}, {Cue(665, 35)}},
        {"a bingo card's last cell with another cell", {0, 1}, {Cue(665, 36)}},
        {"the last cell first", {1, 0}, {Cue(665, 36)}},
        {"a bonus and a panel", {2, 0}, {Cue(665, 35), Cue(665, 36)}},
        {"two home runs", {2, 2}, {Cue(665, 36)}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        out.played.clear();
        for (int q : c.queued) {
            if (q == 2) sound->QueueHomerunJingle();
            else sound->QueuePanelJingle(q == 1);
        }
        EXPECT_TRUE(out.played.empty()) << c.what << ": nothing before the update";
        sound->Update();
        EXPECT_EQ(out.Cues(), c.played) << c.what;
        // A second update without new requests must add nothing, which shows that the first one
        // emptied the queue.
        sound->Update();
        EXPECT_EQ(out.Cues(), c.played) << c.what << ": played once";
    }
}

TEST_F(BattingSoundCues, TheAmbienceFollowsTheGamesTimeScaleAndFadesOutWithTheSound) {
    EXPECT_EQ(sound->PlayAmbience(), 1);
    EXPECT_EQ(out.streamPath, "data/sound/stream/amb_battig.aix");
    EXPECT_TRUE(out.streamAix);
    EXPECT_EQ(sound->ambience, 7u);
    sound->Update();
    EXPECT_TRUE(out.fades.empty()) << "at full speed the volume stays";
    // A scale of 0.25 turns the volume from 100 to 25, reached by a fade of 6 frames. While the
    // scale stays the same, further updates start no new fade.
    manager.SetTimeScale(0, 0.25f);
    manager.RunFrame();  // the manager takes the new scale at its frame
    ASSERT_FLOAT_EQ(manager.GetScaledDeltaTime(0), 0.25f);
    sound->Update();
    EXPECT_EQ(out.volume, 25);
    EXPECT_EQ(out.fades, (std::vector<int32_t>{6}));
    sound->Update();
    EXPECT_EQ(out.fades.size(), 1u) << "no change, no new fade";
    manager.SetTimeScale(0, 1.0f);
    manager.RunFrame();
    sound->Update();
    EXPECT_EQ(out.volume, 100);
    // Destroying the sound stops stream 7 with a fade of 30 frames and clears its entry in the
    // globals.
    sound.reset();
    ASSERT_EQ(out.stopped.size(), 1u);
    EXPECT_EQ(out.stopped[0], (std::pair<uint32_t, int32_t>{7u, 30}));
    EXPECT_EQ(g_Batting.sound, nullptr);
}

// A speaker with no lines for the situation, or an unknown speaker, returns false and plays
// nothing. For example, 127 % 3 = 1 picks the second of three lines, while situation 35 acts like
// 3 because 35 % 32 = 3.
TEST_F(BattingSoundCues, ALineIsDrawnAmongTheSpeakersLinesForTheSituation) {
    struct Case {
        int32_t speaker, situation;
        uint32_t seed;  // the generator's state before the draw
        bool spoken;
        uint32_t cue;
    };
    // seed 0 draws 127 (odd, index 1 of 2, 127 % 3 = 1, 127 % 4 = 3); seed 1 draws 212 (even, 212 % 3 = 2).
    const Case cases[] = {
        {0, 3, 0, true, Cue(151, 1)},      {0, 3, 1, true, Cue(151, 0)},   {0, 8, 0, true, Cue(1236, 1)},
        {1, 8, 0, true, Cue(1643, 0)},     {2, 9, 0, true, Cue(1347, 6)},  {3, 10, 0, true, Cue(1348, 7)},
        {4, 4, 1, true, Cue(740, 2)},      {4, 5, 0, true, Cue(740, 6)},   {4, 3, 0, false, 0},
        {0, 11, 0, false, 0},              {6, 3, 0, false, 0},            {0, 12, 0, false, 0},
        {0, 3 + 32, 0, true, Cue(151, 1)},  // the situation's bit is taken modulo 32
    };
    for (const Case& c : cases) {
        out.played.clear();
        // Set anew for each case, because every draw advances the generator.
        g_Random15State = c.seed;
        int32_t handle = -1;
        EXPECT_EQ(sound->PlayVoice(c.speaker, c.situation, {2.0f, 0, 0, 1}, &handle), c.spoken) << c.speaker << " " << c.situation;
        if (!c.spoken) {
            EXPECT_TRUE(out.played.empty()) << c.speaker << " " << c.situation;
            continue;
        }
        ASSERT_EQ(out.played.size(), 1u);
        EXPECT_EQ(out.played[0].cue, c.cue) << c.speaker << " " << c.situation;
        EXPECT_TRUE(out.played[0].positioned);
        EXPECT_FLOAT_EQ(out.played[0].x, 2.0f);
        EXPECT_EQ(handle, 33) << "the line's handle for the lip-sync";
    }
}

TEST_F(BattingSoundCues, EachRequestPlaysItsCueOrChoice) {
    struct Case {
        int32_t which;
        uint32_t seed;
        uint32_t cue;
        bool positioned;
    };
    // Requests with one cue ignore the seed. Those with two follow the parity of the draw: a
    // release plays 9 for 127 and 8 for 212. The last column tells whether the cue is played at
    // the given point or without a position.
    const Case cases[] = {
        {kBattingCueStart, 0, Cue(2, 49), false},        {kBattingCueMachine, 0, Cue(665, 18), true},
        {kBattingCueRelease, 0, Cue(665, 9), true},       {kBattingCueRelease, 1, Cue(665, 8), true},
        {kBattingCueSwing, 0, Cue(665, 0), true},         {kBattingCuePass, 0, Cue(665, 4), true},
        {kBattingCueBounce, 0, Cue(665, 7), true},        {kBattingCueFirstBounce, 0, Cue(665, 6), true},
        {kBattingCueFirstBounce, 1, Cue(665, 5), true},   {kBattingCueLastBall, 0, Cue(2, 56), false},
        {kBattingCuePinup, 0, Cue(665, 4), false},        {kBattingCueBoardStop, 0, Cue(665, 10), true},
        {kBattingCueBallInHand, 0, Cue(665, 10), true},   {kBattingCueResult, 0, Cue(1, 12), false},
        {kBattingCueRecord, 0, Cue(1, 17), false},
        {kBattingCueHit, 0, Cue(665, 16), true},  // away from the hall: the default list, 127 % 4 = 3
    };
    for (const Case& c : cases) {
        out.played.clear();
        g_Random15State = c.seed;
        sound->PlayCue(c.which, {1.0f, 0, 0, 1});
        ASSERT_EQ(out.played.size(), 1u) << c.which;
        EXPECT_EQ(out.played[0].cue, c.cue) << c.which;
        EXPECT_EQ(out.played[0].positioned, c.positioned) << c.which;
    }
}

// The sound reads the stage when it is constructed, so the one from SetUp, made before any stage
// existed, is replaced once stage 111 is in place.
TEST_F(BattingSoundCues, TheHallPlaysItsOwnHitCues) {
    auto* stage = new CActionStage(kStageActionId, 12, 4, kActionNoParent);
    stage->m_stageId = 111;
    MakeSound();
    EXPECT_EQ(sound->placeCount, 3);
    const uint32_t expected[3] = {Cue(665, 1), Cue(665, 2), Cue(665, 3)};
    for (uint32_t seed : {0u, 1u, 2u}) {
        out.played.clear();
        g_Random15State = seed;
        // Repeats the generator's step, kept to 15 bits. Seeds 0, 1 and 2 give 127, 212 and 297,
        // whose remainders by 3 are 1, 2 and 0, so each of the hall's three cues is heard once.
        const uint32_t x = (seed * 85u + 127u) & 0x7FFFu;
        sound->PlayCue(kBattingCueHit, {});
        ASSERT_EQ(out.played.size(), 1u);
        EXPECT_EQ(out.played[0].cue, expected[x % 3]) << seed;
    }
}

}  // namespace
