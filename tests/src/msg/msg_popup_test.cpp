// Popups: their timing in ticks, the fade-out and close wait, the events of their texts, the notice rows,
// the conversation action's slots (speaker collisions, the five-notice eviction, a full table) and what a
// popup draws.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "port/graphics_settings.h"
#include "port/letterbox.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_popup_manager.h"
#include "src/entity/entity.h"
#include "src/fighter/player.h"
#include "src/mission/mission_flags.h"
#include "src/msg/msg_popup.h"
#include "src/msg/talk_state.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/msg/msg_fixture.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/recording_context.h"

namespace {

// A perspective camera at (0, 0, 5) looking at the origin, a right angle wide and high, on a 1,280 x 720
// viewport: a point at (4, 0, 0) lies five metres in front, at nine tenths of the width, halfway down.
void LookAtTheOriginFromFiveMetres(zelk_test::recording_context& rc) {
    const int32_t rect[4] = {0, 0, 1280, 720};
    vqd::gs_set_viewport(rect);
    vqd::gs_set_perspective_radians(1.57079633f, 0.1f, 1000.0f, 1.0f);
    const float eye[3] = {0, 0, 5}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    vqd::gs_set_view_look_at(eye, target, up);
    rc.context()->transform.viewport_origin = {};
}

class MsgPopupTest : public msg_test::MsgWorld {
protected:
    void SetUp() override {
        MsgWorld::SetUp();
        popups = dynamic_cast<CActionPopupManager*>(CreateAction(kPopupManagerActionId, nullptr));
        ASSERT_NE(popups, nullptr);
        savedAttributes = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;
    }
    void TearDown() override {
        MissionAttributeStandIn = savedAttributes;
        MsgWorld::TearDown();
    }
    uint32_t savedAttributes = 0;
    static PopupRequest Notice(const char* text) {
        PopupRequest r;
        r.kind = 1;
        r.text = text;
        r.duration = 0.1f * float(std::strlen(text)) + 2.0f;
        r.fontSize = 28;
        return r;
    }
    // Updates until the popup begins its fade-out; the number of updates it took (-1 past the limit).
    static int32_t UpdatesUntilFading(CMsgPopup* p, int32_t limit = 2000) {
        for (int32_t i = 1; i <= limit; ++i) {
            p->Update();
            if (p->endingFlag != 0) return i;
        }
        return -1;
    }
    CActionPopupManager* popups = nullptr;
};

TEST_F(MsgPopupTest, TextStaysItsDurationInTicksAndNoticesRunOutTwiceAsFast) {
    struct Case {
        int32_t kind;
        int32_t fps;
        int32_t updates;
    } cases[] = {
        {0, 60, 180},  // 3 s = 90 ticks at half a tick a frame
        {1, 60, 90},
        {0, 30, 90},
        {1, 30, 45},
    };
    for (const Case& c : cases) {
        manager.m_framesPerSecond = c.fps;
        PopupRequest r = Notice("0123456789");
        r.kind = c.kind;
        CMsgPopup* p = conversation->OpenPopup(&r, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->textTicks, 90.0f);
        EXPECT_EQ(UpdatesUntilFading(p), c.updates) << "kind " << c.kind << " at " << c.fps;
        conversation->ClosePopup(p);
    }
}

int g_closedCalls = 0;
void CountClosed(void* user) {
    ++g_closedCalls;
    *static_cast<int*>(user) += 1;
}

TEST_F(MsgPopupTest, FadeOutThenCloseWaitThenCallbackAndRemoval) {
    int user = 0;
    g_closedCalls = 0;
    PopupRequest r = Notice("abc");
    r.kind = 0;
    r.textCount = 1;
    r.duration = 1.0f;  // 30 ticks, 60 frames
    r.onClosed = CountClosed;
    r.userData = &user;
    CMsgPopup* p = conversation->OpenPopup(&r, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(UpdatesUntilFading(p), 60);
    // 30 ticks of fade, then closeTime x 60 = 60 ticks of quiet wait: 60 + 120 frames at 60 per second.
    int32_t frames = 0;
    while (conversation->popupSlots[0].popup != nullptr && frames < 1000) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 180);
    EXPECT_EQ(user, 1);
    EXPECT_EQ(g_closedCalls, 1);
}

TEST_F(MsgPopupTest, SeveralTextsFollowEachOtherAndAnEndEventSetsTheirTime) {
    const char texts[] = "ab\0cdef\0";
    SMsgInstr events[3] = {};
    events[0] = SMsgInstr{1, 1, 0, 0, 0, 0, 0, 0, 0, 0};   // end of text 0
    events[1] = SMsgInstr{1, 1, 0, 10, 0, 0, 0, 45, 0, 0};  // text 1 stays 45 x 60 / 30 ticks
    PopupRequest r = Notice(texts);
    r.kind = 0;
    r.textCount = 2;
    r.duration = 0.1f;
    r.events = events;
    r.eventCount = 2;
    CMsgPopup* p = conversation->OpenPopup(&r, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->currentText, "ab");
    EXPECT_FLOAT_EQ(p->textTicks, (2 * 0.1f + 2.0f) * 30.0f);
    while (p->textIndex == 0) p->Update();
    EXPECT_STREQ(p->currentText, "cdef");
    EXPECT_FLOAT_EQ(p->textTicks, 90.0f);
    EXPECT_EQ(p->endingFlag, 0);
}

TEST_F(MsgPopupTest, AnOverlongTextBlockIsCutToTheBuffer) {
    std::string longText(3000, 'x');
    PopupRequest r = Notice(longText.c_str());
    CMsgPopup* p = conversation->OpenPopup(&r, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::strlen(p->currentText), size_t(kPopupTextBytes - 1));
    EXPECT_EQ(p->request.textCount, 1);
}

TEST_F(MsgPopupTest, SpeakerPopupsCollideUnlessForcedAndNoticesNever) {
    PopupRequest balloon = Notice("hi");
    balloon.kind = 0;
    balloon.speakerId = 7;
    ASSERT_NE(conversation->OpenPopup(&balloon, 0), nullptr);
    EXPECT_EQ(conversation->OpenPopup(&balloon, 0), nullptr);
    EXPECT_NE(conversation->OpenPopup(&balloon, 1), nullptr);
    PopupRequest n = Notice("n");
    EXPECT_NE(conversation->OpenPopup(&n, 0), nullptr);
    EXPECT_NE(conversation->OpenPopup(&n, 0), nullptr);
    PopupRequest other = n;
    other.kind = 2;
    EXPECT_EQ(conversation->OpenPopup(&other, 0), nullptr);
}

TEST_F(MsgPopupTest, ASixthNoticeEvictsTheOldestAndAFullTableRefuses) {
    PopupRequest n = Notice("n");
    CMsgPopup* opened[5] = {};
    for (int32_t i = 0; i < 5; ++i) {
        opened[i] = conversation->OpenPopup(&n, 0);
        ASSERT_NE(opened[i], nullptr);
        for (int32_t k = 0; k <= i; ++k) opened[k]->Update();  // the first one opened is the oldest
    }
    EXPECT_EQ(conversation->CountOpenPopups(), 5);
    CMsgPopup* sixth = conversation->OpenPopup(&n, 0);
    ASSERT_NE(sixth, nullptr);
    EXPECT_EQ(conversation->CountOpenPopups(), 5);
    // The one that had five updates went; the sixth took its slot.
    EXPECT_EQ(conversation->popupSlots[0].popup, sixth);
    EXPECT_EQ(sixth->age, 0);
    for (int32_t i = 1; i < 5; ++i) EXPECT_EQ(conversation->popupSlots[i].popup->age, 5 - i);
    // Balloons fill the remaining slots; then nothing opens, not even a notice.
    PopupRequest b = Notice("b");
    b.kind = 0;
    int32_t balloons = 0;
    while (conversation->OpenPopup(&b, 0) != nullptr) ++balloons;
    EXPECT_EQ(balloons, CCCC::kPopupSlots - 5);
    EXPECT_EQ(conversation->OpenPopup(&b, 0), nullptr);
    EXPECT_EQ(conversation->OpenPopup(&n, 0), nullptr);
}

TEST_F(MsgPopupTest, NoticeRowsAlternateBelowAndAboveTheCentre) {
    PopupRequest n = Notice("row");
    CMsgPopupNotice* rows[3] = {};
    for (auto& r : rows) r = dynamic_cast<CMsgPopupNotice*>(conversation->OpenPopup(&n, 0));
    ASSERT_NE(rows[2], nullptr);
    const float centreY = (720.0f - rows[0]->windowSize[1]) * 0.5f;
    const float expected[3] = {centreY, centreY + 72.0f, centreY - 72.0f};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i]->rowIndex, i);
        EXPECT_FLOAT_EQ(rows[i]->rowPosition[0], (1280.0f - rows[i]->windowSize[0]) * 0.5f);
        EXPECT_FLOAT_EQ(rows[i]->rowPosition[1], expected[i]);
    }
    // A freed row is taken again by the next notice.
    conversation->ClosePopup(rows[1]);
    auto* again = dynamic_cast<CMsgPopupNotice*>(conversation->OpenPopup(&n, 0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->rowIndex, 1);
}

