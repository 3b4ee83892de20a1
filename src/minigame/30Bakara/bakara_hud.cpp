/*
 * Runs the table's 2-D panels as layout objects that change state by animation and get their
 * texts, patterns and positions from the draw calls. SetupObjects has to be called again until
 * IsLoaded, since it takes a layout's objects only once that layout has finished or failed. Show
 * and hide calls then switch animations, and the draw calls read that state back to decide whether
 * to write. The objects belong to their layouts, while the marks and seat panels are made and
 * deleted here. A missing object is a normal case: arrays of last-requested animations stand in
 * for it, so the state queries still answer.
 */
#include "src/minigame/30Bakara/bakara_hud.h"

#include <cstdio>
#include <new>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/30Bakara/bakara_customer.h"
#include "src/minigame/30Bakara/bakara_players.h"
#include "src/minigame/30Bakara/card_game/card.h"
#include "src/mission/mission_flags.h"
#include "src/msg/language_index.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"

namespace mng_bakara {

namespace {

constexpr float kHudTextPriority = 12288.0f;
// Bound of the written log: Print empties the whole log once it is full instead of dropping the
// oldest entry.
constexpr size_t kHudWrittenCap = 1024;
constexpr int32_t kHudChipsCounter = 1;
constexpr int32_t kHudAmountChips = 7;  // a bare count: separators, no unit or currency sign

// The baccarat string group's built-in texts (entries 0-9) and the lane headers: what shows while the
// string table has not bound its own.
constexpr const char* kHudTexts[10] = {"DRAW_GAME", "BANKER_WIN", "PLAYER_WIN", "dummy", "予想",
                                       "結果",      "BET",        "配当",       "合計", "dummy"};
constexpr const char* kHudLaneTexts[3] = {"TIE", "BANKER", "PLAYER"};


// Entry i of the group: the table binds entries 0-3 (the outcome keys) and 4-9 (the tally labels) as two
// runs of one group.
const char* HudText(int32_t i) {
    // Entries 4-9 sit in a second array that starts at 0 again: i = 7 reads
    // BaccaratTallyLabelTexts[3] and falls back to kHudTexts[7].
    if (i < 0 || i >= 10) return "";
    const char* bound = i < 4 ? BaccaratOutcomeKeyTexts[i] : BaccaratTallyLabelTexts[i - 4];
    return BoundOrBuiltIn(bound, kHudTexts[i]);
}

// The header of lane k (tie, banker, player).
const char* HudLaneText(int32_t k) { return BoundOrBuiltIn(BaccaratOutcomeCaptionTexts[k], kHudLaneTexts[k]); }
constexpr const char* kHudPromptText = "<Action:Button_RS_Up,Baccarat>";
// Rates by side (tie, banker, player), used only for the rate text of the result panel. The
// winnings shown there come from the player's payout, so a changed payout rule has to be matched
// here by hand.
constexpr float kHudPayoutRates[3] = {8.00f, 0.95f, 1.00f};

// Nodes of the side marks, by side (tie, banker, player).
constexpr uint32_t kHudPlayerSideMarks[3] = {0x80603, 0x80602, 0x80601};
constexpr uint32_t kHudSeatSideMarks[3] = {0xE0006, 0xE0005, 0xE0004};
// Nodes of object 14 that give a panel's place, by seat number. Seats 4 and 5 share one anchor.
constexpr uint32_t kHudSeatAnchors[kHudSeats] = {0xE0A00, 0xE0100, 0xE0200, 0xE0300, 0xE0400, 0xE0400,
                                                 0xE0900, 0xE0800, 0xE0700, 0xE0600, 0xE0500};
constexpr uint32_t kHudLaneAnchors[3] = {0x70101, 0x70102, 0x70103};
constexpr uint32_t kHudLaneHeaders[3] = {0x70004, 0x70005, 0x70006};
// Card nodes in the order dealt; the node numbers do not ascend, so the first card is 0x40005 and
// the second 0x40003.
constexpr uint32_t kHudBankerCards[3] = {0x40005, 0x40003, 0x40007};
constexpr uint32_t kHudPlayerCards[3] = {0x50005, 0x50003, 0x50007};

// Coming in counts as shown, but kHudAnimSecondIn does not: an object started in mode 1 reads as
// shown only after its queued kHudAnimShown takes over.
bool HudAnimShown(int32_t anim) { return anim == kHudAnimIn || anim == kHudAnimShown; }

void HudDelete(CSEObj*& o) {
    delete o;
    o = nullptr;
}

// Share of entries not lost, cut down to a whole percent: 2 of 3 gives 66. An empty sheet gives 0,
// which also keeps the division from a zero count.
int32_t HudWinPercent(const CRecordSheet& sheet) {
    const int32_t n = sheet.Count();
    if (n <= 0) return 0;
    int32_t wins = 0;
    for (const CRecordSheet::Entry& e : sheet.entries) wins += e.lost == 0 ? 1 : 0;
    const float ratio = float(wins) / float(n);
    return int32_t(ratio * 100.0f);
}

// A panel's three side marks: all hidden, then the one of the side (below 3) shown.
void HudMarkSide(CSEObj* obj, const uint32_t (&nodes)[3], int32_t side) {
    if (obj == nullptr) return;
    for (uint32_t n : nodes) obj->SetNodeHidden(n, 1);
    if (side >= 0 && side < 3) obj->SetNodeHidden(nodes[side], 0);
}

}  // namespace

// Only makes what is still null, so it can be called again after a failed allocation without
// replacing a layout already loading. The result tells that both exist, not that they have loaded.
int32_t CBakaraHud::Load() {
    if (layout == nullptr) layout = new (std::nothrow) CCSEObjAll(kHudLayoutName, 0);
    if (winLoseLayout == nullptr) winLoseLayout = new (std::nothrow) CCSEObjAll(kHudWinLoseLayoutName, 0);
    return layout != nullptr && winLoseLayout != nullptr ? 1 : 0;
}

void CBakaraHud::SetupObjects() {
    if (layout == nullptr || winLoseLayout == nullptr) Load();
    // The two layouts are taken independently, so one that loads late does not hold back the
    // other. The ready flag makes this a one-time step; without it a later call would overwrite
    // the marks and panels and leak them.
    if (ready[0] == 0 && layout != nullptr && (layout->Setup(0) == 1 || layout->HasFailed())) {
        // The layout's objects beyond the fifteen the table uses are never taken.
        for (int32_t i = 0; i < kHudObjects; ++i) {
            CSEObj* o = layout->IsBuilt() ? layout->GetObj(i) : nullptr;
            objects[i] = o;
            anims[i] = kHudAnimOut;
            if (o == nullptr) continue;
            o->SetAnim(kHudAnimOut, 0);
            o->SetHidden(0);
            o->Stop();
        }
        if (objects[10] != nullptr) objects[10]->SetPosition(443.33334f, 293.33334f);
        const int32_t slot = layout->GetSlot();
        for (int32_t i = 0; i < kHudMarks && layout->IsBuilt(); ++i) {
            // Marks are separate instances on the layout's slot, because one object cannot stand
            // at ten places at once. A mark is made only if the layout has its source object, and
            // a failed allocation leaves null, so later uses test the pointer.
            if (objects[12] != nullptr) tieMarks[i] = new (std::nothrow) CSEObj(slot, 12, 0);
            if (objects[11] != nullptr) playerMarks[i] = new (std::nothrow) CSEObj(slot, 11, 0);
            if (objects[13] != nullptr) bankerMarks[i] = new (std::nothrow) CSEObj(slot, 13, 0);
        }
        for (int32_t s = 0; s < kHudSeats && layout->IsBuilt(); ++s)
            if (objects[14] != nullptr) seatPanels[s] = new (std::nothrow) CSEObj(slot, 14, 1);
        ready[0] = 1;
    }
    if (ready[1] == 0 && winLoseLayout != nullptr && (winLoseLayout->Setup(0) == 1 || winLoseLayout->HasFailed())) {
        for (int32_t i = 0; i < kHudWinLoseObjects; ++i) {
            CSEObj* o = winLoseLayout->IsBuilt() ? winLoseLayout->GetObj(i) : nullptr;
            winLoseObjects[i] = o;
            winLoseAnims[i] = kHudAnimOut;
            if (o == nullptr) continue;
            o->SetAnim(kHudAnimOut, 0);
            o->SetHidden(0);
            o->Stop();
        }
        ready[1] = 1;
    }
}

// The live object is asked first, since it moves on by itself from coming in to shown; anims[i]
// still holds the animation requested last and counts only when there is no object.
int32_t CBakaraHud::Anim(int32_t i) const {
    if (i < 0 || i >= kHudObjects) return kHudAnimOut;
    return objects[i] != nullptr ? objects[i]->m_animId : anims[i];
}

bool CBakaraHud::IsShown(int32_t i) const {
    if (i < 0 || i >= kHudObjects) return false;
    const bool hidden = objects[i] != nullptr ? objects[i]->IsHidden() : hiddenFlags[i] != 0;
    return HudAnimShown(Anim(i)) && !hidden;
}

// An object the layout lacks follows the same animations, each ending at once: shown at once, hidden at once.
void CBakaraHud::ShowObject(int32_t i, int32_t mode) {
    if (i < 0 || i >= kHudObjects || (mode != 0 && mode != 1)) return;
    const int32_t anim = mode == 0 ? kHudAnimIn : kHudAnimSecondIn;
    CSEObj* o = objects[i];
    // SetAnim returning 0 is taken as accepted, and the shown state is queued to follow. With any
    // other result the entry goes straight to shown.
    if (o != nullptr && o->SetAnim(anim, 0) == 0) {
        o->SetNextAnim(kHudAnimShown, 0);
        anims[i] = anim;
        return;
    }
    anims[i] = kHudAnimShown;
}

// Mode 0 plays the out animation and records it. Mode 1 only stops the object where it is and
// leaves the recorded animation alone.
void CBakaraHud::HideObject(int32_t i, int32_t mode) {
    if (i < 0 || i >= kHudObjects) return;
    CSEObj* o = objects[i];
    if (mode == 0) {
        if (o != nullptr) o->SetAnim(kHudAnimOut, 0);
        anims[i] = kHudAnimOut;
    } else if (mode == 1 && o != nullptr) {
        o->Stop();
    }
}

// An index out of range answers true, so a caller waiting for such an object to go out is not held
// up.
bool CBakaraHud::IsObjectOut(int32_t i, int32_t mode) const {
    if (i < 0 || i >= kHudObjects) return true;
    if (mode == 0) return Anim(i) == kHudAnimOut;
    return objects[i] != nullptr && !objects[i]->HasReachedEnd();
}

bool CBakaraHud::IsObjectAnim(int32_t i, int32_t anim) const { return Anim(i) == anim; }

void CBakaraHud::ShowWinLose(int32_t i, int32_t mode) {
    // The request is logged before the range check, so winLose also holds indices that have no
    // banner.
    winLose.push_back(i);
    if (i < 0 || i >= kHudWinLoseObjects || (mode != 0 && mode != 1)) return;
    const int32_t anim = mode == 0 ? kHudAnimIn : kHudAnimSecondIn;
    CSEObj* o = winLoseObjects[i];
    // No shown state is queued here, unlike ShowObject: a banner keeps its entry animation's
    // number, and IsWinLoseState mode 1 reports when that has played out.
    winLoseAnims[i] = o != nullptr && o->SetAnim(anim, 0) == 0 ? anim : kHudAnimShown;
}

// Mode 0: gone out; mode 1: its animation has played to the end (a banner the layout lacks has at once).
bool CBakaraHud::IsWinLoseState(int32_t i, int32_t mode) const {
    if (i < 0 || i >= kHudWinLoseObjects) return true;
    const CSEObj* o = winLoseObjects[i];
    if (mode == 0) return (o != nullptr ? o->m_animId : winLoseAnims[i]) == kHudAnimOut;
    return o == nullptr || o->HasReachedEnd();
}

void CBakaraHud::ShowSeatPanel(const CCustomer* c) {
    if (c == nullptr || c->seat < 0 || c->seat >= kHudSeats) return;
    const int32_t s = c->seat;
    CSEObj* panel = seatPanels[s];
    // The place is looked up again even when the panel is already shown, so repeated calls keep it
    // on its anchor. Evaluate has to run between attaching the node and reading the position.
    if (panel != nullptr && objects[14] != nullptr) {
        float at[2] = {};
        objects[14]->AttachNodePosition(kHudSeatAnchors[s], at, 1);
        objects[14]->Evaluate();
        panel->SetPosition(at[0], at[1]);
    }
    // Without this return a call on a shown panel would restart its entry animation.
    if (HudAnimShown(seatAnims[s])) return;
    seatAnims[s] = kHudAnimIn;
    if (panel != nullptr) panel->SetAnim(kHudAnimIn, 0);
}

bool CBakaraHud::SeatPanelShown(int32_t seat) const {
    return seat >= 0 && seat < kHudSeats && HudAnimShown(seatAnims[seat]);
}

void CBakaraHud::HideSeatPanel(const CCustomer* c) {
    if (c == nullptr || c->seat < 0 || c->seat >= kHudSeats) return;
    const int32_t s = c->seat;
    if (!HudAnimShown(seatAnims[s])) return;
    seatAnims[s] = kHudAnimOut;
    if (seatPanels[s] != nullptr) seatPanels[s]->SetAnim(kHudAnimOut, 0);
}

// Hides the layout's own objects and remembers just those it hid, so RestoreAll does not reveal
// one that was hidden before. Call RestoreAll before the next HideAll: a second call starts the
// list afresh and passes over objects already hidden. Marks, seat panels and banners are not
// touched.
void CBakaraHud::HideAll() {
    allHidden = 1;
    hiddenList.clear();
    for (int32_t i = 0; i < kHudObjects; ++i) {
        CSEObj* o = objects[i];
        if (o == nullptr || o->IsHidden()) continue;
        if (int32_t(hiddenList.size()) >= kHudHiddenCap) break;
        o->SetHidden(1);
        hiddenList.push_back(o);
    }
}

void CBakaraHud::RestoreAll() {
    allHidden = 0;
    for (CSEObj* o : hiddenList) o->SetHidden(0);
    hiddenList.clear();
}

// Marks and seat panels are deleted first, while the layout whose slot they were made on still
// exists. Clearing the ready flags lets SetupObjects load everything anew.
void CBakaraHud::Release() {
    for (int32_t i = 0; i < kHudMarks; ++i) {
        HudDelete(tieMarks[i]);
        HudDelete(playerMarks[i]);
        HudDelete(bankerMarks[i]);
    }
    for (CSEObj*& p : seatPanels) HudDelete(p);
    // These pointers are borrowed from the layouts, so they are dropped, not deleted; the hidden
    // list goes as well because it holds the same pointers.
    for (CSEObj*& o : objects) o = nullptr;
    for (CSEObj*& o : winLoseObjects) o = nullptr;
    hiddenList.clear();
    delete layout;
    layout = nullptr;
    delete winLoseLayout;
    winLoseLayout = nullptr;
    ready[0] = ready[1] = 0;
}

void CBakaraHud::Print(int32_t object, CSEObj* obj, uint32_t node, const char* text) {
    // Logging comes before the object test, so a text is recorded even if nothing can draw it. The
    // log keeps its own string copy, which lets callers pass local buffers.
    if (written.size() >= kHudWrittenCap) written.clear();
    written.push_back({object, node, text});
    if (obj == nullptr || g_pFont == nullptr) return;
    obj->SetupFontFromNode(node, 0);
    // Set after the node's font setup, so that this priority is the one in force for the print.
    g_pFont->m_z = kHudTextPriority;
    // Texts are arguments, never formats: a "%" in a name or an amount prints as itself.
    g_pFont->Printf("%s", text);
}

void CBakaraHud::PrintAmount(int32_t object, CSEObj* obj, uint32_t node, int32_t amount) {
    char text[64];
    // Language index 3 gets grouped digits; the others get plain ones, so 12500 prints as "12500".
    if (GetLanguageIndex() == 3) FormatLargeNumberWestern(text, sizeof text, amount, kHudAmountChips, false);
    else std::snprintf(text, sizeof text, "%d", amount);
    Print(object, obj, node, text);
}

void CBakaraHud::DrawHands(const CPlayerBase* banker, const CPlayerBase* player) {
    ++handDraws;
    struct Side {
        const CPlayerBase* hand;
        int32_t totalObject, cardObject;
        uint32_t tens, units;
        const uint32_t* cards;
    };
    const Side sides[2] = {{banker, 2, 4, 0x30001, 0x30002, kHudBankerCards},
                           {player, 3, 5, 0x20001, 0x20002, kHudPlayerCards}};
    for (const Side& s : sides) {
        CSEObj* cardsObj = objects[s.cardObject];
        // The total's object decides for the cards too. The cards' own object cannot be asked, as
        // it is put into kHudAnimSecondIn below, which IsShown does not count.
        if (!IsShown(s.totalObject)) {
            if (cardsObj != nullptr)
                for (int32_t k = 0; k < 3; ++k) cardsObj->SetNodeHidden(s.cards[k], 1);
            continue;
        }
        const int32_t total = s.hand != nullptr ? s.hand->openTotal : 0;
        if (CSEObj* t = objects[s.totalObject]) {
            // The two digits are patterns of separate nodes: a total of 7 sets tens to 0 and units
            // to 7. A missing hand shows 0.
            t->SetNodePattern(s.tens, float(total / 10));
            t->SetNodePattern(s.units, float(total % 10));
        }
        if (cardsObj == nullptr) continue;
        // All three are hidden first, so a card from an earlier, longer hand does not stay on
        // screen.
        for (int32_t k = 0; k < 3; ++k) cardsObj->SetNodeHidden(s.cards[k], 1);
        const int32_t n = s.hand != nullptr ? s.hand->CardCount() : 0;
        for (int32_t k = 0; k < n && k < 3; ++k) {
            const CardGame::CCard* card = s.hand->Card(k);
            if (card == nullptr) continue;
            // Drawn every frame: restarting the animation would hold it at its first frame.
            if (cardsObj->m_animId != kHudAnimSecondIn) cardsObj->SetAnim(kHudAnimSecondIn, 0);
            cardsObj->SetNodeHidden(s.cards[k], 0);
            // A revealed card uses its rank as the pattern number; pattern 13 stands for one not
            // yet revealed.
            cardsObj->SetNodePattern(s.cards[k], card->revealed != 0 ? float(card->rank) : 13.0f);
        }
    }
}

void CBakaraHud::DrawLimits(int32_t low, int32_t high) {
    // Kept even while the panel is out, so limits holds the values passed last whether or not they
    // were drawn.
    limits[0] = low;
    limits[1] = high;
    if (!IsShown(9)) return;
    PrintAmount(9, objects[9], 0x90002, low);
    PrintAmount(9, objects[9], 0x90003, high);
}

void CBakaraHud::DrawPlayerPanel(const CCustomerPlayer* p) {
    ++panelDraws;
    if (p == nullptr || !IsShown(8)) return;
    CSEObj* o = objects[8];
    const int32_t protagonist = GetCurrentProtagonist();
    // A protagonist number outside 0-3 falls back to entry 0, which keeps the index inside the
    // table.
    const char* name = ProtagonistNameTexts[protagonist >= 0 && protagonist <= 3 ? protagonist : 0];
    Print(8, o, 0x80500, name != nullptr ? name : "");
    PrintAmount(8, o, 0x80200, p->stake);
    PrintAmount(8, o, 0x80300, g_pSaveData != nullptr ? g_pSaveData->GetCounter(kHudChipsCounter) : 0);
    char ratio[16];
    std::snprintf(ratio, sizeof ratio, "%d", HudWinPercent(p->sheet));
    Print(8, o, 0x80400, ratio);
    HudMarkSide(o, kHudPlayerSideMarks, p->side);
}

void CBakaraHud::DrawResultPanel(int32_t result, const CCustomerPlayer* p) {
    resultDrawn = result;
    if (p == nullptr || !IsShown(6)) return;
    CSEObj* o = objects[6];
    Print(6, o, 0x60208, HudText(4));
    Print(6, o, 0x6020a, HudText(5));
    Print(6, o, 0x60202, HudText(6));
    Print(6, o, 0x60203, HudText(7));
    Print(6, o, 0x6020c, HudText(6));
    Print(6, o, 0x60205, HudText(8));
    const int32_t kind = p->side;
    if (kind >= 0 && kind < 3) Print(6, o, 0x60207, HudText(kind));
    // The outcome text comes from the newest sheet entry (index 2 of 3), because result tells only
    // won (0) or lost (1). The coup therefore has to be on the sheet before this panel is drawn.
    const CRecordSheet::Entry* last = p->sheet.Count() > 0 ? &p->sheet.GetEntry(uint32_t(p->sheet.Count() - 1)) : nullptr;
    if (last != nullptr && last->result >= 0 && last->result < 3) Print(6, o, 0x60209, HudText(last->result));
    PrintAmount(6, o, 0x60201, p->stake);
    int32_t winnings = 0;
    float rate = 0.0f;
    // payout includes the stake. A banker bet of 100 paid 195 gives winnings 95, rate 0.95 and
    // total 195; a lost 100 gives -100, -1.00 and 0. Any other result shows zeros in all three.
    if (result == 0) {
        winnings = p->payout - p->stake;
        rate = kind >= 0 && kind < 3 ? kHudPayoutRates[kind] : 0.0f;
    } else if (result == 1) {
        winnings = -p->stake;
        rate = -1.0f;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%1.2f", double(rate));
    Print(6, o, 0x6020b, text);
    PrintAmount(6, o, 0x60204, winnings);
    PrintAmount(6, o, 0x60206, result == 0 || result == 1 ? winnings + p->stake : 0);
}

void CBakaraHud::DrawScoreList(int32_t first, const CRecordSheet* sheet) {
    scrollDrawn = first;
    // Marks are objects of their own and do not follow the list, so they are hidden before the
    // test below; otherwise they would stay on screen after the list goes out.
    for (int32_t i = 0; i < kHudMarks; ++i)
        for (CSEObj* m : {tieMarks[i], bankerMarks[i], playerMarks[i]})
            if (m != nullptr) m->SetHidden(1);
    if (!IsShown(kHudScoreList)) return;
    CSEObj* o = objects[kHudScoreList];
    for (int32_t k = 0; k < 3; ++k) Print(7, o, kHudLaneHeaders[k], HudLaneText(k));
    float anchors[3][2] = {};
    if (o != nullptr) {
        for (int32_t k = 0; k < 3; ++k) o->AttachNodePosition(kHudLaneAnchors[k], anchors[k], 1);
        o->Evaluate();
    }
    int32_t f = first < 0 ? 0 : first;
    const int32_t base = f;  // the sheet's entries are numbered from 0 in coup order
    for (int32_t i = 0; i < kHudMarks; ++i) {
        char row[16];
        // Row labels count from 1: with first = 5 the ten rows read 6 to 15, whether or not
        // entries exist for them.
        std::snprintf(row, sizeof row, "%d", base + i + 1);
        Print(7, o, 0x70007 + uint32_t(i), row);
        // The sheet is read only below its capacity of 999 entries.
        const CRecordSheet::Entry* e = sheet != nullptr && f < kSheetCapacity ? &sheet->GetEntry(uint32_t(f)) : nullptr;
        // f stays put on an entry without a valid result, so the remaining rows read that same
        // entry and get no mark. Up to there f equals base + i, which keeps marks and labels in
        // step.
        if (e == nullptr || e->result < 0 || e->result >= 3) continue;
        const int32_t k = e->result;
        CSEObj* mark = k == 0 ? tieMarks[i] : k == 1 ? bankerMarks[i] : playerMarks[i];
        if (mark != nullptr) {
            // The result picks the lane and the row index the step along it: i = 2 stands 76 units
            // right of the lane's anchor.
            mark->SetPosition(anchors[k][0] + 38.0f * float(i), anchors[k][1]);
            mark->SetHidden(0);
            mark->SetAnim(kHudAnimShown, 0);
        }
        ++f;
    }
}

void CBakaraHud::DrawSeatPanel(const CCustomer* c) {
    ++seatPanelDraws;
    // Seat 5 is left out here: its panel gets no texts or side mark from this call.
    if (c == nullptr || c->seat < 0 || c->seat >= kHudSeats || c->seat == 5) return;
    if (!HudAnimShown(seatAnims[c->seat])) return;
    CSEObj* panel = seatPanels[c->seat];
    char ratio[16];
    std::snprintf(ratio, sizeof ratio, "%d", HudWinPercent(c->sheet));
    // A customer without a name yet shows its ratio alone.
    if (c->name[0] != '\0') Print(14, panel, 0xE0008, c->name);
    Print(14, panel, 0xE0009, ratio);
    HudMarkSide(panel, kHudSeatSideMarks, c->side);
}

void CBakaraHud::DrawPrompt() {
    ++promptDraws;
    CSEObj* o = objects[10];
    // The text is written only while the prompt's object is playing and not hidden, so it vanishes
    // together with it.
    if (o == nullptr || !o->IsPlaying() || o->IsHidden()) return;
    Print(10, o, 0xA0001, kHudPromptText);
}

}  // namespace mng_bakara
