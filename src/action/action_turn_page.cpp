/*
 * Shows a set of page pictures as a book whose pages turn by a folding corner, either one page at
 * a time or as a spread of two. Setup must come first: until it succeeds, updates, turns and
 * drawing do nothing. TurnForward and TurnBack only start or queue a turn; Update then moves the
 * corner step by step in TurnStep, which ends the turn and advances the page index. Draw turns the
 * corner position into a back-to-front list of quads and draws them, then the prompts. The page
 * pictures sit in a small ring of slots that each turn refills a little ahead of what is shown.
 */
#include "src/action/action_turn_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/gs_immediate.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/texture_handle.h"
#include "engine/input/input_keyboard.h"
#include "port/letterbox.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/cse/font.h"
#include "src/cse/sprite_manager.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/msg/language_index.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace turn_page {

constexpr uint32_t kUiPassMask = 0x400000;
constexpr int32_t kListenerRow = 7;
constexpr int32_t kKeyMapContext = 2;
constexpr int32_t kSoundCategory = 18;
constexpr int32_t kBlendMode = 3;
constexpr int32_t kMinigamePauseActionId = 105;
constexpr int32_t kCommonPopupActionId = 247;
constexpr int32_t kGameModeFrozen = 19;
constexpr uint32_t kDisabledColour = 0xDF606060u;
// Entry 0 stands for no picture, so Setup loads a picture only for an index from 1 up.
const char* const kButtonPictures[2] = {nullptr, "data/2d/picture/rule_button.dds"};

// Written straight into the memory gs_begin_quads returns, with its size as the stride, so the
// field order is part of the draw format.
struct PageVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// The caller owns the texture object and deletes it.
CFileTexture* MakeTexture(const char* path) {
    return new CFileTexture(path, vqd::eHEAP_CATEGORY_2D, 7, true, 0, 0, 0, false);
}

// May be null, so callers test it before use.
InputKeyboard* Keyboard() { return g_pInputKeyboard.load(); }

}  // namespace turn_page

CActionTurnPage::CActionTurnPage(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_padListener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_padListener, turn_page::kListenerRow);
    if (InputKeyboard* k = turn_page::Keyboard()) {
        // Kept so that the destructor can put back the key map that was active before the viewer
        // opened.
        m_savedKeyMapContext = k->m_context;
        k->SetContext(turn_page::kKeyMapContext);
    }
}

CActionTurnPage::~CActionTurnPage() {
    // The slot array exists only after a successful Setup, so a viewer that was never set up has
    // none to free.
    if (m_pageSlots != nullptr) {
        for (uint32_t i = 0; i < m_slotCount; ++i) delete m_pageSlots[i];
        delete[] m_pageSlots;
    }
    delete m_buttonPicture;
    // The listener is detached before it is deleted, so the device manager is not left with a
    // dangling pointer.
    CActInputDeviceManager::DetachListener(m_padListener);
    delete m_padListener;
    if (InputKeyboard* k = turn_page::Keyboard()) k->SetContext(m_savedKeyMapContext);
}

void CActionTurnPage::CreateDrawNode() {
    auto* node = new CDrawBase(this, nullptr, turn_page::kUiPassMask, 1);
    node->m_sortKey2D = 2;
}

// Takes effect once; later calls return at the first test. x is the page centre in single layout
// but the spine in a spread, and y is the vertical centre in both. Example: single layout with x
// 640 and pageW 512 puts the spine at 896, and the page covers 384 to 896.
void CActionTurnPage::Setup(int32_t layoutMode, int32_t fitMode, float x, float y, float pageW, float pageH,
                            const char* prefix, uint32_t pageCount, int32_t twoDigitNames, uint32_t pictureIndex,
                            int32_t firstFileNumber) {
    // A set without pages would turn past its end at once (pageCount - 1 wraps): it is refused.
    if (m_setUp || pageCount == 0 || pageW <= 0.0f || pageH <= 0.0f) return;
    m_layoutMode = layoutMode;
    m_fitMode = fitMode;
    m_slotCount = layoutMode != 0 ? 3 : 6;
    m_pageW = pageW;
    m_pageH = pageH;
    m_spineX = layoutMode != 0 ? x + pageW * 0.5f : x;
    m_pageTop = y - pageH * 0.5f;
    // The corner is held relative to the bottom of the spine: -pageW is flat on the left, +pageW
    // is fully turned to the right, and a negative y is lifted.
    m_cornerX = -pageW;
    m_cornerY = m_accelX = m_accelY = m_velX = m_velY = 0.0f;
    m_twoDigitNames = twoDigitNames;
    std::snprintf(m_prefix, sizeof m_prefix, "%s", prefix != nullptr ? prefix : "");
    m_pageCount = pageCount;
    m_drawBase = m_pageIndex = 0;
    m_turnDir = m_lastDir = m_queuedTurn = 0;
    m_fadeCount = 8;
    m_fadeAlpha = 0.0f;
    m_firstFileNumber = firstFileNumber;
    if (pictureIndex != 0 && pictureIndex < 2) m_buttonPicture = turn_page::MakeTexture(turn_page::kButtonPictures[pictureIndex]);
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    // The trailing parentheses set each slot to null, which LoadSlot relies on because it deletes
    // the old entry first.
    m_pageSlots = new CFileTexture*[m_slotCount]();
    vqd::heap_pop_category();
    for (uint32_t n = 0; n < std::min(m_pageCount, m_slotCount); ++n) LoadSlot(n);
    m_setUp = true;
}

