// The mahjong table: one process-wide record that every table routine reads and writes directly. Tiles are
// numbered 0-135 (kind = id / 4, copy = id % 4); hands, rivers and melds are fixed-size tile lists.
#pragma once

#include <cstdint>

namespace mng_mahjong {
class CMj2D;
class CMjSE;
}  // namespace mng_mahjong
struct MjPlayer;

using MjTileId = int32_t;

constexpr int32_t kMjTileCount = 136;
constexpr int32_t kMjListCapacity = 69;
constexpr int32_t kMjNoPreferenceSuit = 5;
constexpr int32_t kMjNoPreferenceNumber = 9;
constexpr int32_t kMjSeats = 4;
constexpr int32_t kMjScratchSeat = 4;
constexpr int32_t kMjDeadWallSize = 14;
constexpr int32_t kMjEventCapacity = 423;
constexpr int32_t kMjTableTasks = 18;
constexpr int32_t kMjYakuListCapacity = 21;
constexpr uint32_t kMjDefaultRuleWord = 0x4DEF;
// Values of MjTable::robbingKong: only the closed-kan offer limits the ron (to the hands that may rob it).
constexpr int32_t kMjRobAddedKan = 1;
constexpr int32_t kMjRobClosedKan = 2;

// Tile attribute bits.
constexpr int32_t kMjAttrSuited = 0x1;
constexpr int32_t kMjAttrTerminal = 0x2;
constexpr int32_t kMjAttrSimple = 0x4;
constexpr int32_t kMjAttrHonour = 0x8;
constexpr int32_t kMjAttrWind = 0x10;
constexpr int32_t kMjAttrDragon = 0x20;
constexpr int32_t kMjAttrCharacters = 0x40;
constexpr int32_t kMjAttrBamboo = 0x80;
constexpr int32_t kMjAttrCircles = 0x100;
constexpr int32_t kMjAttrOutside = 0x200;
constexpr int32_t kMjAttrNoOutsideGroup = 0x400;

// Rule-word bits.
constexpr uint32_t kMjRuleOpenTanyao = 0x1;
constexpr uint32_t kMjRuleUraDora = 0x2;
constexpr uint32_t kMjRuleKanDora = 0x4;
constexpr uint32_t kMjRuleKanUraDora = 0x8;
constexpr uint32_t kMjRuleRenhou = 0x10;
constexpr uint32_t kMjRuleNoFifthKan = 0x20;
constexpr uint32_t kMjRuleThreeConsecutiveTriplets = 0x200;
constexpr uint32_t kMjRuleCirclesPairs = 0x400;
constexpr uint32_t kMjRuleHanCap = 0x800;
constexpr uint32_t kMjRuleThirteenUnrelated = 0x1000;
constexpr uint32_t kMjRuleRonIgnoresFuriten = 0x2000;
constexpr uint32_t kMjRuleRedFives = 0x4000;

enum MjTilePlace : int32_t { kMjInWall = 0, kMjInHand = 1, kMjInMeld = 2, kMjDiscarded = 3, kMjInDeadWall = 4 };

struct MjTile {
    int32_t suit;
    int32_t attr;
    int32_t number;
    int32_t place;
    int32_t owner;
    int32_t doraValue;
    int32_t meldKind;  // 1 pon, 2 chi, 3 closed kan, 4 open kan
    int32_t turned;
    int32_t tsumogiri;
    int32_t reserved;
};

struct MjTileList {
    int32_t entries[kMjListCapacity];
    int32_t count;
};

struct MjSeatTiles {
    MjTileList hand;
    MjTileList discards;
    MjTileList melds;
};

struct MjSeatRound {
    int32_t riichiState;
    int32_t doubleRiichi;
    int32_t firstGoAround;
    int32_t firstDrawPending;
    int32_t furiten;
    int32_t seatWind;
};

struct MjKindCensus {
    int32_t counts[9];
    int32_t total;
    struct Group {
        int32_t number;
        int32_t open;
    };
    Group triplets[4];
    int32_t tripletCount;
    Group sequences[4];
    int32_t sequenceCount;
};

struct MjYakuEntry {
    int32_t row;
    int32_t han;
};

struct MjHandAnalysis {
    int32_t isolatedCount;
    int32_t twoSidedCount;
    int32_t edgeCount;
    int32_t pairCount;
    int32_t gapCount;
    int32_t sequenceCount;
    int32_t tripletCount;
    int32_t openTripletCount;
    int32_t chiCount;
    int32_t closedKongCount;
    int32_t openKongCount;
    int32_t readingCount;
    int32_t readings[5][14];
    int32_t currentReading;
    int32_t attrUnion;
    int32_t evalHan;
    int32_t sevenPairsShape;
    MjKindCensus census[5];
    // The scorer's yaku list and totals.
    MjYakuEntry yaku[kMjYakuListCapacity];
    int32_t yakuCount;
    int32_t totalHan;
    int32_t yakuHan;
    int32_t limitBits;
    int32_t fuShown;
};

// The mahjong rules in force: the word `options` holds the rule switches (kMjRule* bits).
struct MjRuleSettings {
    uint32_t options;
};

// One queued table event: kind 0 command, 1 seat command word, 3 turn prompt; then three arguments.
struct MjEvent {
    int32_t kind;
    int32_t args[3];
};

struct MjSeatInfo {
    int32_t finalRank;
    int32_t character;
    int32_t hasModel;
};

