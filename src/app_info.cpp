/*
 * Keeps one pointer to the application-information object and forwards queries to it; the
 * forwarding functions do not test the pointer, so SetAppInfo must have stored an object before
 * they are called.
 */
#include "src/app_info.h"

#include "src/msg/language_index.h"

namespace {
iapp_info* s_app_info = nullptr;

constexpr int kLanguageCodeOfIndex[4] = {0, 10, 9, 1};
}  // namespace

void SetAppInfo(iapp_info* info) {
    s_app_info = info;
    if (info != nullptr) info->Initialize(0, 0, 0, 0);
}

// Nothing is deleted here: the title code is cleared and the pointer dropped, so a second call
// does nothing.
void ReleaseAppInfo() {
    if (s_app_info != nullptr) s_app_info->ClearTitleCode();
    s_app_info = nullptr;
}

bool IsAppInfoMissing() { return s_app_info == nullptr; }
const char* GetServiceIdentifier() {
    const AppServiceRecord* record = s_app_info->GetServiceRecord();
    return record != nullptr ? record->serviceId : "";
}
int GetLanguageCode() { return s_app_info->GetLanguageType(); }
int GetLanguageId() { return s_app_info->GetCurrentLanguageGroup(); }
int GetLanguageIdOf(int code) { return s_app_info->GetLanguageGroup(code); }
const char* GetTitleIdentifier() { return s_app_info->GetTitleCode(); }
uint32_t GetAppInfoValue() { return s_app_info->GetUserValue(); }
int GetAppInfoZero() { return s_app_info->GetReserved(); }

void SelectLanguage(int index) {
    // The cast turns a negative index into a large one, so a single compare rejects both ends: -1
    // becomes 4294967295, while 2 passes and selects code 9.
    if (static_cast<unsigned>(index) >= 4) return;
    s_app_info->SetLanguageType(kLanguageCodeOfIndex[index]);
}

bool IsEditionKind1() { return s_app_info->IsEditionKind1(); }
bool IsEditionKind2() { return s_app_info->IsEditionKind2(); }
bool IsEditionKind3() { return s_app_info->IsEditionKind3(); }
bool IsAppInfoFlagSet() { return s_app_info->GetFalse(); }
bool IsConfirmButtonSwapped() { return s_app_info->IsConfirmButtonSwapped(); }
bool IsLanguageOther() { return GetLanguageIndex() == 3; }
