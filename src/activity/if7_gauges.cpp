/*
 * Draws the battle's clock, plates, banners and two health bars from one layout, and keeps a
 * colour correction and a focus blur on the screen. The health setters only store numbers. Each
 * Update of the gauge manager writes the clock digits and eases the shown ratios towards those
 * numbers, and Draw turns the ratios into cropped sprites laid over the layout's nodes. Nothing is
 * drawn until the layout is built, which Update drives through Setup. The screen treatment works
 * apart from this and stays idle until Snapshot has stored the base colour values that its Update
 * varies.
 */
#include "src/activity/if7_gauges.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/effect/screen_effect_base.h"
#include "src/effect/screen_effect_manager.h"
#include "src/mission/mission_flags.h"
#include "src/scene/draw_node.h"
#include "src/string_tbl/text_tables.h"

namespace if7_gauges {

constexpr uint32_t kPassMask = 0x400000;
constexpr uint32_t kBarTextures[3] = {62, 63, 64};
constexpr uint32_t kClockNodes[3] = {5, 6, 7};
constexpr uint32_t kPlayerNameNode = 512, kOpponentNameNode = 768;
constexpr float kNameDepth = 45056.0f;
constexpr uint32_t kBarOrder = 0xB000;
constexpr uint16_t kPauseOverlayOrder = 8192;
// The two bar pieces and the frame of a gauge object (layout data of "pjs_if7").
constexpr uint32_t kBarPieceNodes[2] = {1, 2};
constexpr uint32_t kBarFrameNode = 0;
constexpr int32_t kAnimEntry = 0, kAnimExit = 2, kAnimLowTime = 3, kAnimLowTimeExit = 4;

// Unhiding comes first because Update hides every object once the layout is set up. A null object
// is accepted, so callers can pass the result of GetObj unchecked.
void Play(CSEObj* o, int32_t anim, uint32_t options) {
    if (o == nullptr) return;
    o->SetHidden(0);
    o->SetAnim(anim, options | kCseAnimRawIndex);
}

}  // namespace if7_gauges

// ---- gauge manager

CActionIF7GaugeManager::CActionIF7GaugeManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_layout = new CCSEObjAll(kIF7LayoutName, 0);
    for (int32_t i = 0; i < 3; ++i) {
        m_bars[i] = new CSprite();
        m_bars[i]->SetTexture(if7_gauges::kBarTextures[i]);
        m_bars[i]->SetUvMode(0);
    }
}

CActionIF7GaugeManager::~CActionIF7GaugeManager() {
    for (CSprite*& s : m_bars) {
        delete s;
        s = nullptr;
    }
    delete m_layout;
}

void CActionIF7GaugeManager::CreateDrawNode() { new CDrawBase(this, nullptr, if7_gauges::kPassMask, 1); }

// Splits a count of frames, 60 to the second, into hundreds, tens and units of whole seconds. 9000
// frames give 1, 5, 0, and 1859 give 0, 3, 0 because the part second is dropped. Negative counts
// show as zero, and from 1000 seconds the hundreds digit wraps round.
void CActionIF7GaugeManager::ClockDigits(int32_t frames, int32_t out[3]) {
    const int32_t t = std::max(frames, 0);
    out[0] = t / 6000 % 10;
    out[1] = t / 600 % 10;
    out[2] = t / 60 % 10;
}

void CActionIF7GaugeManager::SetPlayerHealth(int32_t health, int32_t maximum) {
    // Clamped before narrowing to 16 bits, since a health of -5 would otherwise wrap to 65531 and
    // show a full bar.
    m_playerHealth = uint16_t(std::clamp(health, 0, 0xFFFF));
    m_playerMaximum = uint16_t(std::clamp(maximum, 0, 0xFFFF));
}

void CActionIF7GaugeManager::SetOpponentHealth(int32_t health, int32_t maximum) {
    m_opponentHealth = uint16_t(std::clamp(health, 0, 0xFFFF));
    m_opponentMaximum = uint16_t(std::clamp(maximum, 0, 0xFFFF));
}

