#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/listed_entity_managers.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/entity/translator.h"
#include "src/hact/hact_manager.h"
#include "src/motion/talk_module.h"
#include "src/human_hands.h"
#include "src/mission/mission_flags.h"
#include "src/reactive_object/kind_resource.h"
#include "src/reactive_object/reactive_object.h"
#include "engine/system/file_system.h"
#include "engine/system/time.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/foot_solver.h"
#include "src/motion/motion_manager.h"
#include "src/motion/human_motion_services.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_tables.h"
#include "src/motion/wanderer_motion.h"
#include "src/stage/stage_action.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/interest_kind_chips.h"
#include "src/wanderer/react_body.h"
#include "src/wanderer/scatter_body.h"
#include "src/wanderer/walk_path_body.h"
#include "src/wanderer/walker_spawn.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/encounter_hooks.h"
#include "tests/src/entity/entity_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/keyed_object_factory.h"
#include "tests/support/motion_table_writer.h"
#include "tests/support/wanderer_placement_writer.h"

namespace {

using test_support::WandererCommandRecordSpec;

class ChipsManagerTest : public EntityWorldTest {
protected:
    void SetUp() override {
        EntityWorldTest::SetUp();
        wanderers = new CActionWandererManager(kWandererManagerActionId, 14, 6, kActionNoParent);
        fighterSlots.SetPlayer(&player);
        player.m_position = EntityVec4{10, 0, 20, 0};
    }
    void TearDown() override {
        fighterSlots.Reset();
        EntityWorldTest::TearDown();
        // The passers-by outlive the conversation action, so the pool their chips made on first use is left
        // to this fixture: with them gone every chip is home and it goes.
        if (!poolWasUp && AIChipPool::Capacity() != 0) { EXPECT_TRUE(AIChipPool::Release()); }
    }
    const bool poolWasUp = AIChipPool::Capacity() != 0;
    // A placement record of a placed passer-by kept alive by the test.
    PlacementRecord* Placement(uint32_t id, const WandererCommandRecordSpec& spec, uint8_t recordFlags = 0,
                               uint8_t always = 0) {
        auto owned = std::make_unique<Owned>();
        owned->bytes = test_support::WriteWandererPlacement(id, spec, false, recordFlags);
        owned->record.header = owned->bytes.data();
        owned->record.extent = owned->bytes.size();
        owned->record.always = always;
        placements.push_back(std::move(owned));
        return &placements.back()->record;
    }
    // Gives a record the attribute block whose heat-action bit is set: the self-relative offset at byte 4
    // leads to a block after the payload, whose byte 2 has bit 7.
    void MarkHeatExempt(PlacementRecord* record) {
        for (auto& owned : placements) {
            if (&owned->record != record) continue;
            const size_t at = (owned->bytes.size() + 3) & ~size_t(3);
            owned->bytes.resize(at + 8, 0);
            const int32_t offset = int32_t(at) - 4;
            std::memcpy(owned->bytes.data() + 4, &offset, 4);
            owned->bytes[at + 2] = 0x80;
            record->header = owned->bytes.data();
            record->extent = owned->bytes.size();
        }
    }
    // Camera 0 (the current camera) with its eye at a point.
    void CameraAt(float x, float y, float z) {
        auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        cameras->SetCurrentCamera(1, 0);
        CCameraBase* camera = cameras->GetCurrentCamera(0);
        ASSERT_NE(camera, nullptr);
        camera->m_eye[0] = x;
        camera->m_eye[1] = y;
        camera->m_eye[2] = z;
    }
    CCameraBase* EyeCamera() {
        return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId))->GetCurrentCamera(0);
    }
    struct Owned {
        std::vector<uint8_t> bytes;
        PlacementRecord record;
    };
    CActionWandererManager* wanderers = nullptr;
    zelk_test::TestFighterSlots fighterSlots;
    Fighter player;
    std::vector<std::unique_ptr<Owned>> placements;
};

TEST_F(ChipsManagerTest, TalksTheConversationStartedReachTheTalkStartCallbacksOnceInTheNextUpdate) {
    int32_t calls = 0;
    const EncounterTalkCallback count = [](void* context) { ++*static_cast<int32_t*>(context); };
    EncounterAddTalkCallback(count, &calls);
    cccc->OnTalkStart(nullptr);  // before the manager first looked: no news
    wanderers->Update();
    EXPECT_EQ(calls, 0);
    cccc->OnTalkStart(nullptr);
    wanderers->Update();
    EXPECT_EQ(calls, 1);
    wanderers->Update();
    EXPECT_EQ(calls, 1) << "one start is told once";
    cccc->OnTalkStart(nullptr);
    cccc->OnTalkStart(nullptr);
    wanderers->Update();
    EXPECT_EQ(calls, 2) << "starts of one frame are one notice";
    EXPECT_TRUE(EncounterRemoveTalkCallback(count, &calls));
}

TEST_F(ChipsManagerTest, InstanceNumbersComeFromAFreeListAndGoBack) {
    std::vector<int32_t> taken;
    for (int32_t n; (n = wanderers->TakeInstanceNumber()) >= 0;) taken.push_back(n);
    ASSERT_EQ(taken.size(), 200u);
    EXPECT_EQ(taken.front(), 0);
    EXPECT_EQ(taken.back(), 199);
    wanderers->ReturnInstanceNumber(57);
    wanderers->ReturnInstanceNumber(57);  // a second return of a free number changes nothing
    wanderers->ReturnInstanceNumber(250);
    EXPECT_EQ(wanderers->TakeInstanceNumber(), 57);
    EXPECT_EQ(wanderers->TakeInstanceNumber(), -1);
}

TEST_F(ChipsManagerTest, TheSpareStockFillsWhatTheLimitLeavesAndHidesIt) {
    struct Case {
        int32_t existing;
        uint64_t spares;
    };
    for (const Case& c : {Case{150, 42}, Case{0, 75}, Case{195, 0}}) {
        wanderers->SetInstanceCount(c.existing);
        wanderers->BuildSpares();
        EXPECT_EQ(wanderers->ListCount(eWandererSpares), c.spares) << c.existing;
        EXPECT_EQ(wanderers->InstanceCount(), c.existing + int32_t(c.spares));
        for (HumanListLink* l = wanderers->List(eWandererSpares).first; l != wanderers->List(eWandererSpares).Head();
             l = l->next) {
            EXPECT_NE(l->owner->GetFlags() & kEntityFlagHidden, 0u);
            EXPECT_EQ(l->owner->GetId() & 0xFFFF00u, kWandererSpareIdBase & 0xFFFF00u);
            EXPECT_EQ(l->owner->m_managerLinks.links[1].list_number(), eWandererCalm);
        }
        wanderers->DespawnAll();
        EXPECT_EQ(wanderers->ListCount(eWandererSpares), 0u);
        EXPECT_EQ(wanderers->InstanceCount(), c.existing);
        EXPECT_EQ(wanderers->AllCount(), 0u);
    }
    // All instance numbers came back.
    int32_t free = 0;
    while (wanderers->TakeInstanceNumber() >= 0) ++free;
    EXPECT_EQ(free, 200);
}

