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

}  // namespace MGShooting
