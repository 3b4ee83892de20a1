#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "src/action/act_arms_dispose.h"
#include "src/action/screen_fade.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_rain.h"
#include "src/entity/entity_registry.h"
#include "src/hud/street_name_range.h"
#include "src/mission/mission_macro_battle.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "tests/support/robj_kinds_scope.h"
#include "tests/src/stage/ranges_fixture.h"
#include "tests/support/keyed_object_factory.h"

namespace {
namespace ranges_check {

using ranges_test::PointEntity;
using ranges_test::RangeCalls;
using ranges_test::RangesFixture;
using Calls = std::vector<std::string>;

class RangeChecks : public RangesFixture {
protected:
    // A watcher of the player's kind that follows `who`, with recorders on every slot.
    stage::SStageRangeWatcher* Watch(PointEntity& who) {
        ranges_test::InstallRecorders(*ranges);
        return ranges->AddWatcher(&who, stage::kRangeWatcherPlayer);
    }
    Calls Step() {
        RangeCalls().clear();
        ranges->Update();
        return RangeCalls();
    }
};

// ---- containment

TEST(StageRange, ContainsByShape) {
    const float s = std::sqrt(0.5f);
    struct Case {
        uint32_t shape;
        float extents[3];
        float rotation[4];
        float p[3];
        int32_t plain, margin;
    };
    const Case cases[] = {
        {0, {1, 2, 3}, {0, 0, 0, 1}, {1, 2, 3}, 1, 1},          // a box at exactly the extent is inside
        {0, {1, 2, 3}, {0, 0, 0, 1}, {1.3f, 0, 0}, 0, 1},       // 0.3 beyond: outside, inside the margin
        {0, {1, 2, 3}, {0, 0, 0, 1}, {1.6f, 0, 0}, 0, 0},
        {1, {3, 1, 1}, {0, s, 0, s}, {0, 0, 2.9f}, 1, 1},       // a quarter turn about y swaps x and z
        {1, {3, 1, 1}, {0, s, 0, s}, {2.9f, 0, 0}, 0, 0},
        {2, {2, 1, 0}, {0, 0, 0, 1}, {2, 0, 0}, 0, 1},          // a cylinder at exactly the radius is outside
        {2, {2, 1, 0}, {0, 0, 0, 1}, {0, 1, 0}, 0, 1},          // and at exactly the half height
        {2, {2, 1, 0}, {0, 0, 0, 1}, {1.4f, 0.9f, 1.4f}, 1, 1},
        {99, {9, 9, 9}, {0, 0, 0, 1}, {0, 0, 0}, 0, 0},         // an unloaded range contains nothing
    };
    for (const Case& c : cases) {
        stage::SStageRange r;
        r.shape = c.shape;
        for (int i = 0; i < 3; ++i) r.extents[i] = c.extents[i];
        for (int i = 0; i < 4; ++i) r.rotation[i] = c.rotation[i];
        r.centre[0] = 10;
        r.centre[1] = 20;
        r.centre[2] = 30;
        const float p[4] = {10 + c.p[0], 20 + c.p[1], 30 + c.p[2], 1};
        EXPECT_EQ(r.Contains(p), c.plain) << c.shape << " " << c.p[0] << "," << c.p[1] << "," << c.p[2];
        EXPECT_EQ(r.ContainsWithMargin(p), c.margin) << c.shape << " " << c.p[0] << "," << c.p[1] << "," << c.p[2];
    }
}

TEST(StageRange, PlaneRegionsTestThePointItself) {
    stage::SStageRange r;
    r.shape = stage::kRangeShapePlanes;
    const float p[4] = {5, 0, 0, 1};
    EXPECT_EQ(r.Contains(p), 0);  // no plane set
    r.planes = std::make_unique<stage::SStageRangePlanes>();
    EXPECT_EQ(r.Contains(p), 1);  // a plane set without planes contains every point
    // x > 4 and x < 6, with the centre far away (planes use the point, not the offset from the centre).
    r.centre[0] = 100;
    r.planes->count = 2;
    r.planes->planes = {1, 0, 0, -4, -1, 0, 0, 6};
    EXPECT_EQ(r.Contains(p), 1);
    const float edge[4] = {4, 0, 0, 1};
    EXPECT_EQ(r.Contains(edge), 0);  // n.p + d must be above 0
    const float near[4] = {3.6f, 0, 0, 1};
    EXPECT_EQ(r.ContainsWithMargin(near), 1);
    r.groupBits |= 8;
    EXPECT_EQ(r.ContainsWithMargin(near), 0);
}

TEST(StageRange, WatcherEntersAtTheBorderAndLeavesBeyondTheMargin) {
    for (const uint32_t groupBits : {1u, 9u}) {
        stage::SStageRange r;
        r.shape = 0;
        r.groupBits = groupBits;
        r.extents[0] = r.extents[1] = r.extents[2] = 1;
        const float out[4] = {1.3f, 0, 0, 1}, in[4] = {0.5f, 0, 0, 1};
        EXPECT_EQ(r.TestWatcher(out, 2), 0);
        EXPECT_EQ(r.TestWatcher(in, 2), 1);
        EXPECT_EQ(r.insideBits, 4u);
        // 0.3 beyond the edge: inside with the 0.5 margin, outside with the 0.1 one (group bit 3).
        EXPECT_EQ(r.TestWatcher(out, 2), groupBits == 1 ? 1 : 0) << groupBits;
        EXPECT_EQ(r.TestWatcher(out, 3), 0);  // another tester was never inside
    }
}

// ---- loading

TEST_F(RangeChecks, LoadSortsByPrecedenceAndSkipsShapeFive) {
    auto skipped = Box(7, 0, 0, 1, 50, {});
    skipped.shape = 5;
    EXPECT_EQ(Load({Box(1, 0, 0, 1, 3, {}), Box(2, 0, 0, 1, -4, {}), skipped, Box(3, 0, 0, 1, 9, {{6, 1}})}), 3);
    ASSERT_EQ(ranges->GetRangeCount(), 3u);
    EXPECT_EQ(ranges->GetRange(0)->id, 3);
    EXPECT_EQ(ranges->GetRange(1)->id, 1);
    EXPECT_EQ(ranges->GetRange(2)->id, 2);
    EXPECT_EQ(ranges->GetRange(2)->precedence, -4);  // signed 16-bit
    EXPECT_EQ(ranges->GetRange(3), nullptr);
    EXPECT_EQ(ranges->FindRangeById(7), nullptr);
    EXPECT_EQ(ranges->FindRangeById(1), ranges->GetRange(1));
    const stage::SStageRangeItem* item = ranges->GetRange(0)->GetItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->rangeId, 3u);
    EXPECT_EQ(item->precedence, 9);
    // A second area appends; a failed loader makes nothing.
    stage::CFileStageRange failed(nullptr, 2, 0, 0);
    stage::CFileStageRange* none[] = {&failed};
    EXPECT_EQ(ranges->LoadRanges(none, 1), -1);
    EXPECT_EQ(Load({Box(4, 0, 0, 1, 100, {})}), 4);
    EXPECT_EQ(ranges->GetRangeCount(), 4u);
    EXPECT_EQ(ranges->GetRange(3)->id, 4);
}

TEST_F(RangeChecks, CapacitiesRefuseWhatDoesNotFit) {
    // 33 items: the 33rd is left out; 33 kind-10 items over two ranges: the list stops at 32.
    std::vector<std::pair<uint16_t, int16_t>> many;
    for (int i = 0; i < 33; ++i) many.push_back({10, int16_t(i)});
    EXPECT_EQ(Load({Box(1, 0, 0, 1, 1, many), Box(2, 0, 0, 1, 0, {{10, 99}})}), 1);
    EXPECT_EQ(ranges->FindRangeById(1)->itemCount, 32u);
    EXPECT_EQ(ranges->GetMeshRangeItemCount(), 32u);
    EXPECT_EQ(ranges->GetMeshRangeItem(32), nullptr);
    ranges->UnloadRanges();
    EXPECT_EQ(ranges->GetRangeCount(), 0u);
    EXPECT_EQ(ranges->GetMeshRangeItemCount(), 0u);

    // 257 ranges: the 257th is not made, its items are not listed and its id is not the result.
    std::vector<zelk_test::RangeFileSpec> specs;
    for (int i = 0; i < 256; ++i) specs.push_back(Box(uint16_t(i), 0, 0, 1, int16_t(10), {}));
    Load(specs);
    EXPECT_EQ(ranges->GetRangeCount(), 256u);
    EXPECT_EQ(Load({Box(999, 0, 0, 1, 0, {{10, 1}})}), -1);
    EXPECT_EQ(ranges->GetRangeCount(), 256u);
    EXPECT_EQ(ranges->FindRangeById(999), nullptr);
    EXPECT_EQ(ranges->GetMeshRangeItemCount(), 0u);
}

TEST_F(RangeChecks, AnItemLeftOutOfAFullRangeIsNotListedEither) {
    // 32 items fill the range; the mesh item after them is left out of the range and of the mesh list.
    std::vector<std::pair<uint16_t, int16_t>> items(32, {6, 1});
    items.push_back({10, 5});
    EXPECT_EQ(Load({Box(1, 0, 0, 1, 0, items)}), 1);
    EXPECT_EQ(ranges->FindRangeById(1)->itemCount, 32u);
    EXPECT_EQ(ranges->GetMeshRangeItemCount(), 0u);
    EXPECT_EQ(ranges->GetMeshRangeItem(0), nullptr);
}

TEST_F(RangeChecks, SpawnRangesEnterTheListOnceAndAtMostTwenty) {
    std::vector<zelk_test::RangeFileSpec> specs;
    specs.push_back(Box(1, 0, 0, 1, 50, {{14, 0}, {18, 2}, {14, 1}}));
    for (int i = 0; i < 21; ++i) specs.push_back(Box(uint16_t(10 + i), 0, 0, 1, 0, {{18, 1}}));
    Load(specs);
    EXPECT_EQ(ranges->GetSpawnRangeCount(), 20u);
    EXPECT_EQ(ranges->spawnRanges[0]->id, 1);
}

// ---- watchers

TEST_F(RangeChecks, EqualPrecedenceEarlierWinsUntilALaterOneHoldsTheBinding) {
    PointEntity player;
    Watch(player);
    // Range 1 (at x 0) and range 2 (at x 2) overlap between x 1 and 1; precedence equal.
    Load({Box(1, 0, 0, 1.5f, 5, {{6, 11}}), Box(2, 2, 0, 1.5f, 5, {{6, 22}})});
    player.Put(2.5f, 0, 0);
    EXPECT_EQ(Step(), (Calls{"E6:22/0"}));
    player.Put(1, 0, 0);  // in both: range 2 holds the binding and keeps it
    EXPECT_EQ(Step(), Calls{});
    player.Put(-1, 0, 0);
    EXPECT_EQ(Step(), (Calls{"L6:22/0/1", "E6:11/0"}));
    player.Put(1, 0, 0);  // in both again: now range 1 holds it
    EXPECT_EQ(Step(), Calls{});
    player.Put(9, 0, 0);
    EXPECT_EQ(Step(), (Calls{"L6:11/0/0"}));
}

TEST_F(RangeChecks, HigherPrecedenceWinsAndSameValueCallsNothing) {
    PointEntity player;
    stage::SStageRangeWatcher* w = Watch(player);
    Load({Box(1, 0, 0, 3, 1, {{6, 7}, {9, 1}}), Box(2, 2, 0, 1, 8, {{6, 7}, {9, 2}})});
    player.Put(-2, 0, 0);
    EXPECT_EQ(Step(), (Calls{"E6:7/0", "E9:1/0"}));
    const stage::SStageRangeItem* before = w->bindings[6];
    player.Put(2, 0, 0);  // into the higher range: slot 6 keeps value 7 (no call) but binds range 2's item
    EXPECT_EQ(Step(), (Calls{"L9:1/0/1", "E9:2/0"}));
    EXPECT_NE(w->bindings[6], before);
    EXPECT_EQ(w->bindings[6]->rangeId, 2u);
}

TEST_F(RangeChecks, KindThirteenIsSlotZeroForWatchersAndThirteenForQueries) {
    PointEntity player;
    stage::SStageRangeWatcher* w = Watch(player);
    Load({Box(1, 0, 0, 1, 0, {{13, 4}})});
    player.Put(0, 0, 0);
    EXPECT_EQ(Step(), (Calls{"E0:4/0"}));
    EXPECT_EQ(w->bindings[13], nullptr);
    const float p[4] = {0, 0, 0, 1};
    ranges->QueryAt(p);
    const stage::SStageRangeItem* found = nullptr;
    EXPECT_EQ(ranges->GetQueryResult(0, &found), 0);
    EXPECT_EQ(ranges->GetQueryResult(13, &found), 1);
    EXPECT_EQ(found->value, 4);
    EXPECT_EQ(ranges->GetQueryResult(19, &found), 0);
}

TEST_F(RangeChecks, QueryAtKeepsTheEarlierOfEqualRangesAndTouchesNoInsideBits) {
    Load({Box(1, 0, 0, 2, 3, {{7, 1}, {8, 1}}), Box(2, 0, 0, 2, 3, {{7, 2}}), Box(3, 0, 0, 2, 4, {{8, 3}})});
    Step();  // chooses the group mask (the camera watcher at the origin is inside all three)
    uint32_t bits[3];
    for (uint32_t i = 0; i < 3; ++i) bits[i] = ranges->GetRange(i)->insideBits;
    const float p[4] = {0.5f, 0, 0, 1};
    ranges->QueryAt(p);
    const stage::SStageRangeItem* found = nullptr;
    ASSERT_EQ(ranges->GetQueryResult(7, &found), 1);
    EXPECT_EQ(found->rangeId, uint32_t(ranges->GetRange(1)->id));  // the earlier of the two in the array
    ASSERT_EQ(ranges->GetQueryResult(8, &found), 1);
    EXPECT_EQ(found->value, 3);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ranges->GetRange(i)->insideBits, bits[i]);
    const float away[4] = {50, 0, 0, 1};
    ranges->QueryAt(away);
    EXPECT_EQ(ranges->GetQueryResult(7, &found), 0);
}

