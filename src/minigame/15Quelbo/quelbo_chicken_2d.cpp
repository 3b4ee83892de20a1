/*
 * Runs a quiz screen with two ladders of numbered rungs, a digit roulette and a zooming answer
 * number. IsReady builds the ladders, marks and answer once the layout has loaded; Update and Draw
 * do nothing before that. Calls such as StepUp, PrepareReveal and BeginReveal set rung flags and
 * start animations, while the timed parts run as steps on the screen's machine and on one machine
 * per ladder, which Update advances. Update also copies node positions and opacity from the boards
 * into the rungs, and Draw prints the labels from those copies. CorrectRung ties the parts
 * together: it picks the revealed rung, the roulette's stop and the answer's value.
 */
#include "src/minigame/15Quelbo/quelbo_chicken_2d.h"

#include <cmath>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"

namespace mng_quelbo {

namespace chicken_screen_local {

// Indexed by a rung's State: 0 unlit, 1 lit, 2 correct and climbed to exactly, 3 correct but not
// the rung reached, 4 lit above the correct one. The top byte is the alpha.
constexpr uint32_t kRungColours[5] = {0xFFBFBFBFu, 0xCC0000CCu, 0xFF00FFFFu, 0xFF008000u, 0x99001A99u};
constexpr uint32_t kDigitLit = 0xFF58FFFFu;
constexpr float kDigitWidth = 52.0f, kPointWidth = 19.0f, kCharHeight = 64.0f;

// Whole frames in 1/divisor of a second: at 60 frames a second a divisor of 30 gives 2. A rate
// below the divisor gives 0.
int32_t FramesPer(float divisor) { return int32_t(std::floor(QuelboFrameRate() / divisor)); }
// A null object leaves out as the caller filled it, so callers set a fallback first.
void NodePoint(CSEPlayState* object, uint32_t node, float out[2]) {
    if (object == nullptr) return;
    object->AttachNodePosition(node, out, 1);
    object->Evaluate();
}
CSEObj* CopyOf(CCSEObjAll* layout, int32_t index, uint16_t priority) {
    CSEObj* o = new CSEObj(layout->GetSlot(), index, 0);
    o->m_priority = priority;
    return o;
}
// The lead-byte ranges of Shift-JIS; the gap from 0xA0 to 0xDF holds one-byte characters.
bool IsDoubleByteLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// Appends a text, never past the 128-byte field and never half of a two-byte character.
void Append(char* out, const char* text) {
    if (text == nullptr) return;
    size_t used = std::strlen(out);
    const size_t limit = size_t(kChickenTextBytes) - 1;
    for (size_t i = 0; text[i] != '\0';) {
        // A lead byte directly before the terminator counts as one byte, so the copy does not run
        // past the end of the text.
        const size_t n = IsDoubleByteLead(uint8_t(text[i])) && text[i + 1] != '\0' ? 2 : 1;
        // One byte is kept for the terminator. With 126 bytes used, a two-byte character would
        // need 128 against a limit of 127, so the text stops there.
        if (used + n > limit) break;
        std::memcpy(out + used, text + i, n);
        used += n;
        i += n;
    }
    out[used] = '\0';
}
// Gives 0 for zero and for negative values.
int32_t DecimalDigits(int32_t v) {
    int32_t n = 0;
    for (; v > 0; v /= 10) ++n;
    return n;
}
// One part of a label in reading order, as Shift-JIS full-width digits (the point stays half-width), and
// its spacer of the same width.
void ConvertPart(const char* reversed, int32_t n, char* text, char* spacer) {
    // The input runs from the lowest digit up, so it is read backwards. A part of twelve digits
    // and a point takes 25 bytes plus the terminator, well inside the callers' 64.
    int32_t t = 0, s = 0;
    for (int32_t i = n - 1; i >= 0; --i) {
        const char c = reversed[i];
        if (c == '.') {
            text[t++] = '.';
            spacer[s++] = ' ';
            continue;
        }
        if (c == ' ') {
            text[t++] = char(0x81);
            text[t++] = char(0x40);
        } else {
            text[t++] = char(0x82);
            // Full-width digits follow one another from 0x82 0x4F, so '5' becomes 0x82 0x54.
            text[t++] = char(0x4F + (c - '0'));
        }
        spacer[s++] = char(0x81);
        spacer[s++] = char(0x40);
    }
    text[t] = spacer[s] = '\0';
}
uint32_t WithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | (alpha << 24); }

}  // namespace chicken_screen_local

using namespace chicken_screen_local;

// ---- the ladder

CChicken2D::CLadder::CLadder(CChicken2D* screen, int32_t slot) : Screen(screen) {
    Machine.owner = this;
    for (int32_t j = 0; j < kChickenRungs; ++j) {
        CRung& r = Rungs[j];
        r.Index = j;
        r.Ladder = this;
        r.Object = new CSEObj(slot, 1, 0);
        r.Object->m_priority = 0xF000;
        DesignPlace(r.Object, 0.0f, 0.0f);
    }
}

