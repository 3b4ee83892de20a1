/*
 * Drives the gallery window: a chapter list, a paged grid of scene thumbnails, and the replay of a
 * scene or a whole chapter. Setup creates the layout and fills the list, so it must run before the
 * handlers. PostUpdate then takes up the pending handler, runs it and places the cursors. Opening
 * leads to ChapterInput and SceneInput, and Closing ends in either a closed window or
 * StartReplayState. After a replay, Resume restores the saved cursor and returns to input through
 * ReopenAfterReplay, ReopenShow and AfterReplay. The layout objects live from BuildObjects to
 * Cleanup, and m_built tells PlaceCursors and Draw whether they may be used.
 */
#include "src/action/action_movie_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/text_encoding.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/gallery_scene_list.h"
#include "src/action/screen_fade.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/menu/menu_deco_manager.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_globals.h"
#include "src/mission/mission_stack.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/mission/title_services.h"
#include "src/msg/caption_lookup.h"
#include "src/save_data/menu_cursor.h"
#include "src/save_data/system_data.h"
#include "src/scene/draw_node.h"
#include "src/scene/scene_frame.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace movie_window {

constexpr uint32_t kUiPassMask = 0x400000;
constexpr int32_t kListenerRow = 7;
constexpr int32_t kRepeatDelay = 30;
constexpr int32_t kRepeatInterval = 2;
constexpr int32_t kSoundCategory = 18;
constexpr uint32_t kCueCursor = 0x10001;
constexpr uint32_t kCueDecide = 0x10003;
constexpr uint32_t kCueCancel = 0x10000;
constexpr uint32_t kAnimFlags = 0x40;
constexpr uint32_t kNextAnimFlags = 0x50;
constexpr int32_t kLayoutHeap = 2;
constexpr int32_t kThumbnailFlags = 7;
constexpr int32_t kNamedFlagStaffRoll = 3;
constexpr int32_t kNamedFlagStory = 6;
// Badge, cursor, arrow and list orders are narrowed to uint16_t when stored in m_priority, so they
// must stay below 0x10000.
constexpr uint32_t kBadgeOrder = 0x7000;
constexpr uint32_t kThumbnailOrder = 0x8000;
constexpr uint32_t kCursorOrder = 0x9000;
constexpr uint32_t kArrowOrder = 0xA000;
constexpr uint32_t kListOrder = 0xB000;
// The high 16 bits of a node id are the layout part that holds it, as NodePosition decodes them:
// 0x60001 belongs to part 6, kArrowPart, and 0x20037 to part 2, kListPart. Renumbering a part
// means changing its node ids too.
constexpr uint32_t kArrowUpNode = 0x60001;
constexpr uint32_t kArrowDownNode = 0x60002;
constexpr uint32_t kChapterBarNode = 0x20037;
constexpr uint32_t kSceneBarNode = 0x20038;
constexpr uint32_t kChapterBarSizeNode = 0x30001;
constexpr uint32_t kSceneBarSizeNode = 0x30002;
constexpr uint32_t kChapterFontNode = 0x10007;
constexpr uint32_t kSceneFontNode = 0x10009;
constexpr float kTitleOrder = 16384.0f;
constexpr float kThumbnailWidth = 160.0f;
constexpr float kThumbnailHeight = 128.0f;
constexpr char kStaffRollFlag[] = "COMMON_スタッフロール";
constexpr char kBackgroundPath[] = "data/2d/picture/2d_cf_bg_adv_dark.dds";
constexpr char kNoThumbnail[] = "p59";
// Parts are addressed by index 0 to 7; the loops in BuildObjects and Closing rely on this count to
// reach them all.
constexpr int32_t kPartCount = 8;
constexpr int32_t kChapterCursorPart = 4;
constexpr int32_t kSceneCursorPart = 5;
constexpr int32_t kArrowPart = 6;
constexpr int32_t kBadgePart = 7;
constexpr int32_t kListPart = 2;
constexpr int32_t kFontPart = 1;

void PlayCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kSoundCategory); }

// A null part is accepted because Part returns null when there is no layout, which spares the
// handlers a test before each animation.
void Animate(CSEPlayState* part, int32_t anim) {
    if (part != nullptr) part->SetAnim(anim, kAnimFlags);
}
void AnimateThen(CSEPlayState* part, int32_t anim, int32_t next) {
    if (part == nullptr) return;
    part->SetAnim(anim, kAnimFlags);
    part->SetNextAnim(next, kNextAnimFlags);
}
void StopPart(CSEPlayState* part) {
    if (part != nullptr) part->Stop();
}

// The caller owns the returned loader and must delete it. The load may still be running on return,
// so users poll IsLoaded. The name "p59" gives the path data/2d/cse/movie/p59.dds.
CFileTexture* LoadThumbnail(const char* name) {
    char path[260];
    std::snprintf(path, sizeof path, "data/2d/cse/movie/%s.dds", name);
    return new CFileTexture(path, vqd::eHEAP_CATEGORY_2D, kThumbnailFlags, true, 0, 0, 0, false);
}
// IsLoaded says that the load has ended and result 1 that it ended well, so a texture must pass
// both before it is drawn. Null counts as not loaded, which covers a background that was not
// created.
bool Succeeded(const CFileTexture* t) { return t != nullptr && t->IsLoaded() && t->result == 1; }

// The chapter's title text. The gallery has one more chapter row than the title table has texts: a row
// without a title text shows none.
const char* ChapterTitle(int32_t chapter) {
    // The bound is taken from the table itself, so it follows when titles are added or removed.
    constexpr int32_t kTitles = int32_t(sizeof ChapterTitleTexts / sizeof ChapterTitleTexts[0]);
    if (chapter < 0 || chapter >= kTitles || ChapterTitleTexts[chapter] == nullptr) return "";
    return ChapterTitleTexts[chapter];
}

}  // namespace movie_window
}  // namespace

CActionMovieWindow::CActionMovieWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionHomeMenuBase(id, priority, heapCategory, parentId) {
    m_modeMask |= 1u << 17;  // it steps in mode 17 too, as the other home-menu windows
    m_owner = this;
    // Without memory for the list the window opens with no chapters rather than failing.
    m_list = new (std::nothrow) GallerySceneList();
    // The input system is handed this pointer on the next line, so the listener has to be detached
    // before it is deleted, as the destructor does.
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_listener, movie_window::kListenerRow);
}

