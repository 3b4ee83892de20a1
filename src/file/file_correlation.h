// The correlation chart tables of the pause menu: groups of characters, the persons of the chart in sections
// and groups, and the diagram table whose blocks show the row that holds last and whose keyword column says
// how a connector between two boxes is drawn. Conditions read false when empty.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

class CFileCorrelationGroup : public CFileCSV {
public:
    CFileCorrelationGroup(const char* path, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    const char* GetGroupName(uint32_t row) const { return GetCell(0, row); }
    const char* GetGroupText(uint32_t row) const { return GetCell(2, row); }
    bool IsRowShown(uint32_t row) const;
    // Rows with a group name.
    uint32_t GetGroupCount() const;
    uint32_t GetRowCount() const { return BinaryTableRowCount(table); }
    const char* GetCell(uint32_t column, uint32_t row) const { return BinaryTableGetCell(table, column, row); }

    void* table = nullptr;
};

constexpr uint32_t kCorrelationGroups = 5;

class CFileCorrelationPerson : public CFileCSV {
public:
    CFileCorrelationPerson(const char* path, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    const char* GetSectionName(uint32_t row) const { return GetCell(0, row); }
    const char* GetPersonName(uint32_t row) const { return GetCell(1, row); }
    const char* GetListText(uint32_t row) const { return GetCell(2, row); }
    const char* GetFaceName(uint32_t row) const { return GetCell(3, row); }
    const char* GetExtraText(uint32_t row) const { return GetCell(4, row); }
    const char* GetTitleText(uint32_t row) const { return GetCell(6, row); }
    const char* GetDescription(uint32_t row) const { return GetCell(7, row); }
    bool IsRowShown(uint32_t row) const;
    // Membership of group 0-4 (column 8 + group); a group number of 5 or more reads group 0's column.
    bool IsInGroup(uint32_t row, uint32_t group) const;
    uint32_t GetSectionCount() const;
    uint32_t GetPersonCount() const;
    uint32_t GetRowCount() const { return BinaryTableRowCount(table); }
    const char* GetCell(uint32_t column, uint32_t row) const { return BinaryTableGetCell(table, column, row); }

    void* table = nullptr;
};

// Connector keyword bits.
enum : uint32_t {
    kConnectStartU = 0x1,
    kConnectStartB = 0x2,
    kConnectStartL = 0x4,
    kConnectStartR = 0x8,
    kConnectStartM1 = 0x10,
    kConnectStartC = 0x20,
    kConnectStartP1 = 0x40,
    kConnectGoalU = 0x100,
    kConnectGoalB = 0x200,
    kConnectGoalL = 0x400,
    kConnectGoalR = 0x800,
    kConnectGoalM1 = 0x1000,
    kConnectGoalC = 0x2000,
    kConnectGoalP1 = 0x4000,
    kConnectTurn3To1 = 0x10000,
    kConnectStraightHalf = 0x20000,
    kConnectExpandLU = 0x1000000,
    kConnectExpandRB = 0x2000000,
};

class CFileCorrelationDiagram : public CFileCSV {
public:
    static constexpr uint32_t kNoRow = 0xFFFFFFFFu;

    CFileCorrelationDiagram(const char* path, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // The cell, or when it is empty that of the nearest row above that has one; null for row -1 or when none.
    const char* GetInheritedCell(uint32_t column, uint32_t row) const;
    // The shown entries: per block its active row (the last whose condition holds), and the row below it when
    // the two form a "→" / "←" pair.
    uint32_t GetEntryCount() const;
    // The row of shown entry n; -1 when there is none.
    int32_t GetEntryRow(uint32_t n) const;
    uint32_t GetConnectorFlags(uint32_t row) const;
    const char* GetCell(uint32_t column, uint32_t row) const { return BinaryTableGetCell(table, column, row); }
    uint32_t GetColumnType(uint32_t column) const { return BinaryTableColumnType(table, column); }

    void* table = nullptr;

private:
    // Walks the entries in order; stops and returns the row of entry `wanted` when it is reached, else the count.
    uint32_t WalkEntries(uint32_t wanted, int32_t* rowOut) const;
};
