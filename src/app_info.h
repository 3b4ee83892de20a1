// Access to the application-information object (title, edition and language) through one process-wide
// pointer. The application shell owns the object; these functions forward to it.
#pragma once

#include <cstdint>

// The application-information interface, operations in slot order.
class iapp_info {
public:
    virtual void initialise() = 0;
    virtual void release() = 0;
    virtual const char* service_identifier() = 0;
    virtual int zero() = 0;
    virtual uint32_t value() = 0;
    virtual const char* title_identifier() = 0;
    virtual int language_code() = 0;
    virtual void select_language(int code) = 0;
    virtual bool buttons_swapped() = 0;
    virtual bool is_edition_kind3() = 0;
    virtual bool is_edition_kind2() = 0;
    virtual bool is_edition_kind1() = 0;
    virtual bool flag_set() = 0;
    virtual int language_id() = 0;
    virtual int language_id_of(int code) = 0;

protected:
    ~iapp_info() = default;
};

// Stores the pointer and initialises the object.
void SetAppInfo(iapp_info* info);
// Releases the object, then clears the pointer.
void ReleaseAppInfo();
bool IsAppInfoMissing();
const char* GetServiceIdentifier();
int GetLanguageCode();
int GetLanguageId();
int GetLanguageIdOf(int code);
const char* GetTitleIdentifier();
uint32_t GetAppInfoValue();
int GetAppInfoZero();
// Selects the language of index 0 to 3 (codes 0, 10, 9, 1); any other index does nothing.
void SelectLanguage(int index);
bool IsEditionKind1();
bool IsEditionKind2();
bool IsEditionKind3();
bool IsAppInfoFlagSet();
bool IsConfirmButtonSwapped();
bool IsLanguageOther();
