/*
 * Builds karaoke charts in memory, spoils some of them on purpose, and checks what the parser
 * reports and which lines it delivers. The parser hands its results to a sink: the header, then
 * each accepted section along with the page and row of the one after it, and a page count. The
 * sink here turns sections into lines with the game's own builder, so the tests cover parsing and
 * building together. The last test sends charts from a mounted pack through the file loader into a
 * running game.
 */
#include "src/minigame/06Karaoke/karaoke_chart.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/support/karaoke_chart_writer.h"
#include "tests/src/minigame/06Karaoke/karaoke_fixture.h"

namespace {

using namespace mng_karaoke;
using zelk_test::KaraokeChartSpec;
using zelk_test::KaraokeLineSpec;
using zelk_test::KaraokeNoteSpec;
using zelk_test::KaraokeTimingSpec;

// Builds every accepted line as the game does (without picture loaders) and keeps it.
struct LineSink final : KaraokeChartSink {
    // The sink owns the lines it built and frees them here, so a test must not use a line once its
    // sink is gone.
    ~LineSink() override {
        for (KaraokeLine* line : lines) FreeKaraokeLine(line);
    }
    void OnHeader(const KaraokeChartHeader& h) override {
        // The header is kept because OnSection needs its unit ticks to build a line; it therefore
        // has to arrive before the first section.
        header = h;
        ++headers;
    }
    void OnSection(const KaraokeChartSection& s, int32_t nextPage, int32_t nextRow) override {
        pictures.push_back(s.picture != nullptr ? s.picture : "");
        // The two totals are passed by address and grow with every line, so they are sums over the
        // whole chart.
        lines.push_back(BuildKaraokeLine(s, nextPage, nextRow, header.unitTicks, &weights, &notes, false));
    }
    void OnPageCount(int32_t p) override { pages = p; }
    KaraokeChartHeader header;
    int headers = 0;
    std::vector<KaraokeLine*> lines;
    std::vector<std::string> pictures;
    uint32_t weights = 0, notes = 0;
    // Starts at -1 so that a page count that was never delivered differs from a count of 0.
    int32_t pages = -1;
};

// The default timing is a single entry of 24 ticks starting at 0 ms, which matches the 24 unit
// ticks the charts here normally carry.
KaraokeLineSpec Line(int32_t page, int32_t row, std::vector<KaraokeNoteSpec> notes = {},
                     std::vector<KaraokeTimingSpec> timings = {{24, 0, 1000}}) {
    KaraokeLineSpec line;
    line.page = page;
    line.row = row;
    line.notes = std::move(notes);
    line.timings = std::move(timings);
    return line;
}

// The three lines carry one note each, of kinds 0, 1 and 2, and lie on pages 0, 0 and 2. Page 1 is
// left empty on purpose, so that counting pages and taking the highest number give different
// results.
KaraokeChartSpec ThreeLines() {
    KaraokeChartSpec spec;
    spec.lines = {Line(0, 0, {{0, 0.25f, 0.25f, 1, 0, 7, 8}}, {{12, 0, 500}, {12, 500, 1000}}),
                  Line(0, 1, {{1, 0.1f, 0.6f, 2, 1}}), Line(2, 3, {{2, 0.2f, 0.8f, 3, 2}})};
    return spec;
}

TEST(KaraokeChart, ReadsHeaderLinesAndNeighbourRows) {
    KaraokeChartSpec spec = ThreeLines();
    spec.scoreMax = 900;
    spec.fraction4 = 0.95f;
    const std::vector<uint8_t> file = zelk_test::write_karaoke_chart(spec);
    LineSink sink;
    const KaraokeChartReport report = ParseKaraokeChart(file.data(), file.size(), sink);
    EXPECT_EQ(report.problems, 0u);
    ASSERT_EQ(sink.lines.size(), 3u);
    EXPECT_EQ(sink.header.unitTicks, 24u);
    EXPECT_EQ(sink.header.words[eKaraokeScoreMax], 900u);
    EXPECT_FLOAT_EQ(KaraokeHeaderFloat(sink.header.words, eKaraokeFraction4), 0.95f);
    // The highest page number plus one, 2 + 1 = 3, although only two pages hold lines.
    EXPECT_EQ(sink.pages, 3);

    const KaraokeLine& first = *sink.lines[0];
    EXPECT_EQ(first.timingCount, 2u);
    // The line's total is the sum of its two timing entries, 12 + 12.
    EXPECT_EQ(first.totalTicks, 24u);
    EXPECT_EQ(first.timings[1].startMs, 500u);
    ASSERT_EQ(first.noteCount, 1u);
    EXPECT_EQ(first.notes[0].button, 1);
    EXPECT_FLOAT_EQ(first.notes[0].start, 0.25f);
    EXPECT_EQ(first.notes[0].display0, 7);
    EXPECT_EQ(first.notes[0].grade, 0);
    EXPECT_EQ(first.notes[0].mark, nullptr);
    // Each line knows the page and row of the section after it; the last one has none.
    EXPECT_EQ(first.nextPage, 0);
    EXPECT_EQ(first.nextRow, 1);
    EXPECT_EQ(sink.lines[1]->nextPage, 2);
    EXPECT_EQ(sink.lines[1]->nextRow, 3);
    EXPECT_EQ(sink.lines[2]->nextPage, -1);
    EXPECT_EQ(sink.lines[2]->nextRow, -1);
}

TEST(KaraokeChart, RefusesChartsItCannotPlay) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        uint32_t problem;
    };
    std::vector<Case> cases;
    const std::vector<uint8_t> good = zelk_test::write_karaoke_chart(ThreeLines());
    // The header takes 76 bytes, so 75 is the longest file that is still too short.
    cases.push_back({"short", std::vector<uint8_t>(good.begin(), good.begin() + 75), eKaraokeChartShort});
    std::vector<uint8_t> magic = good;
    magic[3] = 'O';
    cases.push_back({"magic", magic, eKaraokeChartBadMagic});
    KaraokeChartSpec v3 = ThreeLines();
    v3.version = 3;
    cases.push_back({"version", zelk_test::write_karaoke_chart(v3), eKaraokeChartBadVersion});
    KaraokeChartSpec zero = ThreeLines();
    zero.unitTicks = 0;
    cases.push_back({"unit ticks 0", zelk_test::write_karaoke_chart(zero), eKaraokeChartZeroUnitTicks});
    KaraokeChartSpec many = ThreeLines();
    many.sectionCountOverride = 200;
    std::vector<uint8_t> overrun = zelk_test::write_karaoke_chart(many);
    // The header claims 200 sections, whose table of 40 bytes each would end at 76 + 8000 = 8076.
    // The file is cut to 76 + 120 = 196 bytes, room for three.
    overrun.resize(76 + 40 * 3);
    cases.push_back({"section table overruns", overrun, eKaraokeChartSectionsOverrun});
    for (const Case& c : cases) {
        LineSink sink;
        const KaraokeChartReport report = ParseKaraokeChart(c.file.data(), c.file.size(), sink);
        // The comparison is exact: a refused chart reports the one reason and nothing else.
        EXPECT_EQ(report.problems, c.problem) << c.what;
        EXPECT_NE(report.problems & kKaraokeChartRefused, 0u) << c.what;
        EXPECT_TRUE(sink.lines.empty()) << c.what;
        EXPECT_EQ(sink.headers, 0) << c.what;  // the song header stays as it was
    }
    LineSink none;
    EXPECT_EQ(ParseKaraokeChart(nullptr, 0, none).problems, uint32_t(eKaraokeChartShort));
}

