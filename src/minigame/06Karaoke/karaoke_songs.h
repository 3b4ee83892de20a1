// The visit's story contexts and the songs: who sings with whom, which songs the partner has a vocal for,
// the performance index of a (context, song), and the names of the chart, stream and artwork files of a song.
// Also the end-of-song record: the final score's rounding and the karaoke record block of the game data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mng_karaoke {

constexpr int32_t kKaraokeContextCount = 18;
constexpr int32_t kKaraokeSongCount = 11;
constexpr int32_t kKaraokeFreeContext = 15;
constexpr int32_t kKaraokeNoPerformance = 23;
constexpr int32_t kKaraokeKingAchievement = 27;
constexpr size_t kKaraokePathChars = 256;

struct KaraokeContext {
    int32_t storySlot;
    int32_t protagonist;   // 15, 16 or 17
    int32_t partnerKind;   // 0 none
    uint32_t partnerModel; // 0 none; context 12 with the story variant uses kKaraokeVariantModel
    int32_t firstSong;
    uint32_t partnerSheet; // 0 none
    int32_t singerTag;     // index into the singer tags
    uint32_t vocalSongs;   // bit b: the partner's own vocal stream of song b exists
};
extern const KaraokeContext kKaraokeContexts[kKaraokeContextCount];
constexpr uint32_t kKaraokeVariantModel = 0xA90002;

// The song tags that name chart and stream files.
extern const char* const kKaraokeSongTags[11];
// The artwork tags (data names of the content; they default to the song tags).
extern const char* g_KaraokeArtworkTags[11];
// Singer tags 0-2 "tamsel", "lumira" and the three protagonists' are fixed; 10 hostess tags are data names.
extern const char* g_KaraokeSingerTags[15];

// The player's singer model of a protagonist code.
uint32_t KaraokePlayerModel(int32_t protagonist);
// The context whose story slot flags are set (the free visit of the first protagonist when none is).
int32_t ChooseKaraokeContext();
// The performance index 0-22 of (context, song), 23 when the pair has no performance of its own.
int32_t KaraokePerformanceIndex(int32_t context, int32_t song);
// The cue sheet loaded for the song (0 none).
uint32_t KaraokeSongCueSheet(int32_t context, int32_t song);
// The partner of the context has its own vocal stream for the song.
bool KaraokePartnerVocal(int32_t context, int32_t song);

// Each formatter writes a terminated name into out and answers false (out empty) when the name does not fit
// or the context or song is outside its table.
bool KaraokeChartPath(char* out, size_t size, int32_t context, int32_t song, int32_t difficulty);
bool KaraokeArtworkPath(char* out, size_t size, int32_t song);
struct KaraokeStreamPaths {
    char backing[kKaraokePathChars];
    char vocal[kKaraokePathChars];
    char vocal2[kKaraokePathChars];  // empty: no second vocal
};
bool KaraokeSongStreams(KaraokeStreamPaths* out, int32_t context, int32_t song, bool storyVariant);

// The final score: the score rounded up to a whole number, then down to a multiple of 10.
int32_t KaraokeFinalScore(float score);
// The tier 0-4 of a final score (the first of 900, 850, 750, 650, 0 it reaches).
int32_t KaraokeScoreTierOf(int32_t score);

// The karaoke record block (23 words): word 1 + song the song word, words 12-21 the ranking, word 22 the
// flashback mask.
struct KaraokeRankingRow {
    int32_t context;  // as stored (rows of the fresh record name singers beyond the visit contexts)
    int32_t song;     // -1 when the stored song is not one of the eleven
    int32_t score;
};
uint32_t KaraokeSongWord(const uint8_t* block, int32_t song);
// The developer's line for a song word: times sung, last score and best score ("none" scores before the
// first time). Returns out.
const char* KaraokeSongRecordText(uint32_t word, char* out, size_t size);
KaraokeRankingRow KaraokeRankingAt(const uint8_t* block, int32_t row);
uint32_t KaraokeFlashbackMask(const uint8_t* block);
void SetKaraokeFlashbackBit(uint8_t* block, int32_t performance);
// Every song has been sung at least once.
bool KaraokeAllSongsSung(const uint8_t* block);

// The end of a song's record: (performance index, record context) of the song as sung in context.
struct KaraokeRecordKey {
    int32_t performance;
    int32_t context;
};
KaraokeRecordKey KaraokeRecordKeyFor(int32_t context, int32_t song);
// The live game data's karaoke block (null without save data).
uint8_t* KaraokeRecordBlock();

constexpr int32_t kKaraokePerformanceCount = 23;
// The artwork tag of a song ("" outside the eleven).
const char* KaraokeArtworkTag(int32_t song);
// The song's title from the string table ("" when it has none bound).
const char* KaraokeSongTitle(int32_t song);
// The game's name table (the string table's karaoke performer names, by context for entries 0-17); entries
// 8-10 are the names of the hostesses raised in the club-training game (raised hostesses 0, 1 and 2), as the
// player named them. Null outside the table.
constexpr int32_t kKaraokeNameEntries = 28;
const char* KaraokeNameEntry(int32_t index);
// Writes the display name of entry `index` of the name table (empty outside it or when none is bound).
void KaraokeDisplayName(int32_t index, char* out, size_t size);
// The story-variant flag of the visit (named story slot 3), read by the song list as its duet-special flag.
bool KaraokeDuetSpecial();
// The named story slot of the song list's own scenario entry (-1: the content names none).
extern int32_t g_KaraokeSelectStorySlot;
bool KaraokeSelectStoryFlag();
// The (context, song) of a performance index 0-22 (false outside).
bool KaraokePerformancePair(int32_t performance, int32_t* context, int32_t* song);

// The result sheet's labels (0 and 1 the style names, 4 the style label, 5-7 the grades, 8-10 the score,
// best-score and evaluation labels) from the karaoke string tables; "" outside the table.
const char* KaraokeResultLabel(int32_t index);
// System option byte n (0 without system data).
int32_t KaraokeSystemOption(int32_t n);

}  // namespace mng_karaoke