TEST_F(ChipsManagerTest, NoSparesWithoutAPlayerOrWhileWalkersExist) {
    fighterSlots.Reset();
    wanderers->BuildSpares();
    EXPECT_EQ(wanderers->ListCount(eWandererSpares), 0u);
    fighterSlots.SetPlayer(&player);
    wanderers->BuildSpares();
    ASSERT_EQ(wanderers->ListCount(eWandererSpares), 75u);
    Wanderer* w = wanderers->TakeSpare("c_em_default", EntityVec4{3, 0, 4, 0}, 0x1234);
    ASSERT_NE(w, nullptr);
    wanderers->BuildSpares();  // walkers exist: nothing more
    EXPECT_EQ(wanderers->ListCount(eWandererSpares), 74u);
}

TEST_F(ChipsManagerTest, ATakenSpareWalksVisibleAndGoingBackReleasesItsChips) {
    wanderers->SetInstanceCount(190);
    wanderers->BuildSpares();
    ASSERT_EQ(wanderers->ListCount(eWandererSpares), 2u);
    Wanderer* w = wanderers->TakeSpare("c_em_default", EntityVec4{3, 0, 4, 0}, 0x1234);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetWandererState(), eWandererWalkers);
    EXPECT_EQ(w->m_managerLinks.links[1].list_number(), eWandererWatching);
    EXPECT_EQ(w->GetFlags() & kEntityFlagHidden, 0u);
    EXPECT_EQ(w->m_storedHeading, 0x1234);
    EXPECT_FLOAT_EQ(w->m_storedPosition.x, 3.0f);
    EXPECT_EQ(w->m_statusWord & 0x240u, 0u);

    // A walker with a chip and some walker flags goes back to the spares.
    AIChipRunner::SetCurrentOwner(w);
    w->StartAIChip(CreateAIChipWait());
    w->m_statusWord = kWalkerEventWalker | 0x8000 | kWalkerCarriesFirst | 0x1;
    wanderers->m_eventWalker = 1;
    wanderers->MoveWanderer(w, eWandererSpares);
    EXPECT_EQ(GetRootAIChip(w), nullptr);
    EXPECT_NE(w->GetFlags() & kEntityFlagHidden, 0u);
    EXPECT_EQ(w->m_statusWord, 0x1u);
    EXPECT_EQ(wanderers->m_eventWalker, 0);
    EXPECT_EQ(w->m_managerLinks.links[1].list_number(), eWandererCalm);
    EXPECT_EQ(wanderers->ListCount(eWandererSpares), 2u);
    // Moving to the list it is in changes nothing.
    wanderers->MoveWanderer(w, eWandererSpares);
    EXPECT_EQ(wanderers->ListCount(eWandererSpares), 2u);
}

TEST_F(ChipsManagerTest, PlacedPassersByAreCreatedAndPinnedByTheirDistanceAndFlags) {
    CameraAt(0, 0, 0);
    struct Case {
        const char* what;
        float distance;
        uint8_t recordFlags;
        uint8_t always;
        bool created;
        bool pinned;
    };
    const Case kCases[] = {
        {"near", 20.0f, 1, 0, true, false},
        {"far, may wait", 40.0f, 1, 0, false, false},
        {"far, must stand", 40.0f, 0, 0, true, true},
        {"always", 40.0f, 1, 1, true, true},
    };
    uint32_t id = 0x00000100;
    for (const Case& c : kCases) {
        WandererCommandRecordSpec spec;
        spec.position[0] = c.distance;
        spec.heading = 0x4000;
        spec.chipName = "PoliceIdle";
        spec.model = "no_such_model";
        PlacementRecord* record = Placement(++id, spec, c.recordFlags, c.always);
        const int32_t before = wanderers->InstanceCount();
        auto* w = dynamic_cast<Wanderer*>(wanderers->CreateEntity(record));
        ASSERT_EQ(w != nullptr, c.created) << c.what;
        if (w == nullptr) {
            EXPECT_EQ(wanderers->InstanceCount(), before);
            continue;
        }
        EXPECT_EQ((w->GetFlags() & kEntityFlagPinned) != 0, c.pinned) << c.what;
        EXPECT_EQ(w->GetWandererState(), eWandererPlaced) << c.what;
        EXPECT_EQ(w->GetId(), id);
        EXPECT_EQ(w->GetAngle(), 0x4000);
        ASSERT_NE(GetRootAIChip(w), nullptr) << c.what;  // the record's chip runs
        EXPECT_EQ(GetRootAIChip(w)->m_kind, 61);
        EXPECT_EQ(w->m_translatorCommand, 61);
    }
}

TEST_F(ChipsManagerTest, PlacementFlagsGroupKindsAndBrokenPayloads) {
    CameraAt(0, 0, 0);
    WandererCommandRecordSpec spec;
    spec.groupKind = 5;  // no reaction list
    spec.placementFlags = kPlacementShadowOff;
    auto* w = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(0x201, spec)));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_managerLinks.links[1].list_number(), eWandererCalm);
    EXPECT_NE(w->m_placementFlags & kPlacementSeated, 0u);
    EXPECT_EQ(w->m_noShadow, 1);
    spec.groupKind = 2;
    spec.placementFlags = 0;
    w = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(0x202, spec)));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_managerLinks.links[1].list_number(), eWandererWatching);
    EXPECT_EQ(w->m_placementFlags & kPlacementSeated, 0u);
    spec.groupKind = 4;  // seated, with a reaction list
    w = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(0x205, spec)));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_managerLinks.links[1].list_number(), eWandererWatching);
    EXPECT_NE(w->m_placementFlags & kPlacementSeated, 0u);
    spec.groupKind = 2;
    // A payload too short to hold the placement fields creates nothing.
    PlacementRecord* shortRecord = Placement(0x203, spec);
    shortRecord->extent = 16 + 30;
    EXPECT_EQ(wanderers->CreateEntity(shortRecord), nullptr);
    // At the limit nothing is created.
    wanderers->SetInstanceCount(kWandererInstanceLimit);
    EXPECT_EQ(wanderers->CreateEntity(Placement(0x204, spec)), nullptr);
    wanderers->SetInstanceCount(2);
}

// The gather takes the wanderers of the lists asked for that stand within the radius in x and z, the border
// included.
TEST_F(ChipsManagerTest, TheGatherTakesTheAskedListsWithinTheRadius) {
    CameraAt(0, 0, 0);
    struct Placed {
        float x, y, z;
        bool within;
    };
    const Placed placed[] = {{3, 0, 0, true}, {0, 40, 2, true}, {2.2f, 0, 2.1f, false}, {-3.01f, 0, 0, false}};
    std::vector<Human*> want;
    uint32_t id = 0x260;
    for (const Placed& p : placed) {
        WandererCommandRecordSpec spec;
        spec.position[0] = p.x, spec.position[1] = p.y, spec.position[2] = p.z;
        auto* w = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(++id, spec, 0, 1)));
        ASSERT_NE(w, nullptr);
        if (p.within) want.push_back(w);
    }
    const float point[3] = {0, 0, 0};
    std::vector<Human*> got = wanderers->GatherInLists(point, 3.0f, 1u << eWandererPlaced);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_TRUE(wanderers->GatherInLists(point, 3.0f, 1u << eWandererWalkers).empty());
}

