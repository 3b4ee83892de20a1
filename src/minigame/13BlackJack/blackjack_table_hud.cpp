/*
 * Shows the table's panels, banners, popups and duel marks from three layouts. Raise and Drop only
 * note a bit and change shownWord at once; Update, run each frame, plays the matching animations
 * and clears the requests, while popups are placed directly in Raise. Bind fills fixed slots of
 * the objects array once a layout is built, and a slot left null is skipped by the helpers. Draw
 * then prints names and amounts over the panels that have come to rest.
 */
#include "src/minigame/13BlackJack/blackjack_table_hud.h"

#include <cstdio>

#include "engine/base/heap.h"
#include "engine/gs/transform_state.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/msg_params.h"
#include "src/minigame/13BlackJack/blackjack_card.h"
#include "src/minigame/13BlackJack/blackjack_command_window.h"
#include "src/minigame/13BlackJack/blackjack_dealer.h"
#include "src/minigame/13BlackJack/blackjack_hand.h"
#include "src/minigame/13BlackJack/blackjack_manager.h"
#include "src/minigame/13BlackJack/blackjack_player.h"
#include "src/minigame/13BlackJack/blackjack_seats.h"
#include "src/msg/language_index.h"
#include "src/string_tbl/str_tbl_text.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"

namespace mng_blackjack {

const char* const kHudLayoutNames[3] = {"pjs_mg_blackjack", "pjs_mg_blackjack02", "pjs_mg_casino_winlose"};

namespace {
constexpr uint32_t kHudCourseNodes[4] = {0, 0x30001, 0x30002, 0x30003};
constexpr uint32_t kHudWinAnchors[3] = {0xF0200, 0xF0500, 0xF0600};
constexpr uint32_t kHudLossAnchors[3] = {0xF0100, 0xF0300, 0xF0400};
constexpr float kHudTextDepth = 12288.0f;
constexpr int32_t kHudHumanSeat = 2;
constexpr uint32_t kHudPlayHeld = 0x2;
constexpr uint32_t kHudPlayShown = 0x4;
constexpr uint32_t kHudPlayRunPaused = 0x40;
// The win/lose panel's labels as the text table orders them (stake, payout, total, then the duel's winnings),
// used while no loaded table has bound them.
const char* const kHudTotalsLabels[4] = {"BET", "配当", "合計", "獲得"};

void HudAnim(CSEObj* o, int32_t anim) {
    if (o != nullptr) o->SetAnim(anim, 0);
}
// A text panel comes in with its appearance and then rests, which is when its texts are printed.
void HudAppear(CSEObj* o) {
    if (o == nullptr) return;
    o->SetAnim(0, 0);
    o->SetNextAnim(1, 0);
}
// Leaving the screen once: an object already leaving is not restarted.
void HudLeave(CSEObj* o) {
    if (o != nullptr && o->m_animId != 2) o->SetAnim(2, 0);
}
void HudRest(CSEObj* o, int32_t anim) {
    if (o != nullptr && o->m_animId != anim) o->SetAnim(anim, 0);
}
// Splits a two-digit value over two nodes: 17 sets 1 and 7, and 5 sets 0 and 5.
void HudDigits(CSEObj* o, uint32_t tens, uint32_t ones, uint32_t value) {
    if (o == nullptr) return;
    o->SetNodePattern(tens, float(value / 10));
    o->SetNodePattern(ones, float(value % 10));
}
// Brought out of its layout's hidden start: unhidden and no longer running through pauses. Layout A's objects
// are stopped at their leaving animation; the title, banner and result objects of the other two layouts stay held
// at the start of their animation until they are raised, so that none of them plays before its time.
void HudInitObject(CSEObj* o, bool layoutA) {
    if (o == nullptr) return;
    if (layoutA) {
        o->SetAnim(2, 0);
        o->Stop();
    }
    o->SetHidden(0);
    o->m_flags &= ~kHudPlayRunPaused;
}
// Starts a held object's animation 0 and lets its time run.
void HudRelease(CSEObj* o) {
    if (o == nullptr) return;
    o->SetAnim(0, 0);
    o->m_flags &= ~kHudPlayHeld;
}
// Gives 0 without an object or a record. A timer with that end runs out in the Update that checks
// it, so a missing banner does not hold the table up.
uint32_t HudAnimEnd(const CSEObj* o) {
    if (o == nullptr || o->m_record == nullptr) return 0;
    const int32_t end = o->m_record->GetAnimEnd(o->m_animIndex);
    return end > 0 ? uint32_t(end) : 0;
}
// An amount as the panels print it: digit groups for the western language, else plain.
void HudAmountText(char* out, size_t size, int32_t value) {
    // Chips carry no unit word: an amount kind without one.
    if (GetLanguageIndex() == 3) FormatLargeNumberWestern(out, size, value, 7, false);
    else std::snprintf(out, size, "%d", value);
}
}  // namespace

// Writes the amount into the message table's pattern, or into the bare value when no pattern is
// bound.
void FormatHudAmount(char* out, size_t size, int32_t value) {
    char number[32];
    HudAmountText(number, 16, value);
    MsgParamList params;
    params.Set("value", number);
    const char* pattern = GetStrTbl14Text(1, 110);
    FormatMsgParams(out, size, BoundOrBuiltIn(pattern, "${value}"), params);
}

namespace {
CPlayerBase* HudHuman(const CSeatRing* seats) { return seats != nullptr ? seats->PlayerAt(kHudHumanSeat) : nullptr; }
}  // namespace

// Can be called again: layouts that exist are kept, and 1 comes back once the three are there.
int32_t CBJTableHud::CreateLayouts() {
    if (layoutA == nullptr) layoutA = new CCSEObjAll(kHudLayoutNames[0], 0);
    if (layoutA == nullptr) return 0;
    if (layoutC == nullptr) layoutC = new CCSEObjAll(kHudLayoutNames[2], 0);
    if (layoutC == nullptr) return 0;
    if (layoutB == nullptr) layoutB = new CCSEObjAll(kHudLayoutNames[1], 0);
    return layoutB != nullptr ? 1 : 0;
}

void CBJTableHud::ReleaseLayouts() {
    // The extra instances are the HUD's own; the layouts' objects go with their layouts.
    for (int32_t i : {32, 34, 36, 37, 38, 39, 40}) {
        // Slots 31, 33 and 35 are not in the list because they point to layout A's own objects 12,
        // 6 and 15; deleting them here would free those twice.
        delete objects[i];
        objects[i] = nullptr;
    }
    delete layoutA;
    delete layoutB;
    delete layoutC;
    layoutA = layoutB = layoutC = nullptr;
    // Clears the borrowed pointers as well, which would otherwise point into the deleted layouts.
    for (CSEObj*& o : objects) o = nullptr;
    readyA = readyB = readyC = 0;
}

// Takes over the objects of each layout that has finished building. It is called repeatedly, and
// the ready flag makes sure that a layout is bound, and its extra instances made, a single time.
void CBJTableHud::Bind() {
    struct Source {
        CCSEObjAll* layout;
        uint32_t* ready;
        int32_t first, most;
    };
    const Source sources[3] = {{layoutA, &readyA, 0, kHudLayoutAObjects},
                               {layoutB, &readyB, kHudFirstB, kHudLayoutBObjects},
                               {layoutC, &readyC, kHudFirstC, kHudLayoutCObjects}};
    for (const Source& s : sources) {
        if (s.layout == nullptr || *s.ready != 0) continue;
        if (s.layout->Setup(0) != 1 && !s.layout->IsBuilt()) {
            // A project that cannot be read never builds: it shows nothing rather than holding the table.
            if (s.layout->HasFailed()) *s.ready = 1;
            continue;
        }
        *s.ready = 1;
        // Only the objects the table knows are taken, whatever the layout holds; missing ones stay null.
        const int32_t n = s.layout->GetObjCount() < s.most ? s.layout->GetObjCount() : s.most;
        for (int32_t i = 0; i < n; ++i) {
            objects[s.first + i] = s.layout->GetObj(i);
            HudInitObject(objects[s.first + i], s.layout == layoutA);
        }
        if (s.layout != layoutA) continue;
        const int32_t slot = s.layout->GetSlot();
        const int32_t count = s.layout->GetObjCount();
        // The popups and duel marks get a second name in slots of their own, so that slot
        // arithmetic reaches the layout's object and its extra instances alike.
        objects[kHudPopup21Object] = objects[12];
        objects[kHudPopupBustObject] = objects[6];
        objects[kHudFirstTally] = objects[15];
        // Creates another instance of a layout object, because one object can play in one place
        // only. An index the layout does not have leaves the slot null.
        auto extra = [&](int32_t at, int32_t index) {
            if (index >= count) return;
            objects[at] = new CSEObj(slot, index, 0);
            HudInitObject(objects[at], true);
        };
        extra(32, 12);
        extra(34, 6);
        for (int32_t k = 36; k <= 40; ++k) extra(k, 15);
        if (objects[7] != nullptr) objects[7]->Stop();
    }
}

// Drives the binding as well, so polling it is enough to get there. A layout that failed to load
// counts as ready.
int32_t CBJTableHud::IsReady() {
    Bind();
    return readyA != 0 && readyB != 0 && readyC != 0 ? 1 : 0;
}

// Popups are placed here and not in Update, because the player's popupHand names the right hand
// only now: ShowHandPopups may change it for the second hand before the next frame.
void CBJTableHud::Raise(uint32_t bit) {
    raiseWord |= bit;
    shownWord |= bit;
    if ((bit & kHudPopup21) != 0) PlacePopup(kHudPopup21);
    if ((bit & kHudPopupBust) != 0) PlacePopup(kHudPopupBust);
}

// The bit leaves shownWord at once, although the leaving animation starts only in the next Update.
void CBJTableHud::Drop(uint32_t bit) {
    dropWord |= bit;
    shownWord &= ~bit;
}

// Kind 0 is a win, 1 a loss, and other values a tie.
void CBJTableHud::ShowResult(uint32_t kind) {
    resultKind = kind;
    raiseWord |= kHudBanner;
    shownWord |= kHudBanner;
}

void CBJTableHud::SetSplitResult(uint32_t value, int32_t hand) { splitResults[hand != 0 ? 1 : 0] = value; }

void CBJTableHud::ShowCourse(int32_t course, uint32_t bit) {
    Raise(bit);
    // Course 0 or an unknown one gives node 0, which matches none of the three course nodes, so
    // Update hides them all.
    courseNode = course >= 0 && course < 4 ? kHudCourseNodes[course] : 0;
}

// A held title would never reach its end, and the duel waits for it.
void CBJTableHud::StartDuelTitle() { HudRelease(objects[17]); }

int32_t CBJTableHud::DuelTitleDone() {
    CSEObj* title = objects[17];
    // Without a title object there is nothing to wait for.
    if (title == nullptr) return 1;
    // The title counts as done as soon as it stops playing, reports its end or its time passes the
    // end of the animation.
    if (title->IsPlaying() && !title->HasReachedEnd() && title->m_time < float(HudAnimEnd(title))) return 0;
    title->Stop();
    return 1;
}

// Layout A's objects: its own 17 and the second plays of three of them drawn on their own (the second popup
// slot's two popups and the duel tallies after the first), which hide and show with them.
void CBJTableHud::HoldLayoutA(bool hidden) {
    // Hiding also holds the animation, so an object shown again carries on from where it was.
    auto hold = [&](CSEObj* o) {
        if (o == nullptr) return;
        if (hidden)
            o->m_flags |= kHudPlayHeld;
        else
            o->m_flags &= ~kHudPlayHeld;
        o->SetHidden(hidden ? 1 : 0);
    };
    for (int32_t i = 0; i < kHudLayoutAObjects; ++i) hold(objects[i]);
    hold(objects[kHudPopup21Object + 1]);
    hold(objects[kHudPopupBustObject + 1]);
    for (uint32_t k = 1; k < kHudTallies; ++k) hold(objects[kHudFirstTally + int32_t(k)]);
    allHidden = hidden ? 1 : 0;
}

void CBJTableHud::HideAll() { HoldLayoutA(true); }

void CBJTableHud::ShowAll() { HoldLayoutA(false); }

// Pairs with RestoreAll, which needs the word saved here. The bits are dropped one by one up to
// kHudDuelScore, so that each panel leaves with its own animation.
void CBJTableHud::SaveAndDropAll() {
    savedWord = shownWord;
    for (uint32_t bit = 1; bit <= kHudDuelScore; bit <<= 1)
        if ((shownWord & bit) != 0) Drop(bit);
}

void CBJTableHud::RestoreAll() {
    shownWord = savedWord;
    for (uint32_t bit = 1; bit <= kHudDuelScore; bit <<= 1)
        if ((savedWord & bit) != 0) Raise(bit);
}

// Projects a point on the stage to the screen in two steps and puts the object there at normal
// size.
void CBJTableHud::PlaceAt(CSEObj* o, const BJVec4& stage) {
    if (o == nullptr) return;
    const float p[4] = {stage.x, stage.y, stage.z, 1.0f};
    float projected[4] = {0.0f, 0.0f, 0.0f, 0.0f}, screen[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    vqd::gs_project_to_screen(p, projected);
    vqd::gs_unit_to_screen(projected, screen);
    o->SetTransform(screen[0], screen[1], 1.0f, 1.0f);
    o->ApplyTransform();
}

void CBJTableHud::PlacePopup(uint32_t bit) {
    // The popup is handled here in full, so the request is removed even when both slots are taken.
    raiseWord &= ~bit;
    // Two slots: one over each hand of a split. A third popup would index past them.
    if (popupCount >= kHudPopupSlots) return;
    // Starts the time over, so after a second popup both stay for the full span.
    timer = 0;
    const uint32_t slot = popupCount;
    BJVec4 place{};
    if (CPlayerBase* human = HudHuman(seats)) {
        auto* player = dynamic_cast<CPlayer*>(human);
        const int32_t h = player != nullptr ? player->popupHand : human->currentHand;
        const CHand& hand = human->hands[h == 1 ? 1 : 0];
        // Takes the hand's last card; without one the place stays at the origin.
        if (hand.count > 0 && hand.cards[hand.count - 1] != nullptr) place = hand.cards[hand.count - 1]->position;
    }
    popupPositions[slot] = place;
    // Both kinds draw on one slot count. A 21 on the first hand takes slot 0, object 31; a bust on
    // the second takes slot 1, object 34.
    CSEObj* o = objects[(bit == kHudPopup21 ? kHudPopup21Object : kHudPopupBustObject) + int32_t(slot)];
    PlaceAt(o, place);
    HudAnim(o, 0);
    if (bit == kHudPopupBust) HudAnim(o, 0);
    ++popupCount;
    popupsUp = 1;
    timerEnd = kHudPopupFrames;
}

// Rewinds the object before letting its time run, since a banner waits held at its start, then
// unhides it.
void CBJTableHud::StartBanner(CSEObj* o) {
    if (o == nullptr) return;
    o->Restart(0);
    o->m_flags &= ~kHudPlayHeld;
    o->m_flags |= kHudPlayShown;
    o->SetHidden(0);
    o->m_flags &= ~kHudPlayRunPaused;
}

// Places the next duel mark. The mark is chosen by the number shown so far on both sides, the
// anchor by the count of its own side: after a win and a loss, the second win takes mark 2 and
// anchor 0xF0500.
void CBJTableHud::NextTally() {
    const uint32_t t = nextScoreTally;
    // Six tallies and three anchors per side: anything past them is not shown.
    if (t >= kHudTallies || scoreCount >= 3 || (scoreKind != 1 && scoreKind != 2)) return;
    CSEObj* tally = objects[kHudFirstTally + int32_t(t)];
    nextScoreTally = t + 1;
    if (tally == nullptr) return;
    const uint32_t anchor = scoreKind == 1 ? kHudWinAnchors[scoreCount] : kHudLossAnchors[scoreCount];
    // Starts as the mark's own position, so the mark stays there if the anchor writes nothing.
    float at[2] = {tally->m_x, tally->m_y};
    tally->AttachNodePosition(anchor, at, 1);
    tally->Evaluate();
    tally->SetPosition(at[0], at[1]);
    HudAnim(tally, 0);
}

// Handles the raised bits before the dropped ones, so a panel raised and dropped between two
// frames ends up leaving. The requests wait until layout A is built.
void CBJTableHud::Update() {
    if (layoutA != nullptr) layoutA->Setup(1);
    Bind();
    if (layoutA != nullptr && layoutA->IsBuilt()) {
        CSEObj** o = objects;
        if ((raiseWord & kHudBetting) != 0) {
            HudAppear(o[5]);
            raiseWord &= ~kHudBetting;
        }
        if ((raiseWord & kHudCourse) != 0) {
            if (o[3] != nullptr) {
                o[3]->SetHidden(0);
                // Leaves just the chosen course's node visible.
                for (uint32_t node = 0x30001; node <= 0x30003; ++node) o[3]->SetNodeHidden(node, node != courseNode);
            }
            HudRelease(o[20]);
            HudAnim(o[3], 0);
            raiseWord &= ~kHudCourse;
        }
        if ((raiseWord & kHudDealing) != 0) {
            HudAppear(o[2]);
            raiseWord &= ~kHudDealing;
        }
        if ((raiseWord & kHudTotalsFrame) != 0) {
            HudAnim(o[13], 0);
            HudAnim(o[1], 0);
            raiseWord &= ~kHudTotalsFrame;
        }
        if ((raiseWord & kHudSplitAces) != 0) {
            HudAnim(o[13], 4);
            HudAnim(o[11], 0);
            raiseWord &= ~kHudSplitAces;
        }
        // This bit is not cleared here: the totals are counted and printed again each frame until
        // the drop step removes it. HudRest keeps the panels' animation from starting over each
        // time.
        if ((raiseWord & kHudTotals) != 0) {
            HudRest(o[0], 1);
            if (CPlayerBase* human = HudHuman(seats)) {
                human->UpdateTotal();
                HudDigits(o[13], 0xD0101, 0xD0102, human->hands[0].total);
                if (human->TestRequest(kReqSplit) != 0) {
                    HudRest(o[11], 1);
                    human->hands[1].UpdateTotal();
                    HudDigits(o[11], 0xB0101, 0xB0102, human->hands[1].total);
                }
            }
            if (dealer != nullptr) HudDigits(o[1], 0x10002, 0x10003, dealer->VisibleTotal());
        }
        if ((raiseWord & kHudUpCard) != 0) {
            HudRest(o[7], 3);
            if (o[7] != nullptr) {
                const CHand* hand = dealer != nullptr ? dealer->hand : nullptr;
                const bool has = hand != nullptr && hand->count > 0 && hand->cards[0] != nullptr;
                // The pattern is the rank plus one, so an ace shows 1 and a king 13; 14 is used
                // when there is no card.
                o[7]->SetNodePattern(0x70003, has ? float(hand->cards[0]->rank + 1) : 14.0f);
                o[7]->SetNodePattern(0x70005, 14.0f);
            }
        }
        if ((raiseWord & kHudBanner) != 0) {
            switch (resultKind) {
            case 0:
                StartBanner(o[24]);
                StartBanner(o[21]);
                break;
            case 1: StartBanner(o[22]); break;
            default: StartBanner(o[27]); break;
            }
            timer = 0;
            timerEnd = HudAnimEnd(o[4]);
            raiseWord &= ~kHudBanner;
        }
        if ((raiseWord & kHudSplitBanner) != 0) {
            if (CSEObj* b = o[4]) {
                for (uint32_t i = 0; i < 3; ++i) {
                    // These three nodes belong to the second hand and those from 0x40006 to the
                    // first. A code of 1 for the first hand leaves only 0x40007 visible, and codes
                    // above 2 count as 2.
                    b->SetNodeHidden(0x40002 + i, i != (splitResults[1] < 2 ? splitResults[1] : 2));
                    b->SetNodeHidden(0x40006 + i, i != (splitResults[0] < 2 ? splitResults[0] : 2));
                }
                StartBanner(b);
            }
            timer = 0;
            timerEnd = HudAnimEnd(o[4]);
            raiseWord &= ~kHudSplitBanner;
        }
        if ((raiseWord & 0x800) != 0) {
            HudAnim(o[8], 0);
            raiseWord &= ~0x800u;
        }
        if ((raiseWord & kHudPlayerBlackjack) != 0) {
            HudAnim(o[16], 0);
            raiseWord &= ~kHudPlayerBlackjack;
        }
        raiseWord &= ~0xC000u;
        if ((raiseWord & kHudWinLosePanel) != 0) {
            HudAppear(o[14]);
            raiseWord &= ~kHudWinLosePanel;
        }
        if ((raiseWord & kHudDuelScore) != 0) {
            NextTally();
            raiseWord &= ~kHudDuelScore;
        }
        struct DropStep {
            uint32_t bit;
            void (*run)(CBJTableHud&);
        };
        // One step per bit, run in this order, each starting the way out of its panel.
        static const DropStep drops[] = {
            {kHudBetting, [](CBJTableHud& h) { HudAnim(h.objects[5], 2); }},
            {kHudDealing, [](CBJTableHud& h) { HudAnim(h.objects[2], 2); }},
            {kHudTotalsFrame, [](CBJTableHud& h) { HudAnim(h.objects[0], 2); }},
            {kHudTotals,
             [](CBJTableHud& h) {
                 HudAnim(h.objects[1], 2);
                 HudAnim(h.objects[13], 2);
                 // Ends the refresh in Update; with the bit still set, the next frame would bring
                 // the panel's digits back. The dealer's up card below does the same.
                 h.raiseWord &= ~kHudTotals;
             }},
            {kHudUpCard,
             [](CBJTableHud& h) {
                 if (h.objects[7] != nullptr) h.objects[7]->Stop();
                 h.raiseWord &= ~kHudUpCard;
             }},
            {0x800, [](CBJTableHud& h) { HudAnim(h.objects[8], 2); }},
            {kHudPlayerBlackjack, [](CBJTableHud& h) { HudAnim(h.objects[16], 2); }},
            {kHudPopup21,
             [](CBJTableHud& h) {
                 HudLeave(h.objects[31]);
                 HudLeave(h.objects[32]);
                 // The two kinds share the slots, so dropping either one frees both and the next
                 // popup begins at slot 0.
                 h.popupsUp = h.popupCount = 0;
                 h.popupPositions[0] = h.popupPositions[1] = BJVec4{};
             }},
            {kHudPopupBust,
             [](CBJTableHud& h) {
                 HudLeave(h.objects[33]);
                 HudLeave(h.objects[34]);
                 h.popupsUp = h.popupCount = 0;
                 h.popupPositions[0] = h.popupPositions[1] = BJVec4{};
             }},
            {kHudSplitAces, [](CBJTableHud& h) { HudLeave(h.objects[11]); }},
            {kHudWinLosePanel, [](CBJTableHud& h) { HudLeave(h.objects[14]); }},
            {kHudDuelScore,
             [](CBJTableHud& h) {
                 for (int32_t i = kHudFirstTally; i < kHudFirstTally + int32_t(kHudTallies); ++i) HudLeave(h.objects[i]);
                 // The next duel starts again with the first mark.
                 h.nextScoreTally = 0;
             }},
        };
        for (const DropStep& d : drops) {
            if ((dropWord & d.bit) == 0) continue;
            d.run(*this);
            dropWord &= ~d.bit;
        }
    }
    // Projected anew each frame, so a popup stays over its card while the camera moves. Both kinds
    // are placed in the slot, and the one that is playing is seen.
    if (popupsUp != 0) {
        for (uint32_t s = 0; s < popupCount && s < kHudPopupSlots; ++s) {
            PlaceAt(objects[kHudPopup21Object + int32_t(s)], popupPositions[s]);
            PlaceAt(objects[kHudPopupBustObject + int32_t(s)], popupPositions[s]);
        }
    }
    if ((shownWord & (kHudPopup21 | kHudPopupBust)) != 0 && ++timer >= timerEnd) {
        timer = 0;
        // The drops of this frame are already done, so the leaving animation begins with the next
        // Update.
        for (uint32_t bit : {kHudPopup21, kHudPopupBust})
            if ((shownWord & bit) != 0) Drop(bit);
    }
    if ((shownWord & (kHudBanner | kHudSplitBanner)) != 0 && ++timer >= timerEnd) {
        timer = 0;
        // The banners end by their own animation: nothing else is done for them.
        shownWord &= ~(kHudBanner | kHudSplitBanner);
    }
}

// Prints the texts of three panels through the shared font. The amounts are read from the human
// and the round's figures each time, so nothing has to be pushed here when they change.
void CBJTableHud::DrawPanels() {
    CFont* font = g_pFont;
    if (font == nullptr) return;
    // Animation 1 is the resting one. Text printed earlier or later would not move with a panel
    // that is coming in or leaving.
    auto resting = [](const CSEObj* o) { return o != nullptr && o->m_animId == 1 && o->IsPlaying(); };
    auto printAt = [&](CSEObj* o, uint32_t node, const char* text) {
        o->SetupFontFromNode(node, 0);
        font->m_z = kHudTextDepth;
        font->Printf("%s", text);
    };
    char number[32];
    if (resting(objects[5])) {
        HudAmountText(number, 16, BJMinimumBet);
        printAt(objects[5], 0x50001, number);
        HudAmountText(number, 16, BJMaximumBet);
        printAt(objects[5], 0x50002, number);
    }
    if (resting(objects[2])) {
        if (CPlayerBase* human = HudHuman(seats)) {
            printAt(objects[2], 0x20001, human->name);
            HudAmountText(number, 16, int32_t(human->chips.held));
            printAt(objects[2], 0x20003, number);
            HudAmountText(number, 16, int32_t(human->chips.bet + human->chips.extra));
            printAt(objects[2], 0x20002, number);
        }
    }
    if (!resting(objects[14])) return;
    // An amount goes into the template of the message table as its "value"; the result is printed as text, so
    // a '%' in either is shown, never read as a format.
    auto amount = [&](uint32_t node, int32_t value) {
        char text[256];
        FormatHudAmount(text, sizeof text, value);
        printAt(objects[14], node, text);
    };
    auto label = [&](uint32_t node, int32_t i) {
        printAt(objects[14], node, BoundOrBuiltIn(BlackjackTotalsLabelTexts[i], kHudTotalsLabels[i]));
    };
    // A duel prints the winnings alone, which PresentResult has set to the prize. Otherwise there
    // are three lines: 100 staked with a net of 150 gives a total of 250, and a loss of the 100
    // gives -100 and 0.
    if (BJMode == BJ_MODE_DUEL) {
        label(0xE0206, 3);
        amount(0xE0205, BJRoundNet);
    } else {
        label(0xE0207, 0);
        amount(0xE0201, BJRoundStake);
        label(0xE0202, 1);
        amount(0xE0208, BJRoundNet);
        label(0xE0203, 2);
        amount(0xE0204, BJRoundStake + BJRoundNet);
    }
}

// Prints nothing until the three layouts are ready, and binds them itself, so it does not depend
// on Update having run.
void CBJTableHud::Draw() {
    ++draws;
    Bind();
    if (readyA == 0 || readyB == 0 || readyC == 0) return;
    DrawPanels();
}

}  // namespace mng_blackjack
