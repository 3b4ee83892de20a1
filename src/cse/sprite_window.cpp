/*
 * Draws popup windows, cursors, item lists and moving text balloons out of coloured sprites and
 * the global font. Windows store a centre and a size, and corners are worked out only at draw
 * time, so the setters may come in any order before Draw. Lower priority numbers lie in front,
 * which keeps fill, frame, cursor and text apart. The list window counts its blink and draws in
 * one call, DrawBlink, while the balloons age in Update and are only shown by Draw.
 */
#include "src/cse/sprite_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "src/cse/font.h"
#include "src/cse/layout_internal.h"

namespace {
namespace sprite_window {

constexpr uint32_t kFillColour = 0xC0000000u;   // the fill's default: translucent black
constexpr uint32_t kFrameColour = 0xFFFFFFFFu;
constexpr uint32_t kCursorColour = 0xFFFFFFFFu;
constexpr float kCursorEdge = 3.0f;
constexpr float kItemHeight = 36.0f;
constexpr int32_t kCentred = 18;  // the font's alignment: centred on x and on y
constexpr int32_t kBlinkPeriod = 4;

// Caps at 16 bits instead of wrapping: a plain cast would turn 0x10000 into 0, the very front.
uint16_t Priority(uint32_t p) { return static_cast<uint16_t>(std::min<uint32_t>(p, 0xFFFF)); }
// One step nearer the viewer; 0 stays 0, since subtracting from it would wrap to the far end.
uint16_t InFront(uint32_t p) { return p > 0 ? Priority(p - 1) : 0; }

// Scales only the alpha byte and keeps the RGB bits: 0xC0000000 at 0.5 gives 192 * 0.5 = 96, so
// 0x60000000. The clamp keeps the rounded result within 255, so the shift loses nothing.
uint32_t Faded(uint32_t argb, float alpha) {
    const float a = static_cast<float>(argb >> 24) * std::clamp(alpha, 0.0f, 1.0f);
    return (argb & 0x00FFFFFFu) | static_cast<uint32_t>(a + 0.5f) << 24;
}

void Quad(float left, float top, float right, float bottom, uint32_t colour, uint16_t priority) {
    CSprite s;
    s.SetUvMode(0);
    s.SetPosition(left, top, priority);
    s.SetSize(right - left, bottom - top);
    s.SetColor(colour);
    s.Draw();
}

// A frame of four edges of the given thickness just inside the rectangle.
void Frame(float left, float top, float right, float bottom, float edge, uint32_t colour, uint16_t priority) {
    Quad(left, top, right, top + edge, colour, priority);
    Quad(left, bottom - edge, right, bottom, colour, priority);
    // The side edges stop short of the top and bottom ones, so a translucent colour is not blended
    // twice in the corners.
    Quad(left, top + edge, left + edge, bottom - edge, colour, priority);
    Quad(right - edge, top + edge, right, bottom - edge, colour, priority);
}

// Prints a text centred at (x, y) with the font's state reset but for the given priority, colour and size.
void PrintCentred(float x, float y, float priority, uint32_t colour, int32_t size, const char* text) {
    if (g_pFont == nullptr || text == nullptr || text[0] == '\0') return;
    CFont& font = *g_pFont;
    font.ResetDrawState();
    font.m_z = priority;
    font.m_x = static_cast<int32_t>(std::lround(x));
    font.m_y = static_cast<int32_t>(std::lround(y));
    font.m_align = kCentred;
    font.m_colour = colour;
    // Size 0 keeps whatever size the reset left.
    if (size > 0) font.SetSize(size);
    // Goes through "%s" so that a percent sign in the text is printed and not read as a format.
    font.Printf("%s", text);
}

// The widest line of a text as the font draws it at a size (markup and glyphs measured); 0 without a font,
// which prints nothing either.
float TextWidth(const char* text, int32_t size) {
    if (g_pFont == nullptr || text == nullptr || text[0] == '\0') return 0.0f;
    CFont& font = *g_pFont;
    // Changes the shared font's state, so measure before setting up a print; PrintCentred resets
    // it again for itself.
    font.ResetDrawState();
    font.SetSize(size);
    return font.GetTextWidth(text);
}

// Always terminates the copy and cuts a text that is too long; null becomes an empty text.
void CopyText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text != nullptr ? text : ""); }

}  // namespace sprite_window
}  // namespace