TEST_F(MsgPopupTest, ANoticeDrawsItsWindowAtItsRowOnceGrownAndNothingWithoutAnAnchor) {
    zelk_test::ScopedBatchList batch;
    PopupRequest n = Notice("drawn");
    auto* p = dynamic_cast<CMsgPopupNotice*>(conversation->OpenPopup(&n, 0));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->anchorIndex, kPopupNoAnchor);
    for (int32_t i = 0; i < 40; ++i) p->Update();  // 0.6 s appear: 18 ticks, grown after 36 frames
    p->Draw();
    EXPECT_FLOAT_EQ(p->drawnRect[0], p->rowPosition[0]);
    EXPECT_FLOAT_EQ(p->drawnRect[1], p->rowPosition[1]);
    EXPECT_FLOAT_EQ(p->drawnRect[2], p->windowSize[0]);
    EXPECT_FLOAT_EQ(p->drawnAlpha, 1.0f);
    const std::vector<zelk_test::DrawnQuad> quads = zelk_test::batched_quads();
    ASSERT_FALSE(quads.empty());
    // The five anchors are all the popup manager has: a sixth window draws nothing.
    for (int32_t i = 0; i < 4; ++i) conversation->OpenPopup(&n, 0);
    PopupRequest b = n;
    b.kind = 0;
    CMsgPopup* extra = conversation->OpenPopup(&b, 0);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->anchorIndex, kPopupNoAnchor);
    for (int32_t i = 0; i < 40; ++i) extra->Update();
    extra->Draw();
    EXPECT_FLOAT_EQ(extra->drawnAlpha, 0.0f);
    // A closed popup gives its anchor back.
    const int32_t anchor = p->anchorIndex;
    conversation->ClosePopup(p);
    EXPECT_EQ(popups->IsAnchorTaken(anchor), 0);
}

