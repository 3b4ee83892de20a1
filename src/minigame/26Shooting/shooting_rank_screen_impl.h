// The ranking screen's set-up, update and drawing; included by each gallery's screen source, which
// instantiates the screen for its gallery.
#pragma once

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/26Shooting/shooting_rank_screen.h"
#include "src/sixaxis_slot.h"
#include "src/string_tbl/text_tables.h"

namespace MGShooting {

// The screen's pieces that do not depend on the gallery.
constexpr float kShootingRankRowStep = 8.533334f;
// Moves a value toward its target by at most the screen's easing step.
float ShootingRankEase(float value, float target);
// Queues one quad of the screen's vertex layout (position, colour, texture coordinates).
void ShootingRankQuad(void* vertices, int32_t index, float x0, float y0, float x1, float y1, uint32_t colour);
size_t ShootingRankVertexSize();
void ShootingRankTextAt(const char* text, float x, float y, uint32_t colour, float size, float height);
// Held and enabled on the listener.
bool ShootingRankHeld(const PadButtonState* pad, uint32_t bit);
int32_t ShootingRankDecimalDigits(uint32_t v);
// The game's confirm-or-cancel press (declared with the game core).
bool ShootingConfirmOrCancelPressed(CSIXAXISListener* pad);

template <class D, class O, class C, class E>
bool MGShootingRankScreen<D, O, C, E>::Show(const Snapshot& snapshot) {
    // An existing screen keeps its rows, place and state, and the new snapshot is ignored; only a
    // pending close is cancelled.
    if (s_instance != nullptr) {
        s_instance->m_closing = 0;
        return true;
    }
    // The screen lives in the effect heap with the gallery's other game objects.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    D* screen = new (std::nothrow) D;
    if (screen != nullptr) {
        screen->SetUp(snapshot);
        // A null result ends this function's use of the pointer, and nothing is deleted here.
        // OnRegistered runs before s_instance is set, so Instance() still gives null inside it.
        if (O::RegisterOrDestroy(screen) == nullptr) screen = nullptr;
        else screen->OnRegistered();
    }
    // The pop stands ahead of the failure return so that the push is balanced on both paths.
    vqd::heap_pop_category();
    if (screen == nullptr) return false;
    s_instance = screen;
    return true;
}

template <class D, class O, class C, class E>
void MGShootingRankScreen<D, O, C, E>::SetUp(const Snapshot& snapshot) {
    m_state = 1;
    m_closing = 0;
    // Any place outside 0 to 32 becomes 32, the extra row of an unranked run, so that m_place
    // always names a row of m_rows.
    m_place = snapshot.place < 0 ? 32 : snapshot.place > 32 ? 32 : snapshot.place;
    // Puts the run's own row at the window's top: the rows above it are 27.2 high each, so place 5
    // starts at y = 136 and scrolls by -136. The height of 24 then shows just that row.
    m_scroll = m_scrollTarget = float(m_place) * -27.2f;
    m_height = m_heightTarget = 24.0f;
    float y = 0.0f;
    m_levelWidth = m_scoreWidth = 0.0f;
    for (int32_t i = 0; i < kRows; ++i) {
        Row& row = m_rows[i];
        row.entry = snapshot.entries[i];
        row.digitCount = row.entry.score.ToDigits(row.digits);
        row.pos[0] = row.pos[2] = row.pos[3] = 0.0f;
        row.pos[1] = y;
        const bool own = i == m_place;
        // The own row takes 32 instead of 27.2, which moves all later rows down by 4.8. Update's
        // scroll limits and Draw's row heights depend on these steps.
        y += own ? 32.0f : 27.2f;
        const float lw = float(ShootingRankDecimalDigits(uint32_t(row.entry.level))) * (own ? 20.0f : 16.0f);
        if (lw > m_levelWidth) m_levelWidth = lw;
        // The widest level and score over all rows set shared column widths, so the columns line
        // up and the window does not change width while it scrolls.
        const float sw = float(row.digitCount) * 16.0f;
        if (sw > m_scoreWidth) m_scoreWidth = sw;
    }
    // Goes through the derived type because OnSetUp is not virtual; it comes last, so a gallery's
    // version can override what was set above.
    static_cast<D*>(this)->OnSetUp();
}

template <class D, class O, class C, class E>
int32_t MGShootingRankScreen<D, O, C, E>::Update(const C& context) {
    (void)context;
    // The first call falls through states 1, 2 and 3 and only arms the wait. The next 30 calls
    // count it down, and a press is first looked at on the call after those.
    if (m_state == 1) m_state = 2;
    if (m_state == 2) {
        m_state = 3;
        m_wait = 30;
    } else if (m_state == 3) {
        if (m_wait > 0) --m_wait;
        else if (ShootingConfirmOrCancelPressed(s_pad)) m_state = 4;
    }
    // A fresh test, not an else, so the press that ends state 3 opens the list in the same call.
    // State 5 is in the else branch, so that same press cannot also finish the screen.
    if (m_state == 4) {
        m_state = 5;
        m_scrollTarget = 0.0f;
        // The window grows from 24 to 512 at 14.506667 a call, which takes 34 calls, while the
        // list glides to its top.
        m_heightTarget = 512.0f;
        D::PlayOpenCue();
    } else if (m_state == 5) {
        const PadButtonState* pad = s_pad != nullptr ? s_pad->GetInputState() : nullptr;
        float v = 0.0f;
        if (pad != nullptr) {
            v = (ShootingRankHeld(pad, 0x1000u) ? 1.0f : 0.0f) - (ShootingRankHeld(pad, 0x2000u) ? 1.0f : 0.0f);
            const uint32_t axes = pad->reader != nullptr ? pad->reader->axes : 0xFFu;
            // The stick counts only if the reader enables one of the two low axis bits; without a
            // reader they count as enabled. It adds to the buttons, so v can go beyond 1 in size.
            if ((axes & 3u) != 0) v -= pad->left_y;
        }
        // The list is 32 * 27.2 + 32 = 902.4 high, and 902.4 - 512 = 390.4 brings the last row
        // fully into view. For a ranked run that row is not the player's: it starts at 31 * 27.2 +
        // 32 = 875.2, and 875.2 - 512 = 363.2 stops the window just above it.
        const float bound = m_place == 32 ? -390.4f : -363.2f;
        if (v < 0.0f) {
            const float s = m_scroll + v * kShootingRankRowStep;
            // Value and target move together; otherwise the easing below would pull the list back
            // toward the old target. A manual move therefore also ends the opening glide.
            m_scroll = m_scrollTarget = s < bound ? bound : s;
        } else if (v > 0.0f) {
            const float s = m_scroll + v * kShootingRankRowStep;
            m_scroll = m_scrollTarget = s > 0.0f ? 0.0f : s;
        }
        // State 6 makes IsDone true but does not end the screen: Update goes on returning 1 until
        // Close sets m_closing.
        if (ShootingConfirmOrCancelPressed(s_pad)) m_state = 6;
    }
    m_scroll = ShootingRankEase(m_scroll, m_scrollTarget);
    m_height = ShootingRankEase(m_height, m_heightTarget);
    return m_closing != 0 ? 0 : 1;
}

template <class D, class O, class C, class E>
void MGShootingRankScreen<D, O, C, E>::Draw(int32_t pass) {
    (void)pass;
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    const float sw = ctx->transform.screen_size_2d.v[0], sh = ctx->transform.screen_size_2d.v[1];
    if (sw <= 0.0f || sh <= 0.0f) return;
    // Fits a 1280 by 720 layout inside the screen by its tighter side: 1024 by 768 has ratio 0.75,
    // so the width decides and s = 0.8; 1920 by 1080 is exactly 0.5625 and uses the height, s =
    // 1.5.
    const float s = sh / sw > 0.5625f ? sw / 1280.0f : sh / 720.0f;
    const char* levelText = BoundOrBuiltIn(ShootingLevelLabelText, "Level");
    const char* scoreText = BoundOrBuiltIn(ShootingScoreLabelText, "SCORE");
    // The extra character is the colon added when the label is printed: "Level" reserves 6 * 16 =
    // 96.
    const float lw = float(std::strlen(levelText) + 1) * 16.0f;
    const float scw = float(std::strlen(scoreText) + 1) * 16.0f;
    // These terms must follow the x positions used for the row texts below; the 20 covers the gap
    // after the level, which is the text size and so 20 in the own row and 16 elsewhere.
    const float width = lw + 110.0f + m_levelWidth + 20.0f + scw + m_scoreWidth + 10.0f;
    const float left = (sw - width * s) * 0.5f, right = (sw + width * s) * 0.5f;
    const float top = D::WindowTop(m_height, sh, s), bottom = top + m_height * s;
    const size_t vertexSize = ShootingRankVertexSize();

    // The frame: the margins are scaled as they always were, b and c on top of an already scaled a.
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetScreenColourShaders();
    vqd::gs_set_world_default();
    // At s = 1 these are a = 4, b = 12, c = 20, t = 47.2 and u = 55.2: a border of 8 around the
    // panel and a title strip of 43.2 above it.
    const float a = 4.0f * s, b = (a + 8.0f) * s, c = (b + 8.0f) * s, t = (a + 43.2f) * s, u = (t + 8.0f) * s;
    if (void* v = vqd::gs_begin_quads(12, vertexSize)) {
        // Drawn from the outside in, each quad covering the middle of the one before, so only the
        // rims and the title strip stay visible.
        ShootingRankQuad(v, 0, left - c, top - u, right + c, bottom + c, 0xFF000000u);
        ShootingRankQuad(v, 1, left - b, top - t, right + b, bottom + b, 0xFF0000FFu);
        ShootingRankQuad(v, 2, left - a, top - a, right + a, bottom + a, 0xFF000000u);
        vqd::gs_end_quads();
    }

    effect_draw::SetBlendPreset(1);
    effect_draw::SetScreenTextureShaders();
    const int32_t picture = D::PictureId();
    effect_draw::SetTexture(0, picture);
    ShootingRankTextAt("RESULT", left, top - t, 0xFF00FFFFu, 36.0f * s, 43.2f * s);

    // Set after the frame and title, which lie outside the window and would be cut away.
    const int32_t clip[4] = {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
    vqd::gs_set_screen_rect(clip, 0);

    const float base = top + m_scroll * s;
    effect_draw::SetBlendPreset(0);
    effect_draw::SetScreenColourShaders();
    // All 33 backgrounds go in one batch and the clip hides those outside the window, so the
    // vertex count must stay four per row.
    if (void* v = vqd::gs_begin_quads(4 * kRows, vertexSize)) {
        for (int32_t i = 0; i < kRows; ++i) {
            const bool own = i == m_place;
            const float y = m_rows[i].pos[1] * s + base;
            ShootingRankQuad(v, i, left, y, right, y + (own ? 24.0f : 19.2f) * s, own ? 0xFF00FFFFu : 0xFF0000FFu);
        }
        vqd::gs_end_quads();
    }

    effect_draw::SetBlendPreset(1);
    effect_draw::SetScreenTextureShaders();
    effect_draw::SetTexture(0, picture);
    char buffer[64];
    for (int32_t i = 0; i < kRows; ++i) {
        const Row& row = m_rows[i];
        const bool own = i == m_place;
        const float size = (own ? 20.0f : 16.0f) * s, line = (own ? 24.0f : 19.2f) * s;
        // Apart from the own row, entries made by runs (kind 1) are coloured differently from the
        // presets.
        const uint32_t colour = own ? 0xFF0000FFu : row.entry.kind == 1 ? 0xFF00FFFFu : 0xFF0080FFu;
        const float y = row.pos[1] * s + base;
        // Centres the smaller label in the own row's taller line, 2.4 down at s = 1; in other rows
        // the offset is 0.
        const float labelY = y + (line - 19.2f * s) * 0.5f;
        const float labelSize = 16.0f * s, labelLine = 19.2f * s;
        // The last row has no ordinal, since it lies beyond the 32 places.
        if (i < 32) {
            static const char* const kOrdinals[4] = {"%dst", "%dnd", "%drd", "%dth"};
            const int32_t k = ShootingOrdinalKind(i);
            // A bound text is used as the format itself, so it must take exactly one int, as the
            // built-in ones do.
            std::snprintf(buffer, sizeof buffer, BoundOrBuiltIn(OrdinalSuffixFormatTexts[k], kOrdinals[k]), i + 1);
            ShootingRankTextAt(buffer, left + 10.0f * s, labelY, colour, labelSize, labelLine);
        }
        const float levelLabelX = left + 110.0f * s;
        std::snprintf(buffer, sizeof buffer, "%s:", levelText);
        ShootingRankTextAt(buffer, levelLabelX, labelY, colour, labelSize, labelLine);
        const float levelX = levelLabelX + lw * s;
        // Levels are stored from 0 and shown from 1.
        std::snprintf(buffer, sizeof buffer, "%d", row.entry.level + 1);
        ShootingRankTextAt(buffer, levelX, y, colour, size, line);
        const float scoreLabelX = levelX + m_levelWidth * s + size;
        std::snprintf(buffer, sizeof buffer, "%s:", scoreText);
        ShootingRankTextAt(buffer, scoreLabelX, labelY, colour, labelSize, labelLine);
        char digits[Score::kMaxDigits + 1];
        Score::DigitsToText(row.digits, row.digitCount, digits);
        ShootingRankTextAt(digits, scoreLabelX + scw * s, labelY, colour, labelSize, labelLine);
    }
    // Ends the clipping begun above, so that it does not carry over to later drawing.
    vqd::gs_set_screen_rect(nullptr, 0);
}

}  // namespace MGShooting
