/*
 * Swaps the fixture's own texts, item table and save data into the globals on construction and
 * puts the previous ones back on destruction. Fixtures that overlap must therefore end in the
 * reverse order of their creation.
 */
#include "tests/support/item_table_texts.h"

namespace zelk_test {

ItemTableTexts::ItemTableTexts(uint32_t rows)
    : m_rows(rows),
      m_texts(size_t(rows) * CFileItem::kTextColumnsStandIn, nullptr),
      m_savedTable(g_pFileItem),
      m_savedSave(g_pSaveData),
      m_savedTexts(CFileItem::TextsStandIn),
      m_savedRows(CFileItem::TextRowsStandIn) {
    // The global keeps a raw pointer into m_texts, so the vector must not be resized afterwards.
    CFileItem::TextsStandIn = m_texts.data();
    CFileItem::TextRowsStandIn = rows;
    // An item table that never loads: GetText reads only the installed texts.
    m_table = std::make_unique<CFileItem>("", 2, 0);
    g_pFileItem = m_table.get();
    m_save = std::make_unique<CSaveData>();
    m_save->ResetGameData();
    g_pSaveData = m_save.get();
}

ItemTableTexts::~ItemTableTexts() {
    g_pFileItem = m_savedTable;
    g_pSaveData = m_savedSave;
    CFileItem::TextsStandIn = m_savedTexts;
    CFileItem::TextRowsStandIn = m_savedRows;
}

void ItemTableTexts::Set(uint32_t item, uint32_t column, const char* text) {
    if (item >= m_rows || column >= CFileItem::kTextColumnsStandIn) return;
    // Each string has its own allocation, so the c_str pointers handed out stay valid when m_kept
    // grows.
    m_kept.push_back(std::make_unique<std::string>(text != nullptr ? text : ""));
    m_texts[size_t(item) * CFileItem::kTextColumnsStandIn + column] = text != nullptr ? m_kept.back()->c_str() : nullptr;
}

void ItemTableTexts::Item(uint32_t item, const char* name, const char* slotKind, const char* weaponRecord) {
    Set(item, 1, name);
    Set(item, 25, slotKind);
    if (weaponRecord != nullptr) Set(item, 28, weaponRecord);
}

}  // namespace zelk_test