// A balloon's tail points at its speaker; once the balloon has grown it takes the balloon's own alpha, so it
// fades out together with the window (here the balloon fades because no player is there to hear it).
TEST_F(MsgPopupTest, ABalloonsTailFadesOutWithItsWindow) {
    zelk_test::recording_context rc;
    LookAtTheOriginFromFiveMetres(rc);
    vqd::render_transform_block& t = rc.context()->transform;
    t.screen_size_2d = {{1280.0f, 720.0f, 0.0f, 0.0f}};
    static Entity* s_speaker;
    Entity speaker;
    speaker.SetPositionRaw(EntityVec4{4.0f, 0.0f, 0.0f, 1.0f});  // layout (1152, 360)
    s_speaker = &speaker;
    struct Lookup {
        Lookup() { TalkEntityLookupStandIn = [](int32_t id) { return id == 7 ? s_speaker : nullptr; }; }
        ~Lookup() { TalkEntityLookupStandIn = nullptr; }
    } lookup;
    PopupRequest r;
    r.kind = 0;
    r.text = "Hello";
    r.duration = 10.0f;
    r.speakerId = 7;
    r.tailFlag = 1;
    CMsgPopup* p = conversation->OpenPopup(&r, 0);
    ASSERT_NE(p, nullptr);
    auto tailAlpha = [&]() -> int32_t {
        rc.clear();
        conversation->Draw();
        for (const zelk_test::recorded_draw& d : rc.draws())
            if (d.kind == 4 && d.count == 3 && d.vertices.size() >= 16) return d.vertices[15];
        return -1;
    };
    for (int32_t i = 0; i < 60; ++i) p->Update();  // grown, before the fade
    ASSERT_EQ(p->endingFlag, 0);
    ASSERT_EQ(tailAlpha(), 0xD0) << "the tail is drawn, at its full alpha";
    ASSERT_GT(UpdatesUntilFading(p), 0);
    for (int32_t i = 0; i < 40; ++i) p->Update();  // two thirds of the fade-out
    const int32_t faded = tailAlpha();
    EXPECT_NEAR(faded, 0xD0 / 3, 2);
    EXPECT_NEAR(p->drawnAlpha, 1.0f / 3.0f, 0.01f);
}

