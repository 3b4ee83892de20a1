// The ribbon styles of the track parameter file "track_data": shared style records, then named entries that
// point at a shared record or carry their own. Stored big-endian; the table holds the records converted to
// host order.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kTrackStyleBytes = 48;
constexpr uint32_t kTrackNameEntryBytes = 14;
constexpr uint32_t kTrackNameBytes = 12;

// Style flags of a ribbon.
constexpr uint32_t kTrackStyleStraighten = 0x01;
constexpr uint32_t kTrackStyleRim = 0x02;
constexpr uint32_t kTrackStyleAdditive = 0x08;
constexpr uint32_t kTrackStyleScaled = 0x10;      // scene pass 13, colours scaled by the colour factor
constexpr uint32_t kTrackStyleRefraction = 0x20;  // scene pass 19
constexpr uint32_t kTrackStyleSecondSet = 0x40;
constexpr uint32_t kTrackStyleNaturalSpline = 0x80;

// One ribbon style, in the file's layout (48 bytes).
struct TrackParam {
    uint8_t colourA[4] = {0xFF, 0xFF, 0xFF, 0xFF};  // alpha, blue, green, red
    uint8_t colourB[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    float spreadFirst = 1.0f;
    float spreadLast = 1.0f;
    uint8_t fadeStep = 25;
    uint8_t columnA = 0;  // bit 7: no texture requests
    uint8_t mode = 0;     // 2: no fade along the ribbon, shorter life
    uint8_t byte19 = 0;
    float scrollAlong = 0.0f;
    float scrollAcross = 0.0f;
    uint32_t flags = 0;
    float refraction = 1.0f;
    uint8_t columnB = 0;
    uint8_t unread37[3] = {};
    float colourFactor = 1.0f;
    uint8_t kept[4] = {};
};
static_assert(sizeof(TrackParam) == kTrackStyleBytes);

struct TrackNameEntry {
    char name[kTrackNameBytes];
    uint8_t shared;  // not 0: uses shared record `index`; 0: its own inline record `index`
    uint8_t index;
};
static_assert(sizeof(TrackNameEntry) == kTrackNameEntryBytes);

// Result of a parse.
enum class TrackDataStatus : int32_t {
    kOk = 0,
    kTruncated,     // a count or record runs past the end
    kBadIndex,      // a shared entry names a record past the shared count
    kInlineCount,   // the inline records found differ from the count K
};

class TrackDataTable {
public:
    TrackDataTable() = default;
    ~TrackDataTable() { Clear(); }
    TrackDataTable(const TrackDataTable&) = delete;
    TrackDataTable& operator=(const TrackDataTable&) = delete;

    // Frees what it held, then builds the three arrays from the file's bytes; a file that does not add up
    // leaves the table empty.
    TrackDataStatus Load(const void* bytes, size_t size);
    void Parse(const void* bytes, size_t size) { Load(bytes, size); }
    void Clear();

    // The style of entry i: its shared or inline record; null for an entry past the table.
    const TrackParam* ParamOf(uint32_t entry) const;

    uint32_t sharedCount = 0;
    TrackParam* shared = nullptr;
    uint32_t nameCount = 0;
    TrackNameEntry* names = nullptr;
    uint32_t inlineCount = 0;
    TrackParam* inlines = nullptr;
};
using TrackParamTable = TrackDataTable;

// One record from 48 big-endian bytes.
TrackParam ReadTrackParam(const uint8_t* bytes);
