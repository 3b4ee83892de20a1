/*
 * Turns queued show and hide bits into animations on two layouts and writes names, amounts and
 * help texts on them. CreateLayouts and then BindObjects, repeated until both bound flags are set,
 * fill the slots array; a layout that cannot be read leaves its slots null, so later code tests
 * for null. The request methods only set bits, which Update consumes once a frame in a fixed
 * order. DrawTexts prints on objects whose animation has come far enough. The action menu keeps
 * its state between these steps in menuMode, menuSelection and message.
 */
#include "src/minigame/12Poker/poker_screen.h"

#include <cmath>
#include <cstdio>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/12Poker/poker_players.h"
#include "src/minigame/12Poker/poker_table.h"
#include "src/msg/game_language.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"

using mng_poker::CPlayerBase;
using mng_poker::PokerBetState;

namespace {

// Binding lets go of the run-while-paused flag (the table's animations stop with the game's pause) and of the
// hold the hidden set-up puts on every object: a held object's time stands still, so nothing it plays would
// ever move on or hand over to the animation that follows.
constexpr uint32_t kBindCleared = kCseRunPaused | kCseHeld;
constexpr uint32_t kFlagActed = 0x40;
constexpr uint32_t kFlagNoMenu = 0x80;
constexpr uint16_t kOrderMenu = 0xd000;
constexpr uint16_t kOrderFront = 0xe000;
constexpr uint16_t kOrderHelp = 0xf000;
constexpr int32_t kLanguageGrouped = 3;
// An amount kind that is neither money nor carries a unit word in the western style.
constexpr int32_t kAmountChips = 7;

// The menu buttons of layout A by help message 1-5 (check, call, raise, bet, fold).
constexpr int32_t kButtonCheck = 3, kButtonCall = 7, kButtonRaise = 4, kButtonBet = 6, kButtonFold = 5;
// Indexed by message, where 0 means that no choice is marked; the -1 there is never a valid
// object, so callers test for 1 to 5 first.
constexpr int32_t kButtonOfMessage[6] = {-1, kButtonCheck, kButtonCall, kButtonRaise, kButtonBet, kButtonFold};
constexpr const char* kHelpTexts[7] = {
    "", "チップを出さず次の人に回します", "前の人と同額のチップを出します", "前の人より多いチップを出します",
    "決まった額のチップを出します", "賭けを止めこの勝負を降ります", "このラウンドを終了します"};
// Indexed by the winning hand's rank, like kRankNodes: this table picks a whole object for seat 0,
// the other one a node inside the label of seats 1 to 3.
constexpr int32_t kRankObjects[10] = {1, 10, 2, 7, 4, 6, 3, 8, 5, 9};
constexpr uint32_t kRankNodes[10] = {0xb0001, 0xb0901, 0xb0101, 0xb0601, 0xb0301,
                                     0xb0501, 0xb0201, 0xb0701, 0xb0401, 0xb0801};
// In the order of shownNode in ShowActionLabel: bet, check, call, raise, little blind, other
// blind.
constexpr uint32_t kActionNodes[6] = {0xa0301, 0xa0201, 0xa0101, 0xa0401, 0xa0501, 0xa0601};
constexpr uint32_t kSeatLabelNodes[4] = {0xf0000, 0xf0300, 0xf0200, 0xf0100};
// Entry 0 is a filler, since seat 0 shows its rank through an object of its own and needs no label
// position.
constexpr uint32_t kWinnerLabelNodes[4] = {0, 0xf0200, 0xf0100, 0xf0000};
// The upper half is the number of the panel's object: 0x13 is 19 for seat 0, down to 0x10, which
// is 16, for seat 3. BindLayoutA picks the panels as A(19 - s), so the two must change together.
constexpr uint32_t kPanelNodeBase[4] = {0x130000, 0x120000, 0x110000, 0x100000};
constexpr uint32_t kStreetNodes[4] = {0x80006, 0x80007, 0x80008, 0x80009};
// The instances the screen makes of its own (the rest belong to the layouts).
constexpr int32_t kMadeSlots[] = {42, 43, 45, 46, 47, 49, 50, 51, 53, 54, 55, 57, 58, 59, 61, 62, 63, 65, 66};

// A missing object reads as -1, which matches none of the animation numbers compared here, so such
// tests also serve as null checks.
int32_t AnimId(const CSEObj* o) { return o != nullptr ? o->m_animId : -1; }
void Play(CSEObj* o, int32_t anim) {
    if (o == nullptr) return;
    o->SetHidden(0);
    o->SetAnim(anim, 0);
}
// Plays the appearing animation 0; the object then stands at animation 1, where its texts are written.
void PlayIn(CSEObj* o) {
    Play(o, 0);
    if (o != nullptr) o->SetNextAnim(1, 0);
}
// Passing the same number twice keeps an object that is already in that animation from starting it
// again. SelectMenu passes -2 as the exception, to play it regardless.
void PlayUnless(CSEObj* o, int32_t anim, int32_t unlessAt) {
    if (o != nullptr && o->m_animId != unlessAt) o->SetAnim(anim, 0);
}
void HoldHidden(CSEObj* o, int32_t anim) {
    if (o == nullptr) return;
    o->SetAnim(anim, 0);
    o->Stop();
    o->SetHidden(1);
}
void Order(CSEObj* o, uint16_t order) {
    if (o != nullptr) o->m_priority = order;
}
// The screen position of a node of an object at its current time; false when the object or node is missing.
bool NodePosition(CSEObj* o, uint32_t node, float out[2]) {
    if (o == nullptr) return false;
    // NAN marks the result as unwritten. Evaluate is what fills in the attached position, so if
    // the first value is still NAN afterwards, the node was not found.
    out[0] = out[1] = NAN;
    o->AttachNodePosition(node, out, 1);
    o->Evaluate();
    return !std::isnan(out[0]);
}
// The caller owns the new object. Its slot must be listed in kMadeSlots, because Release deletes
// just those.
CSEObj* Instance(CCSEObjAll* layout, int32_t index) {
    if (layout == nullptr || index >= layout->GetObjCount()) return nullptr;
    CSEObj* o = new CSEObj(layout->GetSlot(), index, 0);
    o->m_flags &= ~kCseHeld;  // made hidden; it plays once shown
    return o;
}
bool Ready(CCSEObjAll* layout, int32_t show) {
    if (layout == nullptr) return false;
    return layout->IsBuilt() || layout->Setup(show) == 1;
}
// A layout that was never created counts as unreadable too, so binding gives up on it instead of
// waiting for ever.
bool Unreadable(CCSEObjAll* layout) { return layout == nullptr || layout->HasFailed(); }

void PrintAmount(CSEObj* o, uint32_t node, uint32_t amount, bool grouped) {
    // Hidden objects get no text, so callers need not check whether the object is up before
    // printing on it.
    if (o == nullptr || o->IsHidden() || g_pFont == nullptr) return;
    o->SetupFontFromNode(node, 0);
    if (!grouped) {
        g_pFont->Printf("%d", int32_t(amount));
        return;
    }
    // Grouped digits alone: the chip amounts are of a kind the western style gives no unit, as the panels
    // and the pot show none.
    char text[32];
    FormatLargeNumberWestern(text, sizeof text, int32_t(amount), kAmountChips, false);
    g_pFont->Printf("%s", text);
}

}  // namespace

