// The karaoke contexts and songs: tables, file names and the record block.
#include "src/minigame/06Karaoke/karaoke_songs.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/string_tbl/text_tables.h"

namespace mng_karaoke {

namespace {
// Packs song numbers into a bit set, one bit per song, so Songs({6, 10}) gives 0x440. Each number
// must be below 32 for the shift to be defined.
constexpr uint32_t Songs(std::initializer_list<int32_t> list) {
    uint32_t bits = 0;
    for (int32_t s : list) bits |= 1u << s;
    return bits;
}
// Singer tag indexes.
enum : int32_t { kTagTamsel = 0, kTagLumira = 1, kTagHodan = 2, kTagSekimon = 3, kTagMinegawa = 4, kTagHostess = 5 };

// Each pair is a context (or a protagonist code, which the lookup tries second) and a song, and
// the row number is the performance index. That index picks the bit kept in the flashback mask,
// and literals further down (4 and 20) name rows, so reordering or inserting rows changes what
// existing records mean.
constexpr int32_t kPerformanceRows[23][2] = {
    {15, 7}, {15, 1}, {0, 6},  {0, 10}, {14, 0}, {3, 10}, {4, 10}, {4, 8},  {2, 10}, {2, 8},  {1, 9},  {7, 9},
    {7, 8},  {5, 9},  {6, 9},  {8, 5},  {8, 3},  {9, 4},  {9, 2},  {12, 9}, {13, 8}, {11, 9}, {11, 8}};
// Runs parallel to the rows above: entry 2 (1458) belongs to context 0 with song 6. An entry of 0
// means no sheet.
constexpr uint32_t kPerformanceSheets[23] = {0,    0,    1458, 1457, 588, 1377, 1457, 0,    1455, 0,    1456, 1459,
                                             0,    1456, 1377, 590,  0,   589,  0,    1456, 0,    1456, 0};
constexpr uint32_t kRecordWords = 23;
// The ranking takes ten rows of one word each, so it ends at word 21, right before the flashback
// word.
constexpr uint32_t kRankingWord = 12;
constexpr uint32_t kFlashbackWord = 22;

// Reads through memcpy because a byte block gives no alignment promise for a 32-bit load. The
// value takes the machine's byte order.
uint32_t KsGet32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool ValidSong(int32_t song) { return song >= 0 && song < 11; }
bool ValidContext(int32_t context) { return context >= 0 && context < kKaraokeContextCount; }

// snprintf into out; a name that would not fit leaves out empty and answers false.
template <typename... A>
bool KsFormat(char* out, size_t size, const char* format, A... args) {
    if (out == nullptr || size == 0) return false;
    const int n = std::snprintf(out, size, format, args...);
    // snprintf returns the length the full text needs, so a result equal to size already means
    // that the terminator displaced the last character.
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// The caller must have checked the context, which indexes the table directly. A null tag becomes
// "" so that no %s conversion receives a null pointer.
const char* SingerTagOf(int32_t context) {
    const char* tag = g_KaraokeSingerTags[kKaraokeContexts[context].singerTag];
    return tag != nullptr ? tag : "";
}
}  // namespace

// A row's position is its context number, and the functions below test those numbers literally (0,
// 4, 7 and 11 to 17), so rows must keep their places. Hostess tags count up from kTagHostess:
// context 4 has kTagHostess + 3, index 8, "hostess04". KaraokeSongStreams settles songs 1, 7 and 8
// without reading vocalSongs.
const KaraokeContext kKaraokeContexts[kKaraokeContextCount] = {
    {14, 15, 1, 0x630036, 0, 591, kTagTamsel, Songs({6, 10})},
    {188, 16, 2, 0x63004C, 4, 1556, kTagHostess + 0, Songs({9})},
    {205, 16, 2, 0x63004A, 9, 1550, kTagHostess + 1, Songs({8, 10})},
    {222, 17, 2, 0x63004E, 4, 1549, kTagHostess + 2, Songs({10})},
    {171, 15, 2, 0x630050, 5, 1555, kTagHostess + 3, Songs({8, 10})},
    {117, 16, 2, 0x63004D, 9, 1557, kTagHostess + 4, Songs({9})},
    {154, 17, 2, 0x63002F, 2, 1552, kTagHostess + 5, Songs({9})},
    {135, 15, 2, 0x63002E, 4, 1558, kTagHostess + 6, Songs({8, 9})},
    {240, 15, 2, 0x63004F, 3, 1553, kTagHostess + 7, Songs({3, 5})},
    {258, 15, 2, 0x630051, 3, 1554, kTagHostess + 8, Songs({2, 4})},
    {276, 17, 2, 0x630052, 3, 0, kTagHostess + 9, 0},
    {1018, 16, 3, 0xA90003, 3, 1551, kTagLumira, Songs({8, 9})},
    {1016, 16, 2, 0xA90006, 9, 1551, kTagLumira, Songs({9})},
    {1017, 16, 2, 0xA90007, 8, 1551, kTagLumira, Songs({8})},
    {1015, 15, 1, 0xA90008, 0, 591, kTagTamsel, Songs({0})},
    {15, 15, 0, 0, 1, 0, kTagHodan, Songs({1, 7, 8})},
    {16, 16, 0, 0, 8, 0, kTagSekimon, Songs({8})},
    {18, 17, 0, 0, 9, 0, kTagMinegawa, 0},
};

const char* const kKaraokeSongTags[11] = {"idol", "enka",  "aishu", "ballade", "party",  "rock",
                                          "tamsel", "hodan", "duet", "carock",  "cadance"};
const char* g_KaraokeArtworkTags[11] = {"idol", "enka",  "aishu", "ballade", "party",  "rock",
                                        "tamsel", "hodan", "duet", "carock",  "cadance"};
const char* g_KaraokeSingerTags[15] = {"tamsel",    "lumira",    "hodan",     "sekimon",   "minegawa",
                                       "hostess01", "hostess02", "hostess03", "hostess04", "hostess05",
                                       "hostess06", "hostess07", "hostess08", "hostess09", "hostess10"};

uint32_t KaraokePlayerModel(int32_t protagonist) {
    if (protagonist == 16) return 0xA90004;
    if (protagonist == 17) return 0xA90005;
    return 0x630035;
}

int32_t ChooseKaraokeContext() {
    auto set = [](int32_t slot) { return CScenarioState::TestNamedFlag(slot, 1) != 0; };
    // These tests outrank the table scan, which returns the lowest context whose slot is set. With
    // 1240, 1016 and 188 set the answer is 12; with just 1016 and 188 it is 1, because the scan
    // reaches context 1 first.
    if (set(1239)) return 11;
    if (set(1240) && set(1017)) return 13;
    if (set(1240) && set(1016)) return 12;
    if (set(1241)) return 0;
    for (int32_t c = 0; c < kKaraokeContextCount; ++c)
        if (set(kKaraokeContexts[c].storySlot)) return c;
    return kKaraokeFreeContext;
}

int32_t KaraokePerformanceIndex(int32_t context, int32_t song) {
    if (context == 0 && song == 0) return 4;
    for (int32_t i = 0; i < 23; ++i)
        if (kPerformanceRows[i][0] == context && kPerformanceRows[i][1] == song) return i;
    // The code 15 is both a protagonist and the free context, so rows {15, 7} and {15, 1} also
    // serve the partner contexts of that protagonist: context 4 with song 1 gets index 1.
    if (ValidContext(context)) {
        const int32_t protagonist = kKaraokeContexts[context].protagonist;
        for (int32_t i = 0; i < 23; ++i)
            if (kPerformanceRows[i][0] == protagonist && kPerformanceRows[i][1] == song) return i;
    }
    // The last resort matches the song alone, for contexts 16 and 17 and for those that own at
    // least one row. Context 16 with song 8 gets 7, the first row with that song, while context 10
    // owns no row and gets 23.
    bool listed = context == 16 || context == 17;
    for (int32_t i = 0; i < 23 && !listed; ++i) listed = kPerformanceRows[i][0] == context;
    if (listed)
        for (int32_t i = 0; i < 23; ++i)
            if (kPerformanceRows[i][1] == song) return i;
    return kKaraokeNoPerformance;
}

uint32_t KaraokeSongCueSheet(int32_t context, int32_t song) {
    // The contexts without a partner pick sheets by song first, because the performance lookup
    // would hand them the first row with that song. Context 15 with song 9 would land on row 10
    // and sheet 1456 instead of 1459.
    if (context == 15) {
        if (song == 10) return 1457;
        if (song == 6) return 1458;
        if (song == 0) return 588;
        if (song == 9) return 1459;
    } else if (context == 16) {
        if (song == 10) return 1455;
        if (song == 9) return 1456;
    } else if (context == 17) {
        if (song == 9 || song == 10) return 1377;
    }
    const int32_t g = KaraokePerformanceIndex(context, song);
    // The "no performance" value 23 is one past the table, so the range test turns it into 0, no
    // sheet.
    return g >= 0 && g < 23 ? kPerformanceSheets[g] : 0;
}

bool KaraokePartnerVocal(int32_t context, int32_t song) {
    // The range checks run first because they keep both the table index and the shift valid. For
    // context 0 and song 10 the mask 0x440 shifted right by 10 leaves 1, so the answer is true.
    return ValidContext(context) && ValidSong(song) && (kKaraokeContexts[context].vocalSongs >> song & 1u) != 0;
}

bool KaraokeChartPath(char* out, size_t size, int32_t context, int32_t song, int32_t difficulty) {
    if (out != nullptr && size != 0) out[0] = '\0';
    if (!ValidContext(context) || !ValidSong(song)) return false;
    // Song 1 takes the full chart at any difficulty; for the other songs each value except 1
    // selects the "_easy" file.
    const bool easy = !(difficulty == 1 || song == 1);
    const int32_t protagonist = kKaraokeContexts[context].protagonist;
    const char* singer = nullptr;
    const char* tag = kKaraokeSongTags[song];
    // The partner charts are tested before the protagonist ones: contexts 11 and 12 also have
    // protagonist 16, so song 9 would otherwise pick "sekimon". Context 11, song 9, difficulty 0
    // gives karaoke_lumira_carock_easy.bin.
    if ((context == 0 || context == 14) && song == 10) {
        singer = "tamsel";
        tag = "cadance";
    } else if ((context == 11 || context == 12) && song == 9) {
        singer = "lumira";
        tag = "carock";
    } else if ((context == 11 || context == 13) && song == 8) {
        singer = "lumira";
        tag = "duet";
    } else if (protagonist == 16 && (song == 9 || song == 10)) {
        singer = "sekimon";
    } else if (protagonist == 17 && (song == 9 || song == 10)) {
        singer = "minegawa";
    }
    if (singer != nullptr)
        return KsFormat(out, size, easy ? "data/minigame/karaoke/karaoke_%s_%s_easy.bin" : "data/minigame/karaoke/karaoke_%s_%s.bin",
                        singer, tag);
    return KsFormat(out, size, easy ? "data/minigame/karaoke/karaoke_%s_easy.bin" : "data/minigame/karaoke/karaoke_%s.bin", tag);
}

bool KaraokeArtworkPath(char* out, size_t size, int32_t song) {
    if (out != nullptr && size != 0) out[0] = '\0';
    if (!ValidSong(song)) return false;
    const char* tag = g_KaraokeArtworkTags[song];
    return KsFormat(out, size, "data/minigame/karaoke/artwork_back_%s.dds", tag != nullptr ? tag : "");
}

bool KaraokeSongStreams(KaraokeStreamPaths* out, int32_t context, int32_t song, bool storyVariant) {
    if (out == nullptr) return false;
    // Cleared before the checks, so a rejected context or song leaves three empty names, and
    // vocal2 stays empty for every song but 8.
    out->backing[0] = out->vocal[0] = out->vocal2[0] = '\0';
    if (!ValidContext(context) || !ValidSong(song)) return false;
    constexpr size_t n = kKaraokePathChars;
    const char* tag = kKaraokeSongTags[song];
    bool ok;
    // Songs 1 and 7 have one fixed vocal in every context. Songs 6 and 0 have theirs only below
    // context 15, and song 0 only without the story variant; otherwise they fall to the last
    // branch, which asks for the partner's vocal bit. Context 15 with song 6 therefore ends at
    // tamsel_vas.adx.
    if (song == 1) {
        ok = KsFormat(out->backing, n, "data/sound/stream/karaoke/%s_kara.adx", "enka") &&
             KsFormat(out->vocal, n, "%s", "data/sound/stream/karaoke/enka_vocal_hodan.adx");
    } else if (song == 7) {
        ok = KsFormat(out->backing, n, "%s", "data/sound/stream/karaoke/hodan_kara.adx") &&
             KsFormat(out->vocal, n, "%s", "data/sound/stream/karaoke/hodan_vocal_hodan.adx");
    } else if (song == 6 && context < 15) {
        ok = KsFormat(out->backing, n, "%s", "data/sound/stream/karaoke/tamsel_kara.adx") &&
             KsFormat(out->vocal, n, "%s", "data/sound/stream/karaoke/tamsel_vocal_tamsel.adx");
    } else if (song == 0 && context < 15 && !storyVariant) {
        ok = KsFormat(out->backing, n, "%s", "data/sound/stream/karaoke/idol_kara.adx") &&
             KsFormat(out->vocal, n, "%s", "data/sound/stream/karaoke/idol_vocal_tamsel.adx");
    } else if (song == 8) {
        // The duet fills both vocals. Context 4 names duet_vocal_hostess04.adx and
        // duet_vocal_hodan.adx; context 16 names duet_vas.adx and duet_vocal_sekimon.adx.
        ok = KsFormat(out->backing, n, "data/sound/stream/karaoke/%s_kara.adx", "duet") &&
             (context > 14 ? KsFormat(out->vocal, n, "%s", "data/sound/stream/karaoke/duet_vas.adx")
                           : KsFormat(out->vocal, n, "data/sound/stream/karaoke/%s_vocal_%s.adx", "duet", SingerTagOf(context))) &&
             KsFormat(out->vocal2, n, "%s",
                      context == 4 || context == 7 || context == 15 ? "data/sound/stream/karaoke/duet_vocal_hodan.adx"
                                                                    : "data/sound/stream/karaoke/duet_vocal_sekimon.adx");
    } else {
        ok = KsFormat(out->backing, n, "data/sound/stream/karaoke/%s_kara.adx", tag) &&
             (KaraokePartnerVocal(context, song)
                  ? KsFormat(out->vocal, n, "data/sound/stream/karaoke/%s_vocal_%s.adx", tag, SingerTagOf(context))
                  : KsFormat(out->vocal, n, "data/sound/stream/karaoke/%s_vas.adx", tag));
    }
    // The && chains stop at the first name that does not fit, when earlier ones may already be
    // written, so all three are wiped together.
    if (!ok) out->backing[0] = out->vocal[0] = out->vocal2[0] = '\0';
    return ok;
}

int32_t KaraokeFinalScore(float score) {
    // The negated comparison also sends NaN to 0, which score <= 0 would let through.
    if (!(score > 0.0f)) return 0;
    const float up = std::ceil(score);
    // The cap comes before the cast because converting a float outside the int32_t range is
    // undefined. A score of 845.2 becomes 846 here and 840 after the rounding below.
    const int32_t whole = up >= 100000.0f ? 100000 : static_cast<int32_t>(up);
    return whole / 10 * 10;
}

// The thresholds run from high to low, so the first one reached is the best tier: 840 misses 900
// and 850 and gets 2. A negative score reaches none and gets 4.
int32_t KaraokeScoreTierOf(int32_t score) {
    static constexpr int32_t kTiers[5] = {900, 850, 750, 650, 0};
    for (int32_t i = 0; i < 5; ++i)
        if (score >= kTiers[i]) return i;
    return 4;
}

uint32_t KaraokeSongWord(const uint8_t* block, int32_t song) {
    if (block == nullptr || !ValidSong(song)) return 0;
    // Word 0 is stepped over, so song 0 is read at byte 4 and song 10 at byte 44.
    return KsGet32(block + 4 * uint32_t(1 + song));
}

// A song word holds the times sung in bits 0-7, the last score in bits 8-19 and the best score in
// bits 20-31. 0x38434803 reads as 3 times, last 840, best 900. With a count of 0 the score bits
// are ignored.
const char* KaraokeSongRecordText(uint32_t word, char* out, size_t size) {
    if (out == nullptr || size == 0) return out;
    const uint32_t times = word & 0xFFu;
    if (times == 0)
        std::snprintf(out, size, "歌唱回数:0回 前回得点:なし 最高得点:なし");
    else
        std::snprintf(out, size, "歌唱回数:%d回 前回得点:%d 最高得点:%d", int(times), int(word >> 8 & 0xFFFu), int(word >> 20));
    return out;
}

KaraokeRankingRow KaraokeRankingAt(const uint8_t* block, int32_t row) {
    if (block == nullptr || row < 0 || row >= 10) return {0, -1, 0};
    // A ranking word is the context in byte 0, the song in byte 1 and a 16-bit score in bytes 2-3.
    // The context is passed on unchecked, while the score is limited to 1000.
    const uint8_t* r = block + 4 * (kRankingWord + uint32_t(row));
    uint16_t score;
    std::memcpy(&score, r + 2, 2);
    const int32_t song = r[1] < 11 ? r[1] : -1;
    return {r[0], song, score > 1000 ? 1000 : score};
}

uint32_t KaraokeFlashbackMask(const uint8_t* block) { return block != nullptr ? KsGet32(block + 4 * kFlashbackWord) : 0; }

void SetKaraokeFlashbackBit(uint8_t* block, int32_t performance) {
    if (block == nullptr || performance < 0 || performance >= kKaraokeNoPerformance) return;
    // Bits count down from the top: performance 0 is bit 31 and performance 22 is bit 9. The OR
    // keeps the bits set earlier.
    const uint32_t mask = KaraokeFlashbackMask(block) | (1u << (31 - performance));
    std::memcpy(block + 4 * kFlashbackWord, &mask, 4);
}

bool KaraokeAllSongsSung(const uint8_t* block) {
    if (block == nullptr) return false;
    // One untouched song word is enough to answer false; any nonzero word counts as sung.
    for (int32_t s = 0; s < 11; ++s)
        if (KaraokeSongWord(block, s) == 0) return false;
    return true;
}

KaraokeRecordKey KaraokeRecordKeyFor(int32_t context, int32_t song) {
    // Songs 1 and 7 are recorded under context 15 whichever partner is present. Context 10 needs
    // this, as its own lookup would give 23.
    if ((song == 1 || song == 7) && context < 15) return {KaraokePerformanceIndex(15, song), 15};
    // Row 20 is {13, 8}. Without this case context 12 would fall back to row 7, which belongs to
    // context 4.
    if (song == 8 && context == 12) return {20, 13};
    return {KaraokePerformanceIndex(context, song), context};
}

uint8_t* KaraokeRecordBlock() { return g_pSaveData != nullptr ? g_pSaveData->Section(21) : nullptr; }

static_assert(kRecordWords * 4 == 92);

const char* KaraokeArtworkTag(int32_t song) {
    if (song < 0 || song >= 11 || g_KaraokeArtworkTags[song] == nullptr) return "";
    return g_KaraokeArtworkTags[song];
}

const char* KaraokeSongTitle(int32_t song) {
    if (song < 0 || song >= 11 || KaraokeSongTitleTexts[song] == nullptr) return "";
    return KaraokeSongTitleTexts[song];
}

namespace {
// Entries 8-10 of the name table stand for the hostesses raised in the club-training game, in order.
constexpr int32_t kRaisedHostessFirstEntry = 8;
constexpr int32_t kRaisedHostessEntries = 3;
}  // namespace

const char* KaraokeNameEntry(int32_t index) {
    if (index < 0 || index >= kKaraokeNameEntries) return nullptr;
    // Entries 8 to 10 map to raised hostesses 0 to 2 and bypass the string table.
    if (index >= kRaisedHostessFirstEntry && index < kRaisedHostessFirstEntry + kRaisedHostessEntries)
        return GetCabaikuGirlName(static_cast<uint32_t>(index - kRaisedHostessFirstEntry));
    return KaraokePerformerTexts[index];
}

void KaraokeDisplayName(int32_t index, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    out[0] = '\0';
    // A name too long for out is cut short here, unlike in KsFormat, which empties it.
    if (const char* name = KaraokeNameEntry(index)) std::snprintf(out, size, "%s", name);
}

bool KaraokeDuetSpecial() { return CScenarioState::TestNamedFlag(3, 1) != 0; }

int32_t g_KaraokeSelectStorySlot = -1;
bool KaraokeSelectStoryFlag() {
    // The sign test comes first, so the default slot of -1 answers false without a flag lookup.
    return g_KaraokeSelectStorySlot >= 0 && CScenarioState::TestNamedFlag(g_KaraokeSelectStorySlot, 1) != 0;
}

// Gives back the row itself, which need not be the pair that led to the index: context 16 with
// song 8 maps to 7, and 7 maps back to context 4. Both pointers must be valid; they are left
// untouched on false.
bool KaraokePerformancePair(int32_t performance, int32_t* context, int32_t* song) {
    if (performance < 0 || performance >= kKaraokePerformanceCount) return false;
    *context = kPerformanceRows[performance][0];
    *song = kPerformanceRows[performance][1];
    return true;
}

const char* KaraokeResultLabel(int32_t index) {
    // The label table runs through the string tables of the style names (0-1), the pitch names (2-3) and
    // the score labels (4-10).
    const char* text = nullptr;
    // Each range is rebased to its own table, so index 3 is the second pitch name and index 10 the
    // seventh score label.
    if (index >= 0 && index < 2)
        text = KaraokeStyleTexts[index];
    else if (index >= 2 && index < 4)
        text = KaraokePitchTexts[index - 2];
    else if (index >= 4 && index < 11)
        text = KaraokeScoreLabelTexts[index - 4];
    return text != nullptr ? text : "";
}

int32_t KaraokeSystemOption(int32_t n) { return CSystemData::GetOption(g_pSystemData, n); }

}  // namespace mng_karaoke