// The tail points at a speaker in front of the camera, however far; it fades as he comes closer than a
// thousandth of a unit to the camera plane, and a speaker behind the camera (whose point the projection
// mirrors onto the screen) gets none.
TEST_F(MsgPopupTest, ABalloonsTailIsDrawnOnlyForASpeakerInFrontOfTheCamera) {
    zelk_test::recording_context rc;
    LookAtTheOriginFromFiveMetres(rc);
    rc.context()->transform.screen_size_2d = {{1280.0f, 720.0f, 0.0f, 0.0f}};
    static Entity* s_speaker;
    Entity speaker;
    s_speaker = &speaker;
    struct Lookup {
        Lookup() { TalkEntityLookupStandIn = [](int32_t id) { return id == 7 ? s_speaker : nullptr; }; }
        ~Lookup() { TalkEntityLookupStandIn = nullptr; }
    } lookup;
    struct Case {
        const char* name;
        EntityVec4 at;
        float tipX;     // where the tail points in the layout
        int32_t alpha;  // the tail's alpha byte (-1: no tail)
    } cases[] = {
        {"five metres in front", {4.0f, 0.0f, 0.0f, 1.0f}, 1152.0f, 0xD0},
        {"fifty metres in front", {40.0f, 0.0f, -45.0f, 1.0f}, 1152.0f, 0xD0},
        {"half a thousandth in front", {0.0002f, 0.0f, 4.9995f, 1.0f}, 896.0f, 0xD0 / 2},
        {"five metres behind", {4.0f, 0.0f, 10.0f, 1.0f}, 0.0f, -1},
        {"just behind", {-0.0002f, 0.0f, 5.0005f, 1.0f}, 0.0f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        speaker.SetPositionRaw(EntityVec4{4.0f, 0.0f, 0.0f, 1.0f});  // the balloon opens beside him
        PopupRequest r;
        r.kind = 0;
        r.text = "Hello";
        r.duration = 10.0f;
        r.speakerId = 7;
        r.tailFlag = 1;
        CMsgPopup* p = conversation->OpenPopup(&r, 0);
        ASSERT_NE(p, nullptr);
        for (int32_t i = 0; i < 60; ++i) p->Update();  // grown, before the fade
        speaker.SetPositionRaw(c.at);
        rc.clear();
        conversation->Draw();
        int32_t alpha = -1;
        for (const zelk_test::recorded_draw& d : rc.draws())
            if (d.kind == 4 && d.count == 3 && d.vertices.size() >= 16) alpha = d.vertices[15];
        if (c.alpha < 0) {
            EXPECT_EQ(p->tailDrawn, 0);
            EXPECT_EQ(alpha, -1);
        } else {
            EXPECT_EQ(p->tailDrawn, 1);
            EXPECT_NEAR(p->drawnTail[2], c.tipX, 1.0f);
            EXPECT_NEAR(p->drawnTail[3], 360.0f, 1.0f);
            EXPECT_NEAR(alpha, c.alpha, 2);
        }
        conversation->ClosePopup(p);
    }
}

// The speaker's point is taken into the 1,280 x 720 layout whatever the display and the render scale: the
// balloon moves in from it, takes the anchor nearest to it and points its tail at it, and the tail is drawn
// where the display shows that layout point.
TEST_F(MsgPopupTest, ABalloonFindsItsSpeakerInTheLayoutOnAnyDisplay) {
    struct Display {
        float width, height;
        float uiScale, offsetX, offsetY;  // the display's mapping of the layout
        int32_t renderPercent;
        float layoutX;  // where the speaker lies in the layout (the world spans a wide display's whole width)
    };
    Brix::graphics_settings& settings = Brix::graphics_settings::instance();
    float savedScale[2], savedOffset[2];
    settings.get_ui_scale(&savedScale[0], &savedScale[1], false);
    settings.get_ui_offset(&savedOffset[0], &savedOffset[1], false);
    const int32_t savedRender = settings.get_render_scale(false);
    struct Restore {
        Brix::graphics_settings& s;
        float scale[2], offset[2];
        int32_t render;
        ~Restore() {
            vqd::gs_set_screen_hooks(nullptr);
            s.set_ui_scale(scale[0], scale[1], false);
            s.set_ui_offset(offset[0], offset[1], false);
            s.set_render_scale(render, false);
        }
    } restore{settings, {savedScale[0], savedScale[1]}, {savedOffset[0], savedOffset[1]}, savedRender};
    static const vqd::gs_screen_hooks hooks{nullptr, nullptr, [] {
        return Brix::graphics_settings::instance().get_render_scale_factor(false);
    }};
    vqd::gs_set_screen_hooks(&hooks);

    zelk_test::recording_context rc;
    LookAtTheOriginFromFiveMetres(rc);
    vqd::render_transform_block& t = rc.context()->transform;
    static Entity* s_speaker;
    Entity speaker;
    speaker.SetPositionRaw(EntityVec4{4.0f, 0.0f, 0.0f, 1.0f});  // layout (1152, 360)
    s_speaker = &speaker;
    struct Lookup {
        Lookup() { TalkEntityLookupStandIn = [](int32_t id) { return id == 7 ? s_speaker : nullptr; }; }
        ~Lookup() { TalkEntityLookupStandIn = nullptr; }
    } lookup;
    int32_t firstAnchor = -1;
    for (const Display d : {Display{1280, 720, 1.0f, 0, 0, 100, 1152}, Display{1920, 1080, 1.5f, 320, 180, 100, 1152},
                            Display{1920, 1080, 1.5f, 320, 180, 50, 1152},
                            Display{2560, 1080, 1.5f, 640, 180, 75, 640 + (2304 - 1280) / 1.5f}}) {
        SCOPED_TRACE(testing::Message() << d.width << "x" << d.height << " at " << d.renderPercent << "%");
        settings.set_ui_scale(d.uiScale, d.uiScale, false);
        settings.set_ui_offset(d.offsetX, d.offsetY, false);
        settings.set_render_scale(d.renderPercent, false);
        t.screen_size_2d = {{d.width, d.height, 0.0f, 0.0f}};
        PopupRequest req;
        req.kind = 0;
        req.text = "Hello";
        req.duration = 10.0f;
        req.speakerId = 7;
        req.tailFlag = 1;
        CMsgPopup* p = conversation->OpenPopup(&req, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->startPoint[0], d.layoutX, 0.01f);
        EXPECT_NEAR(p->startPoint[1], 360.0f, 0.01f);
        if (firstAnchor < 0) firstAnchor = p->anchorIndex;
        if (d.layoutX == 1152.0f) {
            EXPECT_EQ(p->anchorIndex, firstAnchor) << "the anchor nearest to the same layout point";
        }
        for (int32_t i = 0; i < 60; ++i) p->Update();
        rc.clear();
        conversation->Draw();
        ASSERT_EQ(p->tailDrawn, 1);
        EXPECT_NEAR(p->drawnTail[2], d.layoutX, 0.01f);
        EXPECT_NEAR(p->drawnTail[3], 360.0f, 0.01f);
        float shown[2] = {d.layoutX, 360.0f};
        Brix::adjust_point(&shown[0], &shown[1]);
        bool drawn = false;
        for (const zelk_test::recorded_draw& draw : rc.draws())
            if (draw.kind == 4 && draw.count == 3 && draw.vertices.size() >= 48) {
                float tip[2];
                std::memcpy(tip, draw.vertices.data() + 16, sizeof tip);
                EXPECT_NEAR(tip[0], shown[0], 0.01f);
                EXPECT_NEAR(tip[1], shown[1], 0.01f);
                drawn = true;
            }
        EXPECT_TRUE(drawn);
        conversation->ClosePopup(p);
    }
}

// A balloon with a reach ends once its speaker is farther than that from the player, but never before it has
// grown (36 ticks): it fades for 30 ticks and is removed closeTime x 60 ticks later. A speaker within reach
// keeps it.
TEST_F(MsgPopupTest, ABalloonWhoseSpeakerWalksOutOfReachFadesAndIsRemoved) {
    auto* fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    auto* player = new Player(fighter_test::Record(kRolePlayer), fighters);
    fighters->aliveMask |= SlotBit(0);
    fighters->playerSlot = 0;
    ASSERT_EQ(GetPlayerFighter(), player);
    player->SetPositionRaw(EntityVec4{1.0f, 0.0f, 1.0f, 1.0f});
    static Entity* s_speaker;
    Entity speaker;
    s_speaker = &speaker;
    struct Lookup {
        Lookup() { TalkEntityLookupStandIn = [](int32_t id) { return id == 7 ? s_speaker : nullptr; }; }
        ~Lookup() { TalkEntityLookupStandIn = nullptr; }
    } lookup;
    struct Case {
        float walkToX, walkToZ;  // where the speaker walks (the player stands at x 1, z 1; reach 5)
        int32_t walkFrame;       // before which frame
        int32_t fadeFrame;       // the frame the fade-out begins (-1 never)
    } cases[] = {
        {11.0f, 1.0f, 100, 100},  // grown: the fade begins at once
        {11.0f, 1.0f, 20, 73},    // still growing: it waits until the clock passes 36 ticks
        {1.0f, 6.5f, 100, 100},   // 5.5 away across the ground
        {-3.9f, 1.0f, 100, -1},   // 4.9 away: within reach
        {4.0f, 5.0f, 100, -1},    // 5 away: not farther than the reach
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.walkToX << ", " << c.walkToZ << " before frame " << c.walkFrame);
        speaker.SetPositionRaw(EntityVec4{3.0f, 0.0f, 1.0f, 1.0f});
        PopupRequest r;
        r.kind = 0;
        r.text = "Wait";
        r.duration = 100.0f;
        r.speakerId = 7;
        r.maxDistance = 5.0f;
        CMsgPopup* p = conversation->OpenPopup(&r, 0);
        ASSERT_NE(p, nullptr);
        auto open = [&] {
            for (const CCCC::PopupSlot& slot : conversation->popupSlots)
                if (slot.popup == p) return true;
            return false;
        };
        int32_t fadeFrame = -1, removedFrame = -1;
        for (int32_t frame = 1; frame <= 600 && removedFrame < 0; ++frame) {
            if (frame == c.walkFrame) speaker.SetPositionRaw(EntityVec4{c.walkToX, 0.0f, c.walkToZ, 1.0f});
            Frame();
            if (!open()) removedFrame = frame;
            else if (fadeFrame < 0 && p->endingFlag != 0) fadeFrame = frame;
        }
        EXPECT_EQ(fadeFrame, c.fadeFrame);
        if (c.fadeFrame >= 0) {
            EXPECT_EQ(removedFrame, c.fadeFrame + 60 + 120) << "30 ticks of fade, then 60 of close wait";
        } else {
            EXPECT_EQ(removedFrame, -1);
            conversation->ClosePopup(p);
        }
    }
}

