// The galleries' score, a number of 32-bit digits in base 4,294,967,290 (ten times 429,496,729, so that
// dividing by ten is exact digit by digit), and the game clock counting 1/300 second. Gallery 1's score has
// four digits, gallery 2's two; each gallery has its own clock instance.
#pragma once

#include <cstdint>

namespace MGShooting {

// A score of `Words` digits, least significant first, written out with at most `MaxDecimals` decimal digits.
template <int32_t Words, int32_t MaxDecimals>
class MGShootingBigScore {
public:
    static constexpr uint32_t kBase = 4294967290u;
    static constexpr uint32_t kTop = kBase - 1;
    static constexpr int32_t kWords = Words;
    static constexpr int32_t kMaxDigits = MaxDecimals;

    void Set(uint32_t value) {
        m_digit[0] = value < kBase ? value : kTop;
        for (int32_t d = 1; d < Words; ++d) m_digit[d] = 0;
    }
    void Clear() { Set(0); }
    void Reset() { Set(0); }
    void Copy(const MGShootingBigScore& other) { *this = other; }
    // Adds a value below the base; at the ceiling every digit stays at the top rather than wrapping.
    void Add(uint32_t value) {
        // Summed in 64 bits: a 32-bit sum of a digit near the base and the value would wrap.
        const uint64_t s = uint64_t(m_digit[0]) + uint64_t(value < kBase ? value : kTop);
        if (s < kBase) {
            m_digit[0] = uint32_t(s);
            return;
        }
        // At the ceiling the low digit stays at the top rather than wrapping round.
        bool full = true;
        for (int32_t d = 1; d < Words; ++d) full = full && m_digit[d] == kTop;
        if (full) {
            m_digit[0] = kTop;
            return;
        }
        m_digit[0] = uint32_t(s - kBase);
        for (int32_t d = 1; d < Words; ++d) {
            if (m_digit[d] == kTop) {
                m_digit[d] = 0;
                continue;
            }
            ++m_digit[d];
            return;
        }
    }
    // Each digit from the digits as they were before the step.
    void DivTen() {
        for (int32_t d = 0; d + 1 < Words; ++d) m_digit[d] = m_digit[d] / 10u + (m_digit[d + 1] % 10u) * 429496729u;
        m_digit[Words - 1] /= 10u;
    }
    // Decimal digits, least significant first; 1 digit for zero, at most kMaxDigits.
    int32_t ToDigits(uint8_t* out) const {
        MGShootingBigScore n = *this;
        int32_t count = 0;
        do {
            out[count++] = uint8_t(n.m_digit[0] % 10u);
            n.DivTen();
        } while (!n.IsZero() && count < kMaxDigits);
        return count;
    }
    // The decimal text, most significant digit first ("0" for zero); the buffer holds kMaxDigits + 1 bytes.
    void ToText(char* buffer) const {
        uint8_t digits[kMaxDigits];
        DigitsToText(digits, ToDigits(digits), buffer);
    }
    static void DigitsToText(const uint8_t* digits, int32_t count, char* buffer) {
        if (count <= 0) {
            buffer[0] = '0';
            buffer[1] = 0;
            return;
        }
        if (count > kMaxDigits) count = kMaxDigits;
        for (int32_t i = 0; i < count; ++i) buffer[i] = char('0' + digits[count - 1 - i] % 10);
        buffer[count] = 0;
    }
    bool IsZero() const {
        for (int32_t d = 0; d < Words; ++d)
            if (m_digit[d] != 0) return false;
        return true;
    }

    uint32_t m_digit[Words] = {};
};

// Four digits, up to 39 decimal digits.
using MGShootingScore = MGShootingBigScore<4, 39>;

// The tick the clocks play (cue 718/9); a scripted stand-in can count it.
void PlayClockTick();

// The run's clock in 1/300 second, five units a frame, with the shown time easing toward it; each gallery's
// clock registers itself as that gallery's one clock.
template <int32_t Gallery>
class MGShootingGalleryClock {
public:
    MGShootingGalleryClock() { s_instance = this; }
    ~MGShootingGalleryClock() {
        if (s_instance == this) s_instance = nullptr;
    }
    MGShootingGalleryClock(const MGShootingGalleryClock&) = delete;
    MGShootingGalleryClock& operator=(const MGShootingGalleryClock&) = delete;

    static MGShootingGalleryClock* Instance() { return s_instance; }

    void Reset() {
        m_running = 0;
        m_time = 0;
        m_shown = 0;
    }
    void SetTime(int32_t t) { m_time = t; }
    void StartWith(int32_t time) {
        m_running = 1;
        m_time = time;
    }
    void Start(int32_t pause) {
        m_running = 1;
        m_pause = pause;
        if (pause == 0 && m_time < 300) PlayClockTick();
    }
    void Stop() { m_running = 0; }
    void Update() {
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
    // Whole seconds left rounded up, times the level + 1.
    int32_t TimeBonus(int32_t level) const { return (m_time + 299) / 300 * (level + 1); }

    int32_t m_running = 0;
    int32_t m_second = 0;
    int32_t m_time = 0;
    int32_t m_pause = 0;
    int32_t m_shown = 0;

private:
    static inline MGShootingGalleryClock* s_instance = nullptr;
};

using MGShootingClock = MGShootingGalleryClock<1>;

}  // namespace MGShooting
