#include "src/colosseum/ft_window_parts.h"

#include "src/colosseum/fighter_training_main.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"

namespace {
namespace ft_window_parts {
constexpr uint32_t kFwpPortraitOrder = 0x4000;
// The icon layout's object of each menu, by variant.
constexpr int32_t kFwpIconObjects[2][9] = {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16, 17}};
}  // namespace ft_window_parts
}  // namespace

CSEObj* MakeTrainingMenuIcon(CCSEObjAll* iconLayout, int32_t menu, int32_t variant) {
    if (iconLayout == nullptr || menu < 0 || menu > 8 || variant < 0 || variant > 1) return nullptr;
    return new CSEObj(iconLayout->GetSlot(), ft_window_parts::kFwpIconObjects[variant][menu], 1);
}

namespace ft_parts {

const CActionFighterTrainingMain* MainOf(const CActionBase* window) {
    return window != nullptr ? dynamic_cast<const CActionFighterTrainingMain*>(window->GetParent()) : nullptr;
}

void DrawPortrait(const CFileTexture* texture, float x, float y, float width, float height) {
    if (texture == nullptr || texture->texture == -1) return;
    CSprite sprite;
    sprite.Reset();
    sprite.SetUvMode(0);
    sprite.SetSize(width, height);
    sprite.SetPosition(x, y, ft_window_parts::kFwpPortraitOrder);
    sprite.SetUv(0.0f, 0.0f, 1.0f, 1.0f);
    sprite.SetTextureHandle(texture->texture);
    sprite.Draw();
}

}  // namespace ft_parts
