// Everything a seat does with tiles during a hand: discards, the offer of a discard to the other seats and who
// gets it, chi, pon, open kan and ron, closed and added kans with the replacement draw, and the human cursor.
#pragma once

#include <cstdint>

// The pad buttons the seat reads: confirm, cancel, the action-menu button (button 4), next and previous tile.
constexpr uint32_t kMjPadConfirm = 0x2000, kMjPadCancel = 0x4000, kMjPadMenu = 0x10, kMjPadNext = 0x80000000u,
                   kMjPadPrevious = 0x40000000u;

// Claim offer bits and answers.
constexpr int32_t kMjOfferRon = 0x1, kMjOfferKan = 0x2, kMjOfferPon = 0x4, kMjOfferChi = 0x8, kMjOfferCompletes = 0x10;
enum MjAnswer : int32_t { kMjAnswerPass = 0, kMjAnswerChi = 1, kMjAnswerPon = 2, kMjAnswerKan = 3, kMjAnswerRon = 4 };

void MjDiscard(int32_t seat, int32_t handIndex);
void MjOfferClaims(int32_t discarder, int32_t tile, bool closedKan);
bool MjFindChiOptions(int32_t discarder, int32_t tile);
void MjAnswerClaim(int32_t seat, int32_t answer, int32_t option);
void MjExecuteClaim(int32_t seat, int32_t answer);
void MjCallChi(int32_t discarder, int32_t tile, int32_t option);
void MjCallPonOrKan(int32_t claimant, int32_t discarder, int32_t tile, int32_t handTiles);
void MjDeclareClosedKan(int32_t seat, int32_t option);
void MjDeclareAddedKan(int32_t seat, int32_t option);
void MjAfterKan(int32_t seat);
bool MjCheckFourKans(int32_t seat);
bool MjKanAllowed();
int32_t MjCursorToOption(int32_t seat, int32_t handIndex, bool exact);
void MjMoveCursor(int32_t seat, int32_t how, uint32_t allowed);
void MjPointerSelect(int32_t seat, uint32_t allowed);
int32_t MjSeatWindOf(int32_t seat);
void MjHumanRequest(int32_t seat, int32_t request);
void MjIppatsuBreak();
// The human seat's per-frame input while the hand is in play.
void MjHumanSeatFrame(int32_t seat);
// The kinds that would complete the seat's hand (bit per kind 0-33), read on its live lists.
uint64_t MjWinningKinds(int32_t seat);
// Whether a closed kan of the four hand indexes would change the seat's waits.
bool MjClosedKanChangesWait(int32_t seat, const int32_t (&option)[4]);
