/*
 * Turns the bytes of an action-set file into native lists and answers lookups on them by set and
 * key. OnLoaded passes the buffer to Parse, which fills a separate Lists and installs it once
 * every check has passed; until then the getters and lookups on it give 0, -1 or null. Sets share
 * one flat entry list, cut into ranges by their end values, and CollectRun walks the range that
 * CollectIds draws from. Motion ids are looked up once, while parsing, so the property file has to
 * be ready before this one is parsed.
 */
#include "src/motion/file_motion_set.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/motion_bytes.h"
#include "src/motion/motion_manager.h"
#include "src/wanderer/random15.h"

// The end values are cumulative: ends {3, 5} give set 0 the entries 0..2 and set 1 the entries
// 3..4. keys and ids run in parallel, one element per entry.
struct CFileMotionSet::Lists {
    std::vector<std::string> set_names;
    std::vector<std::string> key_names;
    std::unordered_map<std::string, int32_t> set_map;
    std::unordered_map<std::string, int32_t> key_map;
    std::vector<uint16_t> ends;   // per set: the end of its entries
    std::vector<uint16_t> keys;   // per entry: its key number
    std::vector<int32_t> ids;     // per entry: its motion id (0 when the property file lacks the name)
};

namespace {
namespace motion_set_file {

constexpr uint64_t kListsStart = 16;

// Reads zero-terminated strings up to a single 0xFF byte; false when a string or the end mark is missing.
bool ReadStrings(const Motion::TableBytes& in, uint64_t* pos, std::vector<std::string>* out) {
    for (;;) {
        uint8_t b = 0;
        if (!in.U8(*pos, &b)) return false;
        // The mark is tested at the start of a string, and pos is left just behind it, where the
        // next table begins.
        if (b == 0xFF) {
            ++*pos;
            return true;
        }
        size_t length = 0;
        const char* s = in.String(*pos, &length);
        if (s == nullptr) return false;
        // The text is copied, so the list does not depend on the file buffer.
        out->emplace_back(s, length);
        *pos += length + 1;
    }
}

bool Parse(const void* data, size_t size, const CFileMotionProperty* property, CFileMotionSet::Lists* l) {
    if (data == nullptr || size < kListsStart) return false;
    // Byte 5 is read directly, before the bounds-checked reader exists; the size test above covers
    // it.
    const Motion::TableBytes in(data, size, static_cast<const uint8_t*>(data)[5] != 0);
    uint64_t pos = kListsStart;
    if (!ReadStrings(in, &pos, &l->set_names) || !ReadStrings(in, &pos, &l->key_names)) return false;
    if (pos & 1) ++pos;  // the end values start at an even position
    // The table of ends has no count of its own: there is one value per set name, just as there is
    // one key number per entry name further down.
    const uint64_t setCount = l->set_names.size();
    // Has checks the whole table at once, which is why the loop can ignore the results of U16.
    if (!in.Has(pos, setCount * 2)) return false;
    l->ends.resize(setCount);
    for (uint64_t s = 0; s < setCount; ++s) in.U16(pos + 2 * s, &l->ends[s]);
    pos += setCount * 2;
    std::vector<std::string> entryNames;
    if (!ReadStrings(in, &pos, &entryNames)) return false;
    if (pos & 1) ++pos;
    const uint64_t entryCount = entryNames.size();
    if (!in.Has(pos, entryCount * 2)) return false;
    l->keys.resize(entryCount);
    for (uint64_t e = 0; e < entryCount; ++e) in.U16(pos + 2 * e, &l->keys[e]);
    // Ends may repeat (an empty set) but not fall or pass the entry count: with 5 entries, 3, 3, 5
    // is accepted and 3, 2 is refused. CollectRun indexes keys and ids without further checks
    // because of this.
    uint16_t previous = 0;
    for (uint16_t end : l->ends) {
        if (end < previous || end > entryCount) return false;
        previous = end;
    }
    l->ids.resize(entryCount);
    for (uint64_t e = 0; e < entryCount; ++e)
        l->ids[e] = property != nullptr ? property->FindByName(entryNames[e].c_str()) : 0;
    // emplace keeps the first of two equal names, so a duplicate resolves to its lowest number.
    for (size_t i = 0; i < l->set_names.size(); ++i) l->set_map.emplace(l->set_names[i], int32_t(i));
    for (size_t i = 0; i < l->key_names.size(); ++i) l->key_map.emplace(l->key_names[i], int32_t(i));
    return true;
}

int32_t Lookup(const std::unordered_map<std::string, int32_t>& map, const char* name) {
    // find would build a std::string from the pointer, which must not be null.
    if (name == nullptr) return -1;
    const auto it = map.find(name);
    return it != map.end() ? it->second : -1;
}

}  // namespace motion_set_file
}  // namespace

