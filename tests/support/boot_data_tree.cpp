#include "tests/support/boot_data_tree.h"

#include "tests/support/hact_csv_writer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "engine/base/text_encoding.h"
#include "engine/model/shader_archive_holder.h"
#include "src/file/db_registry.h"
#include "src/shader_set/shader_set.h"
#include "tests/support/bin_table_writer.h"
#include "tests/support/boot_data_street_encounter.h"
#include "tests/support/boot_data_street_placement.h"
#include "tests/support/boot_data_street_fight.h"
#include "tests/support/boot_data_heat_action.h"
#include "tests/support/boot_data_character_models.h"
#include "tests/support/ccc_data_writer.h"
#include "tests/support/boot_data_minigames.h"
#include "tests/support/boot_data_save_and_load.h"
#include "tests/support/csb_writer.h"
#include "tests/support/hud_layout_writer.h"
#include "tests/support/font_writer.h"
#include "tests/support/db_table_writer.h"
#include "tests/support/gmd_writer.h"
#include "tests/support/gmt_writer.h"
#include "src/motion/bone_motion.h"
#include "tests/support/human_data_writer.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/motion_table_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/pib_writer.h"
#include "tests/support/random_encount_writer.h"
#include "tests/support/rop_writer.h"
#include "tests/support/scenario_file_writer.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/story_table_writer.h"
#include "tests/support/tutorial_ultimate_writer.h"
#include "tests/support/shader_archive_writer.h"
#include "tests/support/sound_data_writer.h"
#include "tests/support/kctd_writer.h"
#include "tests/support/light_file_writer.h"
#include "tests/support/stage_area_writer.h"
#include "tests/support/stage_mesh_writer.h"
#include "tests/support/stage_profile_writer.h"
#include "tests/support/stage_flag_writer.h"
#include "tests/support/street_name_writer.h"
#include "tests/support/string_tbl_writer.h"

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

// The string table: the full set of tables the program binds, so the run's screens show the file's texts
// rather than the built-in ones.
std::string StringTable() { return write_string_table(full_string_table_texts()); }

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

// The layout projects the boot reads: the colour-animation layout, the loading screen's layout, the menus'
// resident layouts and the HUD's.
std::string LayoutPack() {
    CsbProjectSpec colours = simple_csb(1, 1, 60);
    colours.objects[0].anims[0].tracks.push_back(CsbTrackSpec{0, kCsbChannelRed, kCsbLinear, {{0.0f, 255.0f}, {60.0f, 128.0f}}});
    std::vector<ParMember> members = {ParMember{"pjs_color_anm.csb", write_csb(colours), 0, -1},
                                      ParMember{"pjs_loading.csb", write_csb(simple_csb(1, 2, 30)), 0, -1},
                                      ParMember{"pjs_bg_menu.csb", write_csb(simple_csb(1, 3, 30)), 0, -1},
                                      ParMember{"pjs_pause.csb", write_csb(simple_csb(4, 1, 30)), 0, -1},
                                      ParMember{"pjs_window_talk.csb", write_csb(simple_csb(7, 4, 10)), 0, -1},
                                      // The title's logo with its press-start prompt (its animations: in,
                                      // the loop and the decision), and its menus' frames, panels, plates
                                      // and cursors.
                                      ParMember{"pjs_title.csb", write_csb(simple_csb(2, 4, 30)), 0, -1},
                                      ParMember{"pjs_title_sel.csb", write_csb(simple_csb(23, 2, 10)), 0, -1}};
    for (const auto& [name, spec] : HudProjectSpecs()) members.push_back(ParMember{name + ".csb", write_csb(spec), 0, -1});
    save_and_load_layout_members(members);
    for (ParMember& member : street_fight_layout_members()) members.push_back(std::move(member));
    minigame_layout_members(members);
    return write_par(members);
}