CActionMovieWindow::~CActionMovieWindow() {
    DeleteBadges();
    for (CFileTexture* t : m_chapterThumbnails) delete t;
    m_chapterThumbnails.clear();
    DeleteSceneThumbnails();
    delete m_background;
    m_background = nullptr;
    CActInputDeviceManager::DetachListener(m_listener);
    delete m_listener;
    m_listener = nullptr;
    // Cleanup clears m_list, so the list may be deleted only after it. If Cleanup has already run,
    // m_mode is 0 and the object pointers are null, which makes this second call harmless to the
    // story flags and the heap.
    Cleanup();
    delete m_list;
    m_list = nullptr;
}

void CActionMovieWindow::CreateDrawNode() { new CDrawBase(this, nullptr, movie_window::kUiPassMask, 1); }

void CActionMovieWindow::ReloadCse(int32_t value) { SetCseLayoutValue(this, m_layout, value); }

// Gives null before Setup has made a layout and after Cleanup has deleted it, so callers test the
// result.
CSEObj* CActionMovieWindow::Part(int32_t n) const { return m_layout != nullptr ? m_layout->GetObj(n) : nullptr; }

// Counts the scenes of the chapter under the cursor. Setup leaves m_chapterCount at 0 when there
// is no list, so the row test also keeps a null m_list from being used.
int32_t CActionMovieWindow::SceneCount() const {
    const int32_t row = GetCursorChapterRow();
    return row < m_chapterCount ? static_cast<int32_t>(m_list->GetSceneCount(static_cast<uint32_t>(row))) : 0;
}

// ---- set-up

void CActionMovieWindow::Setup(int32_t mode) {
    using namespace movie_window;
    // Queued first so that a caller can replace it: Resume calls Setup and then sets
    // ReopenAfterReplay as the next handler instead.
    SetNext(&CActionMovieWindow::Opening);
    m_mode = mode;
    m_chapterTop = m_chapterCursor = m_pageTop = m_column = m_row = 0;
    // -1 means that nothing has been chosen. Closing compares m_selection with it to tell a
    // cancelled window from one that has to start a replay.
    m_selection = -1;
    m_chosenScenario = -1;
    m_sceneGridActive = m_chapterListShown = m_built = m_openingPassed = false;
    // A window kept from an earlier opening (one that closed to start a replay) is open again.
    m_closed = false;

    // Setup can run again on the same window, so a layout left from the last opening is freed
    // first. The heap category is pushed for this one allocation and must be popped again, or
    // later allocations would use it too.
    delete m_layout;
    vqd::heap_push_category(kLayoutHeap, 0);
    m_layout = new CCSEObjAll("pjs_kaisou", 0);
    vqd::heap_pop_category();

    // Kept so that the scenario id can be put back once the branches below have set up the story
    // state.
    const uint32_t savedScenario = CMissionStack::GetScenarioId();
    // Mode 1 sets up a finished story by flags and scenario, provided the system data has clear
    // marks. Other modes set just the staff roll flag, and only if the named flag tests true.
    // Cleanup takes the flags back in mode 1 alone.
    if (mode == 1) {
        if (CSystemData::HasClearMarks(g_pSystemData)) {
            delete m_background;
            m_background = new CFileTexture(kBackgroundPath, vqd::eHEAP_CATEGORY_2D, kThumbnailFlags, true, 0, 0, 0, false);
            CScenarioState::SetNamedFlag(kNamedFlagStory, 1);
            if (g_pScenarioManager != nullptr) g_pScenarioManager->AdvanceToScenario("最終章", "エンディング２");
            SetScenarioFlagByName(kStaffRollFlag, 1);
            // The oldest child of the window is held while the story state is rebuilt.
            CActionBase* last = GetFirstChild();
            while (last != nullptr && last->GetNextSibling() != nullptr) last = last->GetNextSibling();
            if (last != nullptr) last->SetSuspended(1, 0);
            ApplyViewedBitsToScenario();
            if (g_pScenarioManager != nullptr) g_pScenarioManager->SetCurrentScenario(-1);
        }
    } else if (CScenarioState::TestNamedFlag(kNamedFlagStaffRoll, 1) != 0) {
        SetScenarioFlagByName(kStaffRollFlag, 1);
    }
    CMissionStack::SetScenarioId(savedScenario);

    // Reset ahead of the null test, so a window without a list has zero rows and the row checks
    // elsewhere turn away every access to it.
    m_chapterCount = 0;
    if (m_list == nullptr) return;
    m_list->Clear();
    for (int32_t i = 0; i < kMovieChapterCount; ++i) m_list->AddChapter(i, MovieChapterTable[i].flagGroup);
    // The row count is read back from the list rather than assumed equal to the table size. A row
    // is not a chapter number: code that needs the number asks GetChapter for it.
    m_chapterCount = static_cast<int32_t>(m_list->GetRowCount());
}

// Runs once per layout, after the layout's Setup has returned 1. The handlers test m_built before
// calling it, since a second run would append another set of badges and lose the first arrows.
void CActionMovieWindow::BuildObjects() {
    using namespace movie_window;
    const int32_t common = CseGetCommonTextureId();
    for (int32_t i = 0; i < kPartCount; ++i) {
        CSEObj* part = Part(i);
        if (part == nullptr) continue;
        part->SetHidden(0);
        part->SetTextureOverride(common);
        AnimateThen(part, 0, 1);
    }
    // The loop above has just shown every part. This badge part is hidden again because the window
    // draws its own CSEObj copies of it, one for each place that needs a badge; the arrow part is
    // treated the same way below.
    if (CSEObj* badge = Part(kBadgePart)) badge->SetHidden(1);
    const int32_t slot = m_layout->GetSlot();
    // These badges belong to the visible rows, not to chapters. UpdateBadgeVisibility works out
    // which chapter each one stands for from m_chapterTop, so scrolling needs no new objects.
    for (int32_t i = 0; i < kMovieWindowVisibleChapters; ++i) {
        auto* badge = new CSEObj(slot, kBadgePart, 0);
        badge->SetTextureOverride(common);
        badge->m_priority = static_cast<uint16_t>(kBadgeOrder);
        m_chapterBadges.push_back(badge);
    }
    // The scene badges must exist before UpdateBadgeVisibility, which walks the vector to hide or
    // show them.
    MakeSceneBadges();
    UpdateBadgeVisibility();
    LoadSceneThumbnails();
    float at[2];
    m_chapterArrows = new CSEObj(slot, kArrowPart, 1);
    m_sceneArrows = new CSEObj(slot, kArrowPart, 1);
    NodePosition(kMovieWindowChapterArrowNode, at);
    m_chapterArrows->SetTransform(at[0], at[1], 1.0f, 1.0f);
    NodePosition(kMovieWindowSceneArrowNode, at);
    m_sceneArrows->SetTransform(at[0], at[1], 1.0f, 1.0f);
    for (CSEObj* arrows : {m_chapterArrows, m_sceneArrows}) {
        arrows->ApplyTransform();
        arrows->SetTextureOverride(common);
        arrows->m_priority = static_cast<uint16_t>(kArrowOrder);
        AnimateThen(arrows, 0, 1);
        // Both arrow tips start visible; PlaceCursors then hides the one that points past an end
        // of the list.
        arrows->SetNodeHidden(kArrowUpNode, 0);
        arrows->SetNodeHidden(kArrowDownNode, 0);
    }
    if (CSEObj* p = Part(kArrowPart)) p->SetHidden(1);
    if (CSEObj* p = Part(kListPart)) p->m_priority = static_cast<uint16_t>(kListOrder);
    if (CSEObj* p = Part(kChapterCursorPart)) p->m_priority = static_cast<uint16_t>(kCursorOrder);
    if (CSEObj* p = Part(kSceneCursorPart)) {
        p->m_priority = static_cast<uint16_t>(kCursorOrder);
        // The chapter list has the input first, so the scene cursor is stopped here. ChapterInput
        // starts it again when the grid is entered.
        p->Stop();
    }
    // Set last, because from here on PlaceCursors and Draw use the arrows and badges without
    // testing them for null.
    m_built = true;
}

