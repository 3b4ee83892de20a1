// An all-star tournament's round outcomes reach its result screen through the arena fights themselves: each
// fight's win or loss is kept for its round, and a tournament's first fight forgets the last one's.
#include <gtest/gtest.h>

#include <memory>

#include "src/colosseum/arena_allstar.h"
#include "src/colosseum/arena_state.h"
#include "src/fighter/fighter.h"
#include "src/mission/arena_globals.h"
#include "src/mission/mission_arena.h"
#include "src/mission/mission_kinds.h"
#include "tests/src/mission/mission_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

class AllStarOutcome : public MissionGame {
protected:
    void SetUp() override {
        MissionGame::SetUp();
        g_ArenaGlobals = ArenaGlobals{};
        status.hp = 100;
        status.maxHp = 500;
        player.status = &status;
        slots.SetPlayer(&player);
        ArenaModeActive = 1;
        ArenaTournamentKind = 30;
        ClearArenaAllStarOutcome();
    }
    void TearDown() override {
        slots.Reset();
        g_ArenaGlobals = ArenaGlobals{};
        ClearArenaAllStarOutcome();
        MissionGame::TearDown();
    }
    // One fight of the tournament at the current round, decided by the battle's own win or lose phase.
    void Fight(bool won) {
        desc = SMissionDesc{};
        desc.type = 403;
        std::unique_ptr<CMission> mission(CreateMission(&desc));
        auto* arena = dynamic_cast<CMissionMacroColosseum*>(mission.get());
        ASSERT_NE(arena, nullptr);
        AttachMissionObjects(arena);
        arena->m_manager = g_pMissionManager;
        arena->Start();
        arena->RunPhase(won ? 36 : 38);
        arena->Shutdown();
        mission.reset();
        actions->FlushDestroyQueue();
    }
    SMissionDesc desc{};
    FighterStatusRecord status{};
    Fighter player;
    zelk_test::TestFighterSlots slots;
};

TEST_F(AllStarOutcome, EachFightsOutcomeIsKeptForItsRoundAndANewTournamentStartsClear) {
    struct Case {
        int32_t kind;
        bool won[3];
        int32_t rounds;  // fights played before the tournament ends
        int32_t kept[3];
    } cases[] = {
        {30, {true, true, false}, 3, {1, 1, 0}},
        {31, {true, false, false}, 2, {1, 0, 0}},
        {30, {false, false, false}, 1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // What the previous tournament left behind.
        for (int32_t& w : ArenaAllStarRoundWon) w = 1;
        ArenaAllStarPopularity = 99;
        ArenaTournamentKind = c.kind;
        StartArenaRounds(c.kind);
        for (int32_t round = 0; round < c.rounds; ++round) {
            if (round > 0) AdvanceArenaRound();
            Fight(c.won[round]);
            if (round == 0) { EXPECT_EQ(ArenaAllStarPopularity, 0) << c.kind << ": the first fight starts the count anew"; }
        }
        for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(ArenaAllStarRoundWon[r], c.kept[r]) << c.kind << " round " << r;
    }
}

}  // namespace
