/*
 * Reveals nine hint plates on a frame countdown and prints a word over each revealed one. IsReady
 * has to succeed first, since it builds the plates that the other calls work on. Open then shows
 * them, StartHints reveals the first and sets the countdown, and Update reveals the rest. Draw
 * reads the alpha that Reveal and Update leave in each plate, so both must keep running after
 * Close for the words to fade out.
 */
#include "src/minigame/15Quelbo/quelbo_rensou_2d.h"

#include <cmath>

#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_penalty_tracker.h"

namespace mng_quelbo {

namespace {

constexpr float kRensouTextWidth = 165.0f;

}  // namespace

CRensou2D::CRensou2D() { Layout = new CCSEObjAll(kRensouProject, 0); }

// The plate objects were made with new in IsReady and are freed here; the panel, anchors and
// marker belong to Layout.
CRensou2D::~CRensou2D() {
    for (SHintPlate*& h : Hints) {
        if (h != nullptr) delete h->Object;
        delete h;
        h = nullptr;
    }
    delete Layout;
}

CSEObj* CRensou2D::Obj(int32_t i) const { return Layout != nullptr ? Layout->GetObj(i) : nullptr; }

bool CRensou2D::IsReady() {
    if (Ready != 0) return true;
    if (!PollLayoutReady(Layout)) return false;
    Ready = 1;
    SetLayoutPriority(Layout, 0xFFFF);
    CSEObj* anchors = Obj(3);
    for (int32_t i = 0; i < kRensouHints; ++i) {
        float p[2] = {0.0f, 0.0f};
        if (anchors != nullptr) {
            // Hint 2 reads node 0x200. The position is used after Evaluate, and without the anchor
            // object the plate stays at 0, 0.
            anchors->AttachNodePosition(uint32_t(i) << 8, p, 1);
            anchors->Evaluate();
        }
        SHintPlate* h = new SHintPlate;
        h->Object = new CSEObj(Layout->GetSlot(), 6, 0);
        DesignPlace(h->Object, 0.0f, 0.0f);
        h->Object->m_priority = 0xE000;
        h->Object->SetPosition(p[0], p[1]);
        h->X = p[0];
        h->Y = p[1];
        StampFrame(h->Object, 10, 5.0f);
        Hints[i] = h;
    }
    StampFrame(Obj(0), 3, 0.0f);
    if (CSEObj* marker = Obj(4)) {
        marker->m_priority = 0xE000;
        marker->m_order = 10;
    }
    return true;
}

void CRensou2D::SetHintText(int32_t hint, const char* text) {
    if (hint < 0 || hint >= kRensouHints || Hints[hint] == nullptr) return;
    // The pointer is stored, not the characters, so the text must stay alive for as long as Draw
    // may print it.
    Hints[hint]->Text = text;
}

void CRensou2D::Open() {
    if (IsOpen != 0 || Ready == 0) return;
    IsOpen = 1;
    // A question won by a press closes the screen while paused: each question's hints start running.
    Paused = 0;
    ShowAnim(Obj(0), 0, 3);
    for (SHintPlate* h : Hints) {
        if (h->Shown != 0) continue;
        h->Shown = 1;
        ShowAnim(h->Object, 0);
        h->Alpha = 0.0f;
    }
}

void CRensou2D::Reveal(int32_t hint) {
    SHintPlate* h = hint >= 0 && hint < kRensouHints ? Hints[hint] : nullptr;
    // A plate that Open has not shown is ignored, so StartHints must follow Open for the first
    // hint to appear.
    if (h == nullptr || h->Shown == 0) return;
    h->Object->SetAnim(4, 0);
    h->Alpha = 1.0f;
    PlayQuelboCue(605, 7);
}

void CRensou2D::StartHints(float seconds) {
    if (Ready == 0) return;
    Current = 0;
    // At 60 frames a second, 2.5 seconds give 150. A result of 0 leaves the first hint standing,
    // because Update needs a positive countdown.
    Interval = Countdown = int32_t(std::floor(seconds * QuelboFrameRate()));
    Reveal(0);
}

void CRensou2D::Pause(int32_t on) {
    Paused = on != 0 ? 1 : 0;
    for (SHintPlate* h : Hints) {
        if (h == nullptr || h->Shown == 0) continue;
        if (on != 0)
            h->Object->m_flags |= kCseHeld;
        else
            h->Object->m_flags &= ~kCseHeld;
    }
}

void CRensou2D::ShowLockout(int32_t on) {
    CSEObj* marker = Obj(4);
    if (on != 0) {
        if (MarkerShown != 0) return;
        ShowAnim(marker, 0, 2);
        MarkerShown = 1;
    } else if (MarkerShown != 0) {
        if (marker != nullptr) marker->SetAnim(1, 0);
        MarkerShown = 0;
    }
}

void CRensou2D::Close() {
    if (IsOpen == 0) return;
    // A question won by a press ends with its plates held: they are let go so they close with the panel.
    Pause(0);
    if (CSEObj* panel = Obj(0)) panel->SetAnim(1, 0);
    for (SHintPlate* h : Hints) {
        if (h == nullptr || h->Shown == 0) continue;
        h->Object->SetAnim(1, 0);
        // With a frame time of 1/60 this takes 0.1 off per Update, so a full word is gone after
        // about ten calls.
        if (h->Alpha > 0.0f) h->AlphaSpeed = -6.0f * QuelboFrameTime();
        h->Shown = 0;
    }
    Countdown = 0;
    ShowLockout(0);
    IsOpen = 0;
}

void CRensou2D::Update() {
    if (Ready == 0) return;
    if (IsOpen != 0 && Paused == 0 && Countdown > 0) {
        const int32_t vsync = int32_t(g_FrameRateRatioInverse);
        // A ratio of 2 takes two counts per call; a ratio below 1 still takes one, so the
        // countdown cannot stall.
        Countdown -= vsync > 1 ? vsync : 1;
        if (Countdown <= 0) {
            ++Current;
            // The wait from StartHints covers the first hint; later ones get two seconds of
            // frames. After the ninth, the countdown stays at or below zero and revealing ends.
            if (Current < kRensouHints) {
                Reveal(Current);
                Countdown = 2 * QuelboIntegerFrameRate();
            }
        }
    }
    // The fade runs outside the open and paused tests, so Close can finish it.
    for (SHintPlate* h : Hints) {
        if (h->AlphaSpeed == 0.0f) continue;
        h->Alpha += h->AlphaSpeed;
        if (h->AlphaSpeed > 0.0f && h->Alpha >= 1.0f) {
            h->Alpha = 1.0f;
            h->AlphaSpeed = 0.0f;
        } else if (h->AlphaSpeed < 0.0f && h->Alpha <= 0.0f) {
            h->Alpha = 0.0f;
            h->AlphaSpeed = 0.0f;
        }
    }
}

void CRensou2D::Draw() {
    if (Ready == 0 || g_pFont == nullptr) return;
    for (SHintPlate* h : Hints) {
        if (h->Text == nullptr || h->Alpha <= 0.0f) continue;
        g_pFont->ResetDrawState();
        g_pFont->m_x = int32_t(std::floor(h->X));
        g_pFont->m_y = int32_t(std::floor(h->Y));
        g_pFont->m_align = kAlignCentre;
        g_pFont->m_z = float(0xF000);
        // Alpha 0.5 becomes 127.
        g_pFont->m_alpha = int32_t(std::floor(h->Alpha * 255.0f));
        FontSetDesignSize(28.0f);
        FontDrawFitted(kRensouTextWidth, h->Text);
    }
}

}  // namespace mng_quelbo
