// A loaded file read like a stream: the base of the quiz's question-data and table readers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/file/file_base.h"

namespace mng_quelbo {

class CFileStreamEmulate : public CFileBase {
public:
    using CFileBase::CFileBase;
    ~CFileStreamEmulate() override = default;

    // size x count bytes, or 0 (reading nothing) when that is 0, wraps, or passes the end.
    uint32_t Read(void* destination, uint32_t elementSize, uint32_t elementCount);
    // One line of at most capacity - 1 bytes, always terminated; the line's terminator (0, LF or CR) and
    // every terminator byte after it are skipped. 0 at the end of the data.
    uint32_t ReadLine(char* destination, uint32_t capacity);
    // One scrambled string field of the question data into a terminated buffer: false on a wrong tag, a
    // length that does not fit the buffer, or a field cut short (the buffer is then empty).
    bool ReadString(char* destination, uint32_t capacity);
    // Origin 1 from here, 2 from the end, anything else from the start.
    void Seek(int32_t offset, int32_t origin);

    int32_t position = 0;

private:
    const uint8_t* Bytes() const { return static_cast<const uint8_t*>(buffer); }
    uint32_t Available() const;
};

// The scrambling of string fields: byte k is XORed with the low 8 bits of P x k + Q.
constexpr uint8_t kQuizTextScrambleP = 0x3D;
constexpr uint8_t kQuizTextScrambleQ = 0xA7;
constexpr uint8_t kQuizStringTag[2] = {0x15, 0x0B};
constexpr uint32_t kQuizStringBuffer = 1024;

inline uint8_t QuizTextScramble(uint32_t k) { return uint8_t(uint32_t(kQuizTextScrambleP) * k + kQuizTextScrambleQ); }

}  // namespace mng_quelbo
