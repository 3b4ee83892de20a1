/*
 * Steps and draws three on-screen pieces: the score line, the time bar and the level banner. Each
 * constructor stores its object in a file-level pointer, through which the show, hide and bonus
 * functions reach it. Those functions set a visible flag or fill in text; the movement happens in
 * Update, which moves the fade toward the flag and returns 0 once a hidden piece has faded out.
 * Draw turns the current fade into positions, with scale and picture looked up afresh, so lost
 * resources or a changed target size take effect at the next draw.
 */
#include "src/minigame/31Shooting2/shooting2_hud.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/immediate_draw.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/minigame/26Shooting/shooting_draw_text.h"
#include "src/minigame/26Shooting/shooting_hud.h"
#include "src/minigame/26Shooting/shooting_sound.h"
#include "src/minigame/31Shooting2/shooting2_game.h"
#include "src/minigame/31Shooting2/shooting2_mask.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/minigame/31Shooting2/shooting2_score.h"
#include "src/minigame/31Shooting2/shooting2_sound.h"

namespace MGShooting {

namespace {
// Set by the constructors and cleared by the destructors, so null means that the piece does not
// exist and the hide functions have nothing to do.
MGShooting2InfoScore* g_shooting2InfoScore = nullptr;
MGShooting2InfoTimer* g_shooting2InfoTimer = nullptr;
MGShooting2InfoLevel* g_shooting2InfoLevel = nullptr;

constexpr uint32_t kHud2Blue = 0xFF0000FFu;
constexpr uint32_t kHud2Yellow = 0xFF00FFFFu;
constexpr uint32_t kHud2StoppedDash = 0xFF007FFFu;
// The render backend's main frame, which the level banner lays itself out in.
constexpr float kHud2FrameWidth = 1920.0f;
constexpr float kHud2FrameHeight = 1080.0f;

int32_t Hud2Picture() {
    const MGShooting2Resource* res = MGShooting2Resource::Instance();
    return res != nullptr ? res->GetPictureId(0) : -1;
}

void Hud2Text(const char* text, float x, float y, uint32_t colour, float advance, float height) {
    const float at[3] = {x, y, 0.0f};
    MGShooting2DrawText(text, at, colour, advance, height);
}

// Begin may yield no vertex memory; the quad is then dropped, and End is called only for a Begin
// that succeeded.
void Hud2Quad(float x0, float y0, float x1, float y1, uint32_t colour) {
    if (auto* v = static_cast<ShootingHudVertex*>(vqd::gs_begin_quads(4, sizeof(ShootingHudVertex)))) {
        ShootingHudQuad(v, x0, y0, x1, y1, colour);
        vqd::gs_end_quads();
    }
}

// The slot is the global pointer itself, and T's constructor fills it, which is why slot is valid
// below without an assignment here. A piece still sliding out is reused: its flag goes back to 1
// and it returns from its current fade instead of starting over.
template <class T>
int32_t ShowHud2(T*& slot) {
    if (slot == nullptr) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
        auto* hud = new (std::nothrow) T;
        vqd::heap_pop_category();
        if (hud == nullptr || MGShooting2Obj::RegisterOrDestroy(hud) == nullptr) return 0;
    }
    slot->m_visible = 1;
    return 1;
}
}  // namespace

// With a context but an empty target the sizes are still written, so callers must go by the result
// and not by the values.
bool Shooting2TargetSize(float* width, float* height) {
    const vqd::render_context* ctx = vqd::gs_current_render_context();
    if (ctx == nullptr) return false;
    *width = ctx->transform.screen_size_2d.v[0];
    *height = ctx->transform.screen_size_2d.v[1];
    return *width > 0.0f && *height > 0.0f;
}

float Shooting2HudScale() {
    float w = 0.0f, h = 0.0f;
    return Shooting2TargetSize(&w, &h) ? ShootingHudScale(w, h) : 0.0f;
}

