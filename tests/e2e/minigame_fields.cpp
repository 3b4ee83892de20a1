/*
 * Gathers the observable state of the minigames as named 64-bit integers, handing each one to the
 * caller's put callback. A few general values are reported on every call. The rest are grouped by
 * the object they are read from, and a group is skipped while that object does not exist, so the
 * set of names varies between calls. The function only reads globals, looked-up actions and save
 * data and keeps nothing itself, and it ends by passing the same callback to the helpers of the
 * larger games.
 */
#include "tests/e2e/minigame_fields.h"

#include "src/action/action_manager.h"
#include "src/action/action_encount_preload.h"
#include "src/minigame/04Darts/darts_game.h"
#include "src/minigame/04Darts/darts_manager.h"
#include "src/minigame/04Darts/darts_menu.h"
#include "src/minigame/04Darts/mini04_darts.h"
#include "src/minigame/07Bowling/bowling_manager.h"
#include "src/minigame/07Bowling/bowling_throw_control.h"
#include "src/minigame/07Bowling/mini07_bowling.h"
#include "src/minigame/08Tintiro/mini08_tintiro.h"
#include "src/minigame/18BattingCenter/batting_game.h"
#include "src/minigame/18BattingCenter/batting_globals.h"
#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/08Tintiro/tintiro_records.h"
#include "src/minigame/12Poker/poker_game.h"
#include "src/minigame/13BlackJack/blackjack_manager.h"
#include "src/minigame/minigame_base.h"
#include "src/minigame/minigame_bet.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/darts_records.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"

namespace e2e {

// A field that was not put reads as -1 through Snapshot::Get unless the caller passes another
// default, so a test that must tell absent from -1 has to choose its own default.
void PutMinigameFields(const std::function<void(const char*, int64_t)>& put) {
    CActionMinigame* game = FindRunningMinigame();
    // With no minigame running this is -1, the same number Get gives by default for a missing
    // field.
    put("minigame.action", game != nullptr ? game->GetId() : -1);
    put("random15", g_Random15State);
    // 0 covers both no game and a game that is not ready yet; minigame.action tells the two apart.
    put("minigame.ready", game != nullptr && game->IsReady() ? 1 : 0);
    put("scene.preload", GetActionById(kEncountPreloadActionId) != nullptr ? 1 : 0);
    // The stake window: its flags and the stake it shows.
    if (const auto* stake = dynamic_cast<const CActionMinigameBet*>(GetActionById(kMinigameBetActionId))) {
        // dynamic_cast gives null for a null action as well as for one of another type, so one
        // test covers both cases.
        put("stake.flags", stake->m_betFlags);
        put("stake.value", stake->m_value);
    }
    // Whether the talk data can start a game's talk, and what holds it back.
    if (const CCCC* talk = GetCCCC()) {
        put("ccc.canTalk", talk->CanStartTalk() ? 1 : 0);
        put("ccc.state", talk->state);
        put("ccc.blocks", talk->talkBlockCount);
        // Snapshots hold integers only, so the cooldown is scaled to thousandths and cut toward
        // zero: 0.25 becomes 250, while 0.0004 becomes 0 although some cooldown is left.
        put("ccc.cooldown_milli", int64_t(talk->talkCooldown * 1000.0f));
        put("ccc.queued", CScenarioState::QueuedCount());
        put("ccc.dirty", talk->talkDbDirty);
    }
    // These values come from the save data rather than from a running game, so they can be
    // followed before, during and after a visit.
    if (g_pSaveData != nullptr) {
        // The money and the stake counters of the games (the casino's chips, the dice tables' coins).
        put("money", g_pSaveData->GetCounter(0));
        put("chips", g_pSaveData->GetCounter(1));
        put("coins", g_pSaveData->GetCounter(2));
        put("tintiro.plays", TintiroPlayCount());
        put("poker.visits", g_pSaveData->ReadS32(mng_poker::kPokerVisitCountAt));
        put("darts.records", DartsRecordsState());
        put("bowling.best3", g_pSaveData->GetBowlingBest(3));
        put("bowling.games", g_pSaveData->ReadS32(game_data::kBowlingGamesAt));
        put("batting.played", int64_t(g_pSaveData->ReadS32(kBattingPlayedOffset)));
        put("batting.best0", int64_t(g_pSaveData->ReadS32(kBattingBestOffset)));
        // The records section has its own null test: darts.best can be missing while darts.records
        // above is present.
        if (const uint8_t* darts = darts_records::Section()) put("darts.best", GetDartsBest(darts));
    }
    if (auto* tintiro = dynamic_cast<CActionMini08Tintiro*>(GetActionById(kTintiroActionId)); tintiro != nullptr && tintiro->manager != nullptr)
        put("tintiro.state", tintiro->manager->state);
    // The darts visit: which sequence runs (1 the game menu, 2 a game) and its state, the player's score.
    if (auto* darts = dynamic_cast<CActionMini04Darts*>(GetActionById(kMini04DartsActionId)); darts != nullptr && darts->GetManager() != nullptr) {
        // A sequence that is null or of neither type matches no branch, and then darts.sequence is
        // absent, not 0.
        MGDarts::Sequence* sequence = darts->GetManager()->GetSequence();
        if (auto* menu = dynamic_cast<MGDarts::MenuSequence*>(sequence)) {
            put("darts.sequence", 1);
            put("darts.state", menu->m_state);
            put("darts.cursor", menu->m_cursor);
        } else if (auto* game = dynamic_cast<MGDarts::GameSequence*>(sequence)) {
            put("darts.sequence", 2);
            // The menu and the game share the name darts.state but number their states separately,
            // so a value means something only together with darts.sequence.
            put("darts.state", game->GetState());
            put("darts.game", game->m_gameType);
            put("darts.solo", game->m_solo);
            put("darts.score", game->m_scores[0]);
            put("darts.inning", game->m_inning);
            put("darts.dart", game->m_dart);
        }
    }
    // The batting booth: the game's state, the balls thrown and swung at, the points.
    if (const MGBattingGame* batting = g_Batting.game) {
        put("batting.state", batting->state);
        put("batting.thrown", batting->thrown);
        put("batting.swings", batting->swings);
        put("batting.points", batting->score.points);
        put("batting.course", g_Batting.course);
    }
    // The manager comes from a static getter, not from the action found, so the action's presence
    // is tested first.
    if (GetActionById(kBowlingActionId) != nullptr)
        if (const mng_bowling::CBowlingManager* lane = CActionMini07Bowling::GetManager()) {
            // The sequences and the throw control are tested one by one, since either may be null
            // while the manager exists; the other lane values are still reported.
            if (lane->sequences != nullptr) put("bowling.seq", lane->sequences->GetCurrent());
            put("bowling.frame", lane->frameCounter);
            put("bowling.practice", lane->practicePending);
            if (lane->throwControl != nullptr) put("bowling.throwState", lane->throwControl->state);
            put("bowling.framesPerGame", lane->framesPerGame);
        }
    // The helpers are called whether or not their game is running, so each must check for its own
    // objects, as PutBilliardsFields does.
    PutFishingFields(put);
    if (const mng_blackjack::CBJManager* table = mng_blackjack::g_pBJManager) put("blackjack.state", table->state);
    if (const mng_poker::CPKGame* poker = mng_poker::g_pPokerGame) put("poker.state", poker->state);
    PutGolfFields(put);
    PutKaraokeFields(put);
    PutBilliardsFields(put);
    PutCraneFields(put);
}

}  // namespace e2e