TEST(KaraokeChart, DropsOnlyTheSectionWhoseArraysOrNameLieOutsideTheFile) {
    struct Case {
        const char* what;
        uint32_t field;  // section word offset overwritten in section 1
        uint32_t value;
    };
    const std::vector<uint8_t> good = zelk_test::write_karaoke_chart(ThreeLines());
    const uint32_t size = uint32_t(good.size());
    // Section 1 is spoiled in one word per case. A note takes 28 bytes, and 28 x 0x92492493 is
    // 2^36 + 20, which leaves just 20 in 32 bits; 28 x 0x40000000 even leaves 0. A size check done
    // in 32 bits would accept both counts.
    const Case cases[] = {
        {"note offset past the end", 8, size},
        {"note count overruns", 12, 0x40000000u},
        {"note count wraps in 32 bits", 12, 0x92492493u},  // 28 x count wraps to a small number
        {"timing offset past the end", 16, size - 4},
        {"timing count overruns", 20, 0x7FFFFFFFu},
        {"picture name past the end", 24, size + 100},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = good;
        zelk_test::put_karaoke_be32(file, zelk_test::kKaraokeSectionAt(1) + c.field, c.value);
        // The name's offset is only looked at when the presence word at +28 is set, and these
        // lines have no picture, so the bad offset would go unnoticed without this.
        if (c.field == 24) zelk_test::put_karaoke_be32(file, zelk_test::kKaraokeSectionAt(1) + 28, 1);
        LineSink sink;
        const KaraokeChartReport report = ParseKaraokeChart(file.data(), file.size(), sink);
        EXPECT_EQ(report.problems, uint32_t(eKaraokeChartSectionDropped)) << c.what;
        EXPECT_EQ(report.sectionsDropped, 1u) << c.what;
        ASSERT_EQ(sink.lines.size(), 2u) << c.what;
        // Row 0 marks the first section and page 2 the third, so these two checks show that the
        // middle one was the one dropped.
        EXPECT_EQ(sink.lines[0]->row, 0) << c.what;
        EXPECT_EQ(sink.lines[1]->page, 2) << c.what;
    }
    // A name whose terminator would lie beyond the file is refused too.
    KaraokeChartSpec named;
    named.lines = {Line(0, 0)};
    named.lines[0].picture = "lyric_0001.dds";
    // Once the trailing zeros are removed the file ends with the last letter of the name, so no
    // terminator is left inside it.
    std::vector<uint8_t> file = zelk_test::write_karaoke_chart(named);
    while (file.back() == 0) file.pop_back();
    LineSink sink;
    EXPECT_EQ(ParseKaraokeChart(file.data(), file.size(), sink).problems, uint32_t(eKaraokeChartSectionDropped));
    EXPECT_TRUE(sink.lines.empty());
}

