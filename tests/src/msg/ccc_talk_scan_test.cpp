// The talk trigger's scan over the conversation's people: the talk button opening the nearest person's
// talk, prompt-only talks applied at once, the name markers and the talk indicators.
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/action_random_encount.h"
#include "src/camera/camera_first_person.h"
#include "src/camera/camera_manager.h"
#include "src/fighter/fighter.h"
#include "src/hud/press_notice.h"
#include "src/mission/mission.h"
#include "src/mission/mission_adventure_chase.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_event.h"
#include "src/msg/talk_trigger.h"
#include "src/msg/ccc.h"
#include "src/msg/file_ccc.h"
#include "src/msg/msg_popup.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/wanderer/idle_body.h"
#include "src/wanderer/random15.h"
#include "tests/src/msg/conversation_fixture.h"
#include "tests/support/ccc_data_writer.h"
#include "tests/support/fighter_slots.h"

namespace {

using msg_test::ConversationAction;

// Two people with a button talk of 2 m reach, one 1 m and one 1.5 m from the player.
class ButtonTalks : public ConversationAction {
protected:
    void SetUp() override {
        ConversationAction::SetUp();
        std::vector<zelk_test::PlacementRecordSpec> records(2);
        for (uint32_t i = 0; i < 2; ++i) {
            records[i].id = kNear + i;
            records[i].hasImage = true;
            records[i].image = Talks(1);
            records[i].image.messages[0].talks[0].number10 = 8;  // reach 8 x 0.25 m
        }
        WritePlacement(records);
        AddPerson(kNear)->SetPositionRaw({1.0f, 0.0f, 0.0f, 1.0f});
        AddPerson(kNear + 1)->SetPositionRaw({0.0f, 0.0f, 1.5f, 1.0f});
        BringUp();
        for (uint32_t id : {kNear, kNear + 1}) {
            WriteScript(id, zelk_test::write_msg_image(Talks(1)));
            WandererTalkEntry* e = FindTalkEntryById(conversation->talkDb, id);
            ASSERT_NE(e, nullptr);
            conversation->talkDb->Move(e, 12);  // a person who is there, with a talk offered
        }
        slots.SetPlayer(&player);
        player.SetPositionRaw({0.0f, 0.0f, 0.0f, 1.0f});
    }
    void TearDown() override {
        MissionFinishingStandIn = 0;
        conversation->EndTalk();
        slots.Reset();  // the stack's player leaves the fighter manager before the manager goes
        ConversationAction::TearDown();
    }
    // The scan of one frame in which the pad holds `held` and has just pressed `pressed`.
    int32_t Scan(uint32_t pressed, uint32_t held = 0) {
        pads[0].held = pressed | held;
        pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        const int32_t started = TalkTriggerScan(*conversation, 1);
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        return started;
    }
    static constexpr uint32_t kNear = 0x101;
    Fighter player;
    zelk_test::TestFighterSlots slots;
};

TEST_F(ButtonTalks, TheTalkButtonOpensTheNearestPersonsTalkWhichIsOfferedUntilThen) {
    const uint32_t button = 1u << TalkButtonIndex();
    struct Case {
        const char* name;
        uint32_t pressed, held;
        int32_t finishing;
    };
    // Without the button, with it refused by a held bit 8 or 9, or while the mission is finishing: the
    // nearest person's talk is offered (or, finishing, not even that) and nothing opens.
    for (const Case& c : {Case{"no button", 0, 0, 0}, Case{"bit 8 held", button, 1u << 8, 0}, Case{"bit 9 held", button, 1u << 9, 0},
                          Case{"another button", button << 1, 0, 0}, Case{"mission finishing", button, 0, 1}}) {
        MissionFinishingStandIn = c.finishing;
        EXPECT_EQ(Scan(c.pressed, c.held), 0) << c.name;
        EXPECT_EQ(conversation->talkPlayer, nullptr) << c.name;
        EXPECT_EQ(conversation->offeredSpeaker, c.finishing != 0 ? -1 : int32_t(kNear)) << c.name;
    }
    MissionFinishingStandIn = 0;
    // Pressed: the nearer of the two in reach is talked to.
    EXPECT_EQ(Scan(button), 1);
    ASSERT_NE(conversation->talkPlayer, nullptr);
    EXPECT_EQ(conversation->talkKind, kTalkKindConversation);
    EXPECT_EQ(conversation->talkSpeaker, int32_t(kNear));
}

TEST_F(ButtonTalks, NoTalkOpensOverARunningOneAndNoneWhileTheButtonIsOutOfReach) {
    const uint32_t button = 1u << TalkButtonIndex();
    ASSERT_EQ(Scan(button), 1);
    CMsgPlay* running = conversation->talkPlayer;
    ASSERT_NE(running, nullptr);
    // The button that closes the running talk's line reaches nobody else's talk.
    conversation->talkSpeaker = 0;
    EXPECT_EQ(Scan(button), 0);
    EXPECT_EQ(conversation->talkPlayer, running);
    EXPECT_EQ(conversation->talkSpeaker, 0);
    conversation->EndTalk();
    conversation->autoTalkDelay = 0.0f;
    // Out of both people's reach the button opens nothing.
    player.SetPositionRaw({5.0f, 0.0f, 5.0f, 1.0f});
    EXPECT_EQ(Scan(button), 0);
    EXPECT_EQ(conversation->talkPlayer, nullptr);
    EXPECT_EQ(conversation->offeredSpeaker, -1);
}

TEST_F(ButtonTalks, EachScanFindsThePeopleTheListsHoldNowAfterMovesBetweenScans) {
    WandererTalkDb* db = conversation->talkDb;
    WandererTalkEntry* nearer = FindTalkEntryById(db, kNear);
    ASSERT_NE(nearer, nullptr);
    struct Case {
        const char* name;
        uint32_t nearerList;  // where the nearer person's entry goes before the scan
        int32_t offered;
    } const cases[] = {
        {"both offered", 12, int32_t(kNear)},
        {"nearer out of reach of talks", 14, int32_t(kNear + 1)},
        {"nearer in the second list", 13, int32_t(kNear)},
        {"nearer out again", 15, int32_t(kNear + 1)},
        {"nearer back behind the other", 12, int32_t(kNear)},
    };
    for (const Case& c : cases) {
        db->Move(nearer, c.nearerList);
        EXPECT_EQ(Scan(0), 0) << c.name;
        EXPECT_EQ(conversation->offeredSpeaker, c.offered) << c.name;
    }
}

zelk_test::MsgEventSpec FlagEvent(uint16_t group, uint16_t bit) {
    zelk_test::MsgEventSpec e;
    e.kind = 1;
    e.code = 5;
    e.a = 1;
    e.x = group;
    e.y = bit;
    return e;
}

// People with talk images of their own, in the list the talk trigger walks, and the player at the origin.
class TalkScan : public ConversationAction {
protected:
    struct Person {
        uint32_t id;
        float x, z;
        zelk_test::MsgImageSpec image;
        std::string params = {};  // the record's parameter block (empty: none)
    };
    void Bring(const std::vector<Person>& people) {
        std::vector<zelk_test::PlacementRecordSpec> records(people.size());
        for (size_t i = 0; i < people.size(); ++i) {
            records[i].id = people[i].id;
            records[i].hasImage = true;
            records[i].image = people[i].image;
            records[i].params = people[i].params;
        }
        WritePlacement(records);
        for (const Person& p : people) AddPerson(p.id)->SetPositionRaw({p.x, 0.0f, p.z, 1.0f});
        BringUp();
        for (const Person& p : people) {
            WandererTalkEntry* e = FindTalkEntryById(conversation->talkDb, p.id);
            ASSERT_NE(e, nullptr);
            conversation->talkDb->Move(e, 12);
        }
        slots.SetPlayer(&player);
        player.SetPositionRaw({0.0f, 0.0f, 0.0f, 1.0f});
    }
    void TearDown() override {
        ProtagonistStandIn = 0;
        conversation->EndTalk();
        slots.Reset();
        ConversationAction::TearDown();
    }
    int32_t Scan() {
        g_pInputDeviceManager->PreUpdate();
        const int32_t started = TalkTriggerScan(*conversation, 1);
        g_pInputDeviceManager->PostUpdate();
        return started;
    }
    // A button talk (slot 0) whose area reaches 2 m.
    static zelk_test::MsgImageSpec ButtonTalk() {
        zelk_test::MsgImageSpec image = Talks(1);
        image.messages[0].talks[0].number10 = 8;
        return image;
    }
    Fighter player;
    zelk_test::TestFighterSlots slots;
};

TEST_F(TalkScan, APromptOnlyTalkInReachIsAppliedAtOnceAndCountsAsAStartedTalk) {
    zelk_test::MsgImageSpec image = ButtonTalk();
    zelk_test::MsgTalkSpec& t = image.messages[0].talks[0];
    t.fields[0] = 3;   // no window
    t.fields[8] = 1;   // an area talk on the person (slot 1)
    t.fields[16] = 1;  // applying it marks it shown
    zelk_test::MsgEventSpec heat;
    heat.kind = 3;
    heat.code = 58;
    t.steps[0].events = {FlagEvent(2, 9), heat};
    Bring({{0x101, 1.0f, 0.0f, image}});
    EXPECT_EQ(Scan(), 1) << "its heat-action event latched";
    EXPECT_EQ(g_TalkEvents.heatLatch, 1);
    EXPECT_EQ(CScenarioState::TestFlag(2, 9, 1), 1) << "its flag was queued and flushed";
    EXPECT_EQ(conversation->talkPlayer, nullptr);
    // Shown now, it is not applied again, and the next scan starts with the latches clear.
    EXPECT_EQ(Scan(), 0);
    EXPECT_EQ(g_TalkEvents.heatLatch, 0);
}

TEST_F(TalkScan, EachScanRebuildsTheNameMarkersOfThePeopleInTheirReach) {
    zelk_test::MsgImageSpec image = ButtonTalk();
    image.names = {"Kaz"};
    image.messages[0].talks[0].attrs = {{34, {0, 0, 12, 5}}};  // name 0, reach 3 m, height step 5
    Bring({{0x101, 1.0f, 0.0f, image}, {0x102, 0.0f, 2.5f, image}});
    Scan();
    ASSERT_EQ(conversation->markerCount, 2);
    EXPECT_EQ(conversation->markers[0].entityId, 0x101);
    EXPECT_STREQ(conversation->markers[0].text, "Kaz");
    EXPECT_FLOAT_EQ(conversation->markers[0].reach, 3.0f);
    EXPECT_FLOAT_EQ(conversation->markers[0].distance, 1.0f);
    EXPECT_EQ(conversation->markers[0].heightStep, 5);
    // The player steps back: the second person is out of reach, and the list does not keep him.
    player.SetPositionRaw({0.0f, 0.0f, -1.5f, 1.0f});
    Scan();
    ASSERT_EQ(conversation->markerCount, 1);
    EXPECT_EQ(conversation->markers[0].entityId, 0x101);
}

TEST_F(TalkScan, IndicatorTalksShowWithinThirtyThreeUnitsWhetherOrNotTheirAreaHolds) {
    auto* arrow = new CActionArrow(kArrowActionId, 11, 2, kActionNoParent);
    zelk_test::MsgImageSpec shown = ButtonTalk();
    shown.messages[0].talks[0].fields[15] = 1;  // shows a talk indicator
    shown.messages[0].talks[0].attrs = {{33, {0, 5}}};  // the second protagonist sees story counter 5
    zelk_test::MsgImageSpec named = shown;
    // Attribute 32: the indicator stands over entity 0x01000010 (kind byte 1, height 20).
    named.messages[0].talks[0].attrs = {{32, {0x01, 0x00, 0x00, 0x10, 20, 1}}};
    Bring({{0x101, 1.0f, 0.0f, shown}, {0x102, 0.0f, 31.5f, shown}, {0x103, 0.0f, 40.0f, shown}, {0x104, 5.0f, 5.0f, named}});
    AddPerson(0x01000010)->SetPositionRaw({6.0f, 0.0f, 6.0f, 1.0f});
    Scan();
    EXPECT_EQ(conversation->offeredSpeaker, 0x101);
    struct Want {
        float x, z;
        int32_t kind;
        float strength;
    };
    const Want want[] = {{1.0f, 0.0f, 1, 1.0f}, {0.0f, 31.5f, 1, 0.5f}, {6.0f, 6.0f, 4, 1.0f}};  // 0x103 is too far
    ASSERT_EQ(arrow->FrameRequests().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const ArrowRequest& r = arrow->FrameRequests()[i];
        EXPECT_FLOAT_EQ(r.position[0], want[i].x) << i;
        EXPECT_FLOAT_EQ(r.position[2], want[i].z) << i;
        EXPECT_EQ(r.kind, want[i].kind) << i;
        EXPECT_FLOAT_EQ(r.strength, want[i].strength) << i;
    }
    EXPECT_TRUE(arrow->TalkServedThisFrame());
    Scan();  // served once a frame
    EXPECT_EQ(arrow->FrameRequests().size(), 3u);
    // The second protagonist's offered speaker carries the story count instead.
    CScenarioState::s_counters[5] = 7;
    ProtagonistStandIn = 1;
    arrow->Draw();  // the frame is drawn; the next one starts
    arrow->Update();
    Scan();
    ASSERT_EQ(arrow->FrameRequests().size(), 3u);
    EXPECT_EQ(arrow->FrameRequests()[0].kind, 3);
    EXPECT_EQ(arrow->FrameRequests()[0].value, 7);
    // A hidden arrow shows nothing.
    arrow->Draw();
    arrow->Update();
    arrow->SetSuspended(1, 0);
    Scan();
    EXPECT_TRUE(arrow->FrameRequests().empty());
    arrow->DestroyNow();
}
TEST_F(TalkScan, ATalkIsReachedOnlyWhileThePlayerFacesThePersonWhereverItsAreaStands) {
    struct Case {
        const char* name;
        uint8_t onPerson, facing, second;  // byte 14 bit 0, byte 13 bit 3, the circle's forward offset
        float ahead;                       // how far ahead of the player (along +z) the person stands
    };
    const Case cases[] = {
        {"area on the person, facing asked", 1, 1, 0, 1.5f},
        {"area on the player, facing asked", 0, 1, 0, 1.5f},
        // The player's circle reaches 1 m farther ahead of him: the person 2.9 m ahead is inside only while
        // the player turns towards him.
        {"area on the player, moved forward", 0, 0, 50, 2.9f},
    };
    std::vector<Person> people;
    for (size_t i = 0; i < std::size(cases); ++i) {
        zelk_test::MsgImageSpec image = ButtonTalk();
        zelk_test::MsgTalkSpec& t = image.messages[0].talks[0];
        t.fields[8] = cases[i].onPerson;
        t.fields[5] = cases[i].facing;  // byte 13 bits 3-5: bit 3 the facing test
        t.number11 = cases[i].second;
        people.push_back({uint32_t(0x101 + i), 100.0f * float(i), cases[i].ahead, image});
    }
    Bring(people);
    // An area on the person belongs to a talk that starts by itself; a button talk's area is on the player.
    auto reached = [&] { return conversation->talkPlayer != nullptr ? conversation->talkSpeaker : conversation->offeredSpeaker; };
    for (size_t i = 0; i < std::size(cases); ++i) {
        player.SetPositionRaw({100.0f * float(i), 0.0f, 0.0f, 1.0f});
        for (int32_t heading : {0x8000, 0}) {
            player.SetAngle(heading);
            Scan();
            EXPECT_EQ(reached(), heading == 0 ? int32_t(0x101 + i) : -1)
                << cases[i].name << (heading == 0 ? ", facing the person" : ", facing away");
        }
        conversation->EndTalk();
        conversation->autoTalkDelay = conversation->talkCooldown = 0.0f;
    }
}

std::string PlacementAt(float x, float y, float z) {
    std::string s(16, '\0');
    const float v[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) zelk_test::ccc_put_be32(s, size_t(4 * k), std::bit_cast<uint32_t>(v[k]));
    return s;  // heading 0 at 12
}

TEST_F(TalkScan, TheNearTalkCheckMeasuresThePlayerFromThePersonsPlacement) {
    zelk_test::MsgImageSpec image = ButtonTalk();
    image.messages[0].talks[0].fields[8] = 1;  // an area talk on the person (slot 1)
    Bring({{0x101, 50.0f, 50.0f, image, PlacementAt(50.0f, 0.0f, 50.0f)}});
    WandererTalkEntry* e = FindTalkEntryById(conversation->talkDb, 0x101);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->SlotTalk(1), nullptr);
    conversation->talkDb->Move(e, 2);
    player.SetPositionRaw({50.0f, 0.0f, 51.0f, 1.0f});
    EXPECT_TRUE(HasNearTalk(*conversation)) << "1 m from the placement";
    player.SetPositionRaw({700.0f, 0.0f, 700.0f, 1.0f});
    EXPECT_FALSE(HasNearTalk(*conversation)) << "far from the placement";
    // In free roam a talk lock on another speaker leaves it out, as the scan does.
    player.SetPositionRaw({50.0f, 0.0f, 51.0f, 1.0f});
    MissionAttributeStandIn = 1u << 31;  // free roam
    conversation->talkLockSpeaker = 0x999;
    EXPECT_FALSE(HasNearTalk(*conversation)) << "locked to another speaker";
    conversation->talkLockSpeaker = 0;
}