// The shader set's main and particle archives, a member for every named slot, and the engine's effect
// archive with the low-detail material effects that human meshes look up by name and the skin effect the
// fighters' models name.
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
    const ShaderArchiveNames materials{{"c_o1d[low]", "a_o1d[low]", "c_o1dz[low]", "a_o1dz[low]", kCharacterModelsSkinEffect}, {}, {}};
    uint32_t tag = 1;
    ShaderFiles files;
    files.main = write_shader_archive(main, tag, &tag);
    files.particle = write_shader_archive(particle, tag, &tag);
    files.effects = write_shader_archive(materials, tag, &tag);
    return files;
}

// The data every character shares: the info file, the group lists, the colour tables, the bone models,
// the face-hit tables and the common textures.
void CharacterFiles(std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::string> names = {"c_am_man", "c_cw_woman"};
    // Each is a model of one part, its own: a record names no first or second part.
    std::vector<HumanInfoRecord> records(2);
    for (uint16_t i = 0; i < 2; ++i) {
        records[i].name_index = i;
        records[i].value2 = 0xFFFF;
        records[i].value4 = 0xFFFF;
    }
    std::vector<ColourListEntry> colours = {{0, 1, 0}, {1, 2, 1}};
    add_character_models_characters(names, records, colours);
    files.emplace_back("data/chara_common/info.bin", write_human_info(records, names, false));
    files.emplace_back("data/chara_common/list.par",
                       write_par({ParMember{"grp_walker.bin", write_human_list({{0, 1.0f}, {1, 2.0f}}, 2.0f, false), 0, -1},
                                  ParMember{"name_list.bin", write_name_key_list(names, false), 0, -1}}));
    files.emplace_back("data/chara_common/color.par",
                       write_par({ParMember{"a_colour.bin", write_colour_list(colours, false), 0, -1},
                                  ParMember{"name_list.bin", write_name_key_list(names, false), 0, -1}}));
    const std::vector<uint8_t> bones = gmd_build_file(gmd_skeleton("c_am_bone", {"center", "kosi", "mune"}, true));
    // The skeleton root motion is sampled on: its first bone is the root the motions' data move.
    const std::vector<uint8_t> root = gmd_build_file(gmd_skeleton("c_cm_bone", {"center_n", "kosi", "mune"}, true));
    files.emplace_back("data/chara_common/bone.par",
                       write_par({ParMember{"c_am_bone.gmd", std::string(bones.begin(), bones.end()), 0, -1},
                                  ParMember{"c_cm_bone.gmd", std::string(root.begin(), root.end()), 0, -1}}));
    const std::string face = write_face_table({{"face", "jaw", {1, 2, 3, 4, 5, 6, 7, 8}, {}}}, false);
    files.emplace_back("data/chara_common/face_hit.par",
                       write_par({ParMember{"fh_plain.bin", face, 0, -1}, ParMember{"fh_01_upper.bin", face, 0, -1}}));
    files.emplace_back("data/chara/adv/common.par",
                       write_par({ParMember{"hair.dds", small_dds(1), 0, -1}, ParMember{"hair_01.dds", small_dds(2), 0, -1}}));
}

// The neutral moves every protagonist moveset shares: the stand (idle and stand keys), the walk and the
// run, each a looping motion whose data moves the root bone forward at its own speed (a walk of 1.5 m and a
// run of 4.5 m a second). A cycle lasts a second, as a real walk cycle does: a walk of a few seconds
// crosses the loop point again and again.
struct NeutralMove {
    const char* name;
    std::vector<uint16_t> keys;  // action-set keys: 95 idle, 220 stand, 341 walk, 184 run
    float metresPerSecond;
};
const NeutralMove kNeutralMoves[] = {{"m_stand", {95, 220}, 0.0f}, {"m_walk", {341}, 1.5f}, {"m_run", {184}, 4.5f}};
constexpr uint16_t kNeutralCycleFrames = 30;
// The player's movesets (empty hands, free roam, fighting) and how many sets the file has.
constexpr uint16_t kPlayerMovesets[] = {kStreetWalkerActionSet, 233, 235, 238};  // and the passers-by's set
constexpr uint16_t kActionSetCount = 324;  // up to the enemies' default set