TEST(KaraokeChart, ReadsOnlyTheLinesTheListHolds) {
    KaraokeChartSpec spec;
    // Line i lies on page i / 4 and row i % 4. The list holds 120 lines, so i = 119 on page 29,
    // row 3 is the last one read, and i = 120 on page 30, row 0 is known only as its neighbour.
    for (int i = 0; i < 121; ++i) spec.lines.push_back(Line(i / 4, i % 4));
    const std::vector<uint8_t> file = zelk_test::write_karaoke_chart(spec);
    LineSink sink;
    const KaraokeChartReport report = ParseKaraokeChart(file.data(), file.size(), sink);
    // Too many sections is reported but does not refuse the chart; the lines that fit are still
    // delivered.
    EXPECT_EQ(report.problems, uint32_t(eKaraokeChartTooManySections));
    EXPECT_EQ(sink.lines.size(), size_t(kKaraokeMaxLines));
    // The last line read still knows the section after it.
    EXPECT_EQ(sink.lines.back()->nextPage, 30);
    EXPECT_EQ(sink.lines.back()->nextRow, 0);
}

TEST(KaraokeChart, PictureNeedsItsPresenceWordAndALoneEntrySpansOneUnit) {
    KaraokeChartSpec spec;
    spec.unitTicks = 48;
    // All three entries have 7 ticks against a unit of 48, so it shows at once which of the two
    // numbers a line ended up with.
    spec.lines = {Line(0, 0, {}, {{7, 0, 900}}), Line(0, 1, {}, {{7, 0, 900}}), Line(0, 2, {}, {{7, 0, 900}})};
    spec.lines[0].picture = "lyric_a";
    spec.lines[1].picture = "lyric_b";
    spec.lines[1].picturePresent = 0;  // a name without its presence word is not used
    const std::vector<uint8_t> file = zelk_test::write_karaoke_chart(spec);
    LineSink sink;
    ASSERT_EQ(ParseKaraokeChart(file.data(), file.size(), sink).problems, 0u);
    ASSERT_EQ(sink.lines.size(), 3u);
    EXPECT_EQ(sink.pictures[0], "lyric_a");
    EXPECT_EQ(sink.pictures[1], "");
    // With a picture the entry keeps its ticks; without one the single entry is one unit long.
    EXPECT_EQ(sink.lines[0]->timings[0].ticks, 7u);
    EXPECT_EQ(sink.lines[1]->timings[0].ticks, 48u);
    EXPECT_EQ(sink.lines[2]->timings[0].ticks, 48u);
    // Only the entry is stretched; the line's total is not recomputed, so here the two differ, 48
    // against 7.
    EXPECT_EQ(sink.lines[2]->totalTicks, 7u);  // the file's total
}