// ---- popup window

void CSpriteWindowPart::SetAlpha(float alpha) { m_alpha = std::clamp(alpha, 0.0f, 1.0f); }

void CSpriteWindowPart::Draw() {
    using namespace sprite_window;
    const float left = m_x - m_width * 0.5f, top = m_y - m_height * 0.5f;
    const float right = left + m_width, bottom = top + m_height;
    if (m_part == 0) {
        Quad(left, top, right, bottom, Faded(m_colour, m_alpha), Priority(m_priority));
        return;
    }
    // The default corner size of 8 gives an edge 2 thick.
    const float edge = std::clamp(m_corner * 0.25f, 1.0f, std::min(m_width, m_height) * 0.5f);
    // Fill and frame receive the same priority from the popup window; the frame moves one step
    // forward here so that it shows over the fill.
    Frame(left, top, right, bottom, edge, Faded(m_colour, m_alpha), InFront(m_priority));
}

CSprPopupWindow::CSprPopupWindow(int32_t style, int32_t variant) : m_variant(variant) {
    m_fill.SetColor(sprite_window::kFillColour);
    m_frame.SetColor(sprite_window::kFrameColour);
    SetStyle(style);
}

void CSprPopupWindow::SetStyle(int32_t style) {
    m_fill.SetStyle(style);
    m_frame.SetStyle(style);
}

void CSprPopupWindow::SetSize(float width, float height) {
    m_fill.SetSize(width, height);
    m_frame.SetSize(width, height);
}

void CSprPopupWindow::SetPosition(float x, float y, uint32_t priority) {
    m_fill.SetPosition(x, y, priority);
    m_frame.SetPosition(x, y, priority);
}

void CSprPopupWindow::SetAlpha(float alpha) {
    m_fill.SetAlpha(alpha);
    m_frame.SetAlpha(alpha);
}

// Recolours the fill alone; the frame keeps the colour set in the constructor.
void CSprPopupWindow::SetColor(uint32_t argb) { m_fill.SetColor(argb); }

void CSprPopupWindow::SetCornerSize(float size) {
    m_fill.SetCornerSize(size);
    m_frame.SetCornerSize(size);
}

void CSprPopupWindow::Draw() {
    m_fill.Draw();
    m_frame.Draw();
}

// ---- cursor

CSpriteCursor::CSpriteCursor(int32_t kind) : m_kind(kind) { SetColor(sprite_window::kCursorColour); }

void CSpriteCursor::Draw() {
    using namespace sprite_window;
    float r[4];
    GetRect(r);
    uint32_t colour = m_colours[0];
    // The counter advances per draw, so one pulse takes about 63 draws (2 pi / 0.1). With the flag
    // cleared the colour is steady and the counter stands still, so the pulse later resumes where
    // it stopped.
    if (m_cursorFlag != 0) {
        // A slow pulse of the alpha between half and full.
        const float wave = 0.75f + 0.25f * std::cos(static_cast<float>(m_frames++) * 0.1f);
        colour = Faded(colour, wave);
    }
    Frame(r[0], r[1], r[2], r[3], kCursorEdge, colour, m_priority);
}

// ---- list window

CSpriteSelectWindow::CSpriteSelectWindow() : m_window(0, 1), m_cursorSprite(1) {}