// Makes one badge per scene of the current chapter, up to kMovieWindowThumbnails, so that a
// badge's index equals its scene's index. It appends, so the old badges have to be deleted and
// cleared first.
void CActionMovieWindow::MakeSceneBadges() {
    const int32_t common = CseGetCommonTextureId();
    const int32_t n = std::min(SceneCount(), kMovieWindowThumbnails);
    for (int32_t i = 0; i < n; ++i) {
        auto* badge = new CSEObj(m_layout->GetSlot(), movie_window::kBadgePart, 0);
        badge->SetTextureOverride(common);
        badge->m_priority = static_cast<uint16_t>(movie_window::kBadgeOrder);
        m_sceneBadges.push_back(badge);
    }
}

// Emptying the vectors after the deletes lets the destructor call this and then Cleanup call it
// again without freeing a badge twice.
void CActionMovieWindow::DeleteBadges() {
    for (CSEObj* b : m_chapterBadges) delete b;
    for (CSEObj* b : m_sceneBadges) delete b;
    m_chapterBadges.clear();
    m_sceneBadges.clear();
}

// ---- thumbnails

void CActionMovieWindow::LoadChapterThumbnails() {
    // PostUpdate calls this on each update outside mode 1, and the flag turns that into a single
    // load. Setup does not reset it, so a window that is opened again keeps the thumbnails it has.
    if (m_chapterThumbnailsRequested) return;
    m_chapterThumbnailsRequested = true;
    vqd::heap_push_category(movie_window::kLayoutHeap, 0);
    for (int32_t row = 0; row < m_chapterCount && row < kMovieWindowThumbnails; ++row) {
        const int32_t chapter = m_list->GetChapter(static_cast<uint32_t>(row));
        // A chapter number outside the table gets the placeholder picture rather than no entry,
        // which keeps the vector index equal to the row that Draw looks up.
        const bool known = chapter >= 0 && chapter < kMovieChapterCount;
        m_chapterThumbnails.push_back(movie_window::LoadThumbnail(known ? MovieChapterTable[chapter].thumbnail : movie_window::kNoThumbnail));
    }
    vqd::heap_pop_category();
}

void CActionMovieWindow::LoadSceneThumbnails() {
    // The loop below appends, so the previous chapter's loaders must go first or the indices would
    // no longer match the scenes.
    DeleteSceneThumbnails();
    const uint32_t row = static_cast<uint32_t>(GetCursorChapterRow());
    const int32_t n = std::min(SceneCount(), kMovieWindowThumbnails);
    for (int32_t i = 0; i < n; ++i) {
        const char* name = m_list->GetThumbnailName(row, static_cast<uint32_t>(i));
        // A scene without a name still takes a slot, filled with the placeholder, so later scenes
        // keep their index.
        if (name == nullptr) {
            name = movie_window::kNoThumbnail;
        } else if (std::strstr(name, "tm_") != nullptr && std::strlen(name) >= 3) {
            // The files are named without the three-character prefix: "tm_p12" is loaded as
            // p12.dds.
            name += 3;
        }
        m_sceneThumbnails.push_back(movie_window::LoadThumbnail(name));
    }
}

void CActionMovieWindow::DeleteSceneThumbnails() {
    for (CFileTexture* t : m_sceneThumbnails) delete t;
    m_sceneThumbnails.clear();
}

// Finished includes failed loads, so a missing picture does not hold up input. An empty vector
// also counts as finished, which lets a chapter without scenes pass.
bool CActionMovieWindow::ThumbnailsFinished(const std::vector<CFileTexture*>& loaders) const {
    return std::all_of(loaders.begin(), loaders.end(), [](const CFileTexture* t) { return t->IsLoaded(); });
}

// Stricter than ThumbnailsFinished: each load must have ended with result 1. Empty vectors pass,
// so deleting the scene thumbnails beforehand leaves just the chapter ones to wait for.
int32_t CActionMovieWindow::CanClose() {
    const auto ok = [](const std::vector<CFileTexture*>& v) { return std::all_of(v.begin(), v.end(), movie_window::Succeeded); };
    return ok(m_chapterThumbnails) && ok(m_sceneThumbnails) ? 1 : 0;
}

// ---- badges and cursors

bool CActionMovieWindow::IsSceneNew(int32_t slot) const {
    const uint32_t row = static_cast<uint32_t>(GetCursorChapterRow());
    // The save data is indexed by chapter number and the scene's position in it, not by list row
    // and slot, so both are translated through the list.
    return CSystemData::TestUnlockBit(g_pSystemData, m_list->GetChapter(row),
                                      m_list->GetPosition(row, static_cast<uint32_t>(slot))) == 1;
}

// A chapter is marked as soon as one of its scenes has the bit set; a chapter with no scenes never
// is.
bool CActionMovieWindow::IsChapterNew(int32_t row) const {
    const uint32_t r = static_cast<uint32_t>(row);
    const uint32_t n = m_list->GetSceneCount(r);
    for (uint32_t i = 0; i < n; ++i)
        if (CSystemData::TestUnlockBit(g_pSystemData, m_list->GetChapter(r), m_list->GetPosition(r, i)) == 1) return true;
    return false;
}

