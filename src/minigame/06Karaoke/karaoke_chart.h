// Karaoke charts: one song at one difficulty in a big-endian "KARA" file. The song header holds the scoring
// and gauge parameters; each 40-byte section is one lyric line with its tempo map (timing entries that turn
// song time into a position along the line), an optional lyric picture and its notes. The parser checks
// every count and offset against the file before it reads, drops a section whose arrays do not fit (and says
// so), refuses a chart whose section table overruns the file or whose unit ticks is 0, and hands each accepted
// section to a sink that builds the line objects.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/file/file_base.h"

class CFileTexture;

namespace mng_karaoke {

class KaraokeCSEButton;

constexpr char kKaraokeChartMagic[4] = {'K', 'A', 'R', 'A'};
constexpr uint32_t kKaraokeChartVersion = 2;
constexpr uint32_t kKaraokeChartHeaderBytes = 76;
constexpr uint32_t kKaraokeSectionBytes = 40;
constexpr uint32_t kKaraokeNoteBytes = 28;
constexpr uint32_t kKaraokeTimingBytes = 12;
constexpr int32_t kKaraokeHeaderWords = 15;
// The line list holds this many lines; further sections are not parsed.
constexpr int32_t kKaraokeMaxLines = 120;
constexpr const char* kKaraokeSourceName = "minigame_karaoke";
constexpr const char* kKaraokePictureFormat = "data/minigame/karaoke/%s";

// Note kinds and their weights in the score scale.
enum eKaraokeNoteKind : int32_t { eKaraokeTap = 0, eKaraokeMash = 1, eKaraokeLong = 2 };
constexpr uint32_t kKaraokeNoteWeight[3] = {2, 4, 3};
constexpr int32_t kKaraokeButtonCount = 4;

// Header words by number.
enum eKaraokeHeaderWord : int32_t {
    eKaraokeGaugeMax = 0,
    eKaraokeGaugeStart = 1,
    eKaraokeUpperPercent = 2,
    eKaraokeLowerPercent = 3,
    eKaraokeChange4 = 4,
    eKaraokeChange3 = 5,
    eKaraokeChange2 = 6,
    eKaraokeChange1 = 7,
    eKaraokeFraction4 = 8,  // float
    eKaraokeFraction3 = 9,  // float
    eKaraokeFraction2 = 10, // float
    eKaraokeScoreMax = 11,
    eKaraokeMashPerSecond = 12,
    eKaraokeTapRatio4 = 13,  // float
    eKaraokeTapRatio3 = 14,  // float
};

struct KaraokeTiming {
    uint32_t ticks;
    uint32_t startMs;
    uint32_t endMs;
};

struct KaraokeNote {
    // The file's seven values.
    int32_t kind;
    float start;
    float end;
    int32_t button;
    int32_t part;
    int32_t display0;
    int32_t display1;
    // Play state.
    int32_t grade = 0;       // 0 = not yet judged (a long note: 3 once pressed)
    int32_t presses = 0;     // mash presses, or the final grade of a long note
    KaraokeCSEButton* mark = nullptr;
    float pressPos = 0.0f;
    float releasePos = 0.0f;
    float windowTime = 0.0f;  // mash: song time the cursor entered the window (0 = not yet)
    float closeTime = 0.0f;   // mash: song time the note was closed (0 = not yet)
    bool windowSet = false;
    bool closeSet = false;

    // A note of an unknown kind or button carries no weight and is never judged or shown.
    bool IsPlayable() const { return kind >= 0 && kind <= 2 && button >= 0 && button < kKaraokeButtonCount; }
};

struct KaraokeLine {
    KaraokeTiming* timings = nullptr;
    uint32_t timingCount = 0;
    uint32_t totalTicks = 0;
    KaraokeNote* notes = nullptr;
    uint32_t noteCount = 0;
    CFileTexture* picture = nullptr;
    int32_t showMs = 0;
    int32_t endMs = 0;
    int32_t page = 0;
    int32_t row = 0;
    int32_t nextPage = -1;
    int32_t nextRow = -1;
};

// One section as the parser accepted it: host values, with the note and timing arrays still big-endian in
// the file (both checked to lie inside it) and the picture name checked to end inside it.
struct KaraokeChartSection {
    int32_t page;
    int32_t row;
    const uint8_t* notes;  // null when none
    uint32_t noteCount;
    const uint8_t* timings;  // null when none
    uint32_t timingCount;
    const char* picture;  // null when absent
    int32_t showMs;
    int32_t endMs;
};

// What a parse found wrong; zero when the chart was read whole.
enum eKaraokeChartProblem : uint32_t {
    eKaraokeChartShort = 0x1,          // smaller than the fixed header
    eKaraokeChartBadMagic = 0x2,
    eKaraokeChartBadVersion = 0x4,
    eKaraokeChartZeroUnitTicks = 0x8,  // the cursor divides by it
    eKaraokeChartSectionsOverrun = 0x10,
    eKaraokeChartSectionDropped = 0x20,  // a section's notes, timings or picture name lay outside the file
    eKaraokeChartTooManySections = 0x40,  // sections beyond the line list's capacity were left out
};
// The problems that leave the chart without lines and its header unread.
constexpr uint32_t kKaraokeChartRefused = eKaraokeChartShort | eKaraokeChartBadMagic | eKaraokeChartBadVersion |
                                          eKaraokeChartZeroUnitTicks | eKaraokeChartSectionsOverrun;

struct KaraokeChartHeader {
    uint32_t words[kKaraokeHeaderWords] = {};
    uint32_t unitTicks = 0;
    uint32_t sectionCount = 0;
};

class KaraokeChartSink {
public:
    virtual ~KaraokeChartSink() = default;
    virtual void OnHeader(const KaraokeChartHeader& header) = 0;
    virtual void OnSection(const KaraokeChartSection& section, int32_t nextPage, int32_t nextRow) = 0;
    virtual void OnPageCount(int32_t pages) = 0;
};

struct KaraokeChartReport {
    uint32_t problems = 0;
    uint32_t sectionsRead = 0;
    uint32_t sectionsDropped = 0;
};

// Reads a chart from its bytes (left as they are) into the sink.
KaraokeChartReport ParseKaraokeChart(const uint8_t* data, size_t size, KaraokeChartSink& sink);

// Builds one line object from an accepted section under the current heap category: timings and notes in host
// order, play state cleared; the weights of its playable notes are added to weightTotal and its note count
// to noteCount. A line without a picture and with a single timing entry spans exactly one unit. The picture
// loader is made only when makePicture is set (the game does; the format tools do not).
KaraokeLine* BuildKaraokeLine(const KaraokeChartSection& section, int32_t nextPage, int32_t nextRow,
                              uint32_t unitTicks, uint32_t* weightTotal, uint32_t* noteCount, bool makePicture);
void FreeKaraokeLine(KaraokeLine* line);

// A header word read as the float it holds.
float KaraokeHeaderFloat(const uint32_t* words, int32_t index);

// The chart loader: a plain loader whose data hook parses into the game object.
class CFileKaraokeData : public CFileBase {
public:
    CFileKaraokeData(const char* path, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    KaraokeChartReport report;
};

}  // namespace mng_karaoke