TEST_F(MsgPopupTest, PopupsFadeTowardZeroWhileATalkRunsAndBack) {
    PopupRequest n = Notice("fade");
    n.duration = 100.0f;
    CMsgPopup* p = conversation->OpenPopup(&n, 0);
    ASSERT_NE(p, nullptr);
    CMsgPlay* talk = StartUid(0x777);
    for (int32_t i = 0; i < 15; ++i) conversation->UpdateServices();
    EXPECT_NEAR(p->alpha, 0.5f, 1e-4f);
    conversation->talkPlayer = nullptr;
    delete talk;
    for (int32_t i = 0; i < 40; ++i) conversation->UpdateServices();
    EXPECT_FLOAT_EQ(p->alpha, 1.0f);
}

TEST_F(MsgPopupTest, ThePopupManagerHandsOutTheNearestFreeAnchorAndNothingWhenAllAreTaken) {
    CActionPopupManager& m = *popups;
    float at[2] = {};
    EXPECT_EQ(m.TakeAnchor(770.0f, 500.0f, at), 3);  // (768, 512)
    EXPECT_FLOAT_EQ(at[0], 768.0f);
    EXPECT_EQ(m.TakeAnchor(770.0f, 500.0f, at), 1);  // (768, 64) is the next nearest of what is free
    m.TakeAnchor(0, 0, at);
    m.TakeAnchor(0, 0, at);
    m.TakeAnchor(0, 0, at);
    EXPECT_EQ(m.TakeAnchor(0, 0, at), -1);
    m.ReleaseAnchor(3);
    EXPECT_EQ(m.TakeAnchor(0, 0, at), 3);
}

}  // namespace

