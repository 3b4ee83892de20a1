#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/motion/foot_solver.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "tests/src/motion/human_fixture.h"

namespace {

using HumanStreet = motion_test::HumanWorld;
using motion_test::kNotLoaded;

TEST_F(HumanStreet, FeetHeldAtAHeightKeepTheirPlaceUntilReleased) {
    ASSERT_NE(human->footSolver, nullptr);
    human->SetFootHeight(0.75f);
    for (uint32_t foot = 0; foot < 2; ++foot) {
        const Motion::FootRecord& f = human->footSolver->GetFoot(foot);
        EXPECT_EQ(f.mode, 1) << foot;
        EXPECT_FLOAT_EQ(f.fixedPoint[1], 0.75f) << foot;
    }
    human->ReleaseHeight();
    for (uint32_t foot = 0; foot < 2; ++foot) EXPECT_EQ(human->footSolver->GetFoot(foot).mode, 0) << foot;
}

TEST_F(HumanStreet, AGroundHeightStandsUnderThePositionUntilTheNextProbe) {
    const float p[4] = {3.0f, 0.0f, 4.0f, 1.0f};
    human->SetPosition(p);
    human->SetGroundHeight(2.5f);
    const Motion::GroundInfo& g = human->collision.Ground();
    EXPECT_TRUE(g.IsHit());
    EXPECT_EQ(g.dirty, 0u);
    EXPECT_FLOAT_EQ(g.hit.position.x, 3.0f);
    EXPECT_FLOAT_EQ(g.hit.position.y, 2.5f);
    EXPECT_FLOAT_EQ(g.hit.position.z, 4.0f);
}

// Trimming releases what only the all-motions pack holds, except the motions marked in use: by data index, by
// motion id, through the street's keeper that the trim asks first, or by the player fighter playing them.
TEST_F(HumanStreet, TrimmingKeepsTheMotionsMarkedInUse) {
    static Motion::ResourceManager* s_keeper = nullptr;
    struct Case {
        const char* how;
        int kind;  // 0 nothing kept, 1 by data index, 2 by motion id, 3 by the street's keeper, 4 the player plays it
        bool stays;
    };
    const Case kCases[] = {{"nothing kept", 0, false}, {"index", 1, true},  {"motion id", 2, true},
                           {"keeper", 3, true},        {"player", 4, true}, {"nothing kept again", 0, false}};
    constexpr int32_t kAbsentData = 5;  // the data of kNotLoaded
    for (const Case& c : kCases) {
        manager->AdoptMotion(kAbsentData, MakeMotion("absent", 0.0f), 1u << Motion::kArchiveAll);
        ASSERT_NE(manager->GetDataEntry(kAbsentData)->motion, nullptr) << c.how;
        const int32_t index = kAbsentData;
        if (c.kind == 1) manager->KeepMotions(&index, 1);
        if (c.kind == 2) manager->KeepMotion(kNotLoaded);
        s_keeper = manager.get();
        if (c.kind == 3)
            MotionManager::KeepStreetMotions = [] {
                const int32_t kept = kAbsentData;
                s_keeper->KeepMotions(&kept, 1);
            };
        std::unique_ptr<CActionFighterManager> fighters;
        Fighter* player = nullptr;
        if (c.kind == 4) {
            CActionManager* saved = g_pActionManager;
            g_pActionManager = nullptr;  // a fighter manager of its own, outside any action tree
            fighters = std::make_unique<CActionFighterManager>(kFighterManagerActionId, 14, 2, kActionNoParent);
            g_pActionManager = saved;
            FighterSpawnRecord r = fighter_test::Record(kRolePlayer, 100);
            r.slot = 0;
            player = new fighter_test::Probe(r, fighters.get());
            fighters->aliveMask |= SlotBit(0);
            fighters->roles[0] = kRolePlayer;
            fighters->playerSlot = 0;
            ASSERT_EQ(GetPlayerFighter(), player);
            player->m_motion = human;  // lent: the fixture owns the human motion
            human->ChangeMotion(kNotLoaded);
            human->UpdateMotion();
        }
        manager->TrimOnDemandMotions();
        MotionManager::KeepStreetMotions = nullptr;
        if (player != nullptr) {
            player->m_motion = nullptr;
            fighters.reset();
        }
        const Motion::DataEntry* e = manager->GetDataEntry(kAbsentData);
        EXPECT_EQ(e->motion != nullptr, c.stays) << c.how;
        if (c.stays) {
            EXPECT_EQ(e->holder, 1u << Motion::kArchiveAll) << c.how;  // held by the pack again, the keep mark gone
        }
        // The other motions were held by their own archive and stay.
        EXPECT_NE(manager->GetDataEntry(1)->motion, nullptr) << c.how;
    }
    // Indices outside the table are skipped.
    const int32_t bad[] = {-1, 100000};
    manager->KeepMotions(bad, 2);
    manager->KeepMotion(0);
}

}  // namespace
