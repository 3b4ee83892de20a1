/*
 * Each frame the Update methods move plain numbers (fades, a gauge, lifetimes), and the Draw
 * methods turn them into pixel positions, flat quads and then text on top. The score line and the
 * time bar exist at most once through ShowHud: their constructors publish them in a global pointer
 * and their destructors clear it. Showing and hiding just set m_visible, and an Update that
 * returns 0 after the slide out ends the object. The drawing itself takes plain records, so it
 * does not depend on these classes.
 */
#include "src/minigame/26Shooting/shooting_hud.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/effect/effect_draw_state.h"
#include "src/minigame/26Shooting/mg_shooting_level_control.h"
#include "src/minigame/26Shooting/mg_shooting_mask.h"
#include "src/minigame/26Shooting/shooting_draw_text.h"
#include "src/minigame/26Shooting/shooting_resource.h"

namespace MGShooting {

namespace {
MGShootingInfoScore* g_shootingInfoScore = nullptr;
MGShootingInfoTimer* g_shootingInfoTimer = nullptr;

constexpr uint32_t kHudPassBit = 1u << 3;
constexpr uint32_t kHudBlack = 0xFF000000u;
constexpr uint32_t kHudBlue = 0xFF0000FFu;
constexpr uint32_t kHudYellow = 0xFF00FFFFu;
constexpr uint32_t kHudDash = 0xFF0080FFu;
constexpr float kHudSlideIn = 0.033333335f;
constexpr float kHudSlideOut = 0.083333336f;

// Fails without a render context or with an empty screen, and callers then draw nothing. The
// outputs may already have been written when it returns false.
bool HudScreen(float* w, float* h) {
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return false;
    *w = ctx->transform.screen_size_2d.v[0];
    *h = ctx->transform.screen_size_2d.v[1];
    return *w > 0.0f && *h > 0.0f;
}

int32_t HudPicture() {
    const MGShootingResource* res = MGShootingResource::Instance();
    return res != nullptr ? res->GetPictureId(0) : -1;
}

void HudText(const char* text, float x, float y, uint32_t colour, float advance, float height) {
    const float at[3] = {x, y, 0.0f};
    MGShootingDrawText(text, at, colour, advance, height);
}

// The slot is a reference to the global pointer that T's constructor fills, which is why it can be
// used below without being assigned here. A type that did not publish itself would leave it null.
// When the HUD already exists, it is just made visible again and slides on from its present fade.
template <class T>
int32_t ShowHud(T*& slot) {
    if (slot == nullptr) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
        auto* hud = new (std::nothrow) T;
        vqd::heap_pop_category();
        if (hud == nullptr || MGShootingObj::RegisterOrDestroy(hud) == nullptr) return 0;
    }
    slot->m_visible = 1;
    return 1;
}
}  // namespace

// Writes four vertices round the outline, with u and v running from 0 to 1 across the quad, so v
// must have room for four.
void ShootingHudQuad(ShootingHudVertex* v, float x0, float y0, float x1, float y1, uint32_t colour) {
    v[0] = {x0, y0, 0.0f, colour, 0.0f, 0.0f};
    v[1] = {x1, y0, 0.0f, colour, 1.0f, 0.0f};
    v[2] = {x1, y1, 0.0f, colour, 1.0f, 1.0f};
    v[3] = {x0, y1, 0.0f, colour, 0.0f, 1.0f};
}

// Flat quads: no depth, no blending.
void ShootingHudFlatState() {
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(0);
    effect_draw::SetScreenColourShaders();
    vqd::gs_set_world_default();
}

// Text: no depth, alpha blending, the glyph picture.
void ShootingHudTextState(int32_t picture) {
    effect_draw::SetDepthMode(3);
    effect_draw::SetBlendPreset(1);
    effect_draw::SetScreenTextureShaders();
    effect_draw::SetTexture(0, picture);
}