TEST_F(ChipsManagerTest, TheUpdateStepsLiveChipsAndAFallenPlacedWandererGoesBack) {
    CameraAt(0, 0, 0);
    auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
    WandererCommandRecordSpec spec;
    spec.position[0] = 5.0f;
    spec.position[2] = 6.0f;
    spec.chipName = "Wait";  // given no time, it ends at its first step
    auto* w = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(0x301, spec)));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(GetRootAIChip(w), nullptr);
    wanderers->Update();  // the stage has not loaded yet: nothing steps
    EXPECT_NE(GetRootAIChip(w), nullptr);
    stage->stageStateFlags |= CActionStage::kStageLoaded;
    wanderers->Update();
    EXPECT_EQ(GetRootAIChip(w), nullptr);
    EXPECT_EQ(GetWandererPlayerCache().player, &player);
    EXPECT_FLOAT_EQ(GetWandererPlayerCache().position.z, 20.0f);

    // Fallen below -100 (by half a unit): put back on its record in the same frame, its chip restarted.
    w->SetPositionRaw(EntityVec4{5, -100.5f, 6, 0});
    wanderers->Update();
    EntityVec4 p;
    w->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_EQ(w->m_fallResets, 1u);
    ASSERT_NE(GetRootAIChip(w), nullptr);
    EXPECT_EQ(GetRootAIChip(w)->m_kind, 55);

    // A wanderer without a record only loses its move vector.
    wanderers->SetInstanceCount(190);
    wanderers->BuildSpares();
    Wanderer* walker = wanderers->TakeSpare("c_em_default", EntityVec4{1, -200, 1, 0}, 0);
    ASSERT_NE(walker, nullptr);
    walker->SetPositionRaw(EntityVec4{1, -200, 1, 0});
    wanderers->Update();
    walker->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.y, -200.0f);
    EXPECT_EQ(walker->m_fallResets, 1u);
}

TEST_F(ChipsManagerTest, PlacedWanderersOutOfSightGoBackToTheStoreUnlessPinnedOrKept) {
    CameraAt(0, 0, 0);
    (new CActionStage(7, 12, 4, kActionNoParent))->stageStateFlags |= CActionStage::kStageLoaded;
    const uint32_t attributes = MissionAttributeStandIn;
    MissionAttributeStandIn = 0;
    WandererCommandRecordSpec spec;
    spec.position[0] = 20.0f;
    PlacementRecord* loose = Placement(0x501, spec);
    PlacementRecord* kept = Placement(0x502, spec);
    PlacementRecord* pinned = Placement(0x503, spec, 0, 1);
    ASSERT_NE(wanderers->CreateEntity(loose), nullptr);
    Entity* keptWanderer = wanderers->CreateEntity(kept);
    ASSERT_NE(keptWanderer, nullptr);
    keptWanderer->SetFlags(keptWanderer->GetFlags() | kEntityFlagKeepPlaced);
    ASSERT_NE(wanderers->CreateEntity(pinned), nullptr);
    wanderers->Update();  // within 34.5 of the camera: all stay
    EXPECT_EQ(wanderers->ListCount(eWandererPlaced), 3u);
    auto* eye = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId))->GetCurrentCamera(0);
    eye->m_eye[0] = -13.0f;  // 33 away: past the placing distance, inside the margin
    wanderers->Update();
    EXPECT_EQ(wanderers->ListCount(eWandererPlaced), 3u);
    // The camera moves away: only the loose one goes, its record to the list of records without an entity.
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    cameras->GetCurrentCamera(0)->m_eye[0] = 100.0f;
    wanderers->Update();
    EXPECT_EQ(wanderers->ListCount(eWandererPlaced), 2u);
    EXPECT_EQ(loose->linkB.ListNumber(), uint32_t(ePlacementLinkBDeleted));
    EXPECT_EQ(set.Count(ePlacementLinkBDeleted), 1u);
    MissionAttributeStandIn = attributes;
}

TEST_F(ChipsManagerTest, DeletingAWandererLeavesEveryList) {
    CameraAt(0, 0, 0);
    WandererCommandRecordSpec spec;
    auto* w = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(0x401, spec)));
    ASSERT_NE(w, nullptr);
    const int32_t count = wanderers->InstanceCount();
    const uint32_t changes = g_EntityChangeCounter;
    EXPECT_EQ(wanderers->DeleteEntity(w), 1);
    EXPECT_EQ(g_EntityChangeCounter, changes + 1);
    EXPECT_EQ(wanderers->InstanceCount(), count - 1);
    EXPECT_EQ(wanderers->AllCount(), 0u);
    for (int32_t n = 0; n < CActionWandererManager::kLists; ++n) EXPECT_EQ(wanderers->ListCount(n), 0u) << n;
    Human notAWanderer;
    EXPECT_EQ(wanderers->DeleteEntity(&notAWanderer), 0);
}

TEST_F(ChipsManagerTest, AWandererMovesThroughThePassersByMotionAndStepsItsModule) {
    const HumanMotionServices saved = g_HumanMotionServices;
    InstallHumanMotionServices();
    Wanderer* w = wanderers->CreateWanderer(EntityVec4{1, 0, 2, 0}, kWandererDefaultModel, 7, 0, 0xFFFF, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_translatorCommand, 7);
    EXPECT_STREQ(w->GetName(), kWandererName);
    EXPECT_NE(dynamic_cast<WandererMotion*>(w->m_motion), nullptr);
    // Its set-up restarted the motion on the standing motion of its action set (here none is loaded, so the
    // fallback motion shows), its pose built at once.
    EXPECT_EQ(w->m_motion->GetMotionId(), Motion::kMotionFallback);
    EXPECT_NE(w->m_motion->stateFlags2 & Motion::kHumanPoseReset, 0u);
    EXPECT_NE(dynamic_cast<WandererTranslator*>(w->GetTranslator()), nullptr);
    wanderers->AddWanderer(w);
    EXPECT_EQ(w->GetWandererState(), eWandererNew);
    EXPECT_EQ(wanderers->AllCount(), 1u);
    w->StepFrame();  // the motion module's step runs without a command
    EXPECT_EQ(wanderers->DeleteEntity(w), 1);
    g_HumanMotionServices = saved;
}

TEST_F(ChipsManagerTest, StartPointsStopAtSixtyFour) {
    for (int i = 0; i < 70; ++i) wanderers->AddStartPoint(EntityVec4{float(i), 0, 0, 0});
    EXPECT_EQ(wanderers->StartPointCount(), kWandererStartPoints);
}

TEST_F(ChipsManagerTest, ItsUpdatePlacesThePassersByThePlacementSetWants) {
    CameraAt(0, 0, 0);
    (new CActionStage(7, 12, 4, kActionNoParent))->stageStateFlags |= CActionStage::kStageLoaded;
    WandererCommandRecordSpec spec;
    spec.position[0] = 5.0f;
    spec.position[2] = 6.0f;
    spec.chipName = "Idle";
    PlacementRecord* wanted = Placement(0x302, spec);
    set.Append(ePlacementCreatePending, &wanted->linkA);
    wanderers->Update();
    EXPECT_EQ(wanted->linkA.ListNumber(), uint32_t(ePlacementPresent));
    auto* w = dynamic_cast<Wanderer*>(g_pEntityManager->FindById(0x302));
    ASSERT_NE(w, nullptr);
    EntityVec4 p;
    w->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(p.z, 6.0f);
    EXPECT_EQ(wanderers->ListCount(eWandererPlaced), 1u);
    // It is a live passer-by the enemy placement may choose.
    ASSERT_EQ(wanderers->m_passerCount, 1u);
    EXPECT_EQ(wanderers->m_passers[0], w);
}

}  // namespace