TEST_F(TalkScan, AStreetEncounterThatStartsOnSightWaitsOutTheEncounterDelay) {
    zelk_test::MsgImageSpec image = Talks(2);
    image.messages[0].talks[0].number10 = 8;  // the button talk, 2 m
    zelk_test::MsgTalkSpec& sight = image.messages[0].talks[1];
    sight.fields[8] = 1;   // slot 1, starting by its area
    sight.number10 = 1;    // 0.25 m: the player is not in it
    sight.attrs = {{47, {0, 0, 0, 0}}};  // the talk-start setting 0
    Bring({{0x101, 0.0f, 1.5f, image}});
    WandererTalkEntry* e = FindTalkEntryById(conversation->talkDb, 0x101);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->SlotTalk(1), nullptr);
    e->modeAndKind |= 0x80;  // a random-encounter member
    MissionAttributeStandIn = 1u << 31;  // free roam
    conversation->encounterDelay = 60.0f;
    Scan();
    EXPECT_EQ(conversation->offeredSpeaker, -1);
    conversation->encounterDelay = 0.0f;
    Scan();
    EXPECT_EQ(conversation->offeredSpeaker, 0x101);
}

TEST_F(TalkScan, AnIndicatorTalkOffersThePlainPersonItsAttributeNames) {
    struct Case {
        uint32_t named;
        int32_t offered;
    };
    // Attribute 32 names the speaker only when it is a plain person (kind byte 0).
    const Case cases[] = {{0x00000310, 0x310}, {0x01000010, 0x101}};
    for (const Case& c : cases) {
        zelk_test::MsgImageSpec image = ButtonTalk();
        image.messages[0].talks[0].fields[15] = 1;  // shows a talk indicator
        image.messages[0].talks[0].attrs = {{32, {uint8_t(c.named >> 24), uint8_t(c.named >> 16), uint8_t(c.named >> 8), uint8_t(c.named), 0, 0}}};
        if (c.offered == 0x310) {
            Bring({{0x101, 1.0f, 0.0f, image}});
        } else {
            // The image is the person's own: rewrite the converted attribute in place.
            WandererTalkEntry* e = FindTalkEntryById(conversation->talkDb, 0x101);
            ASSERT_NE(e, nullptr);
            SMsgTalkAttr* a = const_cast<SMsgTalkAttr*>(e->SlotTalk(0)->Attrs());
            const int32_t id = int32_t(c.named);
            std::memcpy(a[0].payload, &id, 4);
        }
        Scan();
        EXPECT_EQ(conversation->offeredSpeaker, c.offered) << std::hex << c.named;
    }
}
TEST_F(TalkScan, AnAutomaticTalkStartsOnceThePlayerHasPushedTowardsThePersonForHalfASecond) {
    zelk_test::MsgImageSpec image = ButtonTalk();
    image.messages[0].talks[0].fields[8] = 1;  // an area talk on the person (slot 1)
    image.messages[0].talks[0].fields[3] = 1;  // automatic
    Bring({{0x101, 0.0f, 1.5f, image}});
    struct MissionGuard {
        CMission mission;
        MissionGuard() { CurrentMissionStandIn = &mission; }
        ~MissionGuard() { CurrentMissionStandIn = nullptr; }
    } guard;
    CScenarioState::FlushQueuedFlags();  // the flag the mission queues as it is made
    Entity* person = FindTalkPerson(0x101);
    ASSERT_NE(person, nullptr);
    const float step = conversation->GetTimeFactor() > 0.0f ? conversation->GetTimeFactor() : 1.0f;
    const int32_t needed = int32_t(std::ceil(30.0f / step));  // half of 60 frames a second
    // Scans with the stick pushed (or not) until the talk opens; -1 when it does not within 200.
    auto scansUntilOpen = [&](float stick) {
        for (int32_t n = 1; n <= 200; ++n) {
            pads[0].left_y = stick;
            Scan();
            pads[0].left_y = 0.0f;
            if (conversation->talkPlayer != nullptr) return n;
        }
        return -1;
    };
    struct Case {
        const char* name;
        int32_t personHeading;
        float stick;
        int32_t scans;
    };
    const Case cases[] = {
        {"the person looks the same way as the player", 0, -1.0f, -1},
        {"the stick at rest", 0x8000, 0.0f, -1},
        {"pushing towards the person, face to face", 0x8000, -1.0f, needed},
    };
    for (const Case& c : cases) {
        person->SetAngle(c.personHeading);
        EXPECT_EQ(scansUntilOpen(c.stick), c.scans) << c.name;
    }
    EXPECT_EQ(conversation->talkSpeaker, 0x101);
}
TEST_F(TalkScan, ALookAtTalkHoldsWhileItsTargetIsSeenAndOffersTheTarget) {
    zelk_test::MsgImageSpec lookAt = ButtonTalk();
    lookAt.messages[0].talks[0].fields[9] = 1;  // byte 14 bit 1: bound to a look-at target
    lookAt.messages[0].talks[0].attrs = {{28, {0, 0, 0x03, 0x00, 0, 0, 0, 0}}};  // entity 0x300, byte 10 = 0
    Bring({{0x101, 0.0f, 1.0f, lookAt}, {0x102, 100.0f, 5.0f, ButtonTalk()}});
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    CCameraBase* camera = cameras->GetCurrentCamera();
    const float eye[4] = {0.0f, 1.0f, -2.0f, 1.0f}, target[4] = {0.0f, 1.0f, 10.0f, 1.0f};
    camera->SetEye(eye);
    camera->SetTarget(target);
    camera->SetFovDegrees(50.0f);
    Human* seen = AddPerson(0x300);
    struct Case {
        const char* name;
        float z;
        bool hidden;
        uint8_t byte10;
        int32_t offered;
    };
    const Case cases[] = {
        {"the target in view", 5.0f, false, 0, 0x300},
        {"the target behind the camera", -5.0f, false, 0, -1},
        {"the target hidden", 5.0f, true, 0, -1},
        {"a first-person-only target", 5.0f, false, 1, -1},
    };
    SMsgTalkAttr* attr = const_cast<SMsgTalkAttr*>(FindTalkEntryById(conversation->talkDb, 0x101)->SlotTalk(0)->Attrs());
    for (const Case& c : cases) {
        seen->SetPositionRaw({0.0f, 1.0f, c.z, 1.0f});
        seen->SetFlags(c.hidden ? (seen->GetFlags() | kEntityFlagHidden) : (seen->GetFlags() & ~kEntityFlagHidden));
        attr[0].payload[6] = c.byte10;
        Scan();
        EXPECT_EQ(conversation->offeredSpeaker, c.offered) << c.name;
        if (c.offered != -1) {
            EXPECT_EQ(conversation->offeredLookAt, 1u) << c.name;
            EXPECT_EQ(conversation->offeredVisible, 1u) << c.name << ": a look-at offer counts as seen";
        }
    }
    // A plain person's offer is seen when the person is on the screen.
    struct Seen {
        float x, z;
        uint32_t visible;
    };
    for (const Seen& v : {Seen{100.0f, 5.0f, 1u}, Seen{100.0f, -5.0f, 0u}}) {
        FindTalkPerson(0x102)->SetPositionRaw({v.x, 0.0f, v.z, 1.0f});
        player.SetPositionRaw({v.x, 0.0f, v.z - 1.0f, 1.0f});
        camera->SetEye(std::array<float, 4>{v.x, 1.0f, -2.0f, 1.0f}.data());
        camera->SetTarget(std::array<float, 4>{v.x, 1.0f, 10.0f, 1.0f}.data());
        Scan();
        EXPECT_EQ(conversation->offeredSpeaker, 0x102) << v.z;
        EXPECT_EQ(conversation->offeredVisible, v.visible) << v.z;
    }
}
TEST_F(TalkScan, InTheFirstPersonViewTheCameraTargetReachesAndPromptsTwoAndFiveComeFirst) {
    zelk_test::MsgImageSpec plain = ButtonTalk(), preferred = ButtonTalk();
    plain.messages[0].talks[0].fields[1] = 1;      // prompt 1
    preferred.messages[0].talks[0].fields[1] = 2;  // prompt 2
    Bring({{0x101, 0.5f, 1.5f, plain}, {0x102, 0.0f, 2.5f, preferred}});
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto place = [](CCameraBase* camera) {
        const float eye[4] = {0.0f, 1.5f, -3.0f, 1.0f}, target[4] = {0.0f, 1.0f, 1.0f, 1.0f};
        camera->SetEye(eye);
        camera->SetTarget(target);
        camera->SetFovDegrees(50.0f);
    };
    place(cameras->GetCurrentCamera());
    // The ordinary view: the player stands at the point the camera looks at; the nearer person is offered.
    player.SetPositionRaw({0.0f, 0.0f, 1.0f, 1.0f});
    Scan();
    EXPECT_EQ(conversation->offeredSpeaker, 0x101);
    EXPECT_EQ(conversation->promptIndex, 1);
    // The first-person view: the player is far off, the camera's target reaches both, and the talk of
    // prompt 2 is taken over the nearer one.
    auto* firstPerson = new CCameraFirstPerson;
    const uint32_t id = cameras->AddCamera(firstPerson);
    ASSERT_NE(id, kCameraIdFailure);
    cameras->SwitchNow(int32_t(id), 0);
    ASSERT_TRUE(IsFirstPersonView());
    place(firstPerson);
    player.SetPositionRaw({0.0f, 0.0f, -50.0f, 1.0f});
    Scan();
    EXPECT_EQ(conversation->offeredSpeaker, 0x102);
    EXPECT_EQ(conversation->promptIndex, 2);
}
TEST_F(TalkScan, TheWandererOfferedATalkOfPromptThreeIsTheOneItsIdleChipTurnsToThePlayer) {
    zelk_test::MsgImageSpec three = ButtonTalk(), one = ButtonTalk();
    three.messages[0].talks[0].fields[1] = 3;  // prompt 3
    one.messages[0].talks[0].fields[1] = 1;
    Bring({{0x101, 1.0f, 0.0f, three}, {0x102, 0.0f, 10.0f, one}});
    ChipPoseBody& chips = GetChipPoseBody();
    struct Case {
        const char* name;
        float playerZ;
        int32_t state;
        uint32_t partner;
    };
    const Case cases[] = {
        {"in reach of the prompt-3 talk", 0.0f, kConversationStateTalking, 0x101},
        {"in reach of a prompt-1 talk", 9.0f, 1, 0x102},
        {"out of every reach", 5.0f, kConversationStateNone, 0xFFFFFFFFu},
        {"back in reach", 0.0f, kConversationStateTalking, 0x101},
    };
    for (const Case& c : cases) {
        player.SetPositionRaw({0.0f, 0.0f, c.playerZ, 1.0f});
        Scan();
        EXPECT_EQ(chips.ConversationState(), c.state) << c.name;
        EXPECT_EQ(chips.ConversationPartnerId(), c.partner) << c.name;
    }
    // Tearing the talk side down withdraws the offer from the chips too.
    conversation->TearDownTalk();
    EXPECT_EQ(chips.ConversationState(), kConversationStateNone) << "torn down";
    // And so does resetting the talk state (a new area), which walks no people afterwards.
    conversation->m_conversationState = kConversationStateTalking;  // as a scan in reach shared it
    conversation->m_partnerId = 0x101;
    conversation->promptIndex = 3;
    conversation->offeredSpeaker = 0x101;
    conversation->ResetTalkState();
    EXPECT_EQ(chips.ConversationState(), kConversationStateNone) << "reset";
    EXPECT_EQ(chips.ConversationPartnerId(), 0xFFFFFFFFu) << "reset";
}