PokerScreen::PokerScreen() = default;
PokerScreen::~PokerScreen() { Release(); }

int32_t PokerScreen::CreateLayouts() {
    if (layoutA == nullptr) layoutA = new CCSEObjAll("pjs_mg_poker", 0);
    if (layoutB == nullptr) layoutB = new CCSEObjAll("pjs_mg_poker02", 0);
    return layoutA->GetSlot() >= 0 && layoutB->GetSlot() >= 0 ? 1 : 0;
}

int32_t PokerScreen::RankObject(int32_t rank) { return rank >= 0 && rank < 10 ? kRankObjects[rank] : 19; }

// ---- binding

void PokerScreen::BindObjects() {
    // May be called again and again: each layout is bound once, on the first call that finds it
    // built. An unreadable layout also sets the flag, so waiting for both flags comes to an end.
    if (boundB == 0) {
        if (Ready(layoutB, 0)) {
            BindLayoutB();
            boundB = 1;
        } else if (Unreadable(layoutB)) {
            boundB = 1;
        }
    }
    if (boundA == 0) {
        if (Ready(layoutA, 0)) {
            BindLayoutA();
            boundA = 1;
        } else if (Unreadable(layoutA)) {
            boundA = 1;
        }
    }
}

void PokerScreen::BindLayoutB() {
    for (int32_t i = 0; i <= 18; ++i) {
        CSEObj* o = layoutB->GetObj(i);
        slots[i] = o;
        if (o == nullptr) continue;
        o->SetHidden(1);
        o->m_flags &= ~kBindCleared;
    }
    // Slots 41 to 43 are the winner labels of seats 1 to 3. The first is the layout's own object
    // 11 under a second slot number, so it must stay out of kMadeSlots.
    slots[41] = slots[11];
    slots[42] = Instance(layoutB, 11);
    slots[43] = Instance(layoutB, 11);
}