namespace {

class TalkPopupTest : public MsgPopupTest {
protected:
    SMsgTalk* Bind(const zelk_test::MsgImageSpec& spec) {
        const std::string bytes = zelk_test::write_msg_image(spec);
        buffer.assign(bytes.begin(), bytes.end());
        EXPECT_TRUE(ConvertMsgImage(buffer.data(), buffer.size(), true));
        return reinterpret_cast<SMsgHeader*>(buffer.data())->Message(0)->Talk(0);
    }
    std::vector<uint8_t> buffer;
};

TEST_F(TalkPopupTest, AStepwiseTalkShowsEveryStepAndItsEventsAndMayShowAgainWhenDone) {
    zelk_test::MsgEventSpec flag;
    flag.kind = 1;
    flag.code = 5;
    zelk_test::MsgImageSpec spec =
        zelk_test::one_talk_image({{"first", -1, {flag}}, {"second", -1, {flag, flag}}, {"third", -1, {}}});
    spec.messages[0].talks[0].number10 = 8;  // 8 x 0.25 x 1.5 = 3 m
    spec.messages[0].talks[0].number11 = 50;  // x 1.5
    spec.messages[0].talks[0].fields[17] = 1;
    SMsgTalk* talk = Bind(spec);
    CMsgPopup* p = conversation->OpenTalkPopup(talk, 1, 5);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->request.textCount, 3);
    EXPECT_FLOAT_EQ(p->request.duration, 0.1f);
    EXPECT_EQ(p->request.eventCount, 3);
    EXPECT_FLOAT_EQ(p->request.maxDistance, 4.5f);
    EXPECT_STREQ(p->currentText, "first");
    EXPECT_EQ(GetMsgTalkField(talk, 17), 1);
    conversation->CloseAllPopups();  // runs the popup's end
    EXPECT_EQ(GetMsgTalkField(talk, 17), 0);
}