TEST_F(TalkScan, TheFirstPersonViewOffersAndOpensTalksOnlyWithItsCamerasPermission) {
    Bring({{0x101, 0.0f, 1.5f, ButtonTalk()}});
    WriteScript(0x101, zelk_test::write_msg_image(ButtonTalk()));
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* firstPerson = new CCameraFirstPerson;
    const uint32_t id = cameras->AddCamera(firstPerson);
    ASSERT_NE(id, kCameraIdFailure);
    cameras->SwitchNow(int32_t(id), 0);
    ASSERT_TRUE(IsFirstPersonView());
    const float eye[4] = {0.0f, 1.5f, -3.0f, 1.0f}, target[4] = {0.0f, 1.0f, 1.0f, 1.0f};
    firstPerson->SetEye(eye);
    firstPerson->SetTarget(target);  // the camera looks at a point 0.5 m from the person
    firstPerson->SetFovDegrees(50.0f);
    const uint32_t button = 1u << TalkButtonIndex();
    struct Case {
        const char* name;
        uint32_t allowed, pressed;
        int32_t offered, prompt;
        bool opens;
    };
    const Case cases[] = {
        {"refused, no button", 0, 0, -1, -1, false},
        {"refused, button", 0, button, -1, -1, false},
        {"allowed, no button", 1, 0, 0x101, 0, false},
        {"allowed, button", 1, button, -1, -1, true},
    };
    for (const Case& k : cases) {
        conversation->firstPersonTalkAllowed = k.allowed;
        pads[0].held = pads[0].pressed = k.pressed;
        g_pInputDeviceManager->PreUpdate();
        EXPECT_EQ(TalkTriggerScan(*conversation, 1), k.opens ? 1 : 0) << k.name;
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        EXPECT_EQ(conversation->offeredSpeaker, k.offered) << k.name;
        EXPECT_EQ(conversation->promptIndex, k.prompt) << k.name;
        EXPECT_EQ(conversation->talkPlayer != nullptr, k.opens) << k.name;
    }
}
TEST_F(TalkScan, AStreetMemberWhoseEncounterStateChangesSaysALineOfItsRowInABalloon) {
    Bring({{0x101, 0.0f, 1.5f, ButtonTalk()}});
    std::vector<std::vector<zelk_test::PopupCellSpec>> rows(24, std::vector<zelk_test::PopupCellSpec>(7));
    rows[21][0].lines = {"idle line"};
    rows[22][0].lines = {"engaged line"};
    rows[23][0].lines = {"waiting line"};
    const std::string bytes = zelk_test::write_ai_popup(rows);
    std::vector<uint8_t> table(bytes.begin(), bytes.end());
    ASSERT_TRUE(ConvertCCCPopup(table.data(), table.size()));
    struct TableScope {
        CCCC* c;
        ~TableScope() { c->popupData = nullptr; }
    } tableScope{conversation};
    conversation->popupData = reinterpret_cast<SCCCPopup*>(table.data());
    auto* encounters = new CActionRandomEncount(kRandomEncountActionId, 11, 6, kActionNoParent);
    ASSERT_TRUE(encounters->AddMember(0x101, 3));
    encounters->SetMemberMode(0x101, 2);  // the member's state changes: row 22
    const CMsgPopup* balloon = nullptr;
    for (const auto& slot : conversation->popupSlots)
        if (slot.popup != nullptr) balloon = slot.popup;
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->request.kind, 0) << "a balloon";
    EXPECT_STREQ(balloon->request.text, "engaged line");
    EXPECT_EQ(balloon->request.speakerId, 0x101);
    EXPECT_EQ(balloon->request.fontSize, 24) << "the balloon size of passers-by, not the notices' 28";
    EXPECT_FLOAT_EQ(balloon->request.appearTime, 0.6f);
    EXPECT_FLOAT_EQ(balloon->request.duration, 2.0f + 0.1f * 12.0f);
    encounters->DestroyNow();
}
// The street lines go through the chat-popup lookup: a row without a line of the popup kind speaks its row's
// general line (before row 0's), a random line is the draw divided by three, and in the rain the rain lines
// are spoken.
TEST_F(TalkScan, StreetLinesFallBackWithinTheirRowDrawAThirdAndSpeakTheRainLinesInTheRain) {
    Bring({{0x101, 0.0f, 1.5f, ButtonTalk()}});
    std::vector<std::vector<zelk_test::PopupCellSpec>> rows(24, std::vector<zelk_test::PopupCellSpec>(7));
    rows[0][0].lines = {"anyone"};
    rows[5][0].lines = {"row five"};  // nothing for popup kind 2 in row 5 nor in row 0
    rows[6][4].lines = {"first", "second", "third"};
    rows[22][0].lines = {"dry line"};
    rows[22][0].weatherLines = {"wet line"};
    const std::string bytes = zelk_test::write_ai_popup(rows);
    std::vector<uint8_t> table(bytes.begin(), bytes.end());
    ASSERT_TRUE(ConvertCCCPopup(table.data(), table.size()));
    struct TableScope {
        CCCC* c;
        ~TableScope() { c->popupData = nullptr; }
    } tableScope{conversation};
    conversation->popupData = reinterpret_cast<SCCCPopup*>(table.data());
    auto text = [](const CMsgPopup* p) -> const char* { return p != nullptr ? p->request.text : nullptr; };

    // AI-chip kind 1 shows popup kind 2.
    EXPECT_STREQ(text(ShowAiPopup(*conversation, 0x101, 1, 5, 0)), "row five");
    conversation->CloseAllPopups();
    // AI-chip kind 0 shows popup kind 4; the next draw after state 0 is 127, a third of it 42: the first line.
    g_Random15State = 0;
    EXPECT_STREQ(text(ShowAiPopup(*conversation, 0x101, 0, 6, -1)), "first");
    conversation->CloseAllPopups();

    stage->weather = 1;
    auto* encounters = new CActionRandomEncount(kRandomEncountActionId, 11, 6, kActionNoParent);
    ASSERT_TRUE(encounters->AddMember(0x101, 3));
    encounters->SetMemberMode(0x101, 2);  // row 22
    const CMsgPopup* balloon = nullptr;
    for (const auto& slot : conversation->popupSlots)
        if (slot.popup != nullptr) balloon = slot.popup;
    EXPECT_STREQ(text(balloon), "wet line");
    conversation->CloseAllPopups();
    encounters->DestroyNow();
}
TEST_F(TalkScan, AnAlertedStreetEncounterReachesAMetreFarther) {
    zelk_test::MsgImageSpec image = ButtonTalk();
    zelk_test::MsgTalkSpec& sight = image.messages[0].talks[0];
    sight.fields[0] = 3;   // no window: its effects are applied at once
    sight.fields[8] = 1;   // slot 1, starting by its area on the person
    sight.fields[16] = 1;  // applying it marks it shown
    sight.number10 = 4;    // 1 m
    sight.number11 = 50;   // its circle moved half its range forward, away from the player
    sight.steps[0].events = {FlagEvent(2, 9)};
    Bring({{0x101, 0.0f, 1.5f, image}});
    FindTalkPerson(0x101)->SetAngle(0);  // looking away from the player at the origin
    WandererTalkEntry* e = FindTalkEntryById(conversation->talkDb, 0x101);
    ASSERT_NE(e, nullptr);
    e->modeAndKind |= 0x80;  // a random-encounter member
    auto* encounters = new CActionRandomEncount(kRandomEncountActionId, 11, 6, kActionNoParent);
    ASSERT_TRUE(encounters->AddMember(0x101, 3));
    Scan();
    EXPECT_EQ(CScenarioState::TestFlag(2, 9, 1), 0) << "1.5 m from the person, the circle reaches 1 m behind him";
    encounters->AddMember(0x101, 10);  // the member record now says alerted
    Scan();
    EXPECT_EQ(CScenarioState::TestFlag(2, 9, 1), 1) << "alerted: 2 m around the person himself";
    EXPECT_EQ(e->SlotTalk(1)->number10, 4) << "the raise is for the test only";
    EXPECT_EQ(e->SlotTalk(1)->number11, 50);
    encounters->DestroyNow();
}

