// The loader of a stage's reactive-object layout ("LAYOUT" and "LAYARI" lines of a stage-data block): it
// spawns the layout's props as reactive objects by group, removes, hides and shows them, and tells when the
// resources of its objects are ready. Minimal for now: the layout file is not read and no object is made;
// the loader keeps which groups stand spawned and whether they are hidden, so the stage's calls can be
// followed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "src/file/file_base.h"

class CFileRObjLayout : public CFileBase {
public:
    using CFileBase::CFileBase;

    // Removes the objects of a group (-1: every group); `clear` also forgets the group records.
    void RemoveObjects(int32_t group, int32_t clear) {
        ++removeCalls;
        if (group == -1) spawnedGroups.clear();
        else spawnedGroups.erase(std::remove(spawnedGroups.begin(), spawnedGroups.end(), group), spawnedGroups.end());
        if (clear != 0) ++groupRecordClears;
    }
    // Spawns the objects of a group (-1: every group) in a creation mode (1 at a block's set-up).
    void SpawnObjects(int32_t mode, int32_t group) {
        lastSpawnMode = mode;
        if (std::find(spawnedGroups.begin(), spawnedGroups.end(), group) == spawnedGroups.end())
            spawnedGroups.push_back(group);
    }
    // Hides or shows every spawned object without destroying it.
    void HideObjects() { objectsHidden = 1; }
    void ShowObjects() { objectsHidden = 0; }
    // Hides or shows only the drawing of every spawned object.
    void HideDrawing() { drawingHidden = 1; }
    void ShowDrawing() { drawingHidden = 0; }
    // Whether the resources of the layout's objects have loaded (a failed layout counts as ready).
    bool ResourcesReady() const { return true; }
    // When the layout holds placements: starts the two visibility jobs over its two placement lists (chunks
    // of 64, against the current camera) and keeps their tickets; the wait takes both tickets and clears
    // them. Minimal for now (reactive objects): no placements are held, so no job starts; the calls are
    // counted.
    void StartVisibilityJobs() { ++visibilityJobStarts; }
    void WaitVisibilityJobs() { ++visibilityJobWaits; }

    std::vector<int32_t> spawnedGroups;
    int32_t lastSpawnMode = 0;
    int32_t removeCalls = 0;
    int32_t groupRecordClears = 0;
    int32_t objectsHidden = 0;
    int32_t drawingHidden = 0;
    int32_t visibilityJobStarts = 0;
    int32_t visibilityJobWaits = 0;
};
