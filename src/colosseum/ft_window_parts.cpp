/*
 * Finds the training main action above a display window, and draws a texture whole through a
 * sprite built for that one call.
 */
#include "src/colosseum/ft_window_parts.h"

#include "src/colosseum/fighter_training_main.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"

namespace {
namespace ft_window_parts {
constexpr uint32_t kFwpPortraitOrder = 0x4000;
}  // namespace ft_window_parts
}  // namespace

namespace ft_parts {

// A parent of another type gives null just as a missing parent does, so callers test one result
// for both.
const CActionFighterTrainingMain* MainOf(const CActionBase* window) {
    return window != nullptr ? dynamic_cast<const CActionFighterTrainingMain*>(window->GetParent()) : nullptr;
}

void DrawPortrait(const CFileTexture* texture, float x, float y, float width, float height) {
    // A handle of -1 means no texture.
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
