#include "src/app_info.h"

#include "src/msg/language_index.h"

namespace {
iapp_info* s_app_info = nullptr;

constexpr int kLanguageCodeOfIndex[4] = {0, 10, 9, 1};
}  // namespace

void SetAppInfo(iapp_info* info) {
    s_app_info = info;
    if (info != nullptr) info->initialise();
}

void ReleaseAppInfo() {
    if (s_app_info != nullptr) s_app_info->release();
    s_app_info = nullptr;
}

bool IsAppInfoMissing() { return s_app_info == nullptr; }
const char* GetServiceIdentifier() { return s_app_info->service_identifier(); }
int GetLanguageCode() { return s_app_info->language_code(); }
int GetLanguageId() { return s_app_info->language_id(); }
int GetLanguageIdOf(int code) { return s_app_info->language_id_of(code); }
const char* GetTitleIdentifier() { return s_app_info->title_identifier(); }
uint32_t GetAppInfoValue() { return s_app_info->value(); }
int GetAppInfoZero() { return s_app_info->zero(); }

void SelectLanguage(int index) {
    if (static_cast<unsigned>(index) >= 4) return;
    s_app_info->select_language(kLanguageCodeOfIndex[index]);
}

bool IsEditionKind1() { return s_app_info->is_edition_kind1(); }
bool IsEditionKind2() { return s_app_info->is_edition_kind2(); }
bool IsEditionKind3() { return s_app_info->is_edition_kind3(); }
bool IsAppInfoFlagSet() { return s_app_info->flag_set(); }
bool IsConfirmButtonSwapped() { return s_app_info->buttons_swapped(); }
bool IsLanguageOther() { return GetLanguageIndex() == 3; }