// The player's share of the fixed health, held to a whole bar (a health above it would overfill it).
float CActionIF7GaugeManager::PlayerTarget() const {
    return std::clamp(float(m_playerHealth) / kIF7PlayerGaugeHealth, 0.0f, 1.0f);
}

float CActionIF7GaugeManager::OpponentTarget() const {
    // A maximum of zero gives an empty bar and avoids a division by zero.
    return m_opponentMaximum != 0 ? std::clamp(float(m_opponentHealth) / float(m_opponentMaximum), 0.0f, 1.0f) : 0.0f;
}

// Closes half the remaining gap on each call, so a drop from 1.0 to 0.5 shows 0.75, then 0.625. A
// non-zero snap jumps straight to the target.
void CActionIF7GaugeManager::SmoothGauges(int32_t snap) {
    const float player = PlayerTarget(), opponent = OpponentTarget();
    if (snap != 0) {
        m_playerRatio = player;
        m_opponentRatio = opponent;
        return;
    }
    m_playerRatio -= (m_playerRatio - player) * 0.5f;
    m_opponentRatio -= (m_opponentRatio - opponent) * 0.5f;
}

void CActionIF7GaugeManager::ShowGauges() {
    using namespace if7_gauges;
    if (m_layout == nullptr) return;
    for (int32_t n : {kIF7ObjClock, kIF7ObjPlates, kIF7ObjBar0}) Play(m_layout->GetObj(n), kAnimEntry, 0);
    if (m_twoGauges != 0) Play(m_layout->GetObj(kIF7ObjBar1), kAnimEntry, 0);
}

void CActionIF7GaugeManager::HideGauges() {
    using namespace if7_gauges;
    if (m_layout == nullptr) return;
    for (int32_t n : {kIF7ObjBar0, kIF7ObjPlates}) Play(m_layout->GetObj(n), kAnimExit, 0);
    // The clock leaves by a different animation once ShowLowTime has run, so that flag must still
    // hold its value here.
    Play(m_layout->GetObj(kIF7ObjClock), m_lowTimeShown != 0 ? kAnimLowTimeExit : kAnimExit, 0);
    if (m_twoGauges != 0) Play(m_layout->GetObj(kIF7ObjBar1), kAnimExit, 0);
}

void CActionIF7GaugeManager::ShowLowTime() {
    // Latched, so repeated calls do not start the animation over.
    if (m_lowTimeShown != 0) return;
    m_lowTimeShown = 1;
    if (m_layout != nullptr) if7_gauges::Play(m_layout->GetObj(kIF7ObjClock), if7_gauges::kAnimLowTime, kCseAnimStopAtEnd);
}

void CActionIF7GaugeManager::ShowBanner(int32_t object) {
    CSEObj* o = m_layout != nullptr ? m_layout->GetObj(object) : nullptr;
    if (o == nullptr) return;
    o->Restart(0);
    o->m_flags &= ~kCseRunPaused;
}

void CActionIF7GaugeManager::ShowFinish() {
    ShowBanner(kIF7ObjFinish);
    m_finishStarted = 1;
    // Set even when ShowBanner finds no object, so the wait runs its full length either way.
    // Update counts it down to zero and stops there.
    m_finishWait = kIF7FinishFrames;
}

void CActionIF7GaugeManager::ShowPauseOverlay() {
    if (GetActionById(kPauseRootMinigameId) != nullptr || m_layout == nullptr) return;
    CSEObj* o = m_layout->GetObj(kIF7ObjPause);
    // Play would tolerate a null object, but the write to its priority below would not.
    if (o == nullptr) return;
    if7_gauges::Play(o, 0, kCseAnimStopAtEnd);
    o->m_priority = if7_gauges::kPauseOverlayOrder;
}

void CActionIF7GaugeManager::HidePauseOverlay() {
    if (m_layout != nullptr) if7_gauges::Play(m_layout->GetObj(kIF7ObjPause), 2, kCseAnimStopAtEnd);
}