TEST_F(RangeChecks, GroupMaskFollowsTheMissionBits) {
    PointEntity player;
    Watch(player);
    auto a = Box(1, 0, 0, 1, 0, {{6, 1}}), b = Box(2, 0, 0, 1, 0, {{6, 2}}), c = Box(3, 0, 0, 1, 0, {{6, 4}});
    b.groupBits = 2;
    c.groupBits = 4;
    Load({a, b, c});
    struct Case {
        uint32_t missionBits;
        uint32_t mask;
        const char* call;
    };
    const Case cases[] = {{0, 1, "E6:1/0"}, {1u << 30, 2, "E6:2/0"}, {1u << 29, 4, "E6:4/0"}, {3u << 29, 2, "E6:2/0"}};
    for (const Case& k : cases) {
        MissionAttributeStandIn = k.missionBits;
        player.Put(0, 0, 0);
        Calls calls = Step();
        EXPECT_EQ(ranges->activeGroupMask, k.mask);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), k.call) << k.mask;
        player.Put(50, 0, 0);
        Step();
    }
}

TEST_F(RangeChecks, SlotsOfOtherWatchersBindSilently) {
    PointEntity player;
    stage::SStageRangeWatcher* w = Watch(player);
    Load({Box(1, 20, 0, 1, 0, {{1, 5}, {7, 6}, {25, 1}})});  // light slot (camera's), weather slot, a bad kind
    player.Put(20, 0, 0);
    EXPECT_EQ(Step(), Calls{});
    ASSERT_NE(w->bindings[1], nullptr);
    EXPECT_EQ(w->bindings[1]->value, 5);
    EXPECT_EQ(w->bindings[7]->value, 6);
    // FindEntryByKind answers from the first watcher of the slot's kind: the camera's for slot 1 (not inside),
    // none for slot 7.
    EXPECT_EQ(ranges->FindEntryByKind(1), nullptr);
    EXPECT_EQ(ranges->FindEntryByKind(7), nullptr);
    EXPECT_EQ(ranges->FindEntryByKind(99), nullptr);
}