TEST_F(TalkPopupTest, ALineTalkPicksItsLineByProtagonistOrAtRandom) {
    const char lines[] = "zero\0one\0two";
    zelk_test::MsgImageSpec spec =
        zelk_test::one_talk_image({{std::string(lines, sizeof lines), int32_t(sizeof lines), {}}, {"b", -1, {}}, {"c", -1, {}}});
    zelk_test::MsgAttrSpec timing;
    timing.code = 30;
    timing.payload[1] = 30;  // appear 0.5 s
    timing.payload[6] = 1;   // by protagonist
    spec.messages[0].talks[0].attrs.push_back(timing);
    SMsgTalk* talk = Bind(spec);
    const int32_t saved = ProtagonistStandIn;
    ProtagonistStandIn = 2;
    CMsgPopup* p = conversation->OpenTalkPopup(talk, 2, 7);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->currentText, "two");
    EXPECT_FLOAT_EQ(p->request.duration, 0.1f * 3 + 2.0f);
    EXPECT_FLOAT_EQ(p->request.appearTime, 0.5f);
    conversation->CloseAllPopups();
    // At random: (x / 3) mod 3 with the next 15-bit value.
    talk->Attrs()[0].payload[6] = 0;
    g_Random15State = 0;
    const int32_t x = (0 * 85 + 127) & 0x7FFF;
    p = conversation->OpenTalkPopup(talk, 2, 7);
    ASSERT_NE(p, nullptr);
    const char* expected[3] = {"zero", "one", "two"};
    EXPECT_STREQ(p->currentText, expected[(x / 3) % 3]);
    ProtagonistStandIn = saved;
}

}  // namespace

