/*
 * Turns the bytes of a chart file into line objects in two stages. ParseKaraokeChart validates the
 * header and the section table, then passes the header, the accepted sections in file order and
 * the page count to a sink. BuildKaraokeLine copies one accepted section into heap arrays in host
 * byte order, and FreeKaraokeLine releases what it built. CFileKaraokeData joins the parser to the
 * running game, which is the sink, once the file has loaded. Accepted sections still point into
 * the file buffer, so they have to be used while that buffer is alive.
 */
#include "src/minigame/06Karaoke/karaoke_chart.h"

#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/system/debug_output.h"
#include "src/file/file_fixup.h"
#include "src/file/file_texture.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"

namespace mng_karaoke {

namespace {

using file_fixup::Fits;
using file_fixup::LoadBe32;

// Reads a big-endian word as signed, so 0xFFFFFFFF in the file comes out as -1.
int32_t ChartWord(const uint8_t* p) { return static_cast<int32_t>(LoadBe32(p)); }

// The section at index i checked against the file: false (with the reason printed) when its note array,
// timing array or picture name does not lie inside the file.
bool ReadSection(const uint8_t* data, size_t size, uint32_t i, KaraokeChartSection* out) {
    // The table starts right after the header: section 2 begins at 76 + 2 * 40 = 156. The caller
    // has already checked that the whole table lies inside the file.
    const uint8_t* s = data + kKaraokeChartHeaderBytes + size_t(i) * kKaraokeSectionBytes;
    out->page = ChartWord(s + 0);
    out->row = ChartWord(s + 4);
    const uint32_t noteOffset = LoadBe32(s + 8);
    const uint32_t noteCount = LoadBe32(s + 12);
    const uint32_t timingOffset = LoadBe32(s + 16);
    const uint32_t timingCount = LoadBe32(s + 20);
    const uint32_t nameOffset = LoadBe32(s + 24);
    const uint32_t present = LoadBe32(s + 28);
    out->showMs = ChartWord(s + 32);
    out->endMs = ChartWord(s + 36);

    out->notes = nullptr;
    out->noteCount = 0;
    // A zero offset or a zero count both mean that there is no array. The pointer then stays null
    // and the count 0, so the two fields agree.
    if (noteOffset != 0 && noteCount != 0) {
        // The product is formed in 64 bits because the count comes straight from the file:
        // 0x10000000 notes of 28 bytes would wrap to a small number in 32 bits and pass the check.
        if (!Fits(noteOffset, uint64_t(noteCount) * kKaraokeNoteBytes, size)) {
            vqd::debug_print("karaoke chart: section %u: %u notes at %u overrun %u bytes\n", i, noteCount,
                             noteOffset, uint32_t(size));
            return false;
        }
        out->notes = data + noteOffset;
        out->noteCount = noteCount;
    }
    out->timings = nullptr;
    out->timingCount = 0;
    if (timingOffset != 0 && timingCount != 0) {
        if (!Fits(timingOffset, uint64_t(timingCount) * kKaraokeTimingBytes, size)) {
            vqd::debug_print("karaoke chart: section %u: %u timing entries at %u overrun %u bytes\n", i,
                             timingCount, timingOffset, uint32_t(size));
            return false;
        }
        out->timings = data + timingOffset;
        out->timingCount = timingCount;
    }
    out->picture = nullptr;
    if (present != 0 && nameOffset != 0) {
        // The offset is tested first, as size - nameOffset would wrap for a name beyond the end.
        // The search for the terminator lets later code treat the name as a C string.
        if (nameOffset >= size || std::memchr(data + nameOffset, 0, size - nameOffset) == nullptr) {
            vqd::debug_print("karaoke chart: section %u: picture name at %u does not end inside %u bytes\n", i,
                             nameOffset, uint32_t(size));
            return false;
        }
        out->picture = reinterpret_cast<const char*>(data + nameOffset);
    }
    return true;
}

}  // namespace

// Reinterprets the bits and converts nothing: the word 0x3F800000 gives 1.0f.
float KaraokeHeaderFloat(const uint32_t* words, int32_t index) { return std::bit_cast<float>(words[index]); }

// The checks go from the cheapest precondition to the section table, and a refusal returns before
// the sink has been called at all. After that point problems are only recorded in the report and
// parsing goes on.
KaraokeChartReport ParseKaraokeChart(const uint8_t* data, size_t size, KaraokeChartSink& sink) {
    KaraokeChartReport report;
    if (data == nullptr || size < kKaraokeChartHeaderBytes) {
        report.problems |= eKaraokeChartShort;
        vqd::debug_print("karaoke chart: %u bytes hold no header\n", data == nullptr ? 0u : uint32_t(size));
        return report;
    }
    if (std::memcmp(data, kKaraokeChartMagic, 4) != 0) {
        report.problems |= eKaraokeChartBadMagic;
        vqd::debug_print("karaoke chart: not a chart\n");
        return report;
    }
    if (LoadBe32(data + 8) != kKaraokeChartVersion) {
        report.problems |= eKaraokeChartBadVersion;
        vqd::debug_print("karaoke chart: version %u\n", LoadBe32(data + 8));
        return report;
    }
    KaraokeChartHeader header;
    // Both values are single bytes, so they need no swapping and the section count is at most 255.
    header.sectionCount = data[6];
    header.unitTicks = data[7];
    if (header.unitTicks == 0) {
        report.problems |= eKaraokeChartZeroUnitTicks;
        vqd::debug_print("karaoke chart: unit ticks 0\n");
        return report;
    }
    // The whole table is checked once here, which is what allows ReadSection and the look at the
    // next section to read it unchecked. Three sections need 76 + 3 * 40 = 196 bytes.
    if (!Fits(kKaraokeChartHeaderBytes, uint64_t(header.sectionCount) * kKaraokeSectionBytes, size)) {
        report.problems |= eKaraokeChartSectionsOverrun;
        vqd::debug_print("karaoke chart: %u sections overrun %u bytes\n", header.sectionCount, uint32_t(size));
        return report;
    }
    // The 15 words fill bytes 16 to 75, up to the end of the 76-byte header. They are kept as raw
    // bits because some of them are floats.
    for (int32_t w = 0; w < kKaraokeHeaderWords; ++w) header.words[w] = LoadBe32(data + 16 + 4 * w);
    // The sink gets the header before any section, so it can have unitTicks at hand when it builds
    // lines.
    sink.OnHeader(header);

    uint32_t count = header.sectionCount;
    if (count > uint32_t(kKaraokeMaxLines)) {
        report.problems |= eKaraokeChartTooManySections;
        vqd::debug_print("karaoke chart: %u sections, only %d are read\n", count, kKaraokeMaxLines);
        count = kKaraokeMaxLines;
    }
    int32_t largestPage = -1;
    for (uint32_t i = 0; i < count; ++i) {
        KaraokeChartSection section;
        // A bad section costs only itself: the ones after it are still read, and the sink sees no
        // gap marker for it.
        if (!ReadSection(data, size, i, &section)) {
            report.problems |= eKaraokeChartSectionDropped;
            ++report.sectionsDropped;
            continue;
        }
        int32_t nextPage = -1;
        int32_t nextRow = -1;
        // The limit is the file's count, not the capped one. In a chart of 130 sections, section
        // 119 is the last one read but still learns the page and row of section 120. The last
        // section of the file keeps -1 for both, and a neighbour counts here even if it is dropped
        // itself.
        if (i + 1 < header.sectionCount) {
            const uint8_t* next = data + kKaraokeChartHeaderBytes + size_t(i + 1) * kKaraokeSectionBytes;
            nextPage = ChartWord(next);
            nextRow = ChartWord(next + 4);
        }
        sink.OnSection(section, nextPage, nextRow);
        ++report.sectionsRead;
        // Dropped sections do not count towards the pages. With none accepted the value stays -1
        // and the sink is told 0 pages.
        if (section.page > largestPage) largestPage = section.page;
    }
    // A page number of the largest value counts as that many pages, not as a wrapped count.
    sink.OnPageCount(largestPage == INT32_MAX ? INT32_MAX : largestPage + 1);
    return report;
}

KaraokeLine* BuildKaraokeLine(const KaraokeChartSection& section, int32_t nextPage, int32_t nextRow,
                              uint32_t unitTicks, uint32_t* weightTotal, uint32_t* noteCount, bool makePicture) {
    // The line lives in tagged heap memory with its constructor run in place, so it has to be
    // released through FreeKaraokeLine and not with delete.
    void* block = vqd::heap_alloc_tagged(sizeof(KaraokeLine), kKaraokeSourceName, __LINE__);
    if (block == nullptr) return nullptr;
    KaraokeLine* line = new (block) KaraokeLine();
    if (section.timingCount != 0) {
        void* t = vqd::heap_alloc_tagged(sizeof(KaraokeTiming) * section.timingCount, kKaraokeSourceName, __LINE__);
        // When this allocation fails the line is still returned, with a null array and a count of
        // 0, so loops over the count do nothing. The notes below are handled the same way.
        if (t != nullptr) {
            line->timings = static_cast<KaraokeTiming*>(t);
            line->timingCount = section.timingCount;
            for (uint32_t i = 0; i < section.timingCount; ++i) {
                const uint8_t* e = section.timings + size_t(i) * kKaraokeTimingBytes;
                line->timings[i] = KaraokeTiming{LoadBe32(e), LoadBe32(e + 4), LoadBe32(e + 8)};
            }
        }
    }
    line->page = section.page;
    line->row = section.row;
    line->nextPage = nextPage;
    line->nextRow = nextRow;
    if (section.noteCount != 0) {
        void* n = vqd::heap_alloc_tagged(sizeof(KaraokeNote) * section.noteCount, kKaraokeSourceName, __LINE__);
        if (n != nullptr) {
            line->notes = static_cast<KaraokeNote*>(n);
            line->noteCount = section.noteCount;
            for (uint32_t i = 0; i < section.noteCount; ++i) {
                const uint8_t* r = section.notes + size_t(i) * kKaraokeNoteBytes;
                KaraokeNote* note = new (&line->notes[i]) KaraokeNote();
                note->kind = ChartWord(r);
                note->start = std::bit_cast<float>(LoadBe32(r + 4));
                note->end = std::bit_cast<float>(LoadBe32(r + 8));
                note->button = ChartWord(r + 12);
                note->part = ChartWord(r + 16);
                note->display0 = ChartWord(r + 20);
                note->display1 = ChartWord(r + 24);
                // The kind indexes the weight table, so IsPlayable has to be asked first. One tap,
                // one mash and one long note add 2 + 4 + 3 = 9.
                if (note->IsPlayable() && weightTotal != nullptr) *weightTotal += kKaraokeNoteWeight[note->kind];
            }
            // Counts all notes of the line, including those that are not playable and added no
            // weight.
            if (noteCount != nullptr) *noteCount += line->noteCount;
        }
    }
    // The total is the file's: only the entry of a one-entry line without a picture is stretched below.
    uint32_t total = 0;
    for (uint32_t i = 0; i < line->timingCount; ++i) total += line->timings[i].ticks;
    line->totalTicks = total;
    if (section.picture != nullptr) {
        // A named picture that is not made here still keeps the branch below from running, so the
        // timing is the same with and without makePicture.
        if (makePicture) {
            char path[vqd::kPathChars];
            std::snprintf(path, sizeof(path), kKaraokePictureFormat, section.picture);
            line->picture = new (std::nothrow) CFileTexture(path, vqd::eHEAP_CATEGORY_2D, 0, true, 0, 0, 0, false);
        }
    } else if (line->timingCount == 1) {
        // With unitTicks 96, a single entry of 40 ticks becomes 96 while totalTicks stays 40.
        line->timings[0].ticks = unitTicks;
    }
    line->showMs = section.showMs;
    line->endMs = section.endMs;
    return line;
}

// Releases the picture and both arrays before the line, since KaraokeLine has no destructor of its
// own that would do it.
void FreeKaraokeLine(KaraokeLine* line) {
    if (line == nullptr) return;
    delete line->picture;
    vqd::heap_free(line->notes);
    vqd::heap_free(line->timings);
    line->~KaraokeLine();
    vqd::heap_free(line);
}

CFileKaraokeData::CFileKaraokeData(const char* path, uint32_t heapCategory, uint32_t loadMode)
    : CFileBase(path, heapCategory, loadMode, 0) {}

// A failed load, an empty buffer or an absent game object leaves the report as it was, at first
// all zeros. Zero problems therefore means a whole chart only if a parse took place.
void CFileKaraokeData::OnLoaded(uint32_t loadSize, int32_t loadResult, uint32_t) {
    if (loadResult != 1 || buffer == nullptr) return;
    MiniGameKaraoke* game = MiniGameKaraoke::Instance();
    if (game == nullptr) return;
    report = ParseKaraokeChart(static_cast<const uint8_t*>(buffer), loadSize, *game);
}

}  // namespace mng_karaoke