void PokerScreen::BindLayoutA() {
    for (int32_t i = 0; i <= 21; ++i) {
        CSEObj* o = layoutA->GetObj(i);
        slots[kPokerSlotLayoutA + i] = o;
        if (o == nullptr) continue;
        o->SetHidden(1);
        o->m_flags &= ~kBindCleared;
    }
    // One object of the layout for seat or street 0, further instances for the others.
    const struct {
        int32_t first, object, count;
    } kGroups[] = {{44, 10, 4}, {48, 9, 4}, {52, 12, 4}, {56, 13, 4}, {60, 14, 4}, {64, 0, 3}};
    for (const auto& g : kGroups) {
        // For {64, 0, 3}, slot 64 takes the layout's object 0 itself, while 65 and 66 get new
        // instances of it. Raising a count means adding the new slots to kMadeSlots as well.
        slots[g.first] = A(g.object);
        for (int32_t k = 1; k < g.count; ++k) slots[g.first + k] = Instance(layoutA, g.object);
    }
    for (int32_t s = 0; s < 4; ++s) slots[kPokerSlotSeatPanel + s] = A(19 - s);
    // Animation 2 is the leaving one, so objects parked there are passed over by a hide request
    // through PlayUnless until something has shown them.
    for (int32_t n = 44; n <= 66; ++n) HoldHidden(slots[n], 2);
    for (int32_t n = 64; n <= 66; ++n) Order(slots[n], kOrderFront);
    PlaceButtons();
    // ShowMenu plays object 21 only when it finds it in animation 2, so the first menu depends on
    // this starting state.
    for (int32_t n : {1, 21}) {
        if (CSEObj* o = A(n)) {
            o->SetAnim(2, 0);
            o->Stop();
        }
    }
    for (int32_t n : {kButtonCheck, kButtonCall, kButtonRaise, kButtonBet, kButtonFold})
        if (CSEObj* o = A(n)) o->Stop();
    if (CSEObj* o = A(2)) {
        Order(o, kOrderFront);
        o->SetAnim(2, 0);
        o->Stop();
    }
}

// The buttons stand at their places on object 20: check and call, raise and bet, fold.
void PokerScreen::PlaceButtons() {
    // Check and call share a place, as do raise and bet, because no menu mode shows both buttons
    // of such a pair.
    const struct {
        int32_t button;
        uint32_t node;
    } kPlaces[] = {{kButtonCheck, 256}, {kButtonCall, 256}, {kButtonRaise, 1024}, {kButtonBet, 1024}, {kButtonFold, 512}};
    for (const auto& p : kPlaces) {
        float at[2];
        if (CSEObj* b = A(p.button); b != nullptr && NodePosition(A(20), p.node, at)) b->SetPosition(at[0], at[1]);
    }
}

// ---- requests

void PokerScreen::RequestShow(uint32_t bits, int32_t second) {
    (second != 0 ? showB : showA) |= bits;
    // Unlike the show bits, which Update clears as it acts on them, shown keeps the bit until a
    // hide request or the banner timer takes it away. Bits for both layouts go into this one word.
    shown |= bits;
}

void PokerScreen::RequestHide(uint32_t bits, int32_t second) {
    (second != 0 ? hideB : hideA) |= bits;
    shown &= ~bits;
}

