// The character data every human shares: the human info file ("info.bin": one 32-byte record per character
// model, then the table of their name keys), the human lists (named groups of characters) and the colour
// list, with the name-key lists that name their entries.
// Each kind of record is found by name through its own table of 1,024 buckets (the low 10 bits of the key's
// 16-bit sum, chains with the newest node in front) and is kept, in creation order, in a list of its kind.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kHumanFileHeaderBytes = 32;
constexpr uint32_t kHumanInfoRecordBytes = 32;
constexpr uint32_t kHumanNameKeyBytes = 32;
constexpr uint32_t kHumanInfoFiles = 4;  // info files parsed at the same time

// The walker kind table: 32-bit attribute words by human-info kind code (0-210). Its contents and where they
// come from are not given, so every word is 0 until its owner (or a test) fills it.
constexpr uint32_t kWalkerKindCodes = 211;
inline uint32_t g_WalkerKindTable[kWalkerKindCodes] = {};

namespace human_draw {

// A record's node in its kind's name-key table: chain links, the record it stands for, the table number
// (always 0) and a copy of the key.
struct NameKeyNode {
    NameKeyNode* prev = nullptr;
    NameKeyNode* next = nullptr;
    void* owner = nullptr;
    uint32_t table = 0;
    uint8_t key[32] = {};
};

// The info of one character model: its record of "info.bin" and the name key it is registered under.
class CHumanInfo {
public:
    CHumanInfo(const uint8_t* record, const uint8_t* nameKey);
    // An info of no file and no name, not listed (a caller's own record).
    CHumanInfo() : record(nullptr), nameKey{} {}
    virtual ~CHumanInfo();
    const uint8_t* record;
    uint8_t nameKey[32];
    // The kind's list in creation order (a caller's own info is in none).
    CHumanInfo* next = nullptr;
    CHumanInfo* prev = nullptr;
    NameKeyNode node;
    bool listed = false;
    int32_t refCount = 1;

    // The info registered under a model's name key, or null.
    static CHumanInfo* FindByName(const uint8_t key[32]);

    // Record fields (a caller's own info without record answers from m_kind and zeros).
    uint8_t GetHeightClass() const { return record != nullptr ? record[22] : 0; }
    uint8_t GetVoiceKind() const { return record != nullptr ? record[27] : 0; }
    uint8_t GetLookGroup() const { return record != nullptr ? record[21] : 0; }
    uint8_t GetColourIndex() const { return record != nullptr ? record[16] : 0; }
    // The colour word: colour index, second colour index, variation, second variation (low byte first).
    uint32_t GetColourWord() const;
    uint8_t GetFlagByte() const { return record != nullptr ? record[20] : 0; }
    uint32_t GetMaterialMask() const;
    // The first and second part as name keys of the file's name table; null when absent or out of range.
    const uint8_t* GetFirstPart() const { return PartKey(2); }
    const uint8_t* GetSecondPart() const { return PartKey(4); }
    uint8_t GetHeightVariationMode() const { return record != nullptr ? record[23] : 0; }

