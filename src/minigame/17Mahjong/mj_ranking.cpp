/*
 * Keeps one opponent ladder per protagonist, loads it from the save section and writes it back.
 * Construction picks the protagonist and loads, replacing a ladder that fails its checks with a
 * default one; destruction saves. Results go through UpdateEntry, which changes places but not
 * array order, so SortAndSave must follow to make array index and place agree again. That matters
 * because the saved form holds no place: the position in the array stands for it.
 */
#include "src/minigame/17Mahjong/mj_ranking.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "src/item_inventory.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"

namespace {
constexpr int32_t kRankSection = 32;
// Offsets in the mahjong part of the game data, four protagonists each.
constexpr uint32_t kBestStreakAt = 20, kStreakAt = 36, kBestPlaceAt = 52, kLadderAt = 68, kLadderBytes = 60;
constexpr int32_t kOpponentEntries = 52;
// Zero-based places, paired by index with the items below: reaching place 4 gives item 15.
constexpr int32_t kAwardPlaces[7] = {0, 2, 4, 9, 14, 19, 24};
constexpr uint16_t kAwardItems[7] = {511, 83, 15, 91, 914, 16, 75};

uint8_t* RankSection() { return g_pSaveData != nullptr ? g_pSaveData->Section(kRankSection) : nullptr; }
// Copied bytewise, so the offset needs no alignment.
int32_t ReadWord(const uint8_t* at) {
    int32_t v;
    std::memcpy(&v, at, sizeof(v));
    return v;
}
void WriteWord(uint8_t* at, int32_t v) { std::memcpy(at, &v, sizeof(v)); }
}  // namespace

