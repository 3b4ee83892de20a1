#include "src/minigame/25Oichokabu/oichokabu_player.h"

#include "src/minigame/25Oichokabu/mini25_oichokabu.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"

namespace {

constexpr int32_t kSeatPlateObjects[4] = {1, 3, 5, 7};
constexpr uint32_t kSeatPlateNodes[4] = {0x10004, 0x30004, 0x50004, 0x70004};

OichokabuTable* Table() {
    CActionMini25Oichokabu* game = GetOichokabuAction();
    return game != nullptr ? &game->table : nullptr;
}

int32_t FirstFreeBox(const OichokabuTable& table) {
    for (int32_t box = 0; box < kOichokabuBoxes; ++box)
        if (table.Owner(box) == nullptr) return box;
    return -1;
}

}  // namespace

COichokabuPlayerBase::COichokabuPlayerBase(int32_t seatNumber) : seat(seatNumber) {
    if (seatNumber >= 0 && seatNumber < 4) {
        namePlateObject = kSeatPlateObjects[seatNumber];
        namePlateNode = kSeatPlateNodes[seatNumber];
    }
}

void COichokabuPlayerBase::StartTurn(int32_t announce) {
    box = -1;
    done = 0;
    firstValue = thirdValue = secondValue = 0;
    total = freeBoxTotal = 0;
    stake = roundResult = 0;
    settled = 0;
    drawState = 0;
    thirdFaceDown = 0;
    chosen = 0;
    if (announce != 0 && dealer == 0) PlayTurnVoice();
    handFinished = 0;
}

void COichokabuPlayerBase::UpdateBoxChoice() { betting = 1; }

void COichokabuPlayerBase::TakeDealerFirstCard() {
    done = 1;
    chosen = 1;
    OichokabuTable* table = Table();
    firstValue = table != nullptr ? OichokabuCardValue(table->DealerCard(0)) : 0;
    total += uint32_t(firstValue);
}

// minimal for now: the second and third cards of a box come with the seats' play.
void COichokabuPlayerBase::UpdateBoxDraw() {
    done = 1;
    handFinished = 1;
}

// minimal for now: the dealer's settlement timers come with the seats' play.
void COichokabuPlayerBase::BeginSettlement() {}

// minimal for now: the dealers' showdowns, their timers and voices come with the seats' play; the dealer
// settles every owned box at once by the table's rule, and a human dealer hears one result voice per box.
void COichokabuPlayerBase::UpdateShowdown() {
    CActionMini25Oichokabu* game = GetOichokabuAction();
    if (game == nullptr) {
        settled = 1;
        return;
    }
    const OichokabuTable& table = game->table;
    const int32_t d[3] = {OichokabuCardValue(table.DealerCard(0)), OichokabuCardValue(table.DealerCard(1)),
                          OichokabuCardValue(table.DealerCard(2))};
    const int32_t dealerKind = game->rules.Classify(1, d[0], d[1], d[2]);
    const int32_t dealerTotal = d[0] + d[1] + d[2];
    for (int32_t n = 0; n < 4; ++n) {
        COichokabuPlayerBase* s = game->Seat(n);
        if (s == nullptr || s == this || s->settled != 0 || table.Owner(s->box) != s) continue;
        const int32_t a = OichokabuCardValue(table.BoxCard(s->box, 0));
        const int32_t b = OichokabuCardValue(table.BoxCard(s->box, 1));
        const int32_t c = OichokabuCardValue(table.BoxCard(s->box, 2));
        const int32_t kind = game->rules.Classify(0, a, b, c);
        const OichokabuSettlement outcome = OichokabuSettle(dealerKind, dealerTotal, kind, a + b + c, s->stake);
        s->roundResult = outcome.dealerWins ? -outcome.amount : outcome.amount;
        roundResult -= s->roundResult;
        s->settled = 1;
        if (IsHuman()) game->PlayResultVoice(s->GetVoiceCue(outcome.dealerWins ? 5 : 2));
    }
    settled = 1;
}
void COichokabuPlayerBase::UpdateShowdownAfterDraw() { UpdateShowdown(); }
void COichokabuPlayerBase::UpdateDealerDraw() { done = 1; }

