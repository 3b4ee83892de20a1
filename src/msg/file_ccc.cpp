/*
 * Turns big-endian data images into the host's form inside their own buffer. For each format a
 * check walks the whole image without writing to it, and a conversion then swaps the numbers and
 * makes offsets relative to their own fields. The conversions test no bounds themselves and rely
 * on what the matching check has proved, so the two must change together. The OnLoaded hooks run
 * such a pair on a delivered buffer through Take, and most then hand the image to the owner. As
 * fields are overwritten in place, counts and offsets must be read before they are converted.
 */
#include "src/msg/file_ccc.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/heap.h"
#include "engine/system/debug_output.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/stage/stage_id_names.h"

namespace {
namespace file_ccc {

// The value is put together from single bytes, so p needs no alignment and the host's byte order
// does not matter: 00 00 01 2C gives 300.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
// On a little-endian host a second call would undo the first, so the conversions must visit each
// field exactly once.
void Swap32(uint8_t* p) {
    const uint32_t v = Be32(p);
    std::memcpy(p, &v, 4);
}
void Swap16(uint8_t* p) {
    const uint16_t v = Be16(p);
    std::memcpy(p, &v, 2);
}
// A big-endian file-relative offset becomes relative to its own field (0 stays 0).
void Relocate(uint8_t* base, uint8_t* field) {
    // Example: a field at file position 4 that holds 12 is rewritten as 8, and the field's address
    // plus 8 is the target wherever the buffer lies. Targets before the field give negative
    // values, hence the signed result.
    const int32_t v = int32_t(Be32(field));
    const int32_t rel = v != 0 ? int32_t(int64_t(v) - (field - base)) : 0;
    std::memcpy(field, &rel, 4);
}

// The check of one file: every record claims its bytes, so that records lie inside the file, keep their
// alignment and never overlap; strings only need their terminator inside the file.
class Checker {
public:
    Checker(const uint8_t* b, size_t size, const char* name) : m_b(b), m_size(size), m_claimed(size, 0), m_name(name) {}
    bool Claim(uint64_t at, uint64_t n, uint32_t align = 4) {
        // The length is compared with the room left instead of adding it to the position, so the
        // sum cannot wrap. In a file of 100 bytes, 8 bytes at 96 are refused because only 4
        // remain.
        if (at % align != 0 || at > m_size || n > m_size - at) return false;
        for (uint64_t i = at; i < at + n; ++i) {
            // A refused claim leaves the bytes before the clash marked; the callers give up the
            // whole file in that case, so nothing is rolled back.
            if (m_claimed[i] != 0) return false;
            m_claimed[i] = 1;
        }
        return true;
    }
    // A text needs its terminator inside the file; once every record has claimed its bytes, Texts checks
    // that no text runs through a record (the conversion would rewrite it).
    bool String(uint32_t at) {
        // Position 0 is the header and stands for "no text", so it is refused here; callers that
        // allow a missing text test for 0 first. Texts claim no bytes, which lets several entries
        // name the same one.
        if (at == 0 || at >= m_size || std::memchr(m_b + at, 0, m_size - at) == nullptr) return false;
        m_strings.push_back(at);
        return true;
    }
    bool Texts() const {
        for (uint32_t at : m_strings) {
            for (uint32_t i = at; i < m_size; ++i) {
                // The claim is tested before the terminator, so the terminating zero must be
                // unclaimed too. A text from 200 with its zero at 209 fails if a record owns one
                // of the bytes 200 to 209.
                if (m_claimed[i] != 0) return false;
                if (m_b[i] == 0) break;
            }
        }
        return true;
    }
    bool Image(uint32_t at) {
        for (uint32_t seen : m_images)
            if (seen == at) return true;  // two entries may share one script
        if (at % 4 != 0 || !CheckEmbeddedMsgImage(m_b, m_size, at, m_claimed)) return false;
        // Remembered only after the script has passed, so a refused position can never be taken
        // for a good one by the loop above.
        m_images.push_back(at);
        return true;
    }
    // Returns false in all cases, so a check can report and leave in one statement, or use it as
    // the right side of an "or".
    bool Fail(const char* what) const {
        vqd::debug_print("%s: bad %s; file refused\n", m_name, what);
        return false;
    }
    const uint8_t* m_b;
    size_t m_size;
    // One byte for each byte of the file, nonzero once a record owns it. The check of embedded
    // scripts works with the same map.
    std::vector<uint8_t> m_claimed;
    std::vector<uint32_t> m_images;
    std::vector<uint32_t> m_strings;
    const char* m_name;
};

// ---- pac_encount.bin

bool CheckEncount(const uint8_t* b, size_t size) {
    Checker c(b, size, "pac_encount");
    // The size test stands first and ends the check early, so the header reads below stay inside
    // the file.
    if (size < 12 || !c.Claim(0, 12)) return c.Fail("header");
    const uint32_t categories = Be16(b), params = Be16(b + 2), categoryAt = Be32(b + 4), paramAt = Be32(b + 8);
    if (categories != 0 && (categoryAt == 0 || !c.Claim(categoryAt, uint64_t(categories) * 8))) return c.Fail("category table");
    if (params != 0 && (paramAt == 0 || !c.Claim(paramAt, uint64_t(params) * 8))) return c.Fail("parameter table");
    for (uint32_t i = 0; i < categories; ++i) {
        const uint8_t* category = b + categoryAt + 8 * i;
        const uint32_t lists = Be32(category), listAt = Be32(category + 4);
        if (lists == 0) continue;
        // The list count is a full 32-bit number, so the product is formed in 64 bits: 0x40000000
        // lists of 12 bytes would wrap to 0 in 32 bits and seem to fit.
        if (listAt == 0 || !c.Claim(listAt, uint64_t(lists) * 12)) return c.Fail("list table");
        for (uint32_t l = 0; l < lists; ++l) {
            const uint8_t* list = b + listAt + 12 * l;
            const uint32_t count = Be32(list), messageAt = Be32(list + 4), usageAt = Be32(list + 8);
            if (messageAt == 0) continue;  // a list without messages is skipped by every reader
            if (!c.Claim(messageAt, uint64_t(count) * 4)) return c.Fail("message table");
            // One bit per message, rounded up to whole 32-bit words: 33 messages give (33 + 31) /
            // 32 = 2 words, which is 8 bytes.
            if (usageAt != 0 && !c.Claim(usageAt, (uint64_t(count) + 31) / 32 * 4)) return c.Fail("usage bits");
            for (uint32_t k = 0; k < count; ++k) {
                const uint32_t image = Be32(b + messageAt + 4 * k);
                if (image != 0 && !c.Image(image)) return c.Fail("embedded script");
            }
        }
    }
    return true;
}

void ConvertEncount(uint8_t* b) {
    // All four values are read before the swaps below. On a little-endian host a count of 3, once
    // swapped, would read back through Be16 as 768.
    const uint32_t categories = Be16(b), params = Be16(b + 2), categoryAt = Be32(b + 4), paramAt = Be32(b + 8);
    Swap16(b);
    Swap16(b + 2);
    Relocate(b, b + 4);
    Relocate(b, b + 8);
    std::vector<uint32_t> converted;
    for (uint32_t i = 0; i < categories; ++i) {
        uint8_t* category = b + categoryAt + 8 * i;
        const uint32_t lists = Be32(category), listAt = Be32(category + 4);
        Swap32(category);
        Relocate(b, category + 4);
        for (uint32_t l = 0; l < lists; ++l) {
            uint8_t* list = b + listAt + 12 * l;
            const uint32_t count = Be32(list), messageAt = Be32(list + 4);
            Swap32(list);
            Relocate(b, list + 4);
            Relocate(b, list + 8);
            if (messageAt == 0) continue;
            for (uint32_t k = 0; k < count; ++k) {
                uint8_t* field = b + messageAt + 4 * k;
                const uint32_t image = Be32(field);
                Relocate(b, field);
                if (image == 0) continue;
                // Entries may share a script: the script is converted once, while each entry's
                // field gets its own distance. Fields at 100 and 104 that both name a script at
                // 400 end up holding 300 and 296.
                bool seen = false;
                for (uint32_t done : converted) seen = seen || done == image;
                if (!seen) {
                    ConvertCheckedMsgImage(b + image);
                    converted.push_back(image);
                }
            }
        }
    }
    for (uint32_t i = 0; i < params; ++i) {
        Swap32(b + paramAt + 8 * i);
        Swap32(b + paramAt + 8 * i + 4);
    }
}

// ---- trouble_encount.bin

bool CheckTrouble(const uint8_t* b, size_t size) {
    Checker c(b, size, "trouble_encount");
    if (size < 8 || !c.Claim(0, 8)) return c.Fail("header");
    const uint32_t count = Be32(b), at = Be32(b + 4);
    if (count != 0 && (at == 0 || !c.Claim(at, uint64_t(count) * 44))) return c.Fail("entry table");
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = b + at + 44 * i;
        // These two offsets may be 0 for "none"; otherwise they must lie inside the file. Their
        // targets are not claimed, so entries may share one.
        for (uint32_t o : {8u, 12u})
            if (const uint32_t target = Be32(e + o); target != 0 && target >= size) return c.Fail("entry offset");
    }
    return true;
}

void ConvertTrouble(uint8_t* b) {
    const uint32_t count = Be32(b), at = Be32(b + 4);
    Swap32(b);
    Relocate(b, b + 4);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* e = b + at + 44 * i;
        // Of the 44 bytes, a 16-bit number at 0, a 32-bit one at 4, the offsets at 8 and 12, four
        // 16-bit numbers from 16 and four 32-bit ones from 24 are converted. Bytes 2 to 3 and 40
        // to 43 stay as they are.
        Swap16(e);
        Swap32(e + 4);
        Relocate(b, e + 8);
        Relocate(b, e + 12);
        for (int32_t k = 0; k < 4; ++k) Swap16(e + 16 + 2 * k);
        for (int32_t k = 0; k < 4; ++k) Swap32(e + 24 + 4 * k);
    }
}