// The clamps end on exactly 1 and exactly 0. The score line compares against 1 to skip its shift,
// and the Update methods need a true 0 to end the HUD.
float ShootingHudFade(float fade, int32_t visible) {
    if (visible != 0) return fade + kHudSlideIn < 1.0f ? fade + kHudSlideIn : 1.0f;
    return fade - kHudSlideOut > 0.0f ? fade - kHudSlideOut : 0.0f;
}

// The two rates swap roles here: the bonus line comes in by 1/12 per frame and goes out by 1/30. A
// count of 120 from a fade of 0 is thus full after about 12 frames, holds, and then takes about 30
// to leave.
void ShootingHudBonusStep(int32_t* frames, float* fade) {
    if (*frames > 0) {
        --*frames;
        *fade = *fade + kHudSlideOut < 1.0f ? *fade + kHudSlideOut : 1.0f;
    } else {
        *fade = *fade - kHudSlideIn > 0.0f ? *fade - kHudSlideIn : 0.0f;
    }
}

// The target is the pause divided by 600, so a pause of 300 aims at 0.5. The gauge climbs by at
// most 1/30 per frame, about 15 frames for that, but drops to a lower target at once.
float ShootingHudPauseGauge(float gauge, int32_t pause) {
    const float target = float(pause) * 0.0016666667f;
    if (gauge < target) return gauge + kHudSlideIn < target ? gauge + kHudSlideIn : target;
    return target;
}

int32_t ShootingFormatBonus(char* out, size_t size, int32_t t, int32_t level) {
    // The product is formed in 64 bits so that the multiplication cannot overflow, then narrowed
    // for printing: 1200 and 3 give "TIME:1200xLEVEL:3 :3600". The result is snprintf's, the full
    // length even when the text was cut.
    return std::snprintf(out, size, "TIME:%dxLEVEL:%d :%d", t, level, int32_t(int64_t(t) * level));
}

float ShootingHudScale(float width, float height) {
    if (width <= 0.0f) return 0.0f;
    // 0.5625 is 720 / 1280. Taller screens scale by width and the others by height, so the layout
    // fits both ways: 1024 x 768 gives 0.8 and 1920 x 1080 gives 1.5.
    return height / width > 0.5625f ? width / 1280.0f : height / 720.0f;
}

// ---- floating text

MGShootingInfoObj::MGShootingInfoObj(const MGShootingInfoSetUp& setUp) {
    m_life = setUp.life;
    m_space = setUp.space;
    std::memcpy(m_position, setUp.position, sizeof m_position);
    std::memcpy(m_velocity, setUp.velocity, sizeof m_velocity);
    // Copied cut to the field, whatever the set-up record holds, and never inside a UTF-8 sequence.
    std::memcpy(m_text, setUp.text, sizeof m_text - 1);
    size_t n = sizeof m_text - 1;
    m_text[n] = '\0';
    // The cut can split a character only if all 63 bytes are in use and the next source byte is a
    // continuation byte. A two-byte character at bytes 62 and 63 would leave its lead byte behind,
    // so the text is ended at 62 instead.
    if (std::strlen(m_text) == n && (uint8_t(setUp.text[n]) & 0xC0u) == 0x80u) {
        while (n > 0 && (uint8_t(m_text[n - 1]) & 0xC0u) == 0x80u) --n;
        if (n > 0 && (uint8_t(m_text[n - 1]) & 0x80u) != 0) --n;
        m_text[n] = '\0';
    }
    m_passMask = kHudPassBit;
}

int32_t MGShootingInfoObj::Create(const MGShootingInfoSetUp& setUp) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* text = new (std::nothrow) MGShootingInfoObj(setUp);
    // Popped before the null test so that the category stack is balanced on both paths.
    vqd::heap_pop_category();
    if (text == nullptr) return 0;
    return MGShootingObj::RegisterOrDestroy(text) != nullptr ? 1 : 0;
}

