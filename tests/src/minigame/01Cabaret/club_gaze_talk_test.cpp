// The gaze test's talks through the conversation action: the hostess's gaze talks are talk numbers 0-28 of
// her list under variant 17; the test asks for the introduction (only on the first test since start-up), a
// reaction once the gaze has rested on a target, and the closing line, then ends when that line has ended.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "src/action/screen_fade.h"
#include "src/effect/screen_effect_manager.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/minigame/01Cabaret/club_gaze.h"
#include "src/input_device_manager.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "tests/src/msg/conversation_fixture.h"
#include "tests/support/col_data_writer.h"

namespace {

constexpr int32_t kGazeVariant = 17;

class ClubGazeTalks : public msg_test::ConversationAction {
protected:
    void SetUp() override {
        ConversationAction::SetUp();
        if (HasFatalFailure()) return;
        savedFade = g_ScreenFade;
        ScreenFadeReset();
        savedIntro = g_CabaretGazeIntroRequested;
        g_CabaretGazeIntroRequested = false;  // as after start-up
        save.ResetGameData();
        dir.write("data/minigame/cabaret/col_data.bin", zelk_test::write_col_data({}));
    }
    void TearDown() override {
        for (int32_t w = 0; w <= kStoryMailWaiting; ++w) SetHostessStory(0, w, 0);
        g_CabaretGazeIntroRequested = savedIntro;
        g_ScreenFade = savedFade;
        ConversationAction::TearDown();
    }
    // Hostess 0 of club 0 and the player on stage; the hostess's talk list (29 talks) under the gaze variant.
    CActCabaretManager* Visit() {
        auto* m = dynamic_cast<CActCabaretManager*>(CreateAction(kCabaretManagerActionId, nullptr));
        if (m == nullptr) return nullptr;
        m->param.club = 0;
        SetHostessStory(0, kStoryCurrent, 1);
        m->SelectCurrentHostess();
        const uint32_t hostess = uint32_t(m->param.GetActorEntityId(1));
        const uint32_t player = uint32_t(m->param.GetActorEntityId(0));
        zelk_test::PlacementRecordSpec person;
        person.id = hostess;
        person.hasImage = true;
        person.image = Talks(29);
        WritePlacement({person});
        AddPerson(hostess);
        AddPerson(player);
        BringUp();
        if (HasFatalFailure()) return nullptr;
        WriteScript(hostess, zelk_test::write_msg_image(Talks(29)));
        WandererTalkEntry* e = FindTalkEntryById(conversation->talkDb, hostess);
        EXPECT_NE(e, nullptr);
        if (e != nullptr) conversation->talkDb->Move(e, kGazeVariant);
        return m;
    }
    // The gaze test with its hit data read.
    CActCabaretHeatEyes* StartGaze(CActCabaretManager* m) {
        auto* gaze = dynamic_cast<CActCabaretHeatEyes*>(CreateAction(kCabaretHeatEyesActionId, m));
        EXPECT_NE(gaze, nullptr);
        if (gaze == nullptr) return nullptr;
        for (int32_t i = 0; i < 10 && gaze->ParseHitData() == 0 && !gaze->HasFailed(); ++i) FileFrame();
        EXPECT_EQ(gaze->ParseHitData(), 1);
        return gaze;
    }
    // The talk's frames, confirming its lines, until no talk runs.
    void FinishTalk() {
        for (int32_t i = 0; i < 600 && conversation->IsTalkBusy(); ++i) Confirm();
        ASSERT_FALSE(conversation->IsTalkBusy());
    }
    // One frame of the game with the decide button held or not, then the gaze test's frame.
    void GazeFrame(CActCabaretHeatEyes* gaze, bool hold) {
        pads[0].held = hold ? uint32_t(vqd::ePadCircle) : 0u;
        Frame();
        gaze->PostUpdate();
        pads[0].previous = pads[0].held;
    }
    // The talk asked for last, as (talk number, list).
    std::pair<int32_t, int32_t> LastTalk() const {
        return {conversation->m_lastTalk.variant, conversation->m_lastTalk.number};
    }

