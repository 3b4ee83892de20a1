// Who plays each side of a billiards match: the input device each player reads and the match flags the table
// asks about while a player aims.
#pragma once

#include <cstdint>

namespace mng_billiard {

class CBilliardInputBase;

// Scene flag: a tutorial recording drives both players.
constexpr uint8_t kBilliardSceneRecordedInput = 0x2;
// Scene flag: a human shooter is aiming.
constexpr uint8_t kBilliardSceneHumanInput = 0x8;

// The versus mode of two people at one table.
bool IsVersusMode();
// A tutorial recording is being played into the scene's recorded input.
bool IsRecordedInputActive();
// The match settings' tutorial flag: the match plays the two tutorial demonstrations.
bool IsTutorialMatch();
// The match settings' auto-watch flag (the table then turns the aim in free look as in the top view and
// draws the guide whatever the view).
bool GetAutoWatchFlag();
// The input device of player p: the recorded input for both players while a recording plays; outside
// versus the null input for a CPU-controlled player, else the player's pad; in versus player 1 reads the
// second pad only when it is connected and the second-controller flag is set, else the first pad.
CBilliardInputBase* GetPlayerInput(int32_t p);
CBilliardInputBase* GetFirstPadInput();
CBilliardInputBase* GetSecondPadInput();
// The pad number of player p: outside versus 255 for a CPU-controlled player, else p; in versus 0 for
// player 0 and for player 1 1 when the second pad is used, else 0.
uint8_t GetPlayerPadNumber(int32_t p);

// The companion who came along comments on the shots: her voice set is there and story flag 14 is set.
bool IsCompanionCommentEnabled();

// The name shown for player p: the bound "１Ｐ" and "２Ｐ" texts in versus; for a CPU-controlled player the caption of the
// name label of its CPU record; for the protagonist's side the current protagonist's name.
const char* GetPlayerName(int32_t p);

// The display name of opponent id n: empty for 0; for the club hostesses 1-10 the hostess's bound name, in the
// hall or not; for the others the name their CPU record gives (empty while the hall's CPU file is not loaded).
const char* GetOpponentName(int32_t n);

// The prize effects follow the view: outside versus play once named flag 427 is set.
bool IsBonusEffectEnabled();

// The cut-in played before a player's shot: 0 for a human player, the CPU number (1-10) of a CPU player
// that has one, kBilliardNoCutIn otherwise.
constexpr int32_t kBilliardCutInRows = 21;
constexpr int32_t kBilliardNoCutIn = 21;
// The pose cut-ins of opponents 1-10 are rows 11-20.
constexpr int32_t kBilliardPoseCutInRow = 11;
int32_t GetCutInIndex(int32_t p);
// The heat-action name of cut-in row `index`; null for a row without one and for any index outside the
// table (kBilliardNoCutIn and above play nothing).
const char* GetCutInName(int32_t index);
// Plays the heat action of cut-in row `index` at the zero position: the game mode `requestValue` is pushed
// once (scene flag bit 0 remembers it for the pop); a human shooter's row plays with the protagonist's model
// (the second pad's input in versus when the second player shoots with it). False when the row names no heat
// action or the heat-action manager refuses the request.
bool PlayCutIn(int32_t isSecondPlayer, int32_t index, uint32_t requestValue);

}  // namespace mng_billiard
