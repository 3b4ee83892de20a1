// The massage game's manager (action 177) and the course records its pack hands it.
// Minimal for now: the manager keeps the records and runs no game.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/action/action_base.h"

constexpr int32_t kActionIdMssgMan = 177;
constexpr uint32_t kMssgRecordCount = 12;
constexpr uint32_t kMssgRecordBytes = 16;
constexpr uint32_t kMssgDataOffset = 16;
// The bytes an "msd" member must hold for its records.
constexpr uint32_t kMssgMemberBytes = kMssgDataOffset + kMssgRecordCount * kMssgRecordBytes;

class CActionMssgMan final : public CActionBase {
public:
    using CActionBase::CActionBase;
    uint32_t m_records[kMssgRecordCount * kMssgRecordBytes / 4] = {};
    int32_t m_takes = 0;
};

// Copies the 12 records of 16 bytes from byte 16 of an "msd" buffer (at least kMssgMemberBytes long) and
// swaps their words to host order; a null buffer is ignored.
inline void MssgTakeMsd(CActionMssgMan* manager, const void* buffer) {
    if (manager == nullptr || buffer == nullptr) return;
    std::memcpy(manager->m_records, static_cast<const uint8_t*>(buffer) + kMssgDataOffset, sizeof manager->m_records);
    for (uint32_t& w : manager->m_records) w = __builtin_bswap32(w);
    ++manager->m_takes;
}

// The massage game (action 178). Minimal for now (cabaret minigames): it keeps the identifiers that timeline
// elements hand it with their three table indices (at most 128, each taken once) and acts on none yet.
constexpr int32_t kActionIdMssgGame = 178;
constexpr int32_t kMssgGameEntries = 128;

class CActionMssgGame final : public CActionBase {
public:
    using CActionBase::CActionBase;
    struct Entry {
        uint8_t id[16];
        int32_t indices[3];
    };
    // 1 when the identifier is new and was kept.
    int32_t AddEntry(const uint8_t* id16, int32_t a, int32_t b, int32_t c) {
        for (int32_t i = 0; i < m_count; ++i)
            if (std::memcmp(m_entries[i].id, id16, 16) == 0) return 0;
        if (m_count >= kMssgGameEntries) return 0;
        Entry& e = m_entries[m_count++];
        std::memcpy(e.id, id16, 16);
        e.indices[0] = a;
        e.indices[1] = b;
        e.indices[2] = c;
        return 1;
    }
    Entry m_entries[kMssgGameEntries] = {};
    int32_t m_count = 0;
};