void CActionIF7GaugeManager::Update() {
    using namespace if7_gauges;
    if (m_layout == nullptr) return;
    // Hides every object in the step where Setup returns 1, so the show methods have to be called
    // after that step for their objects to stay visible.
    if (m_layout->Setup(1) == 1)
        for (int32_t n = 0; n < kIF7ObjCount; ++n)
            if (CSEObj* o = m_layout->GetObj(n)) o->SetHidden(1);
    if (m_layout->IsBuilt()) {
        int32_t digits[3];
        ClockDigits(m_timeLeft, digits);
        if (CSEObj* clock = m_layout->GetObj(kIF7ObjClock))
            for (int32_t i = 0; i < 3; ++i) clock->SetNodePattern(kClockNodes[i], float(digits[i]));
    }
    SmoothGauges(0);
    if (m_finishWait > 0) --m_finishWait;
}

void CActionIF7GaugeManager::Draw() {
    using namespace if7_gauges;
    if (m_layout == nullptr || !m_layout->IsBuilt() || g_pFont == nullptr) return;
    CSEObj* plates = m_layout->GetObj(kIF7ObjPlates);
    if (plates == nullptr) return;
    CFont* font = g_pFont;
    plates->SetupFontFromNode(kPlayerNameNode, 0);
    font->m_z = kNameDepth;
    const int32_t p = GetCurrentProtagonist();
    // The name goes in as an argument, not as the format, so a percent sign in it prints as it is.
    // An index outside 0 to 3 prints an empty name.
    font->Printf("%s", p >= 0 && p < 4 && ProtagonistNameTexts[p] != nullptr ? ProtagonistNameTexts[p] : "");
    DrawGauge(0, m_playerRatio);
    if (m_twoGauges == 0) return;
    plates->SetupFontFromNode(kOpponentNameNode, 0);
    font->m_z = kNameDepth;
    font->Printf("%s", m_opponentName != nullptr ? m_opponentName : "");
    DrawGauge(1, m_opponentRatio);
}

// Treats the two pieces as one continuous bar, each covering a share equal to its part of the
// total width. With widths 100 and 300 the shares are 0.25 and 0.75. A ratio of 0.4 fills the
// first piece and (0.4 - 0.25) / 0.75 = 0.2 of the second, 60 wide, making 160 of 400.
void CActionIF7GaugeManager::DrawGauge(int32_t n, float ratio) {
    using namespace if7_gauges;
    CSEObj* bar = m_layout->GetObj(n == 0 ? kIF7ObjBar0 : kIF7ObjBar1);
    if (bar == nullptr) return;
    float position[2][2] = {}, size[2][2] = {};
    CSENodeState frame{};
    for (int32_t i = 0; i < 2; ++i) {
        bar->AttachNodePosition(kBarPieceNodes[i], position[i], 1);
        bar->AttachNodeSize(kBarPieceNodes[i], size[i], 1);
    }
    bar->AttachNodeState(kBarFrameNode, &frame, 1);
    // The node values are requested before Evaluate and read only after it.
    bar->Evaluate();
    const float total = size[0][0] + size[1][0];
    if (total <= 0.0f) return;
    const float share[2] = {size[0][0] / total, size[1][0] / total};
    const float start[2] = {0.0f, share[0]};
    const float r = std::clamp(ratio, 0.0f, 1.0f);
    for (int32_t i = 0; i < 2; ++i) {
        // Skips a piece that starts at or beyond the ratio, so an empty gauge draws nothing, and a
        // piece without width, which would divide by zero below.
        if (start[i] >= r || share[i] <= 0.0f) continue;
        const float fill = std::min((r - start[i]) / share[i], 1.0f);
        // Both gauges share these sprites, so every property is set again before each Draw.
        CSprite* s = m_bars[i];
        const float width = size[i][0] * fill;
        // The opponent's bar fills from its far end.
        const float left = n == 0 ? position[i][0] - size[i][0] * 0.5f : position[i][0] + size[i][0] * 0.5f - width;
        // The sprites are placed by their top-left corner (texture-coordinate mode 0); the node gives its centre.
        s->SetPosition(left, position[i][1] - size[i][1] * 0.5f, kBarOrder);
        s->SetSize(width, size[i][1]);
        // Crops the texture with the bar instead of squeezing it. At a fill of 0.25 the player's
        // piece shows 0 to 0.25 across and the opponent's 0.75 to 1.
        s->SetUv(n == 0 ? 0.0f : 1.0f - fill, 0.0f, n == 0 ? fill : 1.0f, 1.0f);
        // White, with the frame node's alpha in the top byte, so the bar fades together with its
        // frame.
        s->SetColor(0x00FFFFFFu | uint32_t(frame.alpha) << 24);
        s->Draw();
    }
}