void CActionMovieWindow::UpdateBadgeVisibility() {
    for (size_t i = 0; i < m_chapterBadges.size(); ++i) {
        // Badge i stands for the row now shown at place i: with m_chapterTop at 2, badge 0 reports
        // on row 2. Rows past the end keep their badge hidden.
        const int32_t row = m_chapterTop + static_cast<int32_t>(i);
        const bool shown = row < m_chapterCount && IsChapterNew(row);
        m_chapterBadges[i]->SetHidden(shown ? 0 : 1);
        if (shown) movie_window::Animate(m_chapterBadges[i], 1);
    }
    // Scene badges are tied to scenes, so turning the page changes which of them are visible and
    // not what they stand for. The end is exclusive.
    const int32_t visibleEnd = m_pageTop + kMovieWindowColumns * kMovieWindowRows;
    for (size_t i = 0; i < m_sceneBadges.size(); ++i) {
        const int32_t slot = static_cast<int32_t>(i);
        const bool shown = slot >= m_pageTop && slot < visibleEnd && IsSceneNew(slot);
        m_sceneBadges[i]->SetHidden(shown ? 0 : 1);
        if (shown) movie_window::Animate(m_sceneBadges[i], 1);
    }
}

void CActionMovieWindow::NodePosition(uint32_t node, float* out) const {
    // Zeroed first so that a missing part gives the position 0, 0 instead of leaving the caller's
    // array unset. The array must hold two floats.
    out[0] = out[1] = 0.0f;
    // The upper half of the id selects the part: 0x20037 >> 16 is 2. The full id is still passed
    // on to the part.
    CSEObj* part = Part(static_cast<int32_t>(node >> 16));
    if (part == nullptr) return;
    part->AttachNodePosition(node, out, 1);
    part->Evaluate();
}

void CActionMovieWindow::PlaceCursors() {
    using namespace movie_window;
    // This runs right after the handler, and the handler may have called Cleanup, which deletes
    // the arrows and badges used below.
    if (!m_built) return;
    float at[2];
    if (CSEObj* cursor = Part(kChapterCursorPart)) {
        // Row nodes have consecutive ids, so the cursor's place within the visible rows is simply
        // added to the first one. The scene cells work alike, counted along a row before going
        // down.
        NodePosition(kMovieWindowChapterRowNode + static_cast<uint32_t>(m_chapterCursor), at);
        cursor->SetTransform(at[0], at[1], 1.0f, 1.0f);
        cursor->ApplyTransform();
    }
    if (CSEObj* cursor = Part(kSceneCursorPart)) {
        NodePosition(kMovieWindowSceneCellNode + static_cast<uint32_t>(m_column + kMovieWindowColumns * m_row), at);
        cursor->SetTransform(at[0], at[1], 1.0f, 1.0f);
        cursor->ApplyTransform();
    }
    if (m_chapterListShown) {
        NodePosition(kMovieWindowChapterArrowNode, at);
        m_chapterArrows->SetTransform(at[0], at[1], 1.0f, 1.0f);
        m_chapterArrows->ApplyTransform();
        m_chapterArrows->SetNodeHidden(kArrowUpNode, m_chapterTop <= 0 ? 1 : 0);
        const int32_t visible = std::min(m_chapterCount, kMovieWindowVisibleChapters);
        // The down tip disappears when the last chapter is in view. If 3 rows were visible out of
        // 12, that would be at m_chapterTop 9, as 9 + 3 reaches 12.
        m_chapterArrows->SetNodeHidden(kArrowDownNode, m_chapterTop + visible >= m_chapterCount ? 1 : 0);
    }
    for (size_t i = 0; i < m_chapterBadges.size(); ++i) {
        NodePosition(kMovieWindowChapterRowNode + static_cast<uint32_t>(i), at);
        m_chapterBadges[i]->SetTransform(at[0], at[1], 1.0f, 1.0f);
        m_chapterBadges[i]->ApplyTransform();
    }
    const int32_t cells = kMovieWindowColumns * kMovieWindowRows;
    // Cells are on-screen places and badges are scenes, hence the m_pageTop offset. The second
    // condition ends the loop early on a last page that is not full.
    for (int32_t cell = 0; cell < cells && m_pageTop + cell < static_cast<int32_t>(m_sceneBadges.size()); ++cell) {
        NodePosition(kMovieWindowSceneCellNode + static_cast<uint32_t>(cell), at);
        CSEObj* badge = m_sceneBadges[static_cast<size_t>(m_pageTop + cell)];
        badge->SetTransform(at[0], at[1], 1.0f, 1.0f);
        badge->ApplyTransform();
    }
    if (m_sceneGridActive) {
        NodePosition(kMovieWindowSceneArrowNode, at);
        m_sceneArrows->SetTransform(at[0], at[1], 1.0f, 1.0f);
        m_sceneArrows->ApplyTransform();
        m_sceneArrows->SetNodeHidden(kArrowUpNode, m_pageTop <= 0 ? 1 : 0);
        // m_pageTop is a scene index, so it is divided by the column count to compare rows with
        // rows.
        m_sceneArrows->SetNodeHidden(kArrowDownNode, m_pageTop / kMovieWindowColumns + kMovieWindowRows >= SceneRows() ? 1 : 0);
    }
    // The guide is a flat run of button and text pairs, built anew on each update. The chapter
    // list submits three pairs, the grid two, and the window before either is shown just the last
    // one.
    CSpriteCommand guide;
    int32_t word = 0;
    const auto add = [&](int32_t button, int32_t text) {
        guide.SetParam(word++, button);
        guide.SetParam(word++, text);
    };
    if (m_chapterListShown && !m_sceneGridActive) {
        add(3, 70);
        add(0, 22);
    }
    if (m_sceneGridActive) add(0, 32);
    add(1, 15);
    guide.Submit();
}

void CActionMovieWindow::SaveCursor() const {
    // Resume reads these values back by index, so the order here and there must change together.
    const int32_t values[6] = {m_mode, m_chapterTop, m_chapterCursor, m_pageTop, m_column, m_row};
    SaveMenuCursor(kMovieWindowCursorSlot, values, 6);
}

// Call it after m_chapterTop or m_chapterCursor has changed, since the scene count, badges and
// thumbnails are all looked up from the cursor's row. The scene cursor returns to the first cell
// because the old position may not exist in the new chapter.
void CActionMovieWindow::OnChapterChanged() {
    movie_window::PlayCue(movie_window::kCueCursor);
    DeleteSceneThumbnails();
    m_pageTop = m_column = m_row = 0;
    for (CSEObj* b : m_sceneBadges) delete b;
    m_sceneBadges.clear();
    MakeSceneBadges();
    UpdateBadgeVisibility();
    LoadSceneThumbnails();
}

void CActionMovieWindow::StartClosingFade() const {
    // Mode 1 starts no fade here, and StartReplayState accordingly does not wait for one in that
    // mode.
    if (m_mode != 1) ScreenFadeStart(30, 1.0f, -1);
}

// ---- handlers