TEST(KaraokeChart, NoteWeightsCountTapsMashAndLongNotesOnly) {
    KaraokeChartSpec spec;
    std::vector<KaraokeNoteSpec> a, b;
    for (int i = 0; i < 10; ++i) a.push_back({0, 0.05f * i, 0.0f, i % 4});
    for (int i = 0; i < 2; ++i) b.push_back({1, 0.1f, 0.3f, 0});
    for (int i = 0; i < 4; ++i) b.push_back({2, 0.4f, 0.6f, 1});
    b.push_back({3, 0.7f, 0.8f, 0});  // no such kind
    b.push_back({0, 0.9f, 0.9f, 4});  // no such button
    spec.lines = {Line(0, 0, a), Line(0, 1, b)};
    const std::vector<uint8_t> file = zelk_test::write_karaoke_chart(spec);
    LineSink sink;
    ASSERT_EQ(ParseKaraokeChart(file.data(), file.size(), sink).problems, 0u);
    // Kinds 0, 1 and 2 weigh 2, 4 and 3: 10 x 2 + 2 x 4 + 4 x 3 = 40. The last two notes add no
    // weight.
    EXPECT_EQ(sink.weights, 40u);
    // The note count does include the two unplayable notes: 10 + 2 + 4 + 2 = 18. They stay in the
    // line at indexes 6 and 7, so code that walks the notes has to ask IsPlayable.
    EXPECT_EQ(sink.notes, 18u);
    EXPECT_FALSE(sink.lines[1]->notes[6].IsPlayable());
    EXPECT_FALSE(sink.lines[1]->notes[7].IsPlayable());
}

}  // namespace

namespace {

TEST(KaraokeChart, TheLargestPageNumberDoesNotWrapThePageCount) {
    KaraokeChartSpec spec;
    // The page count is normally the highest page plus one, which for INT32_MAX would overflow. It
    // stays at INT32_MAX instead, and the negative page does not lower it.
    spec.lines = {Line(INT32_MAX, 0), Line(-5, 1)};
    const std::vector<uint8_t> file = zelk_test::write_karaoke_chart(spec);
    LineSink sink;
    ParseKaraokeChart(file.data(), file.size(), sink);
    EXPECT_EQ(sink.pages, INT32_MAX);
}

}  // namespace

namespace {

using KaraokeChartLoader = zelk_test::KaraokeTest;

TEST_F(KaraokeChartLoader, LoadsAChartFromThePackIntoTheGame) {
    KaraokeChartSpec spec = ThreeLines();
    const std::vector<uint8_t> chart = zelk_test::write_karaoke_chart(spec);
    std::vector<uint8_t> broken = chart;
    // The chart's words are big-endian, so byte 7 is the low byte of the word at offset 4. Its
    // value of 24 fits in that byte, and clearing it makes the whole word 0.
    broken[7] = 0;  // unit ticks 0
    MountData({zelk_test::ParMember{"song_a.bin", std::string(chart.begin(), chart.end()), 0, -1},
               zelk_test::ParMember{"song_b.bin", std::string(broken.begin(), broken.end()), 0, -1}});
    MakeGame();
    for (int i = 0; i < 20 && game->current != eKaraokeSetup; ++i) Frame();  // the pack is mounted by now
    ASSERT_EQ(game->current, eKaraokeSetup);

    game->chartLoader = new CFileKaraokeData("data/minigame/karaoke/song_a.bin", 12, 0);
    // The load is completed by the pump, so `loaded` and the report are only read after it.
    zelk_test::CseProjects::Pump();
    ASSERT_TRUE(game->chartLoader->loaded);
    EXPECT_EQ(game->chartLoader->report.problems, 0u);
    EXPECT_EQ(game->lineCount, 3u);
    EXPECT_EQ(game->unitTicks, 24u);
    EXPECT_EQ(game->pageCount, 3);
    // One note of each kind: 2 + 4 + 3 = 9.
    EXPECT_EQ(game->noteWeightTotal, 2u + 4u + 3u);
    EXPECT_EQ(game->noteCount, 3u);

    // A chart the parser refuses leaves the game as it was; the song is released whole.
    game->ReleaseSong();
    EXPECT_EQ(game->lineCount, 0u);
    EXPECT_EQ(game->chartLoader, nullptr);
    game->chartLoader = new CFileKaraokeData("data/minigame/karaoke/song_b.bin", 12, 0);
    zelk_test::CseProjects::Pump();
    EXPECT_EQ(game->chartLoader->report.problems, uint32_t(eKaraokeChartZeroUnitTicks));
    EXPECT_EQ(game->lineCount, 0u);
    // These 24 ticks are left from the first song: releasing it keeps the value, and a refused
    // chart never delivers its header.
    EXPECT_EQ(game->unitTicks, 24u);
}

}  // namespace
