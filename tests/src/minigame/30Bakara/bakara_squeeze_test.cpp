// The squeeze, played against a scripted figure: waiting for the hands, bending by the pad's axis or by
// itself after confirm, the laid-open card, the reaction voice and the hand-back to the coup.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/minigame/30Bakara/bakara_camera.h"
#include "src/minigame/30Bakara/bakara_card.h"
#include "src/file/file_csv.h"
#include "src/minigame/30Bakara/bakara_hud.h"
#include "src/minigame/30Bakara/bakara_manager.h"
#include "src/minigame/30Bakara/bakara_players.h"
#include "src/minigame/30Bakara/bakara_resource_mng.h"
#include "src/minigame/30Bakara/bakara_seq.h"
#include "src/minigame/30Bakara/bakara_sound_manager.h"
#include "src/minigame/30Bakara/gallery_message.h"
#include "src/minigame/30Bakara/squeeze.h"
#include "tests/support/bin_table_writer.h"
#include "tests/src/minigame/30Bakara/bakara_figure_fake.h"
#include "tests/src/minigame/30Bakara/bakara_menu_pads.h"

namespace bakara_squeeze_test {

using namespace mng_bakara;
using bakara_figure_test::ScriptedFigure;

// A squeeze whose outlook, voices and pad axis the test gives.
class ScriptedSqueeze final : public CSqueeze {
public:
    int32_t ReadOutlook(CBakaraManager& table, bool banker) override {
        askedBanker.push_back(banker);
        if (realOutlook) return CSqueeze::ReadOutlook(table, banker);
        return banker ? bankerOutlook : playerOutlook;
    }
    int32_t PlayVoice(int32_t set, int32_t voice) override {
        voices.push_back(CBakaraSoundManager::VoiceCue(set, voice));
        playing = voice;
        return 1;
    }
    bool VoicePlaying(int32_t set, int32_t voice) override {
        (void)set;
        return voice == playing && voiceFrames-- > 0;
    }
    int32_t playing = -1;
    float ReadSqueezeInput(CBakaraManager& table, float& pointer) override {
        return realInput ? CSqueeze::ReadSqueezeInput(table, pointer) : axis;
    }

    int32_t bankerOutlook = 3;
    int32_t playerOutlook = 3;
    int32_t voiceFrames = 0;
    float axis = 0.0f;
    bool realInput = false;
    bool realOutlook = false;
    std::vector<bool> askedBanker;
    std::vector<uint32_t> voices;
};

class BakaraSqueeze : public bakara_menu_test::PadListener {
protected:
    void SetUp() override {
        PadListener::SetUp();
        // The frame counts below are at the full frame rate, whatever rate an earlier test's frames left.
        savedFrameRatio = g_FrameRateRatioInverse;
        g_FrameRateRatioInverse = 1.0f;
        table.resources = new CBakaraResourceMng;
        CBakaraResourceMng& r = *table.resources;
        r.listener = listener;
        r.hud = new CBakaraHud;
        r.marks = new CTableMarks;
        r.marks->Create();
        figure = new ScriptedFigure(2);
        r.human = figure;
        card.rank = 10;
        card.lastMark = 2;
        card.returnMark = 2;
    }
    void TearDown() override {
        // The listener and the figure are the test's.
        table.resources->listener = nullptr;
        table.resources->human = nullptr;
        delete figure;
        g_FrameRateRatioInverse = savedFrameRatio;
        PadListener::TearDown();
    }
    float savedFrameRatio = 1.0f;
    // One table frame of state 15; true when the squeeze handed the coup back.
    bool Step(uint32_t held = 0) {
        bool done = false;
        Frame(held, [&] { done = squeeze.Update(table, pushedFrom, finished, timer, value, pointer); });
        return done;
    }
    void Enter() { squeeze.Enter(table, &card); }
    // Runs the figure's motion on by itself one frame a step until the squeeze lays the card open.
    int RunToOpen(int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            if (squeeze.phase >= kSqueezeOpen) return i;
            Step();
            figure->frame += 1.0f;
        }
        return -1;
    }
    CBakaraHud& Hud() { return *table.resources->hud; }

