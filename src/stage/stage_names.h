// Stage-id name tables, time-of-day words and the path helpers built on them.
#pragma once

#include <cstddef>
#include <cstdint>

class CFileBase;

namespace stage {

constexpr int32_t kStageCount = 152;

// The stage's folder name ("ST_HAZURO" for id 0); null outside 0..151.
const char* StageFolderName(int32_t stageId);
// The stage's scenario name ("STID_ST_HAZURO"); writes at most size - 1 characters; false (and an empty
// string) outside 0..151 or when it does not fit.
bool StageScenarioName(int32_t stageId, char* out, size_t size);

// "ngt", "day", "eve", "spe" for times 0-3; "day" for any other value (what the pack naming uses).
const char* TimeWordOfTime(int32_t timeOfDay);

// The first of "all", "day", "eve", "ngt", "spe" enclosed in slashes in the path; null when none.
const char* FindTimeWordInPath(const char* path);

// A data file's name beside it in its time folder, from the path the file was read from (its second path
// when set): "all/" when that path's time word is "all", then the file name without its extension and the
// suffix. False (out empty) without a file, when the path has no time folder or the result does not fit.
bool BuildTimeFolderFileName(char* out, size_t size, const CFileBase* file, const char* suffix);

// Area id from an area directory ("PREP/" -2, "ARCMN/" -1, "AR12/" 12); -3 for any other name.
int32_t AreaIdFromDir(const char* areaDir);

// The pack path of an area profile: lower case, "data/stage/profile/" replaced by "data/stage/", the
// extension cut, then "_" + time word + ".par". False when it does not fit.
bool BuildAreaPackPath(char* out, size_t size, const char* profilePath, const char* timeWord);

// The mount name of a pack: its directory (with the trailing '/') followed by the time word.
bool BuildAreaMountName(char* out, size_t size, const char* packPath, const char* timeWord);

}  // namespace stage
