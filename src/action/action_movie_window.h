// The movie gallery window (action 81, layout "pjs_kaisou"): lists the story chapters with thumbnails
// (three rows visible), shows the chosen chapter's scenes in a grid of four columns and three rows with a
// badge on each scene not yet watched from the gallery, and replays a scene or a whole chapter through the
// mission system's replay queue. After the replay the home menu calls GetResult and the window reopens on
// the same chapter and scene. Mode 1 is the gallery opened from the title screen's extras.
#pragma once

#include <cstdint>
#include <vector>

#include "src/menu/home_menu_base.h"

class CCSEObjAll;
class CSEObj;
class CFileTexture;
class CSIXAXISListener;
class GallerySceneList;

constexpr int32_t kMovieWindowVisibleChapters = 3;
constexpr int32_t kMovieWindowColumns = 4;
constexpr int32_t kMovieWindowRows = 3;
constexpr int32_t kMovieWindowThumbnails = 32;
constexpr int32_t kMovieWindowCursorSlot = 1;
constexpr uint32_t kMovieWindowPadUp = 0x10000000u;
constexpr uint32_t kMovieWindowPadDown = 0x20000000u;
constexpr uint32_t kMovieWindowPadLeft = 0x40000000u;
constexpr uint32_t kMovieWindowPadRight = 0x80000000u;
constexpr uint32_t kMovieWindowPlayAllButton = 8;
// Nodes of layout part 2.
constexpr uint32_t kMovieWindowChapterRowNode = 0x20026;  // three rows
constexpr uint32_t kMovieWindowSceneCellNode = 0x2002B;   // twelve cells, row-major
constexpr uint32_t kMovieWindowChapterArrowNode = 0x20029;
constexpr uint32_t kMovieWindowSceneArrowNode = 0x2002A;

class CActionMovieWindow final : public CActionHomeMenuBase {
public:
    using Handler = void (CActionMovieWindow::*)();

    CActionMovieWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMovieWindow() override;

    void PostUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;
    void ReloadCse(int32_t value) override;
    void Setup(int32_t mode) override;
    int32_t IsClosed() override { return m_closed ? 1 : 0; }
    void Cleanup() override;
    int32_t GetResult() override { return Resume(); }
    int32_t CanClose() override;

    // After a replay (the mission special flag set): reopens on the saved cursor; 1 when it did.
    int32_t Resume();

    // Handlers, one per frame; a change takes effect at the next PostUpdate.
    void Opening();
    void ChapterInput();
    void SceneInput();
    void Closing();
    void CloseWait();
    void StartReplayState();
    void ReopenAfterReplay();
    void ReopenShow();
    void AfterReplay();

    // ---- state readable by the home menu and by tests
    Handler GetHandler() const { return m_handler; }
    int32_t GetMode() const { return m_mode; }
    int32_t GetChapterTop() const { return m_chapterTop; }
    int32_t GetChapterCursor() const { return m_chapterCursor; }
    int32_t GetCursorChapterRow() const { return m_chapterTop + m_chapterCursor; }
    int32_t GetPageTop() const { return m_pageTop; }
    int32_t GetColumn() const { return m_column; }
    int32_t GetRow() const { return m_row; }
    int32_t GetChapterCount() const { return m_chapterCount; }
    int64_t GetSelection() const { return m_selection; }
    // The scenario of the scene or chapter chosen to play, -1 while none is chosen.
    int32_t GetChosenScenario() const { return m_chosenScenario; }
    bool IsSceneGridActive() const { return m_sceneGridActive; }
    bool IsChapterListShown() const { return m_chapterListShown; }
    bool IsBuilt() const { return m_built; }
    bool GetPlayAll() const { return m_playAll; }
    GallerySceneList* GetList() const { return m_list; }
    CCSEObjAll* GetLayout() const { return m_layout; }
    CSEObj* GetChapterArrows() const { return m_chapterArrows; }
    CSEObj* GetSceneArrows() const { return m_sceneArrows; }
    const std::vector<CSEObj*>& GetChapterBadges() const { return m_chapterBadges; }
    const std::vector<CSEObj*>& GetSceneBadges() const { return m_sceneBadges; }
    const std::vector<CFileTexture*>& GetChapterThumbnails() const { return m_chapterThumbnails; }
    const std::vector<CFileTexture*>& GetSceneThumbnails() const { return m_sceneThumbnails; }

private:
    void SetNext(Handler handler) {
        m_pending = handler;
        m_hasPending = true;
    }
    CSEObj* Part(int32_t n) const;
    void BuildObjects();
    void LoadChapterThumbnails();
    void LoadSceneThumbnails();
    void DeleteSceneThumbnails();
    void MakeSceneBadges();
    void DeleteBadges();
    void UpdateBadgeVisibility();
    void PlaceCursors();
    void SaveCursor() const;
    void OnChapterChanged();
    void StartClosingFade() const;
    bool ThumbnailsFinished(const std::vector<CFileTexture*>& loaders) const;
    int32_t SceneCount() const;
    int32_t SceneRows() const { return (SceneCount() + kMovieWindowColumns - 1) / kMovieWindowColumns; }
    bool IsSceneNew(int32_t slot) const;
    bool IsChapterNew(int32_t row) const;
    void NodePosition(uint32_t node, float* out) const;
    void MoveSceneCursor(uint32_t repeat, uint32_t fresh);

    std::vector<CFileTexture*> m_chapterThumbnails;
    std::vector<CFileTexture*> m_sceneThumbnails;
    CActionMovieWindow* m_owner = nullptr;
    Handler m_handler = nullptr;
    Handler m_pending = nullptr;
    bool m_hasPending = false;
    GallerySceneList* m_list = nullptr;
    std::vector<CSEObj*> m_chapterBadges;
    std::vector<CSEObj*> m_sceneBadges;
    CSIXAXISListener* m_listener = nullptr;
    CCSEObjAll* m_layout = nullptr;
    CSEObj* m_chapterArrows = nullptr;
    CSEObj* m_sceneArrows = nullptr;
    CFileTexture* m_background = nullptr;
    bool m_sceneGridActive = false;
    bool m_chapterListShown = false;
    bool m_built = false;
    bool m_openingPassed = false;
    bool m_chapterThumbnailsRequested = false;
    int32_t m_mode = 0;
    bool m_closed = false;
    int32_t m_chapterTop = 0;
    int32_t m_chapterCursor = 0;
    int32_t m_pageTop = 0;
    int32_t m_column = 0;
    int32_t m_row = 0;
    int32_t m_chapterCount = 0;
    int64_t m_selection = -1;
    int32_t m_chosenScenario = -1;
    bool m_playAll = false;
};