    CBakaraManager table;
    ScriptedFigure* figure = nullptr;
    ScriptedSqueeze squeeze;
    CBKCard card;
    int32_t pushedFrom = kSeqPlayerSecondCard;
    int32_t finished = 0, timer = 0, value = -1;
    float pointer = 0.5f;
};

TEST_F(BakaraSqueeze, EnteringReadiesTheFigureAndHidesTheCard) {
    Hud().ShowObject(7);
    Hud().ShowObject(8);
    Enter();
    EXPECT_EQ(figure->cardHidden, 0);
    EXPECT_EQ(figure->motionIndex, 0);
    ASSERT_EQ(figure->started.size(), 1u);
    EXPECT_EQ(figure->started[0], kFigureSqueezeMotion);
    EXPECT_FALSE(figure->keptCloth);
    EXPECT_EQ(squeeze.phase, kSqueezeWaiting);
    EXPECT_EQ(squeeze.mode, kSqueezeByHand);
    EXPECT_FLOAT_EQ(squeeze.length, 90.0f);
    EXPECT_EQ(squeeze.card, &card);
    EXPECT_EQ(card.hidden, 1);
    EXPECT_TRUE(Hud().IsObjectOut(7));
    EXPECT_TRUE(Hud().IsObjectOut(8));
    // The card mark starts at the squeeze view's eye and heads 0.4 of the way to its look-at point.
    const CCameraMark& view = *table.resources->marks->GetCameraMark(kCameraSqueezeView);
    EXPECT_FLOAT_EQ(squeeze.cardHome.x, view.GetPosition().x);
    EXPECT_FLOAT_EQ(squeeze.lookHome.y, view.LookAt().y + 0.011f);
    EXPECT_NEAR(squeeze.cardMark.GetVelocity().z, (squeeze.lookHome.z - squeeze.cardHome.z) * 0.4f, 1e-6f);
    // Waiting for the hands: nothing until the figure's motion reaches frame 20.
    figure->frame = 19.0f;
    Step();
    EXPECT_EQ(squeeze.phase, kSqueezeWaiting);
    EXPECT_TRUE(Hud().IsObjectOut(kSqueezePromptObject));
    figure->frame = 20.0f;
    Step();
    EXPECT_EQ(squeeze.phase, kSqueezing);
    EXPECT_FALSE(Hud().IsObjectOut(kSqueezePromptObject));
    EXPECT_EQ(pointer, 0.0f);
}

TEST_F(BakaraSqueeze, ConfirmWhileSqueezingLetsTheMotionPlayToFrame110) {
    Enter();
    figure->frame = 20.0f;
    Step();
    ASSERT_EQ(squeeze.phase, kSqueezing);
    Step(1u << ConfirmButtonIndex);
    EXPECT_EQ(squeeze.mode, kSqueezeAuto);
    EXPECT_TRUE(Hud().IsObjectOut(kSqueezePromptObject));
    figure->written.clear();
    figure->frame = 21.0f;
    const int frames = RunToOpen();
    // Frames 21-109 bend the card; at 110 it is laid open, the figure's motion never written by the squeeze.
    EXPECT_EQ(frames, 90);
    EXPECT_TRUE(figure->written.empty());
    EXPECT_EQ(squeeze.phase, kSqueezeOpen);
    // Finish moved both marks aside of their homes.
    EXPECT_NEAR(squeeze.cardMark.GetPosition().x, squeeze.cardHome.x + 0.118f, 1e-6f);
    EXPECT_NEAR(squeeze.cardMark.GetPosition().z, squeeze.cardHome.z - 0.133f, 1e-6f);
    EXPECT_NEAR(squeeze.lookMark.GetPosition().x, squeeze.lookHome.x + 0.069f, 1e-6f);
}

