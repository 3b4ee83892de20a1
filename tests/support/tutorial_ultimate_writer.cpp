/*
 * Builds both tables in memory: zeroed 64-byte records come first, then each row's texts are
 * appended and their offsets stored in its record. The tutorial table has a 16-byte header and
 * counts text offsets from the file's start, while the ultimate table has no header and counts
 * each offset from the field that holds it. Options that damage texts, offsets or length act last.
 */
#include "tests/support/tutorial_ultimate_writer.h"

namespace zelk_test {

namespace {
void PutTutUltBe32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char(v >> (24 - 8 * i) & 0xFF);
}
}  // namespace

std::string write_tutorial_table(const std::vector<TutorialRow>& rows, const TutorialWriteOptions& options) {
    const size_t textsAt = 16 + 64 * rows.size();
    std::string out(textsAt, '\0');
    auto add = [&out](const std::string& s) -> uint32_t {
        if (s.empty()) return 0;
        // The size before appending is the text's absolute offset: with two rows the first text
        // lands at 16 + 128 = 144. Offset 0 lies in the header, so it can mean no text.
        const uint32_t at = uint32_t(out.size());
        out += s;
        out += '\0';
        return at;
    };
    PutTutUltBe32(out, 4, 16);
    PutTutUltBe32(out, 8, uint32_t(options.count >= 0 ? options.count : int64_t(rows.size())));
    for (size_t i = 0; i < rows.size(); ++i) {
        const TutorialRow& r = rows[i];
        const size_t at = 16 + 64 * i;
        const uint32_t main = add(r.mainText), count = add(r.countText);
        const int32_t words[16] = {r.triggerGroup, r.triggerBit, r.finishGroup, r.finishBit, 0, 0, int32_t(main),
                                   r.requiredCount, r.quiet, 0, int32_t(count), r.hudAllowed, r.stopNoticeOnFinish,
                                   r.points, r.timeLimit, r.openDelay};
        for (int w = 0; w < 16; ++w) PutTutUltBe32(out, at + 4 * size_t(w), uint32_t(words[w]));
    }
    if (options.badTextOffset >= 0 && !rows.empty()) PutTutUltBe32(out, 16 + 24, uint32_t(options.badTextOffset));
    // Without texts the last byte belongs to a record or the header, so the size check keeps it.
    if (options.unterminatedLast && out.size() > textsAt && out.back() == '\0') out.pop_back();
    return out;
}

std::string write_ultimate_table(const std::vector<UltimateRow>& rows, const UltimateWriteOptions& options) {
    std::string out(64 * rows.size(), '\0');
    auto add = [&out](const std::string& s, size_t field) -> int32_t {
        if (s.empty()) return 0;
        const size_t at = out.size();
        out += s;
        out += '\0';
        // The title "AB" in a single row starts at 64, and its field at 48 gets 64 - 48 = 16.
        return int32_t(int64_t(at) - int64_t(field));
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const UltimateRow& r = rows[i];
        const size_t at = 64 * i;
        const int32_t words[12] = {r.kind, r.thresholds[0], r.thresholds[1], r.thresholds[2], r.thresholds[3], r.timeLimit,
                                   r.selector, r.recoveryPercent, r.missionValue, r.items[0], r.items[1], r.items[2]};
        for (int w = 0; w < 12; ++w) PutTutUltBe32(out, at + 4 * size_t(w), uint32_t(words[w]));
        PutTutUltBe32(out, at + 48, uint32_t(add(r.title, at + 48)));
        PutTutUltBe32(out, at + 52, uint32_t(add(r.description, at + 52)));
    }
    // Negative offsets can be written too, so INT64_MIN, not -1, marks the option as unset.
    if (options.badTitleOffset != INT64_MIN && !rows.empty()) PutTutUltBe32(out, 48, uint32_t(int32_t(options.badTitleOffset)));
    if (options.truncateTo < out.size()) out.resize(options.truncateTo);
    return out;
}

}  // namespace zelk_test