TEST_F(RangeChecks, ReleaseSlotCallbacksClearsOnlySlotsWithALeaveOperation) {
    PointEntity player;
    stage::SStageRangeWatcher* w = Watch(player);
    ranges->leave[1] = nullptr;  // as installed: the light slots have none
    Load({Box(1, 0, 0, 1, 0, {{0, 3}, {1, 4}})});
    ranges->cameraEntity->point[0] = 0;
    player.Put(0, 0, 0);
    Calls first = Step();
    EXPECT_EQ(first, (Calls{"E0:3/0", "E1:4/1"}));  // the player's camera slot and the camera's light slot
    RangeCalls().clear();
    ranges->ReleaseSlotCallbacks(1, 0, 1);
    EXPECT_EQ(RangeCalls(), Calls{});
    EXPECT_NE(ranges->cameraWatcher->bindings[1], nullptr);
    ranges->ReleaseSlotCallbacks(0, 7, 1);
    EXPECT_EQ(RangeCalls(), (Calls{"L0:3/0/7"}));
    EXPECT_EQ(w->bindings[0], nullptr);
    EXPECT_EQ(Step(), (Calls{"E0:3/0"}));  // still inside: entered again
    RangeCalls().clear();
    ranges->ReleaseSlotCallbacks(0, 0, 0);  // without the call
    EXPECT_EQ(RangeCalls(), Calls{});
    EXPECT_EQ(w->bindings[0], nullptr);
    ranges->ReleaseSlotCallbacks(19, 0, 1);  // no such slot
}