namespace {

// Records what the manager asks of the world and the body while wanderers come and go.
struct ManagerWorldProbe : WalkerSpawnWorld {
    int32_t GraphicsQuery0() override { return farCrowds; }
    void DropHeldObject(Human* h) override { dropped.push_back(h); }
    void RemoveWaterSurfaceModule(Human* h) override { waterRemoved.push_back(h); }
    int32_t farCrowds = 0;
    std::vector<Human*> dropped, waterRemoved;
};
struct ManagerBodyProbe : ReactBody {
    void SetGroundCollision(Human* h, bool on) override { ground.emplace_back(h, on); }
    std::vector<std::pair<Human*, bool>> ground;
};

TEST_F(ChipsManagerTest, ListMovesAndPlacementSetTheBodyTheWayTheListsNeedIt) {
    const HumanMotionServices saved = g_HumanMotionServices;
    InstallHumanMotionServices();
    ManagerWorldProbe world;
    ManagerBodyProbe body;
    SetWalkerSpawnWorld(&world);
    SetReactBody(&body);
    wanderers->SetInstanceCount(190);
    wanderers->BuildSpares();
    Wanderer* w = wanderers->TakeSpare("c_em_default", EntityVec4{3, 0, 4, 0}, 0);
    ASSERT_NE(w, nullptr);
    // Woken as a walker: no ground collision; sent back to the spares: hands emptied, no fall.
    ASSERT_FALSE(body.ground.empty());
    EXPECT_EQ(body.ground.back(), std::make_pair(static_cast<Human*>(w), false));
    wanderers->MoveWanderer(w, eWandererSpares);
    ASSERT_EQ(world.dropped.size(), 1u);
    EXPECT_EQ(world.dropped[0], w);
    ASSERT_NE(w->m_motion, nullptr);
    EXPECT_TRUE(w->m_motion->collision.HasNoGravity());
    EXPECT_FALSE(w->m_motion->collision.IsEnabled());

    // A placed passer-by with its own collision body gets ground collision; one with no ground under it keeps
    // its height without falling; deleting it takes its water-surface module away.
    CameraAt(0, 0, 0);
    WandererCommandRecordSpec spec;
    spec.placementFlags = kPlacementCollisionBody;
    body.ground.clear();
    auto* placed = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(0x301, spec)));
    ASSERT_NE(placed, nullptr);
    EXPECT_NE(std::find(body.ground.begin(), body.ground.end(), std::make_pair(static_cast<Human*>(placed), true)),
              body.ground.end());
    ASSERT_NE(placed->m_motion, nullptr);
    EXPECT_TRUE(placed->m_motion->collision.HasNoGravity());  // no collision world: no ground found
    wanderers->DeleteEntity(placed);
    ASSERT_EQ(world.waterRemoved.size(), 1u);
    EXPECT_EQ(world.waterRemoved[0], placed);

    // With far crowds asked for, a placed passer-by 40.0 away is near enough to be created unpinned.
    world.farCrowds = 1;
    spec.placementFlags = 0;
    spec.position[0] = 40.0f;
    auto* far = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(0x302, spec, 1)));
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->GetFlags() & kEntityFlagPinned, 0u);
    SetReactBody(nullptr);
    SetWalkerSpawnWorld(nullptr);
    wanderers->DeleteAllEntities();
    g_HumanMotionServices = saved;
}

// The street characters' look goes through the first look solver of their motion.
struct ManagerLookProbe : Motion::ILookSolver {
    void SetTarget(const float* point) override {
        std::memcpy(target, point, sizeof target);
        ++aims;
    }
    void Release() override { ++releases; }
    float target[4] = {};
    int aims = 0, releases = 0;
};

// A look solver that drives a given bone.
struct ManagerBoneLookProbe : Motion::ILookSolver {
    explicit ManagerBoneLookProbe(int32_t b) : bone(b) {}
    int32_t GetBone() const override { return bone; }
    int32_t bone;
};

// The chips steer by the heading of the head, the bone the head look solver (the second, the one the look
// chips aim) drives: a head turned a quarter from the root reads a quarter off the body, whatever bone the
// chest solver drives; without a head solver the body heading stands in.
TEST_F(ChipsManagerTest, TheHeadHeadingIsThatOfTheLookSolversBone) {
    const HumanMotionServices saved = g_HumanMotionServices;
    InstallHumanMotionServices();
    Wanderer* w = wanderers->CreateWanderer(EntityVec4{1, 0, 2, 0}, kWandererDefaultModel, -1, 0, 0xFFFF, 0);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->m_motion, nullptr);
    Motion::HumanMotion* motion = w->m_motion;
    // Six bones: all identity but bone 5, turned a quarter about the vertical axis (its forward axis is +x).
    std::vector<float> bones(6 * 16, 0.0f);
    for (int n = 0; n < 6; ++n) bones[16 * n] = bones[16 * n + 5] = bones[16 * n + 10] = bones[16 * n + 15] = 1.0f;
    float* head = &bones[16 * 5];
    head[0] = 0.0f, head[2] = -1.0f, head[8] = 1.0f, head[10] = 0.0f;
    head[13] = 1.7f;  // and 1.7 above the root
    float* savedBones = motion->bones;
    const uint32_t savedCount = motion->boneCount;
    const bool savedWrites = motion->chipWritesPose;
    motion->bones = bones.data();
    motion->boneCount = 6;
    motion->chipWritesPose = true;  // the pose is not rebuilt over the bones set here
    delete motion->lookSolvers[1];
    auto* probe = new ManagerBoneLookProbe(0);  // the motion deletes its solvers
    motion->lookSolvers[1] = probe;
    Motion::ILookSolver* chest = motion->lookSolvers[0];
    ManagerBoneLookProbe turnedChest(5);
    motion->lookSolvers[0] = &turnedChest;
    const int32_t root = LookBoneHeading(w);  // the head's bone 0, not the chest's turned bone 5
    motion->lookSolvers[0] = chest;
    probe->bone = 5;
    const int32_t turned = LookBoneHeading(w);
    EXPECT_NEAR(int16_t(uint16_t(turned - root)), 0x4000, 2);
    float rootMatrix[16], headMatrix[16];
    ASSERT_TRUE(UpdatedBoneMatrix(w, 0, rootMatrix));
    ASSERT_TRUE(UpdatedBoneMatrix(w, 5, headMatrix));
    EXPECT_NEAR(headMatrix[13] - rootMatrix[13], 1.7f, 1e-4f);
    EXPECT_EQ(root, Motion::HumanMotion::GetMatrixHeading(rootMatrix));
    ReactBody react;
    WalkBody walk;
    EXPECT_EQ(react.HeadHeading(w), turned);
    EXPECT_EQ(walk.HeadHeading(w), turned);
    w->SetAngle(0x1234);
    motion->lookSolvers[1] = nullptr;
    delete probe;
    EXPECT_EQ(LookBoneHeading(w), w->GetAngle());
    motion->bones = savedBones;
    motion->boneCount = savedCount;
    motion->chipWritesPose = savedWrites;
    wanderers->AddWanderer(w);
    wanderers->DeleteEntity(w);
    g_HumanMotionServices = saved;
}

