/*
 * Turns a loaded street-name table into id and name records and looks names up by id. The load
 * callback drops the old records and passes the buffer to Parse, which fills a local list and
 * moves it into the member only once the last record has passed, so a refused table leaves no
 * names.
 */
#include "src/stage/stage_street_name.h"

#include <cstring>

#include "engine/system/debug_output.h"

namespace {
namespace stage_street_name {

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool Refuse(const char* why) {
    vqd::debug_printf_utf8("street names: %s, table refused\n", why);
    return false;
}

}  // namespace stage_street_name
}  // namespace

void CFileStreetName::OnLoaded(uint32_t bytes, int32_t loadResult, uint32_t) {
    m_records.clear();
    if (loadResult == 1 && buffer != nullptr) Parse(static_cast<const uint8_t*>(buffer), bytes);
}

bool CFileStreetName::Parse(const uint8_t* data, size_t bytes) {
    using namespace stage_street_name;
    m_records.clear();
    if (data == nullptr || bytes < 8) return Refuse("shorter than its header");
    const uint32_t count = ReadU32(data);
    const uint32_t recordSize = ReadU32(data + 4);
    if (recordSize < kStreetNameMinRecord || recordSize > kStreetNameMaxRecord) return Refuse("bad record size");
    // The product is taken in 64 bits so that a huge count cannot wrap and pass.
    if (uint64_t(count) * recordSize > bytes - 8) return Refuse("records run past the end");
    std::vector<StreetNameRecord> records;
    records.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = data + 8 + size_t(i) * recordSize;
        const char* name = reinterpret_cast<const char*>(r + 4);
        // The search stops at the record's end: a 12-byte record holds at most 7 characters and
        // the NUL.
        const void* nul = std::memchr(name, '\0', recordSize - 4);
        if (nul == nullptr) return Refuse("a name without its end");
        StreetNameRecord rec;
        rec.id = int32_t(ReadU32(r));
        rec.name.assign(name, static_cast<const char*>(nul) - name);
        records.push_back(std::move(rec));
    }
    m_records = std::move(records);
    return true;
}

const char* CFileStreetName::FindName(int32_t id) const {
    // With duplicate ids the first in file order wins.
    for (const StreetNameRecord& r : m_records)
        if (r.id == id) return r.name.c_str();
    return nullptr;
}