namespace mng_mahjong {

CMjRanking::CMjRanking() {
    // The mask keeps the index within the four saved slots. Both fields must be set before Load,
    // which uses them for offsets and to find the protagonist.
    protagonistIndex = GetCurrentProtagonist() & 3;
    protagonistCharacter = 29 + protagonistIndex;
    Load();
}

CMjRanking::~CMjRanking() { Save(); }

void CMjRanking::GiveItem(uint16_t item) { ChangeItemCount(item, 1, 1, 1, 40960); }

void CMjRanking::Load() {
    const uint8_t* s = RankSection();
    const int32_t p = protagonistIndex;
    bool seen[kOpponentEntries] = {};
    bool valid = s != nullptr;
    int32_t protagonistAt = -1;
    for (int32_t i = 0; i < kPlaces; ++i) {
        // Two bytes per place, character then trend: protagonist 1 at place 2 reads bytes 132 and
        // 133. Without save data, -1 forces the rebuild below.
        const int32_t c = s != nullptr ? s[kLadderAt + kLadderBytes * p + 2 * i] : -1;
        const int32_t trend = s != nullptr ? s[kLadderAt + kLadderBytes * p + 2 * i + 1] : 0;
        entries[i] = Entry{c, uint8_t(i), uint8_t(trend <= 3 ? trend : 0)};
        // The range test comes first because c indexes seen; a repeated character also rejects the
        // ladder.
        if (c < 0 || c >= kOpponentEntries || seen[c]) valid = false;
        else seen[c] = true;
        if (c == protagonistCharacter) protagonistAt = i;
    }
    if (s != nullptr) {
        bestStreak = ReadWord(s + kBestStreakAt + 4 * p);
        streak = ReadWord(s + kStreakAt + 4 * p);
        bestPlace = ReadWord(s + kBestPlaceAt + 4 * p);
    }
    // A saved value past its range would run the award loop for ever or index past the ladder.
    streak = std::clamp(streak, 0, kMaxStreak);
    bestStreak = std::clamp(bestStreak, 0, kMaxStreak);
    bestPlace = std::clamp(bestPlace, 0, kPlaces);
    if (valid && protagonistAt >= 0) return;
    if (protagonistAt < 0) protagonistAt = kPlaces - 1;
    if (s != nullptr) std::fprintf(stderr, "mahjong: saved ranking ladder %d rejected and rebuilt\n", p);
    // The numbers belong to the ladder they were saved with: a new ladder starts with none reached.
    bestStreak = streak = 0;
    // One past the last place means none reached, so the first award pass can start from the
    // bottom.
    bestPlace = kPlaces;
    // Opponents in table order, the protagonist kept on the place it held (the last when it was missing).
    int32_t next = 0;
    for (int32_t i = 0; i < kPlaces; ++i) {
        int32_t c = protagonistCharacter;
        if (i != protagonistAt) {
            if (next == protagonistCharacter) ++next;
            c = next++;
        }
        entries[i] = Entry{c, uint8_t(i), 0};
    }
}

void CMjRanking::Save() const {
    uint8_t* s = RankSection();
    if (s == nullptr) return;
    const int32_t p = protagonistIndex;
    WriteWord(s + kBestStreakAt + 4 * p, bestStreak);
    WriteWord(s + kStreakAt + 4 * p, streak);
    WriteWord(s + kBestPlaceAt + 4 * p, bestPlace);
    for (int32_t i = 0; i < kPlaces; ++i) {
        s[kLadderAt + kLadderBytes * p + 2 * i] = uint8_t(entries[i].character);
        s[kLadderAt + kLadderBytes * p + 2 * i + 1] = entries[i].trend;
    }
}

int32_t CMjRanking::PlaceOf(int32_t character) const {
    for (const Entry& e : entries)
        if (e.character == character) return e.place;
    return kAbsent;
}

int32_t CMjRanking::WindowStart(int32_t k) const { return std::max(0, std::min(26, ProtagonistPlace() + k - 2)); }

// Searches by place instead of indexing, as the two differ between UpdateEntry and the next sort.
int32_t CMjRanking::CharacterAt(int32_t ladderPlace) const {
    for (const Entry& e : entries)
        if (e.place == ladderPlace) return e.character;
    return -1;
}

void CMjRanking::UpdateEntry(int32_t character, int32_t newPlace) {
    newPlace = std::clamp(newPlace, 0, kPlaces - 1);
    for (Entry& e : entries) {
        if (e.character != character) continue;
        if (character == protagonistCharacter) {
            // Compares with the old place, so this must run before e.place is overwritten.
            // Arriving at place 0 gives streak 0; only staying there adds one.
            streak = e.place == 0 && newPlace == 0 ? std::min(streak + 1, kMaxStreak) : 0;
            bestStreak = std::max(bestStreak, streak);
            AwardBestPlace(newPlace);
        }
        // 1 is a rise, 2 unchanged, 3 a drop; a smaller place number is better.
        e.trend = newPlace == e.place ? 2 : e.place < newPlace ? 3 : 1;
        e.place = uint8_t(newPlace);
        return;
    }
}

// Walks only the places better than the previous best, so no reward repeats. From best 10 to place
// 3 it visits 9 down to 3, giving items 91 and 15.
void CMjRanking::AwardBestPlace(int32_t place) {
    bestPlace = std::clamp(bestPlace, 0, kPlaces);
    for (int32_t i = bestPlace - 1; i >= place; --i)
        for (int32_t k = 0; k < 7; ++k)
            if (kAwardPlaces[k] == i) GiveItem(kAwardItems[k]);
    bestPlace = std::min(bestPlace, place);
}

void CMjRanking::ClearTrends() {
    for (Entry& e : entries) e.trend = 0;
}

void CMjRanking::SortAndSave() {
    // Updates can leave two entries on one place; the stable sort keeps their array order and the
    // renumbering separates them, so 0, 1, 1, 3 becomes 0, 1, 2, 3.
    std::stable_sort(entries, entries + kPlaces, [](const Entry& a, const Entry& b) { return a.place < b.place; });
    for (int32_t i = 0; i < kPlaces; ++i) entries[i].place = uint8_t(i);
    Save();
}

void CMjRanking::Reshuffle() {
    const int32_t oldPlace = ProtagonistPlace();
    int32_t pool[kPlaces];
    for (int32_t i = 0; i < kPlaces; ++i) pool[i] = entries[i].character;
    int32_t left = kPlaces;
    for (int32_t i = 0; i < kPlaces; ++i, --left) {
        const int32_t k = ((Random15() >> 1) & 0x3FFF) % left;
        entries[i] = Entry{pool[k], uint8_t(i), 0};
        // Fills the hole with the last unused character, so each is drawn once: with left 5 and k
        // 1, slot 4 moves to slot 1.
        pool[k] = pool[left - 1];
    }
    const int32_t now = ProtagonistPlace();
    // Puts the protagonist back on its old place. Only characters are swapped, so places still
    // match the array order that Save relies on.
    if (now != oldPlace && oldPlace < kPlaces) std::swap(entries[now].character, entries[oldPlace].character);
    Save();
}

}  // namespace mng_mahjong