TEST_F(ChipsManagerTest, TheChipBodysLookAimsAndReleasesTheFirstLookSolver) {
    const HumanMotionServices saved = g_HumanMotionServices;
    InstallHumanMotionServices();
    Wanderer* w = wanderers->CreateWanderer(EntityVec4{1, 0, 2, 0}, kWandererDefaultModel, -1, 0, 0xFFFF, 0);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->m_motion, nullptr);
    delete w->m_motion->lookSolvers[0];
    auto* probe = new ManagerLookProbe;  // the motion deletes its solvers
    w->m_motion->lookSolvers[0] = probe;
    GetReactBody().LookAtPoint(w, EntityVec4{4, 1.5f, 6, 0});
    EXPECT_EQ(probe->aims, 1);
    EXPECT_FLOAT_EQ(probe->target[0], 4.0f);
    EXPECT_FLOAT_EQ(probe->target[1], 1.5f);
    EXPECT_FLOAT_EQ(probe->target[2], 6.0f);
    GetReactBody().ReleaseLook(w);
    EXPECT_EQ(probe->releases, 1);
    // Without a solver (or a motion) nothing happens.
    w->m_motion->lookSolvers[0] = nullptr;
    GetReactBody().LookAtPoint(w, EntityVec4{});
    GetReactBody().ReleaseLook(w);
    delete probe;
    wanderers->AddWanderer(w);
    wanderers->DeleteEntity(w);
    g_HumanMotionServices = saved;
}

// A far placed passer-by that may wait appears during a heat action only when its record carries the heat
// action's bit, and is not pinned.
TEST_F(ChipsManagerTest, AHeatActionsOwnPasserByAppearsFarAwayUnpinned) {
    CameraAt(0, 0, 0);
    auto* heat = new CActionHActManager(112, 0, 0, kActionNoParent);
    struct Case {
        bool heatRuns;
        bool exempt;
        bool created;
    };
    const Case kCases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    uint32_t id = 0x700;
    for (const Case& c : kCases) {
        heat->m_state = c.heatRuns ? int32_t(eHActPlay) : int32_t(eHActIdle);
        WandererCommandRecordSpec spec;
        spec.position[0] = 40.0f;
        PlacementRecord* record = Placement(++id, spec, 1);
        if (c.exempt) MarkHeatExempt(record);
        auto* w = dynamic_cast<Wanderer*>(wanderers->CreateEntity(record));
        ASSERT_EQ(w != nullptr, c.created) << c.heatRuns << " " << c.exempt;
        if (w != nullptr) {
            EXPECT_EQ(w->GetFlags() & kEntityFlagPinned, 0u);
        }
    }
    heat->m_state = eHActIdle;
}

// Idle commands request their motion set; a set that sits, or a seat entry of the record, seats the idler.
TEST_F(ChipsManagerTest, IdlersAskForTheirMotionSetAndSitWhereItSaysSo) {
    CameraAt(0, 0, 0);
    struct SeatWorld : WalkerSpawnWorld {
        int32_t MotionIdByName(const char* name) override {
            if (name == nullptr) return 0;
            return std::string(name) == "sit_set" ? 77 : (std::string(name) == "stand_set" ? 78 : 0);
        }
        uint32_t MotionFlags(int32_t motion) override { return motion == 77 ? 0x10u : 0x0Fu; }
        void RequestMotionSet(int32_t motion) override { requested.push_back(motion); }
        bool HasSeatEntry(const PlacementRecord*) override { return seatEntry; }
        std::vector<int32_t> requested;
        bool seatEntry = false;
    } world;
    SetWalkerSpawnWorld(&world);
    struct Case {
        const char* command;
        const char* set;
        bool seatEntry;
        int32_t requested;  // 0: none
        bool placedSeated, walkerSeated;
    };
    const Case kCases[] = {
        {"Idle", "sit_set", false, 77, true, true},
        {"IdleLook", "stand_set", false, 78, false, false},
        {"IdleRandom", "stand_set", true, 78, true, false},
        {"Idle", "no_such_set", true, 0, true, false},
        {"PoliceIdle", "sit_set", true, 0, false, false},  // another command: not looked at
    };
    uint32_t id = 0x800;
    for (const Case& c : kCases) {
        world.requested.clear();
        world.seatEntry = c.seatEntry;
        WandererCommandRecordSpec spec;
        spec.position[0] = 5.0f;
        spec.chipName = c.command;
        spec.data = c.set;
        auto* w = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(++id, spec)));
        ASSERT_NE(w, nullptr) << c.command;
        EXPECT_EQ(world.requested, c.requested != 0 ? std::vector<int32_t>{c.requested} : std::vector<int32_t>{})
            << c.command << " " << c.set;
        EXPECT_EQ((w->m_placementFlags & kPlacementSeated) != 0, c.placedSeated) << c.command << " " << c.set;
        EXPECT_EQ((w->m_statusWord & kWalkerSeated) != 0, c.walkerSeated) << c.command << " " << c.set;
    }
    SetWalkerSpawnWorld(nullptr);
}

// The same through the motion tables themselves: the set is the property file's motion of that name, and
// bit 4 of its first attribute byte is what seats the idler, whatever the other bits say.
TEST_F(ChipsManagerTest, AnIdlersMotionSetSeatsItByBitFourOfItsAttributes) {
    CameraAt(0, 0, 0);
    ASSERT_EQ(vqd::time_init(), 0u);
    ASSERT_EQ(vqd::file_system_start(64, 0), 0u);
    {
        auto motions = std::make_unique<MotionManager>(kMotionManagerActionId, 15, 5, kActionNoParent);
        ASSERT_EQ(MotionManager::Get(), motions.get());
        struct Case {
            const char* set;
            uint8_t attr0;
            bool seated;
        };
        const Case kCases[] = {
            {"sit_set", 0x10, true},
            {"sit_busy_set", 0xFF, true},
            {"stand_set", 0xEF, false},
            {"plain_set", 0x00, false},
        };
        zelk_test::motion_property_spec props;
        props.data_names = {"d0"};
        props.motions.push_back(zelk_test::motion_playing("m0", 0));  // id 0 reads as no set
        for (const Case& c : kCases) props.motions.push_back(zelk_test::motion_playing(c.set, 0, c.attr0));
        const std::string bytes = zelk_test::write_motion_property(props, false);
        ASSERT_TRUE(motions->GetPropertyFile()->Parse(bytes.data(), bytes.size()));

        uint32_t id = 0x900;
        for (const Case& c : kCases) {
            WandererCommandRecordSpec spec;
            spec.position[0] = 5.0f;
            spec.chipName = "Idle";
            spec.data = c.set;
            auto* w = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(++id, spec)));
            ASSERT_NE(w, nullptr) << c.set;
            EXPECT_EQ((w->m_placementFlags & kPlacementSeated) != 0, c.seated) << c.set;
            EXPECT_EQ((w->m_statusWord & kWalkerSeated) != 0, c.seated) << c.set;
        }
        wanderers->DeleteAllEntities();
    }
    vqd::file_system_stop();
}

// Deleting a placed passer-by destroys the talk module it was given.
TEST_F(ChipsManagerTest, DeletingAPlacedPasserByDestroysItsTalkModule) {
    CameraAt(0, 0, 0);
    struct CountedModule : EntityModule {
        explicit CountedModule(int32_t* d) : deleted(d) {}
        ~CountedModule() override { ++*deleted; }
        int32_t* deleted;
    };
    int32_t deleted = 0;
    for (int32_t all = 0; all < 2; ++all) {
        WandererCommandRecordSpec spec;
        auto* w = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(0x900u + uint32_t(all), spec)));
        ASSERT_NE(w, nullptr);
        uint8_t key[32];
        AttachEntityModule(w, key, kTalkModuleName, new CountedModule(&deleted));
        if (all == 0)
            wanderers->DeleteEntity(w);
        else
            wanderers->DeleteAllEntities();
        EXPECT_EQ(deleted, all + 1);
    }
}

}  // namespace

