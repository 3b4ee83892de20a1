/*
 * Takes the revelation screen from a row number to its own destruction. Open derives the kind from
 * the row's owner text and creates the layout; Update then polls that layout, loads the picture or
 * statue window once, waits for the rest and handles closing. Draw runs behind its own checks and
 * puts table texts and pictures on the layout's nodes. The play record carries the picture variant
 * from a first showing to later ones. The constructor freezes the message player, attaches an
 * input listener and loads alternate font pages, and the destructor undoes all three.
 */
#include "src/action/action_revelation.h"

#include <cstdio>
#include <cstring>

#include "port/button_assignment.h"
#include "engine/input/input_mouse.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_tenkei_blog.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/menu/item_model_window.h"
#include "src/msg/msg_play.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace revelation {

constexpr uint32_t kUiPassMask = 0x400000;
constexpr int32_t kListenerRow = 7;
constexpr int32_t kSoundCategory = 18;
constexpr uint32_t kCancelCue = 0x10000;
constexpr uint32_t kOpenCue = 0x30010;
constexpr int32_t kPauseRootActionId = 104;
constexpr int32_t kFontMobileSet = 1;
constexpr uint16_t kLayoutPriority = 0x3000;
// 8192 is 0x2000, the same depth DrawPicture gives its sprites, while StartLayout puts the
// layout's objects at 0x3000.
constexpr float kTextPriority = 8192.0f;
constexpr const char* kAdPicturePath = "data/2d/cse/tenkei/2d_cf_tenkei_blog_ad.dds";


// (variant, time of day), searched in order.
constexpr int32_t kVariantTable[3][2] = {{0, 1}, {1, 2}, {2, 0}};

// The caller owns the returned texture; the screen keeps both of its pictures until its destructor
// deletes them.
CFileTexture* MakePicture(const char* path) { return new CFileTexture(path, vqd::eHEAP_CATEGORY_2D, 7, true, 0, 0, 0, false); }

}  // namespace revelation

int32_t GetRevelationTimeOfDay() {
    return g_pEnvironmentIndices != nullptr ? int32_t(g_pEnvironmentIndices->timeOfDay) : int32_t(eTimeDay);
}

// Night (0) passes {0, 1} and {1, 2} and matches {2, 0}, giving variant 2. Time 3 matches no row
// and falls through to 0, so it shares the day picture.
int32_t GetRevelationTimeVariant() {
    const int32_t time = GetRevelationTimeOfDay();
    for (const auto& row : revelation::kVariantTable)
        if (row[1] == time) return row[0];
    return 0;
}

uint8_t* GetRevelationPlayRecord() {
    return g_pSaveData != nullptr ? g_pSaveData->Section(kRevelationPlayRecordSection) : nullptr;
}

const char* RevelationLayoutName(RevelationKind kind) {
    switch (kind) {
        case RevelationKind::Phone: return "pjs_tenkei_keitai";
        case RevelationKind::Carving: return "pjs_tenkei_kibori";
        case RevelationKind::Notebook: return "pjs_tenkei_techou";
        default: return "pjs_tenkei_blog";
    }
}

// Entry k + 1 of the name texts maps to the enum value k + 1, so the order of RevelationKind must
// stay in step with that table. The match is exact; null or an unknown owner gives Blog.
RevelationKind RevelationKindOfOwner(const char* owner) {
    if (owner == nullptr) return RevelationKind::Blog;
    const char* names[3] = {ProtagonistNameTexts[1], ProtagonistNameTexts[2], ProtagonistNameTexts[3]};
    for (int32_t k = 0; k < 3; ++k)
        if (names[k] != nullptr && std::strcmp(owner, names[k]) == 0) return RevelationKind(k + 1);
    return RevelationKind::Blog;
}

// The position in the list is the offset from model 985, so the third name gives 987. Null takes
// the same way out as an unknown name.
int32_t RevelationStatueModel(const char* name) {
    static constexpr const char* kStatues[4] = {"eITEM_ID_tenkei_statue01", "eITEM_ID_tenkei_statue02",
                                                "eITEM_ID_tenkei_statue03", "eITEM_ID_tenkei_statue04"};
    for (int32_t k = 0; k < 4; ++k)
        if (name != nullptr && std::strcmp(name, kStatues[k]) == 0) return 985 + k;
    return 989;
}

CActionTenkeiBlog::CActionTenkeiBlog(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // 0x1FD7EF does not contain bit 0x10, so that bit ends up clear whatever the mask held before.
    SetModeMask((GetModeMask() & ~0x10u) | 0x1FD7EFu);
    // The talk behind the screen is frozen (it neither advances nor draws) until the screen goes.
    if (CMsgPlay* player = GetCurrentMsgPlay()) {
        player->active = 0;
        player->SetTextShown(0);
    }
    m_listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, m_listener, revelation::kListenerRow);
    m_adPicture = revelation::MakePicture(revelation::kAdPicturePath);
    if (g_pFont != nullptr) g_pFont->LoadAltPages(kFontAltMobile);
    if (g_pFileTenkeiBlog != nullptr) g_pFileTenkeiBlog->CountUnlockedRows();
}