// x and y are offsets from the window's centre, so items follow when the window moves. The text is
// copied, and the caller's buffer need not outlive the call.
void CSpriteSelectWindow::SetItem(int32_t index, float x, float y, int32_t colourIndex, const char* text, int32_t id) {
    if (index < 0 || index >= kItems) return;
    Item& item = m_items[index];
    item.used = true;
    item.x = x;
    item.y = y;
    item.colourIndex = colourIndex;
    item.id = id;
    item.colour = 0;
    sprite_window::CopyText(item.text, sizeof item.text, text);
}

void CSpriteSelectWindow::ClearItem(int32_t index) {
    if (index >= 0 && index < kItems) m_items[index] = Item{};
}

void CSpriteSelectWindow::SetCursor(int32_t index) {
    // Any index out of range becomes -1, which lets DrawBlink use a non-negative cursor as an
    // array index without a further check.
    m_cursor = index >= 0 && index < kItems ? index : -1;
    m_selected = m_cursor;
}

void CSpriteSelectWindow::SetTitle(const char* text) { sprite_window::CopyText(m_title, sizeof m_title, text); }

void CSpriteSelectWindow::GetScreenRect(float* out) const {
    out[0] = m_x - m_width * 0.5f;
    out[1] = m_y - m_height * 0.5f;
    out[2] = m_width;
    out[3] = m_height;
}

void CSpriteSelectWindow::DrawBlink(int32_t) {
    using namespace sprite_window;
    // Counts before drawing, so the last blink frame already shows the cursor. StartBlink(12)
    // draws with 11 down to 0: 11-8 shown, 7-4 hidden, 3-0 shown.
    if (m_blink > 0) --m_blink;
    m_window.SetPosition(m_x, m_y, m_windowPriority);
    m_window.SetSize(m_width, m_height);
    m_window.Draw();
    // The cursor hides every other few frames while the decision blinks.
    const bool cursorShown = m_blink == 0 || (m_blink / kBlinkPeriod) % 2 == 0;
    if (m_cursor >= 0 && m_items[m_cursor].used && cursorShown) {
        const Item& item = m_items[m_cursor];
        m_cursorSprite.SetUvMode(5);
        m_cursorSprite.SetPosition(m_x + item.x, m_y + item.y, m_cursorPriority);
        m_cursorSprite.SetSize(m_width - 20.0f, kItemHeight);
        m_cursorSprite.Draw();
    }
    const float textPriority = static_cast<float>(m_textPriority);
    if (m_title[0] != '\0') PrintCentred(m_x, m_y - m_height * 0.5f + 20.0f, textPriority, GetUiColor(1), 0, m_title);
    for (int32_t i = 0; i < kItems; ++i) {
        const Item& item = m_items[i];
        if (!item.used) continue;
        // The cursor's item takes the selected colour, another item its own colour or else the
        // shared one. A result of 0 falls back to the item's palette colour. This goes by the
        // cursor's index, so the text keeps its selected colour while the blink hides the cursor.
        const uint32_t word = i == m_cursor ? m_selectedColour : item.colour != 0 ? item.colour : m_otherColour;
        PrintCentred(m_x + item.x, m_y + item.y, textPriority, word != 0 ? word : GetUiColor(item.colourIndex), 0, item.text);
    }
}

// ---- moving text balloons

void CSprPopupTextList::Init(int32_t style) {
    // Frees an earlier frame first, so Init can be called again without leaking it.
    Release();
    m_frame = new CSprPopupWindow(style, 1);
    for (Entry& e : m_entries) e = Entry{};
    m_opacity = 1.0f;
    m_fadeStep = 0.0f;
}

void CSprPopupTextList::Release() {
    delete m_frame;
    m_frame = nullptr;
}

void CSprPopupTextList::Add(float startX, float startY, float endX, float endY, const char* text, uint32_t colour,
                            int32_t moveFrames, int32_t holdFrames) {
    AddMoving(startX, startY, endX, endY, text, moveFrames, holdFrames, colour);
}

