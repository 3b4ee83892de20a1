/*
 * Runs the answer entry in which a word is filled cell by cell from a few candidate characters.
 * Open clears the affixes, so prefix and suffix are set after it, and SetLength comes before
 * SetGivenCharacter because it empties the cells. Layout then places the cells, and for each
 * position SetCurrentPosition, SetCandidate and ShowCandidates lead to PickCandidate and
 * ReleasePick. Flags records which parts are on screen, so that Close and the hide methods dismiss
 * only those. Update advances fades, scrolling and the finger; Draw writes the texts at the
 * positions found there.
 */
#include "src/minigame/15Quelbo/quelbo_typing_2d.h"

#include <cmath>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"

namespace mng_quelbo {

namespace {

constexpr float kTypingCellWidth = 56.0f;
constexpr float kTypingRowY = 350.0f;
constexpr float kTypingAlphaSpeed = 12.0f;
constexpr float kTypingFingerDesign[kTypingSlots][2] = {{400.0f, 476.0f}, {624.0f, 476.0f}, {400.0f, 588.0f},
                                                        {624.0f, 588.0f}};
constexpr uint16_t kTypingTextPriority = 45056;

FingerPointer* TypingFinger() { return g_pQuelbo2D != nullptr ? g_pQuelbo2D->Finger : nullptr; }
// Turns a speed per second into a step per frame: at 60 frames a second, 12 becomes 0.2, a full
// fade in about five frames.
float TypingPerFrame(float perSecond) { return perSecond * QuelboFrameTime(); }
// Folds empty text into null, so drawing needs one test. The pointer itself is kept, so the
// caller's text must outlive its use here.
const char* NonEmpty(const char* text) { return text != nullptr && text[0] != '\0' ? text : nullptr; }
// Estimates the width from the byte count, not from measured glyphs: three bytes give 52. The text
// must not be null.
float AffixWidth(const char* text) {
    int32_t n = 0;
    while (text[n] != '\0') ++n;
    return 14.0f * float(n) + 10.0f;
}

// Moves a fade by one frame and stops it at 0 or 1. Cells and candidates share it, as both have
// Alpha and AlphaSpeed; a speed of zero means no fade is running.
template <class T>
void StepTypingAlpha(T& item) {
    if (item.AlphaSpeed == 0.0f) return;
    item.Alpha += item.AlphaSpeed;
    if (item.AlphaSpeed > 0.0f && item.Alpha >= 1.0f) {
        item.Alpha = 1.0f;
        item.AlphaSpeed = 0.0f;
    } else if (item.AlphaSpeed < 0.0f && item.Alpha <= 0.0f) {
        item.Alpha = 0.0f;
        item.AlphaSpeed = 0.0f;
    }
}

// Resets the shared font first, so nothing left by an earlier text carries over, and then sets all
// that DrawText needs here.
void TypingFont(float size, float alpha, float x, float y, int32_t align) {
    g_pFont->ResetDrawState();
    FontSetDesignSize(size);
    const int32_t a = int32_t(std::floor(alpha * 255.0f));
    g_pFont->m_alpha = a;
    // Replaces only the top byte with the alpha and keeps the colour: an alpha of 0.5 becomes 127.
    g_pFont->m_colour = (g_pFont->m_colour & 0x00FFFFFFu) | uint32_t(a) << 24;
    g_pFont->m_style = 1;
    g_pFont->m_align = align;
    g_pFont->m_x = int32_t(std::floor(x));
    g_pFont->m_y = int32_t(std::floor(y));
    g_pFont->m_z = float(kTypingTextPriority);
}

}  // namespace

CTyping2D::CTyping2D() {
    Steps.owner = this;
    LayoutProject = new CCSEObjAll(kTypingProject, 0);
}

CTyping2D::~CTyping2D() {
    for (TypingCell*& c : Cells) {
        // The cells own their object copies. The candidates below only borrow layout objects, so
        // just their structs are deleted.
        if (c != nullptr) delete c->Object;
        delete c;
        c = nullptr;
    }
    for (TypingCandidate*& c : Candidates) {
        delete c;
        c = nullptr;
    }
    delete LayoutProject;
}

CSEObj* CTyping2D::Obj(int32_t i) const { return LayoutProject != nullptr ? LayoutProject->GetObj(i) : nullptr; }

bool CTyping2D::IsReady() {
    // Also keeps the cells and candidates from being allocated twice.
    if (Ready != 0) return true;
    if (!PollLayoutReady(LayoutProject)) return false;
    Ready = 1;
    for (TypingCell*& c : Cells) {
        c = new TypingCell;
        // Each cell gets its own copy of object 6, because the cells stand side by side.
        c->Object = new CSEObj(LayoutProject->GetSlot(), 6, 0);
        DesignPlace(c->Object, 0.0f, 0.0f);
        c->Object->m_order = 1;
    }
    for (int32_t s = 0; s < kTypingSlots; ++s) {
        Candidates[s] = new TypingCandidate;
        Candidates[s]->Object = Obj(1 + s);
    }
    if (CSEObj* frame = Obj(7)) {
        frame->m_order = 1;
        StampFrame(frame, 17, 0.0f);
        DesignMove(frame, 512.0f, 350.0f);
    }
    if (CSEObj* indicator = Obj(13)) indicator->m_priority = 0xA000;
    for (int32_t i : {8, 10, 11})
        if (CSEObj* o = Obj(i)) o->m_order = 3;
    return true;
}

void CTyping2D::Open() {
    if ((Flags & kTypingOpen) != 0 || Ready == 0) return;
    Flags |= kTypingOpen;
    ShowAnim(Obj(0), 0, 2, 0x100);
    // Drops the affixes of the previous question, so new ones have to be set after Open.
    Prefix = Suffix = nullptr;
    FingerSlot = PreviousFingerSlot = -1;
    // Ends a row scroll that may still be running from before.
    Steps.Clear();
}

void CTyping2D::Close() {
    if ((Flags & kTypingOpen) == 0) return;
    Flags &= ~kTypingOpen;
    if (CSEObj* panel = Obj(0)) panel->SetAnim(1, 0);
    LeaveCells();
    HideCandidates();
    if ((Flags & kTypingIndicator) != 0) {
        if (CSEObj* o = Obj(13)) o->SetAnim(1, 0);
        Flags &= ~kTypingIndicator;
    }
    if ((Flags & kTypingMarker) != 0) {
        // Which marker is up follows from the compact flag, so the flag must not change between
        // showing and hiding it.
        if (CSEObj* o = Obj((Flags & kTypingCompact) != 0 ? 11 : 10)) o->SetAnim(1, 0);
        Flags &= ~kTypingMarker;
    }
    Steps.Clear();
}

// Empties what the player filled in and leaves the given characters in place.
void CTyping2D::ClearCells() {
    for (int32_t i = 0; i < Length; ++i)
        if (Cells[i] != nullptr && Cells[i]->Given == 0) Cells[i]->Text = nullptr;
}

void CTyping2D::SetLength(int32_t n) {
    Length = n < 0 ? 0 : (n > kTypingCells ? kTypingCells : n);
    // A new answer starts with empty cells and none given; SetGivenCharacter marks them again.
    for (TypingCell* c : Cells)
        if (c != nullptr) {
            c->Given = 0;
            c->Text = nullptr;
        }
}

void CTyping2D::SetPrefix(const char* text) { Prefix = NonEmpty(text); }
void CTyping2D::SetSuffix(const char* text) { Suffix = NonEmpty(text); }

// Marks the cell as given even when the text is empty. ClearCells then spares it, and the normal
// layout leaves out its cell object.
void CTyping2D::SetGivenCharacter(int32_t cell, const char* text) {
    if (cell < 0 || cell >= kTypingCells || Cells[cell] == nullptr) return;
    Cells[cell]->Text = NonEmpty(text);
    Cells[cell]->Given = 1;
}

void CTyping2D::SetCompact(bool on) {
    if (on)
        Flags |= kTypingCompact;
    else
        Flags &= ~kTypingCompact;
}

// Places the row in one of two ways. The normal row is centred and includes the affix widths; the
// compact row starts at BaseX inside its own frame and can scroll.
void CTyping2D::Layout() {
    if (Ready == 0) return;
    if ((Flags & kTypingCompact) == 0) {
        const float prefixW = Prefix != nullptr ? AffixWidth(Prefix) : 0.0f;
        const float suffixW = Suffix != nullptr ? AffixWidth(Suffix) : 0.0f;
        const float w = kTypingCellWidth * float(Length) + prefixW + suffixW;
        // Cell positions are centres, hence 540 and not 512. Five cells without affixes are 280
        // wide, so their centres run from 400 to 624, which is balanced around 512.
        float x = 540.0f - w / 2.0f;
        if (Prefix != nullptr) {
            x += prefixW;
            // The prefix is drawn right-aligned, so this is its right edge, 38 units before the
            // centre of the first cell.
            PrefixX = int16_t(std::floor(DesignToScreenX(x - 38.0f)));
            PrefixY = int16_t(std::floor(DesignToScreenY(kTypingRowY)));
        }
        for (int32_t i = 0; i < Length; ++i) {
            TypingCell* c = Cells[i];
            c->X = DesignToScreenX(x);
            c->Y = DesignToScreenY(kTypingRowY);
            c->Object->SetPosition(c->X, c->Y);
            c->Shown = 1;
            // Given cells show their character without the cell object behind it.
            if (c->Given == 0) {
                ReleaseAndShow(c->Object);
                c->Object->SetAnim(2, 0x100);
            }
            c->Alpha = 0.0f;
            c->AlphaSpeed = TypingPerFrame(kTypingAlphaSpeed);
            x += kTypingCellWidth;
        }
        if (Suffix != nullptr) {
            // x has already moved one cell past the last centre, so the left-aligned suffix begins
            // 38 units after that centre.
            SuffixX = int16_t(std::floor(DesignToScreenX(x - 18.0f)));
            SuffixY = int16_t(std::floor(DesignToScreenY(kTypingRowY)));
        }
        return;
    }
    // The frame plays its entrance once and stays until LeaveCells clears the flag.
    if ((Flags & kTypingCompactFrame) == 0) {
        Flags |= kTypingCompactFrame;
        ShowAnim(Obj(7), 0);
    }
    // Undoes the scrolling of the previous answer.
    RowX = BaseX;
    for (int32_t i = 0; i < Length; ++i) {
        TypingCell* c = Cells[i];
        c->X = BaseX + Spacing * float(i);
        c->Y = BaseY;
        c->Object->SetPosition(c->X, c->Y);
        c->Shown = 1;
        c->Alpha = 0.0f;
        c->AlphaSpeed = TypingPerFrame(kTypingAlphaSpeed);
    }
    // Fixed screen coordinates, because the compact row scrolls and its affixes do not move with
    // it.
    PrefixX = 504;
    PrefixY = 333;
    SuffixX = 775;
    SuffixY = 333;
}

// Position is stored unchecked; the methods that index Cells with it test the range themselves.
// The second argument only selects the picture stamped on object 12.
void CTyping2D::SetCurrentPosition(int32_t position, int32_t n) {
    Position = position;
    StampFrame(Obj(12), 20 + n, 0.0f);
}

void CTyping2D::SetCandidate(int32_t slot, const char* text) {
    if (slot < 0 || slot >= kTypingSlots || Candidates[slot] == nullptr) return;
    TypingCandidate* c = Candidates[slot];
    c->Text = text;
    // A candidate already on screen fades in again with its new text; a hidden one waits for
    // ShowCandidates.
    if (c->Shown != 0) {
        c->Alpha = 0.0f;
        c->AlphaSpeed = TypingPerFrame(kTypingAlphaSpeed);
    }
}

// Needs Layout to have run, since the marker is put at the position stored in the current cell.
void CTyping2D::ShowCandidates() {
    if (Ready == 0) return;
    Flags |= kTypingCandidates;
    ShowAnim(Obj(12), 0, 2, 0x100);
    for (TypingCandidate* c : Candidates) {
        c->Shown = 1;
        ReleaseAndShow(c->Object);
        // The first cell gets the full entrance from alpha 0. Later cells play animation 6 and go
        // on from the present alpha, so a candidate still fading does not jump.
        if (Position == 0) {
            if (c->Object != nullptr) {
                c->Object->SetAnim(0, 0);
                c->Object->SetNextAnim(3, 0x100);
            }
            c->Alpha = 0.0f;
        } else if (c->Object != nullptr) {
            c->Object->SetAnim(6, 0);
            c->Object->SetNextAnim(3, 0x100);
        }
        c->AlphaSpeed = TypingPerFrame(4.0f);
    }
    Flags |= kTypingMarker;
    CSEObj* marker = Obj((Flags & kTypingCompact) != 0 ? 11 : 10);
    const TypingCell* cell = Position >= 0 && Position < kTypingCells ? Cells[Position] : nullptr;
    if (marker != nullptr && cell != nullptr) marker->SetPosition(cell->X, cell->Y);
    ShowAnim(marker, 0, 2, 0x100);
}

// Leaves the marker alone; PickCandidate and Close take that down.
void CTyping2D::HideCandidates() {
    if ((Flags & kTypingCandidates) != 0) {
        if (CSEObj* o = Obj(12)) o->SetAnim(1, 0);
        Flags &= ~kTypingCandidates;
    }
    for (TypingCandidate* c : Candidates) {
        if (c == nullptr || c->Shown == 0) continue;
        c->Shown = 0;
        if (c->Object != nullptr) c->Object->SetAnim(1, 0);
        c->Alpha = 1.0f;
        c->AlphaSpeed = -TypingPerFrame(kTypingAlphaSpeed);
    }
}

void CTyping2D::MoveCursorToCell() {
    const TypingCell* cell = Position >= 0 && Position < kTypingCells ? Cells[Position] : nullptr;
    if (CSEObj* cursor = Obj(8); cursor != nullptr && cell != nullptr) cursor->SetPosition(cell->X, cell->Y);
}

// Writes the chosen text into the current cell and clears the choice away. The picked candidate
// stays visible until ReleasePick, while the others fade out at once.
void CTyping2D::PickCandidate(int32_t slot) {
    if (Ready == 0 || slot < 0 || slot >= kTypingSlots) return;
    PickedSlot = slot;
    if ((Flags & kTypingCandidates) != 0) {
        if (CSEObj* o = Obj(12)) o->SetAnim(1, 0);
        Flags &= ~kTypingCandidates;
    }
    if ((Flags & kTypingMarker) != 0) {
        if (CSEObj* o = Obj((Flags & kTypingCompact) != 0 ? 11 : 10)) o->SetAnim(1, 0);
        Flags &= ~kTypingMarker;
    }
    MoveCursorToCell();
    DesignScale(Obj(8), (Flags & kTypingCompact) != 0 ? 0.7647059f : 1.0f, 1.0f);
    ShowAnim(Obj(8), 18);
    TypingCandidate* picked = Candidates[slot];
    picked->Shown = 1;
    if (picked->Object != nullptr) {
        picked->Object->SetAnim(4, 0);
        picked->Object->SetNextAnim(5, 0x100);
    }
    picked->Alpha = 1.0f;
    picked->AlphaSpeed = 0.0f;
    if (Position >= 0 && Position < kTypingCells) Cells[Position]->Text = NonEmpty(picked->Text);
    for (int32_t s = 0; s < kTypingSlots; ++s) {
        TypingCandidate* c = Candidates[s];
        // Candidates that are already leaving must not restart their exit from full alpha.
        if (s == slot || c->Shown == 0) continue;
        c->Shown = 0;
        if (c->Object != nullptr) c->Object->SetAnim(7, 0);
        c->Alpha = 1.0f;
        c->AlphaSpeed = -TypingPerFrame(kTypingAlphaSpeed);
    }
    // After each pick but the last the row's offset grows by half a spacing: with a spacing of 40,
    // picking at position 0 aims at BaseX - 20 and at position 1 at BaseX - 40.
    if ((Flags & kTypingCompact) != 0 && Position < Length - 1) {
        RowTarget = BaseX - float(Position + 1) * Spacing * 0.5f;
        // Six times the distance per second covers it in a sixth of a second; the sign gives the
        // direction.
        RowSpeed = TypingPerFrame((RowTarget - RowX) * 6.0f);
        Steps.Go(&CTyping2D::StepScroll);
    }
}

void CTyping2D::PlaceCompactRow() {
    for (int32_t i = 0; i < Length; ++i) {
        TypingCell* c = Cells[i];
        c->X = RowX + Spacing * float(i);
        c->Y = BaseY;
        c->Object->SetPosition(c->X, c->Y);
    }
    // The cursor sits on the current cell and has to travel with it.
    MoveCursorToCell();
}

void CTyping2D::StepScroll() {
    RowX += RowSpeed;
    // Arrival is tested by direction, as a step may overshoot the target. A speed of zero would
    // never arrive, so it ends at once.
    if (RowSpeed == 0.0f || (RowSpeed > 0.0f && RowX >= RowTarget) || (RowSpeed < 0.0f && RowX <= RowTarget)) {
        RowX = RowTarget;
        Steps.Stop();
    }
    // Placed after the clamp, so the last frame shows the exact target.
    PlaceCompactRow();
}

// Ends the display of the last pick. Once Shown is cleared, a second call does nothing.
void CTyping2D::ReleasePick() {
    if (PickedSlot < 0 || PickedSlot >= kTypingSlots) return;
    TypingCandidate* c = Candidates[PickedSlot];
    if (c == nullptr || c->Shown == 0) return;
    c->Shown = 0;
    if (c->Object != nullptr) c->Object->SetAnim(1, 0);
    c->Alpha = 1.0f;
    c->AlphaSpeed = -TypingPerFrame(kTypingAlphaSpeed);
}

void CTyping2D::ShowIndicator(int32_t on) {
    if (on != 0) {
        if ((Flags & kTypingIndicator) != 0) return;
        Flags |= kTypingIndicator;
        ShowAnim(Obj(13), 0, 2, 0x100);
    } else if ((Flags & kTypingIndicator) != 0) {
        Flags &= ~kTypingIndicator;
        if (CSEObj* o = Obj(13)) o->SetAnim(1, 0);
    }
}

// Only records the slot, and a negative one hides the finger; Update does the moving. The previous
// slot is kept so Update can tell a first appearance from a move.
void CTyping2D::PointAtCandidate(int32_t slot) {
    PreviousFingerSlot = FingerSlot;
    FingerSlot = slot;
    if (slot < 0)
        if (FingerPointer* f = TypingFinger()) f->Hide();
}

void CTyping2D::LeaveCells() {
    const bool compact = (Flags & kTypingCompact) != 0;
    for (TypingCell* c : Cells) {
        if (c == nullptr || c->Shown == 0) continue;
        c->Shown = 0;
        // Compact cells never had their objects shown by Layout, so there only the shared frame
        // has to leave.
        if (!compact && c->Object != nullptr) c->Object->SetAnim(1, 0);
        c->Alpha = 1.0f;
        c->AlphaSpeed = -TypingPerFrame(kTypingAlphaSpeed);
    }
    if (compact && (Flags & kTypingCompactFrame) != 0) {
        if (CSEObj* o = Obj(7)) o->SetAnim(1, 0);
        Flags &= ~kTypingCompactFrame;
    }
}

void CTyping2D::Update() {
    if (Ready == 0) return;
    // Runs before the rest, so a scroll has moved the cells by the time Draw uses their positions.
    Steps.Run();
    for (TypingCell* c : Cells) StepTypingAlpha(*c);
    for (TypingCandidate* c : Candidates) StepTypingAlpha(*c);
    for (TypingCandidate* c : Candidates) {
        // Candidates that cannot be seen are skipped and keep their last position.
        if (c->Alpha <= 0.0f || c->Object == nullptr) continue;
        // Reads the text node anew on each update, so the character follows its animated object.
        float p[2] = {c->X, c->Y};
        c->Object->AttachNodePosition(c->TextNode, p, 1);
        c->Object->Evaluate();
        c->X = p[0];
        c->Y = p[1];
    }
    if (FingerSlot >= 0 && FingerSlot < kTypingSlots) {
        const float x = DesignToScreenX(kTypingFingerDesign[FingerSlot][0]) + 40.0f;
        const float y = DesignToScreenY(kTypingFingerDesign[FingerSlot][1]);
        if (FingerPointer* f = TypingFinger()) {
            // Coming from no slot, the finger appears in place instead of gliding in from where it
            // was last.
            if (PreviousFingerSlot == -1) {
                f->Show();
                f->JumpTo(x, y);
            } else {
                f->MoveTo(x, y);
            }
        }
        // From the next update on the finger counts as present, so a new slot makes it move and
        // not jump.
        PreviousFingerSlot = FingerSlot;
    }
}

void CTyping2D::Draw() {
    if (Ready == 0 || g_pFont == nullptr) return;
    const bool compact = (Flags & kTypingCompact) != 0;
    // The affixes have no fade of their own: they appear at full alpha while the first cell is at
    // all visible.
    if ((Prefix != nullptr || Suffix != nullptr) && Cells[0]->Alpha > 0.0f) {
        if (Prefix != nullptr) {
            TypingFont(28.0f, 1.0f, PrefixX, PrefixY, kFontAlignRight | kFontAlignCentreY);
            g_pFont->DrawText(Prefix);
        }
        if (Suffix != nullptr) {
            TypingFont(28.0f, 1.0f, SuffixX, SuffixY, kFontAlignLeft | kFontAlignCentreY);
            g_pFont->DrawText(Suffix);
        }
    }
    for (const TypingCell* c : Cells) {
        if (c->Text == nullptr || c->Alpha <= 0.0f) continue;
        TypingFont(compact ? 28.0f : 36.0f, c->Alpha, c->X, c->Y, kAlignCentre);
        g_pFont->DrawText(c->Text);
    }
    for (const TypingCandidate* c : Candidates) {
        if (c->Text == nullptr || c->Alpha <= 0.0f) continue;
        TypingFont(48.0f, c->Alpha, c->X, c->Y, kAlignCentre);
        g_pFont->DrawText(c->Text);
    }
}

}  // namespace mng_quelbo