void CActionMovieWindow::PostUpdate() {
    // In mode 1 the load is left to Opening and ReopenShow, which ask for it once the layout
    // objects are built.
    if (m_mode != 1) LoadChapterThumbnails();
    // The switch happens before the call, so a handler that sets a successor still finishes its
    // own update and the successor starts on the next one. A null successor leaves the window
    // idle.
    if (m_hasPending) {
        m_handler = m_pending;
        m_hasPending = false;
    }
    if (m_handler != nullptr) (this->*m_handler)();
    PlaceCursors();
}

void CActionMovieWindow::Opening() {
    if (m_mode == 1) m_openingPassed = true;
    // The layout's Setup is tried on each update until it returns 1; until then the handler stays
    // in place and nothing is drawn but the cleared screen.
    if (!m_built && m_layout != nullptr && m_layout->Setup(1) == 1) {
        BuildObjects();
        ClearReplayQueue();
    }
    if (!m_built) return;
    if (m_mode == 1) LoadChapterThumbnails();
    m_chapterListShown = true;
    SetNext(&CActionMovieWindow::ChapterInput);
}

void CActionMovieWindow::ChapterInput() {
    using namespace movie_window;
    // The second test is needed because an empty vector counts as finished, which would let input
    // through before any thumbnail had been requested.
    if (!ThumbnailsFinished(m_chapterThumbnails) || !m_chapterThumbnailsRequested) return;
    if (IsMissionNotFinishing(GetCurrentMission()) != 0) return;
    const int32_t visible = std::min(m_chapterCount, kMovieWindowVisibleChapters);
    bool changed = false;

    InputMouse* mouse = g_pInputMouse.load();
    if (mouse != nullptr && mouse->m_pointerMode.load() != 0) {
        const bool up = mouse->WheelUp() != 0.0f;
        const bool down = mouse->WheelDown() != 0.0f;
        if (up || down) {
            m_pageTop = m_column = m_row = 0;
            // The wheel moves the list beneath the cursor: m_chapterCursor keeps its place, so the
            // chapter under it changes by one.
            if (up && m_chapterTop > 0) {
                --m_chapterTop;
                changed = true;
            } else if (down && m_chapterTop + visible < m_chapterCount) {
                ++m_chapterTop;
                changed = true;
            }
        } else if (mouse->IsCursorInRect(120, 186, 180, 350)) {
            int32_t row = m_chapterCursor;
            int32_t column = 0;
            // Pointing at a row selects it without a click. The hit grid has a fixed size, so row
            // < visible rejects places that hold no chapter.
            if (mouse->HitTestGrid(3, 3, 0, 0, 120, 186, 280, 100, 0, 10, &row, &column, false, 0, 0, 0) &&
                row < visible && row != m_chapterCursor) {
                m_chapterCursor = row;
                changed = true;
            }
            mouse->UpdateClickCommand();
        }
    }

    const PadButtonState* pad = m_listener->GetInputState();
    const uint32_t repeat = pad != nullptr ? pad->GetRepeat(kMovieWindowPadUp | kMovieWindowPadDown, kRepeatDelay, kRepeatInterval) : 0;
    // Each chapter change deletes the scene thumbnails and starts a new set, so a held direction
    // waits for the current set to finish before moving on.
    if (ThumbnailsFinished(m_sceneThumbnails)) {
        if ((repeat & kMovieWindowPadUp) != 0) {
            if (m_chapterCursor == 0) {
                if (m_chapterTop > 0) {
                    --m_chapterTop;
                    changed = true;
                }
            } else {
                --m_chapterCursor;
                changed = true;
            }
        } else if ((repeat & kMovieWindowPadDown) != 0) {
            // The cursor walks the visible rows first and the list scrolls only at the edge,
            // without wrapping. With 5 chapters and 3 visible, pressing down at cursor 2 raises
            // m_chapterTop to 1 and then 2, where 2 + 3 reaches 5 and movement stops.
            if (m_chapterCursor == visible - 1) {
                if (m_chapterTop + visible < m_chapterCount) {
                    ++m_chapterTop;
                    changed = true;
                }
            } else if (GetCursorChapterRow() + 1 < m_chapterCount) {
                ++m_chapterCursor;
                changed = true;
            }
        }
    }
    // Mouse and pad moves are gathered in one flag so that a single update rebuilds the badges and
    // thumbnails once at most.
    if (changed) OnChapterChanged();

    const uint32_t row = static_cast<uint32_t>(GetCursorChapterRow());
    if (PadTestButtons(pad, kMovieWindowPlayAllButton) != 0) {
        ClearReplayQueue();
        if (SceneCount() == 0) return;
        // The flag outlives this window's state: Resume reads it after the replay to decide
        // whether to return to the chapter list or to the grid.
        g_MissionGlobals.playAllFlag = 1;
        PlayCue(kCueDecide);
        SaveCursor();
        m_list->QueueScenesFrom(row, 0, true);
        g_MissionGlobals.galleryReplayFlag = 1;
        m_chosenScenario = int32_t(m_list->GetScenarioId(row, 0));
        // Without a scenario manager the selection becomes 0, which still differs from -1, so
        // Closing goes on to the replay.
        m_selection = g_pScenarioManager != nullptr ? g_pScenarioManager->GetScenarioWord2(m_list->GetScenarioId(row, 0)) : 0;
        Animate(Part(kChapterCursorPart), 3);
        // With these gone, CanClose has just the chapter thumbnails left to check.
        DeleteSceneThumbnails();
        StartClosingFade();
        SetNext(&CActionMovieWindow::Closing);
    } else if (PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0) {
        // An empty chapter cannot be entered, because the grid would have no scene for its cursor.
        if (SceneCount() == 0) return;
        PlayCue(kCueDecide);
        AnimateThen(Part(kChapterCursorPart), 3, 4);
        AnimateThen(Part(kSceneCursorPart), 0, 1);
        Animate(m_chapterArrows, 2);
        Animate(m_sceneArrows, 0);
        m_sceneGridActive = true;
        SetNext(&CActionMovieWindow::SceneInput);
    } else if (PadTestButtons(pad, 1u << CancelButtonIndex) != 0) {
        PlayCue(kCueCancel);
        // m_selection is still -1 here, so Closing takes the path that shuts the window without a
        // replay.
        SetNext(&CActionMovieWindow::Closing);
    }
}

