#include "src/minigame/26Shooting/shooting_result.h"

#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"

#include "src/minigame/26Shooting/shooting_game.h"
#include "src/minigame/26Shooting/shooting_sound.h"
#include "src/sixaxis_slot.h"

namespace MGShooting {

namespace {
MGShootingResult* g_shootingResult = nullptr;
constexpr float kShootingRowStep = 8.533334f;
constexpr float kShootingEaseStep = 14.506667f;

int32_t DecimalDigits(uint32_t v) {
    int32_t n = 1;
    while (v >= 10u) v /= 10u, ++n;
    return n;
}

float ShootingEase(float value, float target) {
    if (value < target) return value + kShootingEaseStep < target ? value + kShootingEaseStep : target;
    return value - kShootingEaseStep > target ? value - kShootingEaseStep : target;
}

// Held and enabled on the listener.
bool ShootingHeld(const PadButtonState* pad, uint32_t bit) {
    const uint32_t mask = static_cast<uint32_t>(pad->reader != nullptr ? pad->reader->buttons : -1);
    return (pad->held & mask & bit) != 0;
}
}  // namespace

int32_t ShootingOrdinalKind(int32_t place) {
    const int32_t k = place >= 20 ? place % 10 : place;
    return k >= 3 ? 3 : k;
}

MGShootingResult::~MGShootingResult() {
    if (g_shootingResult == this) g_shootingResult = nullptr;
}

MGShootingResult* MGShootingResult::Instance() { return g_shootingResult; }

bool MGShootingResult::Show(const MGShootingRankSnapshot& snapshot) {
    if (g_shootingResult != nullptr) {
        g_shootingResult->m_closing = 0;
        return true;
    }
    // The screen lives in the effect heap with the gallery's other game objects.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    auto* screen = new (std::nothrow) MGShootingResult;
    if (screen != nullptr) {
        screen->SetUp(snapshot);
        if (MGShootingObj::RegisterOrDestroy(screen) == nullptr) screen = nullptr;
    }
    vqd::heap_pop_category();
    if (screen == nullptr) return false;
    g_shootingResult = screen;
    return true;
}

void MGShootingResult::Close() {
    if (g_shootingResult != nullptr) g_shootingResult->m_closing = 1;
}

bool MGShootingResult::IsDone() { return g_shootingResult == nullptr || g_shootingResult->m_state > 5; }

void MGShootingResult::SetUp(const MGShootingRankSnapshot& snapshot) {
    m_state = 1;
    m_closing = 0;
    m_place = snapshot.place < 0 ? 32 : snapshot.place > 32 ? 32 : snapshot.place;
    m_scroll = m_scrollTarget = float(m_place) * -27.2f;
    m_height = m_heightTarget = 24.0f;
    float y = 0.0f;
    m_levelWidth = m_scoreWidth = 0.0f;
    for (int32_t i = 0; i < 33; ++i) {
        MGShootingResultRow& row = m_rows[i];
        row.entry = snapshot.entries[i];
        row.digitCount = row.entry.score.ToDigits(row.digits);
        row.pos[1] = y;
        const bool own = i == m_place;
        y += own ? 32.0f : 27.2f;
        const float lw = float(DecimalDigits(uint32_t(row.entry.level))) * (own ? 20.0f : 16.0f);
        if (lw > m_levelWidth) m_levelWidth = lw;
        const float sw = float(row.digitCount) * 16.0f;
        if (sw > m_scoreWidth) m_scoreWidth = sw;
    }
    m_passMask = 8;
}

int32_t MGShootingResult::Update(const MGShootingUpdateContext& context) {
    (void)context;
    if (m_state == 1) m_state = 2;
    if (m_state == 2) {
        m_state = 3;
        m_wait = 30;
    } else if (m_state == 3) {
        if (m_wait > 0) --m_wait;
        else if (ShootingConfirmOrCancelPressed(s_pad)) m_state = 4;
    }
    if (m_state == 4) {
        m_state = 5;
        m_scrollTarget = 0.0f;
        m_heightTarget = 512.0f;
        PlayCue(kCueResultOpen);
    } else if (m_state == 5) {
        const PadButtonState* pad = s_pad != nullptr ? s_pad->GetInputState() : nullptr;
        float v = 0.0f;
        if (pad != nullptr) {
            v = (ShootingHeld(pad, 0x1000u) ? 1.0f : 0.0f) - (ShootingHeld(pad, 0x2000u) ? 1.0f : 0.0f);
            const uint32_t axes = pad->reader != nullptr ? pad->reader->axes : 0xFFu;
            if ((axes & 3u) != 0) v -= pad->left_y;
        }
        const float bound = m_place == 32 ? -390.4f : -363.2f;
        if (v < 0.0f) {
            const float s = m_scroll + v * kShootingRowStep;
            m_scroll = m_scrollTarget = s < bound ? bound : s;
        } else if (v > 0.0f) {
            const float s = m_scroll + v * kShootingRowStep;
            m_scroll = m_scrollTarget = s > 0.0f ? 0.0f : s;
        }
        if (ShootingConfirmOrCancelPressed(s_pad)) m_state = 6;
    }
    m_scroll = ShootingEase(m_scroll, m_scrollTarget);
    m_height = ShootingEase(m_height, m_heightTarget);
    return m_closing != 0 ? 0 : 1;
}

}  // namespace MGShooting