CChicken2D::CLadder::~CLadder() {
    for (CRung& r : Rungs) delete r.Object;
}

// Climbed goes back to 0 here, so a count set while the ladder is closed is lost. Rungs that
// ShowOpponentClimb has already shown keep their state.
void CChicken2D::CLadder::Open() {
    if (IsOpen != 0) return;
    IsOpen = 1;
    Climbed = 0;
    for (CRung& r : Rungs)
        if (r.Shown == 0) {
            r.Shown = 1;
            r.State = 0;
            r.Object->SetAlpha(1.0f);
        }
}

void CChicken2D::CLadder::Close() {
    if (IsOpen == 0) return;
    // Drops a pending StepDown or StepOpponentClimb, which would otherwise go on changing rungs
    // after the flags are cleared.
    Machine.Clear();
    for (CRung& r : Rungs) {
        if (r.Shown != 0 && (r.Lit != 0 || r.Revealed != 0)) r.Object->SetAnim(1, 0);
        r.Shown = r.Lit = r.Revealed = r.BlinkUnison = r.BlinkStaggered = 0;
    }
    IsOpen = 0;
}

// Marks the correct rung, then the lit rungs above it. With Climbed 7 and CorrectRung 5, index 4
// gets state 3, indices 5 and 6 get state 4, and the step down starts after a third of a second. A
// climb that ends at or below the correct rung stays lit as it is.
void CChicken2D::CLadder::Reveal() {
    if (CorrectRung < 1 || CorrectRung > kChickenRungs) return;
    CRung& c = Rungs[CorrectRung - 1];
    if (c.Shown != 0 && c.Revealed == 0) {
        c.Revealed = 1;
        const bool exact = Climbed == CorrectRung;
        c.State = exact ? 2 : 3;
        StampFrame(c.Object, 0, 0.0f);
        StampFrame(c.Object, 4, 15.0f);
        ShowAnim(c.Object, exact ? 5 : 6);
    }
    for (int32_t j = CorrectRung; j < kChickenRungs; ++j) {
        CRung& r = Rungs[j];
        if (r.Shown != 0 && r.Lit != 0) {
            r.State = 4;
            r.Object->SetAnim(7, 0);
        }
    }
    if (CorrectRung < Climbed) Machine.Go(&CLadder::StepDown, FramesPer(3.0f));
}

// Puts out one rung per call from the top of the climb. It doesn't end at the correct rung: that
// one is passed over and the rungs below it go out too, until Climbed is 0. From 7 with rung 5
// correct, rungs 7, 6, 4, 3, 2 and 1 go out and 5 stays lit.
void CChicken2D::CLadder::StepDown() {
    if (Climbed != CorrectRung && Climbed > 0) {
        CRung& r = Rungs[Climbed - 1];
        if (r.Shown != 0 && r.Lit != 0 && r.Revealed == 0) {
            r.State = 0;
            r.Lit = 0;
            r.Object->SetAnim(1, 0);
        }
    }
    if (Climbed > 0) --Climbed;
    if (Climbed <= 0)
        Machine.Stop();
    else
        Machine.Go(&CLadder::StepDown, FramesPer(30.0f));
}

// Lights the lowest unlit rung below Climbed and schedules itself again, so the climb grows
// upwards one rung at a time. The call that finds nothing left to light stops the machine.
void CChicken2D::CLadder::StepOpponentClimb() {
    for (int32_t j = 0; j < Climbed && j < kChickenRungs; ++j) {
        CRung& r = Rungs[j];
        if (r.Lit != 0) continue;
        r.Lit = 1;
        r.State = 1;
        StampFrame(r.Object, 0, 0.0f);
        ShowAnim(r.Object, 4);
        Machine.Go(&CLadder::StepOpponentClimb, FramesPer(30.0f));
        return;
    }
    Machine.Stop();
}

// ---- the answer number

CChicken2D::CAnswerNumber2D::CAnswerNumber2D(int32_t slot) {
    Object = new CSEObj(slot, 14, 0);
    Object->m_priority = 0xB000;
    Object->m_order = 10;
}

CChicken2D::CAnswerNumber2D::~CAnswerNumber2D() { delete Object; }

void CChicken2D::CAnswerNumber2D::Open() {
    IsOpen = 1;
    ReleaseAndShow(Object);
}

void CChicken2D::CAnswerNumber2D::Close() {
    IsOpen = 0;
    HoldAndHide(Object);
}