    ScreenFadeState savedFade{};
    bool savedIntro = false;
};

TEST_F(ClubGazeTalks, TheTestAsksForItsIntroductionReactionAndClosingInTheGazeListAndThenEnds) {
    CActCabaretManager* m = Visit();
    ASSERT_NE(m, nullptr);
    CActCabaretHeatEyes* gaze = StartGaze(m);
    ASSERT_NE(gaze, nullptr);
    ASSERT_EQ(gaze->state, 0);
    const int32_t hostess = m->param.GetActorEntityId(1);

    // State 0: the introduction, talk 0.
    GazeFrame(gaze, false);
    EXPECT_EQ(LastTalk(), std::make_pair(0, kGazeVariant));
    EXPECT_EQ(conversation->talkSpeaker, hostess);
    ASSERT_EQ(gaze->state, 1) << "the introduction was accepted";
    EXPECT_TRUE(g_CabaretGazeIntroRequested);
    GazeFrame(gaze, false);
    EXPECT_EQ(gaze->state, 1) << "state 1 waits for the introduction to end";
    FinishTalk();
    GazeFrame(gaze, false);
    ASSERT_EQ(gaze->state, 2);

    // State 2, looking at nothing: the reaction 7 once the gaze has rested on it for more than 60 frames.
    const int32_t before = conversation->m_talkRequests;
    for (int32_t i = 0; i < 62 && conversation->m_talkRequests == before; ++i) GazeFrame(gaze, false);
    ASSERT_GT(conversation->m_talkRequests, before);
    EXPECT_EQ(LastTalk(), std::make_pair(7, kGazeVariant));
    EXPECT_EQ(gaze->core.line, 7);
    EXPECT_TRUE(conversation->IsTalkBusy()) << "the reaction talk runs";
    FinishTalk();

    // Holding the gaze on nothing fills the meter; the fade-out then ends in the closing line 14.
    for (int32_t i = 0; i < 200 && gaze->state == 2; ++i) GazeFrame(gaze, true);
    ASSERT_EQ(gaze->state, 3);
    for (int32_t i = 0; i < 200 && gaze->state == 3; ++i) GazeFrame(gaze, false);
    ASSERT_EQ(gaze->state, 4) << "the closing talk was accepted";
    EXPECT_EQ(LastTalk(), std::make_pair(14, kGazeVariant));
    EXPECT_EQ(conversation->talkSpeaker, hostess);
    GazeFrame(gaze, false);
    EXPECT_FALSE(gaze->done) << "not while the closing line runs";
    FinishTalk();
    GazeFrame(gaze, false);
    EXPECT_TRUE(gaze->done);
    EXPECT_EQ(gaze->state, 5);
    gaze->DestroyNow();

    // A second test since start-up skips the introduction.
    gaze = StartGaze(m);
    ASSERT_NE(gaze, nullptr);
    EXPECT_EQ(gaze->state, 1);
    const int32_t requests = conversation->m_talkRequests;
    GazeFrame(gaze, false);
    EXPECT_EQ(gaze->state, 2);
    EXPECT_EQ(conversation->m_talkRequests, requests) << "no introduction";
    gaze->DestroyNow();
    m->DestroyNow();
}

// The kind-1 and kind-3 requests carry the gaze's parameter blocks: each block holds its focus distance and
// a factor of 1.0, so the held gaze pulls the focus in and letting go lets it out again.
TEST_F(ClubGazeTalks, TheFocusBlocksOfTheScreenEffectsFollowTheHeldGaze) {
    CScreenEffectManager effects;
    ScreenEffectManagerSlot() = &effects;
    g_CabaretGazeIntroRequested = true;  // straight to the gaze
    CActCabaretManager* m = Visit();
    ASSERT_NE(m, nullptr);
    CActCabaretHeatEyes* gaze = StartGaze(m);
    ASSERT_NE(gaze, nullptr);
    // The request's attached block as its kind's animation slot holds it.
    const auto block = [&](int32_t i) -> const ScreenMask* {
        const CScreenEffectBase* e = effects.Effect(CActCabaretHeatEyes::kGazeEffectKinds[i]);
        const CScreenEffectAnimation* a = e != nullptr ? e->Slot(gaze->effectRequests[i]) : nullptr;
        return a != nullptr && a->HasMask() ? a->mask : nullptr;
    };
    const auto expectFocus = [&](float focus, const char* when) {
        for (int32_t i = 0; i < 4; ++i) {
            const ScreenMask* b = block(i);
            ASSERT_NE(b, nullptr) << when << " " << i;
            EXPECT_EQ(b, &gaze->focusBlocks[i % 2]) << "kind 1 and kind 3 keep one block each";
            EXPECT_FLOAT_EQ(b->scale, focus) << when << " " << i;
            float factor = 0.0f;
            std::memcpy(&factor, &b->value, sizeof factor);
            EXPECT_FLOAT_EQ(factor, 1.0f) << when << " " << i;
            EXPECT_EQ(b->texture, 0u);
            EXPECT_EQ(b->x, 0.0f);
            EXPECT_EQ(b->angle, 0.0f);
        }
        EXPECT_EQ(block(4), nullptr) << "the kind-0 request has no block";
    };
    expectFocus(1500.0f, "at the start");
    GazeFrame(gaze, false);
    ASSERT_EQ(gaze->state, 2);
    for (int32_t i = 0; i < 10; ++i) GazeFrame(gaze, true);
    expectFocus(1300.0f, "after ten held frames");
    for (int32_t i = 0; i < 4; ++i) GazeFrame(gaze, false);
    expectFocus(1380.0f, "four frames after letting go");
    const int32_t kind1 = gaze->effectRequests[0];
    gaze->DestroyNow();
    const CScreenEffectAnimation* left = effects.Effect(1)->Slot(kind1);
    EXPECT_TRUE(left == nullptr || left->mask == nullptr) << "no request keeps a block of the ended test";
    m->DestroyNow();
    ScreenEffectManagerSlot() = nullptr;
}

// The colour-correction request starts from the grading the club has now: only its first tone group's two
// strengths change, every other value of that group (and the rest of the record) is the current one.
TEST_F(ClubGazeTalks, TheColourCorrectionRequestKeepsTheCurrentGradingAndRaisesTheFirstTonesStrengths) {
    CScreenEffectManager effects;
    ScreenEffectManagerSlot() = &effects;
    effects.EnsureEffect(kScreenEffectColorCorrect);
    ColorCorrectParams club;
    club.hlsShift = 0.25f;
    club.tone[0].gamma[0] = 0.8f;
    club.tone[0].gain[2] = 1.1f;
    club.tone[0].offset[1] = 0.05f;
    club.tone[1].scA = 0.4f;
    effects.Effect(kScreenEffectColorCorrect)->SetParams(&club);
    CActCabaretManager* m = Visit();
    ASSERT_NE(m, nullptr);
    auto* gaze = dynamic_cast<CActCabaretHeatEyes*>(CreateAction(kCabaretHeatEyesActionId, m));
    ASSERT_NE(gaze, nullptr);
    ASSERT_EQ(CActCabaretHeatEyes::kGazeEffectKinds[4], kScreenEffectColorCorrect);
    const CScreenEffectAnimation* a = effects.Effect(kScreenEffectColorCorrect)->Slot(gaze->effectRequests[4]);
    ASSERT_NE(a, nullptr);
    ColorCorrectParams asked;
    a->GetParams(&asked);
    EXPECT_EQ(asked.flags, 0x4u) << "only the first tone group blends";
    EXPECT_FLOAT_EQ(asked.tone[0].scA, 1.3f);
    EXPECT_FLOAT_EQ(asked.tone[0].scB, 1.3f);
    EXPECT_FLOAT_EQ(asked.tone[0].gamma[0], 0.8f);
    EXPECT_FLOAT_EQ(asked.tone[0].gamma[1], 1.0f);
    EXPECT_FLOAT_EQ(asked.tone[0].gain[2], 1.1f);
    EXPECT_FLOAT_EQ(asked.tone[0].offset[1], 0.05f);
    EXPECT_FLOAT_EQ(asked.hlsShift, 0.25f);
    EXPECT_FLOAT_EQ(asked.tone[1].scA, 0.4f);
    gaze->DestroyNow();
    m->DestroyNow();
    ScreenEffectManagerSlot() = nullptr;
}

// A listener above the gaze test's that takes stick axes for itself each frame.
class AxisTaker : public CSIXAXISListener {
public:
    explicit AxisTaker(uint32_t axes) : take_(axes) {}
    void SetupMasks() override {
        if (PadButtonState* state = GetInputState(); state != nullptr && state->claim != nullptr)
            state->claim->axes &= ~take_;
    }

private:
    uint32_t take_;
};

// The stick turns the view only along the axes that no listener above the test has taken.
TEST_F(ClubGazeTalks, TheStickTurnsTheViewOnlyAlongTheAxesLeftToTheTest) {
    g_CabaretGazeIntroRequested = true;  // straight to the gaze
    CActCabaretManager* m = Visit();
    ASSERT_NE(m, nullptr);
    CActCabaretHeatEyes* gaze = StartGaze(m);
    ASSERT_NE(gaze, nullptr);
    GazeFrame(gaze, false);
    ASSERT_EQ(gaze->state, 2);
    struct Case {
        uint32_t taken;  // claim bits: 1 the stick's X, 2 its Y
        bool yaws, pitches;
    };
    for (const Case& c : {Case{0x0, true, true}, Case{0x1, false, true}, Case{0x2, true, false}, Case{0x3, false, false}}) {
        auto* taker = new AxisTaker(c.taken);
        CActInputDeviceManager::AttachListener(0, taker, 2);
        pads[0].left_x = 0.5f;
        pads[0].left_y = 0.5f;
        GazeFrame(gaze, false);  // the listener takes its place in the slot's order
        const float yaw = gaze->core.yaw, pitch = gaze->core.pitch;
        GazeFrame(gaze, false);
        EXPECT_EQ(gaze->core.yaw != yaw, c.yaws) << "taken " << c.taken;
        EXPECT_EQ(gaze->core.pitch != pitch, c.pitches) << "taken " << c.taken;
        pads[0].left_x = pads[0].left_y = 0.0f;
        CActInputDeviceManager::DetachListener(taker);
        delete taker;
        // Back to the start, within the view's limits.
        gaze->core.yaw = (gaze->core.yawMin + gaze->core.yawMax) * 0.5f;
        gaze->core.pitch = -10.0f;
    }
    gaze->DestroyNow();
    m->DestroyNow();
}

}  // namespace