CActionTenkeiBlog::~CActionTenkeiBlog() {
    if (g_pFont != nullptr) g_pFont->ReleaseAltPages();
    delete m_layout;
    delete m_picture;
    delete m_adPicture;
    // The device manager was handed this raw pointer in the constructor, so it must let go of the
    // listener before the delete.
    CActInputDeviceManager::DetachListener(m_listener);
    delete m_listener;
    SetPauseLock(false);
    if (CMsgPlay* player = GetCurrentMsgPlay()) {
        player->active = 1;
        player->SetTextShown(1);
    }
    if (CActionBase* window = GetActionById(kItemModelWindowActionId)) window->DestroyNow();
}

void CActionTenkeiBlog::CreateDrawNode() { new CDrawBase(this, nullptr, revelation::kUiPassMask, 1); }

// Meant to be called once: a second call while a layout exists is refused like a bad row, and a
// refusal makes the next Update destroy the whole screen.
CCSEObjAll* CActionTenkeiBlog::Open(int32_t mode, int32_t row) {
    m_openMode = mode;
    m_openRow = row;
    // A row beyond the play record's bytes has nowhere to keep its picture variant: it is refused.
    if (row < 0 || row >= kRevelationRows || m_layout != nullptr) {
        m_refused = true;
        return nullptr;
    }
    if (mode != 1) {
        if (uint8_t* record = GetRevelationPlayRecord()) {
            // Written before LoadPicture reads it back, and left alone in mode 1, so a repeat
            // showing gets the picture of the first one whatever the time of day. Row 11 uses byte
            // 295; a row 12 would overwrite the count at 296.
            record[kRevelationVariantAt + uint32_t(row)] = uint8_t(GetRevelationTimeVariant());
            // The sum is formed in 32 bits and then capped, so a stored 10 becomes 11 and goes
            // back as 10 instead of growing until the byte wraps.
            const int32_t c = record[kRevelationCountAt] + 1;
            record[kRevelationCountAt] = uint8_t(c < kRevelationCountMax ? c : kRevelationCountMax);
            if (record[kRevelationCountAt] >= 3) UnlockTrophy(kRevelationTrophy);
        }
    }
    const char* owner = g_pFileTenkeiBlog != nullptr ? g_pFileTenkeiBlog->GetOwnerName(uint32_t(row)) : "";
    m_kind = RevelationKindOfOwner(owner);
    m_layout = new CCSEObjAll(RevelationLayoutName(m_kind), 0);
    return m_layout;
}

bool CActionTenkeiBlog::PictureReady() const {
    return m_picture != nullptr && m_picture->IsLoaded() && m_picture->result == 1;
}

// The advertisement picture is not waited for; DrawPicture leaves it out until it has loaded. A
// carving has no picture of its own, so Update checks its model window separately.
bool CActionTenkeiBlog::IsReady() const {
    if (m_layout == nullptr || !m_layout->IsBuilt()) return false;
    // A picture that failed to load is shown absent rather than holding the screen (and the pause menu) for
    // ever: only one still on its way keeps the screen waiting.
    if (m_kind != RevelationKind::Carving && (m_picture == nullptr || !m_picture->IsLoaded())) return false;
    return g_pFont == nullptr || g_pFont->IsPageSetLoaded(revelation::kFontMobileSet) != 0;
}

// Can be called every frame in either direction. If the lock word is already set when this screen
// asks, m_lockSet stays false and the later release does nothing.
void CActionTenkeiBlog::SetPauseLock(bool on) {
    if (on) {
        if (!m_lockSet && CActionPauseRoot::s_lock[0] == 0) {
            CActionPauseRoot::SetPauseLock(1);
            m_lockSet = true;
        }
        return;
    }
    // Only the lock word this screen set is cleared, never another owner's.
    if (m_lockSet) {
        if (CActionPauseRoot::s_lock[0] != 0) CActionPauseRoot::SetPauseLock(0);
        m_lockSet = false;
    }
}