    // The kind byte, capped at 210; codes 0, 3, 4 and 5 are the four protagonists' body kinds.
    static int32_t GetKindCode(const CHumanInfo* info) {
        const int32_t k = info->record != nullptr ? info->record[24] : info->m_kind;
        return k > 210 ? 210 : k;
    }
    // 0-3 for the protagonists' kind codes 0, 3, 4, 5; else 4.
    static int32_t GetProtagonistIndex(const CHumanInfo* info);
    // The class 0-23; 10 when above 23.
    int32_t GetClass() const;
    // 1 or 2; others count as 0.
    int32_t GetPartKind() const;
    // The height in centimetres of the height class; 0xFFFF for a class of 19 or more.
    int32_t GetHeight() const;
    // A height variation by mode: 0; one of -5, 0, 5; one of -10 to 10 in steps of 5; 0xFFFF otherwise.
    int32_t GetHeightVariation() const;
    int32_t m_kind = 0;
    // Set by the parser: the file's name table and its entry count, for the part indexes.
    const uint8_t* nameTable = nullptr;
    uint32_t nameCount = 0;
    // ---- face records: the face index (0xFFFF none) into a table of 32-byte face records, each a name key
    // of the face model; the parser sets them to the first part over the file's name table.
    uint16_t faceIndex = 0xFFFF;
    const uint8_t* faceRecords = nullptr;
    uint32_t faceRecordCount = 0;

private:
    const uint8_t* PartKey(int offset) const;
};

// A named group of characters; it owns its buffer.
class CHumanList {
public:
    CHumanList(const uint8_t nameKey[32], void* buffer, uint32_t size);
    virtual ~CHumanList();
    static CHumanList* FindByName(const uint8_t key[32]);
    // The entry count (0 when the data is too short for its header or its entries).
    uint32_t EntryCount() const;
    float TotalWeight() const;
    // Entry i: its name index into the global human name table and its cumulative weight.
    uint16_t EntryNameIndex(uint32_t i) const;
    float EntryWeight(uint32_t i) const;
    // The name key of entry i in the global human name table, or null when out of range.
    const uint8_t* EntryName(uint32_t i) const;
    // The next member in rotation that does not look like any of the given infos; its name key (null for
    // an empty list).
    const uint8_t* PickDistinct(CHumanInfo* const* infos, uint32_t count);
    int32_t rotation = -1;
    uint8_t nameKey[32];
    void* buffer;
    uint32_t size;
    int32_t refCount = 1;
    CHumanList* next = nullptr;
    CHumanList* prev = nullptr;
    NameKeyNode node;
};

// The single colour list over the first colour table.
class CColorList {
public:
    CColorList(void* buffer, uint32_t size);
    virtual ~CColorList();
    void* buffer;
    uint32_t size;
    uint32_t elementLists = 0;  // 1 once the element lists were built
    uint32_t EntryCount() const;
    // The element of one colour-table entry, found by the entry's part name: its colour count and base.
    struct CElementList {
        uint8_t key[32];
        uint8_t count;
        uint8_t base;
        int32_t nextInBucket;  // the next element of the same hash bucket, -1 at the end
    };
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

// The first and the number of the info objects (in creation order).
human_draw::CHumanInfo* FirstHumanInfo();
uint32_t HumanInfoCount();

human_draw::CHumanList* FindHumanList(const uint8_t nameKey[32]);
// A new human list that takes over the buffer (a big-endian block is swapped in place first).
human_draw::CHumanList* CreateHumanList(const uint8_t nameKey[32], void* buffer, uint32_t size);
// Drops one reference of a list, deleting it (and its data) at zero.
void ReleaseHumanList(human_draw::CHumanList* list);
// Drops references of the first list until no list is left.
void ReleaseAllHumanLists();
human_draw::CHumanList* FirstHumanList();
uint32_t HumanListCount();

// Creates the colour list over the buffer when none exists: true when it took the buffer (the caller frees
// a buffer that was not taken). A big-endian table (byte 5 set) is swapped in place.
bool CreateColorList(void* buffer, uint32_t size);
human_draw::CColorList* GetColorList();
// One element list per colour-table entry, keyed by the entry's name.
void BuildElementLists();
// The colour count and colour base of a part name: true when the name is known; otherwise false with 1
// colour from base 0.
bool LookupElement(const uint8_t nameKey[32], int32_t* colourCount, int32_t* colourBase);
// The element of a part name, or null when the name is not in the colour table.
const human_draw::CColorList::CElementList* FindElement(const uint8_t nameKey[32]);
uint32_t ElementCount();
// Drops the element lists and deletes the colour list, which frees its block.
void ReleaseElementLists();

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

// The generic onlooker model name: "HAZURO_AUDIENCE" while the stage's human preload holds the city
// district's pack, else "c_em_default".
const char* GetDefaultAudienceModelName();
// The model name of a human-info record by id; null when there is none. The info file numbers its records
// by position only and what a human-info id is is not given, so every id names "c_em_default".
inline const char* GetHumanInfoModelName(int32_t id) {
    (void)id;
    return "c_em_default";
}
