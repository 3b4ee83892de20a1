// The seat players: one record per seat (human, computer or passive) that turns every decision into a 16-bit
// seat command word and decodes the words addressed to its seat; the table never asks which kind a seat is,
// it calls the kind's operation table. Also the opponent table and the computer strategy profiles.
#pragma once

#include <cstdint>

#include "src/minigame/17Mahjong/mj_table.h"

enum MjSeatKind : int32_t { kMjSeatHuman = 0, kMjSeatCpu = 1, kMjSeatPassive = 2 };

// Player flags.
constexpr int32_t kMjPlayerIsHuman = 0x1;
constexpr int32_t kMjPlayerRevealed = 0x2;
constexpr int32_t kMjPlayerJustCalled = 0x4;
constexpr int32_t kMjPlayerDeclaredKan = 0x8;
constexpr int32_t kMjPlayerPassEmptyPrompt = 0x20;
constexpr int32_t kMjPlayerHandFlags = 0x4E;

constexpr int32_t kMjActionIdle = 14;
constexpr int32_t kMjNoSeat = 4;
constexpr int32_t kMjPointsNotShown = -1000000;
constexpr int32_t kMjCpuSwitches = 17;

// turnAction values.
enum MjTurnAction : int32_t {
    kMjTurnNone = 0,
    kMjTurnSetDeadWall = 1,
    kMjTurnDraw = 2,
    kMjTurnAfterDraw = 3,
    kMjTurnKanDraw = 4,
    kMjTurnAfterCall = 5,
    kMjTurnDiscarder = 6,
    kMjTurnClaim = 7,
    kMjTurnResult = 8,
    kMjTurnConfirmed = 9,
};

// Menu bits (bit n offers request n).
constexpr int32_t kMjMenuPass = 0x1;
constexpr int32_t kMjMenuChi = 0x2;
constexpr int32_t kMjMenuPon = 0x4;
constexpr int32_t kMjMenuKan = 0x8;
constexpr int32_t kMjMenuRiichi = 0x10;
constexpr int32_t kMjMenuRon = 0x20;
constexpr int32_t kMjMenuNineTerminals = 0x200;  // first draw: nine different terminals and honours
constexpr int32_t kMjMenuSelfDraw = 0x40040;
constexpr int32_t kMjMenuAutoOffered = 0x4000;
constexpr int32_t kMjMenuAutoOn = 0x8000;
constexpr int32_t kMjMenuResult = 0x500;
constexpr int32_t kMjMenuResultMayEnd = 0x2500;
constexpr int32_t kMjMenuConfirmed = 0x100;

// Strategy profile: a percentage per switch, the draw-wish mask and the lucky-draw percentages per level.
struct MjStrategyTable {
    uint8_t switches[kMjCpuSwitches];
    uint32_t wish;
    uint8_t firstDraw[3];
    uint8_t oneShotDraw[3];
};

struct MjOpponent {
    int32_t index;
    const char* model;
    int32_t number;
    const void* voiceSet;
    const MjStrategyTable* strategy;
    int32_t level;  // 3: take the level from rule setting 4
};
constexpr int32_t kMjOpponents = 52;
extern const MjOpponent MjOpponentTable[kMjOpponents];

// The switch slots a computer seat rolls at each deal: the aim permissions of targets 1-12, then the others.
enum MjCpuSwitch : int32_t {
    kMjSwitchDefend = 12,
    kMjSwitchRiichi = 13,
    kMjSwitchNeverCall = 14,
};

struct MjPlayer {
    int32_t kind;
    int32_t flags;
    int32_t seat;
    int32_t points;
    int32_t shownPoints;
    int32_t handCountAtTurn;
    int32_t actionState;
    int32_t tablePosition;
    int32_t nextSeat;
    int32_t menuBits;  // the offered requests the action menu and HUD read
    int32_t riichiCandidates;
    int32_t menuScratch;
    int32_t chiCount;
    int32_t chiOptions[3][2];
    int32_t closedKanOptions[3][4];
    int32_t closedKanCount;
    int32_t addedKanOptions[3][2];
    int32_t addedKanCount;
    int32_t turnAction;
    int32_t autoMode;
    int32_t callsOff;
    int32_t readyAfterDiscard;
    int32_t uiState;  // 0 own turn, 1 claim prompt, 2 nothing open
    int32_t selectMode;
    int32_t cursor, cursorOption;
    int32_t cursorTarget;
    int32_t cursorLocked;
    int32_t menuOpen;
    int32_t menuChoice;
    int32_t aimTarget, callPolicy;
    const MjOpponent* cpuProfile;
    int32_t cpuSwitches[kMjCpuSwitches];
    // The strategy switches after the twelve aim permissions.
    int32_t& defendAllowed() { return cpuSwitches[kMjSwitchDefend]; }
    int32_t& riichiAllowed() { return cpuSwitches[kMjSwitchRiichi]; }
    int32_t& neverCall() { return cpuSwitches[kMjSwitchNeverCall]; }
};

