// The camera dump file: a short text (".ocm") that records views of the test camera for authoring a stage's
// camera data. Dumps are written only below the developer-output folder, to
// "middle_file/stage/<stage>/<area><stage><NN>.ocm", through a temporary file that replaces the target once
// it is complete.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kCameraDumpMaxViews = 4;
constexpr size_t kCameraDumpPathSize = 260;

struct CameraDumpView {
    float fovDegrees = 0.0f;
    float eye[4] = {};
    float target[4] = {};
};

struct CameraDumpRecord {
    int32_t fileNumber = 0;
    int32_t viewType = 15;  // 15 pan, 16 fixed, 17 path, 18 straight, 19 quad, 20 square
    uint32_t viewCount = 0;
    CameraDumpView views[kCameraDumpMaxViews];
};

// The name of a dump view type ("pan" ... "square"), or null for a number outside 15-20.
const char* CameraDumpTypeName(int32_t viewType);

// The developer-output folder the dump paths are relative to: "zelk4/developer_output" in the user's local
// data folder unless another is set (null or empty goes back to that one); empty, and nothing is written,
// when the user has no data folder.
void CameraDumpSetOutputRoot(const char* root);
const char* CameraDumpOutputRoot();

// Formats the relative dump path of a stage name, an area name and a file number (0-99) into out. False,
// with out emptied, when a name is missing or empty, holds a path separator, a drive colon or "..", the
// number is outside 0-99 or the path does not fit.
bool CameraDumpFormatPath(char* out, size_t size, const char* stageName, const char* areaName, int32_t fileNumber);

// The text of a dump into out (zero-terminated); the byte count, or 0 when it does not fit or the record
// is out of range (type outside 15-20, more than four views).
size_t CameraDumpFormat(char* out, size_t size, const CameraDumpRecord& record);

// Writes the dump to the relative path below the output root: creates the folders, writes a temporary file
// beside the target, checks every write and the close, then renames it over the target. False (nothing
// left behind) when the path is refused or any step fails.
bool CameraDumpWrite(const char* relativePath, const CameraDumpRecord& record);

// 1 when the relative dump path names an existing file below the output root.
int32_t CameraDumpExists(const char* relativePath);
