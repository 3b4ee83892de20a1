/*
 * Scrolls a column of credit pages up the screen to music, then ends its own action. The
 * constructor mounts the page pack, requests the first pages and prepares the music; Update runs a
 * lead-in, waits for the music and the first page, then advances one scroll position that Retire
 * and Draw both read. Only a few pages are in memory: page p lives in slot p modulo the resident
 * count, and Retire refills a slot once its page has scrolled off. Skip lets a button end the roll
 * early behind a fade.
 */
#include "src/action/action_staff_roll.h"

#include <cstdio>

#include "engine/base/library_context.h"
#include "engine/gs/texture_handle.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/screen_fade.h"
#include "src/cse/sprite.h"
#include "src/file/file_archive.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/mission/mission_globals.h"
#include "src/msg/scenario_state.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/snd_stream_port_adx2/snd_stream.h"

namespace {
namespace staff_roll {

constexpr uint32_t kUiPassMask = 0x400000;
constexpr int32_t kListenerRow = 7;
constexpr uint32_t kMode = 1;
constexpr uint32_t kPackHeap = 12;
constexpr uint32_t kPageHeap = 1;
constexpr int32_t kTextureFlags = 7;
constexpr int32_t kMusicCategory = 12;
constexpr int32_t kMusicVolume = 100;
constexpr int32_t kSkipFlagSlot = 2;
constexpr uint32_t kStartButton = 0x100;
constexpr uint16_t kPagePriority = 0x5000;
constexpr int32_t kUvTopCentre = 1;
constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;
constexpr int32_t kClamp = 0;
// The pack's language suffix: the credits exist in one language.
constexpr const char* kPackSuffix = "_en";

// The buttons pressed in this frame on the main pad (raw record 0).
uint32_t PressedThisFrame() {
    // With no device table the answer is 0, which Skip takes as no button pressed.
    const vqd::library_context* c = vqd::g_library_context;
    if (c == nullptr || c->input_device_table == nullptr || c->input_device_count == 0) return 0;
    return static_cast<const vqd::pad_state*>(c->input_device_table)[0].pressed;
}

}  // namespace staff_roll
}  // namespace

CActionStaffroll::CActionStaffroll(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    using namespace staff_roll;
    // Pushed here and popped in the destructor, so the two must stay paired.
    if (g_pActionManager != nullptr) g_pActionManager->PushModeRequest(kMode);
    char path[260];
    std::snprintf(path, sizeof path, kStaffrollPackFormat, kPackSuffix);
    delete g_pStaffrollPack;  // one staff-roll pack at a time
    g_pStaffrollPack = new CFileArchiveHead(path, kPackHeap, kStaffrollMount, 1);
    m_pageCount = kStaffrollPageCount;
    // At this speed the whole column of pages passes in kStaffrollUpdates updates.
    m_scrollSpeed = float(m_pageCount) * kStaffrollPageSize / kStaffrollUpdates;
    // Starting 180 steps below zero gives a lead-in of about 180 updates, three seconds at 60 per
    // second, before the roll may start.
    m_scrollPos = m_scrollSpeed * -60.0f * 3.0f;
    m_pageIndex = 0;
    // Requested after the pack, so the file manager serves them from the mounted pack.
    for (uint32_t n = 1; n <= kStaffrollResidentPages; ++n) m_pageSlots[n - 1] = LoadPage(n);
    m_music = snd_stream::PrepareAdx(kStaffrollMusic, kMusicCategory, 0);
    m_padListener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_padListener, kListenerRow);
}

CActionStaffroll::~CActionStaffroll() {
    // The listener is detached before it is deleted, so the device manager is not left with a
    // dangling pointer. Likewise the pages go before the pack they were read from.
    CActInputDeviceManager::DetachListener(m_padListener);
    delete m_padListener;
    m_padListener = nullptr;
    for (int32_t n = int32_t(kStaffrollResidentPages) - 1; n >= 0; --n) {
        delete m_pageSlots[n];
        m_pageSlots[n] = nullptr;
    }
    delete g_pStaffrollPack;
    g_pStaffrollPack = nullptr;
    if (m_music != kStaffrollNoMusic) snd_stream::Stop(m_music, 0);
    if (g_pActionManager != nullptr) g_pActionManager->PushModeRequest(kModePop);
    m_pageCount = 0;
}

void CActionStaffroll::CreateDrawNode() { new CDrawBase(this, nullptr, staff_roll::kUiPassMask, 1); }

CFileTexture* CActionStaffroll::LoadPage(uint32_t number) {
    char path[260];
    std::snprintf(path, sizeof path, kStaffrollPageFormat, number);
    return new CFileTexture(path, staff_roll::kPageHeap, staff_roll::kTextureFlags, true, 0, 0, 0, false);
}