void PokerScreen::RequestPotShow(int32_t sizeClass) {
    // Kept outside the bit word, so of several requests before the next Update the last size class
    // counts.
    potSizeClass = sizeClass;
    RequestShow(0x400);
}

void PokerScreen::RequestMenu(int32_t selection, uint32_t bits) {
    RequestShow(bits);
    // SelectMenu needs the old selection to send its help line away, so it is saved before being
    // overwritten.
    previousSelection = menuSelection;
    menuSelection = selection;
}

void PokerScreen::PlaySeatChange(int32_t seat, int32_t leaving) {
    CSEObj* panel = Slot(kPokerSlotSeatPanel + (seat & 3));
    if (panel == nullptr) return;
    panel->SetHidden(0);
    // Both animations hand over to 1, the panel's standing one. DrawTexts accepts 6 and 7 too, so
    // name and amounts stay on the panel while it moves.
    panel->SetAnim(leaving != 0 ? 7 : 6, 0);
    panel->m_speed = leaving != 0 ? 0.1f : 0.8f;
    panel->SetNextAnim(1, 0);
}

void PokerScreen::HideActedLabels() {
    if (table == nullptr) return;
    for (int32_t s = 0; s < 4; ++s)
        if (CPlayerBase* p = table->PlayerAt(s); p != nullptr && (p->flags & kFlagActed) != 0)
            if (CSEObj* o = slots[kPokerSlotActionLabel + s]) o->SetHidden(1);
}

void PokerScreen::HideFoldLabels() {
    for (int32_t n = kPokerSlotFoldLabel; n < kPokerSlotFoldLabel + 4; ++n) PlayUnless(slots[n], 2, 2);
}

void PokerScreen::ShowStreetIndicator() {
    CSEObj* o = A(8);
    if (o == nullptr) return;
    // Node i stands for round i + 1: in round 3 only the third node shows, and a round outside 1
    // to 4 hides all four.
    for (int32_t i = 0; i < 4; ++i) o->SetNodeHidden(kStreetNodes[i], uint32_t(i + 1) == PokerBetState::round ? 0 : 1);
}

void PokerScreen::HideAllVisible() {
    rememberedCount = 0;
    for (CSEObj* o : slots) {
        // An object held by two slots, such as 11 and 41, is hidden at its first slot and skipped
        // at the second, so it is remembered once. Pair each call with ShowRemembered, as the list
        // starts afresh every time.
        if (o == nullptr || o->IsHidden()) continue;
        o->SetHidden(1);
        remembered[rememberedCount++] = o;
    }
}

void PokerScreen::ShowRemembered() {
    for (int32_t i = 0; i < rememberedCount; ++i) remembered[i]->SetHidden(0);
    rememberedCount = 0;
}

int32_t PokerScreen::FrameCountReached() {
    // frameCounter keeps its value after the limit, so later calls go on returning 1 until
    // ShowWinnerLabels sets it back to 0.
    if (frameCounter < kPokerWinnerFrames) return 0;
    counting = 0;
    return 1;
}

// ---- the frame

bool PokerScreen::Run(uint32_t& requests, uint32_t bit) {
    if ((requests & bit) == 0) return false;
    requests &= ~bit;
    return true;
}

// There is a single timer: starting it for one banner replaces the bits and the count of the
// banner before.
void PokerScreen::StartTimer(uint32_t bits) {
    timer.limit = kPokerBannerFrames;
    timer.count = 0;
    timer.bits = bits;
    timer.running = 1;
}