int32_t MGShootingInfoObj::Update(const MGShootingUpdateContext& context) {
    // A life of 3 lasts for two updates and ends on the third; a life of 1 or less ends on the
    // first.
    if (m_life <= 1.0f) return 0;
    m_life -= 1.0f;
    for (int32_t i = 0; i < 4; ++i) {
        // A world text loses 2 percent of its speed relative to the drift, so it settles into
        // moving with the scenery: velocity 10 in a drift of 4 becomes 9.88. A screen text slows
        // toward rest.
        if (m_space == 1) m_velocity[i] = (m_velocity[i] - context.drift[i]) * 0.98f + context.drift[i];
        else m_velocity[i] *= 0.98f;
        m_position[i] += m_velocity[i];
    }
    return 1;
}

void MGShootingInfoObj::Draw(int32_t pass) {
    (void)pass;
    float sw = 0.0f, sh = 0.0f;
    if (!HudScreen(&sw, &sh)) return;
    float x = m_position[0], y = m_position[1];
    if (m_space == 1) {
        const vqd::render_context* ctx = vqd::gs_current_render_context();
        const float(*m)[4] = ctx->transform.view_projection.m;
        float q[4];
        for (int32_t c = 0; c < 4; ++c)
            q[c] = m_position[0] * m[0][c] + m_position[1] * m[1][c] + m_position[2] * m[2][c] + m[3][c];
        // A point on or behind the camera plane has no usable projection, and this also keeps the
        // division below away from zero.
        if (q[3] <= 1.1920929e-7f) return;
        x = q[0] / q[3];
        // Clip space has y pointing up, while the screen positions here have it pointing down.
        y = -(q[1] / q[3]);
    }
    const float s = ShootingHudScale(sw, sh);
    ShootingHudTextState(HudPicture());
    // Maps -1..1 to pixels: x = 0 on a 1280 wide screen starts the text at 640.
    HudText(m_text, (x + 1.0f) * sw / 2.0f, (y + 1.0f) * sh / 2.0f, kColour, 20.0f * s, 24.0f * s);
}

// ---- score line

MGShootingInfoScore::MGShootingInfoScore() {
    m_passMask = kHudPassBit;
    g_shootingInfoScore = this;
}
MGShootingInfoScore::~MGShootingInfoScore() {
    // The test keeps the pointer intact if another instance has taken it over in the meantime.
    if (g_shootingInfoScore == this) g_shootingInfoScore = nullptr;
}
MGShootingInfoScore* MGShootingInfoScore::Instance() { return g_shootingInfoScore; }

int32_t MGShootingInfoScore::Update(const MGShootingUpdateContext& context) {
    (void)context;
    m_fade = ShootingHudFade(m_fade, m_visible);
    ShootingHudBonusStep(&m_bonusFrames, &m_bonusFade);
    return m_visible != 0 || m_fade > 0.0f ? 1 : 0;
}

void MGShootingInfoScore::Draw(int32_t pass) {
    (void)pass;
    char text[8 + MGShootingScore::kMaxDigits + 1] = "SCORE:";
    MGShootingScore zero;
    // Without a level control a default score is printed, so the line can still be drawn. The
    // digits go in after the six characters of "SCORE:".
    const MGShootingLevelControl* control = MGShootingLevelControl::Instance();
    (control != nullptr ? control->m_score : zero).ToText(text + 6);
    ShootingDrawScoreLine({text, MGShootingMask::GetTopEdge(), m_fade, m_bonusText, m_bonusFade, HudPicture()});
}

