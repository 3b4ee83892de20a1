// The placement tool's reader of comma-separated text: the whole file in memory, one row per line, cells
// split at every comma (no quoting), each cell's text with its value read as a decimal integer. Rows end at
// LF; the number of rows is one more than the number of CR LF pairs, so a file with LF-only line ends reads
// as its first line alone. Out-of-range arguments answer with an empty result, never an error.
#pragma once

#include <cstdint>

// One cell: its bytes (null when empty) and their value as a decimal integer (0 when empty).
struct CsvCell {
    char* text = nullptr;
    int32_t value = 0;
};

// One row: its line as read (null when empty) and its cells left to right.
struct CsvRow {
    char* line = nullptr;
    uint32_t cellCount = 0;
    CsvCell* cells = nullptr;
};

class CCsv {
public:
    // Every block the reader takes comes from the game heap under "INSTANCE" with this tag.
    static constexpr const char* kHeapTag = "tool_src/ZoZorir/ElementProp/CSV";

    CCsv();
    // Loads the file at once when the path is not null (its result is not kept).
    explicit CCsv(const char* path);
    virtual ~CCsv();
    CCsv(const CCsv&) = delete;
    CCsv& operator=(const CCsv&) = delete;

    // The empty state: no rows, no index, both counts 0 (what it held is not released).
    void Init();
    // Releases every line, cell text, cell array, the row array and the cell index.
    void Clear();
    // Reads and parses the file; false, the table kept, when it cannot be opened or its size does not fit a
    // signed 32-bit count.
    bool Load(const char* path);
    // Builds the table from the text, replacing what was held; false only for a null text.
    bool Parse(const char* text);

    uint32_t GetRowCount() const { return m_rowCount; }
    uint32_t GetColumnCount(uint32_t row) const;
    const char* GetCell(uint32_t row, uint32_t column) const;
    int32_t GetCellValue(uint32_t row, uint32_t column) const;
    // Copies the cell's text, cut to the destination's size with its terminator; the empty string for an
    // empty or missing cell; nothing for a null destination or a size of 0.
    void CopyCell(char* destination, uint32_t size, uint32_t row, uint32_t column) const;
    uint32_t GetCellTotal() const { return m_cellTotal; }
    // The same over one flat index of all cells, row by row.
    const char* GetCellByIndex(uint32_t index) const;
    int32_t GetCellValueByIndex(uint32_t index) const;
    void CopyCellByIndex(char* destination, uint32_t size, uint32_t index) const;
    const char* GetLine(uint32_t row) const;
    void CopyLine(char* destination, uint32_t size, uint32_t row) const;

    // Removes one pair of enclosing double quotes in place; true when it did.
    static bool StripQuotes(char* text);

private:
    void SplitRow(CsvRow* row);
    const CsvCell* Cell(uint32_t row, uint32_t column) const;

    CsvRow* m_rows = nullptr;
    uint32_t m_rowCount = 0;
    CsvCell** m_index = nullptr;
    uint32_t m_cellTotal = 0;
};