int32_t CSprPopupTextList::AddMoving(float startX, float startY, float endX, float endY, const char* text,
                                     int32_t moveFrames, int32_t holdFrames, uint32_t colour) {
    for (int32_t i = 0; i < kEntries; ++i) {
        Entry& e = m_entries[i];
        if (e.active) continue;
        // Clears what the slot's last balloon left behind, above all its age, which would
        // otherwise cut the new one short.
        e = Entry{};
        e.active = true;
        e.moveFrames = std::max(moveFrames, 0);
        // Moving 30 frames and holding 60 gives a life of 30 + 10 + 60 = 100 updates.
        e.lifeFrames = e.moveFrames + kTailFrames + std::max(holdFrames, 0);
        // Without move frames the balloon starts at its end point, and the step division by zero
        // is avoided.
        const bool moves = e.moveFrames > 0;
        e.x = moves ? startX : endX;
        e.y = moves ? startY : endY;
        e.endX = endX;
        e.endY = endY;
        e.stepX = moves ? (endX - startX) / static_cast<float>(e.moveFrames) : 0.0f;
        e.stepY = moves ? (endY - startY) / static_cast<float>(e.moveFrames) : 0.0f;
        e.colour = colour;
        sprite_window::CopyText(e.text, sizeof e.text, text);
        return i;
    }
    return kEntries;
}

void CSprPopupTextList::Update() {
    for (Entry& e : m_entries) {
        if (!e.active) continue;
        // Movement and age advance a fixed amount per call, whereas the fade below is scaled by
        // the frame step.
        if (e.age < e.moveFrames) {
            e.x += e.stepX;
            e.y += e.stepY;
            // The last step lands exactly on the end point, dropping the rounding error of the
            // summed steps.
            if (e.age + 1 == e.moveFrames) {
                e.x = e.endX;
                e.y = e.endY;
            }
        }
        if (++e.age >= e.lifeFrames) e.active = false;
    }
    m_opacity = std::clamp(m_opacity + m_fadeStep * cse_system::FrameStep(), 0.0f, 1.0f);
}

void CSprPopupTextList::Draw() {
    using namespace sprite_window;
    // Only drawing stops at zero opacity; Update still ages the balloons, so they can expire
    // unseen.
    if (m_opacity <= 0.0f) return;
    for (const Entry& e : m_entries) {
        if (!e.active) continue;
        if (m_frame != nullptr) {
            m_frame->SetPosition(e.x, e.y, kPriority);
            // The one frame is resized for each balloon just before it is drawn: 16 of margin on
            // either side of the text, and a height of 26 + 14 = 40.
            m_frame->SetSize(TextWidth(e.text, kTextSize) + 32.0f, static_cast<float>(kTextSize) + 14.0f);
            m_frame->SetAlpha(m_opacity);
            m_frame->Draw();
        }
        // The fill lies at 0x7000 and the frame at 0x6FFF, so two steps forward puts the text
        // before both.
        PrintCentred(e.x, e.y, static_cast<float>(kPriority - 2), Faded(e.colour, m_opacity), kTextSize, e.text);
    }
}

void CSprPopupTextList::FadeIn(int32_t frames) {
    if (frames <= 0) {
        m_opacity = 1.0f;
        m_fadeStep = 0.0f;
        return;
    }
    // Starts from the current opacity: with 20 frames it rises by 0.05 per frame step, and
    // Update's clamp holds it at 1.
    m_fadeStep = 1.0f / static_cast<float>(frames);
}

void CSprPopupTextList::FadeOut(int32_t frames) {
    if (frames <= 0) {
        m_opacity = 0.0f;
        m_fadeStep = 0.0f;
        return;
    }
    // The step stays set after the fade ends; the clamp keeps the opacity at 0 until FadeIn
    // reverses it.
    m_fadeStep = -1.0f / static_cast<float>(frames);
}

int32_t CSprPopupTextList::IsActive(int32_t slot) const {
    // The 20 that AddMoving answers when full is out of range here and reads as inactive.
    return slot >= 0 && slot < kEntries && m_entries[slot].active ? 1 : 0;
}
