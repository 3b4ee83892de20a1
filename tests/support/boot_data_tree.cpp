#include "tests/support/boot_data_tree.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "engine/model/shader_archive_holder.h"
#include "src/shader_set/shader_set.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/csb_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/shader_archive_writer.h"
#include "tests/support/sound_data_writer.h"

namespace zelk_test {
namespace {
namespace boot_tree {

const char* const kLanguageSuffixes[] = {"_ja", "_zh", "_ko", "_en"};

// Makes every folder of a relative path below root; false when one cannot be made.
bool MakeFolders(const std::string& root, const std::string& relative) {
    std::string path = root;
    size_t start = 0;
    while (true) {
        const size_t slash = relative.find('/', start);
        if (slash == std::string::npos) return true;
        path = root + "/" + relative.substr(0, slash);
        if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
        start = slash + 1;
    }
}

// A table of named entries with a condition and a text each: the shape the completion lists, the
// explanation and side-story lists and most other boot tables read (columns they do not use are ignored).
std::string StoryTable(const std::string& stem) {
    std::vector<BinColumn> columns;
    columns.push_back(bin_text({stem + "_a", "", stem + "_b"}));
    columns.push_back(bin_conditions({{bin_term(1, 0, true)}, {}, {bin_term(2, 3, false)}}));
    columns.push_back(bin_text({stem + " first", stem + " more", stem + " second"}));
    columns.push_back(bin_ints({1, 2, 3}));
    return write_bin_table(columns, 3);
}

// The enemy-name table: the name count, the first list's count (big-endian), then 7-byte names.
std::string EnemyNames() {
    const char* const names[] = {"Foe_a", "Foe_b", "Foe_c"};
    std::string out(8, '\0');
    set_be_word(out, 0, 3);
    set_be_word(out, 4, 2);
    for (const char* n : names) {
        std::string entry(n);
        entry.resize(7, '\0');
        out += entry;
    }
    return out;
}

// A pack with one small member, for the packs the boot load only mounts.
std::string SmallPack(const std::string& member) {
    return write_par({ParMember{member, "generated for the boot run\n", 0, -1}});
}

// The layout projects the boot reads: the colour-animation layout and the loading screen's layout.
std::string LayoutPack() {
    CsbProjectSpec colours = simple_csb(1, 1, 60);
    colours.objects[0].anims[0].tracks.push_back(CsbTrackSpec{0, kCsbChannelRed, kCsbLinear, {{0.0f, 255.0f}, {60.0f, 128.0f}}});
    return write_par({ParMember{"pjs_color_anm.csb", write_csb(colours), 0, -1},
                      ParMember{"pjs_loading.csb", write_csb(simple_csb(1, 2, 30)), 0, -1}});
}

// The shader set's main and particle archives, a member for every named slot, and the engine's effect
// archive with the low-detail material effects that human meshes look up by name.
struct ShaderFiles {
    std::string main, particle, effects;
};

ShaderFiles ShaderArchives() {
    ShaderArchiveNames main, particle;
    for (uint32_t i = 0; i < kShaderSetEffects; ++i) main.effects.push_back(ShaderSetEffectName(i));
    for (uint32_t i = kShaderSetMainVertexFirst; i < kShaderSetVertexShaders; ++i) main.vertex.push_back(ShaderSetVertexName(i));
    for (uint32_t i = kShaderSetMainPixelFirst; i < kShaderSetPixelShaders; ++i) main.pixel.push_back(ShaderSetPixelName(i));
    for (uint32_t i = 0; i < kShaderSetParticleVertex; ++i)
        if (const char* n = ShaderSetVertexName(i)) particle.vertex.push_back(n);
    for (uint32_t i = 0; i < kShaderSetParticlePixel; ++i)
        if (const char* n = ShaderSetPixelName(i)) particle.pixel.push_back(n);
    const ShaderArchiveNames materials{{"c_o1d[low]", "a_o1d[low]", "c_o1dz[low]", "a_o1dz[low]"}, {}, {}};
    uint32_t tag = 1;
    ShaderFiles files;
    files.main = write_shader_archive(main, tag, &tag);
    files.particle = write_shader_archive(particle, tag, &tag);
    files.effects = write_shader_archive(materials, tag, &tag);
    return files;
}

}  // namespace boot_tree
}  // namespace

const std::vector<std::string>& boot_pack_tables() {
    static const std::vector<std::string> tables = {
        "string_tbl.bin",           "environment.bin",        "explanation.bin",          "item.bin",
        "human_model.bin",          "chase_base.bin",         "chase_project_table.bin",  "wdraccessory.bin",
        "complete_heat.bin",        "tenkei_blog.bin",        "ability.bin",              "substory.bin",
        "exp.bin",                  "kiyaku.bin",             "complete_acquaintance.bin", "complete_if7r.bin",
        "complete_kaku_tsuku.bin",  "complete_police.bin",    "complete_team_encount.bin", "complete_train_thalmer.bin",
        "complete_train_divuva.bin", "complete_train_vidud.bin"};
    return tables;
}

std::vector<std::string> write_boot_data_tree(const std::string& root, std::string* error) {
    using namespace boot_tree;
    std::vector<std::pair<std::string, std::string>> files;

    std::vector<ParMember> bootMembers;
    for (const std::string& name : boot_pack_tables()) bootMembers.push_back(ParMember{name, StoryTable(name), 0, -1});
    // The pause-item picture: a file of its own kind the boot load only holds.
    bootMembers.push_back(ParMember{"default.dds", std::string("DDS ") + std::string(124, '\0'), 0, -1});
    const std::string bootPack = write_par(bootMembers);

    for (const char* suffix : kLanguageSuffixes) {
        const std::string s = suffix;
        files.emplace_back("data/bootpar/boot" + s + ".par", bootPack);
        files.emplace_back("data/2d/first_load_picture" + s + ".par", SmallPack("about.txt"));
        files.emplace_back("data/2d/firstload" + s + ".par", SmallPack("about.txt"));
        files.emplace_back("data/2d/tex_common" + s + ".par", SmallPack("about.txt"));
        files.emplace_back("data/2d/cse" + s + ".par", LayoutPack());
        files.emplace_back("data/2d/picture" + s + ".par", SmallPack("about.txt"));
        files.emplace_back("data/2d/sprite" + s + ".par", SmallPack("about.txt"));
        files.emplace_back("data/pausepar/pause" + s + ".par", SmallPack("about.txt"));
    }
    files.emplace_back("data/effect.par", SmallPack("about.txt"));
    files.emplace_back("data/savedata.par", SmallPack("about.txt"));
    files.emplace_back("data/tougijyo.par", SmallPack("about.txt"));
    files.emplace_back("data/light_anim/light_anim.par", SmallPack("about.txt"));
    files.emplace_back("data/snda2/global_setting.acf", std::string(64, '\0'));
    files.emplace_back("data/snda2/sound_def.bin", write_sound_def({SoundDefSheet{1, "console_system"}, SoundDefSheet{2, "stage_common"}}));
    files.emplace_back("data/enemy_dispose/enemy_name_tbl.bin", EnemyNames());
    ShaderFiles shaders = ShaderArchives();
    files.emplace_back(kShaderSetArchive, std::move(shaders.main));
    files.emplace_back(kShaderSetParticleArchive, std::move(shaders.particle));
    files.emplace_back(std::string(kShaderSetFolder) + "/" + vqd::kShaderArchiveName, std::move(shaders.effects));

    std::vector<std::string> written;
    for (const auto& [relative, bytes] : files) {
        if (!MakeFolders(root, relative) || !write_file_bytes(root + "/" + relative, bytes)) {
            if (error != nullptr) *error = "cannot write " + root + "/" + relative;
            return {};
        }
        written.push_back(relative);
    }
    return written;
}

}  // namespace zelk_test
