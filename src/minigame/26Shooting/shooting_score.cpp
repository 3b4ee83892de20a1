#include "src/minigame/26Shooting/shooting_score.h"

#include "src/minigame/26Shooting/shooting_sound.h"

namespace MGShooting {

namespace {
MGShootingClock* g_shootingClock = nullptr;
}

void MGShootingScore::Set(uint32_t value) {
    m_digit[0] = value < kBase ? value : kTop;
    m_digit[1] = m_digit[2] = m_digit[3] = 0;
}

void MGShootingScore::Add(uint32_t value) {
    // Summed in 64 bits: a 32-bit sum of two digits near the base would wrap.
    const uint64_t s = uint64_t(m_digit[0]) + uint64_t(value < kBase ? value : kTop);
    if (s < kBase) {
        m_digit[0] = uint32_t(s);
        return;
    }
    // At the ceiling every digit stays at the top rather than the low digit wrapping round.
    if (m_digit[1] == kTop && m_digit[2] == kTop && m_digit[3] == kTop) {
        m_digit[0] = kTop;
        return;
    }
    m_digit[0] = uint32_t(s - kBase);
    for (int32_t d = 1; d < 4; ++d) {
        if (m_digit[d] == kTop) {
            m_digit[d] = 0;
            continue;
        }
        ++m_digit[d];
        return;
    }
}

void MGShootingScore::DivTen() {
    const uint32_t was[4] = {m_digit[0], m_digit[1], m_digit[2], m_digit[3]};
    for (int32_t d = 0; d < 3; ++d) m_digit[d] = was[d] / 10u + (was[d + 1] % 10u) * 429496729u;
    m_digit[3] = was[3] / 10u;
}

int32_t MGShootingScore::ToDigits(uint8_t* out) const {
    MGShootingScore n = *this;
    int32_t count = 0;
    do {
        out[count++] = uint8_t(n.m_digit[0] % 10u);
        n.DivTen();
    } while (!n.IsZero() && count < kMaxDigits);
    return count;
}

void MGShootingScore::DigitsToText(const uint8_t* digits, int32_t count, char* buffer) {
    if (count <= 0) {
        buffer[0] = '0';
        buffer[1] = 0;
        return;
    }
    for (int32_t i = 0; i < count; ++i) buffer[i] = char('0' + digits[count - 1 - i] % 10);
    buffer[count] = 0;
}

void MGShootingScore::ToText(char* buffer) const {
    uint8_t digits[kMaxDigits];
    DigitsToText(digits, ToDigits(digits), buffer);
}

MGShootingClock::MGShootingClock() { g_shootingClock = this; }
MGShootingClock::~MGShootingClock() {
    if (g_shootingClock == this) g_shootingClock = nullptr;
}
MGShootingClock* MGShootingClock::Instance() { return g_shootingClock; }

void MGShootingClock::Reset() {
    m_running = 0;
    m_time = 0;
    m_shown = 0;
}

void MGShootingClock::Start(int32_t pause) {
    m_running = 1;
    m_pause = pause;
    if (pause == 0 && m_time < 300) PlayClockTick();
}

void MGShootingClock::Update() {
    if (m_running != 0) {
        if (m_pause <= 0) {
            const int32_t before = m_time / 300;
            m_time = m_time <= 5 ? 0 : m_time - 5;
            if (m_time / 300 != before) PlayClockTick();
        } else if (m_pause > 5) {
            m_pause -= 5;
        } else {
            m_pause = 0;
            if (m_time < 300) PlayClockTick();
        }
    }
    // A quarter of the gap, at least one unit, in the gap's own direction: rounding the quarter down
    // would leave a falling display stuck one to three units above the time.
    const int32_t d = m_time - m_shown;
    if (d > 0) m_shown += (d + 3) / 4;
    else if (d < 0) m_shown -= (-d + 3) / 4;
}

int32_t MGShootingClock::TimeBonus(int32_t level) const { return (m_time + 299) / 300 * (level + 1); }

void PlayClockTick() { PlayCue(kCueClockTick); }

}  // namespace MGShooting
