// Access to the application-information object (title, edition and language) through one process-wide
// pointer. The application shell owns the object; these functions forward to it.
#pragma once

#include <cstdint>

// The 16-byte service record of an edition row: a 9-character service id and a 32-bit value.
struct AppServiceRecord {
    char serviceId[12];
    uint32_t value;
};
static_assert(sizeof(AppServiceRecord) == 16);

// The application-information interface, operations in slot order after the destructor. The object
// behind it may be deleted through the interface.
class iapp_info {
public:
    virtual ~iapp_info() = default;
    // The three leading arguments and the edition word are not used by the program's object.
    virtual void Initialize(int32_t, int32_t, int32_t, uint32_t editionWord) = 0;
    virtual void ClearTitleCode() = 0;
    // The service record of the current edition row, or null when there is none.
    virtual const AppServiceRecord* GetServiceRecord() const = 0;
    virtual int32_t GetReserved() const = 0;
    virtual const char* GetTitleCodeWithSuffix() const = 0;
    virtual const uint8_t* GetSignature() const = 0;
    virtual uint32_t GetUserValue() const = 0;
    virtual const char* GetTitleCode() const = 0;
    virtual int32_t GetLanguageType() const = 0;
    virtual void SetLanguageType(int32_t type) = 0;
    virtual uint32_t GetLanguageBit() const = 0;
    virtual void UpdateLanguageCode(int32_t type) = 0;
    virtual bool IsConfirmButtonSwapped() const = 0;
    virtual bool IsEditionKind3() const = 0;
    virtual bool IsEditionKind2() const = 0;
    virtual bool IsEditionKind1() const = 0;
    virtual bool GetFalse() const = 0;
    virtual int32_t GetEditionKind() const = 0;
    virtual void Update() = 0;
    virtual int32_t GetCurrentLanguageGroup() const = 0;
    virtual int32_t GetLanguageGroup(int32_t type) const = 0;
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