// ---- ai_popup.bin

bool CheckPopup(const uint8_t* b, size_t size) {
    Checker c(b, size, "ai_popup");
    if (size < 8 || !c.Claim(0, 8)) return c.Fail("header");
    const uint32_t rows = Be32(b), at = Be32(b + 4);
    // A row of 28 bytes has room for seven 4-byte cell offsets, so kAiPopupKinds must not exceed
    // 7, or the loop below would read past the row.
    if (rows != 0 && (at == 0 || !c.Claim(at, uint64_t(rows) * 28))) return c.Fail("row table");
    std::vector<uint32_t> cells;
    for (uint32_t r = 0; r < rows; ++r) {
        for (int32_t k = 0; k < kAiPopupKinds; ++k) {
            const uint32_t cell = Be32(b + at + 28 * r + 4 * k);
            if (cell == 0) continue;
            bool seen = false;
            for (uint32_t s : cells) seen = seen || s == cell;
            if (seen) return c.Fail("shared cell");  // a cell is converted once, by one owner
            // The 16 bytes are the line count followed by the offsets of three line tables, all of
            // the same length.
            if (!c.Claim(cell, 16)) return c.Fail("cell");
            cells.push_back(cell);
            const uint32_t lines = Be32(b + cell);
            for (int32_t t = 0; t < 3; ++t) {
                const uint32_t table = Be32(b + cell + 4 + 4 * t);
                if (table == 0) {
                    // The first table is the default: it must exist as soon as there are lines,
                    // and each of its entries must name a text. The other two tables may be absent
                    // or have gaps.
                    if (t == 0 && lines != 0) return c.Fail("default lines");
                    continue;
                }
                if (!c.Claim(table, uint64_t(lines) * 4)) return c.Fail("line table");
                for (uint32_t k2 = 0; k2 < lines; ++k2) {
                    const uint32_t text = Be32(b + table + 4 * k2);
                    if (text == 0 && t == 0) return c.Fail("default line");
                    if (text != 0 && !c.String(text)) return c.Fail("line text");
                }
            }
        }
    }
    // This has to come last: a text accepted early may run into a table that a later row claims.
    return c.Texts() || c.Fail("line text");
}