// Needs the kind and row stored by Open. A notebook has a single picture, while blog and phone
// names get the variant and a suffix: name "abc", variant 2 and suffix "0" end in "abc20.dds".
void CActionTenkeiBlog::LoadPicture() {
    const char* name = g_pFileTenkeiBlog != nullptr ? g_pFileTenkeiBlog->GetPictureName(uint32_t(m_openRow)) : "";
    if (m_kind == RevelationKind::Carving) {
        CreateAction(kItemModelWindowActionId, this);
        if (auto* window = dynamic_cast<CActionItemModelWindow*>(GetActionById(kItemModelWindowActionId)))
            window->SetModel(RevelationStatueModel(name), 0, 1);
        return;
    }
    int written;
    if (m_kind == RevelationKind::Notebook) {
        written = std::snprintf(m_picturePath, sizeof m_picturePath, "data/2d/cse/tenkei/%s.dds", name);
    } else {
        const uint8_t* record = GetRevelationPlayRecord();
        const int32_t variant = record != nullptr ? record[kRevelationVariantAt + uint32_t(m_openRow)] : 0;
        const char* suffix = g_pFileTenkeiBlog != nullptr ? g_pFileTenkeiBlog->GetPictureSuffix(uint32_t(m_openRow)) : "0";
        written = std::snprintf(m_picturePath, sizeof m_picturePath, "data/2d/cse/tenkei/%s%d%s.dds", name, variant, suffix);
    }
    // A path beyond the loaders' limit is not loaded: the picture is shown absent.
    if (written < 0 || size_t(written) >= sizeof m_picturePath) {
        // snprintf returns the length it needed, so 260 or more means the path was cut off. A
        // texture object is still created because IsReady treats a null m_picture as still waiting
        // and the screen would never open.
        m_picturePath[0] = '\0';
        m_picture = revelation::MakePicture("data/2d/cse/tenkei/.dds");
        return;
    }
    m_picture = revelation::MakePicture(m_picturePath);
}

// Blog starts only objects 0 and 1, and StartClosing likewise closes just those two; the other
// kinds animate every object.
void CActionTenkeiBlog::StartLayout() {
    const int32_t n = m_layout->GetObjCount();
    for (int32_t i = 0; i < n; ++i)
        if (CSEObj* o = m_layout->GetObj(i)) o->m_priority = revelation::kLayoutPriority;
    if (m_kind == RevelationKind::Blog) {
        for (int32_t i : {0, 1})
            if (CSEObj* o = m_layout->GetObj(i)) o->Restart(0);
    } else {
        for (int32_t i = 0; i < n; ++i)
            if (CSEObj* o = m_layout->GetObj(i)) o->SetAnim(0, 0);
    }
    if (m_openMode == 0) snd_cue::Play(revelation::kOpenCue, nullptr, 0, revelation::kSoundCategory);
}

void CActionTenkeiBlog::StartClosing() {
    const int32_t n = m_kind == RevelationKind::Blog ? 2 : m_layout->GetObjCount();
    for (int32_t i = 0; i < n; ++i)
        if (CSEObj* o = m_layout->GetObj(i)) o->SetAnim(2, 0);
}

// Object 0 stands for the whole layout. A missing object counts as finished, so closing cannot
// wait on it forever.
bool CActionTenkeiBlog::IsClosingAnimPlaying() const {
    const CSEObj* o = m_layout != nullptr ? m_layout->GetObj(0) : nullptr;
    return o != nullptr && !o->HasReachedEnd() && o->IsPlaying();
}

void CActionTenkeiBlog::Update() {
    if (m_refused) {
        DestroyNow();
        return;
    }
    if (m_layout == nullptr) return;
    // Setup is called on every frame, and the flag keeps the picture load and opening animation to
    // a single run.
    if (m_layout->Setup(1) == 1 && !m_pictureRequested) {
        m_pictureRequested = true;
        LoadPicture();
        StartLayout();
    }
    if (!m_layout->IsBuilt()) return;
    if (!IsReady()) {
        if (GetActionById(revelation::kPauseRootActionId) != nullptr) SetPauseLock(true);
        return;
    }
    auto* window = dynamic_cast<CActionItemModelWindow*>(GetActionById(kItemModelWindowActionId));
    // Returning here, ahead of the release below, keeps a pause lock taken while loading in place
    // until the statue window is shown.
    if (m_kind == RevelationKind::Carving && window != nullptr && window->m_state < CActionItemModelWindow::kShown) return;
    SetPauseLock(false);
    // Must come before the carving branch: there the window stays gone during closing, so the
    // branch would restart the animation and its sound each frame.
    if (m_closing != 0) {
        if (IsClosingAnimPlaying()) return;
        DestroyNow();
        return;
    }
    if (m_kind == RevelationKind::Carving) {
        // The carving screen does not read cancel itself. It lives as long as the model window and
        // starts closing once that action no longer exists.
        if (window != nullptr) return;
        snd_cue::Play(revelation::kCancelCue, nullptr, 0, revelation::kSoundCategory);
        StartClosing();
        m_closing = 1;
        return;
    }
    if (InputMouse* mouse = g_pInputMouse.load(); mouse != nullptr && mouse->m_pointerMode.load() != 0) mouse->UpdateClickCommand();
    if (ListenerButton(m_listener, CancelButtonIndex) != 0) {
        snd_cue::Play(revelation::kCancelCue, nullptr, 0, revelation::kSoundCategory);
        StartClosing();
        if (window != nullptr) window->Close();
        m_closing = 1;
    }
}

