/*
 * Checks a big-endian tutorial table, converts it in place and hands out its records. OnLoaded
 * runs the conversion once on the loader's own buffer and publishes it through data only on
 * success. RecordCount and GetRecord read that converted buffer, so record pointers last only as
 * long as it does.
 */
#include "src/file/file_tutorial.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

uint32_t TutorialBe32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

bool TutorialRefuse(char* error, size_t errorSize, const char* why, uint32_t which) {
    if (error != nullptr && errorSize != 0) std::snprintf(error, errorSize, "%s %u", why, which);
    return false;
}

// A text at file offset `at` must lie after the records (whose words the conversion rewrites) and end with a
// zero before the end of the file.
bool TutorialTextInside(const uint8_t* bytes, size_t size, size_t recordsEnd, uint32_t at) {
    // The order matters: at < size must hold before size - at is used as the search length.
    return at >= recordsEnd && at < size && std::memchr(bytes + at, 0, size - at) != nullptr;
}

}  // namespace

bool ConvertTutorialTable(uint8_t* bytes, size_t size, char* error, size_t errorSize) {
    if (bytes == nullptr || size < kTutorialHeaderBytes) return TutorialRefuse(error, errorSize, "no header in bytes", uint32_t(size));
    const uint32_t count = TutorialBe32(bytes + 8);
    // Dividing the space left avoids a product that could overflow. A 200-byte file has 184 bytes
    // after the header, room for 2 records, so a count of 3 is refused.
    if (uint64_t{count} > (size - kTutorialHeaderBytes) / kTutorialRecordBytes)
        return TutorialRefuse(error, errorSize, "record count beyond the file:", count);
    const size_t recordsEnd = kTutorialHeaderBytes + size_t{kTutorialRecordBytes} * count;
    // Check every text first, so a refused file is refused before anything is changed.
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = bytes + kTutorialHeaderBytes + size_t{kTutorialRecordBytes} * i;
        for (uint32_t field : {24u, 40u}) {
            const uint32_t at = TutorialBe32(r + field);
            if (at != 0 && !TutorialTextInside(bytes, size, recordsEnd, at)) return TutorialRefuse(error, errorSize, "text outside the file in record", i);
        }
    }
    const size_t words = (kTutorialHeaderBytes + size_t{kTutorialRecordBytes} * count) / 4;
    // Only the header and records are swapped; the texts behind them are plain bytes and must keep
    // their order.
    for (size_t w = 0; w < words; ++w) {
        // The whole word is read before it is written back, which lets the swap work in place.
        const uint32_t v = TutorialBe32(bytes + 4 * w);
        std::memcpy(bytes + 4 * w, &v, 4);
    }
    const uint32_t recordsAt = kTutorialHeaderBytes;
    std::memcpy(bytes + 4, &recordsAt, 4);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = kTutorialHeaderBytes + size_t{kTutorialRecordBytes} * i;
        for (size_t field : {size_t{24}, size_t{40}}) {
            int32_t off;
            std::memcpy(&off, bytes + at + field, 4);
            // Zero means no text and must stay zero. A real text lies after all records, so its
            // relative offset is always positive and cannot be mistaken for none.
            if (off == 0) continue;
            // In record 1, at byte 80, the main text field is at 104; a text at file offset 300
            // becomes 196, which MainText adds to the field's own address.
            const int32_t rel = int32_t(int64_t{off} - int64_t(at + field));
            std::memcpy(bytes + at + field, &rel, 4);
        }
    }
    return true;
}

void CFileTutorial::OnLoaded(uint32_t, int32_t, uint32_t) {
    data = nullptr;
    if (result != 1 || buffer == nullptr) return;
    char why[96];
    if (!ConvertTutorialTable(static_cast<uint8_t*>(buffer), size, why, sizeof why)) {
        std::fprintf(stderr, "CFileTutorial: %s refused: %s\n", path, why);
        // Overwrites the successful read result, so a refused table looks like a failed load to
        // code that checks result.
        result = 0;
        return;
    }
    data = static_cast<const uint8_t*>(buffer);
}

uint32_t CFileTutorial::RecordCount() const {
    if (data == nullptr) return 0;
    uint32_t n;
    std::memcpy(&n, data + 8, 4);
    return n;
}

const TutorialRecord* CFileTutorial::GetRecord(int32_t n) const {
    if (data == nullptr || n < 0 || uint32_t(n) >= RecordCount()) return nullptr;
    return reinterpret_cast<const TutorialRecord*>(data + kTutorialHeaderBytes + size_t{kTutorialRecordBytes} * uint32_t(n));
}
