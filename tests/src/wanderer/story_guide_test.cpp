#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <cstring>
#include <vector>

#include "src/fighter/stalker_manager.h"
#include "src/human.h"
#include "src/msg/talk_state.h"
#include "src/stage_parts/car_watch_list.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/guide_chips.h"
#include "src/wanderer/story_chip_start.h"
#include "src/motion/human_motion.h"
#include "tests/src/wanderer/collision_setup_body.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

class StoryGuideTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        AIChipPool::Init(kAIChipPoolBlocks, kAIChipPoolName);
        freeAtStart = AIChipPool::FreeCount();
        slots.SetPlayer(&player);
        player.m_position = EntityVec4{0, 0, 0, 0};
        guide.SetIdFromValue(0x0A000005);
        GetGuideChipHooks().createWalk = [](AIChip_Navi*) { return CreateAIChipEmpty(); };  // walks on
        stalkers = new CActStalkerManager(kStalkerManagerActionId, 20, 2, kActionNoParent);
        AIChipRunner::SetCurrentOwner(&guide);
    }
    void TearDown() override {
        AIChipRunner::SetCurrentOwner(&guide);
        AIChipRunner::ReleaseTree(&slot);
        AIChipRunner::DropPending();
        AIChipRunner::SetCurrentOwner(nullptr);
        EXPECT_EQ(AIChipPool::FreeCount(), freeAtStart);
        GetGuideChipHooks() = GuideChipHooks{};
        slots.Reset();
        EntityWorldTest::TearDown();
    }
    void GuideAt(float x, float z) { guide.SetPositionRaw(EntityVec4{x, 0, z, 0}); }
    void Step() {
        AIChipRunner::SetCurrentOwner(&guide);
        AIChipRunner::Step(&slot);
    }
    AIChip_Navi* StartGuide(float speed = 2.0f, int32_t keepPlace = 1) {
        auto* navi = static_cast<AIChip_Navi*>(CreateAIChipNavi());
        navi->Begin(&destination, 0, speed, keepPlace, 1, 0);
        slot = navi;
        return navi;
    }

    zelk_test::TestFighterSlots slots;
    Fighter player;
    Human guide;
    Entity destination;
    CActStalkerManager* stalkers = nullptr;
    AIChip* slot = nullptr;
    uint32_t freeAtStart = 0;
};

TEST_F(StoryGuideTest, TheGuideWaitsBeyondTenAndGoesOnOnlyUnderSevenPointOSeven) {
    destination.SetPositionRaw(EntityVec4{0, 0, 100, 0});
    GuideAt(0, 0);
    AIChip_Navi* navi = StartGuide();
    Step();  // starts walking
    struct Row {
        float behind;  // the player this far behind the guide (away from the destination)
        int32_t paused;
    };
    const Row kRows[] = {{9.9f, 0}, {10.0f, 0}, {10.1f, 1}, {9.0f, 1}, {7.1f, 1}, {7.07f, 0}, {9.9f, 0}};
    for (const Row& r : kRows) {
        player.m_position = EntityVec4{0, 0, -r.behind, 0};
        Step();
        EXPECT_EQ(navi->m_paused, r.paused) << r.behind;
        EXPECT_NE(navi->m_walk.chip, nullptr) << r.behind;  // the walk, or the idle on the walk handle
    }
    EXPECT_EQ(navi->m_walk.chip->m_kind, AIChip_Empty::kKind);  // walking again
}

TEST_F(StoryGuideTest, APlayerAheadOfTheGuideWakesItAtOnce) {
    destination.SetPositionRaw(EntityVec4{0, 0, 100, 0});
    GuideAt(0, 0);
    AIChip_Navi* navi = StartGuide();
    Step();
    player.m_position = EntityVec4{0, 0, -20, 0};
    Step();
    ASSERT_EQ(navi->m_paused, 1);
    player.m_position = EntityVec4{0, 0, 20, 0};  // far, but nearer the destination than the guide
    Step();
    EXPECT_EQ(navi->m_paused, 0);
    EXPECT_EQ(navi->m_aheadCountdown, kGuideAheadCheckSteps);
}

