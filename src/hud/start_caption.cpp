/*
 * Plays the start caption and the chapter card, each a layout run once with an optional texture in
 * place of its pictures. Caption records, read on the action's first frame, give text and texture
 * by id. Opening a caption begins loading both parts; Update then goes from loading to showing to
 * done and tells the mission when the caption has run or its layout failed. The chapter card
 * leaves the steps to its caller: StartLoading, wait for IsLoaded, Start, then ask IsEnded.
 */
#include "src/hud/start_caption.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/mission/battle_result.h"
#include "src/mission/mission_val.h"
#include "src/file/file_manager.h"
#include "src/file/file_texture.h"
#include "src/hud/hud_layouts.h"
#include "src/mission/mission_flags.h"

namespace {
namespace start_caption {

constexpr float kCaptionTextPriority = 0x4000;

// The battle missions wait for the caption to have been shown before they hand control over (a caption
// whose layout could not be read counts as shown, so the fight does not wait for ever).
void MarkShown() {
    if (CMissionVal* val = GetMissionVal()) val->battleWordE = 1;
}
constexpr const char* kChapterTextureFormat = "data/2d/cse/caption/chapter%02d.dds";

CFileTexture* LoadCaptionTexture(const char* path) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_2D, 0);
    // The nothrow form gives null when memory runs out, so the category pushed above is still
    // popped. TextureSettled accepts that null.
    CFileTexture* t = new (std::nothrow) CFileTexture(path, vqd::eHEAP_CATEGORY_2D, 0, true, 0, 0, 0, false);
    vqd::heap_pop_category();
    return t;
}

// A texture that has loaded, or failed to: the caption shows without it rather than wait for ever.
bool TextureSettled(const CFileTexture* t) { return t == nullptr || t->loaded; }

// Plays object 0 of a built layout once, shown, with the texture (when it has one) in place of its pictures'.
void PlayOnce(CCSEObjAll* layout, const CFileTexture* texture) {
    CSEObj* o = layout->GetObj(0);
    if (o == nullptr) return;
    o->SetTextureOverride(texture != nullptr ? texture->texture : -1);
    o->Restart(0);
    // The animation has to stop at its end, since Update and IsEnded wait for the object to report
    // that it has finished.
    o->SetAnim(0, kCseAnimRawIndex | kCseAnimStopAtEnd);
    o->SetHidden(0);
}

}  // namespace start_caption
}  // namespace

// ---- the start caption

CActionStartCaption::CActionStartCaption(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    s_live = this;
}

CActionStartCaption::~CActionStartCaption() {
    if (s_live == this) s_live = nullptr;
    Close();
}

void CActionStartCaption::OnFirstFrame() {
    // Records that are already loaded are not read again. Without a file manager the set stays
    // empty and ShowById finds nothing.
    if (g_pFileManager == nullptr || !m_records.Records().empty()) return;
    int32_t size = 0;
    void* data = g_pFileManager->LoadWholeFile(kCaptionRecordPath, vqd::eHEAP_CATEGORY_READBUF, false, false, nullptr,
                                               kFileSizeNoLimit, &size, true);
    if (size > 0) LoadRecords(data, static_cast<size_t>(size));
    // The file buffer is released whether or not it parsed, so the records must not point into it.
    vqd::heap_free(data);
}

bool CActionStartCaption::LoadRecords(const void* data, size_t size) {
    char error[128] = {};
    if (m_records.Parse(data, size, error, sizeof error)) return true;
    vqd::debug_print("%s: %s\n", kCaptionRecordPath, error);
    return false;
}

// Frees the loaded parts only; the state and texts are left for the caller to set. The nulled
// pointers make a second call harmless.
void CActionStartCaption::Close() {
    delete m_layout;
    m_layout = nullptr;
    delete m_texture;
    m_texture = nullptr;
}

void CActionStartCaption::Open(const char* text, const char* texture, int32_t mode) {
    // A new caption replaces one that is still loading or playing.
    Close();
    m_text = text != nullptr ? text : "";
    m_mode = mode;
    m_texturePath.clear();
    if (texture != nullptr && texture[0] != '\0') {
        char path[160];
        const int n = std::snprintf(path, sizeof path, kCaptionTextureFormat, texture);
        // snprintf returns the length the whole path needs, so 160 or more means it was cut short.
        // The caption then opens without a texture.
        if (n > 0 && static_cast<size_t>(n) < sizeof path) {
            m_texturePath = path;
            m_texture = start_caption::LoadCaptionTexture(path);
        } else {
            vqd::debug_print("start caption: texture name too long: %s\n", texture);
        }
    }
    m_layout = OpenHudLayout(kHudCaptionLayout);
    m_state = kLoading;
}

void CActionStartCaption::Start(int32_t mode) {
    // A battle mission whose fight is over shows no start caption. The fighter manager's HUD lock is no
    // reason: a battle holds it from its start until it hands the player control, which is when the
    // caption opens the fight.
    if (IsMissionFlagBit30() != 0 && IsBattleEndReported()) return;
    // The mode doubles as the record id: Start(5) shows record 5 in mode 5.
    if (!ShowById(static_cast<uint32_t>(mode), mode)) return;
    // Set after ShowById, which clears it. The same order holds for the event flag in
    // ShowForEvent.
    m_battle = true;
}

