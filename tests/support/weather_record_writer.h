// Builds the weather effects' records for tests: the rain settings files ("rain%d%d", 20 big-endian words),
// the haze settings files ("haze%d%d", 16 big-endian words, optionally behind a first half), the rain
// filter's stage record (8 big-endian words), the snow stage record (23 big-endian words) and the timeline
// requests (the native parameter block followed by start and end). Each format has only the one byte order.
// A length cuts or pads the file, for short and overlong data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelk_test {

// A record word: an integer as it is, a float by its bits.
uint32_t WeatherWord(float value);
inline uint32_t WeatherWord(int32_t value) { return uint32_t(value); }

// The words big-endian; `bytes` (when not ~0) cuts the result or pads it with zero bytes.
std::vector<uint8_t> BigEndianWords(const std::vector<uint32_t>& words, size_t bytes = ~size_t(0));

// The defaults of each record as words, to change before writing.
std::vector<uint32_t> DefaultRainWords();
std::vector<uint32_t> DefaultHazeWords();
std::vector<uint32_t> DefaultRainFilterWords();
std::vector<uint32_t> DefaultSnowWords();

// A haze file whose record follows `front` bytes of the byte `fill` (a 128-byte file with front = 64 keeps
// the record in its second half).
std::vector<uint8_t> HazeFile(const std::vector<uint32_t>& words, size_t front, uint8_t fill = 0xEE);

// A request as a timeline element queues it: the words in machine order, then start and end.
std::vector<uint8_t> WeatherRequest(const std::vector<uint32_t>& words, float start, float end);

}  // namespace zelk_test