void PokerScreen::Update() {
    if (layoutB != nullptr) layoutB->Setup(1);
    if (boundB != 0 && Run(showB, 0x1)) ShowWinnerLabels();
    if (boundA != 0) {
        if (Run(showA, 0x800))
            for (int32_t s = 0; s < 4; ++s) {
                // Seat panels come first because the turn indicator further down reads its
                // position from one of them.
                Order(slots[kPokerSlotSeatPanel + s], kOrderFront);
                PlayIn(slots[kPokerSlotSeatPanel + s]);
            }
        // The menu waits for the human's turn.
        if ((showA & 0x1) != 0 && table != nullptr && table->turnSeat == 0) {
            const CPlayerBase* human = table->PlayerAt(0);
            if (human != nullptr && (human->flags & kFlagNoMenu) == 0 && Run(showA, 0x1)) ShowMenu();
        }
        if (Run(showA, 0x40)) {
            CSEObj* indicator = A(1);
            Order(indicator, kOrderMenu);
            float at[2];
            // The mask keeps the index within the four panels whatever turnSeat holds.
            const int32_t seat = table != nullptr ? table->turnSeat & 3 : 0;
            if (indicator != nullptr && NodePosition(slots[kPokerSlotSeatPanel + seat], kPanelNodeBase[seat] | 2, at))
                indicator->SetNodeOffset(0x10001, at[0], at[1]);
            Play(indicator, 0);
        }
        // Comes after ShowMenu, which sets menuMode; SelectMenu returns at once while no menu is
        // open. A menu and its first selection can thus be requested together.
        if (Run(showA, 0x2)) SelectMenu();
        if (Run(showA, 0x10)) ShowActionLabel();
        if (Run(showA, 0x80)) {
            Play(B(13), 1);
            StartTimer(0x80);
        }
        if (Run(showA, 0x100)) {
            // The last street's banner takes the place of a street banner still up.
            if ((shown & 0x80) != 0 || AnimId(B(13)) == 1 || AnimId(B(13)) == 2) {
                // The timer is about to be taken over for 0x100 and will no longer send the street
                // banner away, so that is done by hand here.
                shown &= ~uint32_t(0x80);
                if (AnimId(B(13)) == 1 || AnimId(B(13)) == 2) B(13)->SetAnim(3, 0);
            }
            Play(B(14), 1);
            StartTimer(0x100);
        }
        if (Run(showA, 0x200)) {
            Order(A(8), kOrderFront);
            Play(A(8), 0);
        }
        if (Run(showA, 0x400)) {
            const int32_t base = potSizeClass == 1 ? kPokerSlotPotMiddle : potSizeClass == 2 ? kPokerSlotPotLarge : kPokerSlotPotSmall;
            // A round outside 1 to 4 falls back to the first street. With size class 2 in round 3
            // the object played is slots[kPokerSlotPotLarge + 2].
            const int32_t street = PokerBetState::round >= 1 && PokerBetState::round <= 4 ? int32_t(PokerBetState::round) : 1;
            Play(slots[base + street - 1], 0);
        }
        if (Run(showA, 0x1000)) PlayIn(A(2));

        if (Run(hideA, 0x1)) HideMenu();
        // Must follow HideMenu, which sends all the menu's buttons to animation 2. The chosen one
        // is then put on 3 and keeps its own ending; the other way round, HideMenu would cut it
        // off.
        if (Run(showA, 0x4)) MenuChosen();
        if (Run(hideA, 0x10) && table != nullptr)
            for (int32_t s = 0; s < 4; ++s) {
                const CPlayerBase* p = table->PlayerAt(s);
                CSEObj* o = slots[kPokerSlotActionLabel + s];
                // Folded seats are left out, as their label belongs to request 0x20. Only a label
                // that is appearing or standing is sent away, so one already leaving does not
                // start over.
                if (p != nullptr && !p->HasFlags(mng_poker::kFlagFolded) && (AnimId(o) == 0 || AnimId(o) == 1)) o->SetAnim(2, 0);
            }
        if (Run(hideA, 0x20) && table != nullptr)
            for (int32_t s = 0; s < 4; ++s) {
                const CPlayerBase* p = table->PlayerAt(s);
                CSEObj* o = slots[kPokerSlotFoldLabel + s];
                if (p != nullptr && p->HasFlags(mng_poker::kFlagFolded) && (AnimId(o) == 0 || AnimId(o) == 1)) o->SetAnim(2, 0);
            }
        if (Run(hideA, 0x80) && (AnimId(B(13)) == 1 || AnimId(B(13)) == 2)) B(13)->SetAnim(3, 0);
        if (Run(hideA, 0x100) && (AnimId(B(14)) == 1 || AnimId(B(14)) == 2)) B(14)->SetAnim(3, 0);
        if (Run(hideA, 0x200) && A(8) != nullptr) A(8)->SetAnim(2, 0);
        if (Run(hideA, 0x400))
            for (int32_t n = kPokerSlotPotLarge; n < kPokerSlotHelpLine; ++n) PlayUnless(slots[n], 2, 2);
        if (Run(hideA, 0x1000) && A(2) != nullptr) A(2)->SetAnim(2, 0);
    }
    if (counting != 0) ++frameCounter;
    // The frame that starts the timer already counts. With a limit of 3, a banner started in frame
    // 1 has its hide bit set at the end of frame 3, and the hide is carried out in frame 4.
    if (timer.running != 0 && ++timer.count >= timer.limit) {
        hideA |= timer.bits;
        shown &= ~timer.bits;
        timer.running = 0;
    }
}