// ---- screen treatment

namespace if7_effect {

constexpr float kValueARaise = 6.0f;
constexpr float kPulseDepth = 0.3f;
constexpr float kDarkeningDepth = 0.8f;
constexpr float kDarkeningStep = 1.0f / 30.0f;
constexpr float kPhaseStep = 1.0f / 240.0f;
constexpr uint32_t kValueABit = 0x1, kValueBBit = 0x2, kCurve0Bit = 0x4;

}  // namespace if7_effect

CActionIF7Effect::~CActionIF7Effect() {
    if (CScreenEffectManager* m = GetScreenEffectManager())
        for (int32_t k : {kScreenEffectBlur, kScreenEffectFocusBlur, kScreenEffectColorCorrect}) m->ResetEffect(k);
}

void CActionIF7Effect::Snapshot() {
    using namespace if7_effect;
    // Taken once only. A later call would add 0.1 to the amount again and could read back values
    // that Update itself had applied.
    if (m_active != 0) return;
    CScreenEffectManager* m = GetScreenEffectManager();
    if (CScreenEffectBase* cc = m != nullptr ? m->Effect(kScreenEffectColorCorrect) : nullptr) cc->GetParams(&m_snapshot);
    m_snapshot.scAmount += 0.1f;
    m_snapshot.flags = kValueBBit;
    m_active = 1;
}

void CActionIF7Effect::Update() {
    using namespace if7_effect;
    if (m_active == 0) return;
    // Mode 1 darkens fully over about 30 updates and mode 2 undoes it at the same pace. Other
    // modes hold the current level.
    if (m_fadeMode == 1) m_darkening = std::min(m_darkening + kDarkeningStep, 1.0f);
    else if (m_fadeMode == 2) m_darkening = std::max(m_darkening - kDarkeningStep, 0.0f);
    // Works on a copy, so the offsets are always measured from the snapshot and do not add up from
    // frame to frame.
    ColorCorrectParams p = m_snapshot;
    p.flags |= kValueABit | kCurve0Bit;
    // The shift swings between 5.7 and 6.3 above the snapshot, one full cycle taking 240 updates.
    p.hlsShift = m_snapshot.hlsShift + kValueARaise +
                 kPulseDepth * std::sin(2.0f * std::numbers::pi_v<float> * m_phase);
    // Full darkening takes 0.8 off, with a floor of -1: a base of 0 ends at -0.8, a base of -0.5
    // at -1.
    p.tone[0].scA = std::max(m_snapshot.tone[0].scA - kDarkeningDepth * m_darkening, -1.0f);
    CScreenEffectManager* m = GetScreenEffectManager();
    if (m != nullptr) m->Start(kScreenEffectColorCorrect, &p);
    m_phase += kPhaseStep;
    FocusBlurParams lens;
    lens.blurSigma = 10.0f;
    lens.nearStart = 0.1f;
    lens.nearPower = 20.0f;
    lens.nearAlpha = 255;
    lens.farStart = -0.1f;
    lens.farPower = 200.0f;
    lens.farAlpha = 64;
    lens.focusMode = 1;
    lens.focusPoint[0] = lens.focusPoint[1] = lens.focusPoint[2] = 0.0f;
    lens.focusNode = 0;
    lens.layerValue = 1.5f;
    if (m != nullptr) m->Start(kScreenEffectFocusBlur, &lens);
}