TEST_F(RangeChecks, CameraWatcherFollowsTheLookAtPointNotThePlayer) {
    PointEntity player;
    Watch(player);
    Load({Box(1, 10, 0, 1, 0, {{1, 8}, {17, 1}})});
    // No camera: the camera watcher keeps testing its last point, the origin at start.
    EXPECT_EQ(ranges->cameraEntity->point[0], 0.0f);
    player.Put(10, 0, 0);
    EXPECT_EQ(Step(), Calls{});  // the player inside changes no light
    ranges->cameraEntity->point[0] = 10;
    EXPECT_EQ(Step(), (Calls{"E1:8/1", "E17:1/1"}));
    EXPECT_EQ(ranges->FindEntryByKind(1)->value, 8);
    EXPECT_EQ(ranges->cameraWatcher->testerIndex, 1);
    ranges->cameraEntity->point[0] = 0;
    EXPECT_EQ(Step(), (Calls{"L1:8/1/0", "L17:1/1/0"}));
    EXPECT_STREQ(ranges->cameraEntity->GetName(), "CStageRangeCamIntrMan");
}

// The range manager's frame moves the camera watcher to the current camera's look-at point: moving the camera
// across a light range's border changes the light set while the player stands still; with the camera gone
// the last point stays.
TEST_F(RangeChecks, TheFrameTakesTheCurrentCamerasLookAtPointAndKeepsTheLastWithoutOne) {
    PointEntity player;
    Watch(player);
    player.Put(50, 0, 0);
    Load({Box(1, 10, 0, 1, 0, {{1, 8}})});
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    CCameraBase* camera = cameras->GetCurrentCamera(1);
    ASSERT_NE(camera, nullptr);
    const float inside[4] = {10.5f, 0.25f, -0.5f, 1};
    std::copy(inside, inside + 4, camera->m_target);
    EXPECT_EQ(Step(), (Calls{"E1:8/1"}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ranges->cameraEntity->point[i], inside[i]) << i;
    camera->m_target[0] = 30;
    EXPECT_EQ(Step(), (Calls{"L1:8/1/0"}));
    camera->m_target[0] = 10;
    EXPECT_EQ(Step(), (Calls{"E1:8/1"}));
    // Without a camera manager the camera watcher keeps testing the last point.
    cameras->DestroyNow();
    ASSERT_EQ(GetActionById(kCameraManagerActionId), nullptr);
    EXPECT_EQ(Step(), Calls{});
    EXPECT_EQ(ranges->cameraEntity->point[0], 10.0f);
    const stage::SStageRangeItem* bound = ranges->FindEntryByKind(1);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->value, 8);
}