// Moves the scene cursor by one cell for each direction asked; a fresh press at an edge wraps. Works on the
// absolute row and scrolls the page so that the cursor stays on it.
void CActionMovieWindow::MoveSceneCursor(uint32_t repeat, uint32_t fresh) {
    const int32_t n = SceneCount();
    const int32_t rows = SceneRows();
    // With no scenes a row length would be 0 and the clamps below would give column -1.
    if (n == 0) return;
    // Every row is full except perhaps the last. If there were 4 columns, 14 scenes would give row
    // 3 a length of min(4, 14 - 12) = 2.
    const auto rowLength = [&](int32_t r) { return std::min(kMovieWindowColumns, n - kMovieWindowColumns * r); };
    int32_t r = m_pageTop / kMovieWindowColumns + m_row;
    int32_t c = m_column;
    if ((repeat & kMovieWindowPadUp) != 0) {
        if (r > 0) {
            --r;
        } else if ((fresh & kMovieWindowPadUp) != 0 && rows > 1) {
            r = rows - 1;
            // Going up by one always reaches a full row, so the column needs clamping only here,
            // where the cursor wraps to a last row that may be shorter.
            c = std::min(c, rowLength(r) - 1);
        }
    }
    if ((repeat & kMovieWindowPadDown) != 0) {
        if (r < rows - 1) {
            ++r;
            c = std::min(c, rowLength(r) - 1);
        } else if ((fresh & kMovieWindowPadDown) != 0 && rows > 1) {
            // Wrapping needs more than one row, so row 0 is full and the column can stay as it is.
            r = 0;
        }
    }
    if ((repeat & kMovieWindowPadLeft) != 0) {
        if (c > 0) {
            // The row was settled above, so sideways moves work on the row just reached, and
            // rowLength(r) is the limit for that row.
            --c;
        } else if ((fresh & kMovieWindowPadLeft) != 0 && !(rows == 1 && n < kMovieWindowColumns)) {
            c = rowLength(r) - 1;
        }
    }
    if ((repeat & kMovieWindowPadRight) != 0) {
        if (c < rowLength(r) - 1) {
            ++c;
        } else if ((fresh & kMovieWindowPadRight) != 0) {
            c = 0;
        }
    }
    int32_t pageRow = m_pageTop / kMovieWindowColumns;
    if (r < pageRow) pageRow = r;
    // The page scrolls just far enough to show the cursor. If 3 rows fit and the page starts at
    // row 0, moving to row 3 gives pageRow 3 - 2 = 1 and leaves m_row at 2.
    if (r > pageRow + kMovieWindowRows - 1) pageRow = r - (kMovieWindowRows - 1);
    const bool pageChanged = pageRow * kMovieWindowColumns != m_pageTop;
    // Scrolling can leave m_row and m_column as they were while the scene under the cursor
    // changes, so the page has to be part of the test.
    const bool moved = pageChanged || r - pageRow != m_row || c != m_column;
    m_pageTop = pageRow * kMovieWindowColumns;
    m_row = r - pageRow;
    m_column = c;
    if (moved) movie_window::PlayCue(movie_window::kCueCursor);
    // Thumbnails are loaded for the whole chapter, so a new page needs no loading, only a fresh
    // choice of visible badges.
    if (pageChanged) UpdateBadgeVisibility();
}

void CActionMovieWindow::SceneInput() {
    using namespace movie_window;
    if (IsMissionNotFinishing(GetCurrentMission()) != 0) return;
    const int32_t n = SceneCount();
    const int32_t rows = SceneRows();

    InputMouse* mouse = g_pInputMouse.load();
    if (mouse != nullptr && mouse->m_pointerMode.load() != 0) {
        const bool up = mouse->WheelUp() != 0.0f;
        const bool down = mouse->WheelDown() != 0.0f;
        if (up || down) {
            // The wheel scrolls by a full row of scenes, which keeps m_pageTop a multiple of the
            // column count; the row arithmetic here and in Draw depends on that.
            if (up && m_pageTop >= kMovieWindowColumns) {
                m_pageTop -= kMovieWindowColumns;
                PlayCue(kCueCursor);
                UpdateBadgeVisibility();
            } else if (down && m_pageTop / kMovieWindowColumns + kMovieWindowRows < rows) {
                m_pageTop += kMovieWindowColumns;
                PlayCue(kCueCursor);
                UpdateBadgeVisibility();
            }
            // The cursor stays on an existing scene of the page.
            while (m_row > 0 && m_pageTop + m_column + kMovieWindowColumns * m_row >= n) --m_row;
            // The loop above stops at row 0 or at a row whose cell exists, so this clamp has an
            // effect only in row 0. The inner max keeps the column from going below 0.
            m_column = std::min(m_column, std::max(0, n - m_pageTop - kMovieWindowColumns * m_row - 1));
        } else {
            int32_t row = m_row;
            int32_t column = m_column;
            // The hit is taken into local copies first, so pointing at an empty cell of the last
            // page leaves the cursor where it was.
            if (mouse->HitTestGrid(3, 12, 0, 0, 117, 383, 173, 112, 16, 10, &row, &column, false, 0, 0, 0) &&
                m_pageTop + column + kMovieWindowColumns * row < n) {
                const bool changed = row != m_row || column != m_column;
                m_row = row;
                m_column = column;
                if (changed) PlayCue(kCueCursor);
            }
            mouse->UpdateClickCommand();
        }
    }

    const PadButtonState* pad = m_listener->GetInputState();
    const uint32_t directions = kMovieWindowPadUp | kMovieWindowPadDown | kMovieWindowPadLeft | kMovieWindowPadRight;
    // Held directions repeat, but wrapping needs a fresh press, so the two sets are passed
    // separately and a held button stops at the edge.
    if (pad != nullptr) MoveSceneCursor(pad->GetRepeat(directions, kRepeatDelay, kRepeatInterval), pad->pressed & directions);

    const uint32_t row = static_cast<uint32_t>(GetCursorChapterRow());
    // Computed after the mouse and pad have moved the cursor, so that confirming acts on the scene
    // the player now sees selected.
    const int32_t cell = m_pageTop + m_column + kMovieWindowColumns * m_row;
    if (PadTestButtons(pad, 1u << ConfirmButtonIndex) != 0 && cell < n) {
        Animate(Part(kSceneCursorPart), 3);
        PlayCue(kCueDecide);
        // The position has to be stored now, since Cleanup sets these fields to zero before the
        // replay returns to Resume.
        SaveCursor();
        ClearReplayQueue();
        m_list->QueueScenesFrom(row, static_cast<uint32_t>(cell), false);
        g_MissionGlobals.galleryReplayFlag = 1;
        m_chosenScenario = int32_t(m_list->GetScenarioId(row, static_cast<uint32_t>(cell)));
        m_selection = g_pScenarioManager != nullptr
                          ? g_pScenarioManager->GetScenarioWord2(m_list->GetScenarioId(row, static_cast<uint32_t>(cell)))
                          : 0;
        StartClosingFade();
        SetNext(&CActionMovieWindow::Closing);
    } else if (PadTestButtons(pad, 1u << CancelButtonIndex) != 0) {
        Animate(Part(kChapterCursorPart), 1);
        Animate(Part(kSceneCursorPart), 2);
        Animate(m_sceneArrows, 2);
        Animate(m_chapterArrows, 0);
        PlayCue(kCueCancel);
        // Page, row and column are left alone, so entering the grid again without changing the
        // chapter puts the cursor back on the same scene.
        m_sceneGridActive = false;
        SetNext(&CActionMovieWindow::ChapterInput);
    }
}

