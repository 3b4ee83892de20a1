/*
 * Checks how a bowler's character number leads to a heat action and what a request leaves in the
 * heat-action manager. The table lookups work on a CBowlingHActManager alone. Loading and
 * requesting go through the game's manager, which LiveHAct puts in place for part of a test, so
 * the same object is checked first without it and then with it.
 */
#include "src/minigame/07Bowling/bowling_hact.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/action/action_manager.h"
#include "src/hact/hact_manager.h"

namespace {

using namespace mng_bowling;

// The game's heat-action manager for the scope.
struct LiveHAct {
    // The global is set before CreateAction runs and cleared only after DestroyNow, so the manager
    // is created and destroyed with its action manager in place. A failed cast leaves manager
    // null, which tests must check.
    LiveHAct() {
        g_pActionManager = &actions;
        manager = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
    }
    ~LiveHAct() {
        if (manager != nullptr) manager->DestroyNow();
        g_pActionManager = nullptr;
    }
    CActionManager actions;
    CActionHActManager* manager;
};

TEST(BowlingHeatActions, CharactersMapToTheirHeatActions) {
    const CBowlingHActManager h;
    struct Case {
        int32_t character;
        bool has;
        const char* name;
    } cases[] = {
        {0, true, "MGM_30003"}, {1, true, "MGM_30005"}, {2, true, "MGM_30006"}, {3, true, "MGM_30007"},
        {4, false, nullptr},    {5, false, nullptr},    {6, true, "MGM_30008"}, {7, false, nullptr},
        {8, false, nullptr},    {9, true, "MGM_30004"}, {18, true, "MGM_30004"}, {19, false, nullptr},
        {-1, false, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(h.HasHeatAction(c.character), c.has) << c.character;
        // The name goes through the row's kind, so several characters can share one: 9 and 18 both
        // end at MGM_30004. Numbers outside the table, such as -1 and 19, still give a row, whose
        // kind has no name.
        const char* name = CBowlingHActManager::HActName(CBowlingHActManager::Row(c.character).kind);
        if (c.name == nullptr) {
            EXPECT_EQ(name, nullptr) << c.character;
        } else {
            EXPECT_STREQ(name, c.name) << c.character;
        }
    }
    EXPECT_EQ(CBowlingHActManager::HActNumber(4), 30004);
    EXPECT_STREQ(CBowlingHActManager::Row(13).modelName, "c_et_cb05_001");
}

TEST(BowlingHeatActions, RequestsNameTheSlotAndNeedTheHeatActionManager) {
    CBowlingHActManager h;
    EXPECT_EQ(h.LoadArchives(), 0) << "no heat-action manager";
    EXPECT_EQ(h.Request(0, 0), 0);
    EXPECT_FALSE(h.IsBusy());
    LiveHAct live;
    ASSERT_NE(live.manager, nullptr);
    EXPECT_EQ(h.LoadArchives(), 1);
    EXPECT_EQ(h.Request(19, 0), 0);
    EXPECT_EQ(h.Request(7, 0), 0);
    EXPECT_EQ(live.manager->GetNameSlot(5) == nullptr || live.manager->GetNameSlot(5)[0] == '\0', true)
        << "a character without a heat action names nothing";
    struct Case {
        int32_t character;
        int32_t useBowlerName;
        int32_t slot;
        const char* name;
    } cases[] = {
        {6, 0, 1, "c_ak_tamsel13_fuyu_nocloth"},
        {12, 0, 1, "c_et_cb04_001"},
        {1, 0, 0, "c_am_sekimon"},
        {0, 1, 0, "c_own_model"},
    };
    h.bowlerName = "c_own_model";
    // Rows share slots on one live manager, so each name is read straight after its request: the
    // last row overwrites "c_am_sekimon" in slot 0 with bowlerName.
    for (const Case& c : cases) {
        h.Request(c.character, c.useBowlerName);
        ASSERT_NE(live.manager->GetNameSlot(c.slot), nullptr);
        EXPECT_STREQ(live.manager->GetNameSlot(c.slot), c.name) << c.character;
    }
    EXPECT_FALSE(h.IsBusy());
    live.manager->m_state = eHActPlay;
    EXPECT_TRUE(h.IsBusy());
    live.manager->m_state = eHActIdle;
}

}  // namespace
