// TrackDataTable: the track-data object of the ribbon-track effects, parsed from the "track_data" file the
// effect-file table holds. Minimal for now (character effects): the table keeps the size of the bytes it
// was parsed from; its three tables are built with the track effects.
#pragma once

#include <cstddef>
#include <cstdint>

class TrackDataTable {
public:
    // Frees what it held, then builds its tables from the bytes.
    void Parse(const void* bytes, size_t size) {
        Clear();
        m_parsedBytes = bytes != nullptr ? size : 0;
        ++m_parses;
    }
    void Clear() { m_parsedBytes = 0; }
    size_t m_parsedBytes = 0;
    int32_t m_parses = 0;
};
