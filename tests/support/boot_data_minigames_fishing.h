// The fishing spot of the minigame tree: the game's two tables, its sea and quay streams, its HUD, and the
// two people at the spot who speak the game's talks (the angler, whose talks explain, greet, offer the menu,
// tell a failed cast and ask whether to go on; and the bait seller, whose talk opens the bait list).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "src/file/file_item.h"
#include "tests/support/ccc_data_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/stage_placement_writer.h"

namespace zelk_test {

// The speakers of the game's talks on the field's stage, and where they stand (metres).
constexpr uint32_t kFishingAngler = 0x017C0002;
constexpr uint32_t kFishingBaitSeller = 0x017C0000;
constexpr float kFishingAnglerAt[3] = {-33.0f, 0.0f, 27.0f};
constexpr float kFishingBaitSellerAt[3] = {-33.0f, 0.0f, 31.0f};
// The choice message ids of the angler's menu (fish, rules, quit) and of his go-on question (go on, quit).
constexpr uint16_t kFishingMenuChoice = 1, kFishingGoOnChoice = 2;

// The bait the angler hands over with his greeting: an item of the bait letter, whose best range on the
// distance meter and whose fish kinds (kind 0, the table's one fish) its texts give.
constexpr uint16_t kFishingBait = 620;
constexpr char kFishingBaitLetter = 'E';
constexpr int32_t kFishingBaitLow = 0, kFishingBaitHigh = 150;

// The item texts of the bait, installed as the item table's texts while it lives (the table's file keeps
// no texts of its own).
class FishingBaitTexts {
public:
    FishingBaitTexts();
    ~FishingBaitTexts();
    FishingBaitTexts(const FishingBaitTexts&) = delete;
    FishingBaitTexts& operator=(const FishingBaitTexts&) = delete;

private:
    std::vector<const char*> m_texts;
    const char* const* m_saved;
    uint32_t m_savedRows;
};

// Adds the spot's speakers to the stage's records and the game's files to `files`.
void fishing_minigame_files(std::vector<PlacementRecordSpec>& records, std::vector<std::pair<uint32_t, PlacedPasserbySpec>>& standing,
                            std::vector<std::pair<std::string, std::string>>& files);
// The layouts the game opens by name.
void fishing_layout_members(std::vector<ParMember>& members);

}  // namespace zelk_test

namespace zelk_test {

inline FishingBaitTexts::FishingBaitTexts()
    : m_texts(size_t(kFishingBait + 1) * CFileItem::kTextColumnsStandIn, nullptr),
      m_saved(CFileItem::TextsStandIn),
      m_savedRows(CFileItem::TextRowsStandIn) {
    static const char kLetter[2] = {kFishingBaitLetter, '\0'};
    const auto set = [&](uint32_t column, const char* text) { m_texts[size_t(kFishingBait) * CFileItem::kTextColumnsStandIn + column] = text; };
    set(0, "Lugworm");
    set(1, "Lugworm");
    set(17, kLetter);
    set(51, "0");
    set(52, "150");
    set(57, "0");
    CFileItem::TextsStandIn = m_texts.data();
    CFileItem::TextRowsStandIn = kFishingBait + 1;
}

inline FishingBaitTexts::~FishingBaitTexts() {
    CFileItem::TextsStandIn = m_saved;
    CFileItem::TextRowsStandIn = m_savedRows;
}

}  // namespace zelk_test