// The same object can show a digit or the point: each setter hides the other's node and sets the
// matching width, which Layout later adds up.
void CChicken2D::CAnswerNumber2D::SetDigit(int32_t digit) {
    Object->SetNodeHidden(0x0000, 0);
    Object->SetNodeHidden(0x0100, 1);
    Object->SetNodeTime(1, float(digit));
    Width = kDigitWidth;
    Height = kCharHeight;
}

void CChicken2D::CAnswerNumber2D::SetPoint() {
    Object->SetNodeHidden(0x0000, 1);
    Object->SetNodeHidden(0x0100, 0);
    Width = kPointWidth;
    Height = kCharHeight;
}

void CChicken2D::CAnswerNumber2D::Place() {
    // X and Y are the top left corner in design units, while the object is positioned by its
    // centre, hence the half width and height.
    Object->SetPosition(DesignToScreenX(X + Width * ScaleX / 2.0f), DesignToScreenY(Y + Height * ScaleY / 2.0f));
    Object->SetScale(ScaleX * kDesignScale, ScaleY * kDesignScale, 0);
}

CChicken2D::CAnswer2D::CAnswer2D(int32_t slot) {
    for (CAnswerNumber2D*& c : Chars) c = new CAnswerNumber2D(slot);
}

CChicken2D::CAnswer2D::~CAnswer2D() {
    for (CAnswerNumber2D* c : Chars) delete c;
}

// Fills Chars from the lowest digit up, so index 0 is the rightmost character. The point flag
// forces one more digit after a point: 5 with one decimal is stored as 5, point, 0 and reads 0.5.
// Zero still gives one digit, and ten characters are the limit.
void CChicken2D::CAnswer2D::SetNumber(int32_t value, int32_t decimals) {
    if (value < 0) value = 0;
    int32_t n = 0, written = 0;
    bool point = false;
    do {
        point = false;
        Chars[n++]->SetDigit(value % 10);
        value /= 10;
        ++written;
        if (decimals > 0 && written == decimals && n < 10) {
            Chars[n++]->SetPoint();
            point = true;
        }
    } while (n < 10 && (value > 0 || written < decimals || point));
    Count = n;
    // Characters are opened and closed only while the number itself is open; Count is updated
    // either way.
    if (IsOpen == 0) return;
    for (int32_t i = 0; i < 10; ++i) {
        if (i < Count && Chars[i]->IsOpen == 0) Chars[i]->Open();
        if (i >= Count && Chars[i]->IsOpen != 0) Chars[i]->Close();
    }
}

// Total stays unscaled because Draw uses it to reserve the full-size width while the number is
// still zooming.
void CChicken2D::CAnswer2D::Layout() {
    Total = 0.0f;
    float h = 0.0f;
    for (int32_t i = 0; i < Count; ++i) {
        Total += Chars[i]->Width;
        if (Chars[i]->Height > h) h = Chars[i]->Height;
    }
    float x = CentreX - ScaleX * Total / 2.0f;
    const float y = CentreY - ScaleX * h / 2.0f;
    // From the last index down, since the highest digit is stored last and belongs on the left.
    for (int32_t i = Count - 1; i >= 0; --i) {
        CAnswerNumber2D* c = Chars[i];
        c->X = x;
        c->Y = y;
        c->ScaleX = ScaleX;
        c->ScaleY = ScaleY;
        c->Place();
        x += c->Width * ScaleX;
    }
}

void CChicken2D::CAnswer2D::SetAlpha(float alpha) {
    for (CAnswerNumber2D* c : Chars) c->Object->SetAlpha(alpha);
}

// ---- the screen

CChicken2D::CChicken2D(int32_t twoPlayer) : TwoPlayer(twoPlayer != 0 ? 1 : 0) {
    Machine.owner = this;
    LayoutAll = new CCSEObjAll(kChickenProject, 0);
}

CChicken2D::~CChicken2D() {
    // The roulette cue is held by its handle until StepRouletteStop, so a screen destroyed during
    // the spin has to stop it here.
    if (RouletteSound != kNoQuelboSound) CQuelboSoundLayer::Get().StopCue(RouletteSound);
    delete Answer;
    for (int32_t c = 0; c < 2; ++c) {
        delete Ladders[c];
        delete ExactMarks[c];
        delete BustMarks[c];
        delete BonusNumbers[c];
    }
    // Only the second answer panel is a copy; the first belongs to the layout. The layout is
    // deleted last, after the objects created in its slot.
    delete OwnedPanel;
    delete LayoutAll;
}

CSEObj* CChicken2D::Obj(int32_t i) const { return LayoutAll != nullptr ? LayoutAll->GetObj(i) : nullptr; }

