/*
 * Loads the opponent tables, reads single cells out of them and deals the profiles to CPU seats.
 * CreateProfiles starts the loaders, and a finished load runs OnLoaded, which prepares the table
 * the cell getters read. ChooseHalf fills order with six profile indices; NextOpponent and
 * TakeOpponent then walk it through the shared cursor next and mark what they give out in inUse.
 * Call ChooseHalf before either of them: until then the entries of order are all 0 and name the
 * same profile.
 */
#include "src/minigame/12Poker/poker_roster.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/number_parse.h"
#include "engine/base/text_encoding.h"
#include "src/minigame/12Poker/poker_random.h"
#include "src/msg/caption_lookup.h"

namespace mng_poker {

// The names go with the profile files; the last one selects the shared row 2.
const char* const kPokerOpponentNames[13] = {
    "岩城 五郎", "白河 玲子", "黒田 銀次", "早乙女 蘭", "大門 剛",   "葉山 紗季", "鬼塚 源三",
    "月島 麗華", "九条 隼人", "獅子堂 猛", "氷室 京香", "神楽坂 透", "ディーラー",
};

CPKComputerFile::CPKComputerFile(const char* path, uint32_t heapCategory, uint32_t loadMode)
    : CFileCSV(path, heapCategory, loadMode) {}

void CPKComputerFile::OnLoaded(uint32_t, int32_t, uint32_t) {
    // The base has stored result and size: a delivered table is prepared in place, anything else leaves it null.
    table = PrepareTable();
}

// The getters all read through this null test, so a profile that is still loading or has failed
// yields 0, 0.0 or an empty string.
const char* CPKComputerFile::Cell(uint32_t column, uint32_t row) const {
    return table != nullptr ? BinaryTableGetCell(table, column, row) : nullptr;
}

uint32_t CPKComputerFile::GetIntCell(uint32_t column, uint32_t row) const {
    const char* s = Cell(column, row);
    return s != nullptr ? vqd::str_to_uint(s) : 0;
}

float CPKComputerFile::GetFloatCell(uint32_t column, uint32_t row) const {
    const char* s = Cell(column, row);
    return s != nullptr ? vqd::str_to_float(s) : 0.0f;
}

int32_t CPKComputerFile::GetNameRow() const {
    const char* name = Cell(0, 0);
    if (name == nullptr) return 0;
    // A name that does not fit the buffer whole is no name of the list: a cut one could match a shorter name.
    const int needed = vqd::sjis_to_utf8(nullptr, 0, name);
    // The extra byte is the terminator: 63 bytes of text just fit the 64-byte buffer, 64 are
    // refused.
    if (needed < 0 || needed + 1 > kProfileNameBytes) return 0;
    char utf8[kProfileNameBytes] = {};
    vqd::sjis_to_utf8(utf8, kProfileNameBytes, name);
    for (int32_t i = 0; i < 13; ++i) {
        if (std::strcmp(utf8, kPokerOpponentNames[i]) != 0) continue;
        // Entry 0 gives row 3 and entry 11 gives row 14; entry 12 gives row 2.
        return i < 12 ? 3 + i : 2;
    }
    return 0;
}

const char* CPKComputerFile::Localised(uint32_t column, uint32_t row) const {
    const char* s = Cell(column, row);
    if (s == nullptr) return "";
    const char* text = FindStrTbl4Text(GetNameRow(), s, 0);
    return text != nullptr ? text : "";
}

}  // namespace mng_poker

int32_t PokerOpponentRoster::CreateProfiles() {
    // Filling only the null entries lets a second call keep profiles already made. A failed
    // allocation leaves its entry null, which the other methods skip.
    for (int32_t i = 0; i < mng_poker::kPokerProfiles; ++i) {
        if (profiles[i] != nullptr) continue;
        char path[64];
        std::snprintf(path, sizeof path, "data/minigame/poker/computer_%d.bin", int(i + 1));
        profiles[i] = new (std::nothrow)
            mng_poker::PokerProfile(path, mng_poker::kProfileHeapCategory, mng_poker::kProfileLoadMode);
    }
    return 1;
}

int32_t PokerOpponentRoster::AllLoaded() const {
    for (const mng_poker::PokerProfile* p : profiles)
        if (p != nullptr && !p->IsLoaded()) return 0;
    return 1;
}

void PokerOpponentRoster::ChooseHalf(int32_t halfFlag) {
    half = halfFlag;
    const int32_t first = halfFlag != 0 ? mng_poker::kPokerHalfProfiles : 0;
    for (int32_t i = 0; i < mng_poker::kPokerHalfProfiles; ++i) order[i] = first + i;
    CMtRandom& random = mng_poker::PokerRandom();
    // Only real exchanges count towards the hundred, so a draw with i equal to j is simply
    // repeated. Each try takes four numbers from the shared generator, and the unsigned product
    // wraps at 32 bits before the remainder is taken.
    for (int32_t swaps = 0; swaps < 100;) {
        const uint32_t r1 = random.Next(), r2 = random.Next(), r3 = random.Next(), r4 = random.Next();
        const int32_t i = int32_t((r1 * r2) % 6u);
        const int32_t j = int32_t((r3 * r4) % 6u);
        if (i == j) continue;
        const int32_t kept = order[i];
        order[i] = order[j];
        order[j] = kept;
        ++swaps;
    }
}

mng_poker::PokerProfile* PokerOpponentRoster::NextOpponent() {
    // One pass over the half: with all six seated there is none to give.
    for (int32_t tries = 0; tries < mng_poker::kPokerHalfProfiles; ++tries) {
        const int32_t at = next;
        // The cursor moves on before the profile is tested, so a skipped one is not the first
        // tried next time.
        next = next + 1 >= mng_poker::kPokerHalfProfiles ? 0 : next + 1;
        const int32_t index = order[at];
        mng_poker::PokerProfile* p = index >= 0 && index < mng_poker::kPokerProfiles ? profiles[index] : nullptr;
        if (p == nullptr || p->inUse != 0) continue;
        p->inUse = 1;
        return p;
    }
    return nullptr;
}

mng_poker::PokerProfile* PokerOpponentRoster::TakeOpponent(int32_t p) {
    if (p < 0 || p >= mng_poker::kPokerHalfProfiles) return nullptr;
    // NextOpponent goes on behind the position taken: p = 2 sets next to 3, p = 5 wraps to 0.
    next = p == mng_poker::kPokerHalfProfiles - 1 ? 0 : p + 1;
    const int32_t index = order[p];
    mng_poker::PokerProfile* profile = index >= 0 && index < mng_poker::kPokerProfiles ? profiles[index] : nullptr;
    if (profile != nullptr) profile->inUse = 1;
    return profile;
}

void PokerOpponentRoster::Release() {
    for (mng_poker::PokerProfile*& p : profiles) {
        delete p;
        p = nullptr;
    }
}