struct ManagerHeadLookProbe : ManagerLookProbe {
    void SetYawLimits(float low, float high) override {
        limits[0] = low;
        limits[1] = high;
    }
    float limits[2] = {};
};

// The street chips limit and let go of the head's look (the second solver) and see hidden entities.
TEST_F(ChipsManagerTest, TheStreetChipsBodyLimitsAndReleasesTheHeadsLookAndSeesHiddenEntities) {
    const HumanMotionServices saved = g_HumanMotionServices;
    InstallHumanMotionServices();
    Wanderer* w = wanderers->CreateWanderer(EntityVec4{1, 0, 2, 0}, kWandererDefaultModel, -1, 0, 0xFFFF, 0);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->m_motion, nullptr);
    delete w->m_motion->lookSolvers[1];
    auto* head = new ManagerHeadLookProbe;  // the motion deletes its solvers
    w->m_motion->lookSolvers[1] = head;
    StreetChipBody& street = GetStreetChipBody();
    street.SetLookYawLimits(w, -0.5235988f, 0.5235988f);
    EXPECT_FLOAT_EQ(head->limits[0], -0.5235988f);
    EXPECT_FLOAT_EQ(head->limits[1], 0.5235988f);
    street.ReleaseLook(w);
    EXPECT_EQ(head->releases, 1);
    EXPECT_FALSE(street.Hidden(w));
    w->SetFlags(w->GetFlags() | kEntityFlagHidden);
    EXPECT_TRUE(street.Hidden(w));
    EXPECT_FALSE(street.Hidden(nullptr));
    wanderers->AddWanderer(w);
    wanderers->DeleteEntity(w);
    g_HumanMotionServices = saved;
}

// The chips save and restore the motion collision's settings and read and clear its hold bit (0x20000000).
TEST_F(ChipsManagerTest, TheChipBodySavesRestoresAndHoldsTheMotionCollision) {
    const HumanMotionServices saved = g_HumanMotionServices;
    InstallHumanMotionServices();
    Wanderer* w = wanderers->CreateWanderer(EntityVec4{1, 0, 2, 0}, kWandererDefaultModel, -1, 0, 0xFFFF, 0);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->m_motion, nullptr);
    Motion::Collision& c = w->m_motion->collision;
    c.SetKind(7);
    c.SetRadius(0.35f);
    c.SetGroup(0x8000);
    c.SetEnabled(true);
    c.SetNoGravity(true);
    ReactBody& body = GetReactBody();
    EXPECT_TRUE(body.CollisionHoldBit(w));
    ReactCollisionRecord record;
    body.SaveCollision(w, &record);
    EXPECT_EQ(record.kind, 7u);
    EXPECT_FLOAT_EQ(record.size, 0.35f);
    EXPECT_EQ(record.group, 0x8000u);
    body.ClearCollisionHoldBit(w);
    EXPECT_FALSE(body.CollisionHoldBit(w));
    c.SetRadius(1.0f);
    c.SetGroup(2);
    c.SetEnabled(false);
    body.RestoreCollision(w, record);
    EXPECT_FLOAT_EQ(c.Radius(), 0.35f);
    EXPECT_EQ(c.Group(), 0x8000);
    EXPECT_TRUE(c.IsEnabled());
    EXPECT_TRUE(body.CollisionHoldBit(w));
    // Without a motion nothing is read or written.
    Human bare;
    body.SaveCollision(&bare, &record);
    EXPECT_FLOAT_EQ(record.size, ReactCollisionRecord{}.size);
    EXPECT_FALSE(body.CollisionHoldBit(&bare));
    wanderers->AddWanderer(w);
    wanderers->DeleteEntity(w);
    g_HumanMotionServices = saved;
}

// What the chips read of the human motion (end bits, the locomotion layer, parts motions) and set on it.
TEST_F(ChipsManagerTest, TheChipBodyReadsAndSetsTheWanderersMotion) {
    const HumanMotionServices saved = g_HumanMotionServices;
    InstallHumanMotionServices();
    Wanderer* w = wanderers->CreateWanderer(EntityVec4{1, 0, 2, 0}, kWandererDefaultModel, -1, 0, 0xFFFF, 0);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->m_motion, nullptr);
    Motion::HumanMotion& m = *w->m_motion;
    ReactBody& body = GetReactBody();
    struct EndCase {
        uint32_t status;
        bool ended;
    };
    for (const EndCase& c : {EndCase{0, false}, EndCase{0x4000, true}, EndCase{0x8000, true}, EndCase{0x2000, false}}) {
        m.mainStatus = c.status;
        EXPECT_EQ(body.MotionEnded(w), c.ended) << c.status;
    }
    // While the locomotion blend runs the second layer is active and an idle human still counts as moving.
    m.speedBlendParameter = 1.0f;
    EXPECT_TRUE(body.SecondLayerActive(w));
    EXPECT_GE(WandererTranslator::MotionEndValue(w), 0.0f);
    m.speedBlendParameter = -1.0f;
    EXPECT_FALSE(body.SecondLayerActive(w));
    EXPECT_LT(WandererTranslator::MotionEndValue(w), 0.0f);
    body.SetPlayRate(w, 0.5f);
    EXPECT_FLOAT_EQ(m.playSpeed, 0.5f);
    m.subMotions[1].id = 3210;
    EXPECT_TRUE(body.PartsMotionPlaying(w, 3210));
    EXPECT_FALSE(body.PartsMotionPlaying(w, 3211));
    EXPECT_FALSE(body.PartsMotionPlaying(w, 0));  // an empty slot plays nothing
    body.SetGroundHeight(w, 3.5f);
    EXPECT_TRUE(m.collision.Ground().IsHit());
    EXPECT_FLOAT_EQ(m.collision.Ground().hit.position.y, 3.5f);
    // Without a motion: played out, no layer, nothing set.
    Human bare;
    EXPECT_TRUE(body.MotionEnded(&bare));
    EXPECT_FALSE(body.SecondLayerActive(&bare));
    EXPECT_FALSE(body.PartsMotionPlaying(&bare, 3210));
    body.SetPlayRate(&bare, 2.0f);
    body.SetGroundHeight(&bare, 1.0f);
    EXPECT_LT(WandererTranslator::MotionEndValue(&bare), 0.0f);
    wanderers->AddWanderer(w);
    wanderers->DeleteEntity(w);
    g_HumanMotionServices = saved;
}

