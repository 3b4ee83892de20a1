// The street-name table "data/stage/FLAG_DATA/street_name.dat": the names the district's streets are shown
// with, by street id.
//
// Layout (little-endian): u32 record count, u32 record size (8 to 256), then the records: an i32 street id
// followed by the name, NUL-terminated within the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/file/file_base.h"

constexpr uint32_t kStreetNameMinRecord = 8;
constexpr uint32_t kStreetNameMaxRecord = 256;

struct StreetNameRecord {
    int32_t id = 0;
    std::string name;
};

class CFileStreetName : public CFileBase {
public:
    CFileStreetName(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking)
        : CFileBase(path, heapCategory, loadMode, blocking) {}
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Checks and reads the whole table; false (and no records) when it is malformed.
    bool Parse(const uint8_t* data, size_t bytes);

    uint32_t RecordCount() const { return uint32_t(m_records.size()); }
    const StreetNameRecord* Record(uint32_t i) const { return i < m_records.size() ? &m_records[i] : nullptr; }
    // The name of a street id; null when the table has none.
    const char* FindName(int32_t id) const;

private:
    std::vector<StreetNameRecord> m_records;
};
