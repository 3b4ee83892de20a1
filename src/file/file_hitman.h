// The hitman target table and the two ordered lists the hitman activity shows: the targets inside the city
// district and all targets, built from the table and the current story flags.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

// The picture shown while a target's picture is hidden.
inline constexpr const char* kHitmanHiddenPicture = "hitman00";

class CFileHitman : public CFileCSV {
public:
    CFileHitman(const char* path, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    uint32_t GetRowCount() const { return BinaryTableRowCount(table); }
    const char* GetCell(uint32_t column, uint32_t row) const { return BinaryTableGetCell(table, column, row); }
    uint32_t GetColumnType(uint32_t column) const { return BinaryTableColumnType(table, column); }
    // Sets or clears the story flag of the first term of the row's under-way condition; nothing when the
    // condition is empty.
    void SetUnderWayFlag(uint32_t row, bool on) const;

    void* table = nullptr;
};

// The hitman table the activity reads; null until it is loaded.
inline CFileHitman* g_pFileHitman = nullptr;

// The activity's two lists of table rows, over g_pFileHitman. A position names an entry of the current list:
// the all-targets list while `mode` is non-zero, else the district list.
class HitmanTargetList {
public:
    HitmanTargetList() = default;
    ~HitmanTargetList() { Free(); }
    HitmanTargetList(const HitmanTargetList&) = delete;
    HitmanTargetList& operator=(const HitmanTargetList&) = delete;

    // Mode 2, everything cleared, then Build.
    void Init();
    // Rebuilds both lists from the table and the current flags (heap category 2D).
    void Build();
    void Free();

    // Texts of the row at a position, "" when the cell is empty or the position is past the list.
    const char* GetName(uint32_t position) const;
    const char* GetText2(uint32_t position) const { return Text(2, position); }
    const char* GetPlace(uint32_t position) const { return Text(3, position); }
    const char* GetText4(uint32_t position) const { return Text(4, position); }
    const char* GetText5(uint32_t position) const { return Text(5, position); }
    const char* GetText6(uint32_t position) const { return Text(6, position); }
    const char* GetPicture(uint32_t position) const;
    int32_t IsAvailable(uint32_t position) const { return Condition(7, position); }
    int32_t IsUnderWay(uint32_t position) const { return Condition(8, position); }
    int32_t IsFinished(uint32_t position) const { return Condition(9, position); }
    int32_t IsPictureOn(uint32_t position) const;

    // Values of the current list.
    uint32_t GetCount() const { return mode != 0 ? foundCount : districtCount; }
    int32_t HasUnderWay() const { return mode != 0 ? outsideUnderWay : districtUnderWay; }
    int32_t HasAvailable() const { return mode != 0 ? outsideAvailable : districtAvailable; }
    int32_t GetLastUnderWayPosition() const { return mode != 0 ? lastOutsideUnderWay : lastDistrictUnderWay; }
    // The position in the current list of the row whose target id is `id` (row 0 when none); 0 when absent.
    uint32_t FindById(int32_t id) const;
    // The table row at a position of the current list; -1 past it.
    int32_t RowAt(uint32_t position) const;

    int32_t mode = 2;
    int32_t* allList = nullptr;
    int32_t* districtList = nullptr;
    uint32_t foundCount = 0;
    uint32_t districtCount = 0;
    int32_t districtAvailable = 0;
    int32_t outsideAvailable = 0;
    int32_t districtUnderWay = 0;
    int32_t outsideUnderWay = 0;
    int32_t lastDistrictUnderWay = 0;
    int32_t lastOutsideUnderWay = 0;
    int32_t waitingOutside = -1;
    int32_t districtWaiting = 0;
    uint32_t rowCount = 0;  // entries of each list

private:
    const char* Text(uint32_t column, uint32_t position) const;
    int32_t Condition(uint32_t column, uint32_t position) const;
};