// True also for a missing page or a failed read, so waiting on it cannot hang the roll on a bad
// file. Usable asks for a successful read, which drawing needs.
bool CActionStaffroll::Arrived(const CFileTexture* page) { return page == nullptr || page->IsLoaded(); }
bool CActionStaffroll::Usable(const CFileTexture* page) { return page != nullptr && page->IsLoaded() && page->result == 1; }

// Handles at most one page per call, once the scroll has passed the page's top by
// kStaffrollRetireOffset.
void CActionStaffroll::Retire() {
    if (m_pageIndex >= m_pageCount || m_pageRetired[m_pageIndex] != 0) return;
    if (m_scrollPos < float(m_pageIndex) * kStaffrollPageSize + kStaffrollRetireOffset) return;
    m_pageRetired[m_pageIndex] = 1;
    // The last resident pages are not replaced, since no page is left to load; they stay until the
    // destructor.
    if (m_pageIndex < m_pageCount - kStaffrollResidentPages) {
        const uint32_t s = m_pageIndex % kStaffrollResidentPages;
        delete m_pageSlots[s];
        // Page numbers count from 1 and indices from 0: retiring index 0 loads number 4, which is
        // index 3. Draw looks for it in slot 3 % kStaffrollResidentPages, so the 4 and that
        // constant must change together.
        m_pageSlots[s] = LoadPage(m_pageIndex + 4);
    }
    ++m_pageIndex;
}

void CActionStaffroll::Skip() {
    // Once a skip is accepted the count runs down and further presses are ignored; the column
    // keeps scrolling behind the fade until Kill.
    if (m_skipFrames > 0) {
        if (--m_skipFrames == 0) Kill();
        return;
    }
    const bool allowed = GetMissionSpecialFlag() != 0 || CScenarioState::TestNamedFlag(staff_roll::kSkipFlagSlot, 1) != 0;
    const uint32_t pressed = staff_roll::PressedThisFrame();
    if (!allowed || (pressed & (staff_roll::kStartButton | 1u << CancelButtonIndex)) == 0) return;
    // The wait is one second of updates, 60 when there is no action manager.
    m_skipFrames = g_pActionManager != nullptr ? g_pActionManager->m_framesPerSecond : 60;
    ScreenFadeStart(60, 1.0f, -1);
}

void CActionStaffroll::Update() {
    if (m_started == 0) {
        // During the lead-in nothing else is tested, so neither a skip nor the music start can
        // happen before position 0.
        if (m_scrollPos < 0.0f) {
            if (m_paused == 0) m_scrollPos += m_scrollSpeed;
            return;
        }
        // Without music (no stream could be prepared) the roll starts on its pages alone; a first page that
        // could not be read does not hold it either.
        const bool music = m_music == kStaffrollNoMusic || !snd_stream::IsValidHandle(m_music) || snd_stream::IsPlaying(m_music);
        if (!music || !Arrived(m_pageSlots[0])) return;
        if (m_music != kStaffrollNoMusic) snd_stream::StartPreparedAdx(m_music, 0, staff_roll::kMusicVolume);
        m_started = 1;
        return;
    }
    // A page still loading holds the column; one that failed is passed over.
    if (m_pageIndex < m_pageCount && !Arrived(m_pageSlots[m_pageIndex % kStaffrollResidentPages])) return;
    if (m_paused == 0) m_scrollPos += m_scrollSpeed;
    Retire();
    Skip();
    // Reached when Retire has moved past the last page.
    if (m_pageIndex == m_pageCount) Kill();
}

void CActionStaffroll::Draw() {
    if (m_pageIndex >= m_pageCount) return;
    if (!Arrived(m_pageSlots[m_pageIndex % kStaffrollResidentPages])) return;
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t p = m_pageIndex + i;
        if (p >= m_pageCount) break;
        // At scroll position 0 page 0 has its top at 720, just below the screen; each unit of
        // scroll lifts it by one, and page p follows p page sizes lower.
        const float y = float(p) * kStaffrollPageSize + (staff_roll::kScreenHeight - m_scrollPos);
        // Skips a page wholly above or below the screen.
        if (y < -kStaffrollPageSize || y >= staff_roll::kScreenHeight) continue;
        const CFileTexture* page = m_pageSlots[p % kStaffrollResidentPages];
        if (!Usable(page)) continue;  // a page that could not be read leaves its place empty
        CSprite sprite;
        sprite.Reset();
        sprite.SetPosition(staff_roll::kScreenWidth * 0.5f, y, staff_roll::kPagePriority);
        sprite.SetUvMode(staff_roll::kUvTopCentre);
        sprite.SetSize(kStaffrollPageSize, kStaffrollPageSize);
        vqd::gs_set_texture_address(page->texture, staff_roll::kClamp, -1, -1);
        sprite.SetTextureHandle(page->texture);
        sprite.Draw();
    }
}
