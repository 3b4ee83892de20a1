// The placement tool's catalogue of particle effects: the particle list (one particle per CSV row) filed under
// the first three characters of each code in a fixed three-level table, each third-level group holding its
// description and its particles sorted by number. Constructing the catalogue loads the list.
#pragma once

#include <cstdint>

struct PtcItem {
    int32_t number;  // the code's characters from the fourth on, as a decimal number
    char* name;      // column 1
    char* comment;   // column 2
    int32_t id;      // PtcCsv::CodeToId, -1 unless the code has 7 characters
};

struct PtcCategory3 {
    uint8_t character;  // the code's third character
    char* groupText;    // column 4 of the group's first row
    int32_t itemCount;
    PtcItem* items;  // sorted by number
};

struct PtcCategory2 {
    static constexpr int32_t kSlots = 32;
    uint8_t character;
    int32_t count;
    PtcCategory3 entries[kSlots];
};

struct PtcCategory1 {
    static constexpr int32_t kSlots = 32;
    uint8_t character;
    int32_t count;
    PtcCategory2 entries[kSlots];
};

// Where the particle list lives (by default "D:/Project/Vosk/middle_file/effect/particle/ptc.csv");
// settable, since the tool's data sits wherever its checkout is.
extern char PtcCsvPath[260];
constexpr const char* kPtcCsvUnreachableMessage =
    "CSVにアクセスできません.\r\nHalvenkitで\r\nD:\\Project\\Vosk\\middle_file\\effect\\particle\\ptc.csv\r\n"
    "を落として下さい\r\nもしくはptc.csvを閉じて下さい";

class PtcCsv {
public:
    static constexpr int32_t kSlots = 32;
    static constexpr const char* kHeapTag = "tool_src/ZoZorir/ElementProp/ptc_csv";

    PtcCsv();
    virtual ~PtcCsv();
    PtcCsv(const PtcCsv&) = delete;
    PtcCsv& operator=(const PtcCsv&) = delete;

    // Builds the table from the particle list: none when the list cannot be opened (with a message), empty
    // when it cannot be read. Rows with fewer than six cells, codes shorter than three characters and rows
    // that would need a 33rd entry at a level are passed over.
    void Load();
    // Frees every text, item array and the table; the count stays.
    void Release();
    // No table and count 0, without freeing anything.
    void Init();
    PtcCategory1* GetTable() const { return m_table; }
    int32_t GetCount() const { return m_count; }

    // (c0 x 676 + c1 x 26 + c2 - 45727) x 10000 + the number from the fourth character; -1 for a null code or
    // one whose length is not 7.
    static int32_t CodeToId(const char* code);

private:
    PtcCategory1* m_table = nullptr;
    int32_t m_count = 0;
};

// Frees the block (vqd::heap_free) and clears the pointer; nothing for null.
void FreeAndClear(void** block);