namespace {
int32_t Balloons(const CCCC& c) {
    int32_t n = 0;
    for (const CCCC::PopupSlot& s : c.popupSlots) n += s.popup != nullptr && !s.popup->IsNotice() ? 1 : 0;
    return n;
}

TEST_F(TalkPopupTest, ABalloonTalkOpensAPopupInsteadOfATalkUnlessANearTalkIsPending) {
    zelk_test::MsgImageSpec spec = zelk_test::one_talk_image({{"over here", -1, {}}});
    spec.messages[0].talks[0].fields[0] = 1;  // kind 1: a balloon
    SMsgTalk* talk = Bind(spec);
    conversation->nearTalkPending = 1;
    EXPECT_EQ(conversation->OpenTalk(nullptr, 0x501, 0, talk, 0), 0);
    EXPECT_EQ(Balloons(*conversation), 0);
    EXPECT_EQ(GetMsgTalkField(talk, 17), 0);
    conversation->nearTalkPending = 0;
    EXPECT_EQ(conversation->OpenTalk(nullptr, 0x501, 0, talk, 0), 0);
    EXPECT_EQ(Balloons(*conversation), 1);
    EXPECT_EQ(GetMsgTalkField(talk, 17), 1);  // shown
    EXPECT_EQ(conversation->talkPlayer, nullptr);
    conversation->CloseAllPopups();
}
}  // namespace
