/*
 * Represents weather records as lists of 32-bit words, with floats held as their bit patterns, so
 * a test can take a default list, replace entries by index and then serialize it. Files and stage
 * records go through BigEndianWords, while timeline requests copy the words in machine order.
 */
#include "tests/support/weather_record_writer.h"

#include <cstring>

namespace zelk_test {

uint32_t WeatherWord(float value) {
    uint32_t w;
    std::memcpy(&w, &value, 4);
    return w;
}

// The length applies to bytes, not words, so a cut can split a word: two words cut to 5 bytes keep
// the first word and the top byte of the second.
std::vector<uint8_t> BigEndianWords(const std::vector<uint32_t>& words, size_t bytes) {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(w >> shift));
    if (bytes != ~size_t(0)) out.resize(bytes, 0);
    return out;
}

std::vector<uint32_t> DefaultRainWords() {
    return {255u,
            WeatherWord(0.5f),
            WeatherWord(0.25f),
            WeatherWord(0.005f),
            0u,
            0u,
            64u,
            32u,
            32u,
            WeatherWord(2.0f),
            WeatherWord(0.0f),
            WeatherWord(3.0f),
            WeatherWord(3.0f),
            WeatherWord(3.0f),
            255u,
            255u,
            255u,
            WeatherWord(0.0f),
            WeatherWord(1.0f),
            0u};
}

std::vector<uint32_t> DefaultHazeWords() {
    return {32u,
            32u,
            255u,
            255u,
            255u,
            WeatherWord(10.0f),
            WeatherWord(0.0f),
            WeatherWord(0.5f),
            WeatherWord(1.0f),
            WeatherWord(2.0f),
            WeatherWord(0.0f),
            WeatherWord(3.0f),
            WeatherWord(3.0f),
            WeatherWord(3.0f),
            0u,
            0u};
}

std::vector<uint32_t> DefaultRainFilterWords() {
    return {0u, 0u, WeatherWord(0.994f), WeatherWord(0.003f), WeatherWord(0.003f), WeatherWord(0.004f), 8u, 1u};
}

// Integers and floats are mixed, and a replacement must keep the entry's form: indexes 6, 8 and 16
// to 20 are plain integers, the others float bits. A plain 1 is not the same word as
// WeatherWord(1.0f).
std::vector<uint32_t> DefaultSnowWords() {
    return {WeatherWord(10.0f), WeatherWord(8.0f),  WeatherWord(8.0f),  WeatherWord(0.0f),  WeatherWord(1.5f),
            WeatherWord(6.0f),  1u,                 WeatherWord(10.0f), 300u,               WeatherWord(-1.0f),
            WeatherWord(-2.0f), WeatherWord(0.0f),  WeatherWord(1.0f),  WeatherWord(0.5f),  WeatherWord(0.05f),
            WeatherWord(0.07f), 32u,                32u,                32u,                255u,
            92u,                WeatherWord(0.5f),  WeatherWord(1.0f)};
}

// The default filler is nonzero, so a read from the front part differs from zero padding.
std::vector<uint8_t> HazeFile(const std::vector<uint32_t>& words, size_t front, uint8_t fill) {
    std::vector<uint8_t> out(front, fill);
    const std::vector<uint8_t> record = BigEndianWords(words);
    out.insert(out.end(), record.begin(), record.end());
    return out;
}

// The two times directly follow the words: with 20 words, start is at 80, end at 84 and the total
// is 88 bytes.
std::vector<uint8_t> WeatherRequest(const std::vector<uint32_t>& words, float start, float end) {
    std::vector<uint8_t> out(words.size() * 4 + 8);
    std::memcpy(out.data(), words.data(), words.size() * 4);
    std::memcpy(out.data() + words.size() * 4, &start, 4);
    std::memcpy(out.data() + words.size() * 4 + 4, &end, 4);
    return out;
}

}  // namespace zelk_test