TEST_F(RangeChecks, UnloadDropsBindingsWithoutCallingAndReinstallsTheTables) {
    PointEntity player;
    stage::SStageRangeWatcher* w = Watch(player);
    Load({Box(1, 0, 0, 1, 0, {{6, 1}})});
    player.Put(0, 0, 0);
    Step();
    RangeCalls().clear();
    ranges->UnloadRanges();
    EXPECT_EQ(RangeCalls(), Calls{});
    EXPECT_EQ(w->bindings[6], nullptr);
    EXPECT_EQ(ranges->GetRangeCount(), 0u);
    EXPECT_EQ(ranges->enter[6], &CActionStreetName::OnEnterStreetRange);
    EXPECT_EQ(ranges->enter[7], nullptr);
    EXPECT_NE(ranges->leave[0], nullptr);  // the camera's two-argument leave behind an adapter
    EXPECT_EQ(ranges->leave[1], nullptr);
}

TEST_F(RangeChecks, DisabledRangeStopsTakingPartAfterAFlagChange) {
    PointEntity player;
    Watch(player);
    NameRangeFlag(1, 5, false);
    CScenarioState::SetFlag(kFlagGroup, 5, true);
    Load({Box(1, 0, 0, 1, 0, {{6, 1}}), Box(2, 50, 0, 1, 0, {})});
    EXPECT_EQ(ranges->FindRangeById(1)->enableFlag, 5);
    EXPECT_EQ(ranges->FindRangeById(2)->enableFlag, -1);  // no such flag: always enabled
    EXPECT_EQ(ranges->FindRangeById(2)->IsEnabled(), 1);
    player.Put(0, 0, 0);
    EXPECT_EQ(Step(), (Calls{"E6:1/0"}));
    CScenarioState::SetFlag(kFlagGroup, 5, false);
    ranges->RefreshRangeFlags();
    EXPECT_EQ(ranges->FindRangeById(1)->IsEnabled(), 0);
    EXPECT_EQ(Step(), (Calls{"L6:1/0/0"}));
}