bool CActionStartCaption::ShowById(uint32_t id, int32_t mode) {
    const BattleCaptionRecord* r = m_records.FindById(id);
    // An unknown id returns before anything is changed, so a caption already on screen plays on.
    if (r == nullptr) return false;
    m_battle = false;
    m_event = false;
    Open(r->text.c_str(), r->texture.c_str(), mode);
    m_captionId = int32_t(id);
    return true;
}

void CActionStartCaption::ShowByName(const char* text, const char* texture, int32_t mode) {
    m_battle = false;
    m_event = false;
    Open(text, texture, mode);
    // No record id belongs to a caption given by its text.
    m_captionId = -1;
}

bool CActionStartCaption::ShowForEvent(uint32_t id, int32_t mode) {
    if (!ShowById(id, mode)) return false;
    m_event = true;
    return true;
}

void CActionStartCaption::Reset() {
    Close();
    m_text.clear();
    m_texturePath.clear();
    m_battle = false;
    m_event = false;
    m_mode = 0;
    m_captionId = -1;
    m_state = kIdle;
}

void CActionStartCaption::Hide() {
    // An idle caption stays idle instead of becoming done. The mission's shown word is not touched
    // here.
    if (m_state != kLoading && m_state != kShowing) return;
    Close();
    m_state = kDone;
}

bool CActionStartCaption::IsReady() const {
    // A caption with nothing opened has nothing to load: the missions wait for this before they show one.
    if (m_layout == nullptr) return true;
    return m_layout->IsBuilt() && start_caption::TextureSettled(m_texture);
}

void CActionStartCaption::Update() {
    if (m_state == kLoading) {
        if (m_layout != nullptr && m_layout->HasFailed()) {
            vqd::debug_print("start caption: layout %s could not be read\n", kHudCaptionLayout);
            Close();
            m_state = kDone;
            start_caption::MarkShown();
            return;
        }
        // Both parts must be settled before the animation starts, or the texture could appear
        // partway through it.
        if (!HudLayoutReady(m_layout) || !start_caption::TextureSettled(m_texture)) return;
        start_caption::PlayOnce(m_layout, m_texture);
        m_state = kShowing;
        // The end is tested from the next update on, so the first frame of the animation can be
        // drawn.
        return;
    }
    if (m_state == kShowing) {
        CSEObj* o = m_layout != nullptr ? m_layout->GetObj(0) : nullptr;
        // A layout without object 0 counts as finished, so the mission is not kept waiting.
        if (o == nullptr || o->IsFinished()) {
            if (o != nullptr) o->SetHidden(1);
            m_state = kDone;
            start_caption::MarkShown();
        }
    }
}

void CActionStartCaption::Draw() {
    if (m_state != kShowing || m_layout == nullptr || m_text.empty()) return;
    HudPrintAtNode(m_layout->GetObj(0), kHudTextNode, start_caption::kCaptionTextPriority, m_text.c_str());
}

int32_t IsStartCaptionPlaying() {
    const CActionStartCaption* c = CActionStartCaption::Live();
    // The conditional binds last: the whole chain has to hold for 1, and a missing action gives 0.
    return c != nullptr && c->IsBattleCaption() && c->IsShown() && !c->IsFinished() ? 1 : 0;
}

const char* FindCaptionText(int32_t /*ignored*/, const char* name) {
    CActionStartCaption* c = CActionStartCaption::Live();
    if (c == nullptr) return nullptr;
    const BattleCaptionRecord* r = c->Records().FindByName(name);
    // The text belongs to the record, so the pointer is good only as long as the records stay
    // loaded and unchanged.
    return r != nullptr ? r->text.c_str() : nullptr;
}

// ---- the chapter card

CActionChapter::CActionChapter(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {}

CActionChapter::~CActionChapter() {
    delete m_layout;
    delete m_texture;
}

void CActionChapter::StartLoading(int32_t chapter) {
    delete m_layout;
    delete m_texture;
    m_texture = nullptr;
    m_chapter = chapter;
    m_started = false;
    m_asked = false;
    char path[96];
    // The number is padded to two digits: chapter 3 reads chapter03.dds.
    std::snprintf(path, sizeof path, start_caption::kChapterTextureFormat, chapter);
    m_texture = start_caption::LoadCaptionTexture(path);
    m_layout = OpenHudLayout(kHudChapterLayout);
}

bool CActionChapter::IsLoaded() const {
    // With no layout the answer is false, the opposite of the start caption's IsReady, since a
    // card must have been asked for first.
    return m_layout != nullptr && m_layout->IsBuilt() && start_caption::TextureSettled(m_texture);
}

void CActionChapter::Update() { HudLayoutReady(m_layout); }

void CActionChapter::Start() {
    // Called too early this does nothing and leaves m_started false, so IsEnded would keep
    // answering false until Start is called again after loading.
    if (!IsLoaded()) return;
    start_caption::PlayOnce(m_layout, m_texture);
    m_started = true;
}

bool CActionChapter::IsEnded() {
    // Recorded even when the answer is false.
    m_asked = true;
    if (!m_started || m_layout == nullptr) return false;
    const CSEObj* o = m_layout->GetObj(0);
    // A card without object 0 has nothing to play and counts as ended.
    return o == nullptr || o->IsFinished();
}