bool COichokabuPlayerBase::ChooseBox(int32_t wanted) {
    OichokabuTable* table = Table();
    if (table == nullptr || FirstFreeBox(*table) < 0) return false;
    int32_t chosenBox = wanted & 3;
    while (table->Owner(chosenBox) != nullptr)
        chosenBox = g_pMtRandom != nullptr ? int32_t(g_pMtRandom->Next() & 3u) : FirstFreeBox(*table);
    box = chosenBox;
    firstValue = OichokabuCardValue(table->BoxCard(chosenBox, 0));
    total += uint32_t(firstValue);
    table->SetOwner(chosenBox, this);
    return true;
}

void COichokabuPlayerBase::CancelBoxChoice() {
    firstValue = 0;
    if (OichokabuTable* table = Table(); table != nullptr && table->Owner(box) == this) table->ClearOwner(box);
    box = 0;
    total = 0;
}

// minimal for now: the dealer's second card comes with the seats' play.
void COichokabuPlayerBase::DealDealerSecondCard() { done = 1; }
// minimal for now: the free box's play comes with the seats' play.
void COichokabuPlayerBase::PlayHouseBox() { done = 1; }

void COichokabuPlayerBase::ResetLook() {
    done = 0;
    drawState = 0;
    lookCard = nullptr;
}

// minimal for now: the badge stamps come with the seats' play.
void COichokabuPlayerBase::UpdateStampTimers() {}
// minimal for now: the highlighted look card comes with the seats' play.
void COichokabuPlayerBase::DrawLookCard() {}
// minimal for now: the seats' voice sheets are acquired with the seats' voices.
bool COichokabuPlayerBase::IsVoiceSheetReady() const { return true; }

// The protagonist's own voice sheet and its cues, by the protagonist being played.
COichokabuPlayerHodan::COichokabuPlayerHodan() : COichokabuPlayerBase(0) {
    constexpr int32_t kSheets[4] = {151, 1370, 1347, 1348};
    const int32_t protagonist = GetCurrentProtagonist();
    cueSheet = kSheets[protagonist >= 0 && protagonist < 4 ? protagonist : 0];
    cueBase = uint32_t(cueSheet) << 16;
}

void COichokabuPlayerHodan::StartTurn(int32_t announce) { COichokabuPlayerBase::StartTurn(announce); }

// minimal for now: the cursor, the mouse grid and the decide button come with the human seat; it takes the
// first free box at once.
void COichokabuPlayerHodan::UpdateBoxChoice() {
    COichokabuPlayerBase::UpdateBoxChoice();
    if (OichokabuTable* table = Table(); table != nullptr && ChooseBox(FirstFreeBox(*table))) {
        done = 1;
        chosen = 1;
    }
}

COichokabuPlayerEnemyBase::COichokabuPlayerEnemyBase(int32_t seatNumber, int32_t sheet, uint32_t base)
    : COichokabuPlayerBase(seatNumber) {
    cueSheet = sheet;
    cueBase = base;
}

// minimal for now: the 60-frame wait before the turn ends comes with the CPU seats.
void COichokabuPlayerEnemyBase::UpdateBoxChoice() {
    COichokabuPlayerBase::UpdateBoxChoice();
    ChooseBoxAndBet();
    done = 1;
    chosen = 1;
}

// minimal for now: the levels' choices and stakes come with the CPU seats; the first free box, 100 points.
void COichokabuPlayerEnemyBase::ChooseBoxAndBet() {
    if (OichokabuTable* table = Table(); table != nullptr && ChooseBox(FirstFreeBox(*table))) stake = 100;
}
