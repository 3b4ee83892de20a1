#include "src/minigame/31Shooting2/shooting2_score.h"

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
    if (m_digit[1] == kTop) {
        m_digit[0] = kTop;
        return;
    }
    m_digit[0] = uint32_t(s - kBase);
    ++m_digit[1];
}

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

}  // namespace MGShooting
