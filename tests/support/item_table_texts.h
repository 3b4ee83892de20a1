// An item table for tests: the texts of the items' columns, installed as the live item table for the
// fixture's lifetime, with live save data in its new-game state beside it. Header-only: only the test
// programs that use it link the item table and the save data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/file/file_item.h"
#include "src/save_data/save_data.h"

namespace zelk_test {

class ItemTableTexts {
public:
    explicit ItemTableTexts(uint32_t rows = 1200);
    ~ItemTableTexts();
    ItemTableTexts(const ItemTableTexts&) = delete;
    ItemTableTexts& operator=(const ItemTableTexts&) = delete;

    // Sets one text (kept by the fixture).
    void Set(uint32_t item, uint32_t column, const char* text);
    // An item with a display name, a slot kind ("手", "胴", "飾" or "") and, when given, its weapon-record name.
    void Item(uint32_t item, const char* name, const char* slotKind = "", const char* weaponRecord = nullptr);
    void Valuable(uint32_t item) { Set(item, 16, "1"); }
    CSaveData* Save() { return m_save.get(); }

private:
    uint32_t m_rows;
    std::vector<std::unique_ptr<std::string>> m_kept;
    std::vector<const char*> m_texts;
    std::unique_ptr<CFileItem> m_table;
    std::unique_ptr<CSaveData> m_save;
    CFileItem* m_savedTable;
    CSaveData* m_savedSave;
    const char* const* m_savedTexts;
    uint32_t m_savedRows;
};


inline ItemTableTexts::ItemTableTexts(uint32_t rows)
    : m_rows(rows),
      m_texts(size_t(rows) * CFileItem::kTextColumnsStandIn, nullptr),
      m_savedTable(g_pFileItem),
      m_savedSave(g_pSaveData),
      m_savedTexts(CFileItem::TextsStandIn),
      m_savedRows(CFileItem::TextRowsStandIn) {
    CFileItem::TextsStandIn = m_texts.data();
    CFileItem::TextRowsStandIn = rows;
    // An item table that never loads: GetText reads only the installed texts.
    m_table = std::make_unique<CFileItem>("", 2, 0);
    g_pFileItem = m_table.get();
    m_save = std::make_unique<CSaveData>();
    m_save->ResetGameData();
    g_pSaveData = m_save.get();
}

inline ItemTableTexts::~ItemTableTexts() {
    g_pFileItem = m_savedTable;
    g_pSaveData = m_savedSave;
    CFileItem::TextsStandIn = m_savedTexts;
    CFileItem::TextRowsStandIn = m_savedRows;
}

inline void ItemTableTexts::Set(uint32_t item, uint32_t column, const char* text) {
    if (item >= m_rows || column >= CFileItem::kTextColumnsStandIn) return;
    m_kept.push_back(std::make_unique<std::string>(text != nullptr ? text : ""));
    m_texts[size_t(item) * CFileItem::kTextColumnsStandIn + column] = text != nullptr ? m_kept.back()->c_str() : nullptr;
}

inline void ItemTableTexts::Item(uint32_t item, const char* name, const char* slotKind, const char* weaponRecord) {
    Set(item, 1, name);
    Set(item, 25, slotKind);
    if (weaponRecord != nullptr) Set(item, 28, weaponRecord);
}

}  // namespace zelk_test