void CActionMovieWindow::Closing() {
    // The handler stays in place and asks again on the next update while this is 0.
    if (CanClose() == 0) return;
    if (m_selection != -1) {
        SetNext(&CActionMovieWindow::StartReplayState);
        return;
    }
    for (int32_t i = 0; i < movie_window::kPartCount; ++i) movie_window::Animate(Part(i), 2);
    // The loop has just given every part its closing animation, the scene cursor included, so the
    // stop has to come after it.
    movie_window::StopPart(Part(movie_window::kSceneCursorPart));
    DeleteSceneThumbnails();
    m_closed = true;
    // Mode 1 waits for the closing animation and then ends the action itself. In other modes the
    // window stays alive but idle, with m_closed set, and can be set up again.
    if (m_mode == 1) SetNext(&CActionMovieWindow::CloseWait);
    else SetNext(nullptr);
}

void CActionMovieWindow::CloseWait() {
    if (!ThumbnailsFinished(m_chapterThumbnails) || !ThumbnailsFinished(m_sceneThumbnails)) return;
    // Part 0 serves as the clock for the closing animation; if it is missing there is nothing to
    // wait for.
    CSEObj* first = Part(0);
    if (first != nullptr && !first->IsFinished()) return;
    Cleanup();
    SetNext(nullptr);
    Kill();
}

void CActionMovieWindow::StartReplayState() {
    // In mode 1 the replay is not started from here. The window reports itself closed, and the
    // choice can be read through GetCurrentChapterScenario.
    if (m_mode == 1) {
        m_closed = true;
        SetNext(nullptr);
        return;
    }
    // Waits for the fade begun by StartClosingFade, so the replay starts behind a finished fade.
    // Cleanup follows StartReplay because it empties the list and resets the mode and cursor.
    if (!ScreenFadeIsDone()) return;
    DeleteSceneThumbnails();
    StartReplay();
    Cleanup();
    // The replay starts once: the window waits for the home menu's GetResult after it.
    SetNext(nullptr);
}

int32_t CActionMovieWindow::Resume() {
    if (GetMissionSpecialFlag() == 0) return 0;
    const int32_t* v = LoadMenuCursor(kMovieWindowCursorSlot);
    // Setup sets all the cursor fields to zero, so it must come before the saved values are copied
    // in.
    Setup(v[0]);
    m_chapterTop = v[1];
    m_chapterCursor = v[2];
    m_pageTop = v[3];
    m_column = v[4];
    m_row = v[5];
    // Saved values that no longer fit the list are brought back inside it.
    const int32_t visible = std::min(m_chapterCount, kMovieWindowVisibleChapters);
    // With 5 chapters and 3 visible, the top is held to 0 to 2 and the cursor to 0 to 2. The inner
    // max keeps the upper limit at 0 for an empty list, since std::clamp needs low not above high.
    m_chapterTop = std::clamp(m_chapterTop, 0, std::max(0, m_chapterCount - visible));
    m_chapterCursor = std::clamp(m_chapterCursor, 0, std::max(0, visible - 1));
    // Copied into the window because ReopenAfterReplay clears the global flag, while ReopenShow
    // and AfterReplay still need the answer.
    m_playAll = g_MissionGlobals.playAllFlag != 0;
    ClearReplayQueue();
    SetNext(&CActionMovieWindow::ReopenAfterReplay);
    return 1;
}

void CActionMovieWindow::ReopenAfterReplay() {
    using namespace movie_window;
    if (m_mode == 1) m_openingPassed = true;
    if (!m_built && m_layout != nullptr && m_layout->Setup(1) == 1) {
        BuildObjects();
        ClearReplayQueue();
    }
    if (!m_built) return;
    CSEObj* chosen = nullptr;
    CSEObj* arrows = nullptr;
    CSEObj* other = nullptr;
    // Playing a whole chapter was started from the chapter list, so that list becomes active
    // again. A single scene was started from the grid, so there the scene cursor and its arrows
    // are the ones revived.
    if (m_playAll) {
        g_MissionGlobals.playAllFlag = 0;
        StopPart(Part(kSceneCursorPart));
        chosen = Part(kChapterCursorPart);
        arrows = m_chapterArrows;
        other = m_sceneArrows;
    } else {
        Animate(Part(kChapterCursorPart), 5);
        chosen = Part(kSceneCursorPart);
        arrows = m_sceneArrows;
        other = m_chapterArrows;
    }
    Animate(chosen, 1);
    Animate(arrows, 1);
    StopPart(other);
    SetNext(&CActionMovieWindow::ReopenShow);
}

void CActionMovieWindow::ReopenShow() {
    m_chapterListShown = true;
    // Set for a single scene so that the grid's guide, arrows and title come back along with its
    // input.
    if (!m_playAll) m_sceneGridActive = true;
    if (m_mode == 1) {
        LoadChapterThumbnails();
        ScreenFadeStart(60, 0.0f, -1);
    }
    // ChapterInput and SceneInput raise this flag when they queue a replay; the gallery being
    // shown again ends it.
    g_MissionGlobals.galleryReplayFlag = 0;
    SetNext(&CActionMovieWindow::AfterReplay);
}

void CActionMovieWindow::AfterReplay() {
    if (IsMissionNotFinishing(GetCurrentMission()) != 0) return;
    if (!m_playAll) {
        SetNext(&CActionMovieWindow::SceneInput);
    } else {
        // Cleared once the choice has been made, as this is its last use after a replay.
        m_playAll = false;
        SetNext(&CActionMovieWindow::ChapterInput);
    }
}

void CActionMovieWindow::Cleanup() {
    // Tested before m_mode is reset below, so the story flags are taken back once even if Cleanup
    // runs again from the destructor.
    if (m_mode == 1) {
        SetScenarioFlagByName(movie_window::kStaffRollFlag, 0);
        CScenarioState::SetNamedFlag(movie_window::kNamedFlagStory, 0);
    }
    // From here PlaceCursors and Draw leave the objects alone, and a later Opening knows that it
    // must build them again.
    m_built = false;
    if (m_list != nullptr) m_list->Clear();
    DeleteBadges();
    m_mode = 0;
    m_chapterTop = m_chapterCursor = m_pageTop = m_column = m_row = 0;
    delete m_chapterArrows;
    delete m_sceneArrows;
    m_chapterArrows = m_sceneArrows = nullptr;
    // The badges and arrows were created on this layout's slot, so they are deleted before it. The
    // null pointer makes Part return null afterwards.
    delete m_layout;
    m_layout = nullptr;
}