void ShootingDrawScoreLine(const ShootingScoreLine& line) {
    float sw = 0.0f, sh = 0.0f;
    if (!HudScreen(&sw, &sh)) return;
    const float s = ShootingHudScale(sw, sh);
    const char* text = line.text;
    const float t = 24.0f * s;
    const float top = line.topEdge;
    // The line is centred on a tenth of the height, or on the mask's edge once that is lower: at
    // 720 high it starts at 60, and an edge of 0.2 moves it to 132.
    const float y0 = (top > 0.1f ? top : 0.1f) * sh - t / 2.0f;
    float x0 = 0.1f * sw;
    float xr = float(std::strlen(text)) * 20.0f * s + x0;
    if (line.fade != 1.0f) {
        // The shift is measured by the text's right end, so at fade 0 that end sits on the left
        // screen edge. Ten characters at 1280 x 720 end at 328, and a fade of 0.5 moves them left
        // by 164.
        const float shift = (line.fade - 1.0f) * xr;
        x0 += shift, xr += shift;
    }
    ShootingHudFlatState();
    if (auto* v = static_cast<ShootingHudVertex*>(vqd::gs_begin_quads(8, sizeof(ShootingHudVertex)))) {
        // The black quad goes first and is 4 pixels larger, so it remains as a border round the
        // blue one. Both start at x = 0 and look attached to the screen edge.
        ShootingHudQuad(v, 0.0f, y0 - 4.0f, xr + 4.0f, y0 + t + 4.0f, kHudBlack);
        ShootingHudQuad(v + 4, 0.0f, y0, xr, y0 + t, kHudBlue);
        vqd::gs_end_quads();
    }
    ShootingHudTextState(line.picture);
    HudText(text, x0, y0, kHudYellow, 20.0f * s, 24.0f * s);
    if (line.bonusFade <= 0.0f) return;
    // The bonus line is 60 percent of the score line's size. Its black quad begins 4 pixels
    // higher, at y0 + t, so the two bars share one border.
    const float y1 = y0 + t + 4.0f, bh = 14.400001f * s;
    float xb = float(std::strlen(line.bonusText)) * 12.0f * s + 0.1f * sw;
    float xt = 0.1f * sw;
    if (line.bonusFade < 1.0f) {
        const float shift = (line.bonusFade - 1.0f) * xb;
        xb += shift, xt += shift;
    }
    // The score text switched the shaders and blending, so the flat state has to be set again
    // before more quads.
    ShootingHudFlatState();
    if (auto* v = static_cast<ShootingHudVertex*>(vqd::gs_begin_quads(8, sizeof(ShootingHudVertex)))) {
        ShootingHudQuad(v, 0.0f, y1 - 4.0f, xb + 4.0f, y1 + bh + 4.0f, kHudBlack);
        ShootingHudQuad(v + 4, 0.0f, y1, xb, y1 + bh, kHudBlue);
        vqd::gs_end_quads();
    }
    ShootingHudTextState(line.picture);
    HudText(line.bonusText, xt, y1, kHudYellow, 12.0f * s, bh);
}

// ---- time bar

MGShootingInfoTimer::MGShootingInfoTimer() {
    m_passMask = kHudPassBit;
    g_shootingInfoTimer = this;
}
MGShootingInfoTimer::~MGShootingInfoTimer() {
    if (g_shootingInfoTimer == this) g_shootingInfoTimer = nullptr;
}
MGShootingInfoTimer* MGShootingInfoTimer::Instance() { return g_shootingInfoTimer; }

int32_t MGShootingInfoTimer::Update(const MGShootingUpdateContext& context) {
    (void)context;
    m_fade = ShootingHudFade(m_fade, m_visible);
    const MGShootingClock* clock = MGShootingClock::Instance();
    m_pauseGauge = ShootingHudPauseGauge(m_pauseGauge, clock != nullptr ? clock->m_pause : 0);
    return m_visible != 0 || m_fade > 0.0f ? 1 : 0;
}

void MGShootingInfoTimer::Draw(int32_t pass) {
    (void)pass;
    const MGShootingClock* clock = MGShootingClock::Instance();
    ShootingTimeBar bar;
    bar.shown = clock != nullptr ? clock->m_shown : 0;
    bar.running = clock != nullptr && clock->m_running != 0;
    bar.paused = clock != nullptr && clock->m_pause != 0;
    bar.bottomEdge = MGShootingMask::GetBottomEdge();
    bar.fade = m_fade;
    bar.pauseGauge = m_pauseGauge;
    bar.stoppedDash = kHudDash;
    bar.picture = HudPicture();
    ShootingDrawTimeBar(bar);
}