struct MjTable {
    uint8_t activeSeat;
    uint8_t rinshanPending;
    uint8_t drawPending;
    uint8_t askStopMatch;
    int32_t wallLeft;
    int32_t afterKanDraw;
    int32_t minHan;
    MjTile tiles[kMjTileCount];
    MjSeatTiles seatTiles[5];
    MjTileList scratchHand;
    MjSeatRound seatRound[5];
    MjSeatRound seatRoundSaved;
    MjHandAnalysis analysis;
    void* tileModels;
    int32_t ticketServing, ticketNext;
    void* tasks[kMjTableTasks];
    int32_t preparing;
    mng_mahjong::CMjSE* soundPlayer;
    mng_mahjong::CMj2D* hud;
    uint8_t isHumanSeat[4];
    uint8_t tableReady;
    uint8_t falseWin;
    void* ownerTask;
    int32_t phase;
    int32_t step;
    // The saved rule selection: the four setting option bytes and the four after them.
    uint8_t ruleOptions[8];
    int32_t humanSeat;
    int32_t seatOrder[4];
    int32_t roundIndex;
    int32_t counterSticks;
    int32_t turnSeat;
    int32_t nextDrawSeat;
    int32_t claimPending;
    int32_t lastTile;
    int32_t discarderSeat;
    int32_t deadWall[kMjDeadWallSize];
    int32_t doraShown;
    int32_t kanCount;
    int32_t resultSeat;
    int32_t endRequested;
    int32_t resultAckPending;
    int32_t bonusApplied;
    int32_t knockedOut;  // the match ended with the player standing and an opponent below zero
    int32_t claimOffer[4];
    int32_t claimAnswer[4];
    int32_t claimOption[4];
    int32_t dealerSeat;
    int32_t firstDealerSeat;
    MjSeatInfo seatInfo[4];
    int32_t inputEvents;
    int32_t savedPoints[4][2];
    int16_t roundNumber;
    int32_t carriedSticks, carriedCounters;
    int32_t handsPlayed;
    int32_t winShown, winningTile, resultKind, winnerSeat, resultClass, limitOrAbort, dealerReady;
    int32_t pointDelta[4];
    int32_t abortive;
    uint8_t finishGuard, nineKindsAsked;
    int32_t handOutcome[4];
    int32_t maxHands;
    int32_t riichiSticks, riichiSticksShown;
    int32_t robbingKong;  // a kan is being robbed: kMjRobAddedKan or kMjRobClosedKan (the claim logic sets it)
    MjEvent eventQueue[kMjEventCapacity];
    int32_t eventRead, eventWrite;
    // The bits that make up the current prompts on screen (HUD, manual and result screens).
    uint32_t promptFlags;
    // The live rules.
    MjRuleSettings rules;
    // The table seat controllers (one per seat).
    MjPlayer* players[4];
    // Tasks alive in the mahjong task tree.
    int32_t liveTasks;
    // Seat command words: the sequence number last accepted and the one the seats encode with.
    int32_t seqAccepted, seqIssued;
    // The blink task of the tile a human claim prompt offers.
    void* claimPromptTask;
    // A penalty arose in this hand's exhaustive draw.
    int32_t drawPenalty;
    // The hand was won as seven pairs.
    int32_t winSevenPairs;
    // The winner's hand held fewer than three concealed tiles.
    int32_t fewConcealed;
    // The fu of the last win (shown with its han on the result).
    int32_t winFu;
    // The hand result screen on show (a task payload), null none.
    void* resultScreen;
};

// Holds its program-start state (the default rules, no active seat, 99 hands, one han minimum, the initial tile
// records) before any visit: the game's first table runs on those without anyone resetting the record.
extern MjTable g_MjTable;
// Operations the table refused (a full list or event ring, an entry naming no tile), each also reported.
extern int32_t g_MjRefusals;

// Puts the whole record back to its program-start state (rule word default, no seats).
void MjTableReset();

// The record of a list entry's tile (its low byte); an entry naming no tile reads as a blank record.
const MjTile& MjTileOf(int32_t entry);

inline int32_t MjKindOf(int32_t id) { return id / 4; }
inline bool MjSameKind(int32_t a, int32_t b) { return (a ^ b) < 4; }
// The first tile id of a (suit, number) kind.
int32_t MjKindToTileId(int32_t suit, int32_t number);

// Tile lists. Pushes and inserts refuse a full list (69 entries) and an entry naming no tile: they answer -1 /
// false and leave the list as it was.
int32_t MjListPush(MjTileList* list, int32_t id);
void MjListCopy(MjTileList* dst, const MjTileList* src);
void MjListClear(MjTileList* list);
int32_t MjListCountKind(const MjTileList* list, int32_t id);
void MjListRemoveAt(MjTileList* list, int32_t i);
bool MjListInsertAt(MjTileList* list, int32_t i, int32_t id);
void MjListSort(MjTileList* list);
int32_t MjListAt(const MjTileList* list, int32_t i);
int32_t MjListLast(const MjTileList* list);

void MjSeatTilesClear(MjSeatTiles* seat);
// Moves hand[i] to the river; an index not below the hand count moves nothing and answers false.
bool MjHandToDiscards(MjSeatTiles* seat, int32_t i, bool sideways);
bool MjMeldPush(MjSeatTiles* seat, int32_t id, int32_t meldKind);
bool MjMeldInsertAt(MjSeatTiles* seat, int32_t i, int32_t id);
int32_t MjMeldAt(const MjSeatTiles* seat, int32_t i);
int32_t MjDiscardAt(const MjSeatTiles* seat, int32_t i);

// The value a rule setting row takes for the option byte of that row; an option past the row's choices reads
// option 0, and a row past the table reads 0.
int32_t MjRuleSetting(const uint8_t* options, int32_t row);
// The rule-word bits that follow the settings (open all-simples, red fives) are rewritten from them.
void MjApplyRuleSettings();

// The 15-bit generator as the table uses it: one draw, (x >> 1) modulo count.
int32_t MjRandomIndex(int32_t count);

// Copies the initial 136 tile records over the live ones and applies the red fives.
void MjResetTileTable();
