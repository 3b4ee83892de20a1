// The onlooker's character on the small motion world: his messages drive a real human motion and draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/minigame/14Klimbo/human_audience.h"
#include "src/motion/human_motion.h"
#include "src/motion/human_motion_services.h"
#include "src/motion/motion_tables.h"
#include "src/wanderer/random15.h"
#include "tests/src/human_motion_fixture.h"

namespace mg_ufo {
namespace {

class CraneOnlooker : public motion_test::HumanWorld {
protected:
    void SetUp() override {
        HumanWorld::SetUp();
        if (HasFatalFailure()) return;
        saved_ = g_HumanMotionServices;
        InstallHumanMotionServices();
        g_HumanMotionServices.createMotion = human_motion_fixture::MotionOnTestBank;
        g_pEntityManager = &registry;
        const float up[4] = {0, 1, 0, 0};
        onlooker = new human_audience(up, 0.0f, 2, 175);
        ASSERT_NE(onlooker->GetCore(), nullptr);
        motion = onlooker->GetCore()->m_motion;
        ASSERT_NE(motion, nullptr);
        ASSERT_NE(onlooker->GetCore()->m_humanDraw, nullptr);
    }
    void TearDown() override {
        delete onlooker;
        g_pEntityManager = nullptr;
        g_HumanMotionServices = saved_;
        HumanWorld::TearDown();
    }