void ConvertPopup(uint8_t* b) {
    const uint32_t rows = Be32(b), at = Be32(b + 4);
    Swap32(b);
    Relocate(b, b + 4);
    for (uint32_t r = 0; r < rows; ++r) {
        for (int32_t k = 0; k < kAiPopupKinds; ++k) {
            uint8_t* field = b + at + 28 * r + 4 * k;
            const uint32_t cell = Be32(field);
            Relocate(b, field);
            if (cell == 0) continue;
            // Taken before the cell's count is swapped on the next line, because it bounds the
            // loops over all three tables.
            const uint32_t lines = Be32(b + cell);
            Swap32(b + cell);
            for (int32_t t = 0; t < 3; ++t) {
                uint8_t* tableField = b + cell + 4 + 4 * t;
                const uint32_t table = Be32(tableField);
                Relocate(b, tableField);
                if (table == 0) continue;
                // The texts themselves are bytes and need no conversion. A gap in an optional
                // table stays 0 and can still be told from a real text.
                for (uint32_t k2 = 0; k2 < lines; ++k2) Relocate(b, b + table + 4 * k2);
            }
        }
    }
}

// ---- dispose_string.bin

bool CheckDisposeString(const uint8_t* b, size_t size) {
    Checker c(b, size, "dispose_string");
    if (size < 8 || !c.Claim(0, 8)) return c.Fail("header");
    // The count is just the first two bytes of the header; bytes 2 and 3 are neither checked nor
    // converted.
    const uint32_t count = Be16(b), at = Be32(b + 4);
    if (count != 0 && (at == 0 || !c.Claim(at, uint64_t(count) * 4))) return c.Fail("string table");
    for (uint32_t i = 0; i < count; ++i)
        if (const uint32_t text = Be32(b + at + 4 * i); text != 0 && !c.String(text)) return c.Fail("string");
    return c.Texts() || c.Fail("string");
}