TEST_F(RangeChecks, SoundRangeClearsItsFlagOnce) {
    NameRangeFlag(4, 9, true);
    Load({Box(4, 0, 0, 1, 0, {{5, 0}})});
    EXPECT_EQ(ranges->FindRangeById(4)->soundFlag, 9);
    const stage::SStageRangeItem* item = ranges->FindRangeById(4)->GetItem(0);
    CScenarioState::SetFlag(kFlagGroup, 9, true);
    stage::OnEnterSoundRange(item, 0);
    EXPECT_EQ(CScenarioState::TestFlag(kFlagGroup, 9, 1), 0);
    stage::OnEnterSoundRange(item, 0);  // flag clear: nothing
    // An item whose range is gone is ignored.
    stage::SStageRangeItem orphan{77, 5, 0, 0};
    stage::OnEnterSoundRange(&orphan, 0);
}

TEST_F(RangeChecks, SpawnFlagsRunOnceWhenTheBoundObjectGoes) {
    Load({Box(1, 0, 0, 2, 0, {{18, 3}, {18, 11}, {18, 0}})});
    CScenarioState::SetNamedFlag(630, 0);
    const stage::StageSpawnCandidate objects[] = {{0x37000001u, {1, 0, 0, 1}}, {0x37000002u, {9, 0, 0, 1}}};
    ranges->BindSpawnRanges(objects, 2);
    EXPECT_EQ(ranges->GetSpawnRecordCount(), 1u);
    EXPECT_EQ(ranges->OnSpawnObjectRemoved(0x37000002u), 0);
    EXPECT_EQ(ranges->OnSpawnObjectRemoved(0x37000001u), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(630, 1), 1);
    EXPECT_EQ(ranges->OnSpawnObjectRemoved(0x37000001u), 0);  // forgotten
    CScenarioState::SetNamedFlag(630, 0);
    // Records do not outlive the ranges.
    ranges->BindSpawnRanges(objects, 2);
    ranges->UnloadRanges();
    EXPECT_EQ(ranges->OnSpawnObjectRemoved(0x37000001u), 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(630, 1), 0);
}

TEST_F(RangeChecks, AStoryFlagChangeReReadsTheRangesAtOnce) {
    NameRangeFlag(1, 5, false);
    CScenarioState::SetFlag(kFlagGroup, 5, true);
    Load({Box(1, 0, 0, 1, 0, {{6, 1}})});
    ASSERT_EQ(ranges->FindRangeById(1)->IsEnabled(), 1);
    CScenarioState::SetFlag(kFlagGroup, 5, false);  // no explicit refresh
    EXPECT_EQ(ranges->FindRangeById(1)->IsEnabled(), 0);
    CScenarioState::SetFlag(kFlagGroup, 5, true);
    EXPECT_EQ(ranges->FindRangeById(1)->IsEnabled(), 1);
}

