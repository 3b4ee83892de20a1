// The arena's run-time state: one module of plain globals (arena mode, tournament kind, the three
// opponents, what each is worth and how strong it is, the tag partner, the weapon of a weapon tournament,
// the cliff camera), the accessors of the protagonist's arena record that the arena screens need, the
// script command that starts a match, the choice of the next title challenger and the cliff falls.
// Nothing here is saved; every value lives for the whole process.
#pragma once

#include <cstdint>

#include "src/mission/arena_globals.h"

constexpr int32_t kArenaRounds = 3;
constexpr int32_t kArenaFighters = 50;   // singles fighters 0-49
constexpr int32_t kArenaTagPairs = 20;   // tag pairs 0-19
constexpr int32_t kArenaRecordKinds = 13;
constexpr uint32_t kArenaWeaponNameBytes = 16;

// 1 while arena mode is on.
inline int32_t ArenaModeActive = 0;
// The tournament kind is the arena globals' word (one word for every reader, mission included).
inline int32_t& ArenaTournamentKind = g_ArenaGlobals.arenaKind;
inline uint8_t ArenaOpponents[kArenaRounds] = {0, 1, 2};
inline uint8_t ArenaTagPartner = 45;
inline int32_t ArenaRoundPrizeClass[kArenaRounds] = {6, 6, 6};
inline uint16_t ArenaPartnerCarriedHp = 0xFFFF;
// Five parameter arrays: entries 0-2 the opponents of rounds 0-2, entry 3 the player's tag partner.
inline uint8_t ArenaOpponentParams[5][4] = {{30, 30, 30, 70}, {30, 30, 30, 30}, {30, 30, 30, 30}, {30, 30, 30, 30}, {1, 1, 1, 30}};
// With entry 3 of array 1 the three stat thresholds of a trained fighter (fighter training writes them).
inline uint8_t ArenaTrainedThresholds[2] = {70, 70};
// Fighter-kind index [side][round]: side 0 the opponent (or first pair member), side 1 the second member.
inline uint8_t ArenaOpponentKinds[2][kArenaRounds] = {};
inline int32_t ArenaOpponentMotionSets[2][kArenaRounds] = {};
inline char ArenaWeaponName[kArenaWeaponNameBytes] = {};
// The opponents' HP of rounds 0-2 in the fighter-training kinds (fighter training sets them).
inline uint16_t ArenaOpponentHp[kArenaRounds] = {};
inline int32_t ArenaCliffCameraId = 0;

// ---- queries
inline bool IsArenaKind4Or5() { return ArenaModeActive != 0 && (ArenaTournamentKind == 4 || ArenaTournamentKind == 5); }
inline bool IsArenaKind13To28() { return ArenaModeActive != 0 && ArenaTournamentKind >= 13 && ArenaTournamentKind <= 28; }
inline bool IsArenaKind13To27() { return ArenaModeActive != 0 && ArenaTournamentKind >= 13 && ArenaTournamentKind <= 27; }
// The active mission is the arena match (type 403) and the kind is 10; arena mode is not asked.
bool IsArenaCliffMatch();
bool IsArenaKindOpen(int32_t category);
bool IsArenaTagPairOpen(int32_t pair);
bool IsArenaTagPairSeen(int32_t pair);
bool GetArenaAllKindsWon();
// Parameter k (0-4) of entry 0-3; 0 outside.
uint8_t GetArenaOpponentParam(int32_t k, int32_t entry);

// ---- setters (a round of 3 or more is ignored)
inline void SetArenaTournamentKind(int32_t kind) { ArenaTournamentKind = kind; }
void SetArenaOpponents(const uint8_t ids[kArenaRounds]);
inline void SetArenaTagPartner(int32_t id) { ArenaTagPartner = uint8_t(id); }
void SetArenaRoundPrizeClass(int32_t round, int32_t prizeClass);
void SetArenaOpponentParam(int32_t k, int32_t round, int32_t value);
inline void SetArenaOpponentParam1(int32_t round, int32_t value) { SetArenaOpponentParam(0, round, value); }
inline void SetArenaOpponentParam2(int32_t round, int32_t value) { SetArenaOpponentParam(1, round, value); }
inline void SetArenaOpponentParam3(int32_t round, int32_t value) { SetArenaOpponentParam(2, round, value); }
inline void SetArenaOpponentParam4(int32_t round, int32_t value) { SetArenaOpponentParam(3, round, value); }
inline void SetArenaOpponentParam5(int32_t round, int32_t value) { SetArenaOpponentParam(4, round, value); }
inline void SetArenaPartnerCarriedHp(int32_t hp) { ArenaPartnerCarriedHp = uint16_t(hp); }
// Copies the name, cut to the buffer (never past it); null clears it.
void SetArenaWeaponName(const char* name);
// The fighter kind whose localised display text equals the UTF-8 name; -1 when none.
int32_t FindArenaFighterKindByName(const char* name);
void SetArenaOpponentKind(int32_t fighterRow, const char* name, int32_t round, int32_t side);
void SetArenaOpponentMotionSet(const char* name, int32_t round, int32_t side);
void SetArenaTitleEntryRight(int32_t value);
void SetArenaAllKindsWon();
void FlagArenaFighterSeen(int32_t fighter);
void FlagArenaTagPairSeen(int32_t pair);

// ---- actions
// The message-script command that starts an arena match.
void StartArenaMatch();
// The per-kind hooks of a match set-up (heat floor, cliff); only while named flag 307 is set.
void RunArenaKindHooks();
// Picks the next title challenger into the record.
void ChooseNextTitleChallenger();
// Every frame of a cliff match (the fighter manager's update): a fighter that went over the edge is taken
// by the cliff camera (the player's side, or the last one standing) or eliminated; one that fell out of
// sight is held at the bottom, hidden.
void UpdateArenaCliffFalls();

// The class table of the title challenge (the five special fighters at class 2).
int32_t GetTitleChallengerClass(int32_t fighter);