void ConvertDisposeString(uint8_t* b) {
    const uint32_t count = Be16(b), at = Be32(b + 4);
    Swap16(b);
    Relocate(b, b + 4);
    // Two entries may name one text and still end up with different values: entries at 8 and 12
    // that point to 40 become 32 and 28.
    for (uint32_t i = 0; i < count; ++i) Relocate(b, b + at + 4 * i);
}

// ---- pac_%s.bin

bool CheckDispose(const uint8_t* b, size_t size) {
    Checker c(b, size, "pac placement");
    if (size < 8 || !c.Claim(0, 8)) return c.Fail("header");
    const uint32_t count = Be16(b), at = Be32(b + 4);
    if (count != 0 && (at == 0 || !c.Claim(at, uint64_t(count) * 16))) return c.Fail("record table");
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = b + at + 16 * i;
        const uint32_t image = Be32(r + 4), params = Be32(r + 8);
        if (image != 0 && !c.Image(image)) return c.Fail("embedded script");
        // Only the start of the block is tested, for alignment and for lying inside the file.
        // DisposeParamBytes later tells how many bytes can follow it.
        if (params != 0 && (params % 4 != 0 || params >= size)) return c.Fail("parameter block");
    }
    return true;
}

void ConvertDispose(uint8_t* b) {
    const uint32_t count = Be16(b), at = Be32(b + 4);
    Swap16(b);
    Relocate(b, b + 4);
    // Only the records are converted here. The embedded scripts and the parameter blocks still
    // have their file byte order when this returns.
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* r = b + at + 16 * i;
        Swap32(r);
        Relocate(b, r + 4);
        Relocate(b, r + 8);
        // The last four bytes are cleared whatever the file held, so each record starts with zero
        // there.
        std::memset(r + 12, 0, 4);
    }
}

// ---- complete_shopeat.bin

bool CheckFoods(const uint8_t* b, size_t size) {
    Checker c(b, size, "complete_shopeat");
    if (size < 8 || !c.Claim(0, 8)) return c.Fail("header");
    const uint32_t count = Be16(b), at = Be32(b + 4);
    if (count != 0 && (at == 0 || !c.Claim(at, uint64_t(count) * 16))) return c.Fail("shop table");
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* s = b + at + 16 * i;
        const uint32_t dishes = Be16(s), dishAt = Be32(s + 4), other = Be32(s + 8);
        // Dishes are 16-bit numbers, so their list needs an alignment of 2 instead of the usual 4;
        // an offset of 50 is accepted.
        if (dishes != 0 && (dishAt == 0 || !c.Claim(dishAt, uint64_t(dishes) * 2, 2))) return c.Fail("dish list");
        if (other != 0 && other >= size) return c.Fail("shop offset");
    }
    return true;
}