// Builds the file name from the prefix and the file number, with a digit width chosen by page
// count: one digit up to 10 pages, two up to 100, three above. With 12 pages and first file number
// 1, page 0 gives "01.dds" after the prefix. The two-digit flag overrides the count, and an
// "mjrule" prefix keeps one digit for 11 to 100 pages. Returns false when the name was cut short.
bool CActionTurnPage::FormatPageName(uint32_t n, char* out, uint32_t size) const {
    const char* format = "%s%01d.dds";
    if (m_twoDigitNames != 0) {
        format = "%s%02d.dds";
    } else if (m_pageCount > 100) {
        format = "%s%03d.dds";
    } else if (m_pageCount > 10) {
        format = std::strstr(m_prefix, "mjrule") != nullptr ? "%s%01d.dds" : "%s%02d.dds";
    }
    const int written = std::snprintf(out, size, format, m_prefix, m_firstFileNumber + int32_t(n));
    return written >= 0 && uint32_t(written) < size;
}

// The slots form a ring: a page lives at its number modulo the slot count, and loading it frees
// the page that was there. With 6 slots, page 7 replaces page 1. PieceTexture finds pages by the
// same rule, so the two must stay in step.
void CActionTurnPage::LoadSlot(uint32_t page) {
    const uint32_t slot = page % m_slotCount;
    delete m_pageSlots[slot];
    m_pageSlots[slot] = nullptr;
    m_slotPage[slot] = int32_t(page);
    char path[260];
    // A name that does not fit the loaders' path limit is not loaded (the slot draws as a plain page).
    if (!FormatPageName(page, path, sizeof path)) return;
    m_pageSlots[slot] = turn_page::MakeTexture(path);
    ++m_loadsStarted;
}

bool CActionTurnPage::IsLoaded() const {
    if (!m_setUp) return false;
    for (uint32_t i = 0; i < m_slotCount; ++i) {
        // A page that failed to load has arrived all the same: it draws as a plain page, and the set can be
        // turned past it.
        const CFileTexture* f = m_pageSlots[i];
        if (f != nullptr && !f->IsLoaded()) return false;
    }
    // A button picture that failed has arrived all the same: the pages draw without it, and an owner that waits
    // for the viewer before taking input (its close button included) would otherwise wait for ever.
    return m_buttonPicture == nullptr || m_buttonPicture->IsLoaded();
}

// Called with the index before the turn. It keeps the loaded window around the page being turned
// to. In a spread, turning forward from 4 loads pages 7 and 8 over 1 and 2, so that 3 to 8 are
// held at index 6; turning back from 6 loads 1 and 2 again.
void CActionTurnPage::Refill(bool forward, uint32_t k) {
    // With fewer pages than slots, Setup has already loaded them all.
    if (m_pageCount < m_slotCount) return;
    const bool spread = m_layoutMode == 0;
    const int64_t step = spread ? 2 : 1;
    const int64_t count = m_pageCount, slots = m_slotCount;
    if (forward) {
        if (int64_t(k) < step) return;
        const int64_t s = int64_t(k) - step;
        if (spread && s - 1 >= 0 && slots + s - 1 < count) LoadSlot(uint32_t(slots + s - 1));
        if (slots + s < count) LoadSlot(uint32_t(slots + s));
    } else {
        // Past the last page the forward turn loaded nothing new, so there is nothing to bring
        // back.
        if (int64_t(k) >= count) return;
        const int64_t e = int64_t(k) + step;
        if (spread && e - 1 - slots >= 0) LoadSlot(uint32_t(e - 1 - slots));
        // If page e does not exist, it never pushed out page e - slots, which is therefore still
        // in its slot.
        if (e < count && e - slots >= 0) LoadSlot(uint32_t(e - slots));
    }
}