// Meant to be polled: it returns false until the layout is ready, builds everything on the first
// success and afterwards just returns true.
bool CChicken2D::IsReady() {
    if (Ready != 0) return true;
    if (!PollLayoutReady(LayoutAll)) return false;
    Ready = 1;
    SetLayoutPriority(LayoutAll, 0xFFFF);
    const int32_t slot = LayoutAll->GetSlot();
    for (int32_t c = 0; c < 2; ++c) {
        Ladders[c] = new CLadder(this, slot);
        float mark[2] = {}, bonus[2] = {};
        // Nodes 1 and 2 of object 3 give the mark positions of contestants 0 and 1, and nodes 3
        // and 4 those of the bonus numbers.
        NodePoint(Obj(3), uint32_t(c + 1), mark);
        NodePoint(Obj(3), uint32_t(c + 3), bonus);
        ExactMarks[c] = CopyOf(LayoutAll, 6, kCseDefaultPriority);
        BustMarks[c] = CopyOf(LayoutAll, 7, kCseDefaultPriority);
        BonusNumbers[c] = CopyOf(LayoutAll, 8, kCseDefaultPriority);
        for (CSEObj* o : {ExactMarks[c], BustMarks[c]}) {
            DesignPlace(o, 0.0f, 0.0f);
            // Has to follow DesignPlace, so that the node's point is the last position set.
            o->SetPosition(mark[0], mark[1]);
        }
        DesignPlace(BonusNumbers[c], 0.0f, 0.0f);
        BonusNumbers[c]->SetPosition(bonus[0], bonus[1]);
    }
    if (CSEObj* o = Obj(11)) o->m_priority = 0xD000;
    if (CSEObj* o = Obj(9)) o->m_priority = 0xB000;
    if (CSEObj* o = Obj(12)) o->m_order = -1;
    AnswerPanels[0] = Obj(4);
    if (TwoPlayer != 0) {
        if (CSEObj* board = Obj(0)) {
            board->SetNodeHidden(2, 1);
            board->SetNodeHidden(3, 1);
        }
        OwnedPanel = CopyOf(LayoutAll, 4, 0xFFFF);
        AnswerPanels[1] = OwnedPanel;
        DesignMove(AnswerPanels[0], -329.0f, 100.0f);
        DesignMove(AnswerPanels[1], 133.0f, 100.0f);
        DesignScale(AnswerPanels[0], 0.85f, 0.85f);
        DesignScale(AnswerPanels[1], 0.85f, 0.85f);
    }
    Answer = new CAnswer2D(slot);
    // Must be set before SetRange below, because SetNumber opens the characters only on an open
    // number. Alpha 0 keeps it unseen until the reveal.
    Answer->IsOpen = 1;
    Answer->SetAlpha(0.0f);
    // Values given before the ladders and the answer existed were only stored, so both setters run
    // again to pass them on. The rung goes first because SetRange works out the answer from it.
    SetCorrectRung(CorrectRung);
    SetRange(BaseValue, StepValue, Decimals);
    return true;
}

// Only the pointer is kept, so the caller's text must outlive its use here. Rung labels take up a
// new prefix or suffix at the next SetRange.
void CChicken2D::SetPrefix(const char* text) { Prefix = text != nullptr && text[0] != '\0' ? text : nullptr; }
void CChicken2D::SetSuffix(const char* text) { Suffix = text != nullptr && text[0] != '\0' ? text : nullptr; }

// The answer number is not recalculated here; after a change of rung SetRange has to run again.
void CChicken2D::SetCorrectRung(int32_t rung) {
    CorrectRung = rung;
    for (CLadder* l : Ladders)
        if (l != nullptr) l->CorrectRung = rung;
}