// Motion data whose root bone moves forward by travel over its frames.
std::string RootMotionData(const char* name, uint16_t frames, bool loops, float travel) {
    gmt_spec spec;
    spec.name = name;
    gmt_motion m;
    m.name = name;
    m.loop = loops ? 1 : 0;
    m.length = frames;
    m.key_times = {{0, frames}};
    m.nodes = {{"center_n", {gmt_track{1, 0, 6, 0, gmt_floats({0, 0, 0, 0, 0, travel})}}}};
    spec.motions = {m};
    const std::vector<uint8_t> bytes = gmt_build(spec);
    return std::string(bytes.begin(), bytes.end());
}

std::string NeutralMotionData(const NeutralMove& move) {
    return RootMotionData(move.name, kNeutralCycleFrames, true, move.metresPerSecond * float(kNeutralCycleFrames) / 30.0f);
}

// The placeholder's data: a one-frame still pose.
std::string PlaceholderMotionData() { return RootMotionData("m_none", 1, false, 0.0f); }

// The motion system's tables (a motion for every neutral move, the movesets' action sets) and the motion
// packs the boot mounts; the common pack holds the moves' data.
void MotionFiles(std::vector<std::pair<std::string, std::string>>& files, std::vector<FightMotion> extra = {}) {
    motion_property_spec property;
    // Motion 0 stands for "no motion" in the action sets: a placeholder takes its place, with data of its
    // own in the common pack, as every motion a person may be asked to play has (a talk that has ended asks
    // for it).
    property.motions.push_back(motion_playing("m_none", 0));
    property.data_names = {"m_none"};
    std::vector<ParMember> common = {ParMember{"m_none.gmt", PlaceholderMotionData(), 0, -1}};
    for (const NeutralMove& move : kNeutralMoves) {
        property.motions.push_back(motion_playing(move.name, uint16_t(property.data_names.size()), Motion::kAttrLoops));
        property.motions.back().alternatives[0].end = kNeutralCycleFrames;
        property.data_names.push_back(move.name);
        common.push_back(ParMember{std::string(move.name) + ".gmt", NeutralMotionData(move), 0, -1});
    }
    std::vector<FightMotion> moves = street_fight_motions();
    for (FightMotion& move : extra) moves.push_back(std::move(move));
    for (FightMotion& move : moves) {
        move.property.alternatives[0].value = uint16_t(property.data_names.size());
        property.data_names.push_back(move.property.name);
        common.push_back(ParMember{move.property.name + ".gmt", std::move(move.data), 0, -1});
        if (move.ids.empty()) property.motions.push_back(move.property);
        for (uint16_t id : move.ids) {
            // The ids between stand for "no motion", as motion 0 does.
            while (property.motions.size() < id) property.motions.push_back(property.motions[0]);
            if (property.motions.size() == id) property.motions.push_back(move.property);
            else property.motions[id] = move.property;
        }
    }
    files.emplace_back("data/motion/property.bin", write_motion_property(property, false));
    action_set_spec sets;
    sets.keys = {"neutral"};
    const std::vector<FightActionSetEntry> fightEntries = street_fight_action_set_entries();
    for (uint16_t set = 0; set < kActionSetCount; ++set) {
        sets.sets.push_back("set" + std::to_string(set));
        for (uint16_t moveset : kPlayerMovesets)
            if (moveset == set)
                for (const NeutralMove& move : kNeutralMoves)
                    for (uint16_t key : move.keys) sets.entries.push_back({move.name, key});
        for (const FightActionSetEntry& e : fightEntries)
            if (e.set == set) sets.entries.push_back({e.motion, e.key});
        sets.ends.push_back(uint16_t(sets.entries.size()));
    }
    files.emplace_back("data/motion/ActionSet.cas", write_action_set(sets, false));
    files.emplace_back("data/motion/Common.par", write_par(common));
    for (const char* pack : {"data/motion/all.par", "data/motion/Pattern.par", "data/motion/Adventure.par"}) files.emplace_back(pack, SmallPack("about.txt"));
}