TEST_F(StoryGuideTest, BeginPlacesBesideThePlayerOnlyFromBeyondTwoAndRaisesTheSpeed) {
    player.SetAngle(0);
    struct Case {
        float x, z;
        float speed;
        float wantX, wantZ, wantSpeed;
    };
    const Case kCases[] = {
        {1.0f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f},      // within 2: keeps its place; 0.5 is raised to 1.0
        {5.0f, 5.0f, 3.0f, 0.65f, -0.65f, 3.0f},  // beside the player, slot 0's side
    };
    for (const Case& c : kCases) {
        GuideAt(c.x, c.z);
        AIChip_Navi* navi = StartGuide(c.speed, 0);
        EntityVec4 p{};
        guide.GetPosition(&p);
        EXPECT_NEAR(p.x, c.wantX, 1e-4f) << c.x;
        EXPECT_NEAR(p.z, c.wantZ, 1e-4f) << c.x;
        EXPECT_FLOAT_EQ(navi->m_speed, c.wantSpeed);
        EXPECT_EQ(navi->m_slot, 0);
        AIChipRunner::ReleaseTree(&slot);  // unregisters
        EXPECT_EQ(stalkers->count, 0u);
    }
}

TEST_F(StoryGuideTest, AThirdCompanionStandsOnTheOtherSideAndLeavesTheManagerAlone) {
    stalkers->RegisterStalker(0x0A000100, 2);
    stalkers->RegisterStalker(0x0A000101, 2);
    GuideAt(5, 5);
    AIChip_Navi* navi = StartGuide(2.0f, 0);
    EXPECT_EQ(navi->m_slot, -1);
    EntityVec4 p{};
    guide.GetPosition(&p);
    EXPECT_NEAR(p.x, -0.65f, 1e-4f);
    AIChipRunner::ReleaseTree(&slot);
    EXPECT_EQ(stalkers->count, 2u);
    EXPECT_EQ(stalkers->stalkerIds[0], 0x0A000100);
    EXPECT_EQ(stalkers->stalkerIds[1], 0x0A000101);
}

TEST_F(StoryGuideTest, AGuideAtAPlaceWritesItsIdOnlyWhereThePlacesRecordPoints) {
    struct Case {
        int32_t offset;  // the self-relative offset at +36 of the place's payload
        bool written;
    };
    const Case kCases[] = {{8, true}, {4000, false}, {-500, false}, {10, false}};  // 10: the word would end past the data
    for (const Case& c : kCases) {
        PayloadWriter w;
        w.place(4, 0, 6, 0x2000).pad_to(36).put(c.offset).pad_to(48);
        TestRecord rec(0x10000001, w.bytes);
        Entity place;
        place.SetIdFromValue(0x10000001);
        place.SetPlacementRecord(&rec.record);
        place.SetPositionRaw(EntityVec4{4, 0, 6, 0});
        place.SetAngle(0x2000);
        const std::vector<uint8_t> before = rec.data;
        GuideAt(4, 6);
        AIChip_Navi* navi = StartGuide();
        EXPECT_EQ(navi->m_placedAtInterest, 1);
        EXPECT_EQ(guide.GetAngle(), 0x2000);
        EXPECT_EQ(stalkers->holds[0], 1);
        uint32_t word = 0;
        std::memcpy(&word, rec.data.data() + 16 + 36 + 8, 4);
        if (c.written) {
            EXPECT_EQ(word, 0x0A000005u);
        } else {
            EXPECT_EQ(rec.data, before) << c.offset;
        }
        AIChipRunner::ReleaseTree(&slot);
    }
}