// Splits a value into two strings drawn over each other: label holds the fixed digits with a gap,
// digitText the digit that changes from rung to rung, padded with spaces. For 150 with step 10,
// the low part is 0, the changing digit 5 and the high part 1.
void CChicken2D::FormatRung(int32_t value, char* label, char* digitText) const {
    // Digits from the lowest upwards into three parts: below the step's leading digit, the changing digit
    // and above it.
    char low[24] = {}, change[24] = {}, high[24] = {};
    int32_t nl = 0, nc = 0, nh = 0;
    int32_t step = StepValue;
    int32_t v = value < 0 ? 0 : value;
    int32_t decimalsLeft = Decimals;
    bool afterPoint = false;
    for (int32_t k = 0; k < DigitCount && k < 12; ++k) {
        const int32_t digit = v % 10;
        v /= 10;
        int32_t part;  // 0 low, 1 changing, 2 high
        // Dividing the step by ten once per digit finds its leading digit: a step of 10 gives one
        // low digit, then the changing one, and everything after that is high.
        if (step / 10 != 0) {
            part = 0;
            step /= 10;
        } else if (step != 0) {
            part = 1;
            step = 0;
        } else {
            part = 2;
        }
        // Leading zeros become blanks that keep their width, so 90 in a three-digit range is a
        // blank, 9, 0. The lowest digit, the decimals and the digit just left of the point are
        // still printed.
        const bool blank = digit == 0 && v == 0 && k > 0 && decimalsLeft <= 0 && !afterPoint;
        const char c = blank ? ' ' : char('0' + digit);
        if (part == 0) low[nl++] = c;
        else if (part == 1) change[nc++] = c;
        else high[nh++] = c;
        afterPoint = false;
        if (decimalsLeft > 0 && --decimalsLeft == 0) {
            // A point above the changing digit goes to the high part, since the changing part
            // holds only the digit. For 15 with step 5 and one decimal, high is "1." and change is
            // "5".
            if (part == 0) low[nl++] = '.';
            else high[nh++] = '.';
            afterPoint = true;
        }
    }
    char lowText[64], lowSpacer[64], changeText[64], changeSpacer[64], highText[64], highSpacer[64];
    ConvertPart(low, nl, lowText, lowSpacer);
    ConvertPart(change, nc, changeText, changeSpacer);
    ConvertPart(high, nh, highText, highSpacer);
    const char* prefix = Prefix != nullptr ? Prefix : "";
    const char* suffix = Suffix != nullptr ? Suffix : "";
    // "%s%s  %s%s", cut at the field's end.
    label[0] = '\0';
    for (const char* part : {prefix, static_cast<const char*>(highText), "  ", static_cast<const char*>(lowText), suffix})
        Append(label, part);
    digitText[0] = '\0';
    Append(digitText, highSpacer);
    // Two bytes of prefix or suffix count as one full-width space: a prefix of two double-byte
    // characters is 4 bytes and gives two spaces, which keeps the changing digit over its gap.
    for (size_t i = 0; i < std::strlen(prefix) / 2; ++i) Append(digitText, "\x81\x40");
    Append(digitText, changeText);
    Append(digitText, lowSpacer);
    for (size_t i = 0; i < std::strlen(suffix) / 2; ++i) Append(digitText, "\x81\x40");
}

void CChicken2D::SetRange(int32_t base, int32_t step, int32_t decimals) {
    BaseValue = base;
    StepValue = step;
    Decimals = decimals;
    // The top rung's value sets the digit count for all rungs, so their labels line up.
    const int32_t n = DecimalDigits(base + 9 * step);
    // Leaves room for a zero before the point: a top value of 9 with one decimal has one digit but
    // needs two, as in 0.9.
    DigitCount = decimals >= n ? n + 1 : n;
    for (CLadder* l : Ladders)
        if (l != nullptr)
            for (int32_t j = 0; j < kChickenRungs; ++j) FormatRung(base + j * step, l->Rungs[j].Label, l->Rungs[j].DigitText);
    if (Answer != nullptr) {
        // Rung numbers start at 1: base 100, step 25 and CorrectRung 4 give 175.
        Answer->SetNumber(base + (CorrectRung - 1) * step, decimals);
        Answer->ScaleX = Answer->ScaleY = 0.0f;
        Answer->Layout();
    }
}

void CChicken2D::Open() {
    if (IsOpen != 0) return;
    IsOpen = 1;
    AnswerAlpha = 0.0f;
    Revealed = 0;
    for (CLadder* l : Ladders)
        if (l != nullptr) l->Climbed = 0;
    ShowAnim(Obj(12), 0, 2, 0x100);
    for (CSEObj* panel : AnswerPanels) ShowAnim(panel, 0);
    // With one player only ladder 0 opens now. Ladder 1 stays closed until PrepareReveal opens it.
    if (TwoPlayer == 0) {
        ShowAnim(Obj(0), 0, 2, 0x100);
        if (Ladders[0] != nullptr) Ladders[0]->Open();
        return;
    }
    IntroAlpha = 0.0f;
    for (int32_t i : {0, 5, 13})
        if (CSEObj* o = Obj(i)) {
            ReleaseAndShow(o);
            StampFrame(o, 0, 100.0f);
            o->SetAnim(2, 0);
            o->SetAlpha(0.0f);
        }
    if (CSEObj* board = Obj(0)) {
        board->SetAnim(3, 0);
        board->m_time = 45.0f;
    }
    Machine.Go(&CChicken2D::StepIntro);
    for (CLadder* l : Ladders)
        if (l != nullptr) l->Open();
}

void CChicken2D::StepIntro() {
    // The intro lasts a sixth of a second.
    IntroAlpha += QuelboFrameTime() * 6.0f;
    const bool done = IntroAlpha >= 1.0f;
    if (done) IntroAlpha = 1.0f;
    const float a = IntroAlpha;
    for (int32_t i : {0, 5, 13})
        if (CSEObj* o = Obj(i)) {
            // The offset shrinks with the square of what is left, so the slide slows towards its
            // end: 50 units at the start, 12.5 halfway, 0 when done.
            DesignMove(o, (1.0f - a) * (1.0f - a) * 50.0f, 0.0f);
            o->SetAlpha(a);
        }
    if (done) Machine.Stop();
}