// Example: size 5 and a text of "abc", a two-byte letter and "d". The cut falls at n = 4, inside
// the letter, so its lead byte goes too and "abc" is stored. A size of 0 writes nothing, as there
// is no room even for the terminator.
void Shooting2CopyText(char* out, size_t size, const char* text) {
    if (size == 0) return;
    size_t n = text != nullptr ? strnlen(text, size - 1) : 0;
    // A cut that would split a multi-byte sequence drops the whole sequence.
    if (n == size - 1 && (uint8_t(text[n]) & 0xC0u) == 0x80u) {
        while (n > 0 && (uint8_t(text[n - 1]) & 0xC0u) == 0x80u) --n;
        // The loop stops behind the first byte that is not a continuation byte; when that is the
        // lead byte of the split sequence, it has to go as well.
        if (n > 0 && (uint8_t(text[n - 1]) & 0x80u) != 0) --n;
    }
    if (n > 0) std::memcpy(out, text, n);
    out[n] = '\0';
}

int32_t MGShooting2DrawText(const char* text, const float* position, uint32_t colour, float advance, float height) {
    return MGShootingDrawText(text, position, colour, advance, height);
}

// ---- score line

MGShooting2InfoScore::MGShooting2InfoScore() {
    AddPass(kShooting2HudPass);
    g_shooting2InfoScore = this;
}
MGShooting2InfoScore::~MGShooting2InfoScore() {
    // If a newer object has taken over the pointer, destroying the older one must leave it alone.
    if (g_shooting2InfoScore == this) g_shooting2InfoScore = nullptr;
}
MGShooting2InfoScore* MGShooting2InfoScore::Instance() { return g_shooting2InfoScore; }

int32_t MGShooting2InfoScore::Update(const MGShooting2UpdateContext& context) {
    (void)context;
    m_fade = ShootingHudFade(m_fade, m_visible);
    ShootingHudBonusStep(&m_bonusFrames, &m_bonusFade);
    // The result stays 1 during the fade-out, so a hidden piece lives until its fade reaches 0.
    return m_visible != 0 || m_fade > 0.0f ? 1 : 0;
}

void MGShooting2InfoScore::Draw(int32_t pass) {
    (void)pass;
    // The digits go directly behind the six characters of "SCORE:", which leaves kMaxDigits + 3
    // bytes for them and the terminator. Without a game a default score is formatted instead.
    char text[8 + MGShooting2Score::kMaxDigits + 1] = "SCORE:";
    const MGShooting2Game* game = MGShooting2Game::Instance();
    (game != nullptr ? game->m_score : MGShooting2Score{}).ToText(text + 6);
    ShootingDrawScoreLine({text, MGShooting2Mask::GetTopEdge(), m_fade, m_bonusText, m_bonusFade, Hud2Picture()});
}

// ---- time bar

MGShooting2InfoTimer::MGShooting2InfoTimer() {
    AddPass(kShooting2HudPass);
    g_shooting2InfoTimer = this;
}
MGShooting2InfoTimer::~MGShooting2InfoTimer() {
    if (g_shooting2InfoTimer == this) g_shooting2InfoTimer = nullptr;
}
MGShooting2InfoTimer* MGShooting2InfoTimer::Instance() { return g_shooting2InfoTimer; }

int32_t MGShooting2InfoTimer::Update(const MGShooting2UpdateContext& context) {
    (void)context;
    m_fade = ShootingHudFade(m_fade, m_visible);
    const MGShooting2Clock* clock = MGShooting2Clock::Instance();
    // A missing clock counts as not paused, so the gauge is stepped as in normal play.
    m_pauseGauge = ShootingHudPauseGauge(m_pauseGauge, clock != nullptr ? clock->m_pause : 0);
    return m_visible != 0 || m_fade > 0.0f ? 1 : 0;
}