// A placed passer-by's body takes the record's collision offset, its height where no ground is found, the
// copy of placement bit 23, and the chip name "Idle" is recognised from its record.
TEST_F(ChipsManagerTest, APlacedWanderersBodyTakesItsRecordsOffsetHeightAndBit23) {
    const HumanMotionServices saved = g_HumanMotionServices;
    InstallHumanMotionServices();
    CameraAt(0, 0, 0);
    WandererCommandRecordSpec spec;
    spec.position[0] = 2.0f;
    spec.position[1] = 4.5f;
    spec.position[2] = 3.0f;
    spec.placementFlags = kPlacementBit23;
    spec.hasCollisionOffset = true;
    const int8_t offset[4] = {50, -25, 10, 100};
    std::memcpy(spec.collisionOffset, offset, 4);
    auto* w = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(0x401, spec)));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->m_motion, nullptr);
    const float* o = w->m_motion->collision.Offset();
    EXPECT_FLOAT_EQ(o[0], 1.0f);
    EXPECT_FLOAT_EQ(o[1], -0.5f);
    EXPECT_FLOAT_EQ(o[2], 0.2f);
    EXPECT_FLOAT_EQ(o[3], 2.0f);
    EXPECT_EQ(w->m_placementBit23, 1);
    // No collision world: no ground under it, so the record's height is its ground.
    EXPECT_FLOAT_EQ(w->m_motion->collision.Ground().hit.position.y, 4.5f);
    EXPECT_TRUE(GetReactBody().PlacedChipIsIdle(w));

    spec.placementFlags = 0;
    spec.hasCollisionOffset = false;
    spec.chipName = "IdleRandom";
    auto* plain = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(0x402, spec)));
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->m_motion->collision.Offset()[0], 0.0f);
    EXPECT_EQ(plain->m_placementBit23, 0);
    EXPECT_FALSE(GetReactBody().PlacedChipIsIdle(plain));  // the name must be "Idle" itself
    Human bare;
    EXPECT_FALSE(GetReactBody().PlacedChipIsIdle(&bare));
    wanderers->DeleteAllEntities();
    g_HumanMotionServices = saved;
}

// Each frame a placed walker that keeps its feet holds them at the motion's height, and one whose steps are
// heard has its feet set on the ground in every case.
TEST_F(ChipsManagerTest, APlacedWalkersFrameHoldsItsFeetAndGroundsItsSteps) {
    const HumanMotionServices saved = g_HumanMotionServices;
    InstallHumanMotionServices();
    CameraAt(0, 0, 0);
    struct Case {
        uint32_t flags;
        bool held, grounded;
    };
    const Case kCases[] = {{0, false, false},
                           {kPlacementKeepFeet, true, false},
                           {kPlacementFootsteps, false, true},
                           {kPlacementKeepFeet | kPlacementFootsteps, true, true}};
    uint32_t id = 0x500;
    for (const Case& c : kCases) {
        WandererCommandRecordSpec spec;
        spec.placementFlags = c.flags;
        auto* w = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(++id, spec)));
        ASSERT_NE(w, nullptr);
        ASSERT_NE(w->m_motion, nullptr);
        ASSERT_NE(w->m_motion->footSolver, nullptr);
        Motion::FootRecord& foot = w->m_motion->footSolver->GetFoot(0);
        foot.mode = 0;
        w->m_motion->transform.position[1] = 1.25f;
        w->StepFrame();
        EXPECT_EQ(foot.mode, c.held ? 1 : 0) << c.flags;
        if (c.held) {
            EXPECT_FLOAT_EQ(foot.fixedPoint[1], 1.25f);
        }
        EXPECT_EQ((w->m_motion->optionFlags & Motion::kOptionGroundAdjustOverride) != 0, c.grounded) << c.flags;
    }
    wanderers->DeleteAllEntities();
    g_HumanMotionServices = saved;
}

// The interest chips' default height pin holds both feet of the walker's motion at the seat's height and
// gives them back to the ground when released.
TEST_F(ChipsManagerTest, TheInterestChipsDefaultHeightPinHoldsAndReleasesTheFeet) {
    const HumanMotionServices saved = g_HumanMotionServices;
    InstallHumanMotionServices();
    CameraAt(0, 0, 0);
    auto* w = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(0x5A0, WandererCommandRecordSpec{})));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->m_motion, nullptr);
    ASSERT_NE(w->m_motion->footSolver, nullptr);
    const InterestChipHooks hooks;  // the defaults
    ASSERT_NE(hooks.pinHeight, nullptr);
    hooks.pinHeight(w, 0.45f, true);
    for (uint32_t foot = 0; foot < 2; ++foot) {
        EXPECT_EQ(w->m_motion->footSolver->GetFoot(foot).mode, 1) << foot;
        EXPECT_FLOAT_EQ(w->m_motion->footSolver->GetFoot(foot).fixedPoint[1], 0.45f) << foot;
    }
    hooks.pinHeight(w, 0.0f, false);
    for (uint32_t foot = 0; foot < 2; ++foot) EXPECT_EQ(w->m_motion->footSolver->GetFoot(foot).mode, 0) << foot;
    Human bare;  // no motion: nothing to pin
    hooks.pinHeight(&bare, 1.0f, true);
    wanderers->DeleteAllEntities();
    g_HumanMotionServices = saved;
}

// The props a placed passer-by's record names go into its hands, unless its placement flags keep them back.
TEST_F(ChipsManagerTest, APlacedWanderersRecordPropsGoIntoItsHands) {
    CameraAt(0, 0, 0);
    g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectOfKind<1>;
    new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    struct Case {
        uint32_t flags;
        bool holds;
    };
    uint32_t id = 0x600;
    for (const Case& c : {Case{0, true}, Case{kHumanPropSlotFlag[0], false}}) {
        WandererCommandRecordSpec spec;
        spec.placementFlags = c.flags;
        spec.props[0] = "ACYAM0300";
        auto* w = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(++id, spec)));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetHands()->GetHeldMask() != 0, c.holds) << c.flags;
    }
    wanderers->DeleteAllEntities();
    g_ReactiveObjectFactory = nullptr;
}

// Bone matrices with every bone's origin at (bone, 2, 0), in a world that stands at the origin.
const float (*ManagerHandBones(Motion::HumanMotion*, uint32_t* count))[16] {
    static float bones[70][16];
    for (int32_t b = 0; b < 70; ++b) {
        std::memset(bones[b], 0, sizeof bones[b]);
        bones[b][0] = bones[b][5] = bones[b][10] = bones[b][15] = 1.0f;
        bones[b][12] = float(b);
        bones[b][13] = 2.0f;
    }
    *count = 70;
    return bones;
}
void ManagerIdentityWorld(Motion::HumanMotion*, float out[16]) {
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = out[5] = out[10] = out[15] = 1.0f;
}

// The late update puts what a passer-by holds back at its hand each frame.
TEST_F(ChipsManagerTest, TheLateUpdatePutsHeldPropsAtTheWanderersHands) {
    const HumanMotionServices saved = g_HumanMotionServices;
    InstallHumanMotionServices();
    g_HumanMotionServices.boneMatrices = &ManagerHandBones;
    g_HumanMotionServices.worldMatrix = &ManagerIdentityWorld;
    CameraAt(0, 0, 0);
    g_ReactiveObjectFactory = &zelk_test::MakeKeyedObjectOfKind<1>;
    new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    WandererCommandRecordSpec spec;
    spec.props[0] = "ACYAM0300";
    auto* w = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(0x6F0, spec)));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->m_motion, nullptr);
    int32_t held = 0;
    for (int32_t hand = 0; hand < 2; ++hand) {
        reactive_object* object = w->GetHands()->GetObjectInHand(hand);
        if (object == nullptr) continue;
        ++held;
        object->SetPosition(EntityVec4{-7, -7, -7, 1});
        wanderers->LateUpdate();
        EntityVec4 p;
        object->GetPosition(&p);
        EXPECT_FLOAT_EQ(p.x, float(kHumanHandBones[hand])) << hand;
        EXPECT_FLOAT_EQ(p.y, 2.0f) << hand;
    }
    EXPECT_EQ(held, 1);
    wanderers->DeleteAllEntities();
    g_ReactiveObjectFactory = nullptr;
    g_HumanMotionServices = saved;
}

