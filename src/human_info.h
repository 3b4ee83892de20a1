// The character data every human shares: the human info file ("info.bin": one 32-byte record per character
// model, then the table of their name keys), the human lists (named groups of characters) and the colour
// list, with the name-key lists that name their entries.
// The info objects, human lists and colour list themselves are the human drawing's; minimal for now: an
// info object keeps its record and name key, a list or colour table keeps its buffer.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kHumanFileHeaderBytes = 32;
constexpr uint32_t kHumanInfoRecordBytes = 32;
constexpr uint32_t kHumanNameKeyBytes = 32;
constexpr uint32_t kHumanInfoFiles = 4;  // info files parsed at the same time

namespace human_draw {

// The info of one character model: its record of "info.bin" and the name key it is registered under.
class CHumanInfo {
public:
    CHumanInfo(const uint8_t* record, const uint8_t* nameKey);
    // An info of no file and no name, not listed (a caller's own record).
    CHumanInfo() : record(nullptr), nameKey{} {}
    virtual ~CHumanInfo();
    const uint8_t* record;
    uint8_t nameKey[32];
    CHumanInfo* next = nullptr;
    // Minimal for now: the record bytes that hold them are the human drawing's to fix.
    uint8_t GetHeightClass() const { return record != nullptr ? record[16] : 0; }
    uint8_t GetVoiceKind() const { return record != nullptr ? record[21] : 0; }
    // The kind byte, capped at 210; codes 0, 3, 4 and 5 are the four protagonists' body kinds. Minimal for
    // now: the value a caller set.
    static int32_t GetKindCode(const CHumanInfo* info) { return info->m_kind > 210 ? 210 : info->m_kind; }
    int32_t m_kind = 0;
};

// A named group of characters; it owns its buffer.
class CHumanList {
public:
    CHumanList(const uint8_t nameKey[32], void* buffer, uint32_t size);
    virtual ~CHumanList();
    uint8_t nameKey[32];
    void* buffer;
    uint32_t size;
    int32_t refCount = 1;
    CHumanList* next = nullptr;
};

// The single colour list over the first colour table.
class CColorList {
public:
    CColorList(void* buffer, uint32_t size);
    virtual ~CColorList();
    void* buffer;
    uint32_t size;
    uint32_t elementLists = 0;
};

}  // namespace human_draw

// Parses "info.bin" in place (size bytes): byte-swaps a big-endian file, links every record to the name table
// and creates one info object per record whose name index lies in the table. Returns the buffer, or null
// for no buffer, size 0, a file too short for its counts, or when no room is left to keep the file's info.
void* ParseHumanInfoFile(void* buffer, uint32_t size);
// Destroys the info objects of a parsed file and frees their table.
void ReleaseHumanInfoFile(void* buffer);
// The info object registered under a model's name key, or null.
human_draw::CHumanInfo* FindHumanInfo(const uint8_t nameKey[32]);

human_draw::CHumanList* FindHumanList(const uint8_t nameKey[32]);
// A new human list that takes over the buffer.
human_draw::CHumanList* CreateHumanList(const uint8_t nameKey[32], void* buffer, uint32_t size);
void DestroyHumanLists();

// Creates the colour list over the buffer when none exists: true when it took the buffer (the caller frees
// a buffer that was not taken). A big-endian table (byte 5 set) is swapped in place.
bool CreateColorList(void* buffer, uint32_t size);
human_draw::CColorList* GetColorList();
// One element list per colour-table entry.
void BuildColorElementLists();
void DestroyColorLists();

// The name-key lists of the human lists and of the colours ("name_list" members), owned by their loaders.
struct HumanNameList {
    void* buffer = nullptr;
    uint32_t size = 0;
};
extern HumanNameList g_HumanNameList;
extern HumanNameList g_ColorNameList;

// Fixes a name-key list file up in place: a 32-byte header whose byte 5 is set when big-endian and whose
// word at 16 counts the 32-byte entries from byte 32. A big-endian list has byte 5 cleared, its count and
// the 16-bit sum of every entry swapped. The entry count, or 0 when the entries do not fit in size bytes
// (the list is then left as it was).
uint32_t SwapNameKeyList(void* buffer, uint32_t size);