void MGShooting2InfoTimer::Draw(int32_t pass) {
    (void)pass;
    const MGShooting2Clock* clock = MGShooting2Clock::Instance();
    ShootingTimeBar bar;
    bar.shown = clock != nullptr ? clock->m_shown : 0;
    bar.running = clock != nullptr && clock->m_running != 0;
    bar.paused = clock != nullptr && clock->m_pause != 0;
    bar.bottomEdge = MGShooting2Mask::GetBottomEdge();
    bar.fade = m_fade;
    bar.pauseGauge = m_pauseGauge;
    bar.stoppedDash = kHud2StoppedDash;
    bar.picture = Hud2Picture();
    ShootingDrawTimeBar(bar);
}

// ---- level banner

MGShooting2InfoLevel::MGShooting2InfoLevel() { g_shooting2InfoLevel = this; }
MGShooting2InfoLevel::~MGShooting2InfoLevel() {
    if (g_shooting2InfoLevel == this) g_shooting2InfoLevel = nullptr;
}
MGShooting2InfoLevel* MGShooting2InfoLevel::Instance() { return g_shooting2InfoLevel; }

MGShooting2InfoLevel* MGShooting2InfoLevel::Create(const MGShooting2InfoLevelSetUp& setUp) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    // The old banner goes before the new one is allocated, so a failed allocation leaves no banner
    // at all.
    if (g_shooting2InfoLevel != nullptr) g_shooting2InfoLevel->Destroy(1);
    auto* banner = new (std::nothrow) MGShooting2InfoLevel;
    if (banner != nullptr) {
        banner->SetUp(setUp);
        banner = static_cast<MGShooting2InfoLevel*>(MGShooting2Obj::RegisterOrDestroy(banner));
    }
    vqd::heap_pop_category();
    return banner;
}

void MGShooting2InfoLevel::SetUp(const MGShooting2InfoLevelSetUp& setUp) {
    m_visible = 1;
    m_fade = 0.0f, m_flash = 0.0f, m_reveal = 0.0f;
    std::snprintf(m_title, sizeof m_title, "%s %d", "LEVEL", int32_t(setUp.level));
    // The text in the set-up may fill its array without a terminator. The extra zero byte in this
    // copy ends it in that case.
    char text[sizeof setUp.text + 1] = {};
    std::memcpy(text, setUp.text, sizeof setUp.text);
    Shooting2CopyText(m_subText, sizeof m_subText, text);
    // Eight scaled units per byte plus a margin of 4: "ENEMY:3x3x3" has 11 characters, so at scale
    // 1 the width is 92. The value is fixed here, while the reveal in Update uses the scale of the
    // moment.
    m_subWidth = float(std::strlen(m_subText)) * 8.0f * Shooting2HudScale() + 4.0f;
    PlayCue(kCueShooting2Hud);
    // The banner joins its draw pass here and not in the constructor, so one that was made without
    // SetUp is not drawn.
    AddPass(kShooting2HudPass);
}

int32_t MGShooting2InfoLevel::Update(const MGShooting2UpdateContext& context) {
    (void)context;
    const float target = m_visible != 0 ? 1.0f : 0.0f;
    if (m_fade < target) {
        m_fade = m_fade + kSlide < target ? m_fade + kSlide : target;
        // Reached once per slide-in, as the branch is closed as soon as the fade equals its
        // target. The flash therefore fires a single time, when the two halves meet.
        if (m_fade >= target) m_flash = 1.0f;
    } else if (m_fade > target) {
        m_fade = m_fade - kSlide > target ? m_fade - kSlide : target;
    }
    m_flash *= kFlashDecay;
    // The formation text waits until the bands have met. At scale 1 a width of 92 takes 29 updates
    // of 3.2, the last one cut to the exact width.
    if (m_fade >= 1.0f && m_reveal < m_subWidth) {
        const float reveal = m_reveal + 3.2f * Shooting2HudScale();
        m_reveal = reveal < m_subWidth ? reveal : m_subWidth;
    }
    return m_visible != 0 || m_fade > 0.0f ? 1 : 0;
}

