/*
 * Steps the hostess's face object by hand, where one UpdateEvent call advances an event by one
 * frame. The tests write its fields directly to enter a chosen event, frame or target, then read
 * back the result. The random state is reset for each test because the face rolls for some of its
 * choices.
 */
#include "src/minigame/02CabaIkusei/cabaiku_figure.h"

#include <gtest/gtest.h>

#include "src/wanderer/random15.h"

namespace {

class CabaikuFigureFace : public ::testing::Test {
protected:
    void SetUp() override { g_Random15State = 0; }
    float eye[4] = {0.0f, 1.7f, -20.0f, 1.0f};
};

TEST_F(CabaikuFigureFace, EventThreeEndsWithItsExpressionStillSet) {
    CCabaikuFace face(eye);
    face.m_pendingEvent = 3;
    face.UpdateEvent();
    EXPECT_EQ(face.m_event, 3u);
    EXPECT_EQ(face.m_expression, 2u);
    EXPECT_FLOAT_EQ(face.m_blendTarget, 64.0f);
    // The cap of 64 calls keeps the loop finite should event 3 not end.
    for (int32_t i = 0; i < 64 && face.m_event == 3; ++i) face.UpdateEvent();
    EXPECT_EQ(face.m_time, 64u);
    EXPECT_EQ(face.m_expression, 2u);
}

TEST_F(CabaikuFigureFace, EventTenRequestsAReactionAtItsSixteenthFrame) {
    CCabaikuFace face(eye);
    face.m_pendingEvent = 10;
    face.UpdateEvent();
    // The call above only starts the event, so these 16 bring it to frame 16. The next call
    // restarts the time at 0 and drops the request, and either event 7 or event 10 may follow.
    for (int32_t i = 0; i < 16; ++i) face.UpdateEvent();
    EXPECT_NE(face.m_flags & kCabFaceReaction, 0u);
    face.UpdateEvent();
    EXPECT_TRUE(face.m_event == 7 || face.m_event == 10) << face.m_event;
    EXPECT_EQ(face.m_time, 0u);
    EXPECT_EQ(face.m_flags & kCabFaceReaction, 0u);
}

// No event is pending here: the hold flag together with any one of the other three is enough to
// start event 6.
TEST_F(CabaikuFigureFace, AHoldingFaceWhilePosingOrReactingStartsEventSixAtOnce) {
    struct Case {
        uint32_t flags;
    };
    for (const Case c : {Case{kCabFaceHolding | kCabFacePosing}, Case{kCabFaceHolding | kCabFaceFullView},
                         Case{kCabFaceHolding | kCabFaceReaction}}) {
        CCabaikuFace face(eye);
        face.m_flags = c.flags;
        face.UpdateEvent();
        EXPECT_EQ(face.m_event, 6u) << c.flags;
        EXPECT_EQ(face.m_flags & kCabFaceHolding, 0u) << "event 6 clears the hold";
        EXPECT_EQ(face.m_gazePreset, 0);
    }
}

TEST_F(CabaikuFigureFace, EventFiveStartsToHoldAtFrame160AndDoesNotEnd) {
    CCabaikuFace face(eye);
    face.m_event = 5;
    // Places the event one frame short, so that a single update crosses from 159 to 160.
    face.m_prevTime = 158;
    face.m_time = 159;
    g_Random15State = 1000;  // the next two rolls (19591, 26962) both fail
    face.UpdateEvent();
    EXPECT_EQ(face.m_time, 160u);
    EXPECT_NE(face.m_flags & kCabFaceHolding, 0u);
    EXPECT_EQ(face.m_expression, 5u);
    EXPECT_EQ(face.m_event, 5u);
}

TEST_F(CabaikuFigureFace, HeadTargetsAreClampedBeforeEasing) {
    CCabaikuFace face(eye);
    face.m_headTimer = 5;
    face.m_headYawTarget = 12000;
    face.m_headPitchTarget = -3000;
    face.UpdateHead(false);
    EXPECT_EQ(face.m_headYawTarget, 8192);
    EXPECT_EQ(face.m_headPitchTarget, -2048);
    // Easing covers a tenth of the way from 0 and drops the fraction: 8192 gives 819 and -2048
    // gives -204. Unclamped targets would have given 1200 and -300.
    EXPECT_EQ(face.m_headYaw, 819);
    EXPECT_EQ(face.m_headPitch, -204);
}

TEST_F(CabaikuFigureFace, AHeadPresetTakesItsRowAndTheGazeEasesTowardItsTarget) {
    CCabaikuFace face(eye);
    face.m_headPreset = 2;
    face.m_gazePreset = 3;
    face.m_flags = kCabFacePosing;
    const bool fresh = face.UpdateGaze();
    EXPECT_TRUE(fresh);
    EXPECT_FLOAT_EQ(face.m_gazeTarget[0], 0.5f);
    EXPECT_FLOAT_EQ(face.m_gazeRate, 0.0025f);
    // The gaze starts at 0, so one step is the rate times the whole distance, 0.00125.
    EXPECT_FLOAT_EQ(face.m_gaze[0], 0.0025f * 0.5f);
    face.UpdateHead(false);
    EXPECT_EQ(face.m_headYawBase, 4096);
    // A preset that has been taken is left negated, 2 becoming -2.
    EXPECT_EQ(face.m_headPreset, -2);
}

}  // namespace