TEST_F(BakaraSqueeze, FullAxisBendsTheCardUntilTheSpringReaches89) {
    Enter();
    figure->frame = 20.0f;
    Step();
    squeeze.axis = -1.0f;
    int steps = 0;
    while (squeeze.phase == kSqueezing && steps < 300) {
        Step();
        ++steps;
    }
    ASSERT_EQ(squeeze.phase, kSqueezeOpen) << steps;
    EXPECT_GE(squeeze.spring.current, 89.0f);
    ASSERT_GE(figure->written.size(), 2u);
    // The figure's frame follows the spring: the last one written is 109 or more, the one before under it.
    EXPECT_GE(figure->written.back(), 109.0f);
    EXPECT_LT(figure->written[figure->written.size() - 2], 109.0f);
    EXPECT_TRUE(Hud().IsObjectOut(kSqueezePromptObject));
}

TEST_F(BakaraSqueeze, PushingTheAxisTheOtherWayHoldsTheBend) {
    Enter();
    figure->frame = 20.0f;
    Step();
    squeeze.axis = -0.5f;
    for (int i = 0; i < 5; ++i) Step();
    const float current = squeeze.spring.current;
    const float velocity = squeeze.spring.velocity;
    ASSERT_GT(current, 0.0f);
    squeeze.axis = 0.7f;
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(squeeze.spring.current, current);
    EXPECT_EQ(squeeze.spring.velocity, velocity);
    EXPECT_FLOAT_EQ(figure->written.back(), current + 20.0f);
    // Easing back toward 0 slows it: the target follows the smaller speed.
    squeeze.axis = -0.2f;
    Step();
    EXPECT_FLOAT_EQ(squeeze.spring.target, 0.2f * 90.0f);
}