void MGShooting2InfoLevel::Draw(int32_t pass) {
    (void)pass;
    const float W = kHud2FrameWidth, H = kHud2FrameHeight;
    const float s = Shooting2HudScale();
    const float n = float(std::strlen(m_title));
    // The joint xc is placed so that the title, 16 * s per character, ends up centred. The right
    // band's edge xt moves from W to xc, and xl mirrors it about xc. For "LEVEL 5" at scale 1, xc
    // is 904: fade 0 gives xt 1920 and xl -112, fade 0.5 gives 1412 and 396, fade 1 gives 904 for
    // both.
    const float xc = 0.5f * W - n * 8.0f * s;
    const float xt = (xc - W) * m_fade + W;
    const float xl = 2.0f * xc - xt;
    const float cy = 0.5f * H;
    const float g = 19.2f * s;
    ShootingHudFlatState();
    if (auto* v = static_cast<ShootingHudVertex*>(vqd::gs_begin_quads(8, sizeof(ShootingHudVertex)))) {
        ShootingHudQuad(v, xt, cy - 4.0f, W, cy + g + 4.0f, kHud2Blue);
        ShootingHudQuad(v + 4, 0.0f, cy - 4.0f, xl, cy + g + 4.0f, kHud2Blue);
        vqd::gs_end_quads();
    }
    if (m_fade >= 1.0f) Hud2Quad(xl - 1.0f, cy, xl + 1.0f, cy + g, kHud2Yellow);
    const float f = g * 0.5f * m_flash;
    // f is half the flash's height and shrinks with the decay; below half a unit it is dropped. At
    // scale 1 it starts from 9.6 and passes this test for 19 updates.
    if (f > 0.5f) Hud2Quad(xt, cy + 9.6f - f, W, cy + 9.6f + f, kHud2Yellow);
    ShootingHudTextState(Hud2Picture());
    Hud2Text(m_title, xt, cy, kHud2Yellow, 16.0f * s, g);
    // Early in the slide the left band is still off the screen, and the clip rectangle below would
    // have no width.
    if (std::trunc(xl) <= 0.0f) return;
    const float top = cy + 7.2000008f * s;
    // The clip ends at the joint. With a reveal of 0 the text starts exactly there and is hidden;
    // as the reveal grows it moves left and emerges from the joint.
    const int32_t clip[4] = {0, int32_t(top), int32_t(xl), int32_t(top + 12.0f * s)};
    vqd::gs_set_screen_rect(clip, 7);
    Hud2Text(m_subText, xl - m_reveal, top, kHud2Yellow, 8.0f * s, 12.0f * s);
    // The clip has to end with this text, or it would cut whatever is drawn next.
    vqd::gs_set_screen_rect(nullptr, 7);
}

// ---- show and hide

int32_t MGShooting2ShowScore() { return ShowHud2(g_shooting2InfoScore); }
void MGShooting2HideScore() {
    // Clearing the flag is enough: Update plays the fade-out and then reports the end.
    if (g_shooting2InfoScore != nullptr) g_shooting2InfoScore->m_visible = 0;
}
int32_t MGShooting2ShowTimer() { return ShowHud2(g_shooting2InfoTimer); }
void MGShooting2HideTimer() {
    if (g_shooting2InfoTimer != nullptr) g_shooting2InfoTimer->m_visible = 0;
}
void MGShooting2HideLevel() {
    if (g_shooting2InfoLevel != nullptr) g_shooting2InfoLevel->m_visible = 0;
}

int32_t MGShooting2SetBonusText(int32_t t, int32_t level) {
    if (g_shooting2InfoScore == nullptr) return 0;
    // The level comes in counted from 0 and is shown counted from 1, so the printed factor matches
    // the one used for the score.
    ShootingFormatBonus(g_shooting2InfoScore->m_bonusText, sizeof g_shooting2InfoScore->m_bonusText, t, level + 1);
    g_shooting2InfoScore->m_bonusFrames = 120;
    return 1;
}

}  // namespace MGShooting