// The guide's own walk chips, per walk mode: the path walk to the destination (radius 1.4, sight 10) or the
// direct move to its position (radius 0.5, sight 10, the guide's pace, shortcuts, facing it at the end,
// slowing down near it), both in the path group its placement record names.
TEST_F(StoryGuideTest, EachWalkModeWalksToTheDestinationInTheGuidesGroupAtItsSpeed) {
    GetGuideChipHooks().createWalk = nullptr;
    destination.SetPositionRaw(EntityVec4{3, 0, 60, 0});
    PayloadWriter w;
    w.place(0, 0, 0, 0).pad_to(36).put(int32_t(0x7000123)).pad_to(48);
    TestRecord rec(0x0A000005, w.bytes);
    guide.SetPlacementRecord(&rec.record);
    for (int32_t mode : {0, 1}) {
        GuideAt(0, 0);
        auto* navi = static_cast<AIChip_Navi*>(CreateAIChipNavi());
        navi->Begin(&destination, mode, 1.75f, 1, 1, 0);
        slot = navi;
        EXPECT_EQ(navi->m_pathGroupId, 0x7000123u) << mode;
        Step();
        ASSERT_NE(navi->m_walk.chip, nullptr) << mode;
        if (mode == 1) {
            ASSERT_EQ(navi->m_walk.chip->m_kind, AIChip_WalkToEntity::kKind);
            auto* walk = static_cast<AIChip_WalkToEntity*>(navi->m_walk.chip);
            EXPECT_EQ(walk->m_target.get(), &destination);
            EXPECT_EQ(walk->m_params.pathGroup, 0x7000123u);
            EXPECT_FLOAT_EQ(walk->m_stepRate, 1.75f);
            EXPECT_FLOAT_EQ(walk->m_params.arrivalRadius, 1.4f);
            EXPECT_FLOAT_EQ(walk->m_params.sightDistance, 10.0f);
            EXPECT_EQ(walk->m_params.noFinalLineTest, 0);
        } else {
            ASSERT_EQ(navi->m_walk.chip->m_kind, AIChip_MoveToEntity::kKind);
            auto* move = static_cast<AIChip_MoveToEntity*>(navi->m_walk.chip);
            const AimParams& a = move->m_params;
            EXPECT_FLOAT_EQ(a.target[0], 3.0f);
            EXPECT_FLOAT_EQ(a.target[2], 60.0f);
            EXPECT_FLOAT_EQ(a.arrivalRadius, 0.5f);
            EXPECT_FLOAT_EQ(a.sightDistance, 10.0f);
            EXPECT_EQ(a.pathGroup, 0x7000123u);
            EXPECT_FLOAT_EQ(a.speed, 1.75f);
            EXPECT_EQ(a.walkValueA, 0);
            EXPECT_EQ(a.walkValueB, 0);
            EXPECT_EQ(a.keepFullSpeed, 0);
            EXPECT_EQ(a.shortcuts, 1);
            EXPECT_EQ(a.noFinalLineTest, 0);
            EXPECT_EQ(move->m_faceTarget.get(), &destination);
            EXPECT_EQ(move->m_slowDownNear, 1);
        }
        AIChipRunner::ReleaseTree(&slot);
    }
    guide.SetPlacementRecord(nullptr);
}

// A motion standing over a ground the test chooses.
class GroundedMotion : public Motion::HumanMotion {
public:
    using Motion::HumanMotion::HumanMotion;
    const Motion::GroundInfo& GetCollisionInfo() override { return ground; }
    Motion::GroundInfo ground;
};
// The chip body that also counts the action sets re-applied.
class GuideBody : public CollisionSetupBody {
public:
    void ReapplyActionSet(Human*) override { ++reapplied; }
    int32_t reapplied = 0;
};