constexpr int32_t kMjUiOwnTurn = 0, kMjUiClaim = 1, kMjUiClosed = 2;

// The sixteen operations of a seat kind, in slot order.
struct MjSeatOps {
    void (*OnClaimPrompt)(MjPlayer*, int32_t offer, int32_t tile);
    void (*SendClaimAnswer)(MjPlayer*, int32_t answer, int32_t option);
    void (*AnswerClaim)(MjPlayer*, int32_t answer, int32_t option);
    void (*DeclareSelfDraw)(MjPlayer*);
    void (*DeclareNineTerminals)(MjPlayer*);
    void (*SendAcknowledge)(MjPlayer*, int32_t endRequest);
    void (*DeclareKan)(MjPlayer*, int32_t option);
    void (*SendDiscard)(MjPlayer*, int32_t handIndex);
    void (*Discard)(MjPlayer*, int32_t handIndex);
    void (*ResetForHand)(MjPlayer*);
    void (*OnTurnPrompt)(MjPlayer*, int32_t afterDraw);
    void (*OnClaimWithdrawn)(MjPlayer*);
    void (*OnResultShown)(MjPlayer*, int32_t isResultSeat);
    void (*OnResultAcknowledged)(MjPlayer*);
    int32_t (*Spare)(MjPlayer*);
    void (*DrawTiles)(MjPlayer*, int32_t count);
};
extern const MjSeatOps* const MjSeatOpsByKind[3];
const MjSeatOps& MjOps(const MjPlayer* player);

// Records: the table allocates them as owned blocks of its owner task (plain heap without one).
MjPlayer* MjAllocPlayer();
void MjFreePlayer(MjPlayer* player);
void MjDeletePlayers();
MjPlayer* MjSeatPlayer(int32_t seat);

void MjCreateHumanPlayer(MjPlayer* record, int32_t seat);
void MjCreateCpuPlayer(MjPlayer* record, int32_t seat, const MjOpponent* profile);
void MjCreatePassivePlayer(MjPlayer* record, int32_t seat);
void MjCopyPlayerState(MjPlayer* dst, const MjPlayer* src);

// Seat command words: bits 14-15 seat, 8-13 sequence, 0-7 code.
inline int32_t MjMakeSeatWord(int32_t seat, int32_t seq, int32_t code) {
    return ((seat & 3) << 14) | ((seq & 0x3F) << 8) | (code & 0xFF);
}
inline int32_t MjWordSeat(int32_t word) { return (word >> 14) & 3; }
bool MjDeadWallWord(int32_t word);
void MjDecodeSeatWord(MjPlayer* player, int32_t word);

void MjPromptClaim(MjPlayer* player, int32_t offer, int32_t tile);
bool MjConfirmRiichi(MjPlayer* player);
bool MjCanDeclareRiichi(const MjPlayer* player);
void MjSetRiichiDeclared(MjPlayer* player);
void MjCancelRiichiDeclaration(MjPlayer* player);
bool MjFindKanOptions(MjPlayer* player);
void MjHumanChoose(MjPlayer* player, int32_t choice);
void MjHumanCloseMenu(MjPlayer* player);
void MjHumanTurnAnalysis(MjPlayer* player);
void MjSendAcknowledgeOf(MjPlayer* player, int32_t endRequest);
void MjSendChiOption(MjPlayer* player, int32_t option);
void MjSendKanOption(MjPlayer* player, int32_t option);
// The computer level of a profile (level 3 reads rule setting 4).
int32_t MjCpuLevel(const MjPlayer* player);

// One group of a hand reading or of the melds.
struct MjGroup {
    int32_t fromMelds;
    int32_t indexes[4];
    int32_t tiles[4];
    int32_t size;
    int32_t attr;
};
constexpr int32_t kMjMaxGroups = 18;
void MjListGroups(int32_t seat, MjGroup* out, int32_t* count);
