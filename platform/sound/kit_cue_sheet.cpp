// The headless sound kit's cue sheets: the kit's own small format (cue_sheet_format.h), checked whole
// before anything is kept.
#include <algorithm>
#include <cstring>

#include "platform/sound/cue_sheet_format.h"
#include "platform/sound/kit.h"
#include "platform/sound/kit_state.h"

namespace plat::sound {

namespace {
namespace kit_cue_sheet {

// Assembled byte by byte, so it works at any alignment and on any host byte order: 43 55 45 53 in
// hex becomes 0x53455543, the magic. The caller must have checked that four bytes are there.
uint32_t word_at(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Whether an offset names a text of the string area: inside it, with its terminator inside too.
bool string_at(const uint8_t* strings, uint32_t size, uint32_t offset) {
    // The offset test comes first, so size - offset cannot wrap and the search stays inside the
    // string area.
    return offset < size && std::memchr(strings + offset, 0, size - offset) != nullptr;
}

// Compares by subtraction, because offset + bytes could wrap. An empty range right at the end
// still fits.
bool range_fits(uint64_t offset, uint64_t bytes, uint64_t size) { return offset <= size && bytes <= size - offset; }

// Parses the whole sheet; false for anything out of place.
bool parse(const void* data, int32_t size, cue_sheet* out) {
    // Negative sizes fail here too, which makes the unsigned conversion below lossless.
    if (data == nullptr || size < static_cast<int32_t>(kCueSheetHeaderSize)) return false;
    const auto* b = static_cast<const uint8_t*>(data);
    const uint64_t n = static_cast<uint32_t>(size);
    if (word_at(b) != kCueSheetMagic || word_at(b + 4) != kCueSheetVersion) return false;
    const uint32_t cue_count = word_at(b + 8), cues_at = word_at(b + 12);
    const uint32_t aisac_count = word_at(b + 16), aisac_at = word_at(b + 20);
    const uint32_t strings_at = word_at(b + 24), strings_size = word_at(b + 28);
    // The count is widened before multiplying: 178,956,971 records of 24 bytes would come to just
    // 8 in 32 bits. Passing this check also bounds the later resize by the size of the input.
    if (!range_fits(cues_at, uint64_t(cue_count) * kCueRecordSize, n)) return false;
    if (!range_fits(aisac_at, uint64_t(aisac_count) * 4, n)) return false;
    if (!range_fits(strings_at, strings_size, n)) return false;
    const uint8_t* strings = b + strings_at;

    // The sheet keeps its own copy of the text, so the caller's data is not needed after loading.
    // A later failure leaves out partly filled, and the callers discard it.
    out->strings.assign(reinterpret_cast<const char*>(strings), strings_size);
    std::vector<uint32_t>& aisac = out->aisac_names;
    aisac.resize(aisac_count);
    for (uint32_t i = 0; i < aisac_count; ++i) {
        aisac[i] = word_at(b + aisac_at + 4 * i);
        // Checked once here, so cue_sheet_aisac_name can use the offset without testing it again.
        if (!string_at(strings, strings_size, aisac[i])) return false;
    }

    out->cues.resize(cue_count);
    for (uint32_t i = 0; i < cue_count; ++i) {
        const uint8_t* r = b + cues_at + uint64_t(i) * kCueRecordSize;
        cue_sheet::cue& c = out->cues[i];
        c.id = word_at(r);
        c.name_at = word_at(r + 4);
        if (c.name_at != kCueNoName && !string_at(strings, strings_size, c.name_at)) return false;
        c.length_ms = word_at(r + 8);
        c.category = word_at(r + 12);
        const uint32_t first = word_at(r + 16), count = word_at(r + 20);
        // With 10 names, first 8 and count 2 passes while count 3 is refused. Testing first
        // beforehand keeps the subtraction from wrapping.
        if (first > aisac_count || count > aisac_count - first) return false;
        // A range, not a copy: cues that share a long list would otherwise multiply it.
        c.aisac_first = first;
        c.aisac_count = count;
    }
    return true;
}

}  // namespace kit_cue_sheet
}  // namespace

// Duplicate ids are not refused by parse; the earliest cue in sheet order wins.
const cue_sheet::cue* cue_sheet::find(uint32_t id) const {
    for (const cue& c : cues)
        if (c.id == id) return &c;
    return nullptr;
}

// Runs the full parse, so any malformed sheet gives 0. Three cues need 256 + 3 * 64 = 448 bytes.
// load_cue_sheet repeats this formula, so change both together. No lock is taken, as no kit state
// is used.
int32_t cue_sheet_work_size(const void* data, int32_t size) {
    cue_sheet parsed;
    if (!kit_cue_sheet::parse(data, size, &parsed)) return 0;
    return 256 + static_cast<int32_t>(parsed.cues.size()) * 64;
}

cue_sheet* load_cue_sheet(const void* data, int32_t size, void* work, int32_t work_size) {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    auto* sheet = new cue_sheet;
    // The size test must stay last: it reads the cue count that parse fills in. The work block is
    // only checked, while the sheet itself lives on the heap.
    const bool ok = k.initialized && !k.fail_sheets && work != nullptr && kit_cue_sheet::parse(data, size, sheet) &&
                    work_size >= 256 + static_cast<int32_t>(sheet->cues.size()) * 64;
    if (!ok) {
        delete sheet;
        kit_report(k, "cue sheet refused", 6);
        return nullptr;
    }
    // From here the kit's list owns the sheet, until release_cue_sheet or the end of the library
    // destroys it.
    k.sheets.push_back(sheet);
    return sheet;
}

void release_cue_sheet(cue_sheet* sheet) {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    // Looked up by address before deletion, so null or a second release of the same sheet does
    // nothing.
    auto it = std::find(k.sheets.begin(), k.sheets.end(), sheet);
    if (it == k.sheets.end()) return;
    k.sheets.erase(it);
    delete sheet;
}

int32_t cue_sheet_cue_count(const cue_sheet* sheet) {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    // Only null is caught here and in the queries below; the caller must not pass a released
    // sheet.
    return sheet == nullptr ? 0 : static_cast<int32_t>(sheet->cues.size());
}

bool cue_sheet_cue_id(const cue_sheet* sheet, int32_t index, uint32_t* cue_id) {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    if (sheet == nullptr || index < 0 || static_cast<size_t>(index) >= sheet->cues.size()) return false;
    *cue_id = sheet->cues[static_cast<size_t>(index)].id;
    return true;
}

int32_t cue_sheet_aisac_count(const cue_sheet* sheet, uint32_t cue_id) {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    const cue_sheet::cue* c = sheet != nullptr ? sheet->find(cue_id) : nullptr;
    // An unknown cue and a cue without controls both give 0.
    return c == nullptr ? 0 : static_cast<int32_t>(c->aisac_count);
}

const char* cue_sheet_aisac_name(const cue_sheet* sheet, uint32_t cue_id, int32_t index) {
    kit_state& k = kit();
    std::lock_guard<std::recursive_mutex> lock(k.mutex);
    const cue_sheet::cue* c = sheet != nullptr ? sheet->find(cue_id) : nullptr;
    if (c == nullptr || index < 0 || static_cast<uint32_t>(index) >= c->aisac_count) return nullptr;
    // The index counts within the cue's own range: with first 8, index 1 reads entry 9 of the
    // shared list. The text belongs to the sheet, so do not use the pointer after releasing it.
    return sheet->text(sheet->aisac_names[size_t(c->aisac_first) + static_cast<uint32_t>(index)]);
}

}  // namespace plat::sound