// What the guide sets of its body: its action set again, a collision mask of its own id, the hold bit cleared
// only when it is put beside the player, and the ground collision off while it leads (whatever switched it
// on in between) but on, standing on the ground, at a place.
TEST_F(StoryGuideTest, TheGuideSetsUpItsBodyForLeadingOrForStandingAtAPlace) {
    destination.SetPositionRaw(EntityVec4{0, 0, 100, 0});
    struct Case {
        const char* what;
        float x, z;
        bool atPlace;
        bool holdCleared;
        int32_t groundAfterSteps;
        float height;  // of the motion after the first steps
    };
    const Case kCases[] = {
        {"within 2 of the player", 1.0f, 1.0f, false, false, 0, 0.0f},
        {"put beside the player", 5.0f, 5.0f, false, true, 0, 0.0f},
        {"at a place", 4.0f, 6.0f, true, true, 1, -0.25f},
    };
    for (const Case& c : kCases) {
        GuideBody body;
        SetReactBody(&body);
        auto* motion = new GroundedMotion(&guide, 0);
        motion->ground.hit.point.y = -0.25f;  // a little under the place
        guide.m_motion = motion;
        PayloadWriter w;
        w.place(4, 0, 6, 0x2000).pad_to(36).put(8).pad_to(48);
        TestRecord rec(0x10000001, w.bytes);
        std::unique_ptr<Entity> place;
        if (c.atPlace) {
            place = std::make_unique<Entity>();
            place->SetIdFromValue(0x10000001);
            place->SetPlacementRecord(&rec.record);
            place->SetPositionRaw(EntityVec4{4, 0, 6, 0});
        }
        GuideAt(c.x, c.z);
        CollisionSetupBody::Setup& set = body.of[&guide];
        set.ground = 1;
        auto* navi = static_cast<AIChip_Navi*>(CreateAIChipNavi());
        navi->Begin(&destination, 0, 2.0f, 0, 1, 0);
        slot = navi;
        EXPECT_EQ(navi->m_placedAtInterest, c.atPlace ? 1 : 0) << c.what;
        EXPECT_EQ(body.reapplied, 1) << c.what;
        EXPECT_TRUE(set.masked) << c.what;
        EXPECT_EQ(set.mask, 0x0A000005u) << c.what;
        EXPECT_EQ(set.holdCleared, c.holdCleared) << c.what;
        EXPECT_EQ(set.ground, 0) << c.what;
        // Each step starts from the other value: a leading guide switches it off every step, one at a place
        // switched it on once.
        for (int i = 0; i < 2; ++i) {
            if (!c.atPlace || i == 0) set.ground = c.atPlace ? 0 : 1;
            Step();
        }
        EXPECT_EQ(set.ground, c.groundAfterSteps) << c.what;
        EXPECT_FLOAT_EQ(motion->position[1], c.height) << c.what;
        AIChipRunner::ReleaseTree(&slot);
        guide.m_motion = nullptr;
        delete motion;
        SetReactBody(nullptr);
    }
}

TEST_F(StoryGuideTest, ExitGivesBackEveryFlagTheGuideSet) {
    destination.SetPositionRaw(EntityVec4{0, 0, 100, 0});
    GuideAt(0, 0);
    guide.m_statusWord = 0x1;
    guide.m_placementFlags = 0x2;
    const uint32_t entityFlags = guide.GetFlags();
    StartGuide();
    Step();
    Step();
    EXPECT_NE(guide.m_statusWord & kGuideWalkerFlag, 0u);
    EXPECT_NE(guide.m_statusWord & kGuideWalkerCrossing, 0u);
    EXPECT_NE(guide.m_placementFlags & kGuidePlacementFlag, 0u);
    EXPECT_NE(guide.GetFlags() & kGuideEntityFlag, 0u);
    AIChipRunner::ReleaseTree(&slot);
    EXPECT_EQ(guide.m_statusWord, 0x1u);
    EXPECT_EQ(guide.m_placementFlags, 0x2u);
    EXPECT_EQ(guide.GetFlags(), entityFlags);
}

