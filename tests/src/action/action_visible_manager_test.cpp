#include "src/action/action_visible_manager.h"

#include <gtest/gtest.h>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_type_table.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/fighter/fighter.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/scene/draw_node.h"
#include "src/stage/stage_action.h"
#include "tests/src/action/action_fixture.h"

namespace {

struct ViewCase {
    int32_t archive;
    bool missionBits;
    int32_t missionKind;
    int32_t stage;
    uint32_t want;
};

TEST(VisibleManager, ViewFlags) {
    const ViewCase cases[] = {
        {-1, false, 0, -1, 23},
        {-1, false, 0, 53, 13},     // bit 3 set, bits 1 and 4 cleared
        {-1, false, 0, 0, 7},       // district: bit 4 cleared only
        {-1, false, 0, 93, 15},     // bit 3 set, then bit 4 cleared only
        {28110, false, 0, -1, 0},   // a bare heat action
        {30000, false, 0, -1, 4},   // any other heat action
        {-1, true, 0, -1, 20},      // mission bits: bits 0 and 1 cleared
        {-1, true, 231, -1, 16},    // mission kinds 230 and 231: bits 0-2 cleared
        {-1, true, 0, 53, 28},      // bit 1 already clear: the stage rule keeps bit 4
    };
    for (const ViewCase& c : cases)
        EXPECT_EQ(CActionVisibleManager::ComputeViewFlags(c.archive, c.missionBits, c.missionKind, c.stage), c.want)
            << c.archive << " " << c.missionBits << " " << c.missionKind << " " << c.stage;
}

struct ReadyCase {
    bool player, playerReady, strict;
    uint32_t ready, unready;
    uint8_t want;
};

TEST(VisibleManager, HumansReady) {
    const ReadyCase cases[] = {
        {false, false, false, 7, 1, 0}, {false, false, false, 8, 1, 1}, {false, false, true, 8, 1, 0},
        {false, false, false, 0, 0, 1}, {true, false, false, 20, 0, 0}, {true, true, false, 3, 0, 1},
        {true, true, true, 3, 0, 1},
    };
    for (const ReadyCase& c : cases)
        EXPECT_EQ(CActionVisibleManager::ComputeHumansReady(c.player, c.playerReady, c.strict, c.ready, c.unready),
                  c.want)
            << c.ready << "/" << c.unready;
}

using VisibleManagerFrame = ActionManagerTest;

TEST_F(VisibleManagerFrame, OwnsOneDrawNodeInPassOneAndPublishesReadiness) {
    Human humans[9];
    for (int i = 0; i < 9; ++i) {
        humans[i].m_draw.m_state = i < 8 ? CHumanDraw::kReady : 0;
        humans[i].m_nextLive = i + 1 < 9 ? &humans[i + 1] : nullptr;
    }
    LiveHumanList = {&humans[0], &humans[8], 9};
    CreateAction(9, nullptr);
    manager->RunFrame();
    EXPECT_EQ(manager->m_passLists[1].count, 1u);
    EXPECT_EQ(g_HumansReady, 1);
    humans[7].m_draw.m_state = 0;
    manager->RunFrame();
    EXPECT_EQ(g_HumansReady, 0);
    LiveHumanList = {nullptr, nullptr, 0};
}

// A person at the end of the live list who notes, at its visibility pass, the camera and view flags it
// was given and the player's draw override at that moment.
class VisibilityWatcher : public Human {
public:
    VisibilityWatcher() {
        m_humanDraw = new CHumanDraw();
        m_prevLive = LiveHumanList.last;
        if (LiveHumanList.last != nullptr)
            LiveHumanList.last->m_nextLive = this;
        else
            LiveHumanList.first = this;
        LiveHumanList.last = this;
        ++LiveHumanList.count;
        m_liveListed = true;
    }
    void UpdateVisibility(CCameraBase* camera, uint32_t requestBits) override {
        seenCamera = camera;
        seenFlags = requestBits;
        const Fighter* f = GetPlayerFighter();
        seenOverride = f != nullptr ? f->m_drawOverride : -1;
    }
    CCameraBase* seenCamera = nullptr;
    uint32_t seenFlags = 0;
    int32_t seenOverride = -2;
};

// The frame's view flags come from the mission and the stage in force, and a first-person camera has the
// player drawn (override 1) while the people are prepared, the player's own value given back after.
TEST_F(VisibleManagerFrame, PreparesThePeopleWithTheFramesViewFlagsAndTheCamerasOverride) {
    const uint32_t savedAttributes = MissionAttributeStandIn;
    CMission* const savedMission = CurrentMissionStandIn;
    CMission mission;
    mission.m_kind = 231;
    CurrentMissionStandIn = &mission;
    MissionAttributeStandIn = 1u << 29;
    auto* stage = new CActionStage(7, 2, 2, kActionNoParent);
    stage->m_stageId = 53;

    auto* fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
    FighterSpawnRecord record;
    record.slot = 0;
    record.role = kRolePlayer;
    auto* player = new Fighter(record, fighters);
    fighters->aliveMask |= SlotBit(0);
    fighters->playerSlot = 0;
    ASSERT_EQ(GetPlayerFighter(), player);
    player->m_drawOverride = 7;

    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    auto* camera = new CCameraStatic();
    cameras->SetCurrentCamera(static_cast<int32_t>(cameras->AddCamera(camera)));
    ASSERT_EQ(cameras->GetCurrentCamera(0), camera);

    VisibilityWatcher watcher;
    CreateAction(9, nullptr);
    struct Case {
        int32_t cameraKind;
        int32_t overrideSeen;
    };
    const Case cases[] = {{kCameraKindFirstPerson, 1}, {kCameraKindBase, 7}};
    for (const Case& k : cases) {
        camera->m_kind = k.cameraKind;
        watcher.seenOverride = -2;
        manager->RunFrame();
        EXPECT_EQ(watcher.seenCamera, camera) << k.cameraKind;
        // Mission kind 231 under bit 29 clears bits 0-2 of 23 and stage 53 adds bit 3.
        EXPECT_EQ(watcher.seenFlags, 24u) << k.cameraKind;
        EXPECT_EQ(watcher.seenOverride, k.overrideSeen) << k.cameraKind;
        EXPECT_EQ(player->m_drawOverride, 7) << k.cameraKind;
    }
    CurrentMissionStandIn = savedMission;
    MissionAttributeStandIn = savedAttributes;
}

}  // namespace
