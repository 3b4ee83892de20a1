/*
 * Turns the edition kind and the language type into a title code, a language code and per-edition
 * data by linear searches of two small tables. Initialize picks a row, copies its codes into the
 * object's buffers, takes over the row's language and then sets the two global button roles. Later
 * queries search again with the current language type, so a language change can lead them to
 * another row while the copied title code stays as it was.
 */
#include "src/app/app_information.h"

#include <cstdio>
#include <initializer_list>

capp_info_impl g_AppInfoImpl;

namespace {

struct LanguageRow {
    int32_t type;
    const char* isoCode;
    uint32_t bit;
    int32_t group;
};

constexpr LanguageRow kLanguages[] = {
    {0, "ja", 0x2000, 0},   {1, "en", 0x4, 1},      {2, "fr", 0x10, 2},     {3, "es", 0x8, 3},
    {4, "de", 0x2, 4},      {5, "it", 0x20, 5},     {9, "ko", 0x4000, 9},   {10, "zh", 0x10000, 10},
    {11, "zh", 0x8000, 10}, {18, "en", 0x40000, 1},
};
constexpr LanguageRow kOtherLanguage = {-1, "", 0x2000, 0};

// Always yields a row: an unlisted type gets kOtherLanguage, whose bit and group equal those of
// type 0. Types 10 and 11 share group 10, and types 1 and 18 share group 1.
const LanguageRow& Language(int32_t type) {
    for (const LanguageRow& row : kLanguages) {
        if (row.type == type) return row;
    }
    return kOtherLanguage;
}

const AppEditionRow* FindRow(int32_t edition, int32_t language) {
    for (const AppEditionRow& row : kAppEditionTable) {
        if (row.editionKind == edition && row.languageType == language) return &row;
    }
    return nullptr;
}

// "first_second", cut to the buffer (15 characters and a zero for the title code).
void CopyJoined(char* out, size_t size, const char* first, const char* second) {
    // The test n + 1 < size keeps the last byte for the zero, so size must be at least 1.
    // "ZLKE00110" and "00" become the 12 characters ZLKE00110_00.
    size_t n = 0;
    for (const char* part : {first, "_", second}) {
        for (; *part != '\0' && n + 1 < size; ++part) out[n++] = *part;
    }
    out[n] = '\0';
}

}  // namespace

// Rows of the other editions of the title; this program only copies a title code out of them.
const AppEditionRow kAppEditionTable[kEditionRowCount] = {
    {0, 0, "ZLKE00010", "00", {}, {"SVZLK0010", 0}},
    {1, 0, "ZLKE00110", "00", {}, {"SVZLK0110", 0}},
    {1, 10, "ZLKE00111", "00", {}, {"SVZLK0111", 0}},
    {1, 9, "ZLKE00112", "00", {}, {"SVZLK0112", 0}},
    {1, 1, "ZLKE00113", "00", {}, {"SVZLK0113", 0}},
    {1, 18, "ZLKE00114", "00", {}, {"SVZLK0114", 0}},
    {2, 0, "ZLKE00210", "00", {}, {"SVZLK0210", 0}},
    {2, 10, "ZLKE00211", "00", {}, {"SVZLK0211", 0}},
    {2, 9, "ZLKE00212", "00", {}, {"SVZLK0212", 0}},
    {3, 0, "ZLKE00310", "00", {}, {"SVZLK0310", 0}},
    {3, 10, "ZLKE00311", "00", {}, {"SVZLK0311", 0}},
    {3, 9, "ZLKE00312", "00", {}, {"SVZLK0312", 0}},
};

void capp_info_impl::Initialize(int32_t, int32_t, int32_t, uint32_t) {
    int32_t edition = GetEditionKind();
    // The row of language type 0 is preferred, whatever language was set before; for edition 1
    // that is ZLKE00110.
    const AppEditionRow* row = FindRow(edition, 0);
    if (row == nullptr) row = FindEditionRow();
    if (row != nullptr) {
        std::snprintf(m_titleCode, sizeof m_titleCode, "%s", row->titleCode);
        // Reads m_titleCode, so it must follow the copy into that buffer.
        CopyJoined(m_titleCodeWithSuffix, sizeof m_titleCodeWithSuffix, m_titleCode, row->titleSuffix);
        SetLanguageType(row->languageType);
    }
    if (IsConfirmButtonSwapped()) {
        ConfirmButtonIndex = 0;
        CancelButtonIndex = 1;
    } else {
        ConfirmButtonIndex = 1;
        CancelButtonIndex = 0;
    }
}

// Edition 1 with language type 2 has no row of its own, so the fallback type 0 selects ZLKE00110.
const AppEditionRow* capp_info_impl::FindEditionRow() const {
    int32_t edition = GetEditionKind();
    if (const AppEditionRow* row = FindRow(edition, m_languageType)) return row;
    // An edition with neither language has no row: null rather than searching for ever.
    if (const AppEditionRow* row = FindRow(edition, m_fallbackLanguageType)) return row;
    return FindRow(edition, 0);
}

// The result points into the constant table: it stays valid for the whole run and is not the
// caller's to free.
const AppServiceRecord* capp_info_impl::GetServiceRecord() const {
    const AppEditionRow* row = FindEditionRow();
    return row != nullptr ? &row->service : nullptr;
}

const uint8_t* capp_info_impl::GetSignature() const {
    const AppEditionRow* row = FindEditionRow();
    return row != nullptr ? row->signature : nullptr;
}

void capp_info_impl::SetLanguageType(int32_t type) {
    m_languageType = type;
    UpdateLanguageCode(type);
}

uint32_t capp_info_impl::GetLanguageBit() const { return Language(m_languageType).bit; }

void capp_info_impl::UpdateLanguageCode(int32_t type) {
    std::snprintf(m_languageCode, sizeof m_languageCode, "%s", Language(type).isoCode);
}

int32_t capp_info_impl::GetLanguageGroup(int32_t type) const { return Language(type).group; }