// Refused during the fade-in. While a page is moving, the request is only remembered; there is
// room for one, and the latest request replaces an earlier one.
void CActionTurnPage::TurnForward() {
    if (!m_setUp || m_fadeCount > 0) return;
    if (m_turnDir != 0) {
        m_queuedTurn = 1;
        return;
    }
    // A single page turns up to the last page; a spread of two up to the one that holds the last page (with an
    // odd count that is the spread before the count, which a turn of two would step over).
    const uint32_t end = m_layoutMode != 0 ? m_pageCount - 1 : m_pageCount & ~1u;
    if (m_pageIndex >= end) return;
    // Speeds are scaled to a page height of 384, so that larger pages turn in the same time.
    const float b = m_pageH / 384.0f;
    m_accelY = -2.5f * b;
    // An upward kick that TurnStep's growing downward acceleration bends into an arc. At a height
    // of 384 the first step gives an acceleration of -2.2 and a speed of -12.2.
    m_velY -= 10.0f * b;
    // After a backward turn that stopped short of the first page, the draw base is one step behind
    // the page index and the corner lies on the right. Direction 2 makes TurnStep first move the
    // base forward and put the corner back on the left, then turn normally. TurnBack uses -2 for
    // the opposite case.
    m_turnDir = m_lastDir == -1 ? 2 : 1;
    Refill(true, m_pageIndex);
    snd_cue::Play(kTurnPageCue, nullptr, 0, turn_page::kSoundCategory);
}

void CActionTurnPage::TurnBack() {
    if (!m_setUp || m_fadeCount > 0) return;
    if (m_turnDir != 0) {
        m_queuedTurn = -1;
        return;
    }
    if (m_pageIndex == 0) return;
    const float b = m_pageH / 384.0f;
    m_accelY = -2.5f * b;
    m_velY -= 7.5f * b;
    m_turnDir = m_lastDir == 1 ? -2 : -1;
    Refill(false, m_pageIndex);
    snd_cue::Play(kTurnPageCue, nullptr, 0, turn_page::kSoundCategory);
}

// Centres a page-sized window in the texture, once, from the picture in slot 0; the other pages
// share it. A page 512 wide on a texture 1024 wide gives a span of 0.5, from 0.25 to 0.75.
void CActionTurnPage::FitWindow() {
    if (m_fitMode != 1 || m_uvWindowSet != 0) return;
    const CFileTexture* f = m_pageSlots[0];
    if (f == nullptr || f->texture == -1) return;
    const uint32_t tw = vqd::gs_get_texture_width(f->texture), th = vqd::gs_get_texture_height(f->texture);
    // A texture without a size leaves the whole-texture window.
    if (tw == 0 || th == 0) return;
    m_uSpan = m_pageW / float(tw);
    m_vSpan = m_pageH / float(th);
    m_uMin = (1.0f - m_uSpan) * 0.5f;
    m_uMax = 1.0f - m_uMin;
    m_vMin = (1.0f - m_vSpan) * 0.5f;
    m_vMax = 1.0f - m_vMin;
    m_uvWindowSet = 1;
}

// Brings the first page up in 8 steps of 0.125, starting once the texture in slot 0 exists. An
// active screen fade restarts it, so the pages appear after the screen does.
void CActionTurnPage::FadeIn() {
    if (ScreenFadeIsActive()) {
        m_fadeCount = 8;
        m_fadeAlpha = 0.0f;
        return;
    }
    const CFileTexture* f = m_pageSlots[0];
    if (m_fadeCount > 0 && f != nullptr && f->texture != -1) {
        --m_fadeCount;
        m_fadeAlpha = 1.0f - float(m_fadeCount) * 0.125f;
    }
}