void PokerScreen::ShowWinnerLabels() {
    if (table != nullptr)
        for (int32_t s = 0; s < 4; ++s) {
            const CPlayerBase* p = table->PlayerAt(s);
            if (p == nullptr || p->result != 1) continue;
            const int32_t rank = p->judgement.rank;
            if (s == 0) {
                // Seat 0 gets a separate object for each rank, with no placing and no nodes to
                // switch.
                if (CSEObj* o = B(RankObject(rank))) o->Restart(0);
                continue;
            }
            CSEObj* label = slots[40 + s];
            if (label == nullptr) continue;
            float at[2];
            if (NodePosition(B(15), kWinnerLabelNodes[s], at)) label->SetPosition(at[0], at[1]);
            // The other seats share one design holding all ten rank texts, so nine are switched
            // off; a rank outside 0 to 9 would hide them all.
            for (int32_t r = 0; r < 10; ++r) label->SetNodeHidden(kRankNodes[r], r == rank ? 0 : 1);
            Play(label, 0);
        }
    // Restarts the count that FrameCountReached checks, even when no seat has won.
    frameCounter = 0;
    counting = 1;
}

void PokerScreen::ShowActionLabel() {
    if (table == nullptr) return;
    for (int32_t s = 0; s < 4; ++s) {
        const CPlayerBase* p = table->PlayerAt(s);
        if (p == nullptr) continue;
        // Seats are searched in order and only the first with the acted flag gets a label. A seat
        // marked round over before it ends the search with nothing shown.
        if (p->action == mng_poker::kActionRoundOver) return;
        if ((p->flags & kFlagActed) == 0) continue;
        float at[2];
        const bool placed = NodePosition(A(15), kSeatLabelNodes[s], at);
        CSEObj* label = slots[kPokerSlotActionLabel + s];
        if (p->action == mng_poker::FALLD) {
            CSEObj* fold = slots[kPokerSlotFoldLabel + s];
            if (fold != nullptr && placed) fold->SetPosition(at[0], at[1]);
            Play(fold, 0);
            // Blanks the seat's action label, so an earlier bet or call does not show beside the
            // fold label.
            if (label != nullptr)
                for (uint32_t node : kActionNodes) label->SetNodeHidden(node, 1);
            return;
        }
        if (label == nullptr) return;
        if (placed) label->SetPosition(at[0], at[1]);
        // Stays -1 for an action without a text of its own, which hides all six nodes.
        int32_t shownNode = -1;
        switch (p->action) {
            case mng_poker::kActionBet: shownNode = 0; break;
            case mng_poker::kActionCheck: shownNode = 1; break;
            case mng_poker::kActionCall: shownNode = 2; break;
            case mng_poker::kActionRaise: shownNode = 3; break;
            case mng_poker::kActionBlind: shownNode = p->HasFlags(mng_poker::kFlagLittleBlind) ? 4 : 5; break;
            default: break;
        }
        for (int32_t i = 0; i < 6; ++i) label->SetNodeHidden(kActionNodes[i], i == shownNode ? 0 : 1);
        Play(label, 0);
        return;
    }
}

// ---- the action menu

bool PokerScreen::HumanMayEndHand() const {
    const CPlayerBase* human = table != nullptr ? table->PlayerAt(0) : nullptr;
    // Only the big blind's option makes a check close the round; elsewhere a seat that has matched the bet
    // ends its round before it is asked.
    return human != nullptr && human->HasFlags(mng_poker::kFlagOption);
}