// A placement waiting for its talk (talk kind 1, in list 0) and a person present with a button talk in reach
// whose placement refers to it (the id at 16 of its parameter block).
class ChaseTalks : public TalkScan {
protected:
    void SetUp() override {
        TalkScan::SetUp();
        if (HasFatalFailure()) return;
        zelk_test::MsgImageSpec waiting = Talks(1);
        waiting.messages[0].field1 = 1;  // talk kind 1: waits in list 0
        zelk_test::MsgAttrSpec unset;    // story flag (1, 1) must be set, and is not
        unset.code = 3;
        unset.payload[1] = 1;
        unset.payload[3] = 1;
        unset.payload[7] = 1;
        waiting.messages[0].talks[0].attrs = {unset};
        std::string refers(20, '\0');
        zelk_test::ccc_put_be32(refers, 16, kWaiting);
        std::vector<zelk_test::PlacementRecordSpec> records(2);
        records[0].id = kWaiting;
        records[0].hasImage = true;
        records[0].image = waiting;
        records[1].id = kPresent;
        records[1].hasImage = true;
        records[1].image = ButtonTalk();
        records[1].params = refers;
        WritePlacement(records);
        AddPerson(kPresent)->SetPositionRaw({1.0f, 0.0f, 0.0f, 1.0f});
        BringUp();
        WriteScript(kPresent, zelk_test::write_msg_image(ButtonTalk()));
        present = FindTalkEntryById(conversation->talkDb, kPresent);
        ASSERT_NE(present, nullptr);
        ASSERT_EQ(FindTalkEntryById(conversation->talkDb, kWaiting)->List(0), 0u);
        conversation->talkDb->Move(present, 2);   // the person is there
        conversation->talkDb->Move(present, 12);  // with a talk offered
        slots.SetPlayer(&player);
        player.SetPositionRaw({0.0f, 0.0f, 0.0f, 1.0f});
    }
    int32_t PressTalkButton() {
        const uint32_t button = 1u << TalkButtonIndex();
        pads[0].held = pads[0].pressed = button;
        g_pInputDeviceManager->PreUpdate();
        const int32_t started = TalkTriggerScan(*conversation, 1);
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        return started;
    }
    static constexpr uint32_t kWaiting = 0x201, kPresent = 0x101;
    WandererTalkEntry* present = nullptr;
};