void CActionTurnPage::Update() {
    if (!m_setUp) return;
    // At higher game speed the whole step is repeated rather than scaled, which keeps the motion
    // of a turn identical.
    const uint32_t steps = g_pActionManager != nullptr ? std::max<uint32_t>(1, g_pActionManager->m_gameSpeed) : 1;
    for (uint32_t i = 0; i < steps; ++i) {
        FitWindow();
        FadeIn();
        // In the frozen mode the window and the fade still advance, by one step per update, but
        // the page does not move.
        if (g_pActionManager != nullptr && g_pActionManager->m_gameMode == turn_page::kGameModeFrozen) return;
        TurnStep();
    }
}

// Moves the corner, starts a queued turn once the page is at rest, limits the corner, and finishes
// or prepares a turn when the corner reaches a side.
void CActionTurnPage::TurnStep() {
    const float a = m_pageW / 512.0f, b = m_pageH / 384.0f;
    const uint32_t step = m_layoutMode != 0 ? 1 : 2;
    if (m_turnDir != 0) {
        if (m_turnDir == 1 && m_accelX < 25.0f * a) m_accelX += 0.25f * a;
        if (m_turnDir == -1 && m_accelX > -25.0f * a) m_accelX -= 0.2f * a;
        // Directions 2 and -2 are left out: they only re-base the drawing, and the corner must not
        // move until that is done.
        if (m_turnDir >= -1 && m_turnDir <= 1) {
            if (m_velY < 5.0f * b) m_accelY += 0.3f * b;
            m_velX += m_accelX;
            m_velY += m_accelY;
            m_cornerX += m_velX;
            m_cornerY += m_velY;
        }
    }
    if (m_turnDir == 0) {
        const int8_t queued = m_queuedTurn;
        // Cleared before the call, so a queued turn that is refused is dropped and not tried
        // again.
        m_queuedTurn = 0;
        if (queued == 1) TurnForward();
        if (queued == -1) TurnBack();
    }
    // The page cannot stretch: the corner stays within the page width of the spine's bottom point.
    const float xBefore = m_cornerX;
    // The angle is measured from straight up, negative to the left, with 0x4000 a quarter turn. A
    // corner right above the spine at y -600 with page width 512 has angle 0 and is pulled down to
    // -512.
    int32_t theta = vqd::math_atan2_angle16(m_cornerX, -m_cornerY);
    theta = std::clamp(theta, -0x4000, 0x4000);
    const float limitX = m_pageW * vqd::angle16_sin(theta);
    m_cornerX = m_cornerX > 0.0f ? std::min(m_cornerX, limitX) : std::max(m_cornerX, limitX);
    m_cornerY = std::min(std::max(m_cornerY, -m_pageW * vqd::angle16_cos(theta)), 0.0f);

    // The unclamped position must be strictly past the page width. A resting corner lies exactly
    // at plus or minus the width, so it does not end a turn by itself.
    if ((m_cornerX >= m_pageW && xBefore > m_pageW) || m_turnDir == 2) {
        // Turned fully right over base 2 looks the same in a spread as flat left over base 4, so
        // this jump is not seen. At the last step there is no further base, and the corner stays
        // on the right.
        if (int64_t(m_drawBase) < int64_t(m_pageCount) - int64_t(step)) {
            m_cornerX = -m_pageW;
            m_cornerY = 0.0f;
            m_drawBase += step;
        }
    } else if ((m_cornerX <= -m_pageW && xBefore < -m_pageW) || m_turnDir == -2) {
        // The mirror case: flat left over base 4 becomes turned right over base 2. At base 0 the
        // corner simply stays on the left.
        if (m_drawBase != 0) {
            m_cornerX = m_pageW;
            m_cornerY = 0.0f;
            m_drawBase -= step;
        }
    } else {
        return;
    }
    // Only the base was prepared; the page index changes when the real turn, which starts now, is
    // over.
    if (m_turnDir == 2 || m_turnDir == -2) {
        m_turnDir = m_turnDir > 0 ? 1 : -1;
        return;
    }
    m_pageIndex = uint32_t(int64_t(m_pageIndex) + int64_t(m_turnDir) * step);
    // At either end the base was not moved on, so the corner already lies where the next turn
    // starts and no preparation is needed.
    m_lastDir = m_pageIndex == 0 || m_pageIndex == m_pageCount ? 0 : m_turnDir;
    m_turnDir = 0;
    m_accelX = m_accelY = m_velX = m_velY = 0.0f;
}

// ---- drawing

