/*
 * Drives the heat action manager by writing its public fields and calling its steps, then reads
 * the fields back. ApplyStateChange commits what was prepared before it: the next state, the
 * pending condition flags and, in play, the next clock value. A request that needs no fighter
 * reserves at once; one that needs a fighter tells it to start and waits until Reserve is called
 * for its module. An idle frame then turns the reservation into a pause and a wish for the load
 * state. Deferred requests are tried again by the idle frames, and the resets and ForceStop have
 * to drop whatever is still under way.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "src/action/action_random_encount.h"
#include "src/file/file_random_encount.h"
#include "src/mission/mt_random.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/stage/stage_action.h"
#include "tests/support/random_encount_writer.h"
#include "src/enemy/enemy_control.h"
#include "src/hact/hact_manager.h"
#include "src/hud/press_notice.h"
#include "tests/support/hud_actions.h"
#include "src/action/action_soundsys_manager.h"
#include "src/hact/hact_table.h"
#include "src/mission/mission_stack.h"
#include "src/save_data/game_data.h"
#include "tests/src/hact/hacta_fixture.h"

namespace {
namespace hacta_manager {

using hacta_test::HActWorld;
using hacta_test::SelfEntry;
using zelk_test::HActCsvSpec;

class HActManager : public HActWorld {
protected:
    // The last speed request the manager left on the action manager's list.
    int32_t LastSpeedRequest() const {
        // -99 stands for an empty list.
        return actions->m_speedRequestCount > 0 ? actions->m_speedRequests[actions->m_speedRequestCount - 1] : -99;
    }
    // The wish for play is written again after the change, so that the next ApplyStateChange stays
    // in play whatever entering the state left in m_nextState.
    void EnterPlay() {
        manager->m_nextState = eHActPlay;
        manager->ApplyStateChange();
        manager->m_nextState = eHActPlay;
    }
};

TEST_F(HActManager, StartsNotStartedAndTheFirstChangeEntersIdle) {
    EXPECT_EQ(manager->m_state, eHActNotStarted);
    EXPECT_FALSE(IsHActActive());
    EXPECT_EQ(GetHActManager(), manager);
    manager->m_entryIndex = 5;  // the idle enter clears it
    manager->ApplyStateChange();
    EXPECT_EQ(manager->m_state, eHActIdle);
    EXPECT_EQ(manager->m_previousState, eHActNotStarted);
    EXPECT_EQ(manager->m_entryIndex, -1);
    EXPECT_FALSE(IsHActActive());
    EXPECT_FALSE(IsHActPlaying());
    for (int32_t s : {1, 2, 4, 5}) {
        // Writing the state directly skips its enter step, as the two queries alone are under test
        // here.
        manager->m_state = s;
        EXPECT_TRUE(IsHActActive()) << s;
        EXPECT_FALSE(IsHActPlaying()) << s;
    }
    manager->m_state = eHActPlay;
    EXPECT_TRUE(IsHActPlaying());
}

TEST_F(HActManager, ConditionFlagsTakeThePendingWordAtTheStateChange) {
    manager->ApplyStateChange();  // the idle enter clears both words
    // The first argument names bits to set and the second bits to clear, both in the pending word:
    // 0x6, then with 0x1 added and 0x4 removed, gives 0x3. Until the next state change the current
    // word stays at 0.
    manager->SetConditionFlags(0x6, 0);
    manager->SetConditionFlags(0x1, 0x4);
    EXPECT_EQ(manager->m_conditionFlags, 0u);
    manager->ApplyStateChange();
    EXPECT_EQ(manager->m_conditionFlags, 0x3u);
    struct Case {
        uint32_t required, excluded;
        bool want;
    };
    // The flags are 0x3 here. One required bit is enough: 0x9 passes through bit 0 although bit 3
    // is clear. One excluded bit that is set refuses even when the required bit is there, as {0x1,
    // 0x2} shows. A required mask of 0 asks for nothing.
    const Case cases[] = {{0, 0, true}, {0x1, 0, true}, {0x8, 0, false}, {0x9, 0, true},
                          {0, 0x2, false}, {0, 0x8, true}, {0x1, 0x2, false}, {0x1, 0x4, true}};
    for (const Case& c : cases) EXPECT_EQ(manager->TestConditionFlags(c.required, c.excluded), c.want) << c.required;
}

TEST_F(HActManager, TheClockAdvancesOnlyWhilePlayingAndUnpaused) {
    manager->ApplyStateChange();
    manager->m_clockNext = 5.0f;
    manager->ApplyStateChange();  // idle: the clock stands
    EXPECT_EQ(manager->m_clockCurrent, 0.0f);
    // The 5 that idle ignored is taken back before play starts, because the checks below need a
    // step from exactly 0 to 1.
    manager->m_clockNext = 0.0f;
    EnterPlay();
    manager->m_clockNext = 1.0f;
    manager->ApplyStateChange();
    EXPECT_EQ(manager->m_clockPrevious, 0.0f);
    EXPECT_EQ(manager->m_clockCurrent, 1.0f);
    EXPECT_TRUE(manager->ClockReached(1.0f));
    EXPECT_TRUE(manager->ClockReached(0.5f));
    EXPECT_FALSE(manager->ClockReached(0.0f));  // (previous, current]
    EXPECT_FALSE(manager->ClockReached(1.5f));
    // The start belongs to the range and the end does not: at clock 1, the range 1 to 2 holds and
    // 0 to 1 does not, so two adjoining ranges do not hold together.
    EXPECT_TRUE(manager->ClockInRange(1.0f, 2.0f));
    EXPECT_FALSE(manager->ClockInRange(0.0f, 1.0f));
    manager->TakePause();
    manager->m_clockNext = 2.0f;
    manager->ApplyStateChange();
    EXPECT_EQ(manager->m_active, 0);
    EXPECT_EQ(manager->m_clockCurrent, 1.0f);
    // A pause is also a speed request on the action manager's list, so one that is taken has to be
    // given back.
    manager->ReleasePause();
}

TEST_F(HActManager, AJumpKeepsTheFirstTargetAndCountsTheFrameBeforeAsCrossed) {
    manager->ApplyStateChange();
    EnterPlay();
    manager->RequestClockJump(40.0f);
    manager->RequestClockJump(80.0f);  // a jump is pending: ignored
    manager->m_clockNext = 40.0f;      // what the play data would write; the jump set it already
    manager->ApplyStateChange();
    EXPECT_EQ(manager->m_clockCurrent, 40.0f);
    // The previous clock is set just before the target instead of staying at the old value. The
    // interval then contains 40 but not the frames that were jumped over, so 39 does not count as
    // reached.
    EXPECT_FLOAT_EQ(manager->m_clockPrevious, 40.0f - 0.00033333333f);
    EXPECT_TRUE(manager->ClockReached(40.0f));
    EXPECT_FALSE(manager->ClockReached(39.0f));
    EXPECT_EQ(manager->m_flags & kHActFlagClockJump, 0u);
}

TEST_F(HActManager, AFrozenClockDoesNotReachItsFrameAgain) {
    manager->ApplyStateChange();
    EnterPlay();
    // The two steps, to 9 and then to 10, leave the interval (9, 10], which contains 9.5.
    manager->m_clockNext = 9.0f;
    manager->ApplyStateChange();
    manager->m_clockNext = 10.0f;
    manager->ApplyStateChange();
    EXPECT_TRUE(manager->ClockReached(9.5f));
    EXPECT_TRUE(manager->ClockReachedOnce(10.0f));
    // While frozen, the clock refuses m_clockNext, but the previous value must still catch up with
    // the current one. If it stayed at 9, frame 9.5 would count as crossed again in each frozen
    // frame.
    manager->m_flags |= kHActFlagClockFrozen;
    for (int32_t frame = 0; frame < 3; ++frame) {
        manager->m_clockNext = 11.0f + float(frame);
        manager->ApplyStateChange();
        EXPECT_EQ(manager->m_clockCurrent, 10.0f);
        EXPECT_FALSE(manager->ClockReached(9.5f)) << frame;  // the frame crossed before the freeze stays crossed
        EXPECT_FALSE(manager->ClockReachedOnce(10.0f)) << frame;
    }
    // At frame 0 a standing clock still answers.
    manager->m_clockCurrent = manager->m_clockPrevious = 0.0f;
    // With both values at 0 the interval (0, 0] is empty, so frame 0 needs a case of its own;
    // without it, anything due at frame 0 of a standing clock would be missed.
    EXPECT_TRUE(manager->ClockReachedOnce(0.0f));
}

TEST_F(HActManager, NameSlotsAreBoundedAndResetToTheDefaultModel) {
    for (int32_t n = 0; n < kHActNameSlots; ++n) EXPECT_STREQ(manager->GetNameSlot(n), kHActDefaultModelName);
    EXPECT_TRUE(manager->SetNameSlot("c_cm_rival0", 4));
    EXPECT_STREQ(manager->GetNameSlot(4), "c_cm_rival0");
    // A name that is too long is cut rather than refused: 60 characters become 31 and the
    // terminator.
    const std::string longName(60, 'n');
    EXPECT_TRUE(manager->SetNameSlot(longName.c_str(), 1));
    EXPECT_EQ(std::strlen(manager->GetNameSlot(1)), 31u);
    // The slots run from 0 to 4, so 5 is the first index past the end. A bad index gives a null
    // name, which callers of GetNameSlot have to expect.
    for (int32_t bad : {-1, 5, 1000}) {
        EXPECT_FALSE(manager->SetNameSlot("x", bad)) << bad;
        EXPECT_EQ(manager->GetNameSlot(bad), nullptr) << bad;
    }
    EXPECT_FALSE(manager->SetNameSlot(nullptr, 0));
    manager->ResetPlayState();
    EXPECT_STREQ(manager->GetNameSlot(4), kHActDefaultModelName);
    EXPECT_STREQ(manager->GetNameSlot(1), kHActDefaultModelName);
}

TEST_F(HActManager, PlayedBitsAreBoundedByTheTable) {
    HActCsvSpec spec;
    for (int32_t i = 0; i < 40; ++i) spec.entries.push_back(SelfEntry(("h" + std::to_string(i)).c_str(), 4, 0));
    Table(spec);
    // At 32 bits a word, 40 entries take two words. Entry 35 is word 1, bit 35 - 32 = 3.
    EXPECT_EQ(manager->m_playedWords, 2u);
    manager->m_playedBits[1] |= 1u << 3;  // entry 35
    EXPECT_TRUE(IsHActPlayedBit(35));
    EXPECT_FALSE(IsHActPlayedBit(34));
    // 64 is the first bit past the two words. The index has to be checked before it picks a word,
    // or -1 and the large values would read outside the array.
    for (int32_t bad : {-1, 64, 1 << 20, 0x7FFFFFFF}) EXPECT_FALSE(IsHActPlayedBit(bad)) << bad;
    manager->ResetPlayState();
    EXPECT_FALSE(IsHActPlayedBit(35));
}

TEST_F(HActManager, ResetPlayStateGivesThePauseBackBeforeClearingItsBit) {
    // Taking the pause leaves a speed request of 0 on the action manager's list.
    manager->TakePause();
    EXPECT_EQ(LastSpeedRequest(), 0);
    manager->m_flags |= kHActFlagTexturePackReleased | kHActFlagEnabled;
    // The reset clears all flags, the pause bit included. If it did so without releasing the pause
    // first, the speed request of 0 would stay behind with nothing left to say that it is owed.
    manager->ResetPlayState();
    EXPECT_EQ(manager->m_flags, 0u);
    EXPECT_FALSE(manager->IsPaused());
    EXPECT_EQ(LastSpeedRequest(), kSpeedPop);  // the pause request was taken off again
    EXPECT_EQ(manager->m_clockPrevious, kHActClockStart);
}

TEST_F(HActManager, ResetsSetTheirSearchableKinds) {
    // Every bit is set but the paused one, since no pause was taken that could be given back.
    manager->m_flags = 0xFFFFFFFFu & ~kHActFlagPaused;
    manager->Reinitialize();
    EXPECT_EQ(manager->m_flags, kHActFlagEnabled);
    manager->ResetForChase();  // no escape or pursuit mission
    EXPECT_EQ(manager->m_flags, kHActFlagEnabled);
    PursuitMissionStandIn = 1;
    manager->ResetForChase();
    EXPECT_EQ(manager->m_flags, kHActFlagEnabled | kHActFlagKind3);
    PursuitMissionStandIn = 0;
    // The battle reset replaces the flags instead of adding to them: the enabled bit and kind 3
    // are gone afterwards, and StartEncounterOpener is what enables requests again.
    manager->ResetForBattle();
    EXPECT_EQ(manager->m_flags, kHActFlagKind0 | kHActFlagKind1 | kHActFlagKind2);
    EXPECT_FALSE(manager->CanAcceptRequest());  // nothing starts before requests are enabled
    CScenarioState::SetFlag(3, 4, true);
    // An entry here names a scenario flag by its two numbers, and while that flag is set the
    // battle reset leaves kind 1 out. The table is static, so the entry is put back below, or it
    // would carry over into other tests.
    CActionHActManager::s_kind1BlockFlags[1] = {3, 4};
    manager->ResetForBattle();
    EXPECT_EQ(manager->m_flags, kHActFlagKind0 | kHActFlagKind2);
    CActionHActManager::s_kind1BlockFlags[1] = {-1, -1};
    CScenarioState::SetFlag(3, 4, false);
    manager->StartEncounterOpener();
    EXPECT_NE(manager->m_flags & kHActFlagEnabled, 0u);
}

TEST_F(HActManager, ChainAndEndFlagNamesAreBoundedAndTheChainIsSetOnce) {
    const std::string longName(400, 'c');
    manager->SetChainName(longName.c_str());
    EXPECT_EQ(std::strlen(manager->m_chainName), 255u);
    manager->SetChainName("second");  // bit 20 set: kept
    EXPECT_EQ(manager->m_chainName[0], 'c');
    // Unlike the chain name, the end flag name has no bit that protects it: a later call replaces
    // it, even with a shorter name.
    manager->SetEndFlagName(longName.c_str());
    EXPECT_EQ(std::strlen(manager->m_endFlagName), 255u);
    manager->SetEndFlagName("FLAG_END");
    EXPECT_STREQ(manager->m_endFlagName, "FLAG_END");
}

TEST_F(HActManager, EnemiesHoldTheirTimersWhileAHeatActionIsReservedOrAwaited) {
    manager->ApplyStateChange();
    EXPECT_FALSE(IsEnemyHeatActiveOrReserved());
    // The flags are assigned, not added to, so each bit is shown to be enough alone. The setup
    // state further down is enough with no bit set.
    for (uint32_t bit : {kHActFlagReserved, kHActFlagStartAwaited}) {
        manager->m_flags = bit;
        EXPECT_TRUE(IsEnemyHeatActiveOrReserved()) << bit;
    }
    manager->m_flags = 0;
    manager->m_state = eHActSetup;
    EXPECT_TRUE(IsEnemyHeatActiveOrReserved());
}

TEST_F(HActManager, TheFinishCounterOfTheProtagonistBeingPlayedStopsAt50) {
    manager->RaiseFinishCounter();  // no save data: nothing
    auto data = std::make_unique<CSaveData>();
    CSaveData* saved = g_pSaveData;
    // The global points at a local object from here on, so the old pointer has to be back before
    // the test returns.
    g_pSaveData = data.get();
    const int32_t savedProtagonist = ProtagonistStandIn;
    ProtagonistStandIn = 3;
    // Ten raises more than the limit, to show that the count stays at 50.
    for (int32_t i = 0; i < 60; ++i) manager->RaiseFinishCounter();
    EXPECT_EQ(data->GetHeatFinishes(), 50);
    ProtagonistStandIn = 2;
    EXPECT_EQ(data->GetHeatFinishes(), 0) << "each protagonist keeps its own count";
    ProtagonistStandIn = savedProtagonist;
    g_pSaveData = saved;
}

// ---- Requests

class HActRequests : public HActManager {
protected:
    // The tests name these entries by index, so their order matters: 0 is of a searchable kind, 1
    // takes a fighter, 2 can never be filled, and 3 needs no fighter. The last argument of
    // SelfEntry is the archive id under which the resources are asked for a slot.
    void SetUp() override {
        HActManager::SetUp();
        HActCsvSpec spec;
        spec.entries.push_back(SelfEntry("h_press", 0, 10, 100));
        spec.entries.push_back(SelfEntry("ENC_1286", 4, 0, 1286));
        zelk_test::HActCsvEntry never = SelfEntry("h_never", 5, 0, 200);
        never.actors[0].selector = 9;  // no such selector: never playable
        spec.entries.push_back(never);
        zelk_test::HActCsvEntry free = SelfEntry("h_free", 6, 0, 300);
        free.actors[0].selector = 3;  // a slot without a fighter
        spec.entries.push_back(free);
        Table(spec);
        manager->ApplyStateChange();  // idle
        manager->m_flags |= kHActFlagEnabled;
    }
};

TEST_F(HActRequests, RefusesSearchableKindsBusyStatesAndUnknownNames) {
    const float at[4] = {1, 2, 3, 0};
    EXPECT_EQ(manager->RequestByName("h_press", at, 0), 0);  // kind 0: searchable, not by name
    EXPECT_EQ(manager->RequestByName("h_unknown", at, 0), 0);
    // The table has four entries, 0 to 3, so both 99 and -1 are outside it.
    EXPECT_EQ(manager->RequestByIndex(99, at, 0), 0);
    EXPECT_EQ(manager->RequestByIndex(-1, at, 0), 0);
    // h_free could be filled at any time, so a refusal here comes from the busy bit. The bit is
    // cleared after each turn to test the next one alone.
    for (uint32_t busy : {kHActFlagRetrying, kHActFlagStartAwaited, kHActFlagReserved}) {
        manager->m_flags |= busy;
        EXPECT_EQ(manager->RequestByName("h_free", at, 0), 0) << busy;
        EXPECT_EQ(manager->RequestByNameDeferred("h_free", at, 0), 0) << busy;
        manager->m_flags &= ~busy;
    }
    manager->m_flags &= ~kHActFlagEnabled;
    EXPECT_EQ(manager->RequestByName("h_free", at, 0), 0);
    manager->m_flags |= kHActFlagEnabled;
    manager->m_state = eHActPlay;  // a heat action plays
    EXPECT_EQ(manager->RequestByName("h_free", at, 0), 0);
    EXPECT_EQ(manager->RequestByNameDeferred("h_free", at, 0), 0);
}

TEST_F(HActRequests, WithoutFightersARequestReservesAndTheNextIdleFrameLoads) {
    const float at[4] = {1, 2, 3, 0};
    // No fighter has to confirm this entry, so the request goes straight to the reserved bit
    // without the awaited one, keeps position and heading for later, and asks for archive 300.
    ASSERT_EQ(manager->RequestByName("h_free", at, 0x4000), 1);
    EXPECT_NE(manager->m_flags & kHActFlagReserved, 0u);
    EXPECT_EQ(manager->m_entryIndex, 3);
    EXPECT_NE(manager->m_actorSlots[0].requirement, nullptr);
    // A slot filled without a fighter has a requirement and fighter slot -1. The requirement is
    // thus what tells it from an empty slot, where both are unset.
    EXPECT_EQ(manager->m_actorSlots[0].fighterSlot, -1);
    EXPECT_EQ(manager->m_requestPosition[2], 3.0f);
    EXPECT_EQ(manager->m_requestHeading, 0x4000);
    EXPECT_NE(manager->GetResources()->FindSlot(300), nullptr);
    EXPECT_TRUE(manager->IsActiveOrReserved());
    Frame();  // idle update: the pause is taken and the load state asked for
    EXPECT_TRUE(manager->IsPaused());
    EXPECT_EQ(manager->m_nextState, eHActLoad);
    // A request that no fighter and no free slot can fill leaves the manager clear.
    manager->m_flags &= ~kHActFlagReserved;
    // The reserved bit had to go first, since it would refuse this request before a slot was
    // tried. The manager still holds the values of h_free, so a failed match has to clear the
    // entry and the slots.
    EXPECT_EQ(manager->RequestByName("h_never", at, 0), 0);
    EXPECT_EQ(manager->m_entryIndex, -1);
    EXPECT_EQ(manager->m_actorSlots[0].requirement, nullptr);
    manager->ReleasePause();
}

TEST_F(HActRequests, AFighterIsToldToStartAndItsReservationIsAwaited) {
    Fighter* f = Spawn(2, 0, 0, 0);
    const float at[4] = {};
    // The request does not reserve yet. It makes fighter 2 the leader, puts the entry into its
    // setup and asks it for the heat action state; the awaited bit covers the time until the
    // reservation comes.
    ASSERT_EQ(manager->RequestByName("ENC_1286", at, 0), 1);
    EXPECT_NE(manager->m_flags & kHActFlagStartAwaited, 0u);
    EXPECT_EQ(f->GetRequestedState(), kStateHeatAction);
    EXPECT_EQ(manager->GetLeader(), 2);
    EXPECT_EQ(Module(f)->GetSetup()->entry, 1);  // forced, whatever its priority
    Frame();  // the fighter lives: still awaited
    EXPECT_NE(manager->m_flags & kHActFlagStartAwaited, 0u);
    // Takes the place of the fighter's start state. Reserve swaps the awaited bit for the reserved
    // one and leaves the manager with entry 1 and fighter 2 in its first slot.
    manager->Reserve(Module(f));
    EXPECT_EQ(manager->m_flags & kHActFlagStartAwaited, 0u);
    EXPECT_NE(manager->m_flags & kHActFlagReserved, 0u);
    EXPECT_EQ(manager->m_entryIndex, 1);
    EXPECT_EQ(manager->m_actorSlots[0].fighterSlot, 2);
    Frame();
    EXPECT_EQ(manager->m_nextState, eHActLoad);
    manager->ReleasePause();
}

TEST_F(HActRequests, AnAwaitedStartIsDroppedWhenItsFighterGoes) {
    Fighter* f = Spawn(2, 0, 0, 0);
    const float at[4] = {};
    ASSERT_EQ(manager->RequestByName("ENC_1286", at, 0), 1);
    (void)f;
    fighters->fighters[2] = nullptr;  // the fighter leaves before its start state reserved
    fighters->aliveMask &= ~SlotBit(2);
    // The idle frame checks that the awaited fighter still lives. Without that check the awaited
    // bit would stay set and block all later requests.
    Frame();
    EXPECT_EQ(manager->m_flags & kHActFlagStartAwaited, 0u);
    EXPECT_TRUE(manager->CanAcceptRequest());
    fighters->fighters[2] = f;  // handed back so the fighter manager deletes it
    fighters->aliveMask |= SlotBit(2);
}

TEST_F(HActRequests, ARefusedFighterStartAwaitsNothing) {
    Fighter* f = Spawn(2, 0, 0, 0);
    f->protectFlags |= 1u << 21;  // the fighter's blocking bit
    const float at[4] = {};
    ASSERT_NE(IsMissionFlagBit31(), 0) << "a battle: an accepted start would hold the stage's texture pack";
    // The entry fits this fighter, but its blocking bit makes it refuse the start. The failed
    // request may leave neither the awaited bit, which would block later requests, nor the texture
    // pack bit.
    EXPECT_EQ(manager->RequestByName("ENC_1286", at, 0), 0);
    EXPECT_EQ(manager->m_flags & kHActFlagStartAwaited, 0u);
    EXPECT_EQ(manager->m_flags & kHActFlagTexturePackReleased, 0u) << "the pack is not held for a refused start";
    EXPECT_TRUE(manager->CanAcceptRequest());
}

TEST_F(HActRequests, ADeferredRequestIsTriedAtMost182Times) {
    Fighter* f = Spawn(2, 0, 0, 0);
    const float at[4] = {};
    // 1 means that the request is stored, not that it can be filled. Each idle frame then makes
    // one try: tries 1 to 181 fail and keep the entry, without telling the fighters.
    ASSERT_EQ(manager->RequestByNameDeferred("h_never", at, 0), 1);
    EXPECT_TRUE(manager->IsRequestDeferred());
    EXPECT_FALSE(manager->CanAcceptRequest());  // blocks every other request meanwhile
    for (int32_t frame = 1; frame <= 181; ++frame) {
        Frame();
        ASSERT_NE(manager->m_deferredEntry, nullptr) << frame;
    }
    EXPECT_EQ(f->hactNotifies, 0);
    Frame();  // the 182nd failure drops it and tells the fighters
    EXPECT_EQ(manager->m_deferredEntry, nullptr);
    EXPECT_EQ(f->hactNotifies, 1);
    EXPECT_EQ(manager->m_retryCount, 0);
}

TEST_F(HActRequests, ADeferredRequestThatFitsStartsOnTheNextIdleFrame) {
    const float at[4] = {4, 5, 6, 0};
    // Position and heading are kept from this call and used when the idle frame gets the entry to
    // fit. The result is the same reservation as from a direct request, and the stored entry is
    // cleared so that it is not tried again.
    ASSERT_EQ(manager->RequestByNameDeferred("h_free", at, 0x100), 1);
    Frame();
    EXPECT_NE(manager->m_flags & kHActFlagReserved, 0u);
    EXPECT_EQ(manager->m_entryIndex, 3);
    EXPECT_EQ(manager->m_requestPosition[1], 5.0f);
    EXPECT_EQ(manager->m_requestHeading, 0x100);
    EXPECT_EQ(manager->m_deferredEntry, nullptr);
}

// A mission's or minigame's reset drops a request that was still waiting for its fighters: the new scene's
// first request (the battle's encounter opener, a minigame's own heat action) is taken, and the old one never
// plays there.
TEST_F(HActRequests, AResetDropsAWaitingRequest) {
    // The resets are held as member function pointers so that all three go through the same steps.
    struct Case {
        const char* reset;
        void (CActionHActManager::*run)();
    };
    const float at[4] = {1, 2, 3, 0};
    for (const Case& c : {Case{"battle", &CActionHActManager::ResetForBattle},
                          Case{"reinitialize", &CActionHActManager::Reinitialize},
                          Case{"chase", &CActionHActManager::ResetForChase}}) {
        manager->m_flags |= kHActFlagEnabled;
        ASSERT_EQ(manager->RequestByNameDeferred("h_never", at, 0), 1) << c.reset;
        Frame();  // tried once and kept
        ASSERT_NE(manager->m_retryCount, 0) << c.reset;
        (manager->*c.run)();
        // A request that survived the reset would get its chance in this frame and show up in the
        // checks below.
        Frame();
        manager->m_flags |= kHActFlagEnabled;  // the new scene enables requests
        EXPECT_EQ(manager->m_deferredEntry, nullptr) << c.reset;
        EXPECT_EQ(manager->m_retryCount, 0) << c.reset;
        EXPECT_TRUE(manager->CanAcceptRequest()) << c.reset;
        // The position may be null.
        ASSERT_EQ(manager->RequestByName("h_free", nullptr, 0), 1) << c.reset;
        EXPECT_EQ(manager->m_entryIndex, 3) << c.reset;
        // Drops the reservation just made, so that the next turn starts from an idle manager that
        // can accept a request.
        manager->ForceStop();
        manager->ApplyStateChange();  // idle again
    }
}

TEST_F(HActRequests, EqualPrioritiesKeepTheFirstLeader) {
    Fighter* a = Spawn(1, 0, 0, 0);
    Fighter* b = Spawn(2, 0, 0, 0);
    Fighter* c = Spawn(3, 0, 0, 0);
    Module(a)->GetSetup()->entry = 0;  // priority 10
    Module(b)->GetSetup()->entry = 0;  // priority 10
    Module(c)->GetSetup()->entry = 1;  // priority 0
    // The claim compares the priorities of the pending entries. Fighter 1 takes the empty lead
    // with 10; an equal 10 and a lower 0 do not displace it. With fighter 3 leading at 0, the 10
    // of fighter 2 wins.
    EXPECT_EQ(manager->ClaimLeader(a), 1);
    EXPECT_EQ(manager->ClaimLeader(b), 0);
    EXPECT_EQ(manager->ClaimLeader(c), 0);
    EXPECT_EQ(manager->GetLeader(), 1);
    manager->m_leader = 3;
    EXPECT_EQ(manager->ClaimLeader(b), 1);  // strictly higher
    EXPECT_EQ(manager->GetLeader(), 2);
    // Two presses of one frame through the fighters: the second is refused and the first stays.
    manager->m_leader = -1;
    EXPECT_EQ(a->RequestHActStart(), 1);
    EXPECT_EQ(b->RequestHActStart(), 0);
    EXPECT_EQ(manager->GetLeader(), 1);
    EXPECT_GE(b->hactCancels, 1);  // told to cancel when a took the lead
}

TEST_F(HActRequests, TheIdleFramePreloadsPendingArchivesAndStartsKind2ByItself) {
    HActCsvSpec spec;
    spec.entries.push_back(SelfEntry("h_press", 0, 10, 100));
    spec.entries.push_back(SelfEntry("h_auto", 2, 20, 101));
    // This table replaces the one from SetUp, so entry 1 is now h_auto, with priority 20 against
    // the 10 of h_press.
    Table(spec);
    manager->m_flags |= kHActFlagKind0;
    Fighter* p = Spawn(0, 0, 0, 0, 4, kRolePlayer);
    // Kind 0 is the searchable kind here, so h_press becomes pending although h_auto has the
    // higher priority. Once kind 2 is added below, h_auto replaces it, 20 over 10.
    Frame();
    EXPECT_EQ(Module(p)->GetSetup()->entry, 0);  // pressed kinds wait for the button
    EXPECT_NE(manager->GetResources()->FindSlot(100), nullptr);  // but their archive is on its way
    EXPECT_EQ(manager->m_flags & kHActFlagStartAwaited, 0u);
    manager->m_flags |= kHActFlagKind2;
    Frame();
    EXPECT_EQ(Module(p)->GetSetup()->entry, 1);
    EXPECT_NE(manager->m_flags & kHActFlagStartAwaited, 0u);  // kind 2 started without a press
    EXPECT_EQ(p->GetRequestedState(), kStateHeatAction);
    // A reservation made while the start is awaited is not taken until the reservation clears bit 29.
    manager->m_flags |= kHActFlagReserved;
    Frame();
    EXPECT_EQ(manager->m_nextState, eHActIdle);
    EXPECT_FALSE(manager->IsPaused());
    // Clears the awaited bit and leaves the reserved one, which is the combination the idle update
    // needs before it takes the pause and asks for the load state.
    manager->Reserve(Module(p));
    Frame();
    EXPECT_EQ(manager->m_nextState, eHActLoad);
    EXPECT_TRUE(manager->IsPaused());
    manager->ReleasePause();
}

TEST_F(HActRequests, TheEncounterOpenerRequestsByTypeAndStage) {
    // A street table of one area whose groups are all of kind 2, on the city stage.
    auto* stage = new CActionStage(7, 10, 2, kActionNoParent);
    stage->m_stageId = 0;
    CScenarioManager scenario;
    CScenarioManager* savedScenario = g_pScenarioManager;
    g_pScenarioManager = &scenario;
    CMtRandom random;
    // A fixed seed makes the draws repeatable.
    random.Seed(3);
    CMtRandom* savedRandom = g_pMtRandom;
    g_pMtRandom = &random;
    // The globals point at locals of this test. Restoring them in a destructor also covers a
    // failed ASSERT, which returns early.
    struct Restore {
        CScenarioManager* scenario;
        CMtRandom* random;
        ~Restore() {
            CScenarioState::SetFlag(0, 0, false);
            g_pScenarioManager = scenario;
            g_pMtRandom = random;
        }
    } restore{savedScenario, savedRandom};
    zelk_test::RandomEncountSpec s;
    s.stages = {{0, 0, 0, 1, 1, 4}};
    s.areas = {{0, {0, 0, 1, 0, 0}, 1, {11, 12, 13, 14, 15}}};
    s.sizes = {{1, 1, 2, 0, 0}};  // one ordinary member
    zelk_test::EncounterEntrySpec leader;
    leader.group = "Thug";
    leader.kindKey = 2;
    s.lists = {zelk_test::EncounterListSpec{{leader}, {}}};
    s.weights = {{2, {1, 0, 0, 0, 0}, 1}};
    const std::string bytes = zelk_test::write_random_encount(s);
    CFileRandomEncount file{"random_encount.bin", 2, kFileLoadAlloc, 0};
    ASSERT_TRUE(file.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size())));
    scenario.ready_files[kRandomEncountScenarioFile] = &file;
    CScenarioState::SetFlag(0, 0, true);
    // The talk system hands over one encounter point; speaking to its group engages it.
    auto* enc = new CActionRandomEncount(kRandomEncountActionId, 0, 0, kActionNoParent);
    EncounterPoint point;
    std::memset(&point, 0, sizeof point);
    point.talkEntryId = 0x0C000000u;
    point.candidateCount = 1;
    point.candidates[0] = 1000;
    enc->SetupEncounterPoints(1, &point);
    ASSERT_NE(enc->OnEncounterTalk(1000), nullptr);
    ASSERT_NE(enc->GetEngagedSlot(), nullptr);
    // The opener picks its entry by this kind and the stage: kind 2 on stage 0 leads to ENC_1286.
    EXPECT_EQ(enc->GetEngagedSlot()->kind, 2);
    Fighter* f = Spawn(0, 0, 0, 0, 4, kRolePlayer);
    // Cleared to show that the opener sets the bit itself; without it the request would be
    // refused.
    manager->m_flags &= ~kHActFlagEnabled;
    manager->StartEncounterOpener();
    EXPECT_NE(manager->m_flags & kHActFlagStartAwaited, 0u);
    EXPECT_EQ(Module(f)->GetSetup()->entry, 1);  // "ENC_1286"
    EXPECT_NE(manager->GetResources()->FindSlot(1286), nullptr);
    // Empties the archive slots, so that slot 1286 found after ResetForBattle can come from
    // nothing but the reset's own preload.
    manager->ForceStop();
    EXPECT_EQ(manager->GetResources()->GetSlotCount(), 0);
    manager->ResetForBattle();
    EXPECT_NE(manager->GetResources()->FindSlot(1286), nullptr);  // the opener's archive is preloaded
    // The file is a local object, so the scenario manager may not keep its address.
    scenario.ready_files[kRandomEncountScenarioFile] = nullptr;
}

TEST_F(HActRequests, ForceStopInPlayLeavesTheManagerIdleAtTheNextFrame) {
    // Occupies an archive slot, so that ForceStop has something to free.
    manager->GetResources()->RequestArchive(5);
    manager->m_nextState = eHActPlay;
    manager->ApplyStateChange();
    manager->TakePause();
    // The stop takes two steps. The pause and the archives are given up at once and the state
    // becomes finish, but idle is only asked for and is entered at the next state change.
    manager->ForceStop();
    EXPECT_EQ(manager->m_state, eHActFinish);
    EXPECT_EQ(manager->m_nextState, eHActIdle);
    EXPECT_FALSE(manager->IsPaused());
    EXPECT_EQ(manager->GetResources()->GetSlotCount(), 0);
    manager->ApplyStateChange();
    EXPECT_EQ(manager->m_state, eHActIdle);
    EXPECT_FALSE(IsHActActive());
}

TEST_F(HActManager, TheNoticeSwitchPostsItsPressNoticeOnlyWhenItChanges) {
    zelk_test::TestPressNotice press;
    struct Step {
        int32_t on;
        int32_t kind;  // -1: nothing posted
    };
    // The switch starts off, so the first step posts notice 17 and switching off posts 18.
    // Repeating a state posts nothing.
    const Step steps[] = {{1, 17}, {1, -1}, {0, 18}, {0, -1}};
    for (const Step& s : steps) {
        const size_t before = press.Requests().size();
        manager->SetNoticeShown(s.on);
        if (s.kind < 0) {
            EXPECT_EQ(press.Requests().size(), before) << s.on;
            continue;
        }
        ASSERT_EQ(press.Requests().size(), before + 1) << s.on;
        EXPECT_EQ(press.Requests().back().kind, s.kind);
        EXPECT_EQ(press.Requests().back().button, 1);
    }
}

TEST_F(HActManager, DestroyingTheManagerLetsTheSoundSystemGoOfTheHeatActionsSounds) {
    auto* sound = new CActionSoundSysManager(kSoundSysManagerActionId, 20, 2, kActionNoParent);
    sound->m_sheets[0] = 0x12345678u;
    sound->m_sheetCount = 1;
    // Neither ForceStop nor a reset runs before this, so the destruction itself has to release the
    // sound sheets.
    actions->DestroyAction(manager);
    // The manager is gone, so the fixture's pointer must not be used again.
    manager = nullptr;
    EXPECT_EQ(sound->m_sheetCount, 0);
}

}  // namespace hacta_manager
}  // namespace
