// The placement tool's list of accessories: the reactive-object kinds whose parameter files are named with
// "AC". Built once, by the constructor, from every parameter file under the tool's source-data folder (and its
// sub-folders): each entry keeps the accessory's id, its name, the body places it attaches to and its model path
// rewritten to the game's data folder.
#pragma once

#include <cstdint>
#include <memory>

// Attachment bits: 0 right hand, 1 left hand, 2 head, 3 chest.
struct AccessoryEntry {
    uint32_t attachment = 0;
    int32_t memoryCost = -1;  // measured by the export
    char id[16] = {};
    char name[260] = {};
    char mesh[260] = {};
};

class CAccessoryList {
public:
    static constexpr uint32_t kSlots = 512;
    static constexpr uint32_t kAnyKind = 4;  // kinds 0-3 are the attachment bit numbers
    static constexpr const char* kRootPattern = "middle_file/reactive_obj/parameters/*";
    // Relative to the working directory.
    static constexpr const char* kExportPath = "middle_file/scenario/message/WdrAccessory.csv";
    static constexpr const char* kExportQuestion = "WDR小物リスト(WdrAccessory.csv)を作る？";
    static constexpr const char* kExportHeapTag = "iTool_src/dispose/dispose_Accessory_w32";

    // A zero `ask` switches the export off.
    explicit CAccessoryList(int32_t ask);
    ~CAccessoryList();
    CAccessoryList(const CAccessoryList&) = delete;
    CAccessoryList& operator=(const CAccessoryList&) = delete;

    // Adds an entry for every accessory parameter file in the folder `pattern` (ending in "*") and, depth
    // first, its sub-folders.
    void ScanFolder(const char* pattern);
    // Kind 4: the entry count; 0-3: the entries with that attachment bit.
    uint32_t CountByKind(uint32_t kind) const;
    // Kind 4: the entry in slot n; 0-3: the n-th entry (slot order) with that bit; null when there is none.
    const AccessoryEntry* GetEntryByKind(uint32_t kind, uint32_t n) const;
    void FreeEntry(uint32_t slot);
    // Asks once whether to write the list to kExportPath and, on OK, measures each accessory's memory cost
    // (still -1) by loading its reactive-object files alone, then writes one line per entry. Does nothing
    // once an export was written or declined.
    void ExportCsv();

    uint32_t EntryCount() const { return entryCount; }
    bool ExportDone() const { return exportDone != 0; }

private:
    void ReadParameterFile(const char* path);

    uint32_t entryCount = 0;
    std::unique_ptr<AccessoryEntry> entries[kSlots];
    int32_t exportDone = 0;
    int32_t comStarted = 0;
};