void ShootingDrawTimeBar(const ShootingTimeBar& bar) {
    float sw = 0.0f, sh = 0.0f;
    if (!HudScreen(&sw, &sh)) return;
    const float s = ShootingHudScale(sw, sh);
    char value[32];
    // The time is in 1/300 second: 4500 prints as ":15.00".
    std::snprintf(value, sizeof value, ":%1.2f", double(float(bar.shown) * 0.0033333334f));
    static const char kLabel[] = "TIME REMAIN";
    const float t = 24.0f * s, a = 20.0f * s;
    const float bottom = bar.bottomEdge;
    const float y0 = (bottom < 0.9f ? bottom : 0.9f) * sh - t / 2.0f, y1 = y0 + t;
    const bool running = bar.running;
    const bool ticking = running && !bar.paused;
    // Blends from just off the right edge at fade 0 to a right end at 0.9 of the width at fade 1.
    // At 1280 x 720 the six characters of ":15.00" come to rest at 1032.
    const float xv = (0.9f * sw - float(std::strlen(value)) * a - sw) * bar.fade + sw;
    const float label = float(sizeof kLabel - 1) * a;
    // At gauge 0 the label ends where the value begins; at gauge 1 it has moved out to a tenth of
    // the width. With the value at 1032 the label starts at 812, and a gauge of 0.5 brings it to
    // 470.
    const float xl = xv - label - (xv - (0.1f * sw + label)) * bar.pauseGauge;
    ShootingHudFlatState();
    if (auto* v = static_cast<ShootingHudVertex*>(vqd::gs_begin_quads(8, sizeof(ShootingHudVertex)))) {
        ShootingHudQuad(v, xl - 4.0f, y0 - 4.0f, sw, y1 + 4.0f, kHudBlack);
        ShootingHudQuad(v + 4, xl, y0, sw, y1, ticking ? kHudYellow : kHudBlue);
        vqd::gs_end_quads();
    }
    ShootingHudTextState(bar.picture);
    const uint32_t textColour = ticking ? kHudBlue : kHudYellow;
    HudText(kLabel, xl, y0, textColour, a, t);
    HudText(value, xv, y0, textColour, a, t);
    const float gap = xv - (xl + label);
    // One dash for each full 8 pixels between label and value: a gap of 342 gives 42. A negative
    // gap counts as none, and with no dashes the function leaves before asking for an empty batch.
    const int32_t n = int32_t((gap > 0.0f ? gap : 0.0f) / 8.0f);
    if (n <= 0) return;
    ShootingHudFlatState();
    auto* v = static_cast<ShootingHudVertex*>(vqd::gs_begin_quads(uint32_t(4 * n), sizeof(ShootingHudVertex)));
    if (v == nullptr) return;
    for (int32_t i = 0; i < n; ++i) {
        // Dashes are laid from the value leftward, 6 pixels wide with 2 between them, in fixed
        // pixels that do not follow the HUD scale.
        const float x = xv - 8.0f - 8.0f * float(i);
        ShootingHudQuad(v + 4 * i, x, y0 + 2.0f, x + 6.0f, y1 - 2.0f, running ? kHudYellow : bar.stoppedDash);
    }
    vqd::gs_end_quads();
}

// ---- show and hide

int32_t MGShootingShowScore() { return ShowHud(g_shootingInfoScore); }
void MGShootingHideScore() {
    if (g_shootingInfoScore != nullptr) g_shootingInfoScore->m_visible = 0;
}
int32_t MGShootingShowTimer() { return ShowHud(g_shootingInfoTimer); }
void MGShootingHideTimer() {
    if (g_shootingInfoTimer != nullptr) g_shootingInfoTimer->m_visible = 0;
}

int32_t MGShootingSetBonusText(int32_t t, int32_t level) {
    if (g_shootingInfoScore == nullptr) return 0;
    ShootingFormatBonus(g_shootingInfoScore->m_bonusText, sizeof g_shootingInfoScore->m_bonusText, t, level);
    // Restarts the count even when a bonus line is already up. The fade is left alone, so the new
    // text takes over at the present slide position.
    g_shootingInfoScore->m_bonusFrames = 120;
    return 1;
}

}  // namespace MGShooting
