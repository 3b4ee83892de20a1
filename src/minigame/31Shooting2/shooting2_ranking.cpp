#include "src/minigame/31Shooting2/shooting2_ranking.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "port/button_assignment.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/26Shooting/shooting_draw_text.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/minigame/31Shooting2/shooting2_sound.h"
#include "src/sixaxis_slot.h"
#include "src/string_tbl/text_tables.h"

namespace MGShooting {

namespace {
MGShooting2Ranking* g_shooting2Ranking = nullptr;
constexpr float kRankingRowStep = 8.533334f;
constexpr float kRankingEaseStep = 14.506667f;

int32_t RankingDigits(uint32_t v) {
    int32_t n = 1;
    while (v >= 10u) v /= 10u, ++n;
    return n;
}

float RankingEase(float value, float target) {
    if (value < target) return value + kRankingEaseStep < target ? value + kRankingEaseStep : target;
    return value - kRankingEaseStep > target ? value - kRankingEaseStep : target;
}

const char* RankingText(const char* text, const char* fallback) {
    return text != nullptr && text[0] != '\0' ? text : fallback;
}

struct RankingQuadVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

void RankingQuad(RankingQuadVertex* v, float x0, float y0, float x1, float y1, uint32_t colour) {
    v[0] = {x0, y0, 0.0f, colour, 0.0f, 0.0f};
    v[1] = {x1, y0, 0.0f, colour, 1.0f, 0.0f};
    v[2] = {x1, y1, 0.0f, colour, 1.0f, 1.0f};
    v[3] = {x0, y1, 0.0f, colour, 0.0f, 1.0f};
}

void RankingTextAt(const char* text, float x, float y, uint32_t colour, float size, float height) {
    const float at[3] = {x, y, 0.0f};
    MGShootingDrawText(text, at, colour, size, height);
}

bool RankingHeld(const PadButtonState* pad, uint32_t bit) {
    const uint32_t mask = static_cast<uint32_t>(pad->reader != nullptr ? pad->reader->buttons : -1);
    return (pad->held & mask & bit) != 0;
}

int32_t RankingOrdinalKind(int32_t place) {
    const int32_t k = place >= 20 ? place % 10 : place;
    return k >= 3 ? 3 : k;
}
}  // namespace

bool Shooting2ButtonPressed(CSIXAXISListener* pad, int32_t index) {
    if (pad == nullptr || index < 0 || index > 31) return false;
    return ListenerButton(pad, index) != 0;
}
bool Shooting2ConfirmPressed(CSIXAXISListener* pad) { return Shooting2ButtonPressed(pad, ConfirmButtonIndex); }
bool Shooting2ConfirmOrCancelPressed(CSIXAXISListener* pad) {
    return Shooting2ConfirmPressed(pad) || Shooting2ButtonPressed(pad, CancelButtonIndex);
}

MGShooting2Ranking::MGShooting2Ranking() {
    for (MGShooting2RankingRow& row : m_rows)
        for (float& v : row.pos) v = -FLT_MAX;
}

MGShooting2Ranking::~MGShooting2Ranking() {
    if (g_shooting2Ranking == this) g_shooting2Ranking = nullptr;
}

MGShooting2Ranking* MGShooting2Ranking::Instance() { return g_shooting2Ranking; }

bool MGShooting2Ranking::Show(const MGShooting2RankSnapshot& snapshot) {
    if (g_shooting2Ranking != nullptr) {
        g_shooting2Ranking->m_closing = 0;
        return true;
    }
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* screen = new (std::nothrow) MGShooting2Ranking;
    if (screen != nullptr) {
        screen->SetUp(snapshot);
        if (MGShooting2Obj::RegisterOrDestroy(screen) == nullptr) screen = nullptr;
        else screen->AddPass(kDrawLayer);
    }
    vqd::heap_pop_category();
    if (screen == nullptr) return false;
    g_shooting2Ranking = screen;
    return true;
}

void MGShooting2Ranking::Close() {
    if (g_shooting2Ranking != nullptr) g_shooting2Ranking->m_closing = 1;
}

bool MGShooting2Ranking::IsDone() { return g_shooting2Ranking == nullptr || g_shooting2Ranking->m_state > 5; }

float MGShooting2Ranking::WindowTop(float height, float screenHeight, float s) {
    const float nearTop = 0.25f * height * s, centred = (screenHeight - height * s) * 0.5f;
    return nearTop < centred ? nearTop : centred;
}

void MGShooting2Ranking::SetUp(const MGShooting2RankSnapshot& snapshot) {
    m_state = 1;
    m_closing = 0;
    m_place = snapshot.place < 0 ? 32 : snapshot.place > 32 ? 32 : snapshot.place;
    m_scroll = m_scrollTarget = float(m_place) * -27.2f;
    m_height = m_heightTarget = 24.0f;
    float y = 0.0f;
    m_levelWidth = m_scoreWidth = 0.0f;
    for (int32_t i = 0; i < 33; ++i) {
        MGShooting2RankingRow& row = m_rows[i];
        row.entry = snapshot.entries[i];
        row.digitCount = row.entry.score.ToDigits(row.digits);
        row.pos[0] = row.pos[2] = row.pos[3] = 0.0f;
        row.pos[1] = y;
        const bool own = i == m_place;
        y += own ? 32.0f : 27.2f;
        const float lw = float(RankingDigits(uint32_t(row.entry.level))) * (own ? 20.0f : 16.0f);
        if (lw > m_levelWidth) m_levelWidth = lw;
        const float sw = float(row.digitCount) * 16.0f;
        if (sw > m_scoreWidth) m_scoreWidth = sw;
    }
}

int32_t MGShooting2Ranking::Update(const MGShooting2UpdateContext& context) {
    (void)context;
    if (m_state == 1) m_state = 2;
    if (m_state == 2) {
        m_state = 3;
        m_wait = 30;
    } else if (m_state == 3) {
        if (m_wait > 0) --m_wait;
        else if (Shooting2ConfirmOrCancelPressed(s_pad)) m_state = 4;
    }
    if (m_state == 4) {
        m_state = 5;
        m_scrollTarget = 0.0f;
        m_heightTarget = 512.0f;
        PlayCue(kCueShooting2Ranking);
    } else if (m_state == 5) {
        const PadButtonState* pad = s_pad != nullptr ? s_pad->GetInputState() : nullptr;
        float v = 0.0f;
        if (pad != nullptr) {
            v = (RankingHeld(pad, 0x1000u) ? 1.0f : 0.0f) - (RankingHeld(pad, 0x2000u) ? 1.0f : 0.0f);
            const uint32_t axes = pad->reader != nullptr ? pad->reader->axes : 0xFFu;
            if ((axes & 3u) != 0) v -= pad->left_y;
        }
        const float bound = m_place == 32 ? -390.4f : -363.2f;
        if (v < 0.0f) {
            const float s = m_scroll + v * kRankingRowStep;
            m_scroll = m_scrollTarget = s < bound ? bound : s;
        } else if (v > 0.0f) {
            const float s = m_scroll + v * kRankingRowStep;
            m_scroll = m_scrollTarget = s > 0.0f ? 0.0f : s;
        }
        if (Shooting2ConfirmOrCancelPressed(s_pad)) m_state = 6;
    }
    m_scroll = RankingEase(m_scroll, m_scrollTarget);
    m_height = RankingEase(m_height, m_heightTarget);
    return m_closing != 0 ? 0 : 1;
}

void MGShooting2Ranking::Draw(int32_t pass) {
    (void)pass;
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return;
    const float sw = ctx->transform.screen_size_2d.v[0], sh = ctx->transform.screen_size_2d.v[1];
    if (sw <= 0.0f || sh <= 0.0f) return;
    const float s = sh / sw > 0.5625f ? sw / 1280.0f : sh / 720.0f;
    const char* levelText = RankingText(ShootingLevelLabelText, "Level");
    const char* scoreText = RankingText(ShootingScoreLabelText, "SCORE");
    const float lw = float(std::strlen(levelText) + 1) * 16.0f;
    const float scw = float(std::strlen(scoreText) + 1) * 16.0f;
    const float width = lw + 110.0f + m_levelWidth + 20.0f + scw + m_scoreWidth + 10.0f;
    const float left = (sw - width * s) * 0.5f, right = (sw + width * s) * 0.5f;
    const float top = WindowTop(m_height, sh, s), bottom = top + m_height * s;

    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetScreenColourShaders();
    vqd::gs_set_world_default();
    const float a = 4.0f * s, b = (a + 8.0f) * s, c = (b + 8.0f) * s, t = (a + 43.2f) * s, u = (t + 8.0f) * s;
    if (auto* v = static_cast<RankingQuadVertex*>(vqd::gs_begin_quads(12, sizeof(RankingQuadVertex)))) {
        RankingQuad(v, left - c, top - u, right + c, bottom + c, 0xFF000000u);
        RankingQuad(v + 4, left - b, top - t, right + b, bottom + b, 0xFF0000FFu);
        RankingQuad(v + 8, left - a, top - a, right + a, bottom + a, 0xFF000000u);
        vqd::gs_end_quads();
    }
    effect_draw::SetBlendPreset(1);
    effect_draw::SetScreenTextureShaders();
    const MGShooting2Resource* res = MGShooting2Resource::Instance();
    effect_draw::SetTexture(0, res != nullptr ? res->GetPictureId(0) : -1);
    RankingTextAt("RESULT", left, top - t, 0xFF00FFFFu, 36.0f * s, 43.2f * s);

    const int32_t clip[4] = {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
    vqd::gs_set_screen_rect(clip, 0);
    const float base = top + m_scroll * s;
    effect_draw::SetBlendPreset(0);
    effect_draw::SetScreenColourShaders();
    if (auto* v = static_cast<RankingQuadVertex*>(vqd::gs_begin_quads(4 * 33, sizeof(RankingQuadVertex)))) {
        for (int32_t i = 0; i < 33; ++i) {
            const bool own = i == m_place;
            const float y = m_rows[i].pos[1] * s + base;
            RankingQuad(v + 4 * i, left, y, right, y + (own ? 24.0f : 19.2f) * s, own ? 0xFF00FFFFu : 0xFF0000FFu);
        }
        vqd::gs_end_quads();
    }
    effect_draw::SetBlendPreset(1);
    effect_draw::SetScreenTextureShaders();
    effect_draw::SetTexture(0, res != nullptr ? res->GetPictureId(0) : -1);
    char buffer[64];
    for (int32_t i = 0; i < 33; ++i) {
        const MGShooting2RankingRow& row = m_rows[i];
        const bool own = i == m_place;
        const float size = (own ? 20.0f : 16.0f) * s, line = (own ? 24.0f : 19.2f) * s;
        const uint32_t colour = own ? 0xFF0000FFu : row.entry.kind == 1 ? 0xFF00FFFFu : 0xFF0080FFu;
        const float y = row.pos[1] * s + base;
        const float labelY = y + (line - 19.2f * s) * 0.5f;
        const float labelSize = 16.0f * s, labelLine = 19.2f * s;
        if (i < 32) {
            static const char* const kOrdinals[4] = {"%dst", "%dnd", "%drd", "%dth"};
            const int32_t k = RankingOrdinalKind(i);
            std::snprintf(buffer, sizeof buffer, RankingText(OrdinalSuffixFormatTexts[k], kOrdinals[k]), i + 1);
            RankingTextAt(buffer, left + 10.0f * s, labelY, colour, labelSize, labelLine);
        }
        const float levelLabelX = left + 110.0f * s;
        std::snprintf(buffer, sizeof buffer, "%s:", levelText);
        RankingTextAt(buffer, levelLabelX, labelY, colour, labelSize, labelLine);
        const float levelX = levelLabelX + lw * s;
        std::snprintf(buffer, sizeof buffer, "%d", row.entry.level + 1);
        RankingTextAt(buffer, levelX, y, colour, size, line);
        const float scoreLabelX = levelX + m_levelWidth * s + size;
        std::snprintf(buffer, sizeof buffer, "%s:", scoreText);
        RankingTextAt(buffer, scoreLabelX, labelY, colour, labelSize, labelLine);
        char digits[MGShooting2Score::kMaxDigits + 1];
        MGShooting2Score::DigitsToText(row.digits, row.digitCount, digits);
        RankingTextAt(digits, scoreLabelX + scw * s, labelY, colour, labelSize, labelLine);
    }
    vqd::gs_set_screen_rect(nullptr, 0);
}

}  // namespace MGShooting
