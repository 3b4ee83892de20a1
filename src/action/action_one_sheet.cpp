/*
 * Shows one notice picture over a white background and times it. Start picks the table row and
 * gets the picture, Open raises m_shown, Update then advances the clock, and IsDismissed compares
 * it with the row's duration; Hide drops the picture. The driver polls IsReadyToShow between Start
 * and Open, since the picture may still be loading. The action owns its picture, whether it was
 * taken over or loaded here.
 */
#include "src/action/action_one_sheet.h"

#include <cstdio>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/path.h"
#include "src/action/action_manager.h"
#include "src/action/action_root.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/file/first_load.h"
#include "src/input_device_manager.h"
#include "src/mission/mission_flags.h"
#include "src/msg/language_index.h"
#include "src/render_target/render_target.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"

namespace {
namespace one_sheet {

constexpr int32_t kListenerRow = 7;
constexpr uint32_t kUiPassMask = 0x400000;
// Smaller priorities are drawn on top, so the picture at 0xC000 lies over the background at
// 0xE000.
constexpr uint32_t kPicturePriority = 0xC000;
constexpr uint32_t kBackgroundPriority = 0xE000;
constexpr int32_t kScreenTarget = 2;
constexpr float kCentreX = 640.0f;
constexpr float kCentreY = 360.0f;
constexpr uint32_t kTextureKind = 7;

}  // namespace one_sheet
}  // namespace

const OneSheetNotice OneSheetNoticeTable[kOneSheetNoticeCount] = {
    {145, 0, "firstload_cesa", 1536.0f, 768.0f, 180},
    {146, 1, "firstload_light_sensitive", 1536.0f, 768.0f, 180},
    {147, 2, "firstload_fiction", 1536.0f, 768.0f, 180},
    {148, 3, "firstload_anniversary", 1536.0f, 768.0f, 120},
    {116, kOneSheetNoPreload, "firstload_kokuchi", 1280.0f, 768.0f, 300},
    {104, 2, "firstload_fiction", 1536.0f, 768.0f, 180},
    {150, 4, "firstload_brix", 1280.0f, 768.0f, 120},
    {151, 5, "firstload_varnel_pad", 1638.4f, 819.2f, 120},
};

const OneSheetNotice* FindOneSheetNotice(int32_t missionType) {
    for (const OneSheetNotice& row : OneSheetNoticeTable)
        if (row.missionType == missionType) return &row;
    return nullptr;
}

CActionOneSheet::CActionOneSheet(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    m_sprite = new CSprite();
    m_padListener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_padListener, one_sheet::kListenerRow);
}

CActionOneSheet::~CActionOneSheet() {
    // The device manager was given this pointer, so it is detached before the listener is deleted.
    CActInputDeviceManager::DetachListener(m_padListener);
    delete m_padListener;
    m_padListener = nullptr;
    delete m_sprite;
    m_sprite = nullptr;
    delete m_picture;
    m_picture = nullptr;
}

void CActionOneSheet::CreateDrawNode() { new CDrawBase(this, nullptr, one_sheet::kUiPassMask, 1); }

int32_t CActionOneSheet::CurrentMissionType() {
    const CMission* mission = GetCurrentMission();
    // No row has type -1, so without a mission Start finds no notice.
    return mission != nullptr ? mission->m_desc.type : -1;
}

bool CActionOneSheet::PictureLoaded() const {
    return m_picture != nullptr && m_picture->IsLoaded() && m_picture->result == 1;
}

// Having no loader at all counts as failed too, which covers a path that did not fit.
bool CActionOneSheet::PictureFailed() const {
    return m_picture == nullptr || (m_picture->IsLoaded() && m_picture->result != 1);
}

CFileTexture* CActionOneSheet::LoadPicture(const char* name) {
    char path[vqd::kPathChars];
    const int n = std::snprintf(path, sizeof path, "data/2d/first_load_picture%s/%s.dds", GetLanguageSuffix(),
                                name != nullptr ? name : "");
    if (n < 0 || n >= static_cast<int>(sizeof path)) return nullptr;
    // Pushed after the early return above, so that the push meets its pop.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    auto* picture = new CFileTexture(path, vqd::eHEAP_CATEGORY_2D, one_sheet::kTextureKind, true, 0, 0, 0, false);
    vqd::heap_pop_category();
    return picture;
}

