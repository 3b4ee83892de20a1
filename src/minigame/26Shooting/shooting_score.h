// The gallery's score, a number of four 32-bit digits in base 4,294,967,290 (ten times 429,496,729, so
// that dividing by ten is exact digit by digit), and the game clock counting 1/300 second.
#pragma once

#include <cstdint>

namespace MGShooting {

class MGShootingScore {
public:
    static constexpr uint32_t kBase = 4294967290u;
    static constexpr uint32_t kTop = kBase - 1;
    static constexpr int32_t kMaxDigits = 39;

    void Set(uint32_t value);
    void Clear() { Set(0); }
    void Reset() { Set(0); }
    void Copy(const MGShootingScore& other) { *this = other; }
    // Adds a value below the base; every digit stops at its ceiling rather than wrapping.
    void Add(uint32_t value);
    void DivTen();
    // Decimal digits, least significant first; 1 digit for zero.
    int32_t ToDigits(uint8_t* out) const;
    // The decimal text, most significant digit first ("0" for zero); the buffer holds at least 40 bytes.
    void ToText(char* buffer) const;
    static void DigitsToText(const uint8_t* digits, int32_t count, char* buffer);
    bool IsZero() const { return m_digit[0] == 0 && m_digit[1] == 0 && m_digit[2] == 0 && m_digit[3] == 0; }

    uint32_t m_digit[4] = {};
};

class MGShootingClock {
public:
    MGShootingClock();
    ~MGShootingClock();
    MGShootingClock(const MGShootingClock&) = delete;
    MGShootingClock& operator=(const MGShootingClock&) = delete;

    static MGShootingClock* Instance();

    void Reset();
    void SetTime(int32_t t) { m_time = t; }
    void StartWith(int32_t time) {
        m_running = 1;
        m_time = time;
    }
    void Start(int32_t pause);
    void Stop() { m_running = 0; }
    void Update();
    // Whole seconds left rounded up, times the level + 1.
    int32_t TimeBonus(int32_t level) const;

    int32_t m_running = 0;
    int32_t m_second = 0;
    int32_t m_time = 0;
    int32_t m_pause = 0;
    int32_t m_shown = 0;
};

// The tick the clock plays (cue 718/9); a scripted stand-in can count it.
void PlayClockTick();

}  // namespace MGShooting