// The street's cars watch for a guide while it leads, whether it walks or waits at a place, and stop when it
// is gone; a guide ended twice over takes nobody else off the list.
TEST_F(StoryGuideTest, TheCarsWatchForTheGuideOnlyWhileItLeads) {
    Human other;
    CarWatchList::Add(&other);
    destination.SetPositionRaw(EntityVec4{0, 0, 100, 0});
    struct Case {
        const char* what;
        float playerZ;  // 20 makes the guide wait for the player
    };
    for (const Case& c : {Case{"walking", 0.0f}, Case{"waiting for the player", 20.0f}}) {
        player.m_position = EntityVec4{0, 0, c.playerZ, 0};
        GuideAt(0, 0);
        EXPECT_FALSE(CarWatchList::Contains(&guide)) << c.what;
        StartGuide();
        EXPECT_TRUE(CarWatchList::Contains(&guide)) << c.what;
        Step();
        Step();
        EXPECT_TRUE(CarWatchList::Contains(&guide)) << c.what;
        AIChipRunner::ReleaseTree(&slot);
        EXPECT_FALSE(CarWatchList::Contains(&guide)) << c.what;
        EXPECT_TRUE(CarWatchList::Contains(&other)) << c.what;
    }
    CarWatchList::Remove(&other);
    player.m_position = EntityVec4{0, 0, 0, 0};
}

}  // namespace

#include "src/entity/translator.h"

namespace {

TEST_F(StoryGuideTest, ACommandRecordSetsTheGuideUpFromItsWords) {
    Entity target;
    target.SetPositionRaw(EntityVec4{0, 0, 40, 0});
    static Entity* s_guideTarget;
    s_guideTarget = &target;
    TalkEntityLookupStandIn = [](int32_t id) { return id == 9 ? s_guideTarget : nullptr; };
    GuideAt(1, 1);
    WandererTranslator* t = EnsureWandererTranslator(&guide);
    ASSERT_NE(t, nullptr);
    WandererCommandBlock b{};
    const float speed = 0.25f;
    b.w[0] = 9;
    b.w[1] = 1;
    std::memcpy(&b.w[2], &speed, 4);
    ASSERT_TRUE(t->Set(7, &b));
    auto* navi = static_cast<AIChip_Navi*>(GetRootAIChip(&guide));
    ASSERT_NE(navi, nullptr);
    t->Step();
    EXPECT_EQ(navi->m_destination.get(), &target);
    EXPECT_EQ(navi->m_walkToEntity, 1);
    EXPECT_FLOAT_EQ(navi->m_speed, 1.0f);  // raised to the least speed
    EXPECT_EQ(navi->m_checkPlayerAhead, 1);
    t->Release();
    TalkEntityLookupStandIn = nullptr;
}

// The bag-carrying guide runs two children: the bag holder and a guide with the walk mode and speed it was
// given, its place kept from the further flag (0), ahead checks and the map icon on.
TEST_F(StoryGuideTest, TheBagCarryingGuideRunsTheBagAndAGuideBesideIt) {
    Entity target;
    target.SetPositionRaw(EntityVec4{0, 0, 40, 0});
    static Entity* s_bagTarget;
    s_bagTarget = &target;
    TalkEntityLookupStandIn = [](int32_t id) { return id == 9 ? s_bagTarget : nullptr; };
    GuideAt(1, 1);
    auto* chip = static_cast<AIChip_NaviHaveBag*>(CreateAIChipNaviHaveBag());
    ASSERT_NE(chip, nullptr);
    chip->Begin(9, 1, 0.5f);
    EXPECT_EQ(chip->m_destination, &target);
    slot = chip;
    Step();
    std::vector<uint16_t> kinds;
    AIChip_Navi* navi = nullptr;
    for (AIChip* c = chip->m_children; c != nullptr; c = AIChipQueueTail(c)->m_follow) {
        kinds.push_back(c->m_kind);
        if (c->m_kind == AIChip_Navi::kKind) navi = static_cast<AIChip_Navi*>(c);
    }
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<uint16_t>{AIChip_Navi::kKind, AIChip_HaveBag::kKind}));
    ASSERT_NE(navi, nullptr);
    EXPECT_EQ(navi->m_destination.get(), &target);
    EXPECT_EQ(navi->m_walkToEntity, 1);
    EXPECT_FLOAT_EQ(navi->m_speed, 1.0f);
    EXPECT_EQ(navi->m_checkPlayerAhead, 1);
    EXPECT_EQ(navi->m_showIcon, 1);
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(slot, chip);  // it never ends by itself
    EXPECT_EQ(chip->State(), 52u);
    TalkEntityLookupStandIn = nullptr;
}

}  // namespace
