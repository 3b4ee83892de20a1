// The second gallery's score: two 32-bit digits in base 4,294,967,290 (ten times 429,496,729, so that
// dividing by ten is exact digit by digit), least significant first.
#pragma once

#include <cstdint>

namespace MGShooting {

class MGShooting2Score {
public:
    static constexpr uint32_t kBase = 4294967290u;
    static constexpr uint32_t kTop = kBase - 1;
    static constexpr int32_t kMaxDigits = 18;

    void Set(uint32_t value);
    void Clear() { Set(0); }
    void Copy(const MGShooting2Score& other) { *this = other; }
    // Adds a value below the base; at the ceiling both digits stay at the top rather than wrapping.
    void Add(uint32_t value);
    void DivTen();
    // Decimal digits, least significant first; 1 digit for zero, at most 18.
    int32_t ToDigits(uint8_t* out) const;
    // The decimal text, most significant digit first ("0" for zero); the buffer holds at least 19 bytes.
    void ToText(char* buffer) const;
    static void DigitsToText(const uint8_t* digits, int32_t count, char* buffer);
    bool IsZero() const { return m_digit[0] == 0 && m_digit[1] == 0; }

    uint32_t m_digit[2] = {};
};

// The run's clock in 1/300 second, five units a frame, with the shown time easing toward it; registered
// as the gallery's one clock. Its ticks are cue 718/9.
class MGShooting2Clock {
public:
    MGShooting2Clock();
    ~MGShooting2Clock();
    MGShooting2Clock(const MGShooting2Clock&) = delete;
    MGShooting2Clock& operator=(const MGShooting2Clock&) = delete;
    static MGShooting2Clock* Instance();

    void Reset();
    void SetTime(int32_t t) { m_time = t; }
    void Start(int32_t pause);
    void Stop() { m_running = 0; }
    void Update();
    // Whole seconds left rounded up, times the level + 1.
    int32_t TimeBonus(int32_t level) const { return (m_time + 299) / 300 * (level + 1); }

    int32_t m_running = 0;
    int32_t m_second = 0;
    int32_t m_time = 0;
    int32_t m_pause = 0;
    int32_t m_shown = 0;
};

}  // namespace MGShooting