const char* PokerScreen::MessageText(int32_t index) const {
    // Text 6 exists only as a wording of check; message itself stays 1, so the button lookup is
    // not affected.
    if (index == 1 && HumanMayEndHand()) index = 6;
    if (index < 1 || index > 6) return "";
    const char* bound = PokerActionHelpTexts[index];
    return BoundOrBuiltIn(bound, kHelpTexts[index]);
}

void PokerScreen::ShowMenu() {
    // Expects a table and a player in seat 0; Update has checked both before calling.
    const CPlayerBase* human = table->PlayerAt(0);
    if (CSEObj* o = A(11)) {
        Order(o, kOrderMenu);
        for (uint32_t node : {0xb0101u, 0xb0201u, 0xb0001u}) o->SetNodeHidden(node, 1);
    }
    if (AnimId(A(21)) == 2) Play(A(21), 0);
    PlaceButtons();  // their places may have moved with object 20 since the last menu
    int32_t buttons[3] = {-1, -1, kButtonFold};
    // Sets menuMode, which the other menu code relies on: 0 is check and raise with nothing to
    // call, 1 is call and raise, 2 is check and bet while no bet is open. Fold is in all three.
    if (PokerBetState::IsBetOpen()) {
        if (human->toCall == 0) {
            buttons[0] = kButtonCheck;
            buttons[1] = kButtonRaise;
            menuMode = 0;
        } else {
            buttons[0] = kButtonCall;
            buttons[1] = kButtonRaise;
            if (A(11) != nullptr) A(11)->SetNodeHidden(0xb0101, 1);
            menuMode = 1;
        }
    } else {
        buttons[0] = kButtonCheck;
        buttons[1] = kButtonBet;
        menuMode = 2;
    }
    for (int32_t b : buttons) Play(A(b), 0);
    if (CSEObj* o = A(11)) {
        o->SetNodeHidden(513, 1);
        Play(o, 0);
    }
}

void PokerScreen::HideMenu() {
    if (menuMode < 0) return;
    // Indexed by menuMode, so the pairs must match the buttons ShowMenu plays for each mode.
    const int32_t pairs[3][2] = {{kButtonCheck, kButtonRaise}, {kButtonCall, kButtonRaise}, {kButtonCheck, kButtonBet}};
    for (int32_t b : pairs[menuMode]) PlayUnless(A(b), 2, 2);
    PlayUnless(A(kButtonFold), 2, 2);
    PlayUnless(A(21), 2, 2);
    // Also stops SelectMenu from acting and DrawTexts from printing amounts on the buttons.
    menuMode = -1;
}

void PokerScreen::SelectMenu() {
    if (menuMode < 0) return;
    // message still names the previous choice here; its button goes back to the standing animation
    // before the new one is marked.
    if (message >= 1 && message <= 5) {
        if (CSEObj* o = A(kButtonOfMessage[message])) o->SetAnim(1, 0);
    }
    if (previousSelection >= 0 && previousSelection <= 2) PlayUnless(slots[kPokerSlotHelpLine + previousSelection], 2, -2);
    int32_t selected = 0;
    // Selection 0 is the raising side, 1 the passive side, anything else fold. In mode 1,
    // selection 1 gives message 2, which is the call button, object 7.
    if (menuSelection == 0) message = menuMode == 2 ? 4 : 3;
    else if (menuSelection == 1) message = menuMode == 1 ? 2 : 1;
    else message = 5;
    selected = kButtonOfMessage[message];
    if (CSEObj* b = A(selected)) {
        Order(b, kOrderFront);
        b->SetAnim(4, 0);
    }
    const int32_t sel = menuSelection >= 0 && menuSelection <= 2 ? menuSelection : 2;
    CSEObj* help = slots[kPokerSlotHelpLine + sel];
    if (help == nullptr) return;
    Order(help, kOrderHelp);
    float width = 0.0f;
    if (g_pFont != nullptr) {
        // The width must be measured at the size of the help text; the font is shared, so its
        // former size is put back straight away.
        const int32_t saved = g_pFont->SetSize(28);
        width = g_pFont->GetTextWidth(MessageText(message));
        g_pFont->SetSize(saved);
    }
    // Node 2 is stretched to the text's width and node 3 is moved along by the same amount, so the
    // help line fits its text in any language.
    help->SetNodeScale(2, width, 1.0f);
    help->SetNodeOffset(3, width, 0.0f);
    float at[2];
    if (NodePosition(A(selected), sel == 0 ? 2u : 1u, at)) help->SetPosition(at[0], at[1]);
    PlayIn(help);
}

