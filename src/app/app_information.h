// capp_info_impl: the program's application-information object (edition kind, title code, language and
// the confirm/cancel button swap) behind the iapp_info facade, and the two button-role numbers it sets.
#pragma once

#include <cstdint>

#include "port/button_assignment.h"
#include "src/app_info.h"

// ConfirmButtonIndex and CancelButtonIndex: port/button_assignment.h.

constexpr int kEditionRowCount = 12;
constexpr int kEditionSignatureSize = 128;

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
    // Picks the edition row, copies its title code, sets the language and the button roles. The
    // arguments are not used.
    void Initialize(int32_t, int32_t, int32_t, uint32_t editionWord) override;
    void ClearTitleCode() override { m_titleCode[0] = '\0'; }
    const AppServiceRecord* GetServiceRecord() const override;
    int32_t GetReserved() const override { return 0; }
    const char* GetTitleCodeWithSuffix() const override { return m_titleCodeWithSuffix; }
    const uint8_t* GetSignature() const override;
    uint32_t GetUserValue() const override { return m_userValue; }
    const char* GetTitleCode() const override { return m_titleCode; }
    int32_t GetLanguageType() const override { return m_languageType; }
    void SetLanguageType(int32_t type) override;
    uint32_t GetLanguageBit() const override;
    void UpdateLanguageCode(int32_t type) override;
    bool IsConfirmButtonSwapped() const override { return true; }
    bool IsEditionKind3() const override { return GetEditionKind() == 3; }
    bool IsEditionKind2() const override { return GetEditionKind() == 2; }
    bool IsEditionKind1() const override { return GetEditionKind() == 1; }
    bool GetFalse() const override { return false; }
    int32_t GetEditionKind() const override { return 1; }
    void Update() override {}
    int32_t GetCurrentLanguageGroup() const override { return GetLanguageGroup(m_languageType); }
    int32_t GetLanguageGroup(int32_t type) const override;

    // Not part of the interface.
    const char* GetLanguageCodeText() const { return m_languageCode; }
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