TEST(BakaraSqueezeRules, PipClassesAndVoiceCues) {
    const int32_t classes[13] = {1, 5, 5, 2, 2, 3, 3, 3, 4, 4, 0, 0, 0};
    for (int32_t rank = 0; rank < 13; ++rank) EXPECT_EQ(SqueezePipClass(rank), classes[rank]) << rank;
    EXPECT_EQ(SqueezePipClass(13), kSqueezeSilentClass);
    struct Row {
        int32_t set, v;
        uint32_t cue;
    };
    const Row rows[] = {{0, 0, 1234u << 16}, {1, 14, (1378u << 16) | 14}, {2, 7, (1379u << 16) | 7},
                        {3, 3, (1380u << 16) | 3}, {4, 0, 0}, {0, kBakaraVoices, 0}, {-1, 2, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(CBakaraSoundManager::VoiceCue(row.set, row.v), row.cue) << row.set << " " << row.v;
}

// From the laid-open card to the hand-back: which voice plays and when the coup resumes.
TEST_F(BakaraSqueeze, ReactionVoiceByPipClassAndOutlook) {
    struct Row {
        int32_t rank;
        int32_t from;        // the card state the squeeze was pushed over
        int32_t outlook;     // of the squeezed side
        uint32_t cue;        // 0: no voice
        bool banker;
    };
    const Row rows[] = {
        {10, kSeqBankerSecondCard, 1, (1379u << 16) | 1, true},  // a jack: class 0, the Banker's outlook
        {0, kSeqPlayerThirdCard, 2, (1379u << 16) | 5, false},   // an ace: class 1
        {8, kSeqBankerThirdCard, 0, (1379u << 16) | 12, true},   // a nine: class 4
        {1, kSeqPlayerSecondCard, 0, 0, false},                  // a two has no voice
        {2, kSeqBankerSecondCard, 1, 0, true},                   // nor a three
        {5, kSeqPlayerSecondCard, 3, 0, false},                  // outlook 3 has none
    };
    for (const Row& row : rows) {
        squeeze.voices.clear();
        squeeze.askedBanker.clear();
        squeeze.bankerOutlook = row.banker ? row.outlook : 9;
        squeeze.playerOutlook = row.banker ? 9 : row.outlook;
        squeeze.voiceFrames = 0;
        card.rank = row.rank;
        pushedFrom = row.from;
        finished = 0;
        Enter();
        figure->frame = 20.0f;
        Step();
        Step(1u << ConfirmButtonIndex);
        figure->frame = 110.0f;
        Step();
        ASSERT_EQ(squeeze.phase, kSqueezeOpen);
        figure->frame = 129.0f;
        Step();
        EXPECT_EQ(squeeze.phase, kSqueezeOpen) << "waits for the motion's end";
        figure->frame = 130.0f;
        Step();
        ASSERT_EQ(squeeze.phase, kSqueezeReaction) << row.rank;
        ASSERT_EQ(squeeze.askedBanker.size(), 1u);
        EXPECT_EQ(squeeze.askedBanker[0], row.banker) << row.rank;
        if (row.cue == 0) {
            EXPECT_TRUE(squeeze.voices.empty()) << row.rank;
            EXPECT_EQ(value, -1);
        } else {
            ASSERT_EQ(squeeze.voices.size(), 1u) << row.rank;
            EXPECT_EQ(squeeze.voices[0], row.cue) << row.rank;
            EXPECT_EQ(value, int32_t(row.cue & 0xFFFFu)) << "the voice playing";
        }
        EXPECT_EQ(timer, kSqueezeReactionFrames);
        // Sixty frames of reaction, then the hand-back.
        int frames = 0;
        while (!Step() && frames < 200) ++frames;
        EXPECT_EQ(frames, 60) << row.rank;
    }
}

// The camera cuts to the squeeze's two marks and glides after them; once the card is laid open it cuts back
// to look down on the card where it lies.
TEST_F(BakaraSqueeze, TheCameraFollowsTheSqueezeMarksThenLooksDownOnTheCard) {
    auto* camera = new CBakaraCamera;
    table.resources->camera = camera;
    card.SetPosition({0.2f, 0.001f, -0.15f, 0.0f});
    Enter();
    EXPECT_EQ(camera->eye.follow, &squeeze.cardMark);
    EXPECT_EQ(camera->lookAt.follow, &squeeze.lookMark);
    EXPECT_FLOAT_EQ(camera->eye.current[0], squeeze.cardMark.GetPosition().x) << "a cut, not a glide";
    figure->frame = 20.0f;
    Step();
    Step(1u << ConfirmButtonIndex);
    figure->frame = 130.0f;
    bool done = false;
    for (int i = 0; i < 200 && !done; ++i) done = Step();
    ASSERT_TRUE(done);
    EXPECT_EQ(camera->eye.follow, nullptr);
    EXPECT_EQ(camera->lookAt.follow, nullptr);
    // The card is back on its place (mark 2): the camera looks down on it there.
    const BkVec4 at = table.resources->marks->GetPlaceMark(2)->GetPosition();
    EXPECT_FLOAT_EQ(card.position.x, at.x);
    EXPECT_FLOAT_EQ(camera->lookAt.current[0], at.x);
    EXPECT_FLOAT_EQ(camera->lookAt.current[2], at.z);
    EXPECT_FLOAT_EQ(camera->eye.current[1], at.y + std::cos(0.17453292f));
}

// Entering the squeeze starts the gallery's reactions afresh; every frame the gallery is handed the card.
TEST_F(BakaraSqueeze, TheGalleryReactsToTheSqueezedCard) {
    const std::vector<std::vector<std::string>> cells = {{"J", "0", "1", "j1"}};
    const std::string bytes = zelk_test::write_bin_table(zelk_test::bin_text_grid(cells, 4), 1u);
    std::vector<uint32_t> buffer(bytes.size() / 4 + 1, 0);
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    ASSERT_TRUE(BinaryTablePrepare(buffer.data(), uint32_t(bytes.size())));
    auto* gallery = new CGalleryMessage;
    table.resources->gallery = gallery;
    gallery->BuildLines(buffer.data());
    gallery->built = 1;
    ASSERT_EQ(gallery->lineCount, 1);
    gallery->lines[0].state = kGalleryDone;  // spoken in an earlier squeeze
    card.rank = 10;                          // a jack
    Enter();
    EXPECT_EQ(gallery->lines[0].state, kGalleryFree) << "a new squeeze frees the lines";
    Step();
    EXPECT_NE(gallery->lines[0].state, kGalleryFree) << "the jack's line is chosen";
}

// The reaction reads the table's hands: the outlook of the squeezed side picks the voice's column.
TEST_F(BakaraSqueeze, ReactionReadsTheOutlookOfTheHandsOnTheTable) {
    squeeze.realOutlook = true;
    table.playerSide = new CPlayer;
    table.bankerSide = new CBanker;
    CBKCard four, playerFour, playerSix;
    four.rank = 3;
    playerFour.rank = 3;
    playerSix.rank = 5;
    struct Row {
        int32_t squeezedRank;  // the Banker's second card
        int32_t playerFirstRank;
        uint32_t cue;
    };
    const Row rows[] = {
        // 4 + 5 = 9, a natural, against the Player's 4 + 6 = 0: the Banker is ahead (outlook 1), a five class 2.
        {4, 3, (1379u << 16) | 7},
        // 4 + 5 = 9 against the Player's natural 2 + 6 = 8: both naturals compare, and 9 is ahead.
        {4, 1, (1379u << 16) | 7},
        // 4 + 6 = 0 against the Player's 4 + 6 = 0 still to draw: undecided (outlook 0), a six class 3.
        {5, 3, (1379u << 16) | 9},
    };
    for (const Row& row : rows) {
        table.playerSide->Clear();
        table.bankerSide->Clear();
        squeeze.voices.clear();
        playerFour.rank = row.playerFirstRank;
        table.playerSide->AddCard(&playerFour);
        table.playerSide->AddCard(&playerSix);
        card.rank = row.squeezedRank;
        table.bankerSide->AddCard(&four);
        table.bankerSide->AddCard(&card);
        pushedFrom = kSeqBankerSecondCard;
        finished = 0;
        Enter();
        figure->frame = 20.0f;
        Step();
        Step(1u << ConfirmButtonIndex);
        figure->frame = 130.0f;
        Step();
        Step();
        ASSERT_EQ(squeeze.phase, kSqueezeReaction) << row.squeezedRank;
        ASSERT_EQ(squeeze.voices.size(), 1u) << row.squeezedRank;
        EXPECT_EQ(squeeze.voices[0], row.cue) << row.squeezedRank << " " << row.playerFirstRank;
        int frames = 0;
        while (!Step() && frames < 200) ++frames;
    }
    table.bankerSide->Clear();
    table.playerSide->Clear();
}

TEST_F(BakaraSqueeze, AVoiceStillPlayingHoldsTheHandBack) {
    card.rank = 0;
    squeeze.playerOutlook = 0;
    squeeze.voiceFrames = 25;
    Enter();
    figure->frame = 20.0f;
    Step();
    Step(1u << ConfirmButtonIndex);
    figure->frame = 130.0f;
    Step();
    Step();
    ASSERT_EQ(squeeze.phase, kSqueezeReaction);
    int frames = 0;
    while (!Step() && frames < 200) ++frames;
    EXPECT_EQ(frames, 60 + 25);
}

TEST_F(BakaraSqueeze, HandBackLaysTheCardOpenWhereItWas) {
    card.lastMark = kPlaceSqueeze;
    card.returnMark = 5;
    Enter();
    figure->frame = 20.0f;
    Step();
    Step(1u << ConfirmButtonIndex);
    figure->frame = 130.0f;
    Step();
    Step();
    bool done = false;
    for (int i = 0; i < 100 && !done; ++i) done = Step();
    ASSERT_TRUE(done);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(card.revealed, 1);
    EXPECT_EQ(card.hidden, 0);
    EXPECT_EQ(card.lastMark, 5);
    EXPECT_EQ(figure->cardHidden, 1);
    EXPECT_FALSE(Hud().IsObjectOut(7));
    EXPECT_FALSE(Hud().IsObjectOut(8));
    EXPECT_EQ(squeeze.phase, kSqueezeIdle);
}

}  // namespace bakara_squeeze_test

namespace bakara_squeeze_test {

// The reaction counts table frames: at 30 frames a second an update stands for two.
TEST_F(BakaraSqueeze, ReactionLastsSixtyFramesAtEitherRate) {
    const float saved = g_FrameRateRatioInverse;
    struct Row {
        float ratioInverse;
        int updates;
    };
    for (const Row row : {Row{1.0f, 60}, Row{2.0f, 30}}) {
        g_FrameRateRatioInverse = row.ratioInverse;
        finished = 0;
        card.rank = 1;  // a two: no voice
        Enter();
        figure->frame = 20.0f;
        Step();
        Step(1u << ConfirmButtonIndex);
        figure->frame = 130.0f;
        Step();
        Step();
        ASSERT_EQ(squeeze.phase, kSqueezeReaction);
        int updates = 0;
        while (!Step() && updates < 200) ++updates;
        EXPECT_EQ(updates, row.updates) << row.ratioInverse;
    }
    g_FrameRateRatioInverse = saved;
}

}  // namespace bakara_squeeze_test

namespace bakara_squeeze_test {

// With the keyboard and mouse active, the frame's vertical movement / 10 drives the bend, held in [-1, 0].
TEST_F(BakaraSqueeze, MouseMovementBendsTheCardDownToFullSpeed) {
    InputKeyboard keyboard{0};
    InputMouse mouse;
    InputDeviceStatus status;
    InputKeyboard* savedKeyboard = g_pInputKeyboard.load();
    InputMouse* savedMouse = g_pInputMouse.load();
    InputDeviceStatus* savedStatus = g_pInputDeviceStatus;
    g_pInputKeyboard.store(&keyboard);
    g_pInputMouse.store(&mouse);
    g_pInputDeviceStatus = &status;
    keyboard.SetActiveDevice(1);
    squeeze.realInput = true;
    Enter();
    figure->frame = 20.0f;
    Step();
    ASSERT_EQ(squeeze.phase, kSqueezing);
    EXPECT_EQ(pointer, 0.0f);
    struct Row {
        float moveY;    // the mouse's frame movement
        float pointer;  // the accumulated bend
    };
    const Row rows[] = {{-3.0f, -0.3f}, {-3.0f, -0.6f}, {-5.0f, -1.0f}, {-5.0f, -1.0f}, {2.0f, -0.8f}, {20.0f, 0.0f}};
    for (const Row& row : rows) {
        mouse.m_moveUp = row.moveY * 25.0f;
        mouse.m_moveDown = 0.0f;
        Step();
        EXPECT_NEAR(pointer, row.pointer, 1e-6f) << row.moveY;
        EXPECT_NEAR(squeeze.spring.target, -row.pointer * 90.0f, 1e-4f) << row.moveY;
    }
    g_pInputKeyboard.store(savedKeyboard);
    g_pInputMouse.store(savedMouse);
    g_pInputDeviceStatus = savedStatus;
}

}  // namespace bakara_squeeze_test

namespace bakara_squeeze_test {

// The pad's right stick bends the card only while the table's listener holds that axis; taken by a
// listener above it, the axis reads as 0 and the bend stays where it was.
TEST_F(BakaraSqueeze, TheStickBendsTheCardOnlyWhileTheListenerHoldsItsAxis) {
    squeeze.realInput = true;
    pointer = 0.0f;
    Enter();
    figure->frame = 20.0f;
    Step();
    ASSERT_EQ(squeeze.phase, kSqueezing);
    struct Row {
        uint32_t axes;  // the listener's axis claims this frame
        float target;   // the spring's target after it
    };
    const Row rows[] = {{0xFFu, 0.5f * 90.0f}, {0xFFu & ~0x8u, 0.0f}, {0x8u, 0.5f * 90.0f}};
    for (const Row& row : rows) {
        pads[0].connected = 1;
        pads[0].right_y = -0.5f;
        Frame(0, [&] {
            listener->m_claim.axes = row.axes;
            squeeze.Update(table, pushedFrom, finished, timer, value, pointer);
        });
        EXPECT_NEAR(squeeze.spring.target, row.target, 1e-4f) << std::hex << row.axes;
    }
}

}  // namespace bakara_squeeze_test