// The first stage's world (stage 150, folder "TE_0019"): its stage list names the preparation area, the
// common area with the area boundaries and the play area around the player start, whose block holds a floor
// model, the floor's collision set and a point-light bank. Every area's profile names a base profile of loose files for every
// time of day.
std::vector<ParMember> FirstStageProfiles() {
    const auto base = [](const std::string& name) { return StageProfileWriter().Entry(name, "[A-]").Text(); };
    return {
        ParMember{"TE_0019/TE_0019.txt",
                  StageProfileWriter().Entry("PREP/prep.txt").Entry("ARCMN/arcmn.txt").Entry("AR01/ar01.txt").Text(), 0, -1},
        ParMember{"TE_0019/PREP/prep.txt", base("prep_base.txt"), 0, -1},
        ParMember{"TE_0019/PREP/prep_base.txt", StageProfileWriter().Tag("PFNAME").Entry("prep").Text(), 0, -1},
        ParMember{"TE_0019/ARCMN/arcmn.txt", base("arcmn_base.txt"), 0, -1},
        ParMember{"TE_0019/ARCMN/arcmn_base.txt", StageProfileWriter().Tag("ARINFO").Entry("area.bin").Text(), 0, -1},
        ParMember{"TE_0019/AR01/ar01.txt", base("ar01_base.txt"), 0, -1},
        ParMember{"TE_0019/AR01/ar01_base.txt",
                  StageProfileWriter()
                      .Tag("MDLNRM").Entry("floor.gmd")
                      .Tag("STCOLI").Entry("floor.sct")
                      .Tag("LGTPLB").Entry("lights.plb")
                      .Text(), 0, -1},
    };
}

void FirstStageData(std::vector<std::pair<std::string, std::string>>& files) {
    // Area 1 is a 100 m square about the player start.
    AreaRecordSpec play = AreaRecordSpec::Box(1, -50, 50, -50, 50);
    play.ids = {1};
    play.nearCount = 1;
    play.bottom = -1000.0f;
    files.emplace_back("data/stage/TE_0019/ARCMN/area.bin", StageAreaFile({{{play}}}));
    // The floor: two triangles facing up over the play area.
    const std::vector<uint8_t> floor =
        write_kctd(kctd_single_leaf({{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}}, {{0, 3, 2}, {0, 2, 1}}, {}));
    files.emplace_back("data/stage/TE_0019/AR01/floor.sct", std::string(floor.begin(), floor.end()));
    stage_model_spec model;
    model.name = "st_floor";
    stage_node node;
    node.name = "floor";
    node.sphere[3] = 71.0f;
    node.half[0] = node.half[2] = 50.0f;
    model.nodes = {node};
    const std::vector<uint8_t> mesh = stage_model_file(model);
    files.emplace_back("data/stage/TE_0019/AR01/floor.gmd", std::string(mesh.begin(), mesh.end()));
    // The play area's point-light bank: one street lamp above the start.
    LightBankHeader bank;
    bank.bank = 1;
    LightBankRecord lamp;
    lamp.radius = 10.0f;
    lamp.position[1] = 4.0f;
    lamp.enabled = 1;
    lamp.id = 1000;
    files.emplace_back("data/stage/TE_0019/AR01/lights.plb", light_bank_file(bank, {lamp}));
}

// The first stage's wanderer placement, in every language's folder: the first stage's records with its street.
void FirstStageWanderers(std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<PlacementRecordSpec> records;
    std::vector<std::pair<uint32_t, PlacedPasserbySpec>> standing;
    first_stage_wanderer_records(records, standing, files);
    const std::string placement = first_stage_street(records, files, standing);
    for (const char* suffix : kLanguageSuffixes)
        files.emplace_back(std::string("data/wdr") + suffix + "/pac/pac_STID_TE_0019.bin", placement);
}

