// The game's teardown lets the prompt glyphs go in the order their users need: the glyph table first, then
// the texture holder (with every texture in it), then the two button maps.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "port/input_guide/glyph_table.h"
#include "port/input_guide/glyph_texture_holder.h"
#include "platform/os/known_folder.h"
#include "src/app/startup.h"
#include "src/file/file_texture.h"
#include "tests/support/temp_dir.h"

namespace {

// What the holder's texture saw as the holder deleted it (the child process's own copy).
struct TextureView {
    int deleted = 0;
    bool tableGone = false;
    bool spriteMapKept = false;
    bool textMapKept = false;
};
TextureView g_view;

class ProbeTexture final : public CFileTexture {
public:
    ProbeTexture() : CFileTexture("probe.dds", 0, 0, false, 0, 0, 0, true) {}
    ~ProbeTexture() override {
        ++g_view.deleted;
        g_view.tableGone = g_pGlyphCellTable == nullptr;
        g_view.spriteMapKept = g_pSpriteGlyphButtonMap != nullptr;
        g_view.textMapKept = g_pTextGlyphButtonMap != nullptr;
    }
};

int RunGlyphTeardownInChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST(GlyphTeardownOrder, TheTableGoesBeforeTheHolderAndTheMapsAfterIt) {
    zelk_test::TempDir home;
    const int code = RunGlyphTeardownInChild([&] {
        plat::os::set_known_folder_root(home.path());
        // The glyph steps of the start-up, in its order: holder, table, text map.
        if (create_guide_texture_holder() == nullptr) return 101;
        build_input_glyph_table();
        build_text_glyph_button_map();
        if (g_pGlyphCellTable == nullptr || g_pSpriteGlyphButtonMap == nullptr || g_pTextGlyphButtonMap == nullptr)
            return 102;
        g_pGuideTextureHolder->m_atlases[24] = new ProbeTexture();

        GameTeardown();

        if (g_view.deleted != 1) return 110;
        if (!g_view.tableGone) return 111;      // the holder went while the table that names its cells stood
        if (!g_view.spriteMapKept) return 112;  // the maps went before the holder
        if (!g_view.textMapKept) return 113;
        if (g_pGuideTextureHolder != nullptr || g_pSpriteGlyphButtonMap != nullptr || g_pTextGlyphButtonMap != nullptr)
            return 114;
        return 0;
    });
    EXPECT_EQ(code, 0);
}

}  // namespace