    HumanMotionServices saved_;
    CActEntityManager registry;
    human_audience* onlooker = nullptr;
    Motion::HumanMotion* motion = nullptr;
};

TEST_F(CraneOnlooker, EveryEntryTakesTheCharacterOverAndTheGestureLastsUntilItsMotionEnds) {
    human_core* core = onlooker->GetCore();
    Entity* entity = core;
    EXPECT_EQ(registry.ActiveCount(), 1u);
    EXPECT_STREQ(entity->GetName(), "human_core");
    EXPECT_EQ(entity->ForwardToModule(), 0);  // nobody drives him yet

    // Each message's entry: controlled, pushed by nothing, feet on the floor.
    struct Case {
        int32_t message, state;
    };
    for (const Case c : {Case{6, 1}, Case{3, 2}, Case{7, 3}}) {
        SCOPED_TRACE(c.message);
        motion->collision.SetEnabled(true);
        motion->collision.SetNoGravity(false);
        motion->SetGroundCollision(false);
        task::SendMessage(onlooker, c.message, 0, 0);
        EXPECT_EQ(onlooker->GetState(), c.state);
        EXPECT_EQ(entity->ForwardToModule(), 1);
        EXPECT_FALSE(motion->collision.IsEnabled());
        EXPECT_TRUE(motion->collision.HasNoGravity());
        EXPECT_TRUE(motion->groundCollision);
        if (c.state == 3) {
            // A gesture of his kind's list is asked of the motion.
            const audience_kind& kind = AudienceKind(2);
            EXPECT_NE(std::find(kind.gestures, kind.gestures + 17, motion->pendingId), kind.gestures + 17);
        }
        if (c.state == 1) {
            // The mouth's random timer runs on the onlooker's own timing.
            const EffectPulse& timer = core->m_humanDraw->m_face.pulses[1];
            EXPECT_EQ(timer.startMin, 0);
            EXPECT_EQ(timer.startSpan, 4);
            EXPECT_EQ(timer.lengthMin, 8);
            EXPECT_EQ(timer.lengthSpan, 24);
            EXPECT_FLOAT_EQ(timer.amplitudeMin, 0.75f);
        } else {
            EXPECT_FLOAT_EQ(core->m_humanDraw->m_face.speeds[5], 1.0f / 32.0f);
        }
    }

    // The gesture plays at half speed for as long as its motion runs, however many frames that takes.
    motion->pendingId = 0;
    motion->current.frame = 0.5f;
    motion->mainStatus = 0;
    for (int i = 0; i < 40; ++i) {
        onlooker->OnPostUpdate();
        EXPECT_FLOAT_EQ(motion->playSpeed, 0.5f);
        motion->current.frame = 0.5f;  // the manager's pass would have moved it; the test holds it
    }
    EXPECT_EQ(onlooker->GetState(), 3);
    EXPECT_EQ(onlooker->stateFrames, 40);
    // Its main layer runs past its end: the gesture is over and the next entry follows at once.
    motion->mainStatus = 0x4000;
    onlooker->OnPostUpdate();
    EXPECT_EQ(onlooker->previousState, 3);
    EXPECT_EQ(onlooker->stateFrames, 0);
}

TEST_F(CraneOnlooker, EachEntryCrossFadesOverItsOwnLengthWhateverTheMotionsTransitionSays) {
    // His motions are in memory: every id plays the still data; the idle motion's own transition would
    // blend over 30 frames and the other gestures have none.
    zelk_test::motion_property_spec props;
    props.data_names = {"still", "forward", "patterned", "Hand_parts_1_Gu", "fast", "absent"};
    for (int i = 0; i < 1154; ++i) props.motions.push_back(zelk_test::motion_playing("p" + std::to_string(i), 0));
    constexpr int32_t kIdle = 1136;
    zelk_test::motion_list_entry transition;
    transition.kind = 1;
    transition.value = Motion::kBlendNormal;
    transition.end = 30;
    props.motions[kIdle].alternatives.push_back(transition);
    const std::string bytes = zelk_test::write_motion_property(props, true);
    ASSERT_TRUE(manager->GetPropertyFile()->Parse(bytes.data(), bytes.size()));
    delete onlooker;
    const float up[4] = {0, 1, 0, 0};
    onlooker = new human_audience(up, 0.0f, 2, 175);
    motion = onlooker->GetCore()->m_motion;
    ASSERT_NE(motion, nullptr);
    ASSERT_EQ(motion->current.id, kIdle);

    const audience_kind& kind = AudienceKind(2);
    struct Case {
        const char* what;
        int32_t message;     // the entry
        bool idleRestart;    // then the watching idle runs out once
        float step;          // 0: a cut
    };
    const Case cases[] = {
        {"watching", 3, false, 1.0f / 16.0f},
        {"gesture", 7, false, 1.0f / 8.0f},
        {"idle restart while watching", 3, true, 1.0f / 8.0f},
        {"hidden", 6, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        motion->ChangeMotion(kIdle);
        Frame(motion);
        Frame(motion);
        motion->ResetBlend();
        ASSERT_EQ(motion->current.id, kIdle);
        g_Random15State = 11;  // no draw below 1000 for a while: no look, no gesture while watching
        task::SendMessage(onlooker, c.message, 0, 0);
        if (c.idleRestart) {
            onlooker->OnPostUpdate();
            Frame(motion);
            motion->ResetBlend();
            motion->current.frame = 10.5f;  // past the idle's 10 frames
            onlooker->OnPostUpdate();
            EXPECT_EQ(onlooker->GetState(), 2);
            EXPECT_EQ(motion->pendingId, kIdle);
        }
        const int32_t asked = motion->GetMotionId();
        if (c.message == 7) {
            EXPECT_NE(std::find(kind.gestures, kind.gestures + 17, asked), kind.gestures + 17);
        } else {
            EXPECT_EQ(asked, kIdle);
        }
        onlooker->OnPostUpdate();
        Frame(motion);  // the motion manager's pass starts the request
        EXPECT_EQ(motion->current.id, asked);
        if (c.step > 0.0f) {
            EXPECT_EQ(motion->blend.kind, Motion::kBlendNormal);
            EXPECT_FLOAT_EQ(motion->blend.rate, c.step);
        } else {
            EXPECT_FALSE(motion->blend.IsRunning());
        }
    }
}

TEST_F(CraneOnlooker, BelowAFaintAlphaHeIsNotDrawnEvenWhileWatchingAndBetweenHeIsDrawnFaded) {
    human_core* core = onlooker->GetCore();
    struct Case {
        int32_t message;  // 3: watching, 7: gesture
        float alpha;
        bool hidden, faded;
    } cases[] = {{3, 0.05f, true, false}, {7, 0.01f, true, false}, {3, 0.06f, false, true},
                 {7, 0.5f, false, true},  {3, 0.95f, false, false}, {7, 1.0f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        task::SendMessage(onlooker, c.message, 0, 0);
        core->m_drawSkip[0] = 0;
        core->m_oneShotAlphaFlag = 0;
        onlooker->SetAlpha(c.alpha);
        onlooker->OnPostUpdate();
        EXPECT_EQ(core->m_drawSkip[0] != 0, c.hidden);
        EXPECT_EQ(core->m_oneShotAlphaFlag != 0, c.faded);
        if (c.faded) { EXPECT_FLOAT_EQ(core->m_oneShotAlpha, c.alpha); }
    }
}

}  // namespace
}  // namespace mg_ufo