// Every frame the placed passers-by (and no walker) play the cue their current motion carries.
TEST_F(ChipsManagerTest, PlacedPassersByPlayTheCueOfTheirMotionEachFrame) {
    const HumanMotionServices saved = g_HumanMotionServices;
    InstallHumanMotionServices();
    CameraAt(0, 0, 0);
    static std::vector<Motion::HumanMotion*> asked;
    asked.clear();
    const HumanMotionCueQuery savedQuery = g_HumanMotionCueQuery;
    g_HumanMotionCueQuery = [](Motion::HumanMotion* m, uint32_t*) {
        asked.push_back(m);
        return false;
    };
    // The manager steps only on a stage that has loaded.
    (new CActionStage(7, 12, 4, kActionNoParent))->stageStateFlags |= CActionStage::kStageLoaded;
    WandererCommandRecordSpec spec;
    auto* placed = dynamic_cast<Wanderer*>(wanderers->CreateEntity(Placement(0x701, spec)));
    ASSERT_NE(placed, nullptr);
    wanderers->SetInstanceCount(190);
    wanderers->BuildSpares();
    Wanderer* walker = wanderers->TakeSpare("c_em_default", EntityVec4{3, 0, 4, 0}, 0);
    ASSERT_NE(walker, nullptr);
    ASSERT_NE(walker->m_motion, nullptr);
    wanderers->Update();
    EXPECT_NE(std::find(asked.begin(), asked.end(), placed->m_motion), asked.end());
    EXPECT_EQ(std::find(asked.begin(), asked.end(), walker->m_motion), asked.end());
    g_HumanMotionCueQuery = savedQuery;
    wanderers->DeleteAllEntities();
    g_HumanMotionServices = saved;
}

// Asleep wanderers ask to be skipped by the next visibility pass whenever their draw is prepared.
TEST_F(ChipsManagerTest, AnAsleepWanderersDrawAsksToBeSkipped) {
    wanderers->SetInstanceCount(190);
    wanderers->BuildSpares();
    ASSERT_EQ(wanderers->ListCount(eWandererSpares), 2u);
    Wanderer* live = wanderers->TakeSpare("c_em_default", EntityVec4{3, 0, 4, 0}, 0);
    ASSERT_NE(live, nullptr);
    auto* asleep = dynamic_cast<Wanderer*>(wanderers->List(eWandererSpares).first->owner);
    ASSERT_NE(asleep, nullptr);
    for (Wanderer* w : {live, asleep}) {
        w->m_drawSkip[0] = 0;
        w->PrepareDraw();
    }
    EXPECT_EQ(live->m_drawSkip[0], 0);
    EXPECT_EQ(asleep->m_drawSkip[0], 1);
    // Every asleep list skips the draw, every live one draws.
    for (const int32_t list : {eWandererBystanders, eWandererBystandersAsleep, eWandererWalkers, eWandererSpares}) {
        wanderers->MoveWanderer(live, list);
        live->m_drawSkip[0] = 0;
        live->PrepareDraw();
        EXPECT_EQ(live->m_drawSkip[0], list % 2 == 0 ? 1 : 0) << list;
    }
}

TEST_F(ChipsManagerTest, ARecordedDeleteOrStateChangeSendsWalkersAwayAndUnpinnedPlacedRecordsOutOfSightToPendingDeletion) {
    CameraAt(0, 0, 0);
    using Hook = void (*)(EntityManagementMethod*);
    struct Case {
        const char* what;
        Hook hook;
    };
    const Case cases[] = {
        {"recorded delete", [](EntityManagementMethod* m) { m->OnRecordedDelete(1); }},
        {"recorded state", [](EntityManagementMethod* m) { m->OnRecordedState(0x123); }},
    };
    uint32_t id = 0x600;
    for (const Case& c : cases) {
        wanderers->DespawnAll();
        wanderers->SetInstanceCount(190);
        wanderers->BuildSpares();
        ASSERT_NE(wanderers->TakeSpare("c_em_default", EntityVec4{3, 0, 4, 0}, 0), nullptr) << c.what;
        ASSERT_EQ(wanderers->ListCount(eWandererWalkers), 1u) << c.what;
        WandererCommandRecordSpec spec;
        spec.position[0] = 5.0f;
        PlacementRecord* loose = Placement(++id, spec);
        PlacementRecord* typed = Placement(++id, spec);
        PlacementRecord* pinned = Placement(++id, spec, 0, 1);
        PlacementRecord* kept = Placement(++id, spec);
        WandererCommandRecordSpec nearSpec = spec;
        nearSpec.position[0] = 80.0f;  // still within sight once the camera has moved
        PlacementRecord* near = Placement(++id, nearSpec);
        const uint32_t typeLists[] = {ePlacementLinkBType00, ePlacementLinkBType20, ePlacementLinkBType00,
                                      ePlacementLinkBType00, ePlacementLinkBType00};
        PlacementRecord* records[] = {loose, typed, pinned, kept, near};
        for (int32_t i = 0; i < 5; ++i) {
            EyeCamera()->m_eye[0] = records[i] == near ? 80.0f : 0.0f;  // each is created in sight and unpinned
            Entity* e = wanderers->CreateEntity(records[i]);
            ASSERT_NE(e, nullptr) << c.what;
            if (records[i] == kept) e->SetFlags(e->GetFlags() | kEntityFlagKeepPlaced);
            set.Append(ePlacementPresent, &records[i]->linkA);
            set.Append(typeLists[i], &records[i]->linkB);
        }
        EyeCamera()->m_eye[0] = 100.0f;  // all but the near one are now out of sight
        const uint32_t attributes = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;  // bit 29 would keep every placed wanderer in sight
        c.hook(wanderers);
        MissionAttributeStandIn = attributes;
        EyeCamera()->m_eye[0] = 0.0f;
        EXPECT_EQ(wanderers->ListCount(eWandererWalkers), 0u) << c.what;
        EXPECT_EQ(wanderers->ListCount(eWandererPlaced), 5u) << c.what;  // the records move, the wanderers stay
        EXPECT_EQ(loose->linkA.ListNumber(), uint32_t(ePlacementDeletePending)) << c.what;
        EXPECT_EQ(loose->linkB.ListNumber(), uint32_t(ePlacementLinkBType00 + 2)) << c.what;
        EXPECT_EQ(typed->linkA.ListNumber(), uint32_t(ePlacementDeletePending)) << c.what;
        EXPECT_EQ(typed->linkB.ListNumber(), uint32_t(ePlacementLinkBType20 + 2)) << c.what;
        for (PlacementRecord* stays : {pinned, kept, near}) {
            EXPECT_EQ(stays->linkA.ListNumber(), uint32_t(ePlacementPresent)) << c.what;
            EXPECT_EQ(stays->linkB.ListNumber(), uint32_t(ePlacementLinkBType00)) << c.what;
        }
        for (PlacementRecord* r : records) {
            set.Unlink(&r->linkA);
            set.Unlink(&r->linkB);
        }
        wanderers->DeleteAllEntities();
    }
}