void CChicken2D::StepUp(int32_t c) {
    CLadder* l = Ladders[c & 1];
    if (l == nullptr) return;
    // The panel changes only on a contestant's first step, so this test must come before Climbed
    // is raised.
    if (l->Climbed == 0 && AnswerPanels[c & 1] != nullptr) AnswerPanels[c & 1]->SetAnim(3, 0);
    if (l->Climbed >= kChickenRungs) return;
    CRung& r = l->Rungs[l->Climbed];
    if (r.Shown != 0 && r.Lit == 0) {
        r.Lit = 1;
        r.State = 1;
        r.Object->SetAlpha(1.0f);
        // Two ladders side by side use narrower rungs; PrepareReveal widens the lit ones again.
        DesignScale(r.Object, TwoPlayer != 0 ? 0.7f : 1.0f, 1.0f);
        ShowAnim(r.Object, 0, 2, 0x100);
    }
    ++l->Climbed;
}

void CChicken2D::ShowDecided(int32_t c) {
    CLadder* l = Ladders[c & 1];
    if (l == nullptr || l->Climbed <= 0 || AnswerPanels[c & 1] == nullptr) return;
    AnswerPanels[c & 1]->SetAnim(10, 0);
    PlayQuelboCue(858, 11);
}

// Takes the exactly hit rung (state 2) as well as plain lit ones, while BlinkWinningClimb takes
// state 1 only. A rung already blinking keeps its first kind of blink.
void CChicken2D::BlinkExactClimb(int32_t c) {
    if (CLadder* l = Ladders[c & 1])
        for (CRung& r : l->Rungs)
            if ((r.State == 1 || r.State == 2) && r.BlinkStaggered == 0 && r.BlinkUnison == 0) r.BlinkStaggered = 1;
}

void CChicken2D::BlinkWinningClimb(int32_t c) {
    if (CLadder* l = Ladders[c & 1])
        for (CRung& r : l->Rungs)
            if (r.State == 1 && r.BlinkStaggered == 0 && r.BlinkUnison == 0) r.BlinkUnison = 1;
}

void CChicken2D::ShowExact(int32_t c) {
    CSEObj* o = ExactMarks[c & 1];
    StampFrame(o, 1, 0.0f);
    ShowAnim(o, 0, 1);
}

// Repeated calls do nothing until HideBonus. For 12 points the ones node is set to 2 and the tens
// node to 1; below ten the tens node is left alone.
void CChicken2D::ShowBonus(int32_t c, int32_t points) {
    if (BonusShown[c & 1] != 0) return;
    BonusShown[c & 1] = 1;
    CSEObj* o = BonusNumbers[c & 1];
    StampFrame(o, 12, float(points % 10));
    if (points / 10 > 0) StampFrame(o, 13, float((points / 10) % 10));
    ShowAnim(o, 0);
}

void CChicken2D::HideBonus(int32_t c) {
    if (BonusShown[c & 1] == 0) return;
    if (CSEObj* o = BonusNumbers[c & 1]) o->SetAnim(1, 0);
    BonusShown[c & 1] = 0;
}

void CChicken2D::ShowBust(int32_t c) {
    CSEObj* o = BustMarks[c & 1];
    StampFrame(o, 1, 0.0f);
    ShowAnim(o, 11, 1);
}

void CChicken2D::PrepareReveal() {
    ShowAnim(Obj(9), 0, 2, 0x100);
    for (CSEObj* panel : AnswerPanels)
        if (panel != nullptr) panel->SetAnim(1, 0);
    if (TwoPlayer == 0) {
        if (CSEObj* board = Obj(0)) board->SetAnim(3, 0);
        ShowAnim(Obj(5), 0, 2, 0x100);
    } else if (CSEObj* deco = Obj(13)) {
        deco->SetAnim(1, 0);
    }
    for (CLadder* l : Ladders) {
        if (l == nullptr) continue;
        // Does nothing to a ladder that is already open, so climbs made during the question
        // survive. With one player this is where ladder 1 opens.
        l->Open();
        for (CRung& r : l->Rungs)
            if (r.Shown != 0 && r.Lit != 0) {
                r.Object->SetAnim(3, 0);
                if (TwoPlayer != 0) {
                    DesignScale(r.Object, 1.0f, 1.0f);
                    r.Object->m_time = 10.0f;
                }
            }
    }
}

// Sets how far ShowOpponentClimb will light ladder 1. It must come after PrepareReveal has opened
// that ladder, because opening resets the count.
void CChicken2D::SetClimbed(int32_t count) {
    if (Ladders[1] != nullptr) Ladders[1]->Climbed = count < 0 ? 0 : (count > kChickenRungs ? kChickenRungs : count);
}