void ConvertFoods(uint8_t* b) {
    const uint32_t count = Be16(b), at = Be32(b + 4);
    Swap16(b);
    Relocate(b, b + 4);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* s = b + at + 16 * i;
        const uint32_t dishes = Be16(s), dishAt = Be32(s + 4);
        Swap16(s);
        Relocate(b, s + 4);
        // The check lets a zero offset through only together with a dish count of 0, so no dish is
        // skipped by this test.
        if (dishAt != 0)
            for (uint32_t k = 0; k < dishes; ++k) Swap16(b + dishAt + 2 * k);
        Relocate(b, s + 8);
        Swap16(s + 12);
    }
}

// ---- complete_armsshop.bin

bool CheckArms(const uint8_t* b, size_t size) {
    Checker c(b, size, "complete_armsshop");
    if (size < 12 || !c.Claim(0, 12)) return c.Fail("header");
    const uint32_t count = Be16(b), groupAt = Be32(b + 4), itemAt = Be32(b + 8);
    // The two columns run in parallel, one 16-bit entry per row in each, so both are claimed with
    // the same count and may not overlap.
    if (count != 0 && (groupAt == 0 || !c.Claim(groupAt, uint64_t(count) * 2, 2))) return c.Fail("group column");
    if (count != 0 && (itemAt == 0 || !c.Claim(itemAt, uint64_t(count) * 2, 2))) return c.Fail("item column");
    return true;
}

void ConvertArms(uint8_t* b) {
    const uint32_t count = Be16(b), groupAt = Be32(b + 4), itemAt = Be32(b + 8);
    Swap16(b);
    Relocate(b, b + 4);
    Relocate(b, b + 8);
    for (uint32_t k = 0; k < count && groupAt != 0; ++k) Swap16(b + groupAt + 2 * k);
    for (uint32_t k = 0; k < count && itemAt != 0; ++k) Swap16(b + itemAt + 2 * k);
}

// The checks run on a big-endian image; a file whose data is null or whose header was already converted by
// an earlier hook is refused the same way.
bool Run(void* data, size_t size, bool (*check)(const uint8_t*, size_t), void (*convert)(uint8_t*)) {
    // The whole image is checked before the first byte is changed. A false result therefore means
    // the buffer is exactly as it was delivered, never half converted.
    if (data == nullptr) return false;
    auto* b = static_cast<uint8_t*>(data);
    if (!check(b, size)) return false;
    convert(b);
    return true;
}

}  // namespace file_ccc
}  // namespace

// This and the functions below each pair a check with the conversion that depends on it; joining a
// check to another format's conversion would lose the proof of its bounds.
bool ConvertCCCEncount(void* data, size_t size) { return file_ccc::Run(data, size, file_ccc::CheckEncount, file_ccc::ConvertEncount); }
bool ConvertCCCTroubleEncount(void* data, size_t size) {
    return file_ccc::Run(data, size, file_ccc::CheckTrouble, file_ccc::ConvertTrouble);
}
bool ConvertCCCPopup(void* data, size_t size) { return file_ccc::Run(data, size, file_ccc::CheckPopup, file_ccc::ConvertPopup); }
bool ConvertCCCDisposeString(void* data, size_t size) {
    return file_ccc::Run(data, size, file_ccc::CheckDisposeString, file_ccc::ConvertDisposeString);
}
bool ConvertCCCDispose(void* data, size_t size) { return file_ccc::Run(data, size, file_ccc::CheckDispose, file_ccc::ConvertDispose); }
bool ConvertCCCFoodsComp(void* data, size_t size) { return file_ccc::Run(data, size, file_ccc::CheckFoods, file_ccc::ConvertFoods); }
bool ConvertCCCArmsShopComp(void* data, size_t size) { return file_ccc::Run(data, size, file_ccc::CheckArms, file_ccc::ConvertArms); }