namespace turn_page {

// Corner order is top left, bottom left, bottom right, top right. Passing u0 greater than u1
// mirrors the picture, as the shadows left of the spine do.
void SetRect(TurnPagePiece& p, float l, float t, float r, float bottom, float u0, float v0, float u1, float v1) {
    const float xs[4] = {l, l, r, r}, ys[4] = {t, bottom, bottom, t};
    const float us[4] = {u0, u0, u1, u1}, vs[4] = {v0, v1, v1, v0};
    for (int k = 0; k < 4; ++k) {
        p.x[k] = xs[k];
        p.y[k] = ys[k];
        p.u[k] = us[k];
        p.v[k] = vs[k];
    }
}

void SetPoints(TurnPagePiece& p, const float (&pts)[4][2], const float (&uv)[4][2]) {
    for (int k = 0; k < 4; ++k) {
        p.x[k] = pts[k][0];
        p.y[k] = pts[k][1];
        p.u[k] = uv[k][0];
        p.v[k] = uv[k][1];
    }
}

}  // namespace turn_page

// Fills out with the quads in drawing order, back to front, and returns their count. Each of the
// 11 numbers is added at most once, so out needs room for 11. Page -1 means plain white and -2 the
// shadow sprite.
int32_t CActionTurnPage::BuildPieces(TurnPagePiece* out) const {
    using turn_page::SetPoints;
    using turn_page::SetRect;
    if (!m_setUp) return 0;
    const float W = m_pageW, H = m_pageH, T = m_pageTop, B = T + H, S = m_spineX, L0 = S - W, Z = m_shadowWidth;
    const bool single = m_layoutMode != 0;
    const int64_t db = m_drawBase, count = m_pageCount;
    const float Cx = S + m_cornerX, Cy = B + m_cornerY;

    // The fold at the bottom edge: the perpendicular bisector of the rest point and the corner.
    const float d = W + m_cornerX, h = -m_cornerY;
    float L = 0.0f;
    if (d != 0.0f) {
        const float len = std::sqrt(d * d + h * h);
        const int32_t alpha = vqd::math_atan2_angle16(h, d);
        const float c = vqd::angle16_cos(alpha);
        L = alpha > 0x3F00 || alpha == 0x4000 || c <= 0.0f ? W : std::min(len / (2.0f * c), W);
    }
    const float Fbx = L0 + L, Fby = B;
    // beta is the slope of the folded-over bottom edge. D is the page's top outer corner after
    // folding, one page height from the lifted corner at a right angle to that edge.
    const int32_t beta = vqd::math_atan2_angle16(h, Cx - Fbx);
    const float Dx = Cx - H * vqd::angle16_sin(beta), Dy = Cy - H * vqd::angle16_cos(beta);
    // If D lies right of the outer edge, the fold crosses the top of the page and the flap has
    // four corners. Otherwise it crosses the outer edge and the flap is a triangle, sent as a quad
    // with its last two different corners merged.
    bool quad = Dx > L0;
    float Ftx, Fty;
    if (quad) {
        Fty = T;
        const float t = vqd::angle16_tan(beta);
        // Follows the folded top edge back from D to the height T. For a tiny slope the division
        // is unstable, so the flap is taken to be as wide at the top as at the bottom.
        Ftx = beta > 127 && t != 0.0f ? Dx - (T - Dy) / t : Dx - (Cx - Fbx);
    } else {
        // The fold makes half of the angle 0x8000 - beta with the bottom edge. With beta 0x4000
        // that is 0x2000, whose tangent is 1, so the fold meets the outer edge L above the bottom.
        Ftx = L0;
        // At rest (no fold) the fold line is the outer edge itself: its top stays at the bottom.
        Fty = L <= 0.0f ? B : B - L * vqd::angle16_tan((0x8000 - beta) / 2);
        if (!std::isfinite(Fty)) Fty = T;
        Fty = std::max(Fty, T);
    }
    const float fourthX = quad ? Dx : Ftx, fourthY = quad ? Dy : Fty;
    auto u = [&](float x) { return m_uMin + m_uSpan * (x - L0) / W; };
    auto v = [&](float y) { return m_vMin + m_vSpan * (y - T) / H; };
    // The back of the turning page is mirrored: its outer edge shows the right side of the
    // picture.
    auto ub = [&](float x) { return m_uMin + m_uSpan * (1.0f - (x - L0) / W); };

    int32_t n = 0;
    auto add = [&](int32_t number, int32_t page, bool fading) -> TurnPagePiece& {
        TurnPagePiece& p = out[n++];
        p = TurnPagePiece{};
        p.number = number;
        p.page = page;
        p.fading = fading;
        return p;
    };
    // The page uncovered on the left. In single layout on the last page, pieces 5 and 6 are absent
    // and this one shows that page itself: with 5 pages and base 4, min(5, 4) gives page 4.
    if (db < count - 2 || single) {
        const int32_t page = single ? int32_t(std::min(db + 1, count - 1)) : int32_t(db + 2);
        SetRect(add(1, page, false), L0, T, S, B, m_uMin, m_vMin, m_uMax, m_vMax);
        if (single && m_drawBase == m_pageIndex) SetRect(add(2, -2, false), S - Z, T, S, B, 1.0f, 0.0f, 0.0f, 1.0f);
    }
    // What already lies right of the spine: the previous page in a spread, a blank back in single
    // layout.
    if (db > 0) {
        SetRect(add(3, single ? -1 : int32_t(db - 1), false), S, T, S + W, B, m_uMin, m_vMin, m_uMax, m_vMax);
        SetRect(add(4, -2, false), S, T, S + Z, B, 0.0f, 0.0f, 1.0f, 1.0f);
    }
    // The part of the turning page still lying flat: piece 5 is the slanted strip beside the fold,
    // piece 6 the full-height rest up to the spine.
    if (db < count - 1) {
        if (fourthX < Fbx) {
            const float pts[4][2] = {{Ftx, T}, {Ftx, Fty}, {Fbx, Fby}, {Fbx, T}};
            const float uv[4][2] = {{u(Ftx), v(T)}, {u(Ftx), v(Fty)}, {u(Fbx), v(Fby)}, {u(Fbx), v(T)}};
            SetPoints(add(5, int32_t(db), true), pts, uv);
        }
        SetRect(add(6, int32_t(db), true), Fbx, T, S, B, u(Fbx), m_vMin, m_uMax, m_vMax);
        if (!(Fbx >= S - 0.5f && Cx >= S - 0.5f))
            SetRect(add(7, -2, true), std::max(Ftx, S - Z), T, S, B, 1.0f, 0.0f, 0.0f, 1.0f);
    }
    // Half a unit of tolerance keeps the fold shadows away while the page lies flat.
    const bool folded = Fty < B - 0.5f;
    // When the fold's top is within one shadow width of the bottom, this shrinks the shadow so
    // that it does not appear at full size at once.
    const float lift = Fty >= B - Z ? Fty - (B - Z) : 0.0f;
    if ((db < count - 2 || single) && folded) {
        const float topX = std::max(Ftx - Z, L0), clamp = topX - (Ftx - Z);
        const float pts[4][2] = {{Ftx, Fty}, {Fbx, Fby}, {std::max(Fbx - Z, L0), B}, {topX, Fty + clamp - lift}};
        const float uv[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
        SetPoints(add(8, -2, false), pts, uv);
    }
    // Near the start of a turn the shadow is no wider than the folded part itself.
    const float bottomX = L <= Z ? Fbx + L : Fbx + Z;
    if (folded && !(Ftx >= S - 0.5f && Fbx >= S - 0.5f)) {
        const float topY = Fty - Z + std::max(0.0f, Fty - (B - Z)) + std::max(0.0f, T + Z - Fty);
        const float pts[4][2] = {{Ftx, Fty}, {Fbx, Fby}, {bottomX, B}, {Ftx, topY}};
        const float uv[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
        SetPoints(add(9, -2, false), pts, uv);
    }
    {
        const float pts[4][2] = {{Ftx, Fty}, {Fbx, Fby}, {Cx, Cy}, {fourthX, fourthY}};
        const float uv[4][2] = {{ub(Ftx), v(Fty)}, {ub(Fbx), m_vMax}, {m_uMax, m_vMax}, {m_uMax, v(Fty)}};
        SetPoints(add(10, single ? -1 : int32_t(db + 1), false), pts, uv);
    }
    if (folded) {
        float ex = fourthX - Ftx, ey = fourthY - Fty;
        const float edge = std::sqrt(ex * ex + ey * ey);
        // A triangular flap has no top edge, so the direction stays zero and the shadow's top
        // falls on the fold's top, apart from the lift.
        if (edge > 0.0f) {
            ex /= edge;
            ey /= edge;
        }
        const float along = Ftx <= L0 + Z ? Ftx - L0 : Z;
        const float across = std::max(0.0f, Z - edge);
        const float topX = Ftx + ex * along - ey * across, topY = Fty + ey * along + ex * across + lift;
        const float pts[4][2] = {{Ftx, Fty}, {Fbx, Fby}, {bottomX, B}, {topX, topY}};
        const float uv[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
        SetPoints(add(11, -2, false), pts, uv);
    }
    return n;
}

// Returning -1 without skip draws a white quad, whereas skip leaves the piece out altogether.
int32_t CActionTurnPage::PieceTexture(const TurnPagePiece& piece, bool* skip) const {
    *skip = false;
    if (piece.page == -1) return -1;
    if (piece.page == -2) {
        const CSpriteManager* sprites = GetSpriteManager();
        if (sprites == nullptr) {
            *skip = true;
            return -1;
        }
        // Without the shadow gradient the shadow is left out, not drawn with another texture.
        const int32_t shadow = sprites->GetTextureById(kTurnPageShadowSprite);
        if (shadow < 0) *skip = true;
        return shadow;
    }
    const CFileTexture* f = m_pageSlots[uint32_t(piece.page) % m_slotCount];
    // A slot left empty or still loading draws as a plain white page.
    if (f == nullptr || f->texture == -1) return -1;
    if (!vqd::gs_texture_is_ready(f->texture)) *skip = true;
    return f->texture;
}

void CActionTurnPage::DrawPiece(const TurnPagePiece& piece) const {
    // During the fade-in only the top page's pieces are drawn, so the pages beneath do not show
    // through it.
    if (!piece.fading && m_fadeCount > 0) return;
    bool skip = false;
    const int32_t texture = PieceTexture(piece, &skip);
    if (skip) return;
    const uint32_t alpha = piece.fading ? uint32_t(m_fadeAlpha * 255.0f) : 255u;
    float points[8];
    for (int k = 0; k < 4; ++k) {
        points[2 * k] = piece.x[k];
        points[2 * k + 1] = piece.y[k];
    }
    Brix::adjust_points(points, 4, false);
    vqd::gs_set_blend_mode(turn_page::kBlendMode);
    vqd::gs_set_texture_unit(0, texture);
    auto* v = static_cast<turn_page::PageVertex*>(vqd::gs_begin_quads(4, sizeof(turn_page::PageVertex)));
    if (v == nullptr) return;
    for (int k = 0; k < 4; ++k) v[k] = {points[2 * k], points[2 * k + 1], 0.0f, alpha << 24 | 0xFFFFFFu, piece.u[k], piece.v[k]};
    vqd::gs_end_quads();
}

void CActionTurnPage::Draw() {
    if (!m_setUp) return;
    // The viewer is hidden while either of these actions exists, but Update does not test for
    // them, so a turn under way can go on.
    if (GetActionById(turn_page::kMinigamePauseActionId) != nullptr || GetActionById(turn_page::kCommonPopupActionId) != nullptr)
        return;
    TurnPagePiece pieces[11];
    const int32_t n = BuildPieces(pieces);
    for (int32_t i = 0; i < n; ++i) DrawPiece(pieces[i]);
    DrawOverlay();
}

// The prompts depend on the button picture: without it, or before it is ready, none of them is
// drawn.
void CActionTurnPage::DrawOverlay() const {
    if (m_buttonPicture == nullptr || m_buttonPicture->texture == -1 || !vqd::gs_texture_is_ready(m_buttonPicture->texture))
        return;
    // In single layout this is the x given to Setup; in a spread it is the middle of the left
    // page.
    const float cx = m_spineX - m_pageW * 0.5f, cy = m_pageTop + m_pageH + 24.0f;
    const uint32_t alpha = uint32_t(m_fadeAlpha * 255.0f);
    {
        const float w = float(vqd::gs_get_texture_width(m_buttonPicture->texture));
        const float h = float(vqd::gs_get_texture_height(m_buttonPicture->texture));
        TurnPagePiece p{};
        turn_page::SetRect(p, cx - w * 0.5f, cy - h * 0.5f, cx + w * 0.5f, cy + h * 0.5f, 0.0f, 0.0f, 1.0f, 1.0f);
        float points[8];
        for (int k = 0; k < 4; ++k) {
            points[2 * k] = p.x[k];
            points[2 * k + 1] = p.y[k];
        }
        Brix::adjust_points(points, 4, false);
        vqd::gs_set_blend_mode(turn_page::kBlendMode);
        vqd::gs_set_texture_unit(0, m_buttonPicture->texture);
        if (auto* v = static_cast<turn_page::PageVertex*>(vqd::gs_begin_quads(4, sizeof(turn_page::PageVertex)))) {
            for (int k = 0; k < 4; ++k) v[k] = {points[2 * k], points[2 * k + 1], 0.0f, alpha << 24 | 0xFFFFFFu, p.u[k], p.v[k]};
            vqd::gs_end_quads();
        }
    }
    CFont* font = g_pFont;
    if (font == nullptr) return;
    // Limits text drawing to a part of each glyph, in fractions from 0 to 1; the full range turns
    // cropping off.
    auto window = [font](float l, float t, float r, float b) {
        font->m_cropRect[0] = l;
        font->m_cropRect[1] = t;
        font->m_cropRect[2] = r;
        font->m_cropRect[3] = b;
        font->m_crop = l != 0.0f || t != 0.0f || r != 1.0f || b != 1.0f ? 1 : 0;
    };
    auto at = [font](float x, float y, int32_t align) {
        font->m_x = int32_t(x);
        font->m_y = int32_t(y);
        font->m_align = align;
    };
    auto opaque = [font]() {
        font->m_colour = 0xFFFFFFFFu;
        font->m_alpha = 255;
    };
    font->ResetDrawState();
    font->m_colour = alpha << 24 | 0xFFFFFFu;
    font->m_alpha = int32_t(alpha);
    font->SetSize(32);
    const InputKeyboard* keyboard = turn_page::Keyboard();
    const bool keyboardActive = keyboard != nullptr && keyboard->GetActiveDevice() == 1;
    // Back prompt.
    at(cx - 235.0f, cy, 18);
    if (m_pageIndex > 0) {
        window(0, 0, 1, 1);
        font->Printf("<Sign:31>");
    } else if (keyboardActive) {
        font->m_colour = turn_page::kDisabledColour;
        font->m_alpha = -1;
        font->Printf("<Sign:31>");
        // Undoes the grey, which would otherwise carry over to the next prompt.
        opaque();
    } else {
        // With a pad, the unavailable side is put together from the right half of one sign and the
        // left half of the other, drawn at the same place.
        window(0.5f, 0, 1, 1);
        font->Printf("<Sign:31>");
        window(0, 0, 0.5f, 1);
        font->Printf("<Sign:32>");
    }
    // Forward prompt.
    at(cx + 235.0f, cy, 18);
    if (m_pageIndex + 1 != m_pageCount) {
        window(0, 0, 1, 1);
        font->Printf("<Sign:32>");
    } else if (keyboardActive) {
        font->m_colour = turn_page::kDisabledColour;
        font->m_alpha = -1;
        font->Printf("<Sign:32>");
        opaque();
    } else {
        window(0, 0, 0.5f, 1);
        font->Printf("<Sign:32>");
        window(0.5f, 0, 1, 1);
        font->Printf("<Sign:31>");
    }
    at(cx - (GetLanguageIndex() == 3 ? 16.0f : 14.0f), cy, 20);
    // The forward prompt may have left a half-glyph crop, which would cut this text.
    window(0, 0, 1, 1);
    font->Printf("<Action:Button_Circle, Default>");
    // The control legend belongs to the first page at rest, so it disappears as soon as a turn
    // starts.
    if (std::strstr(m_prefix, "rule_billiards") != nullptr && m_twoDigitNames != 0 && m_pageIndex == 0 && m_turnDir == 0) {
        struct Legend {
            int32_t size;
            float x1, y1, x2, y2;
        };
        static constexpr Legend kLegends[4] = {{32, 692, 430, 666, 526}, {28, 530, 428, 364, 524}, {30, 448, 398, 498, 462}, {32, 600, 396, 690, 498}};
        const int32_t lang = GetLanguageIndex();
        // Languages 0 to 2 have their own size and positions; other values, negative ones
        // included, use the last entry.
        const Legend& l = kLegends[lang >= 0 && lang < 3 ? lang : 3];
        font->SetSize(l.size);
        at(l.x1, l.y1, 17);
        font->Printf("<Action:Button_RS_Down@Billard><Action:Button_RS_Up@Billard><Color:10>");
        opaque();
        at(l.x2, l.y2, 17);
        font->Printf("<Action:Button_LS_Up@Billard><Action:Button_LS_Down@Billard><Action:Button_LS_Left@Billard><Action:Button_LS_Right@Billard><Color:10>");
    }
}
