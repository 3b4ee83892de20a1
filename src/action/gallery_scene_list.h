// The movie gallery's content: the story chapters of the fixed chapter table turned into rows of viewable
// movie scenes from the scenario data, the replay queue filled from a chosen scene, and the per-chapter
// records of viewed and watched scenes kept in the system data. The rows live in the list layout the
// movie window keeps (CMovieWindowList).
#pragma once

#include <cstdint>

#include "src/list_link.h"

struct MovieChapterRow {
    const char* thumbnail;  // thumbnail id
    const char* flagGroup;  // the scenario flag group that starts the chapter
};
constexpr int32_t kMovieChapterCount = 26;
extern const MovieChapterRow MovieChapterTable[kMovieChapterCount];

constexpr int32_t kMovieScenarioKind = 2;
constexpr int32_t kGalleryGroupKind = 4;
constexpr int32_t kGalleryStoryOpenSlot = 6;  // named-flag slot: every scene of the 0x3xxxxxx ids opens

class GallerySceneList : public CMovieWindowList {
public:
    GallerySceneList() = default;

    void AddChapter(int32_t chapter, const char* flagGroup);
    int32_t GetPosition(uint32_t row, uint32_t slot) const;
    uint32_t GetScenarioId(uint32_t row, uint32_t slot) const;
    const char* GetTitle(uint32_t row, uint32_t slot) const;
    const char* GetThumbnailName(uint32_t row, uint32_t slot) const;
    uint32_t GetSceneCount(uint32_t row) const;
    int32_t GetChapter(uint32_t row) const;
    uint32_t GetRowCount() const { return static_cast<uint32_t>(row_count); }
    void Clear() { row_count = 0; }

    void QueueScenesFrom(uint32_t row, uint32_t slot, bool all) const;
    void RecordViewedBits() const;
    void ApplyViewedBits() const;
};

int32_t IsSceneViewable(uint32_t scenarioId);
// Opens the movie gallery (action 81) under the action with id 1 unless it is open already.
constexpr int32_t kMovieWindowActionId = 81;
void OpenMovieWindow();
// 1 when the list has no row or no scene of its first three rows is new.
int32_t MovieWindowHasNoNewScenes(const GallerySceneList* list);
// Record or apply the viewed words through a list of their own (save-slot writes, the results screen, the
// gallery outside a game).
void RecordViewedScenes();
void ApplyViewedBitsToScenario();
