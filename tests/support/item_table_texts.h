// An item table for tests: the texts of the items' columns, installed as the live item table for the
// fixture's lifetime, with live save data in its new-game state beside it.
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

}  // namespace zelk_test