// The stage's district and profile packs, which the stage mounts at start, and its flag and street tables.
void StageFiles(std::vector<std::pair<std::string, std::string>>& files) {
    files.emplace_back("data/stage/ST_HAZURO.par", SmallPack("about.txt"));
    std::vector<ParMember> profiles = FirstStageProfiles();
    profiles.push_back(ParMember{"about.txt", "generated for the boot run\n", 0, -1});
    files.emplace_back("data/stage/PROFILE.par", write_par(profiles));
    FirstStageData(files);
    FirstStageWanderers(files);
    // A record for every stage up to the first stage's world, which wants one neighbour of the area the
    // player stands in.
    StageFlagSpec flags;
    flags.nearClip = 0.1f;
    flags.farClip = 1000.0f;
    std::vector<StageFlagSpec> records(151, flags);
    records[150].pendingLimitPlusOne = 2;
    files.emplace_back("data/stage/FLAG_DATA/stage_flag.dat", StageFlagFile(records));
    files.emplace_back("data/stage/FLAG_DATA/street_name.dat", StreetNameFile({{1, "Main Street"}, {2, "Side Street"}}));
}

// A database table of one row ("first") in the row layout the boot table's schema checks: column 0 a
// word at 8, then the schema's own columns at their offsets.
std::string DbRowTable(uint32_t tableId, const std::vector<DbRowField>& schemaColumns, const std::string& schemaBytes,
                       DbFileWriter& w, const std::vector<std::string>& strings = {}) {
    DbTableSpec t;
    t.row_major = true;
    t.table_id = tableId;
    t.row_count = 1;
    t.row_names = {"first"};
    t.strings = strings;
    t.fields = {{kDbRowU32, 8, 0}};
    t.fields.insert(t.fields.end(), schemaColumns.begin(), schemaColumns.end());
    std::string record = schemaBytes;
    record.resize(16, '\0');
    db_put<uint32_t>(record, 8, 1);
    t.records = {record};
    w.set_root(w.add_table(t));
    return w.bytes;
}

// The message tables hold a nested table of one text in column 1.
std::string DbMessageTable(uint32_t tableId, const char* text) {
    DbFileWriter w;
    DbTableSpec inner;
    inner.row_count = 1;
    inner.strings = {text};
    DbColumnMajor column;
    column.code = kDbColU32;
    column.cells = db_cells<uint32_t>({0});
    inner.columns = {column};
    const uint32_t innerAt = w.add_table(inner);
    std::string bytes(8, '\0');
    db_put<uint64_t>(bytes, 0, innerAt);
    return DbRowTable(tableId, {{kDbRowNested, 0, 0}}, bytes, w);
}

// The database tables the boot loads, in every language's folder, and the product id table.
void DatabaseFiles(std::vector<std::pair<std::string, std::string>>& files) {
    DbFileWriter unitTest, reactive;
    std::string unitBytes(8, '\0');
    db_put<uint32_t>(unitBytes, 0, 7);
    db_put<uint16_t>(unitBytes, 4, 3);
    const std::string unit = DbRowTable(db::eID_DB_UNITTEST_TEST, {{kDbRowU32, 0, 0}, {kDbRowU16, 4, 0}}, unitBytes, unitTest);
    const std::string names = DbRowTable(db::eID_MIDDLE_FILE_REACTIVE_OBJ_NAME, {{kDbRowString, 0, 0}},
                                         std::string(8, '\0'), reactive, {"reactive object"});
    for (const char* suffix : kLanguageSuffixes) {
        const std::string folder = std::string("data/db.vosk/") + (suffix + 1) + "/";
        files.emplace_back(folder + "db_unittest_test.bin", unit);
        files.emplace_back(folder + "middle_file_reactive_obj_name.bin", names);
        files.emplace_back(folder + "msg.bin", DbMessageTable(db::eID_MSG, "message"));
        files.emplace_back(folder + "msg_replacer.bin", DbMessageTable(db::eID_MSG_REPLACER, "replacement"));
    }
    DbFileWriter puid;
    DbTableSpec ids;
    ids.row_count = 2;
    ids.row_names = {"msg", "msg_replacer"};
    ids.row_lookup_default = 0;
    puid.set_root(puid.add_table(ids));
    files.emplace_back("data/puid.vosk/db.bin", puid.bytes);
}

