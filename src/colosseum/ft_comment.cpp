/*
 * Each time the window is shown it settles on a speaker and looks for a matching text, and Draw
 * then prints what was picked. OnVisibilityChanged derives m_isSelf from the state mask, and that
 * one value chooses the visible panel node, the comment table and the portrait. BindLayouts has to
 * supply the panel first, as Draw does nothing without it.
 */
#include "src/colosseum/ft_comment.h"

#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_message_window.h"
#include "src/colosseum/ikusei_tables.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/save_data/farm_save_block.h"

namespace {
namespace ft_comment {

// State n is bit 31 - n of a mask, so state 11 is 0x100000 and state 12 is 0x80000.
constexpr uint32_t kCwVisibleMask = 0x180000;  // states 11 and 12
constexpr uint32_t kCwSelfStateBit = 0x80000;  // state 12
constexpr int32_t kCwPanelObj = 20, kCwPanelBackObj = 19;
constexpr uint16_t kCwDrawOrder = 4096;
constexpr uint32_t kCwMasterNode = 35, kCwSelfNode = 38, kCwTextNode = 50, kCwPortraitNode = 44;
constexpr int32_t kCwCommentWrapWidth = 850;
constexpr float kCwPortraitWidth = 116.0f, kCwPortraitHeight = 152.0f;
constexpr int32_t kCwOutAnim = 2;

}  // namespace ft_comment
}  // namespace

using namespace ft_comment;

CActionFT_Comment::CActionFT_Comment(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionFT_WindowBase(id, priority, heapCategory, parentId) {
    m_visibleMask = kCwVisibleMask;
}

void CActionFT_Comment::BindLayouts(CCSEObjAll* const* layouts) {
    CCSEObjAll* frame = layouts != nullptr ? layouts[kFtBindFrame] : nullptr;
    if (frame == nullptr) return;
    m_panel = frame->GetObj(kCwPanelObj);
    m_panelBack = frame->GetObj(kCwPanelBackObj);
    for (CSEObj* obj : {m_panel, m_panelBack})
        if (obj != nullptr) {
            obj->SetHidden(1);
            obj->m_priority = kCwDrawOrder;
        }
}

void CActionFT_Comment::SelectComment(const CFileIkuseiComment* table) {
    if (table == nullptr) return;
    uint32_t values[9];
    GetCommentValues(GetFarmSaveBlock(), farm_block::kCurrent, values);
    // m_text keeps the returned pointer and not a copy, so the string has to stay valid for as
    // long as Draw prints it.
    if (const char* text = table->SelectComment(values)) m_text = text;
}

void CActionFT_Comment::OnVisibilityChanged(uint32_t mask, int32_t hidden) {
    if (hidden != 0) {
        // The panels leave through their out animation; hiding them here would cut it off.
        for (CSEObj* obj : {m_panel, m_panelBack})
            if (obj != nullptr) obj->SetAnim(kCwOutAnim, 0);
        return;
    }
    for (CSEObj* obj : {m_panel, m_panelBack})
        if (obj != nullptr) obj->Restart(0);
    const CActionFighterTrainingMain* main = GetFighterTrainingMain();
    m_isSelf = (mask & kCwSelfStateBit) != 0 ? 1 : 0;
    if (m_panel != nullptr) {
        // The two nodes get opposite values, so exactly one of them is visible.
        m_panel->SetNodeHidden(kCwMasterNode, m_isSelf);
        m_panel->SetNodeHidden(kCwSelfNode, 1 - m_isSelf);
    }
    if (main != nullptr) SelectComment(m_isSelf != 0 ? main->m_selfComments : main->m_masterComments);
}

void CActionFT_Comment::Draw() {
    if (m_hidden != 0 || m_text == nullptr || m_panel == nullptr) return;
    m_panel->SetupFontFromNode(kCwTextNode, 0);
    FtPrintTableText(m_text, kCwCommentWrapWidth);
    const CActionFighterTrainingMain* main = GetFighterTrainingMain();
    const CFileTexture* portrait = main == nullptr ? nullptr
                                   : m_isSelf != 0 ? main->GetPortrait(GetFarmSaveBlock().GetCurrentDisciple())
                                                   : main->m_masterPortrait;
    // The text is already printed at this point, so a missing portrait costs only the picture.
    if (portrait == nullptr || portrait->texture < 0) return;
    float position[2] = {0.0f, 0.0f};
    // The position array is handed over before Evaluate and read after it, so the sprite follows
    // the animated node.
    m_panel->AttachNodePosition(kCwPortraitNode, position, 1);
    m_panel->Evaluate();
    CSprite sprite;
    sprite.Reset();
    sprite.SetUvMode(0);
    sprite.SetSize(kCwPortraitWidth, kCwPortraitHeight);
    sprite.SetPosition(position[0], position[1], 0);
    sprite.SetUv(0.0f, 0.0f, 1.0f, 1.0f);
    sprite.SetTextureHandle(portrait->texture);
    sprite.Draw();
}