CFileMotionSet::CFileMotionSet(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking,
                               const CFileMotionProperty* property)
    : CFileBase(path, heapCategory, loadMode, blocking), property_(property) {}

CFileMotionSet::~CFileMotionSet() = default;

void CFileMotionSet::OnLoaded(uint32_t size, int32_t result, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    if (!Parse(buffer, size)) vqd::debug_print("action-set file \"%s\": refused, its lists do not fit the file\n", path);
}

bool CFileMotionSet::Parse(const void* data, size_t size) {
    if (property_ == nullptr && MotionManager::Get() != nullptr) property_ = MotionManager::Get()->GetPropertyFile();
    // Parsing into a separate object leaves the lists of an earlier successful parse in place when
    // this file is refused.
    auto parsed = std::make_unique<Lists>();
    if (!motion_set_file::Parse(data, size, property_, parsed.get())) return false;
    lists_ = std::move(parsed);
    return true;
}

bool CFileMotionSet::IsReady() const { return lists_ != nullptr; }
int32_t CFileMotionSet::GetSetCount() const { return lists_ ? int32_t(lists_->set_names.size()) : 0; }
int32_t CFileMotionSet::GetKeyCount() const { return lists_ ? int32_t(lists_->key_names.size()) : 0; }
int32_t CFileMotionSet::GetEntryCount() const { return lists_ ? int32_t(lists_->ids.size()) : 0; }

const char* CFileMotionSet::GetSetName(int32_t set) const {
    return lists_ && set >= 0 && set < GetSetCount() ? lists_->set_names[size_t(set)].c_str() : nullptr;
}

const char* CFileMotionSet::GetKeyName(int32_t key) const {
    return lists_ && key >= 0 && key < GetKeyCount() ? lists_->key_names[size_t(key)].c_str() : nullptr;
}

// Works without a loaded set file, but needs property_, which comes from the constructor or from
// the first Parse that finds a motion manager.
int32_t CFileMotionSet::FindByName(const char* name) const {
    return property_ != nullptr ? property_->FindByName(name) : 0;
}

// The run ends at the first entry with another key: for keys 4, 4, 7, 4 and key 4 it returns two
// ids, not three. Entries whose name was not resolved are copied as 0.
uint32_t CFileMotionSet::CollectRun(int32_t* out, uint32_t capacity, int32_t set, int32_t key) const {
    if (!lists_ || set < 0 || set >= GetSetCount()) return 0;
    const uint32_t first = set > 0 ? lists_->ends[size_t(set) - 1] : 0;
    const uint32_t last = lists_->ends[size_t(set)];
    uint32_t n = 0;
    for (uint32_t e = first; e < last && n < capacity; ++e) {
        if (int32_t(lists_->keys[e]) == key)
            out[n++] = lists_->ids[e];
        else if (n > 0)
            break;
    }
    return n;
}

int32_t CFileMotionSet::CollectIds(int32_t set, int32_t key) const {
    int32_t gathered[kMaxAlternatives];
    const uint32_t n = CollectRun(gathered, kMaxAlternatives, set, key);
    // Leaving here avoids a modulo by zero and takes no random draw. Otherwise a draw of 7 with 3
    // ids picks gathered[1].
    if (n == 0) return 0;
    return gathered[uint32_t(Random15()) % n];
}

int32_t CFileMotionSet::FindIdByNames(const char* setName, const char* keyName) const {
    const int32_t set = FindSet(setName), key = FindKey(keyName);
    return set < 0 || key < 0 ? 0 : CollectIds(set, key);
}

int32_t CFileMotionSet::FindSet(const char* name) const { return lists_ ? motion_set_file::Lookup(lists_->set_map, name) : -1; }
int32_t CFileMotionSet::FindKey(const char* name) const { return lists_ ? motion_set_file::Lookup(lists_->key_map, name) : -1; }