// The story flags: one group of 32, named flag 0 the flag every game starts with, 20 the new game's start,
// and the other named flags each a spare flag of their own.
ScenarioStateDesc BootStoryState() {
    ScenarioStateDesc state;
    ScenarioStateDesc::Group story;
    story.name = "STORY";
    for (int i = 0; i < 32; ++i) story.flags.push_back("F" + std::to_string(i));
    state.groups = {story};
    // The chapter groups that hold the flags the sound layer's by-name story windows ask for, spelled as
    // the game's data spells its flag names (Shift-JIS).
    for (const char* chapter : {"P1C3", "P3C4"}) {
        ScenarioStateDesc::Group group;
        group.name = std::string("STORY_") + chapter;
        for (const StoryWindowFlagNames& w : story_window_flag_names()) {
            if (std::strncmp(w.first, chapter, 4) != 0) continue;
            for (const char* name : {w.first, w.second}) {
                char sjis[128];
                vqd::utf8_to_sjis(sjis, int(sizeof sjis), name);
                group.flags.push_back(sjis);
            }
        }
        state.groups.push_back(group);
    }
    for (uint16_t n = 0; n < 21; ++n) state.namedFlags.push_back({0, uint16_t(n == 0 ? 0 : n == 20 ? 1 : n + 8)});
    return state;
}

// The scenario folder of every language: the scenario chain the mission manager starts the game on (the
// boot mission, then the title), the street-encounter table, the captions, the player start positions and
// the ultimate challenges. Scenario ids are the group number in the high half and the entry's index.
void ScenarioFiles(std::vector<std::pair<std::string, std::string>>& files) {
    constexpr uint32_t kFirstStageWorld = 150;
    constexpr uint32_t kGroup = 1;
    ScenarioFileSpec scenario;
    ScenarioGroupSpec group;
    group.name = std::string("system");
    group.number = kGroup;
    ScenarioEntrySpec boot;
    boot.name = std::string("boot");
    boot.missionType = 142;
    boot.next = int32_t(kGroup << 16 | 1);
    ScenarioEntrySpec title;
    title.name = std::string("title");
    title.missionType = 104;
    // The first chapter's first stage, started by the new game's start flag (group 0, bit 1, a flag of the
    // trigger group 0).
    ScenarioEntrySpec firstStage;
    firstStage.name = std::string("chapter1_stage1");
    firstStage.missionType = 300;
    firstStage.flagGroup = 0;
    firstStage.flagBit = 1;
    firstStage.conditions = scenario_list({scenario_item(16, {0, 1, 1})});
    // Its player start is the named position 0, on the world stage.
    firstStage.params = scenario_list({scenario_item(0, {0})});
    group.entries = {boot, title, firstStage};
    save_and_load_scenario_entries(kGroup, group.entries);
    scenario.groups = {group};
    scenario.triggerGroups = {0};
    const std::string scenarioBin = write_scenario_data(scenario);
    PlayerPosSpec start;
    start.name = std::string("start");
    start.valueB = kFirstStageWorld;
    const std::string playerPos = write_player_pos({start});
    RandomEncountSpec encounters;
    encounters.stages.push_back(EncounterStageSpec{});
    AddBootEncounterTable(encounters);
    const std::string randomBattle = write_random_encount(encounters);
    const std::string captions = write_captions({CaptionRecordSpec{}});
    const std::string ultimate = write_ultimate_table({UltimateRow{}});
    const ScenarioStateDesc state = BootStoryState();
    const std::vector<uint8_t> stateImage = write_scenario_state(state);
    const std::string stateBin(stateImage.begin(), stateImage.end());
    for (const char* suffix : kLanguageSuffixes) {
        const std::string folder = std::string("data/scenario") + suffix + "/";
        files.emplace_back(folder + "scenario.bin", scenarioBin);
        files.emplace_back(folder + "scenario_state.bin", stateBin);
        files.emplace_back(folder + "random_battle.bin", randomBattle);
        files.emplace_back(folder + "caption.bin", captions);
        files.emplace_back(folder + "player_pos.bin", playerPos);
        files.emplace_back(folder + "ultimate.bin", ultimate);
    }
}

// The graphics quality presets: each names its own level; every other setting keeps its default.
void GraphicsPresets(std::vector<std::pair<std::string, std::string>>& files) {
    const char* const levels[] = {"low", "medium", "high", "ultra"};
    for (int level = 0; level < 4; ++level)
        files.emplace_back(std::string("data/profile_") + levels[level] + ".cfg",
                           "[GraphicSettings]\ngraphics_quality_level=" + std::to_string(level) + "\n");
}

}  // namespace boot_tree
}  // namespace

