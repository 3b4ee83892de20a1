/*
 * Runs the screen on which contestants choose the gap between cards where a new card goes. IsReady
 * must be polled until it returns true, since that call creates the cards, gap buttons, icons and
 * marks from the loaded layout. Cards are then given text, shown and laid out, and LayoutCards
 * fixes CardCount, on which the gap, deal and choice steps depend. Positions come from nodes of
 * layout object 12. Update advances the deal and the glides by one step per call, while Draw
 * writes the text over the layout objects.
 */
#include "src/minigame/15Quelbo/quelbo_junban_infla_2d.h"

#include <cmath>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"

namespace mng_quelbo {

namespace junban_screen_local {

// Counted in Update calls, because each widget's machine runs once per Update.
constexpr float kJunbanGlideFrames = 10.0f;

// Leaves out untouched when the object is missing, so callers fill it with a fallback position
// first. Evaluate has to follow the attach for the node's values to be read at once.
void JunbanNode(CSEPlayState* o, uint32_t node, float out[2]) {
    if (o == nullptr) return;
    o->AttachNodePosition(node, out, 1);
    o->Evaluate();
}
uint8_t JunbanNodeAlpha(CSEPlayState* o, uint32_t node) {
    if (o == nullptr) return 0;
    CSENodeState state{};
    o->AttachNodeState(node, &state, 1);
    o->Evaluate();
    return state.alpha;
}
// The font at a node's point with a colour whose alpha is the node's.
void JunbanFontAt(CSEPlayState* o, uint32_t textNode, uint32_t alphaNode, uint32_t rgb) {
    // Reads the object before any null test, so o must not be null; its own position is the
    // fallback for the node's.
    float p[2] = {o->m_x, o->m_y};
    JunbanNode(o, textNode, p);
    const uint8_t alpha = JunbanNodeAlpha(o, alphaNode);
    g_pFont->m_x = int32_t(std::floor(p[0]));
    g_pFont->m_y = int32_t(std::floor(p[1]));
    g_pFont->m_align = kAlignCentre;
    // The top byte of rgb is dropped in favour of the node's alpha, so the text fades with its
    // object: 0xFF00FFFF at alpha 0x80 becomes 0x8000FFFF.
    g_pFont->m_colour = (rgb & 0x00FFFFFFu) | (uint32_t(alpha) << 24);
    g_pFont->m_alpha = alpha;
}

}  // namespace junban_screen_local

using namespace junban_screen_local;

// ---- widgets

CJunbanInfla2DButton::CJunbanInfla2DButton(int32_t slot, int32_t object) {
    Machine.owner = this;
    Object = new CSEObj(slot, object, 0);
    DesignPlace(Object, 0.0f, 0.0f);
}

CJunbanInfla2DButton::~CJunbanInfla2DButton() { delete Object; }

// Starts from wherever the object stands now, so a new call during a glide continues from the
// current point without a jump.
void CJunbanInfla2DButton::MoveTo(float x, float y, float duration) {
    StartX = Object->m_x;
    StartY = Object->m_y;
    EndX = x;
    EndY = y;
    Duration = duration;
    Elapsed = 0.0f;
    Machine.Go(&CJunbanInfla2DButton::StepGlide);
}

// A duration of 10 places the object eleven times, at t = 0, 0.1 and so on up to exactly 1. The
// following step calls OnArrive and stops. A duration of 0 puts it at the end point in the first
// step and arrives in the second.
void CJunbanInfla2DButton::StepGlide() {
    if (std::lround(Duration - Elapsed) >= 0) {
        const float t = Duration > 0.0f ? Elapsed / Duration : 1.0f;
        Object->SetPosition(StartX + (EndX - StartX) * t, StartY + (EndY - StartY) * t);
        Elapsed += 1.0f;
        return;
    }
    OnArrive();
    Machine.Stop();
}

void CJunbanInfla2DCard::Open() {
    ShowAnim(Object, 0, 2);
    DesignScale(Object, 0.8f, 0.8f);
}

void CJunbanInfla2DCard::Close() { Object->SetAnim(1, 0); }

// Drawing uses node 0 for both position and alpha, so the text follows the card's animation. Cards
// without text or not marked Shown are skipped.
void CJunbanInfla2DCard::Draw() {
    if (Shown == 0 || Text == nullptr || g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    JunbanFontAt(Object, 0, 0, 0xFF000000u);
    g_pFont->m_z = float(0xB000);
    FontSetDesignSize(24.0f);
    FontDrawFitted(184.0f, Text);
}

CJunbanInfla2DIcon::CJunbanInfla2DIcon(int32_t slot, int32_t object, const char* text)
    : CJunbanInfla2DButton(slot, object) {
    // Only the pointer is kept, so the string must outlive the icon; the screen passes literals.
    Text = text;
    TextNode = 0x0005;
    AlphaNode = 0x0000;
}

void CJunbanInfla2DIcon::Open() {
    ShowAnim(Object, 0, 2);
    Object->m_priority = 0xA000;
    DesignScale(Object, 0.7f, 0.7f);
}

void CJunbanInfla2DIcon::Close() { Object->SetAnim(1, 0); }

void CJunbanInfla2DIcon::Draw() {
    if (Shown == 0 || Text == nullptr || TextNode < 0 || AlphaNode < 0 || g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    JunbanFontAt(Object, uint32_t(TextNode), uint32_t(AlphaNode), 0xFF000000u);
    FontSetDesignSize(24.0f);
    g_pFont->m_z = float(0x9000);
    FontDrawFitted(70.0f, Text);
}

// Clears what an earlier round left behind, so the text is visible again and drawn as unselected.
void CJunbanInfla2DSelButton::Open() {
    Selected = 0;
    TextHidden = 0;
    HideTextOnArrival = 0;
    // The button keeps what it plays and comes up through its queued animation.
    ReleaseAndShow(Object);
    Object->SetNextAnim(4, 0x300);
    DesignScale(Object, 0.8f, 0.8f);
}

void CJunbanInfla2DSelButton::Close() { Object->SetAnim(1, 0); }

void CJunbanInfla2DSelButton::Draw() {
    if (Shown == 0 || Text == nullptr || g_pFont == nullptr || TextHidden != 0) return;
    g_pFont->ResetDrawState();
    // A selected button has black text at node 0x10, an unselected one white text at node 0x11.
    // Selected must therefore change together with the animation.
    JunbanFontAt(Object, Selected != 0 ? 0x0010u : 0x0011u, 0, Selected != 0 ? 0xFF000000u : 0xFFFFFFFFu);
    g_pFont->m_z = float(0x9000);
    FontSetDesignSize(24.0f);
    FontDrawFitted(184.0f, Text);
}

// Used when both contestants' buttons end on one row: the opponent's text disappears on arrival
// and only one copy remains.
void CJunbanInfla2DSelButton::OnArrive() {
    if (HideTextOnArrival != 0) TextHidden = 1;
}

// The panel is borrowed from the layout and the text box is owned here, which is why the
// destructor deletes only the box.
CJunbanInfla2DInfo::CJunbanInfla2DInfo(CSEObj* panel, int32_t slot) : Panel(panel) {
    TextBox = new CSEObj(slot, 2, 1);
    DesignPlace(TextBox, 0.0f, 0.0f);
    DesignScale(TextBox, 0.8f, 0.8f);
}

CJunbanInfla2DInfo::~CJunbanInfla2DInfo() { delete TextBox; }

void CJunbanInfla2DInfo::Draw() {
    if (Text == nullptr || Panel == nullptr || g_pFont == nullptr) return;
    CFont* font = g_pFont;
    font->ResetDrawState();
    FontSetDesignSize(24.0f);
    JunbanFontAt(Panel, 0, 0, 0xFF00FFFFu);
    const uint8_t alpha = JunbanNodeAlpha(Panel, 0);
    // JunbanFontAt sets centre alignment, so the left alignment for the caption must come after
    // it.
    font->m_align = kAlignLeft;
    font->m_z = float(0x9000);
    font->m_style = kFontStyleShadow;
    font->Printf("%s", "\x82\xaa\x93\xfc\x82\xe9\x88\xca\x92\x75\x82\xf0\x91\x49\x82\xd7");
    float p[2] = {TextBox->m_x, TextBox->m_y};
    JunbanNode(TextBox, 17, p);
    font->m_x = int32_t(std::floor(p[0]));
    font->m_y = int32_t(std::floor(p[1]));
    font->m_align = kAlignCentre;
    // The box's text takes the panel's alpha, not its own node's, so caption and text fade
    // together.
    font->m_colour = 0x00FFFFFFu | (uint32_t(alpha) << 24);
    font->m_alpha = alpha;
    FontDrawFitted(184.0f, Text);
}

// ---- the screen

CJunbanInfla2D::CJunbanInfla2D() {
    Machine.owner = this;
    Layout = new CCSEObjAll(kJunbanProject, 0);
}

CJunbanInfla2D::~CJunbanInfla2D() {
    // The widgets go before the layout, whose slot their objects were created from.
    delete OpponentChoice;
    for (int32_t c = 0; c < 2; ++c) {
        delete BonusMarks[c];
        delete RightMarks[c];
        delete WrongMarks[c];
    }
    for (CJunbanInfla2DCard* c : Cards) delete c;
    for (CJunbanInfla2DSelButton* g : Gaps) delete g;
    delete YouIcon;
    delete OpponentIcon;
    delete Info;
    delete Layout;
}

CSEObj* CJunbanInfla2D::Obj(int32_t i) const { return Layout != nullptr ? Layout->GetObj(i) : nullptr; }

void CJunbanInfla2D::Anchor(uint32_t node, float out[2]) const { JunbanNode(Obj(12), node, out); }

// Creates the widgets once, on the first call that finds the layout loaded; later calls return
// early, so nothing is created twice. Other methods use the icons and buttons without null tests
// and rely on this having returned true.
bool CJunbanInfla2D::IsReady() {
    if (IsReadyFlag != 0) return true;
    if (!PollLayoutReady(Layout)) return false;
    if (CSEObj* board = Obj(0)) board->m_priority = 0xFFFF;
    const int32_t slot = Layout->GetSlot();
    for (int32_t c = 0; c < 2; ++c) {
        float p[2] = {};
        Anchor(c == 0 ? 0x0500u : 0x0600u, p);
        BonusMarks[c] = new CSEObj(slot, 10, 0);
        // Bonus marks get their final place here, while right and wrong marks are moved to the
        // contestant's icon each time they are shown.
        DesignPlace(BonusMarks[c], 0.0f, 0.0f);
        BonusMarks[c]->SetPosition(p[0], p[1]);
        BonusMarks[c]->m_priority = 0x8000;
        RightMarks[c] = new CSEObj(slot, 7, 0);
        WrongMarks[c] = new CSEObj(slot, 8, 0);
        for (CSEObj* m : {RightMarks[c], WrongMarks[c]}) {
            DesignPlace(m, 0.0f, 0.0f);
            m->m_priority = 0x9000;
        }
    }
    for (CJunbanInfla2DCard*& c : Cards) c = new CJunbanInfla2DCard(slot);
    for (CJunbanInfla2DSelButton*& g : Gaps) g = new CJunbanInfla2DSelButton(slot);
    OpponentChoice = new CJunbanInfla2DSelButton(slot);
    YouIcon = new CJunbanInfla2DIcon(slot, 4, "\x82\xa0\x82\xc8\x82\xbd");
    OpponentIcon = new CJunbanInfla2DIcon(slot, 3, "\x91\xce\x90\xed\x8e\xd2");
    Info = new CJunbanInfla2DInfo(Obj(11), slot);
    IsReadyFlag = 1;
    Ready = 1;
    return true;
}

void CJunbanInfla2D::SetCardText(int32_t card, const char* text) {
    // Stores the pointer and not a copy, so the caller must keep the text alive while the card can
    // be drawn.
    if (card >= 0 && card < kJunbanCardSlots && Cards[card] != nullptr) Cards[card]->Text = text;
}

void CJunbanInfla2D::ShowCard(int32_t card) {
    if (card >= 0 && card < kJunbanCardSlots && Cards[card] != nullptr) Cards[card]->Shown = 1;
}

void CJunbanInfla2D::SetInfoText(const char* text) {
    if (Info != nullptr) Info->Text = text;
}

// Places the shown cards 48 apart, centred on the anchor, so ShowCard must come first and n should
// equal the number shown. Three cards sit at -48, 0 and 48 from the anchor; four sit at -72, -24,
// 24 and 72.
void CJunbanInfla2D::LayoutCards(int32_t n) {
    CardCount = n < 0 ? 0 : (n > kJunbanCardSlots ? kJunbanCardSlots : n);
    float p[2] = {};
    Anchor(0x0000, p);
    int32_t b = 0;
    for (CJunbanInfla2DCard* c : Cards) {
        if (c == nullptr || c->Shown == 0) continue;
        const float up = float((CardCount / 2) * 48 - b * 48 + (CardCount % 2 != 0 ? 0 : -24));
        c->Object->SetPosition(p[0], p[1] - up);
        ++b;
    }
}

// Puts each button halfway between two neighbouring cards, using the CardCount set by LayoutCards.
// For four cards the offsets are -48, 0 and 48; for three they are -24 and 24.
void CJunbanInfla2D::LayoutGaps(const char* text) {
    float p[2] = {};
    Anchor(0x0200, p);
    const int32_t n = CardCount;
    for (int32_t i = 0; i < n - 1 && i < kJunbanGapButtons; ++i) {
        CJunbanInfla2DSelButton* g = Gaps[i];
        if (g == nullptr) continue;
        const float up = float((n / 2 - 1) * 48 - i * 48 + (n % 2 != 0 ? 24 : 0));
        g->Object->SetPosition(p[0], p[1] - up);
        g->Text = text;
        g->Shown = 1;
    }
    if (OpponentChoice != nullptr) OpponentChoice->Text = text;
}

void CJunbanInfla2D::OpenBoard() { ShowAnim(Obj(0), 0, 2); }
void CJunbanInfla2D::OpenQuestionPanel() { ShowAnim(Obj(1), 0, 2); }

void CJunbanInfla2D::DealCards() {
    Dealt = 0;
    // Exactly three cards are opened one after another by StepDeal; any other number opens at
    // once.
    if (CardCount == 3) {
        Machine.Go(&CJunbanInfla2D::StepDeal);
        return;
    }
    for (CJunbanInfla2DCard* c : Cards)
        if (c != nullptr && c->Shown != 0) c->Open();
    Dealt = CardCount;
}

// Each run opens the shown card whose rank equals Dealt, skipping hidden slots in the count. With
// three cards Dealt goes 0, 1, 2, and the machine stops when it reaches 3.
void CJunbanInfla2D::StepDeal() {
    int32_t position = 0;
    for (CJunbanInfla2DCard* c : Cards) {
        if (c == nullptr || c->Shown == 0) continue;
        if (position++ == Dealt) {
            c->Open();
            break;
        }
    }
    ++Dealt;
    if (Dealt >= CardCount)
        Machine.Stop();
    else
        Machine.Go(&CJunbanInfla2D::StepDeal, 10);
}

void CJunbanInfla2D::OpenInfo() {
    if (Info == nullptr) return;
    ShowAnim(Info->TextBox, 3, 2);
    ShowAnim(Info->Panel, 0, 2);
    if (Info->Panel != nullptr) Info->Panel->m_priority = 0xA000;
    float p[2] = {};
    JunbanNode(Info->Panel, 0, p);
    Info->TextBox->SetPosition(p[0] - 128.0f, p[1]);
    Info->TextBox->m_priority = 0xA000;
}

void CJunbanInfla2D::CloseInfo() {
    if (Info == nullptr) return;
    Info->TextBox->SetAnim(1, 0x10);
    if (Info->Panel != nullptr) Info->Panel->SetAnim(1, 0x10);
}

void CJunbanInfla2D::OpenGaps() {
    for (int32_t i = 0; i < CardCount - 1 && i < kJunbanGapButtons; ++i)
        if (Gaps[i] != nullptr) Gaps[i]->Open();
}

void CJunbanInfla2D::PointAt(FingerSetter setter, int32_t gap) {
    // Stored even when out of range; Decide then tests the same bounds and does nothing.
    Cursor = gap;
    if (gap < 0 || gap >= kJunbanGapButtons || Gaps[gap] == nullptr) return;
    FingerPointer* f = QuelboFinger();
    if (f != nullptr && setter != nullptr) (f->*setter)(Gaps[gap]->Object->m_x + 70.0f, Gaps[gap]->Object->m_y - 15.0f);
}

void CJunbanInfla2D::Decide() {
    if (Cursor < 0 || Cursor >= kJunbanGapButtons || Gaps[Cursor] == nullptr) return;
    // Switches the text to its selected colour and node, to go with animation 5 below.
    Gaps[Cursor]->Selected = 1;
    ShowAnim(Gaps[Cursor]->Object, 5);
}

void CJunbanInfla2D::ShowOpponentChoosing() {
    ShowAnim(Obj(6), 0, 2, 0x100);
    if (CSEObj* o = Obj(6)) o->m_priority = 0xA000;
}

void CJunbanInfla2D::HideOpponentChoosing() {
    if (CSEObj* o = Obj(6)) o->SetAnim(1, 0);
}

void CJunbanInfla2D::CloseQuestionPanel() { ShowAnim(Obj(1), 1); }

// Spreads the cards apart and opens a row for each chosen gap; c0 and c1 are gap indices, or -1
// for no answer. Rows are 40 apart and centred. With four cards, c0 = 1 and c1 = 2 there are six
// rows, from -100 to 100 around the anchor: two cards, the first contestant's row, a card, the
// opponent's row, the last card.
void CJunbanInfla2D::ShowChoices(int32_t c0, int32_t c1) {
    const int32_t n = CardCount;
    const bool noAnswer = c0 == -1 || c1 == -1;
    const bool same = c0 == c1 || noAnswer;
    const int32_t rows = same ? n + 1 : n + 2;
    const int32_t base = (rows / 2) * 40;
    const int32_t shift = rows % 2 != 0 ? 0 : -20;
    int32_t s0 = c0 + 1, s1 = c1 + 1;
    // The row opened for the earlier gap pushes the later one down by one. With c0 = 1 and c1 = 2,
    // s0 is 2 and s1 goes from 3 to 4.
    if (!noAnswer && s0 != s1) {
        if (s0 > s1)
            ++s0;
        else
            ++s1;
    }
    // A contestant without an answer shares the other's row: c0 = -1 and c1 = 2 give 3 for both.
    // If neither answered, both are 0, which matches no row because i is at least 1 when compared,
    // and the icons stay where they are.
    if (noAnswer) {
        s0 = (c0 != -1 ? c0 : c1) + 1;
        if (c1 == -1) s1 = s0;
    }
    float p[2] = {};
    Anchor(0x0100, p);
    const float x = p[0], y = p[1];
    int32_t i = 0;
    for (CJunbanInfla2DCard* c : Cards) {
        if (c == nullptr || c->Shown == 0) continue;
        c->MoveTo(x, y - float(base - 40 * i + shift), kJunbanGlideFrames);
        ++i;
        // A contestant's row follows the card its gap comes after; both may share it.
        const float e = y - float(base - 40 * i + shift);
        bool taken = false;
        if (s0 == i) {
            // All the gap buttons glide to this row, not only the chosen one; CloseOtherGaps is
            // what closes the rest.
            if (c0 != -1)
                for (int32_t g = 0; g < n - 1 && g < kJunbanGapButtons; ++g) Gaps[g]->MoveTo(x, e, kJunbanGlideFrames);
            YouIcon->Object->SetPosition(YouIcon->Object->m_x, e);
            taken = true;
        }
        if (s1 == i) {
            OpponentIcon->Object->SetPosition(OpponentIcon->Object->m_x, e);
            if (c1 != -1) {
                float q[2] = {};
                Anchor(0x0600, q);
                // The opponent's button starts at its side anchor, already level with the row, so
                // the glide is purely horizontal. Its flags are set here directly because Open
                // would clear Selected.
                OpponentChoice->Object->SetPosition(q[0], e);
                OpponentChoice->Shown = 1;
                OpponentChoice->Selected = 1;
                OpponentChoice->TextHidden = 0;
                ShowAnim(OpponentChoice->Object, 5);
                DesignScale(OpponentChoice->Object, 0.8f, 0.8f);
                OpponentChoice->Object->m_time = 10.0f;
                OpponentChoice->MoveTo(x, e, kJunbanGlideFrames);
            }
            taken = true;
        }
        // Counted once even when both contestants share the row, matching the n + 1 rows reserved
        // for that case.
        if (taken) ++i;
    }
    if (same && c0 != -1) OpponentChoice->HideTextOnArrival = 1;
}

// Passing -1 closes every gap button in use, since no index equals it.
void CJunbanInfla2D::CloseOtherGaps(int32_t c0) {
    for (int32_t i = 0; i < CardCount - 1 && i < kJunbanGapButtons; ++i)
        if (i != c0) Gaps[i]->Close();
}

void CJunbanInfla2D::PlaceIcon(int32_t contestant, int32_t noAnswer) {
    CJunbanInfla2DIcon* icon = contestant == 0 ? YouIcon : OpponentIcon;
    if (icon == nullptr) return;
    float p[2] = {icon->Object->m_x, icon->Object->m_y};
    Anchor(contestant == 0 ? 0x0300u : 0x0400u, p);
    // Changes only x; the height is the one ShowChoices gave the icon.
    icon->Object->SetPosition(p[0], icon->Object->m_y);
    icon->Shown = 1;
    // Without an answer the icon is marked Shown but its opening animation is not started.
    if (noAnswer == 0) icon->Open();
}

void CJunbanInfla2D::ShowMark(CSEObj* const* marks, int32_t contestant, int32_t gap, int32_t anim) {
    const int32_t c = contestant & 1;
    CJunbanInfla2DIcon* icon = c == 0 ? YouIcon : OpponentIcon;
    CSEObj* mark = marks[c];
    // The mark copies the icon's position, so the icon must already be on its row.
    if (mark != nullptr && icon != nullptr) mark->SetPosition(icon->Object->m_x, icon->Object->m_y);
    ShowAnim(mark, 0, 1);
    // The first contestant's button is looked up by gap, and an index out of range gives none. The
    // opponent has a single button, so gap is ignored there.
    CJunbanInfla2DSelButton* button = c == 0 ? (gap >= 0 && gap < kJunbanGapButtons ? Gaps[gap] : nullptr) : OpponentChoice;
    if (button != nullptr) button->Object->SetAnim(anim, 0);
}

void CJunbanInfla2D::ShowRight(int32_t contestant, int32_t gap) { ShowMark(RightMarks, contestant, gap, 6); }
void CJunbanInfla2D::ShowWrong(int32_t contestant, int32_t gap) { ShowMark(WrongMarks, contestant, gap, 7); }

void CJunbanInfla2D::ShowBonus(int32_t contestant) {
    CSEObj* mark = BonusMarks[contestant & 1];
    StampFrame(mark, 11, 5.0f);
    ShowAnim(mark, 0, 1);
    DesignScale(mark, 0.8f, 0.8f);
}

void CJunbanInfla2D::CloseIcon(int32_t contestant) {
    if (CJunbanInfla2DIcon* icon = contestant == 0 ? YouIcon : OpponentIcon) icon->Close();
}

void CJunbanInfla2D::CloseCards() {
    for (CJunbanInfla2DCard* c : Cards)
        if (c != nullptr && c->Shown != 0) c->Close();
}

void CJunbanInfla2D::CloseBoard() {
    if (CSEObj* o = Obj(0)) o->SetAnim(1, 0);
}

void CJunbanInfla2D::CloseChoices(int32_t c0, int32_t c1) {
    if (c0 >= 0 && c0 < kJunbanGapButtons && Gaps[c0] != nullptr) Gaps[c0]->Close();
    // c1 only tells whether the opponent answered; its value selects nothing.
    if (c1 != -1 && OpponentChoice != nullptr) OpponentChoice->Close();
}

// Hidden cards drop out of layout, dealing, gliding and drawing, but keep their text until it is
// replaced.
void CJunbanInfla2D::ClearCards() {
    for (CJunbanInfla2DCard* c : Cards)
        if (c != nullptr) c->Shown = 0;
}

void CJunbanInfla2D::Update() {
    if (IsReadyFlag == 0) return;
    Machine.Run();
    // Runs whether or not the button is Shown, unlike the gaps and cards below, which glide only
    // while Shown.
    OpponentChoice->Machine.Run();
    for (CJunbanInfla2DSelButton* g : Gaps)
        if (g->Shown != 0) g->Machine.Run();
    for (CJunbanInfla2DCard* c : Cards)
        if (c->Shown != 0) c->Machine.Run();
}

// Only text is drawn here. Once IsReadyFlag is set every widget exists, so the loops need no null
// tests.
void CJunbanInfla2D::Draw() {
    if (IsReadyFlag == 0) return;
    for (CJunbanInfla2DCard* c : Cards) c->Draw();
    Info->Draw();
    OpponentChoice->Draw();
    for (CJunbanInfla2DSelButton* g : Gaps)
        if (g->Shown != 0) g->Draw();
    YouIcon->Draw();
    OpponentIcon->Draw();
}

}  // namespace mng_quelbo
