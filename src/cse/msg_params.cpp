/*
 * Fills "${name}" placeholders in a template from a list of owned name and value strings, and
 * turns frame counts and plain numbers into readings for display. Set stores copies in the list,
 * and the formatter builds its lookup from them on each call. One overload does the substitution
 * and the other two wrap it.
 */
#include "src/cse/msg_params.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

void MsgParam::Release() {
    name.release_b();
    value.release_b();
}

void MsgParamList::Reserve(int32_t n) {
    if (n > 0) m_entries.reserve(static_cast<size_t>(n));
}

void MsgParamList::Set(int32_t index, const char* name, const char* value) {
    if (index < 0 || name == nullptr) return;
    if (static_cast<size_t>(index) >= m_entries.size()) m_entries.resize(static_cast<size_t>(index) + 1);
    MsgParam& e = m_entries[static_cast<size_t>(index)];
    e.Release();
    e.name.create_new(name);
    e.value.create_new(value != nullptr ? value : "");
    OnStore(index);
}

void MsgParamList::Clear() {
    for (MsgParam& e : m_entries) e.Release();
    m_entries.clear();
}

void FormatMsgParams(vqd::packed_string* out, const char* text, const MsgParamList& list) {
    // std::string compares as unsigned bytes.
    std::map<std::string, const char*> values;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const MsgParam& e = list.At(i);
        // Set can grow the list past indices nobody filled; entries without a name are skipped
        // here.
        if (!e.name.empty_handle()) values[e.name.text()] = e.value.text() != nullptr ? e.value.text() : "";
    }
    std::string result;
    for (const char* p = text != nullptr ? text : ""; *p != '\0';) {
        const char* close = p[0] == '$' && p[1] == '{' ? std::strchr(p + 2, '}') : nullptr;
        if (close != nullptr) {
            const auto found = values.find(std::string(p + 2, close));
            if (found != values.end()) {
                result += found->second;
                // Resumes after the brace, so placeholder text inside a value is not expanded
                // again.
                p = close + 1;
                continue;
            }
        }
        // Only one character is copied, so a later placeholder still matches: with a = "1",
        // "${x${a}}" gives "${x1}".
        result += *p++;
    }
    out->create_new(result.c_str());
}

void FormatMsgParams(char* out, size_t size, const char* text, const MsgParamList& list) {
    if (out == nullptr || size == 0) return;
    vqd::packed_string filled = FormatMsgParams(text, list);
    std::snprintf(out, size, "%s", filled.text() != nullptr ? filled.text() : "");
    filled.release_b();
}

vqd::packed_string FormatMsgParams(const char* text, const MsgParamList& list) {
    vqd::packed_string out;
    FormatMsgParams(&out, text, list);
    return out;
}

const char* FormatFrameTime(uint32_t frames) {
    static char buffer[32];
    // Two minute digits hold no more than the timer's limit; anything longer shows as the limit rather than
    // as a wrapped, wrong time.
    // Past it the hundredths show 99, so a time over the limit reads as the full " 99:59:99 ".
    constexpr uint32_t kLongestTime = 359999;
    // Must precede the clamp: 359999 itself reads 98 hundredths, and only the unclamped count
    // yields 99. For 4530 frames the result is " 01:15:50 ".
    const uint32_t h = TimerHundredths(frames, kLongestTime + 1);
    if (frames > kLongestTime) frames = kLongestTime;
    const uint32_t m = TimerMinutes(frames), s = TimerSeconds(frames);
    std::snprintf(buffer, sizeof buffer, " %u%u:%u%u:%u%u ", m / 10 % 10, m % 10, s / 10, s % 10, h / 10, h % 10);
    return buffer;
}

int32_t CountDownStep(int32_t* counter, int32_t step) {
    // The step that reaches 0 still returns 0; the next call returns 1. A null counter counts as
    // finished.
    if (counter == nullptr || *counter <= 0) return 1;
    *counter = *counter > step ? *counter - step : 0;
    return 0;
}

int32_t GetMoodGrade(int32_t value) {
    static constexpr int32_t kThresholds[9] = {400, 1000, 1800, 3000, 4400, 6000, 7800, 10000, 11000};
    // Wraps to 16 bits first, so 40000 becomes -25536 and grades 0, while 1800 grades 3.
    const int32_t v = static_cast<int16_t>(value);
    int32_t grade = 0;
    for (const int32_t t : kThresholds) grade += v >= t ? 1 : 0;
    return grade;
}
