// Comma-separated text tables (".tec"): the first non-empty line names the columns by four-character tags,
// every further non-empty line is one row. Tables are shared by path and reference counted: a second
// Acquire of a path returns the same table, Release drops one reference and frees the table with the last.
// Cells are read as text, integer or float by (column, row); every column and row index is checked and an
// absent cell reads as empty text, 0 or 0.0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/file/file_base.h"

class teResourceCSV {
public:
    // The shared table of a path; its file is requested on the first acquisition. Null only when the loader
    // cannot be created (the caller retries).
    static teResourceCSV* Acquire(const char* path);
    // A table made from text already in memory under a path (tools and tests); it counts as loaded. A later
    // Acquire of the path shares it.
    static teResourceCSV* AcquireFromText(const char* path, const char* text, uint32_t size);
    static void Release(teResourceCSV* table);
    // Tables currently shared (leak checks).
    static int32_t LiveCount();

    // True once the file's load has completed (a failed load counts as loaded, with no rows).
    bool IsLoaded();
    // The column of a four-character tag, or -1.
    int32_t FindColumn(const char* tag) const;
    int32_t RowCount() const { return static_cast<int32_t>(m_rows.size()); }
    int32_t ColumnCount() const { return static_cast<int32_t>(m_tags.size()); }
    const char* GetText(int32_t column, int32_t row) const;
    int32_t GetInt(int32_t column, int32_t row) const;
    float GetFloat(int32_t column, int32_t row) const;
    // By tag: the same readers with the column looked up first.
    const char* GetText(const char* tag, int32_t row) const { return GetText(FindColumn(tag), row); }
    int32_t GetInt(const char* tag, int32_t row) const { return GetInt(FindColumn(tag), row); }
    float GetFloat(const char* tag, int32_t row) const { return GetFloat(FindColumn(tag), row); }

    // Replaces the table's contents by the parse of a text (any bytes; a NUL ends a cell's text).
    void Parse(const char* text, uint32_t size);
    const std::string& Path() const { return m_path; }

private:
    class Loader;
    explicit teResourceCSV(const char* path) : m_path(path != nullptr ? path : "") {}
    ~teResourceCSV();

    std::string m_path;
    int32_t m_refs = 0;
    bool m_parsed = false;
    Loader* m_loader = nullptr;
    std::vector<std::string> m_tags;
    std::vector<std::vector<std::string>> m_rows;
};