void CChicken2D::ShowOpponentClimb() {
    CLadder* l = Ladders[1];
    if (l == nullptr) return;
    for (CRung& r : l->Rungs)
        if (r.Shown == 0) {
            r.Shown = 1;
            r.State = 0;
            r.Object->SetAlpha(1.0f);
        }
    l->Machine.Go(&CLadder::StepOpponentClimb);
}

void CChicken2D::BeginReveal() {
    RouletteCount = 0;
    AnswerScale = 2.0f;
    if (CSEObj* roulette = Obj(11)) {
        StampFrame(roulette, 15, 0.0f);
        ShowAnim(roulette, 2);
    }
    PlayQuelboCue(604, 5);
    RouletteSound = CQuelboSoundLayer::Get().PlayCue(QuelboCue(604, 28));
    // Low rungs need the longer minimum because their digits come round early in each ten. Rungs 1
    // to 4 stop at counts 30 to 33 and rungs 5 to 10 at 24 to 29, so the spins are of similar
    // length.
    RouletteMinimum = CorrectRung < 5 ? 30 : 20;
    // Called directly so that the first digit shows at once; later ticks come from the machine.
    StepRouletteTick();
}

void CChicken2D::StepRouletteTick() {
    ++RouletteCount;
    StampFrame(Obj(11), 15, float(RouletteCount % 10));
    if (RouletteCount < 20)
        Machine.Go(&CChicken2D::StepRouletteTick, FramesPer(60.0f));
    else if (RouletteCount < RouletteMinimum || RouletteCount % 10 + 1 != CorrectRung)
        Machine.Go(&CChicken2D::StepRouletteTick, FramesPer(4.0f));
    else
        Machine.Go(&CChicken2D::StepRouletteStop);
}

void CChicken2D::StepRouletteStop() {
    // From here Update sizes and shows the answer; AnswerAlpha is still 0 from Open, so it fades
    // in from nothing.
    AnswerShown = 1;
    if (CSEObj* roulette = Obj(11)) roulette->SetAnim(3, 0);
    for (CLadder* l : Ladders)
        if (l != nullptr) l->Reveal();
    CQuelboSoundLayer::Get().StopCue(RouletteSound);
    RouletteSound = kNoQuelboSound;
    PlayQuelboCue(604, 3);
    PlayQuelboCue(604, 6);
    Machine.Go(&CChicken2D::StepZoom);
}

void CChicken2D::StepZoom() {
    const float interval = g_FrameRateRatioInverse > 1.0f ? g_FrameRateRatioInverse : 1.0f;
    // At an interval of 1, ten calls reach about 0.94 and the eleventh is clamped to 1, while the
    // scale shrinks from 2 to 1. Revealed is set only then, when the number is at full opacity.
    AnswerAlpha += interval * 0.09411765f;
    if (AnswerAlpha >= 1.0f) {
        AnswerAlpha = 1.0f;
        Revealed = 1;
        Machine.Stop();
    }
    AnswerScale = 2.0f - AnswerAlpha;
}

void CChicken2D::Close() {
    if (IsOpen == 0) return;
    // Stops an intro, roulette or zoom still in progress.
    Machine.Clear();
    for (int32_t i : {12, 0, 5, 11, 9})
        if (CSEObj* o = Obj(i)) o->SetAnim(1, 0);
    for (CLadder* l : Ladders)
        if (l != nullptr) l->Close();
    // Hands the answer over to the fade-out in Update, which keeps running on a closed screen.
    AnswerShown = 0;
    IsOpen = 0;
}

void CChicken2D::Update() {
    if (Ready == 0) return;
    // Runs before the node positions are read, so labels follow a board that StepIntro has moved
    // in the same frame.
    Machine.Run();
    const uint32_t frame = g_pActionManager != nullptr ? uint32_t(g_pActionManager->m_frameCounter) : 0u;
    for (int32_t c = 0; c < 2; ++c) {
        CLadder* l = Ladders[c];
        if (l == nullptr) continue;
        l->Machine.Run();
        CSEObj* board = Obj(c == 0 ? 0 : 5);
        for (CRung& r : l->Rungs) {
            // The blink is ten frames bright, ten dim. Since 164 leaves 4 when divided by 20, each
            // rung runs four frames ahead of the one below: index 0 dims at frame 10, index 1 at
            // frame 6.
            if (r.BlinkStaggered != 0)
                r.Object->SetAlpha((uint32_t(r.Index) * 164u + frame) % 20u > 9u ? 0.4f : 1.0f);
            else if (r.BlinkUnison != 0)
                r.Object->SetAlpha(frame % 20u > 9u ? 0.4f : 1.0f);
            // Starts from the old position, so a missing board leaves the rung where it was.
            float p[2] = {r.X, r.Y};
            NodePoint(board, uint32_t(4 + r.Index), p);
            r.X = p[0];
            r.Y = p[1];
            r.Object->SetPosition(r.X, r.Y);
        }
        // The labels fade in and out with their board; without a board, or while it is hidden (the other
        // contestant's board before its reveal), there is nothing to draw them on.
        CSENodeState state{};
        if (board != nullptr && !board->IsHidden()) {
            board->AttachNodeState(0, &state, 1);
            board->Evaluate();
        }
        // An alpha of 0 makes Draw skip the rung's texts altogether.
        for (CRung& r : l->Rungs) r.TextAlpha = state.alpha;
    }
    if (Answer == nullptr) return;
    if (AnswerShown != 0) {
        Answer->ScaleX = Answer->ScaleY = AnswerScale;
        Answer->Layout();
        Answer->SetAlpha(AnswerAlpha);
    } else if (AnswerAlpha > 0.0f) {
        // A full fade-out takes a sixth of a second.
        AnswerAlpha -= QuelboFrameTime() * 6.0f;
        if (AnswerAlpha < 0.0f) AnswerAlpha = 0.0f;
        Answer->SetAlpha(AnswerAlpha);
    }
}

