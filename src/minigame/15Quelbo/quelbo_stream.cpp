/*
 * Reads a file held in memory through a moving position. Read, ReadLine and ReadString all limit
 * themselves with Available, so Seek can leave the position anywhere without a range check.
 */
#include "src/minigame/15Quelbo/quelbo_stream.h"

#include <cstring>

namespace mng_quelbo {

// A negative position or one at or past the end counts as nothing left, which keeps the
// subtraction from wrapping.
uint32_t CFileStreamEmulate::Available() const {
    if (buffer == nullptr || position < 0 || uint32_t(position) >= size) return 0;
    return size - uint32_t(position);
}

uint32_t CFileStreamEmulate::Read(void* destination, uint32_t elementSize, uint32_t elementCount) {
    // The product is formed in 64 bits; in 32 bits a large size times count could wrap to a small
    // number and pass the test.
    const uint64_t n = uint64_t(elementSize) * elementCount;
    if (n == 0 || n > Available() || destination == nullptr) return 0;
    std::memcpy(destination, Bytes() + position, size_t(n));
    position += int32_t(n);
    return uint32_t(n);
}

// A line longer than the buffer is split: with capacity 4, "abcdef" comes back as "abc" and then
// "def". Since a whole run of terminators is skipped, blank lines after a line disappear.
uint32_t CFileStreamEmulate::ReadLine(char* destination, uint32_t capacity) {
    uint32_t left = Available();
    if (left == 0 || destination == nullptr || capacity == 0) return 0;
    const uint8_t* p = Bytes() + position;
    auto isTerminator = [](uint8_t b) { return b == 0 || b == '\n' || b == '\r'; };
    uint32_t copied = 0;
    uint32_t used = 0;
    while (used < left && copied + 1 < capacity && !isTerminator(p[used])) destination[copied++] = char(p[used++]);
    destination[copied] = '\0';
    while (used < left && isTerminator(p[used])) ++used;
    position += int32_t(used);
    return copied;
}

bool CFileStreamEmulate::ReadString(char* destination, uint32_t capacity) {
    if (destination == nullptr || capacity == 0) return false;
    destination[0] = '\0';
    uint8_t tag[2];
    if (Read(tag, 1, 2) != 2 || tag[0] != kQuizStringTag[0] || tag[1] != kQuizStringTag[1]) return false;
    uint16_t length = 0;
    // A length equal to the capacity is refused too, as the terminator needs a byte. The position
    // stays behind the parts already read, even on failure.
    if (Read(&length, 2, 1) != 2 || length >= capacity) return false;
    if (length > 0 && Read(destination, 1, length) != length) return false;
    for (uint32_t k = 0; k < length; ++k) destination[k] = char(uint8_t(destination[k]) ^ QuizTextScramble(k));
    destination[length] = '\0';
    return true;
}

void CFileStreamEmulate::Seek(int32_t offset, int32_t origin) {
    if (origin == 1) position += offset;
    else if (origin == 2) position = int32_t(size) + offset;
    else position = offset;
}

}  // namespace mng_quelbo
