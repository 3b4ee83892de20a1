// CEffectFileManager: the one owner of the small files the effect code needs (textures, parameter tables,
// motion-effect ".mep" files, the track data and the archives that deliver many of them at once). Every file
// has a fixed place in a table of 26 rows; a row is one kind of resource in one folder and the column selects
// the file. Callers request, test, use and release a resource by (row, column) and never pass paths. Entries
// are not reference-counted: one release ends an entry for every user.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/file/file_archive.h"
#include "src/file/file_base.h"

class CFileMep;
class TrackDataTable;

constexpr int32_t kEffectFileRows = 26;
constexpr int32_t kEffectFileMepRow = 15;
constexpr int32_t kEffectFile2dRow = 18;
constexpr int32_t kEffectFileCaptionRow = 23;
constexpr int32_t kEffectFileArchiveRow = 24;
constexpr int32_t kEffectFileArchiveHeadRow = 25;
constexpr int32_t kEffectFileAlwaysColumn = 0;  // "effect_always", requested kept at creation
constexpr int32_t kEffectFileArchiveColumns = 6;
constexpr int32_t kEffectFileCaptionNames = 9;
constexpr size_t kEffectFileCaptionNameBytes = 32;

// Resource kinds of the rows.
constexpr int32_t kEffectFileKindRaw = 0;          // ".bin": the bytes
constexpr int32_t kEffectFileKindTexture = 1;      // ".dds": a texture id
constexpr int32_t kEffectFileKindMep = 2;          // ".mep": the words after the 16-byte header, host order
constexpr int32_t kEffectFileKindTrackData = 3;    // ".bin": a track-data object
constexpr int32_t kEffectFileKindArchive = 4;      // ".par": hands its members to the other rows
constexpr int32_t kEffectFileKindArchiveHead = 5;  // ".par": mounted header-only

// Entry states.
constexpr int32_t kEffectEntryLoading = 0;  // held by its loader
constexpr int32_t kEffectEntryData = 1;
constexpr int32_t kEffectEntryTexture = 2;
constexpr int32_t kEffectEntryTrackData = 3;

// The kind and column count of a row (-1 and 0 for a row outside 0-25).
int32_t EffectFileRowKind(int32_t row);
int32_t EffectFileRowColumns(int32_t row);
// The column's name: written into the buffer (at least 64 bytes) for rows whose names are made with a
// format, the table's own text for named rows; null where the row has no file in that column.
const char* GetEffectFileName(char* buffer, int32_t row, int32_t column);
// Rows 7, 8, 20 and 23: whether the column has a file name; other rows: true.
bool HasEffectFileName(int32_t row, int32_t column);
// The lower-case names of the introduced characters whose caption pictures row 23 holds ("ifc_jimaku_"
// followed by the name), column by column; they come with the content, empty until set.
void SetEffectCaptionName(int32_t column, const char* name);

// A texture loader that creates its texture from the file's bytes in a chosen registry.
class CEffectFileTexture : public CFileBase {
public:
    CEffectFileTexture(const char* path, uint32_t heapCategory, uint32_t registry);
    ~CEffectFileTexture() override;
    // Creates the texture when the file arrived with data, then frees the bytes in any case.
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    int32_t texture = -1;
    uint32_t registry = 3;
};

// An archive loader that stores its members into the table's rows.
class CEffectFileArchive : public CFileArchive {
public:
    CEffectFileArchive(const char* path, uint32_t heapCategory, const char* mountName, int32_t column, bool keep);
    // One member: the last two characters of its folder give the row, its name the column.
    void RegisterMembers(const char* memberPath) override;
    int32_t column;
    bool keep;
    uint8_t spare[2] = {};
};

struct EffectFileEntry {
    int32_t state = kEffectEntryLoading;
    CFileBase* loader = nullptr;
    void* data = nullptr;
    int32_t texture = -1;
    TrackDataTable* trackData = nullptr;
    uint32_t size = 0;
    uint8_t keep = 0;
};

class CEffectFileManager {
public:
    CEffectFileManager();
    virtual ~CEffectFileManager();
    CEffectFileManager(const CEffectFileManager&) = delete;
    CEffectFileManager& operator=(const CEffectFileManager&) = delete;

    void Request(int32_t row, int32_t column, bool keep, bool middle);
    void StoreData(int32_t row, int32_t column, const void* bytes, uint32_t size, const char* name, bool keep);
    virtual bool IsLoaded(int32_t row, int32_t column) const;
    // The entry's file will not become usable: its load finished without the data, or its texture could not
    // be made.
    bool HasFailed(int32_t row, int32_t column) const;
    bool IsRowLoaded(int32_t row) const;
    bool Exists(int32_t row, int32_t column) const { return Entry(row, column) != nullptr; }
    bool IsAbsent(int32_t row, int32_t column) const { return !Exists(row, column); }
    bool IsKept(int32_t row, int32_t column) const;
    const void* GetData(int32_t row, int32_t column) const;
    uint32_t GetDataSize(int32_t row, int32_t column) const;
    const void* GetMepData(int32_t row, int32_t column) const;
    // Bytes of the data GetMepData answers (0 when it answers null).
    size_t GetMepDataSize(int32_t row, int32_t column) const;
    int32_t GetResourceId(int32_t row, int32_t column) const;
    TrackDataTable* GetTrackData(int32_t row, int32_t column);
    void Release(int32_t row, int32_t column);
    int32_t ReleaseRow(int32_t row);
    int32_t ReleaseUnkept(int32_t row);
    void RequestRow(int32_t row);
    // The per-frame step: releases every archive of row 24 that has loaded (its members are in their rows).
    void ReleaseLoadedArchives();
    bool HasDataBlock(int32_t row, int32_t column) const;
    bool HasLoader(int32_t row, int32_t column) const;
    bool HasTexture(int32_t row, int32_t column) const;

    // The folder the row's paths are built with (rows 18 and 23 follow the language).
    const char* RowFolder(int32_t row) const;
    // The path a request of the cell would load (false when the cell has no file).
    bool BuildPath(char* out, size_t outSize, int32_t row, int32_t column, bool middle) const;

private:
    EffectFileEntry* Entry(int32_t row, int32_t column) const;
    EffectFileEntry* NewEntry(int32_t row, int32_t column, bool keep);
    void FollowLanguage(int32_t row);
    EffectFileEntry** m_rows[kEffectFileRows] = {};
    const char* m_folders[kEffectFileRows] = {};
};

// The singleton: made by the first-load action (which then requests "effect_always" kept); the destroy
// deletes only a manager the create made.
void CreateEffectFileManager();
void DestroyEffectFileManager();
inline CEffectFileManager*& EffectFileManagerSlot() {
    static CEffectFileManager* manager = nullptr;
    return manager;
}
inline CEffectFileManager* GetEffectFileManager() { return EffectFileManagerSlot(); }