// The arms-dispose manager binds the objects it holds and, when one goes, the range's spawn items run.
class RangeSpawnObjects : public RangeChecks {
protected:
    void SetUp() override {
        RangeChecks::SetUp();
        g_pEntityManager = &registry;
        g_ReactiveObjectFactory = &zelk_test::MakeKeyedObject;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    }
    void TearDown() override {
        RangeChecks::TearDown();
        g_ReactiveObjectFactory = nullptr;
        g_pEntityManager = nullptr;
        CScenarioState::SetNamedFlag(630, 0);
    }
    reactive_object* Prop(float x) {
        uint8_t key[16];
        MakeUpperNameKey16("BOX01", key);
        const float identity[4] = {0, 0, 0, 1};
        return arms->SpawnObjectAt(key, EntityVec4{x, 0, 0, 0}, identity, 0, 1, 1, nullptr);
    }
    CActEntityManager registry;
    CActArmsDispose* arms = nullptr;
};

TEST_F(RangeSpawnObjects, DeletingABoundObjectRunsItsRangesSpawnItemsOnce) {
    Load({Box(1, 0, 0, 2, 0, {{18, 3}})});
    reactive_object* inside = Prop(1);
    reactive_object* outside = Prop(9);
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(outside, nullptr);
    CScenarioState::SetNamedFlag(630, 0);
    // The fight is lost and retried: the mission's restart binds the objects lying in the spawn ranges.
    SMissionDesc desc;
    desc.type = 401;
    desc.attributes = MISSION_ATTR_BATTLE;
    CMissionMacroBattle battle(&desc);
    EXPECT_EQ(ranges->GetSpawnRecordCount(), 0u);
    ScreenFadeStart(1, 1.0f, 0);  // the retry waits for the screen to be covered
    for (int32_t i = 0; i < 4; ++i) ScreenFadeUpdate();
    battle.RequestPhase(35);
    battle.Update();
    ScreenFadeReset();
    CScenarioState::SetNamedFlag(1601, 0);
    EXPECT_EQ(ranges->GetSpawnRecordCount(), 1u);
    EXPECT_EQ(arms->DeleteEntity(outside), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(630, 1), 0);
    EXPECT_EQ(arms->DeleteEntity(inside), 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(630, 1), 1);
    EXPECT_EQ(ranges->GetSpawnRecordCount(), 0u);
}

// ---- the range file