std::vector<ParMember> first_stage_profiles() { return boot_tree::FirstStageProfiles(); }
ScenarioStateDesc boot_story_state() { return boot_tree::BootStoryState(); }

void boot_motion_files(std::vector<std::pair<std::string, std::string>>& files, std::vector<FightMotion> extra) {
    boot_tree::MotionFiles(files, std::move(extra));
}

const std::vector<std::string>& boot_pack_tables() {
    static const std::vector<std::string> tables = {
        "string_tbl.bin",           "environment.bin",        "explanation.bin",          "item.bin",
        "human_model.bin",          "chase_base.bin",         "chase_project_table.bin",  "wdraccessory.bin",
        "complete_heat.bin",        "tenkei_blog.bin",        "ability.bin",              "substory.bin",
        "exp.bin",                  "kiyaku.bin",             "complete_acquaintance.bin", "complete_if7r.bin",
        "complete_kaku_tsuku.bin",  "complete_police.bin",    "complete_team_encount.bin", "complete_train_thalmer.bin",
        "complete_train_divuva.bin", "complete_train_vidud.bin", "hitman.bin"};
    return tables;
}

const std::vector<StoryWindowFlagNames>& story_window_flag_names() {
    // The first window's names are fixed in the sound layer; the other three are configured.
    static const std::vector<StoryWindowFlagNames> kNames = {
        {nullptr, "P1C3_接客テストについて", "P1C3_条件をのむ"},
        {"P1C3Date", "P1C3_アフターに誘われる", "P1C3_アフターの約束をする"},
        {"P3C4Confront", "P3C4_対決する", "P3C4_逃げられる"},
        {"P3C4Talk", "P3C4_話をする", "P3C4_死を看取る"},
    };
    return kNames;
}