TEST_F(ChaseTalks, DisablingTheWandererTalksTakesAPersonWhosePlacementRefersToADisabledOneOutOfReachAtOnce) {
    DisableAllWandererTalks();
    ASSERT_TRUE(present->Disabled());
    EXPECT_EQ(present->List(0), 5u) << "ruled out, so that its entity manager deletes it";
    EXPECT_EQ(present->List(1), 8u);
    EXPECT_EQ(PressTalkButton(), 0);
    EXPECT_EQ(conversation->talkPlayer, nullptr) << "no talk with a disabled person";
    EXPECT_EQ(conversation->offeredSpeaker, -1);
    EnableAllWandererTalks();
    EXPECT_FALSE(present->Disabled());
    Frame();
    EXPECT_EQ(present->List(0), 1u) << "enabled again, the person is wanted back";
}

TEST_F(ChaseTalks, AChaseMissionSwitchesTheWandererTalksOffWhenItsChaseBeginsAndOnWhenItStops) {
    struct StageScope {
        int32_t before = CMissionStack::GetStageId();
        ~StageScope() { CMissionStack::SetStageId(before); }
    } stageScope;
    CMissionStack::SetStageId(ST_HAZURO + 1);  // away from the district, the chase starts without waiting for paths
    SMissionDesc desc{};
    desc.type = 301;
    CMissionMacroAdventureChase chase(&desc);
    chase.chaseStartDelay = 1;
    chase.PhaseHandler(13);  // control given: the chase begins
    EXPECT_TRUE(present->Disabled());
    EXPECT_EQ(PressTalkButton(), 0);
    EXPECT_EQ(conversation->talkPlayer, nullptr) << "no street talk during the chase";
    chase.StopKindEvent();  // the mission ends its chase
    EXPECT_FALSE(present->Disabled());
    Frame();
    EXPECT_EQ(present->List(0), 1u);
}
}  // namespace