void PokerScreen::MenuChosen() {
    if (message >= 1 && message <= 5)
        if (CSEObj* b = A(kButtonOfMessage[message])) {
            b->SetAnim(3, 0);
            // Ending in animation 2 leaves the chosen button in the same state as the ones
            // HideMenu sent away.
            b->SetNextAnim(2, 0);
        }
    for (int32_t n = kPokerSlotHelpLine; n < kPokerSlotHelpLine + 3; ++n) PlayUnless(slots[n], 2, 2);
    if (A(11) != nullptr) A(11)->SetAnim(2, 0);
    // Without a message DrawTexts prints no help text, and the next SelectMenu has no old button
    // to reset.
    message = 0;
}

// ---- texts

void PokerScreen::DrawTexts() {
    // Counts every call, including those that return early below.
    ++textDraws;
    if (boundA == 0 || layoutA == nullptr || !layoutA->IsBuilt() || table == nullptr || g_pFont == nullptr) return;
    const bool grouped = GetLanguageIndex() == kLanguageGrouped;
    for (int32_t s = 0; s < 4; ++s) {
        CSEObj* panel = slots[kPokerSlotSeatPanel + s];
        const CPlayerBase* p = table->PlayerAt(s);
        const int32_t anim = AnimId(panel);
        // A panel still in its appearing animation 0 gets no texts; they start once it stands at 1
        // or plays a seat change.
        if (panel == nullptr || p == nullptr || panel->IsHidden() || (anim != 1 && anim != 6 && anim != 7)) continue;
        const uint32_t base = kPanelNodeBase[s];
        panel->SetupFontFromNode(base | 3, 0);
        // Has to come after SetupFontFromNode, which prepares the font for this node, and before
        // the name is printed; the amounts below each set the font up anew.
        g_pFont->m_colour = (p->flags & kFlagActed) != 0 ? 0xff00ffccu : 0xffffffffu;
        g_pFont->Printf("%s", p->GetName());
        PrintAmount(panel, base | 4, p->chips.stack, grouped);
        PrintAmount(panel, base | 5, p->chips.pile, grouped);
        PrintAmount(panel, base | 6, p->shownAmount, grouped);
    }
    if (const CPlayerBase* human = table->PlayerAt(0); human != nullptr && menuMode >= 0) {
        // The amounts follow menuMode: mode 0 prints the raise, mode 1 the raise and the call,
        // mode 2 the betting unit.
        if (menuMode <= 1) PrintAmount(A(kButtonRaise), 1, human->toRaise, false);
        if (menuMode == 1) PrintAmount(A(kButtonCall), 1, human->toCall, false);
        if (menuMode == 2) PrintAmount(A(kButtonBet), 1, human->unit, false);
    }
    PrintAmount(A(8), 3, PokerBetState::GetUnit(1), false);
    PrintAmount(A(8), 4, PokerBetState::GetUnit(3), false);
    // The pot is written only once object 2 has finished appearing, so not during animation 0 or
    // while it leaves.
    if (AnimId(A(2)) == 1) PrintAmount(A(2), 4, table->pot, grouped);
    CSEObj* help = Slot(kPokerSlotHelpLine + menuSelection);
    if (help != nullptr && AnimId(help) == 1 && message != 0 && !help->IsHidden()) {
        help->SetupFontFromNode(4, 0);
        g_pFont->Printf("%s", MessageText(message));
    }
}

void PokerScreen::Release() {
    // The screen's own instances go first, while the layouts they were made from still exist. The
    // remaining slots point at objects that belong to the layouts and are only set to null.
    // Clearing the bound flags lets CreateLayouts and BindObjects start again, and a second
    // Release finds nothing but null pointers.
    for (int32_t n : kMadeSlots) {
        delete slots[n];
        slots[n] = nullptr;
    }
    for (CSEObj*& o : slots) o = nullptr;
    rememberedCount = 0;
    delete layoutA;
    layoutA = nullptr;
    delete layoutB;
    layoutB = nullptr;
    boundA = boundB = 0;
}