std::vector<std::string> write_boot_data_tree(const std::string& root, std::string* error) {
    using namespace boot_tree;
    std::vector<std::pair<std::string, std::string>> files;

    std::vector<ParMember> bootMembers;
    for (const std::string& name : boot_pack_tables())
        bootMembers.push_back(ParMember{name, name == "string_tbl.bin"    ? StringTable()
                                             : name == "human_model.bin" ? character_models_human_model_table()
                                                                         : StoryTable(name), 0, -1});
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
        files.emplace_back("data/2d/picture" + s + ".par", save_and_load_picture_pack());
        files.emplace_back("data/2d/sprite" + s + ".par", SmallPack("about.txt"));
        files.emplace_back("data/pausepar/pause" + s + ".par", SmallPack("about.txt"));
    }
    files.emplace_back("data/effect.par", SmallPack("about.txt"));
    // The particle bodies every stage shares: one body of one emitter.
    {
        PibBody body;
        body.id = kCommonParticleBody;
        body.emitters.push_back(PibEmitter{});
        files.emplace_back("data/effect/ptc_arc/cmn.par", write_par({ParMember{"cmn_0001.pib", write_pib(body), 0, -1}}));
    }
    {
        // The reactive-object kinds: the props humans pick at random, none with files of its own.
        RopSpec kinds;
        for (const char* name : {"ACYAM0300", "ACYAM0301", "ACYAM0302", "ACYAM0303", "ACYAM0304", "ACYAM0305",
                                 "ACYAM0306", "ACYAM0307", "ACYAM5300"})
            kinds.rows.push_back(rop_row(name));
        const std::vector<uint8_t> rop = rop_build(kinds, false);
        files.emplace_back("data/reactive_obj/robj_parameter.rop", std::string(rop.begin(), rop.end()));
        files.emplace_back("data/reactive_obj/object.par", SmallPack("about.txt"));
    }
    files.emplace_back("data/savedata.par", SmallPack("about.txt"));
    files.emplace_back("data/tougijyo.par", SmallPack("about.txt"));
    files.emplace_back("data/light_anim/light_anim.par", SmallPack("about.txt"));
    files.emplace_back("data/snda2/global_setting.acf", std::string(64, '\0'));
    // The system sheet the boot loads: a few short cues.
    files.emplace_back("data/snda2/console_system.acb", write_test_cue_sheet(numbered_cues(8)));
    std::vector<SoundDefSheet> sheets = {SoundDefSheet{1, "console_system"}, SoundDefSheet{2, "stage_common"}};
    for (const SoundDefSheet& sheet : street_fight_sound_sheets()) sheets.push_back(sheet);
    files.emplace_back("data/snda2/sound_def.bin", write_sound_def(sheets));
    // The title music, for a game with no cleared save and for one with one: ten minutes of silence each (the
    // stream player reads "data/sound/..." streams from the "data/snda2/..." folder).
    for (const char* name : {"title_def.adx", "title_clr.adx"})
        files.emplace_back(std::string("data/snda2/stream/") + name, write_test_stream_file(2, 48000, 48000 * 600));
    // The first stage's ambience (an AIX stream, which the kit reads from the ".adx" file of its name).
    files.emplace_back("data/snda2/stream/amb_silent_hayou.adx", write_test_stream_file(2, 48000, 48000 * 600));
    files.emplace_back("data/enemy_dispose/enemy_name_tbl.bin", EnemyNames());
    files.emplace_back("data/font_hd.par", SmallPack("about.txt"));
    // The main text faces: ASCII, the CJK symbols and the kana; face 1 is the one the system data's default
    // text-face option picks.
    files.emplace_back("data/font/face0.fnt", write_font_face(text_font_face()));
    files.emplace_back("data/font/face1.fnt", write_font_face(text_font_face()));
    // The two pictures of the letterbox bars.
    files.emplace_back("data/2d/sprite/2d_cf_Brix_letterbox01.dds", small_dds(1));
    files.emplace_back("data/2d/sprite/2d_cf_Brix_letterbox02.dds", small_dds(2));
    files.emplace_back("data/auth/subtitle.par", SmallPack("about.txt"));
    files.emplace_back("data/hact/subtitle.par", SmallPack("about.txt"));
    // The heat-action table of the heat-action manager the conversation action makes: one heat action.
    {
        HActCsvSpec table;
        HActCsvEntry entry;
        entry.name = "h0";
        entry.kind = 0;
        table.entries.push_back(entry);
        files.emplace_back("data/hact/hact_csv.bin", write_hact_table(table));
    }
    // The flag names of the story windows the sound layer is configured with (the scenario state above
    // holds the flags).
    {
        std::string ini = "[StoryWindow]\n";
        for (const StoryWindowFlagNames& w : story_window_flag_names()) {
            if (w.key == nullptr) continue;
            ini += std::string(w.key) + "First=" + w.first + "\n";
            ini += std::string(w.key) + "Second=" + w.second + "\n";
        }
        files.emplace_back("data/snda2/story_window.ini", ini);
    }
    CharacterFiles(files);
    MotionFiles(files);
    StageFiles(files);
    GraphicsPresets(files);
    DatabaseFiles(files);
    ScenarioFiles(files);
    add_street_fight_files(files);
    add_heat_action_files(files);
    add_character_models_files(files);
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

void first_stage_wanderer_records(std::vector<PlacementRecordSpec>& records, std::vector<std::pair<uint32_t, PlacedPasserbySpec>>& standing,
                                  std::vector<std::pair<std::string, std::string>>& files) {
    // Two passers-by with a line each, the conversation data the street waits for before it is peopled.
    for (uint32_t i = 0; i < 2; ++i) {
        PlacementRecordSpec r;
        r.id = 0x101 + i;
        r.hasImage = true;
        r.image = one_talk_image({{i == 0 ? "Nice evening." : "Mind the step.", -1, {}, false}});
        r.image.messages[0].timeMask = 15;
        r.image.messages[0].modeMask = 31;
        r.image.messages[0].weatherMask = 7;
        records.push_back(r);
    }
    AddBootEncounterRecords(records, standing);
    save_and_load_placement_records(records, standing, files);
}

}  // namespace zelk_test