TEST(RangeFile, FillsTheRangeAndConvertsObjectNames) {
    zelk_test::ReactiveKindsScope kinds(zelk_test::RopSpecOfNames({"BOX_A", "CHAIR"}));
    zelk_test::RangeFileSpec spec;
    spec.id = 12;
    spec.shape = 3;
    spec.precedence = -2;
    spec.spare = 0xBEEF;
    spec.groupBits = 0xA;
    spec.centre = {1, 2, 3, 4};
    spec.extents = {5, 6, 7, 8};
    spec.planes = {{1, 0, 0, 2}, {0, 1, 0, 3}};
    spec.extra[0] = 1.5f;
    spec.extra[1] = -2.5f;
    spec.strings = {"chair", "nothing", "box_a"};
    spec.items = {{14, 0}, {14, 2}, {14, 1}, {14, 9}, {14, -1}, {3, -7}};
    const std::string bytes = zelk_test::RangeFile(spec);
    stage::CFileStageRange file(nullptr, 2, 0, 0);
    ASSERT_TRUE(file.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(file.GetShape(), 3);
    EXPECT_EQ(file.GetPrecedence(), -2);
    const int32_t want[] = {1, 0, -1, -1, -1, -7};
    ASSERT_EQ(file.ItemCount(), 6u);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(file.GetItem(i)->value, want[i]) << i;
    stage::SStageRange r;
    file.FillRange(r, nullptr);
    EXPECT_EQ(r.id, 12);
    EXPECT_EQ(r.precedence, -2);
    EXPECT_EQ(r.spare, 0xBEEFu);
    EXPECT_EQ(r.groupBits, 0xAu);
    EXPECT_EQ(r.centre[2], 3.0f);
    EXPECT_EQ(r.extents[3], 8.0f);
    ASSERT_TRUE(r.planes);
    EXPECT_EQ(r.planes->count, 2u);
    EXPECT_EQ(r.planes->planes[7], 3.0f);
    EXPECT_EQ(r.planes->points[4], 1.0f);
    EXPECT_EQ(r.planes->extra[1], -2.5f);
    EXPECT_EQ(r.itemCount, 6u);
    EXPECT_EQ(r.GetItemKind(5), 3);
    EXPECT_EQ(r.GetItemKind(6), -1);
}

TEST(RangeFile, AnObjectIndexPastTheStringTableNamesNoObject) {
    zelk_test::ReactiveKindsScope kinds(zelk_test::RopSpecOfNames({"CHAIR", "BOX_A"}));
    zelk_test::RangeFileSpec spec;
    spec.strings = {"chair"};
    spec.items = {{14, 0}, {14, 1}};
    std::string bytes = zelk_test::RangeFile(spec);
    // A name that is not in the table, right after it.
    std::string after(16, '\0');
    after.replace(0, 5, "box_a");
    bytes += after;
    stage::CFileStageRange file(nullptr, 2, 0, 0);
    ASSERT_TRUE(file.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_EQ(file.ItemCount(), 2u);
    EXPECT_EQ(file.GetItem(0)->value, 0);
    EXPECT_EQ(file.GetItem(1)->value, -1);
}

TEST(RangeFile, MalformedFilesAreRefusedWhole) {
    zelk_test::RangeFileSpec good;
    good.shape = 3;
    good.planes = {{1, 0, 0, 0}};
    good.items = {{14, 0}};
    good.strings = {"a"};
    struct Row {
        const char* what;
        std::function<void(zelk_test::RangeFileSpec&)> change;
        size_t cut;  // bytes cut from the end
        std::function<void(std::string&)> patch;
    };
    // The good file: header 0-31, record 32-95 (one item), planes 96-111, points 112-127, strings 128-143.
    const auto noPatch = [](std::string&) {};
    const Row rows[] = {
        {"short header", [](zelk_test::RangeFileSpec&) {}, 1000, noPatch},
        {"record outside", [](zelk_test::RangeFileSpec& s) { s.recordOffsetOverride = 0xFFFFFFF0; }, 0, noPatch},
        {"items past the end", [](zelk_test::RangeFileSpec& s) { s.itemCountOverride = 60000; }, 0, noPatch},
        // 20 items of 4 bytes from 96 need 176 bytes: half of them would still fit the 144.
        {"items past the end by half", [](zelk_test::RangeFileSpec& s) { s.itemCountOverride = 20; }, 0, noPatch},
        {"planes past the end", [](zelk_test::RangeFileSpec& s) { s.planeCountOverride = 900; }, 0, noPatch},
        // The planes fit where they are; the points table is moved to 140 and runs 12 bytes past the end.
        {"points past the end", [](zelk_test::RangeFileSpec&) {}, 0,
         [](std::string& b) { b[20] = 0, b[21] = 0, b[22] = 0, b[23] = char(140); }},
        {"strings past the end", [](zelk_test::RangeFileSpec& s) { s.stringCountOverride = 0x10000000; }, 0, noPatch},
        {"cut in the strings", [](zelk_test::RangeFileSpec&) {}, 1, noPatch},
    };
    for (const Row& row : rows) {
        zelk_test::RangeFileSpec s = good;
        row.change(s);
        std::string bytes = zelk_test::RangeFile(s);
        row.patch(bytes);
        bytes.resize(row.cut >= bytes.size() ? 20 : bytes.size() - row.cut);
        stage::CFileStageRange file(nullptr, 2, 0, 0);
        EXPECT_FALSE(file.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << row.what;
        EXPECT_EQ(file.HasRange(), 0) << row.what;
        stage::SStageRange r;
        file.FillRange(r, nullptr);
        EXPECT_EQ(r.id, -1) << row.what;
    }
    // The good file itself reads.
    const std::string bytes = zelk_test::RangeFile(good);
    stage::CFileStageRange file(nullptr, 2, 0, 0);
    EXPECT_TRUE(file.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace ranges_check
}  // namespace
