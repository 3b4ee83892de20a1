/*
 * Reads the areas of a stage from either of two file forms and answers which area has a given
 * number, what lies next to it and whether a point is inside it. OnLoaded tries the text form when
 * the first byte allows it and the binary form otherwise; each parser fills its own tables. Both
 * keep areas in ascending number, because the look-ups are binary searches. A selected set decides
 * which list the look-ups see: a numbered set for binary data, a named special set or the ordinary
 * areas for text.
 */
#include "src/file/file_stage_area.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/collision/shape_math.h"
#include "engine/system/debug_output.h"

namespace {
namespace file_stage_area_read {

// Assembles the value byte by byte, so neither the alignment of p nor the host byte order matters.
// The caller must have checked that four bytes are there.
uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

float ReadLeFloat(const uint8_t* p) {
    const uint32_t bits = ReadLe32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Returns false so that Parse can report the reason and leave in one statement.
bool Refuse(const char* why) {
    vqd::debug_printf_utf8("stage area file: %s\n", why);
    return false;
}

}  // namespace file_stage_area_read

namespace file_stage_area_text {

constexpr int32_t kEmptyGroup = 999;
constexpr uint32_t kSetNameChars = 31;

bool StartsWith(const std::string& line, const char* prefix) { return line.compare(0, std::strlen(prefix), prefix) == 0; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at text[*i] (an optional sign first), saturated at the signed 32-bit limits; false
// when no digit is there. *i moves past what was read.
bool ReadNumber(const char* text, size_t bytes, size_t* i, int32_t* value) {
    size_t k = *i;
    bool negative = false;
    if (k < bytes && (text[k] == '-' || text[k] == '+')) negative = text[k++] == '-';
    if (k >= bytes || !IsDigit(text[k])) return false;
    int64_t v = 0;
    while (k < bytes && IsDigit(text[k])) {
        // Once v has passed INT32_MAX it stops growing, while the loop still consumes the
        // remaining digits. v therefore stays below about 2.2e10 and cannot overflow 64 bits;
        // "99999999999" ends as 2147483647 after the clamp.
        if (v <= INT32_MAX) v = v * 10 + (text[k] - '0');
        ++k;
    }
    if (negative) v = -v;
    *value = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    *i = k;
    return true;
}

// Skips blanks from position at and reads a number; 0 when none follows, so a missing number and a
// written 0 look the same to the caller.
int32_t NumberAfter(const std::string& line, size_t at) {
    size_t i = at;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    int32_t value = 0;
    return ReadNumber(line.data(), line.size(), &i, &value) ? value : 0;
}

// The three comma-separated coordinates after "position:"; missing ones read 0.
void ReadCorner(const std::string& line, size_t at, float corner[4]) {
    const char* p = line.c_str() + at;
    for (int k = 0; k < 3; ++k) {
        char* end = nullptr;
        const float f = std::strtof(p, &end);
        // When nothing converts, strtof leaves end at p, so the later coordinates stop at the same
        // text and read 0 too: "4, x, 6" gives 4, 0, 0.
        corner[k] = end != p ? f : 0.0f;
        p = end;
        while (*p == ' ' || *p == '\t' || *p == ',') ++p;
    }
    corner[3] = 0.0f;
}

// An area whose text has ended: its heights, and its place in the list unless its number is taken.
void FinishArea(std::vector<StageAreaTextRecord>* areas, StageAreaTextRecord* area, bool* open, bool height,
                float heightValue) {
    // Clearing the flag makes a second call harmless, and the first "Area:" line, with no area
    // before it, adds nothing.
    if (!*open) return;
    *open = false;
    if (height) {
        // The height is relative: the floor is the y of the first corner. With that y at 2 and a
        // height of 5 the area spans 2 to 7. Without a "height:" line both limits keep their
        // initial values.
        area->bottom = area->corners[0][1];
        area->top = heightValue + area->bottom;
    }
    // Areas beyond the limit are dropped, and of two areas with one number the first stays. The
    // numbers in the list are therefore unique, which the binary search in FindAreaRecord relies
    // on.
    if (areas->size() >= kStageAreaTextMaxAreas) return;
    for (const StageAreaTextRecord& r : *areas)
        if (r.number == area->number) return;
    areas->push_back(*area);
}

}  // namespace file_stage_area_text
}  // namespace

// Inside means strictly on the positive side of all four planes, so a point exactly on an edge is
// outside, while the bottom and top heights count as inside. The negated comparison also rejects a
// NaN result.
bool StageAreaRecord::Contains(const float p[3]) const {
    for (const float* pl : planes)
        if (!(pl[0] * p[0] + pl[1] * p[1] + pl[2] * p[2] + pl[3] > 0.0f)) return false;
    return bottom <= p[1] && p[1] <= top;
}

// A list runs from its own start to the start of the next one, the last list to adjacencyCount.
// With starts 0, 4, 7 list 1 covers ids[4] to ids[6].
bool StageAreaRecord::ListHas(uint32_t list, int32_t id) const {
    if (list >= kStageAreaLists) return false;
    const uint32_t count = adjacencyCount;
    const uint32_t begin = listStarts[list] < count ? listStarts[list] : count;
    uint32_t end = list + 1 < kStageAreaLists ? listStarts[list + 1] : count;
    // Parse checks each start against the count but not their order, so a next start below this
    // one makes the list run to the end of the ids.
    if (end > count || end < begin) end = count;
    for (uint32_t i = begin; i < end; ++i)
        if (int32_t(ids[i]) == id) return true;
    return false;
}

void CFileStageArea::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    // The binary image opens with a set count of 1-16, never with a letter.
    const char* text = static_cast<const char*>(buffer);
    // Bytes 10 and 13 are line breaks but also valid low bytes of a binary set count. Such an
    // image goes through ParseText first, which refuses it at its first non-blank line or at the
    // end, and then reaches Parse.
    if (size > 0 && (text[0] == 'A' || text[0] == '\r' || text[0] == '\n' || text[0] == ' ')) {
        if (ParseText(text, size)) return;
    }
    Parse(static_cast<const uint8_t*>(buffer), size);
}

// Derives four vertical side planes and the centre from the corners, which must all be filled in.
// Corner order decides the sign: (0,0), (0,1), (1,1), (1,0) in x and z gives normals pointing
// inward, the reverse order outward.
void CFileStageArea::ComputeEdgePlanes(StageAreaTextRecord* record) {
    float centre[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 4; ++k) {
        const float* a = record->corners[k];
        const float* b = record->corners[(k + 1) % 4];
        const float e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        // e crossed with e pushed one down: the horizontal normal of the edge, a quarter turn from it.
        const float f[3] = {e[0], e[1] - 1.0f, e[2]};
        // The product reduces to (e[2], 0, -e[0]), so slopes in the edge do not tilt the plane. An
        // edge along +x gives a normal along -z.
        const float n[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
        const float r = ct::refined_rsqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const float u[3] = {n[0] * r, n[1] * r, n[2] * r};
        float* plane = record->planes[k];
        plane[0] = u[0];
        plane[1] = u[1];
        plane[2] = u[2];
        // Chosen so that the plane equation is zero at corner a, and so along the whole edge when
        // seen from above.
        plane[3] = -(u[0] * a[0] + u[1] * a[1] + u[2] * a[2]);
        for (int c = 0; c < 4; ++c) centre[c] += a[c];
    }
    for (int c = 0; c < 4; ++c) record->centre[c] = centre[c] / 4.0f;
}

// Numbers are appended to one flat array, and a dash directly before a digit opens the next group.
// "1,2-999-5" stores 1, 2, 5 with group starts 0, 2, 2 and any later start 3: group 1 is empty
// because 999 is not stored.
void CFileStageArea::ParseAdjacency(const char* text, size_t bytes, StageAreaTextRecord* record) {
    using namespace file_stage_area_text;
    uint32_t count = 0;
    uint32_t nextGroup = 1;
    std::memset(record->groupStarts, 0, sizeof record->groupStarts);
    std::memset(record->entries, 0, sizeof record->entries);
    size_t i = 0;
    while (text != nullptr && i < bytes && text[i] != '\0') {
        const bool dash = text[i] == '-';
        size_t at = dash ? i + 1 : i;
        int32_t value = 0;
        if (at < bytes && IsDigit(text[at]) && ReadNumber(text, bytes, &at, &value)) {
            // The start is noted before the value is stored, so it indexes the first entry of the
            // new group. When no start is left, further numbers join the last group.
            if (dash && nextGroup < kStageAreaGroupStarts) record->groupStarts[nextGroup++] = static_cast<uint8_t>(count);
            if (value != kEmptyGroup && count < kStageAreaEntries) record->entries[count++] = static_cast<uint8_t>(value);
            i = at;
        } else {
            ++i;
        }
    }
    // Groups the text never opened start at the final count, which makes them empty.
    for (uint32_t g = nextGroup; g < kStageAreaGroupStarts; ++g) record->groupStarts[g] = static_cast<uint8_t>(count);
    record->groupStarts[0] = 0;
    record->entryCount = static_cast<uint8_t>(count);
}

// The key is a 16-bit sum of the lower-cased characters, low byte first, then those characters,
// padded with zeros. "Ab" gives 195, 0, 97, 98. The padding matters because FindSpecialSet
// compares whole keys.
void CFileStageArea::MakeSetNameKey(const char* name, size_t bytes, uint8_t key[kStageAreaSetKeyBytes]) {
    std::memset(key, 0, kStageAreaSetKeyBytes);
    uint32_t sum = 0;
    for (size_t i = 0; name != nullptr && i < bytes && i < kStageAreaSetNameBytes && name[i] != '\0'; ++i) {
        uint8_t c = static_cast<uint8_t>(name[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
        key[2 + i] = c;
        sum += c;
    }
    key[0] = static_cast<uint8_t>(sum & 0xFF);
    key[1] = static_cast<uint8_t>((sum >> 8) & 0xFF);
}

// Walks the text line by line in two phases: ordinary areas up to the "[EX_AREA_DATA]" line, then
// special sets that alter their adjacency. False is returned only before a first valid line was
// seen, so no special set has been stored by then.
bool CFileStageArea::ParseText(const char* text, size_t bytes) {
    using namespace file_stage_area_text;
    m_textAreas.clear();
    m_textSets.clear();
    m_textSetInUse = -1;
    if (text == nullptr) return false;
    std::vector<StageAreaTextRecord> areas;
    StageAreaTextRecord area;
    bool open = false;
    bool height = false;
    float heightValue = 0.0f;
    int32_t corners = 0;
    bool started = false;
    bool special = false;
    StageAreaTextSet* set = nullptr;
    size_t at = 0;
    while (at < bytes) {
        const void* lf = std::memchr(text + at, '\n', bytes - at);
        const size_t end = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - text) : bytes;
        std::string line(text + at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A zero byte ends what the line can say.
        line.resize(std::strlen(line.c_str()));
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        line.erase(0, first);
        if (!started) {
            // The first non-blank line decides whether this is text at all; anything else lets
            // OnLoaded try the binary form.
            if (!StartsWith(line, "AreaNum:") && !StartsWith(line, "Area:")) return false;
            started = true;
        }
        if (!special) {
            // The announced number of areas is not used; the areas are counted as they are found.
            if (StartsWith(line, "AreaNum:")) continue;
            if (StartsWith(line, "Area:")) {
                FinishArea(&areas, &area, &open, height, heightValue);
                area = StageAreaTextRecord{};
                // Only the low byte is kept, so 257 becomes 1. The "ExAdj" lookup masks its number
                // the same way.
                area.number = NumberAfter(line, 5) & 0xFF;
                open = true;
                height = false;
                corners = 0;
            } else if (StartsWith(line, "position:")) {
                if (!open || corners >= 4) continue;
                ReadCorner(line, 9, area.corners[corners]);
                // Planes need all four corners, so they are computed when the last one arrives;
                // further "position:" lines are ignored.
                if (++corners == 4) ComputeEdgePlanes(&area);
            } else if (StartsWith(line, "height:")) {
                if (!open) continue;
                heightValue = std::strtof(line.c_str() + 7, nullptr);
                height = true;
            } else if (StartsWith(line, "Adjacent:")) {
                if (open) ParseAdjacency(line.c_str() + 9, line.size() - 9, &area);
            } else if (line.find("[EX_AREA_DATA]") != std::string::npos) {
                // The last ordinary area has no following "Area:" line to close it. It must be
                // finished and the list sorted here, because every special set copies this list.
                FinishArea(&areas, &area, &open, height, heightValue);
                std::stable_sort(areas.begin(), areas.end(),
                                 [](const StageAreaTextRecord& a, const StageAreaTextRecord& b) { return a.number < b.number; });
                special = true;
            }
            continue;
        }
        if (StartsWith(line, "[EX:")) {
            // Cleared before the limit check, so the "ExAdj" lines of a set that is not kept
            // cannot change the set before it.
            set = nullptr;
            if (m_textSets.size() >= kStageAreaTextMaxSets) continue;
            const size_t close = line.find(']', 4);
            // Counts from behind the four characters of "[EX:", so "[EX:abc]" has its bracket at 7
            // and a length of 3. Without a bracket the name runs to the end of the line.
            const size_t length = std::min<size_t>((close == std::string::npos ? line.size() : close) - 4, kSetNameChars);
            StageAreaTextSet made;
            MakeSetNameKey(line.c_str() + 4, length, made.key);
            // A set begins as a full copy of the ordinary areas, so areas without an "ExAdj" line
            // keep their usual neighbours, heights and planes.
            made.areas = areas;
            m_textSets.push_back(std::move(made));
            set = &m_textSets.back();
        } else if (StartsWith(line, "ExAdj") && set != nullptr) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            const int32_t number = NumberAfter(line, 5);
            for (StageAreaTextRecord& r : set->areas)
                if (r.number == (number & 0xFF)) {
                    // Replaces the area's whole adjacency, since ParseAdjacency clears the old
                    // entries first.
                    ParseAdjacency(line.c_str() + colon + 1, line.size() - colon - 1, &r);
                    break;
                }
        }
    }
    if (!started) return false;
    if (!special) {
        FinishArea(&areas, &area, &open, height, heightValue);
        std::stable_sort(areas.begin(), areas.end(),
                         [](const StageAreaTextRecord& a, const StageAreaTextRecord& b) { return a.number < b.number; });
    }
    m_textAreas = std::move(areas);
    return true;
}

// An index that names no special set falls back to the ordinary areas, so callers always get a
// list.
const std::vector<StageAreaTextRecord>& CFileStageArea::AreasInUse() const {
    if (m_textSetInUse >= 0 && m_textSetInUse < SpecialSetCount()) return m_textSets[size_t(m_textSetInUse)].areas;
    return m_textAreas;
}

std::vector<StageAreaTextRecord>& CFileStageArea::AreasInUse() {
    if (m_textSetInUse >= 0 && m_textSetInUse < SpecialSetCount()) return m_textSets[size_t(m_textSetInUse)].areas;
    return m_textAreas;
}

// A number outside the special sets returns to the ordinary areas. The flag is raised even if the
// choice stays the same, unlike in SelectSet.
void CFileStageArea::SelectAreaSet(int32_t n, uint8_t* changedFlag) {
    m_textSetInUse = n >= 0 && n < SpecialSetCount() ? n : -1;
    if (changedFlag != nullptr) *changedFlag = 1;
}

// Searches the text areas in use, in the half-open range lo to hi. The returned record may be
// edited, but changing its number would break the order this search needs.
StageAreaTextRecord* CFileStageArea::FindAreaRecord(int32_t number) {
    std::vector<StageAreaTextRecord>& list = AreasInUse();
    size_t lo = 0;
    size_t hi = list.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (list[mid].number == number) return &list[mid];
        if (list[mid].number < number) lo = mid + 1;
        else hi = mid;
    }
    return nullptr;
}

const StageAreaTextSet* CFileStageArea::SpecialSet(int32_t n) const {
    return n >= 0 && n < SpecialSetCount() ? &m_textSets[size_t(n)] : nullptr;
}

// Ignores the case of A to Z, because both sides go through MakeSetNameKey. Of several sets with
// the same key the first is found.
int32_t CFileStageArea::FindSpecialSet(const char* name) const {
    uint8_t key[kStageAreaSetKeyBytes];
    MakeSetNameKey(name, name != nullptr ? std::strlen(name) : 0, key);
    for (size_t i = 0; i < m_textSets.size(); ++i)
        if (std::memcmp(m_textSets[i].key, key, sizeof key) == 0) return static_cast<int32_t>(i);
    return -1;
}

// Checks the whole image into local tables and stores them only at the end. Old records are
// dropped first, so after a refusal RecordCount is 0 and the look-ups find nothing.
bool CFileStageArea::Parse(const uint8_t* data, size_t bytes) {
    using namespace file_stage_area_read;
    m_records.clear();
    m_setCount = m_currentSet = m_total = 0;
    if (data == nullptr || bytes < 8) return Refuse("shorter than its header");
    const uint32_t sets = ReadLe32(data);
    const uint32_t current = ReadLe32(data + 4);
    if (sets == 0 || sets > kStageAreaMaxSets) return Refuse("set count outside 1-16");
    if (current >= sets) return Refuse("current set outside the sets");
    if (bytes < 8 + size_t(sets) * 4) return Refuse("set table past the end");
    std::vector<StageAreaRecord> records;
    uint32_t starts[kStageAreaMaxSets] = {};
    uint32_t lengths[kStageAreaMaxSets] = {};
    for (uint32_t s = 0; s < sets; ++s) {
        const size_t offset = ReadLe32(data + 8 + s * 4);
        // Offsets count from the start of the file. Testing offset > bytes first keeps the
        // subtraction from wrapping around.
        if (offset > bytes || bytes - offset < 4) return Refuse("set offset past the end");
        const uint32_t count = data[offset];
        // Dividing the remaining bytes by the record size avoids a product that could overflow.
        // The 4 bytes taken off are the set's own header, whose first byte is the record count.
        if ((bytes - offset - 4) / kStageAreaRecordSize < count) return Refuse("records past the end");
        starts[s] = uint32_t(records.size());
        lengths[s] = count;
        for (uint32_t r = 0; r < count; ++r) {
            const uint8_t* p = data + offset + 4 + size_t(r) * kStageAreaRecordSize;
            StageAreaRecord rec;
            rec.id = int32_t(ReadLe32(p));
            for (int i = 0; i < 16; ++i) rec.planes[i / 4][i % 4] = ReadLeFloat(p + 4 + i * 4);
            for (int i = 0; i < 4; ++i) rec.centre[i] = ReadLeFloat(p + 68 + i * 4);
            rec.top = ReadLeFloat(p + 84);
            rec.bottom = ReadLeFloat(p + 88);
            rec.adjacencyCount = p[92];
            rec.nearCount = p[93];
            if (rec.adjacencyCount > kStageAreaMaxAdjacency) return Refuse("more than 64 adjacency ids");
            if (rec.nearCount > rec.adjacencyCount) return Refuse("near count above the adjacency count");
            std::memcpy(rec.listStarts, p + 94, kStageAreaLists);
            for (uint8_t start : rec.listStarts)
                if (start > rec.adjacencyCount) return Refuse("adjacency list starts past its ids");
            std::memcpy(rec.ids, p + 102, kStageAreaMaxAdjacency);
            // Ids must rise strictly within a set, which also refuses duplicates. Each set starts
            // its own order, hence the test of r.
            if (r > 0 && records.back().id >= rec.id) return Refuse("records not sorted by id");
            records.push_back(rec);
        }
    }
    m_records = std::move(records);
    std::memcpy(m_setStart, starts, sizeof starts);
    std::memcpy(m_setLength, lengths, sizeof lengths);
    m_setCount = sets;
    m_currentSet = current;
    m_total = uint32_t(m_records.size());
    return true;
}

// Raises the flag only on a real change and never clears it here; a set outside the file leaves
// the current one in place.
bool CFileStageArea::SelectSet(uint32_t set, uint8_t* changedFlag) {
    if (set >= m_setCount) return false;
    if (set != m_currentSet && changedFlag != nullptr) *changedFlag = 1;
    m_currentSet = set;
    return true;
}

uint32_t CFileStageArea::RecordCount() const { return m_setCount == 0 ? 0 : m_setLength[m_currentSet]; }

const StageAreaRecord* CFileStageArea::Record(uint32_t i) const {
    if (i >= RecordCount()) return nullptr;
    // All sets share one array. With sets of 3 and 5 records, set 1 starts at 3 and its record 1
    // is m_records[4].
    return &m_records[m_setStart[m_currentSet] + i];
}

// Searches only the current set of the binary form. mid stays below RecordCount, so Record cannot
// return null here.
const StageAreaRecord* CFileStageArea::FindArea(int32_t id) const {
    uint32_t lo = 0;
    uint32_t hi = RecordCount();
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const StageAreaRecord* r = Record(mid);
        if (r->id == id) return r;
        if (r->id < id) lo = mid + 1;
        else hi = mid;
    }
    return nullptr;
}