// Depth and glyph page are set after SetupFontFromNode so that the node's setup cannot replace
// them. The text goes through "%s" so that a percent sign in it is printed, not read as a format.
void CActionTenkeiBlog::DrawText(int32_t object, uint32_t node, const char* text, bool page) const {
    CSEObj* o = m_layout->GetObj(object);
    CFont* font = g_pFont;
    if (o == nullptr || font == nullptr) return;
    o->SetupFontFromNode(node, 0);
    font->m_z = revelation::kTextPriority;
    if (page) font->m_fontKind = font->m_pageSet = 1;
    font->Printf("%s", text != nullptr ? text : "");
}

// The node supplies position and alpha, so the picture moves and fades with the layout, but its
// size comes from the caller. A failed or unfinished load draws nothing and leaves the rest of the
// page intact.
void CActionTenkeiBlog::DrawPicture(CFileTexture* picture, uint32_t node, float w, float h) const {
    if (picture == nullptr || !picture->IsLoaded() || picture->result != 1) return;
    CSEObj* o = m_layout->GetObj(1);
    if (o == nullptr) return;
    float pos[2] = {0.0f, 0.0f};
    CSENodeState state{};
    o->AttachNodePosition(node, pos, 1);
    o->Evaluate();
    o->AttachNodeState(node, &state, 1);
    o->Evaluate();
    CSprite sprite;
    sprite.Reset();
    sprite.SetUvMode(5);
    sprite.SetSize(w, h);
    sprite.SetPosition(pos[0], pos[1], 0x2000);
    sprite.SetAlpha(state.alpha);
    sprite.SetTextureHandle(picture->texture);
    sprite.Draw();
}

// Does not ask IsReady, so the texts can appear while the picture is still loading. The upper half
// of each node number equals the object index passed with it: 0x1000F belongs to object 1, 0x20001
// to object 2.
void CActionTenkeiBlog::Draw() {
    if (m_layout == nullptr || !m_layout->IsBuilt()) return;
    const CFileTenkeiBlog* table = g_pFileTenkeiBlog;
    if (table == nullptr || !table->IsReady()) return;
    if (g_pFont != nullptr && g_pFont->IsPageSetLoaded(revelation::kFontMobileSet) == 0) return;
    if (g_pFont != nullptr) g_pFont->ResetDrawState();
    const uint32_t row = uint32_t(m_openRow);
    switch (m_kind) {
        case RevelationKind::Blog:
            DrawText(1, 0x1000F, table->GetOwnerName(row), true);
            DrawText(1, 0x10010, BlogArticleListText, true);
            DrawText(1, 0x10011, BlogPreviousArticleText, true);
            DrawText(1, 0x10012, BlogNextArticleText, true);
            DrawText(1, 0x10014, table->GetTitle(row), true);
            DrawText(1, 0x10015, BlogThemeText, true);
            DrawText(1, 0x10017, BlogTagText, true);
            DrawText(1, 0x10016, table->GetBody(row), true);
            DrawPicture(m_picture, 0x10018, 256.0f, 256.0f);
            DrawPicture(m_adPicture, 0x10019, 128.0f, 256.0f);
            DrawText(2, 0x20001, BlogCloseButtonText, false);
            break;
        case RevelationKind::Phone:
            DrawText(1, 0x1001E, BlogMailComposeText, true);
            DrawText(1, 0x1001F, BlogSenderNameText, true);
            DrawText(1, 0x10020, table->GetTitle(row), true);
            DrawText(1, 0x10021, table->GetBody(row), true);
            DrawPicture(m_picture, 0x10022, 256.0f, 256.0f);
            DrawText(2, 0x20001, BlogCloseButtonText, false);
            break;
        // No picture is drawn here because the statue comes from the model window.
        case RevelationKind::Carving:
            DrawText(1, 0x1001F, table->GetTitle(row), true);
            DrawText(1, 0x10020, table->GetBody(row), true);
            DrawText(2, 0x20001, BlogCloseButtonText, false);
            break;
        case RevelationKind::Notebook:
            DrawText(1, 0x10019, table->GetTitle(row), true);
            DrawText(1, 0x1001A, table->GetBody(row), true);
            DrawPicture(m_picture, 0x1001B, 1024.0f, 512.0f);
            DrawText(2, 0x20001, BlogCloseText, false);
            DrawText(2, 0x20002, BlogCloseGlyphText, false);
            break;
    }
    // DrawText changes the shared font's depth and page, so the state is reset for whoever prints
    // next.
    if (g_pFont != nullptr) g_pFont->ResetDrawState();
}
