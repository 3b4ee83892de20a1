#include "port/input_guide/glyph_texture_holder.h"

#include "src/file/file_texture.h"

BGuideTextureHolder::~BGuideTextureHolder() = default;

BGuideTextureHolder* create_guide_texture_holder() {
    auto* holder = new BGuideTextureHolder();
    g_pGuideTextureHolder = holder;
    holder->PreloadTextures();
    return holder;
}

void destroy_guide_texture_holder() {
    delete g_pGuideTextureHolder;
    g_pGuideTextureHolder = nullptr;
}
