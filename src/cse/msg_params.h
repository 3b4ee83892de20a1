// Message parameters and the texts built from them: named values filling the "${name}" placeholders of a
// template text, and the timer and grade readings the screens print.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/packed_string.h"

// One parameter: its name and value, each a packed string the list owns.
struct MsgParam {
    vqd::packed_string name;
    vqd::packed_string value;
    // Frees the name and the value.
    void Release();
};

class MsgParamList {
public:
    MsgParamList() = default;
    ~MsgParamList() { Clear(); }
    MsgParamList(const MsgParamList&) = delete;
    MsgParamList& operator=(const MsgParamList&) = delete;

    // Room for n entries.
    void Reserve(int32_t n);
    // Stores copies of the name and the value at the index (the list grows to it; an entry there before is
    // freed first). A negative index or a null name stores nothing.
    void Set(int32_t index, const char* name, const char* value);
    // The same at the next index.
    void Set(const char* name, const char* value) { Set(Count(), name, value); }
    // Frees every entry.
    void Clear();
    int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
    const MsgParam& At(int32_t index) const { return m_entries[static_cast<size_t>(index)]; }

private:
    // Runs on every store; nothing to do.
    void OnStore(int32_t) {}
    std::vector<MsgParam> m_entries;
};

// A copy of the text with each placeholder "${name}" replaced by the value of the parameter of that name
// (names compared as unsigned bytes; of two parameters with one name the later one counts). A placeholder
// naming no parameter, and an unclosed "${", stay as they are. The result's block comes from operator new
// (free it with release_b).
vqd::packed_string FormatMsgParams(const char* text, const MsgParamList& list);
// The same into `out` (its old block is not freed).
void FormatMsgParams(vqd::packed_string* out, const char* text, const MsgParamList& list);
// The same written into a buffer of `size` bytes (cut to fit, always terminated; nothing for size 0).
void FormatMsgParams(char* out, size_t size, const char* text, const MsgParamList& list);

// Frame counts (60 a second) read as clock parts.
constexpr uint32_t TimerMinutes(uint32_t frames) { return frames / 3600; }
constexpr uint32_t TimerSeconds(uint32_t frames) { return frames / 60 % 60; }
// Hundredths of the second while below the limit (unsigned), else 99.
constexpr uint32_t TimerHundredths(uint32_t frames, uint32_t limit) { return frames < limit ? frames % 60 * 100 / 60 : 99; }
// " %d%d:%d%d:%d%d ": the tens and units of the minutes, seconds and hundredths of a time of at most
// 359,999 frames (longer times read as 359,999), in a
// shared static buffer.
const char* FormatFrameTime(uint32_t frames);
constexpr int32_t HoursMinutesToSeconds(int32_t a, int32_t b) { return a * 3600 + b * 60; }
// Takes the frame step off a counter, never below 0; 1 when the counter was already 0.
int32_t CountDownStep(int32_t* counter, int32_t step);
// How many of 400, 1,000, 1,800, 3,000, 4,400, 6,000, 7,800, 10,000 and 11,000 the value (a signed 16-bit
// number) reaches: 0 to 9.
int32_t GetMoodGrade(int32_t value);
