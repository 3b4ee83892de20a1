// CProfile: the developer profile, a base document "data/profile.ini" and a user document
// "data/profileuser.ini" whose values override it. Nothing on the game's path creates one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {
struct ini_document;
}

constexpr const char* kProfileBasePath = "data/profile.ini";
constexpr const char* kProfileUserPath = "data/profileuser.ini";
constexpr const char* kProfileSystemSection = "SystemSection";
constexpr const char* kProfileMemorySection = "MemorySection";
constexpr const char* kProfileStringDefault = "failed";

// The heap's debug-catch values read from "MemorySection" (hexadecimal texts).
struct ProfileCatchSettings {
    uint64_t address = 0;
    uint64_t addressEnd = 0;
    uint64_t size = 0;
    uint64_t userAddress = 0;
    uint64_t userSize = 0;
};

class CProfile {
public:
    // Opens both documents, creating a missing one with "SystemSection"/"StartMission" = -1, and reads the
    // catch values and the error-report switch.
    explicit CProfile(const char* basePath = kProfileBasePath, const char* userPath = kProfileUserPath);
    ~CProfile();
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    bool IsOpen() const { return m_base != nullptr && m_user != nullptr; }

    // The user document's value, else (when it is 0, or "failed" for texts) the base document's.
    int32_t GetInt(const char* section, const char* key, int32_t defaultValue) const;
    float GetFloat(const char* section, const char* key, float defaultValue) const;
    size_t GetString(const char* section, const char* key, const char* defaultText, char* out, size_t outSize) const;
    // Setters write into the user document.
    void SetInt(const char* section, const char* key, int32_t value);
    void SetFloat(const char* section, const char* key, float value);
    void SetString(const char* section, const char* key, const char* text);

    const ProfileCatchSettings& CatchSettings() const { return m_catch; }
    int32_t NoErrorSend() const { return m_noErrorSend; }

private:
    vqd::ini_document* m_base = nullptr;
    vqd::ini_document* m_user = nullptr;
    ProfileCatchSettings m_catch;
    int32_t m_noErrorSend = 0;
};
