// The referee of the table: the event ring every change goes through, the match and hand set-up, the turn
// order, every way a hand ends, the point transfers, the dealer rotation and the end of the match.
#pragma once

#include <cstdint>

enum MjEventKind : int32_t { kMjEventCommand = 0, kMjEventSeatWord = 1, kMjEventTurnPrompt = 3 };

constexpr int32_t kMjCommandResetMatch = 0;
constexpr int32_t kMjCommandSeatPlayers = 1;
constexpr int32_t kMjCommandStartHand = 2;
constexpr int32_t kMjCommandRevealDora = 3;
constexpr int32_t kMjCommandReceiveTile = 4;
constexpr int32_t kMjCommandAdvanceTurn = 5;
constexpr int32_t kMjCommandMatchOver = 7;

// Steps within a phase.
constexpr int32_t kMjStepReset = -1, kMjStepPrepared = 1, kMjStepWaitHand = 2, kMjStepSetUp = 3, kMjStepDrawing = 4,
                  kMjStepDiscard = 6, kMjStepOver = 8;
// Phases.
constexpr int32_t kMjPhaseNone = 0, kMjPhaseIdle = 1, kMjPhasePrepare = 2, kMjPhaseHand = 3, kMjPhaseResult = 4,
                  kMjPhaseMatchOver = 5;

// Ways a hand ends (MjDeclareHandEnd).
enum MjHandEnd : int32_t {
    kMjEndSelfDraw = 0,
    kMjEndRon = 1,
    kMjEndFalseWin = 2,
    kMjEndExhaustive = 3,
    kMjEndFourKans = 4,
    kMjEndFourRiichi = 5,
    kMjEndThreeRons = 6,
    kMjEndFourWinds = 7,
    kMjEndNineTerminals = 8,
};

// Queue. Every push refuses a full ring (423 events in flight) and reports it instead of overwriting the oldest
// event; a batch of seat words goes in whole or not at all.
bool MjPushCommand(int32_t command, int32_t a, int32_t b);
bool MjPushSeatWords(const int32_t* words, int32_t n);
bool MjPushReceiveTile(int32_t seat, int32_t tile);
bool MjPushTurnPromptFront(int32_t seat, int32_t afterDraw);
int32_t MjEventsQueued();
int32_t MjPumpEvent();
void MjCommand(int32_t command, int32_t a, int32_t b);

void MjStartMatch();
void MjPrepareMatch();
void MjResetMatch(int32_t on, bool keep);
void MjSeatPlayers(int32_t random);
void MjRotateSeats(int32_t humanSeat);
void MjStartHand();
void MjAdvanceTurn();
void MjReceiveTile(int32_t seat, int32_t tile);
void MjBeginTurn(int32_t seat);
void MjDeclareHandEnd(int32_t how, int32_t seat, int32_t other);
void MjSettleSelfDraw(int32_t seat, bool fixedMangan);
void MjSettleRon(int32_t winner, int32_t discarder, int32_t tile);
void MjSettlePenalty(int32_t seat);
void MjSettleExhaustiveDraw(int32_t kind);
void MjSettleAbortiveDraw(int32_t kind, int32_t value);
void MjOpenResult(int32_t resultClass);
void MjAcknowledgeResult(int32_t seat, int32_t endRequest);
void MjTryFinishHand();
void MjFinishHand(bool dealerStays, bool replay, bool wasDraw, bool endRequested);
void MjFinalStandings(int32_t (&bonus)[4]);
void MjCountScores();
void MjSetPhase(int32_t phase);
void MjRefreshSeats();
bool MjIsRankingMatch();
// Whether the hand in play can still be ended (not idle, and a seat is drawing or must discard).
bool MjHandEndable();