void CChicken2D::Draw() {
    if (Ready == 0 || g_pFont == nullptr) return;
    CFont* font = g_pFont;
    if (AnswerAlpha != 0.0f && Answer != nullptr) {
        const char* prefix = Prefix != nullptr ? Prefix : "";
        const char* suffix = Suffix != nullptr ? Suffix : "";
        font->ResetDrawState();
        font->m_z = float(0xB000);
        FontSetDesignSize(40.0f);
        font->m_colour = WithAlpha(0xFF80E0FFu, uint32_t(std::floor(AnswerAlpha * 255.0f)));
        font->m_alpha = -1;
        const float c = font->GetTextWidth(prefix) / kDesignScale;
        const float e = font->GetTextWidth(suffix) / kDesignScale;
        const float w = Answer->Total;
        // Half the width of prefix, number and suffix together, centred on 512. With widths 40,
        // 104 and 60 it is 102, so the number's gap runs from 450 to 554.
        const float d = (c + w + e) / 2.0f;
        FontSetDesignPosition(512.0f - d + c, 250.0f, 20);
        font->DrawText(prefix);
        FontSetDesignPosition(512.0f + d - e, 250.0f, 17);
        font->DrawText(suffix);
        // The middle of that gap, 502 in the example. The centre depends on measured text widths,
        // so it is set here and the number laid out again.
        Answer->CentreX = ((512.0f - d + c) + (512.0f + d - e)) / 2.0f;
        Answer->CentreY = 240.0f;
        Answer->Layout();
    }
    const uint32_t frame = g_pActionManager != nullptr ? uint32_t(g_pActionManager->m_frameCounter) : 0u;
    for (CLadder* l : Ladders) {
        if (l == nullptr) continue;
        for (CRung& r : l->Rungs) {
            if (r.TextAlpha == 0) continue;
            const int32_t state = r.State < 0 || r.State > 4 ? 0 : r.State;
            uint32_t colour = kRungColours[state];
            // The colour's own alpha is scaled by the board's: 204 with a board alpha of 128 gives
            // 102.
            const uint32_t alpha = (colour >> 24) * r.TextAlpha / 255u;
            if (state == 3) {
                // The phase wraps at 65536, so one pulse takes about 80 frames. It adds 0 to 64 to
                // the green of 128.
                const float s = std::sin(float(uint16_t(frame * 819u)) * 6.2831853f / 65536.0f);
                uint32_t green = ((colour >> 8) & 0xFFu) + uint32_t(std::floor((s + 1.0f) * 32.0f));
                if (green > 255u) green = 255u;
                colour = (colour & 0xFFFF00FFu) | (green << 8);
            }
            font->ResetDrawState();
            FontSetDesignSize(26.0f);
            font->m_x = int32_t(std::floor(r.X));
            font->m_y = int32_t(std::floor(r.Y));
            font->m_align = kAlignCentre;
            font->m_colour = WithAlpha(colour, alpha);
            font->m_alpha = -1;
            font->m_z = float(0xE000);
            const float width = font->GetTextWidth(r.DigitText);
            // Measured once and kept for both draws: squeezing only one of the texts would move
            // the changing digit off its gap. A width of 200 gives a scale of 0.71.
            if (width > 142.0f) font->m_scaleX = 142.0f / width;
            font->DrawText(r.Label);
            // The changing digit is white on an unlit rung and highlighted on a lit or exactly hit
            // one; in states 3 and 4 it shares the label's colour, pulse included.
            const uint32_t digit = state == 0 ? 0xFFFFFFFFu : (state <= 2 ? kDigitLit : colour);
            font->m_colour = WithAlpha(digit, alpha);
            font->m_style = kFontStyleShadow;
            font->DrawText(r.DigitText);
        }
    }
}

}  // namespace mng_quelbo
