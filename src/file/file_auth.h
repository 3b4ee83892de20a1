// The two binary files of a cut-scene pack: the description ("...Auth.bin", a tree of nodes, each with an
// array of 128-byte elements; CFileAuthBase) and the resource list ("...Resource.bin", an array of 128-byte
// records; CFileAuthRes). Both are big-endian with offsets counted from the start of the file; the data hooks
// turn them, in place, into native words whose offsets are self-relative (0 stays 0), so that the cut-scene
// code walks them directly. What the nodes, elements and records mean is the cut-scene player's business.
#pragma once

#include <cstdint>

#include "src/file/file_base.h"

constexpr uint32_t kAuthHeaderBytes = 16;       // not read; the root follows it
constexpr uint32_t kAuthNodeBytes = 116;        // the node fields read here end at byte 116
constexpr uint32_t kAuthElementBytes = 128;
constexpr uint32_t kAuthResourceBytes = 128;
// The arrays of the description's root read by count: sections, resource entries, cuts.
constexpr uint32_t kAuthSectionRecordBytes = 16;
constexpr uint32_t kAuthResourceEntryRecordBytes = 32;
constexpr uint32_t kAuthCutRecordBytes = 16;
// Node lists nest at most this deep (the top-level list is depth 1); deeper files are refused.
constexpr uint32_t kAuthNodeDepthLimit = 64;

// Root fields of the description (bytes from the root).
constexpr uint32_t kAuthRootFirstNode = 12;
constexpr uint32_t kAuthRootCount = 28;
constexpr uint32_t kAuthRootCounted = 32;
// Node fields (bytes from the node).
constexpr uint32_t kAuthNodeElements = 96;
constexpr uint32_t kAuthNodeElementCount = 100;
constexpr uint32_t kAuthNodeFirstChild = 108;
constexpr uint32_t kAuthNodeNext = 112;
// Resource root fields.
constexpr uint32_t kAuthResRecords = 4;
constexpr uint32_t kAuthResCount = 8;

// Converts a description file of size bytes in place and returns its root (buffer + 16), or null when the
// file is refused: too short, a word region, node, element array, counted root array (sections, resource
// entries, cuts) or offset outside the file, a word that
// two structures share (a node listed twice, lists that loop), node lists nested deeper than the limit.
// A refused file is left unchanged.
void* AuthDescriptionPrepare(void* buffer, uint32_t size);
// The same for a resource file.
void* AuthResourcePrepare(void* buffer, uint32_t size);

class CFileAuthBase : public CFileBase {
public:
    CFileAuthBase(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking = 0);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    void* GetRoot() const { return root; }
    void* root = nullptr;  // the converted data after the header; null until a load was accepted
};

class CFileAuthRes : public CFileBase {
public:
    CFileAuthRes(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking = 0);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    void* GetRoot() const { return root; }
    void* root = nullptr;
};
