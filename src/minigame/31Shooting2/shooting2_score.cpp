/*
 * Implements the gallery's saturating two-digit score with its decimal output, and its countdown
 * clock. Text is made by dividing a copy of the score by ten repeatedly and reversing the digits.
 * The clock counts down in steps of 5, plays a tick at each multiple of 300 it leaves, and lets
 * the displayed time glide after the real one.
 */
#include "src/minigame/31Shooting2/shooting2_score.h"

#include "src/minigame/31Shooting2/shooting2_sound.h"

namespace MGShooting {

void MGShooting2Score::Set(uint32_t value) {
    m_digit[0] = value < kBase ? value : kTop;
    m_digit[1] = 0;
}

void MGShooting2Score::Add(uint32_t value) {
    // Summed in 64 bits: a 32-bit sum of a digit near the base and the value would wrap.
    const uint64_t s = uint64_t(m_digit[0]) + uint64_t(value < kBase ? value : kTop);
    if (s < kBase) {
        m_digit[0] = uint32_t(s);
        return;
    }
    // With no higher digit to carry into, the score sticks at its maximum.
    if (m_digit[1] == kTop) {
        m_digit[0] = kTop;
        return;
    }
    m_digit[0] = uint32_t(s - kBase);
    ++m_digit[1];
}

// Each unit of the high digit's remainder is worth a tenth of the base in the low digit. From low
// 25 and high 13 the low digit becomes 2 + 3 * 429496729 = 1288490189 and the high digit 1. The
// largest sum still fits in 32 bits.
void MGShooting2Score::DivTen() {
    m_digit[0] = m_digit[0] / 10u + (m_digit[1] % 10u) * 429496729u;
    m_digit[1] /= 10u;
}

int32_t MGShooting2Score::ToDigits(uint8_t* out) const {
    MGShooting2Score n = *this;
    int32_t count = 0;
    do {
        out[count++] = uint8_t(n.m_digit[0] % 10u);
        n.DivTen();
    } while (!n.IsZero() && count < kMaxDigits);
    return count;
}

// Digits arrive lowest first and are written in reverse. The buffer needs room for kMaxDigits
// characters and the terminator.
void MGShooting2Score::DigitsToText(const uint8_t* digits, int32_t count, char* buffer) {
    if (count <= 0) {
        buffer[0] = '0';
        buffer[1] = 0;
        return;
    }
    if (count > kMaxDigits) count = kMaxDigits;
    for (int32_t i = 0; i < count; ++i) buffer[i] = char('0' + digits[count - 1 - i]);
    buffer[count] = 0;
}

void MGShooting2Score::ToText(char* buffer) const {
    uint8_t digits[kMaxDigits];
    DigitsToText(digits, ToDigits(digits), buffer);
}

namespace {
MGShooting2Clock* g_shooting2Clock = nullptr;
void PlayShooting2Tick() { PlayCue(kCueShooting2Tick); }
}  // namespace

MGShooting2Clock::MGShooting2Clock() { g_shooting2Clock = this; }
MGShooting2Clock::~MGShooting2Clock() {
    if (g_shooting2Clock == this) g_shooting2Clock = nullptr;
}
MGShooting2Clock* MGShooting2Clock::Instance() { return g_shooting2Clock; }

void MGShooting2Clock::Reset() {
    m_running = 0;
    m_time = 0;
    m_shown = 0;
}

void MGShooting2Clock::Start(int32_t pause) {
    m_running = 1;
    m_pause = pause;
    // Below 300 the quotient in Update is already 0 and cannot change again, so this last stretch
    // gets its tick here, or at the end of the pause.
    if (pause == 0 && m_time < 300) PlayShooting2Tick();
}

void MGShooting2Clock::Update() {
    if (m_running != 0) {
        if (m_pause <= 0) {
            // Stepping from 600 to 595 takes the quotient from 2 to 1 and ticks; 595 to 590 does
            // not.
            const int32_t before = m_time / 300;
            m_time = m_time <= 5 ? 0 : m_time - 5;
            if (m_time / 300 != before) PlayShooting2Tick();
        } else if (m_pause > 5) {
            m_pause -= 5;
        } else {
            m_pause = 0;
            if (m_time < 300) PlayShooting2Tick();
        }
    }
    // A quarter of the gap, at least one unit, in the gap's own direction: rounding the quarter down
    // would leave a falling display stuck one to three units above the time.
    const int32_t d = m_time - m_shown;
    if (d > 0) m_shown += (d + 3) / 4;
    else if (d < 0) m_shown -= (-d + 3) / 4;
}

}  // namespace MGShooting
