// capp_info_impl: the program's application-information object (edition kind, title code, language and
// the confirm/cancel button swap) behind the iapp_info facade, and the two button-role numbers it sets.
#pragma once

#include <cstdint>

#include "port/button_assignment.h"
#include "src/app_info.h"

// ConfirmButtonIndex and CancelButtonIndex: port/button_assignment.h.

constexpr int kEditionRowCount = 12;
constexpr int kEditionSignatureSize = 128;

// The 16-byte service record of an edition row: a 9-character service id and a 32-bit value.
struct AppServiceRecord {
    char serviceId[12];
    uint32_t value;
};
static_assert(sizeof(AppServiceRecord) == 16);

// One row of the edition table.
struct AppEditionRow {
    int32_t editionKind;
    int32_t languageType;
    const char* titleCode;
    const char* titleSuffix;
    uint8_t signature[kEditionSignatureSize];
    AppServiceRecord service;
};

extern const AppEditionRow kAppEditionTable[kEditionRowCount];

class capp_info_impl : public iapp_info {
public:
    // ---- the facade's operations
    void initialise() override { Initialize(0, 0, 0, 0); }
    void release() override { ClearTitleCode(); }
    const char* service_identifier() override;
    int zero() override { return GetReserved(); }
    uint32_t value() override { return GetUserValue(); }
    const char* title_identifier() override { return GetTitleCode(); }
    int language_code() override { return GetLanguageType(); }
    void select_language(int code) override { SetLanguageType(code); }
    bool buttons_swapped() override { return IsConfirmButtonSwapped(); }
    bool is_edition_kind3() override { return IsEditionKind3(); }
    bool is_edition_kind2() override { return IsEditionKind2(); }
    bool is_edition_kind1() override { return IsEditionKind1(); }
    bool flag_set() override { return GetFalse(); }
    int language_id() override { return GetCurrentLanguageGroup(); }
    int language_id_of(int code) override { return GetLanguageGroup(code); }

    // ---- the object's own operations
    // Picks the edition row, copies its title code, sets the language and the button roles. The
    // arguments are not used.
    void Initialize(int32_t, int32_t, int32_t, uint32_t editionWord);
    void ClearTitleCode() { m_titleCode[0] = '\0'; }
    const AppServiceRecord* GetServiceRecord() const;
    int32_t GetReserved() const { return 0; }
    const char* GetTitleCodeWithSuffix() const { return m_titleCodeWithSuffix; }
    const uint8_t* GetSignature() const;
    uint32_t GetUserValue() const { return m_userValue; }
    const char* GetTitleCode() const { return m_titleCode; }
    int32_t GetLanguageType() const { return m_languageType; }
    void SetLanguageType(int32_t type);
    uint32_t GetLanguageBit() const;
    void UpdateLanguageCode(int32_t type);
    const char* GetLanguageCodeText() const { return m_languageCode; }
    bool IsConfirmButtonSwapped() const { return true; }
    bool IsEditionKind3() const { return GetEditionKind() == 3; }
    bool IsEditionKind2() const { return GetEditionKind() == 2; }
    bool IsEditionKind1() const { return GetEditionKind() == 1; }
    bool GetFalse() const { return false; }
    int32_t GetEditionKind() const { return 1; }
    void Update() {}
    int32_t GetCurrentLanguageGroup() const { return GetLanguageGroup(m_languageType); }
    int32_t GetLanguageGroup(int32_t type) const;
    // The current row: this edition with the language type, else the fallback type, else type 0.
    const AppEditionRow* FindEditionRow() const;

private:
    int32_t m_languageType = 0;
    int32_t m_fallbackLanguageType = 0;
    char m_languageCode[32] = {};
    uint32_t m_userValue = 0;
    char m_titleCodeWithSuffix[16] = {};
    char m_titleCode[16] = {};
};

// The one object, published by application start-up (SetAppInfo).
extern capp_info_impl g_AppInfoImpl;
