#include "src/action/action_visible_manager.h"

#include <gtest/gtest.h>

#include "src/action/action_type_table.h"
#include "src/human.h"
#include "src/scene/draw_node.h"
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

}  // namespace
