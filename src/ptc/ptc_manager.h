// The particle manager (action 35): particle sources made from "pib" data and the "pcd" sections, with the
// folder their textures are looked up in.
// Minimal for now: the manager keeps the data folder it was given and counts what it received.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/entity/entity_management_method.h"

constexpr int32_t kActionIdPtcMan = 35;

class CActionPtcMan final : public EntityManagementMethod {
public:
    using EntityManagementMethod::EntityManagementMethod;
    void SetDataDirectory(const char* directory) {
        const char* d = directory != nullptr ? directory : "";
        const size_t n = strnlen(d, sizeof m_dataDirectory - 1);
        std::memcpy(m_dataDirectory, d, n);
        m_dataDirectory[n] = '\0';
    }
    // Creates a source from a "pib" buffer in the first free slot, tagged with the owner kind.
    void AddSource(const void* buffer, uint8_t ownerKind) {
        if (buffer == nullptr) return;
        ++m_sourcesAdded;
        m_lastOwnerKind = ownerKind;
    }
    // Reads a "pcd" buffer's sections.
    void AddPcdData(const void* buffer) {
        if (buffer != nullptr) ++m_pcdAdded;
    }

    char m_dataDirectory[260] = {};
    int32_t m_sourcesAdded = 0;
    int32_t m_pcdAdded = 0;
    uint8_t m_lastOwnerKind = 0;
};
