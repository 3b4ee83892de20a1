/*
 * Serves the names and texts of a completion table whose cells may hold placeholders for the
 * raised hostesses. Each getter first lets the base class find the entry or its cell, then puts in
 * the current name: a name is matched as a whole cell, while the longer texts go through a search
 * and replace on a private copy. The copies collect in one list, which also lets a later call for
 * the same cell reuse its memory.
 */
#include "src/file/file_caba_profile.h"

#include <algorithm>
#include <cstring>

#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace caba_profile {

constexpr uint32_t kColName = 0;
constexpr uint32_t kColCondition = 11;
constexpr uint32_t kColText = 12;
constexpr uint32_t kColExtraText = 13;
constexpr uint32_t kPlaceholders = 3;

}  // namespace caba_profile
}  // namespace

CFileCabaProfile::CFileCabaProfile(const char* path, uint32_t category, uint32_t mode)
    : CFileComplete(path, category, mode, caba_profile::kColName, caba_profile::kColCondition, caba_profile::kColText) {}

const char* CFileCabaProfile::Substitute(const char* text) const {
    using namespace caba_profile;
    // Null passes straight through, so callers can hand in the result of a lookup unchecked.
    if (text == nullptr) return nullptr;
    for (uint32_t k = 0; k < kPlaceholders; ++k) {
        const char* placeholder = HostessStageNamePlaceholder(k);
        if (placeholder == nullptr || placeholder[0] == '\0' || std::strstr(text, placeholder) == nullptr) continue;
        // A hostess without a name makes the whole text null, so a raw placeholder is not shown.
        const char* name = GetCabaikuGirlName(k);
        if (name == nullptr) return nullptr;
        // The copy holds the text before and after every replacement, so that nothing is cut; it is made
        // for the longest name a hostess can be given, so that a later name still fits in it.
        const size_t placeholderLength = std::strlen(placeholder);
        const size_t nameLength = std::max<size_t>(std::strlen(name), cabaiku_block::kNameBytes);
        const size_t length = std::strlen(text);
        size_t occurrences = 0;
        for (const char* p = std::strstr(text, placeholder); p != nullptr; p = std::strstr(p + placeholderLength, placeholder))
            ++occurrences;
        const size_t grown = nameLength > placeholderLength ? occurrences * (nameLength - placeholderLength) : 0;
        // The room is never less than the unchanged text, because that is copied in first. With 20
        // characters, two placeholders of 6 and a name length of 16, it is 20 + 2 * 10 + 1 = 41.
        const size_t needed = length + grown + 1;
        SubstitutedText* slot = nullptr;
        for (auto it = m_texts.rbegin(); it != m_texts.rend() && slot == nullptr; ++it)
            if (it->source == text && it->capacity >= needed) slot = &*it;
        if (slot == nullptr) {
            // The list may move its elements as it grows, but the characters are allocated apart,
            // so pointers handed out earlier stay valid.
            m_texts.push_back(SubstitutedText{text, needed, std::make_unique<char[]>(needed)});
            slot = &m_texts.back();
        }
        // Starting again from the cell on every call brings the placeholder back, so a changed
        // name is picked up.
        std::memcpy(slot->text.get(), text, length + 1);
        ReplaceCabaikuGirlName(k, slot->text.get(), slot->capacity, placeholder);
        return slot->text.get();
    }
    return text;
}

const char* CFileCabaProfile::GetEntryName(uint32_t index) const {
    const char* name = CFileComplete::GetEntryName(index);
    if (name == nullptr) return nullptr;
    for (uint32_t k = 0; k < caba_profile::kPlaceholders; ++k) {
        const char* placeholder = HostessStageNamePlaceholder(k);
        if (placeholder != nullptr && std::strcmp(name, placeholder) == 0) return GetCabaikuGirlName(k);
    }
    return name;
}

const char* CFileCabaProfile::GetEntryText(uint32_t index) const {
    return Substitute(CFileComplete::GetEntryText(index));
}

const char* CFileCabaProfile::GetEntryColumn13Text(uint32_t index) const {
    const CompleteEntry* e = GetEntry(index);
    if (e == nullptr) return nullptr;
    return Substitute(BinaryTableGetCell(table, caba_profile::kColExtraText, e->first_row));
}

const char* CFileCabaProfile::GetEntryColumnText(uint32_t index, uint32_t column) const {
    if (column < kCabaProfileFirstColumn || column > kCabaProfileLastColumn) return nullptr;
    const CompleteEntry* e = GetEntry(index);
    // A missing entry is answered like an empty cell, and placeholders are left as they are.
    const char* cell = e != nullptr ? BinaryTableGetCell(table, column, e->first_row) : nullptr;
    if (cell != nullptr) return cell;
    return column == kCabaProfileLastColumn ? nullptr : "";
}