void CActionOneSheet::Start(int32_t type) {
    m_shown = 0;
    m_elapsed = 0.0f;
    m_notice = FindOneSheetNotice(type);
    // A notice without a row keeps no picture of an earlier one.
    if (m_notice == nullptr) {
        delete m_picture;
        m_picture = nullptr;
        return;
    }
    if (type == kOneSheetPassThroughType) return;
    delete m_picture;
    m_picture = nullptr;
    if (m_notice->preloadSlot != kOneSheetNoPreload) {
        if (auto* boot = dynamic_cast<CActionFirstLoad*>(GetActionById(kFirstLoadActionId)))
            m_picture = boot->TakePicture(m_notice->preloadSlot);
    }
    // Still null here when the row has no slot, the first-load action is gone or it gave nothing.
    if (m_picture == nullptr) m_picture = LoadPicture(m_notice->pictureName);
    m_sprite->Reset();
    m_sprite->SetPosition(one_sheet::kCentreX, one_sheet::kCentreY, one_sheet::kPicturePriority);
    m_sprite->SetSize(m_notice->width, m_notice->height);
}

// A notice that has nothing to show (no row for the mission type, or a picture that failed to load) answers
// ready and dismissed at once, so that its driver moves on instead of waiting for ever.
bool CActionOneSheet::IsReadyToShow() const {
    // Asks for the mission running now, not the type given to Start.
    if (CurrentMissionType() == kOneSheetPassThroughType) return true;
    if (m_notice == nullptr) return true;
    return PictureLoaded() || PictureFailed();
}

bool CActionOneSheet::IsDismissed() const {
    if (CurrentMissionType() == kOneSheetPassThroughType || m_notice == nullptr) return true;
    // A failed picture ends the notice only after Open, so the driver can keep its usual order of
    // calls.
    if (m_shown != 0 && PictureFailed()) return true;
    // Whole units are compared. With duration 180 the notice ends when the clock reaches 179,
    // which takes 358 counted updates at game speed 1 and 179 at speed 2.
    const auto shown = static_cast<uint16_t>(static_cast<int32_t>(m_elapsed));
    return shown >= m_notice->duration - 1;
}

// m_elapsed stays, so a notice that ran its time still answers dismissed until the next Start.
void CActionOneSheet::Hide() {
    m_shown = 0;
    delete m_picture;
    m_picture = nullptr;
}

void CActionOneSheet::Update() {
    if (CurrentMissionType() != kOneSheetPassThroughType && !PictureLoaded()) return;
    if (m_shown == 0) return;
    int32_t steps = g_pActionManager != nullptr ? static_cast<int32_t>(g_pActionManager->m_gameSpeed) : 1;
    // A speed between 0 and 1 is cut to 0 and would stop the clock, so it counts as 1 and the
    // update adds 0.5.
    if (steps == 0) steps = 1;
    m_elapsed += 0.5f * static_cast<float>(steps);
}

void CActionOneSheet::Draw() {
    if (CurrentMissionType() == kOneSheetPassThroughType) return;
    if (PictureLoaded() && m_shown == 1) {
        // Set at each draw, because the texture may not be there yet when Start prepares the
        // sprite.
        m_sprite->SetTextureHandle(m_picture->texture);
        m_sprite->Draw();
    }
    // The background does not wait for the picture, so an opened notice without one is plain
    // white.
    if (m_shown == 1) {
        CSprite background;
        background.Reset();
        background.SetPosition(0.0f, 0.0f, one_sheet::kBackgroundPriority);
        background.SetUvMode(0);
        background.SetSize(CRenderTarget::GetWidth(one_sheet::kScreenTarget),
                           CRenderTarget::GetHeight(one_sheet::kScreenTarget));
        background.SetColor(0xFFFFFFFFu);
        background.Draw();
    }
}
