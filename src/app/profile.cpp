/*
 * Reads settings from two ini documents, asking the user's first and falling back to the base,
 * while writes go to the user's alone. The constructor opens both and then caches the catch values
 * and the error switch, so later writes do not change those cached members. Either document may be
 * null, and each access checks for that.
 */
#include "src/app/profile.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/ini_document.h"
#include "src/util/absolute_path.h"

namespace {

constexpr size_t kHexTextSize = 64;

vqd::ini_document* OpenOrCreate(const char* given) {
    // A relative path names a file below the current folder.
    char absolute[kAbsolutePathBytes];
    const char* path = given;
    // If no absolute path can be made, the given path is used as it stands.
    if (given[0] != '/' && MakeAbsolutePath(absolute, sizeof absolute, "%s", given) != nullptr) path = absolute;
    // Opening is first tried without the create flag, so StartMission is written only when that
    // fails and an existing value is not overwritten.
    vqd::ini_document* doc = vqd::ini_document_create(path, 0, nullptr);
    if (doc != nullptr) return doc;
    doc = vqd::ini_document_create(path, vqd::kIniCreateIfMissing, nullptr);
    if (doc != nullptr) vqd::ini_set_int(doc, kProfileSystemSection, "StartMission", -1, true);
    return doc;
}

uint64_t ReadHex(vqd::ini_document* doc, const char* key) {
    if (doc == nullptr) return 0;
    char text[kHexTextSize] = {};
    vqd::ini_get_string(doc, kProfileMemorySection, key, "0", text, sizeof text);
    // Parsed as base 16, so "1F" gives 31; a missing key reads as "0", and text that is not
    // hexadecimal also gives 0.
    return std::strtoull(text, nullptr, 16);
}

}  // namespace

CProfile::CProfile(const char* basePath, const char* userPath) {
    m_base = OpenOrCreate(basePath);
    m_user = OpenOrCreate(userPath);
    m_catch.address = ReadHex(m_base, "CatchAddress");
    m_catch.addressEnd = ReadHex(m_base, "CatchAddressEnd");
    m_catch.size = ReadHex(m_base, "CatchSize");
    m_catch.userAddress = ReadHex(m_base, "CatchUserAddress");
    m_catch.userSize = ReadHex(m_base, "CatchUserSize");
    // Needs both documents open. Unlike the catch values, which come from the base alone, this one
    // can be overridden by the user document.
    m_noErrorSend = GetInt(kProfileSystemSection, "NoErrorSend", 0);
}

CProfile::~CProfile() {
    if (m_user != nullptr) vqd::ini_document_release(m_user);
    if (m_base != nullptr) vqd::ini_document_release(m_base);
}

// Zero in the user document counts as not set: base 5 with user 0 gives 5, with user 3 gives 3.
int32_t CProfile::GetInt(const char* section, const char* key, int32_t defaultValue) const {
    const int32_t user = m_user != nullptr ? vqd::ini_get_int(m_user, section, key, 0) : 0;
    if (user != 0) return user;
    return m_base != nullptr ? vqd::ini_get_int(m_base, section, key, defaultValue) : defaultValue;
}

float CProfile::GetFloat(const char* section, const char* key, float defaultValue) const {
    const float user = m_user != nullptr ? vqd::ini_get_float(m_user, section, key, 0.0f) : 0.0f;
    if (user != 0.0f) return user;
    return m_base != nullptr ? vqd::ini_get_float(m_base, section, key, defaultValue) : defaultValue;
}

size_t CProfile::GetString(const char* section, const char* key, const char* defaultText, char* out,
                           size_t outSize) const {
    if (out == nullptr || outSize == 0) return 0;
    if (m_user != nullptr) {
        // The caller's buffer doubles as scratch space: when the marker text comes back, the base
        // lookup or the default below overwrites it.
        const size_t n = vqd::ini_get_string(m_user, section, key, kProfileStringDefault, out, outSize);
        if (std::strcmp(out, kProfileStringDefault) != 0) return n;
    }
    if (m_base != nullptr) return vqd::ini_get_string(m_base, section, key, defaultText, out, outSize);
    const char* text = defaultText != nullptr ? defaultText : "";
    std::strncpy(out, text, outSize - 1);
    // strncpy adds no terminator when the text fills its limit. With outSize 4, "abcdef" becomes
    // "abc" and 3 is returned.
    out[outSize - 1] = '\0';
    return std::strlen(out);
}

// Without a user document the value is dropped silently, as in the other setters.
void CProfile::SetInt(const char* section, const char* key, int32_t value) {
    if (m_user != nullptr) vqd::ini_set_int(m_user, section, key, value, true);
}

void CProfile::SetFloat(const char* section, const char* key, float value) {
    if (m_user != nullptr) vqd::ini_set_float(m_user, section, key, value, true);
}

void CProfile::SetString(const char* section, const char* key, const char* text) {
    if (m_user != nullptr) vqd::ini_set_string(m_user, section, key, text, true);
}