// ---- drawing

void CActionMovieWindow::Draw() {
    using namespace movie_window;
    // The main target is cleared even while the window is not built, so nothing older shows
    // through during loading. The target selected before is then restored.
    const int32_t previous = CRenderTarget::SelectMain();
    CRenderTarget::ClearColour(0xFF000000u);
    CRenderTarget::Select(previous);
    if (!m_built) return;

    CSprite sprite;
    if (m_mode == 1 && Succeeded(m_background)) {
        sprite.Reset();
        sprite.SetPosition(0.0f, 0.0f, 0xFFFF);
        sprite.SetSize(CRenderTarget::GetWidth(2), CRenderTarget::GetHeight(2));
        sprite.SetTextureHandle(m_background->texture);
        sprite.SetUvMode(0);
        sprite.Draw();
    }
    if (g_pFont != nullptr) g_pFont->ResetDrawState();

    float at[2];
    const int32_t visible = std::min(m_chapterCount, kMovieWindowVisibleChapters);
    for (int32_t i = 0; i < visible; ++i) {
        const int32_t row = m_chapterTop + i;
        // The number of chapter thumbnails is capped, so rows can outnumber them; once one row is
        // past the end, the rest are too.
        if (row >= static_cast<int32_t>(m_chapterThumbnails.size())) break;
        const CFileTexture* t = m_chapterThumbnails[static_cast<size_t>(row)];
        // A picture that is still loading or has failed is skipped, and the others keep their
        // places because the position comes from i.
        if (!Succeeded(t)) continue;
        NodePosition(kMovieWindowChapterRowNode + static_cast<uint32_t>(i), at);
        sprite.Reset();
        sprite.SetPosition(at[0], at[1], kThumbnailOrder);
        sprite.SetSize(kThumbnailWidth, kThumbnailHeight);
        sprite.SetTextureHandle(t->texture);
        sprite.SetColor4(i == m_chapterCursor ? 255 : 160, 255, 255, 255);
        sprite.Draw();
    }

    // The second node's position is used as a width and height, not as a point: a bar at 100, 50
    // with size 8, 200 spans to 108, 250.
    const auto bar = [&](uint32_t node, uint32_t sizeNode, int32_t position, int32_t total) {
        float size[2];
        NodePosition(node, at);
        NodePosition(sizeNode, size);
        DrawSpriteBox(at[0], at[1], at[0] + size[0], at[1] + size[1], kArrowOrder, position, kMovieWindowRows, total);
    };
    bar(kChapterBarNode, kChapterBarSizeNode, m_chapterTop, m_chapterCount);
    bar(kSceneBarNode, kSceneBarSizeNode, m_pageTop / kMovieWindowColumns, SceneRows());

    const int32_t n = SceneCount();
    // On the last page this is the number of scenes left; for an empty chapter it is 0 and the
    // loop does not run.
    const int32_t shown = std::min(n - m_pageTop, kMovieWindowColumns * kMovieWindowRows);
    const int32_t cursorCell = m_pageTop + m_column + kMovieWindowColumns * m_row;
    for (int32_t i = 0; i < shown; ++i) {
        const int32_t scene = m_pageTop + i;
        if (scene >= static_cast<int32_t>(m_sceneThumbnails.size())) break;
        const CFileTexture* t = m_sceneThumbnails[static_cast<size_t>(scene)];
        if (!Succeeded(t) || t->texture == -1) continue;
        NodePosition(kMovieWindowSceneCellNode + static_cast<uint32_t>(i), at);
        sprite.Reset();
        sprite.SetPosition(at[0], at[1], kThumbnailOrder);
        sprite.SetSize(kThumbnailWidth, kThumbnailHeight);
        sprite.SetTextureHandle(t->texture);
        // While the chapter list has the input, no scene gets the full value, so just one of the
        // two cursors stands out.
        sprite.SetColor4(m_sceneGridActive && scene == cursorCell ? 255 : 160, 255, 255, 255);
        sprite.Draw();
    }

    if (g_pFont == nullptr) return;
    const uint32_t row = static_cast<uint32_t>(GetCursorChapterRow());
    if (m_chapterListShown && static_cast<int32_t>(row) < m_chapterCount) {
        const char* title = ChapterTitle(m_list->GetChapter(row));
        if (CSEObj* part = Part(kFontPart); part != nullptr && title[0] != '\0') {
            // The font object is shared, so its depth and the node's settings are applied again
            // before each text is printed.
            g_pFont->m_z = kTitleOrder;
            part->SetupFontFromNode(kChapterFontNode, 0);
            // Printed through "%s" so that a percent sign in a title is not read as a format.
            g_pFont->Printf("%s", title);
        }
    }
    if (m_sceneGridActive && cursorCell < n) {
        const char* title = m_list->GetTitle(row, static_cast<uint32_t>(cursorCell));
        if (CSEObj* part = Part(kFontPart); part != nullptr && title != nullptr && title[0] != '\0') {
            char sjis[256];
            // The string table is searched with Shift-JIS text, so the UTF-8 title is converted
            // first; the text drawn is what the table returns for it.
            vqd::utf8_to_sjis(sjis, sizeof sjis, title);
            g_pFont->m_z = kTitleOrder;
            part->SetupFontFromNode(kSceneFontNode, 0);
            g_pFont->Printf("%s", FindStrTbl4Text(20, sjis, 0));
        }
    }
}

// Gives -1 both when the gallery action does not exist and when nothing has been chosen in it. The
// cast also yields null if the id belongs to another type of action.
int32_t GetCurrentChapterScenario() {
    const auto* gallery = dynamic_cast<const CActionMovieWindow*>(GetActionById(kMovieWindowActionId));
    return gallery != nullptr ? gallery->GetChosenScenario() : -1;
}

void SelectCurrentChapterScenario() {
    if (auto* deco = dynamic_cast<CActionMenuDecoManager*>(GetActionById(kMenuDecoManagerActionId))) deco->RestoreMode(0);
    const int32_t scenario = GetCurrentChapterScenario();
    // The test for scenario >= 0 filters out the -1 for no choice, so in that case only the menu
    // decoration above is restored.
    if (g_pScenarioManager != nullptr && scenario >= 0) g_pScenarioManager->SelectScenario(scenario);
}