size_t DisposeParamBytes(const SCCCDispose* image, size_t imageSize, const SCCCDisposeRecord* record) {
    if (image == nullptr || record == nullptr || record->paramOffset == 0) return 0;
    const auto* base = reinterpret_cast<const uint8_t*>(image);
    const auto* block = reinterpret_cast<const uint8_t*>(record->Params());
    // Guards the subtraction below: a block outside the image gives 0 instead of a huge size. In
    // an image of 200 bytes a block at 160 gives 40, an upper limit and not the block's real
    // length.
    if (block < base || block >= base + imageSize) return 0;
    return size_t(base + imageSize - block);
}

// The owner may be null: the hooks test for it, and the converted image is then left in the data
// member alone.
CFileCCCMsgBase::CFileCCCMsgBase(const char* pathArg, CCCC* ownerArg)
    : CFileBase(pathArg, vqd::eHEAP_CATEGORY_MSG, kFileLoadAllocFlagged, 0), owner(ownerArg) {}

namespace {
namespace file_ccc {
// The common data hook: converts a delivered image; a refused one turns the result into a failure.
bool Take(CFileCCCMsgBase* file, bool (*convert)(void*, size_t)) {
    // Cleared before the tests, so a failed load or a refused image never leaves a pointer to
    // unconverted bytes.
    file->data = nullptr;
    if (file->result != 1 || file->buffer == nullptr) return false;
    if (!convert(file->buffer, file->size)) {
        vqd::debug_print("%s refused\n", file->path);
        file->result = 0;
        return false;
    }
    // No copy is made: data points into the load buffer, and the owner is given that same address.
    file->data = file->buffer;
    return true;
}
}  // namespace file_ccc
}  // namespace

void CFileCCCEncount::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (file_ccc::Take(this, ConvertCCCEncount) && owner != nullptr) owner->StoreEncount(static_cast<SCCCEncount*>(data));
}
void CFileCCCTroubleEncount::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (file_ccc::Take(this, ConvertCCCTroubleEncount) && owner != nullptr)
        owner->StoreTrouble(static_cast<SCCCTroubleEncount*>(data));
}
void CFileCCCPopup::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (file_ccc::Take(this, ConvertCCCPopup) && owner != nullptr) owner->StorePopups(static_cast<SCCCPopup*>(data));
}
void CFileCCCDisposeString::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (file_ccc::Take(this, ConvertCCCDisposeString) && owner != nullptr)
        owner->StoreDisposeStrings(static_cast<SCCCDisposeString*>(data));
}
void CFileCCCDispose::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (!file_ccc::Take(this, ConvertCCCDispose)) return;
    // The owner has a second say after the conversion. Its refusal is recorded as Take records
    // one, with null data and a result of 0, so users of the file need to test just one kind of
    // failure.
    if (owner != nullptr && !owner->TakePlacement(data, size)) {
        data = nullptr;
        result = 0;
    }
}
// This list and the arms shop list are not passed to the owner; they are read from the file
// object's data once the result is still 1.
void CFileCCCFoodsComp::OnLoaded(uint32_t, int32_t, uint32_t) { file_ccc::Take(this, ConvertCCCFoodsComp); }
void CFileCCCArmsShopComp::OnLoaded(uint32_t, int32_t, uint32_t) { file_ccc::Take(this, ConvertCCCArmsShopComp); }

bool BuildPlacementPath(char* out, size_t capacity, int32_t stageIndex) {
    if (out == nullptr || capacity == 0) return false;
    // Emptied before the stage is looked up, so the refusals below leave an empty path and not the
    // caller's old text.
    out[0] = '\0';
    // The range test must precede the table access; a stage inside the range may still have no
    // name and is refused after it.
    if (stageIndex < 0 || stageIndex >= kStageIdNameCount) return false;
    const char* name = StageIdNameTable[stageIndex];
    if (name == nullptr || name[0] == '\0') return false;
    // With a language suffix of "_x" and a stage named "st01" this gives
    // data/wdr_x/pac/pac_st01.bin.
    std::snprintf(out, capacity, "data/wdr%s/pac/pac_%s.bin", GetLanguageSuffix(), name);
    return true;
}
