#include "tests/support/boot_data_encounter_stage.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "tests/support/boot_data_street_encounter.h"
#include "tests/support/boot_data_street_fight.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/ccc_data_writer.h"
#include "tests/support/msg_script_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/scenario_file_writer.h"
#include "tests/support/stage_flag_writer.h"

namespace zelk_test {
namespace {
namespace encounter_stage_tree {

const char* const kLanguageSuffixes[] = {"_ja", "_zh", "_ko", "_en"};
constexpr const char* kFirstStageFolder = "TE_0019";

bool Fail(std::string* error, const std::string& what) {
    if (error != nullptr) *error = what;
    return false;
}

bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    *out = bytes.str();
    return true;
}

// The first stage's profiles again under the encounter stage's folder, beside the first stage's own.
std::string ProfilePack() {
    std::vector<ParMember> members = first_stage_profiles();
    const size_t firstStage = members.size();
    const std::string from = std::string(kFirstStageFolder) + "/", to = std::string(kEncounterStageFolder) + "/";
    for (size_t i = 0; i < firstStage; ++i) {
        ParMember m = members[i];
        if (m.path.rfind(from, 0) != 0) continue;
        m.path = to + m.path.substr(from.size());
        // The stage list is named after its stage.
        if (m.path == to + kFirstStageFolder + ".txt") m.path = to + kEncounterStageFolder + ".txt";
        members.push_back(m);
    }
    members.push_back(ParMember{"about.txt", "generated for the boot run\n", 0, -1});
    return write_par(members);
}

// The scenario chain: the boot, the title, the new game's field on the encounter stage (started by the new
// game's start flag, group 0 bit 1) and the street encounter's battle.
std::string ScenarioChain() {
    constexpr uint32_t kGroup = 1;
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
    ScenarioEntrySpec field;
    field.name = std::string("chapter1_stage1");
    field.missionType = 300;
    field.flagGroup = 0;
    field.flagBit = 1;
    field.conditions = scenario_list({scenario_item(16, {0, 1, 1})});
    field.params = scenario_list({scenario_item(0, {0})});
    group.entries = {boot, title, field, encounter_stage_entry()};
    ScenarioFileSpec scenario;
    scenario.groups = {group};
    scenario.triggerGroups = {0};
    return write_scenario_data(scenario);
}

// The leader's encounter talks ("encount/<message type>_<talk mode>_<talk id>.msg", and the one message of
// the encounter messages' one family and variant, which his talk is pointed at while his group exists): the
// talk of a waiting group's leader, one line whose events queue the encounter's start flag and end the talk
// into the battle (the encounter preload in battle mode); and the closing talk of the leader met again after
// the fight, one line that hands over the reward prepared for it (system event 27).
MsgEventSpec SystemEvent(uint32_t number) {
    MsgEventSpec e;
    e.kind = 3;
    e.code = 1;
    e.z = number;
    return e;
}
MsgAttrSpec LeaderState(bool afterTheFight) {
    MsgAttrSpec a;
    a.code = 20;
    a.payload[3] = afterTheFight ? 1 : 0;
    return a;
}
MsgImageSpec LeaderTalk() {
    MsgEventSpec raise;
    raise.kind = 1;
    raise.code = 5;
    raise.a = 1;
    raise.x = 0;
    raise.y = uint16_t(kEncounterStartFlagBit);
    MsgEventSpec fight;
    fight.kind = 3;
    fight.code = 3;
    fight.x = 1;
    MsgImageSpec image = one_talk_image({{"You looking at me?", -1, {raise, fight}, false}});
    image.messages[0].timeMask = 15;
    image.messages[0].modeMask = 31;
    image.messages[0].weatherMask = 7;
    MsgTalkSpec closing = image.messages[0].talks[0];
    closing.steps = {{"Alright, alright. Take it and leave me be.", -1, {SystemEvent(kEncounterRewardEvent)}, false}};
    image.messages[0].talks[0].attrs = {LeaderState(false)};
    closing.attrs = {LeaderState(true)};
    image.messages[0].talks.push_back(closing);
    return image;
}

}  // namespace encounter_stage_tree
}  // namespace

// A battle scenario (kind 1) that is a street encounter (parameters 35 and 28 both 1): its disposition is the
// street-encounter table, its camera scene "rnd" (no pre-battle motion camera), on the encounter stage; won
// once the fight state says so (condition 7), lost when the player's side is down (8). It is a detour: the
// field's mission comes back after it. The battle shows the first battle's start caption.
ScenarioEntrySpec encounter_stage_entry() {
    ScenarioEntrySpec encounter;
    encounter.kind = 1;
    encounter.name = std::string("street_encounter");
    encounter.missionType = kEncounterBattleMission;
    encounter.flagGroup = 0;
    encounter.flagBit = int32_t(kEncounterStartFlagBit);
    encounter.conditions = scenario_list({scenario_item(16, {0, int32_t(kEncounterStartFlagBit), 1})});
    encounter.params = scenario_list({scenario_item(0, {0}), scenario_item(3, {"random_encount.bin"}), scenario_item(4, {"rnd"}),
                                      scenario_item(11, {int32_t(kBootEncounterStage)}), scenario_item(7, {int32_t(kFightBattleCaption), 0}),
                                      scenario_item(10, {1}), scenario_item(5, {7}), scenario_item(6, {8}), scenario_item(28, {1}),
                                      scenario_item(35, {1})});
    return encounter;
}

bool write_encounter_stage(const std::string& root, std::string* error) {
    using namespace encounter_stage_tree;
    namespace fs = std::filesystem;
    std::error_code ec;
    // The areas' loose files (boundaries, floor, collision, lights).
    const fs::path from = fs::path(root) / "data/stage" / kFirstStageFolder, to = fs::path(root) / "data/stage" / kEncounterStageFolder;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) return Fail(error, "cannot copy " + from.string() + ": " + ec.message());
    if (!write_file_bytes(root + "/data/stage/PROFILE.par", ProfilePack())) return Fail(error, "cannot write the profile pack");
    // The stage flags: the encounter stage, as the first stage, wants one neighbour of the player's area.
    StageFlagSpec flags;
    flags.nearClip = 0.1f;
    flags.farClip = 1000.0f;
    std::vector<StageFlagSpec> records(151, flags);
    records[150].pendingLimitPlusOne = 2;
    records[kBootEncounterStage].pendingLimitPlusOne = 2;
    if (!write_file_bytes(root + "/data/stage/FLAG_DATA/stage_flag.dat", StageFlagFile(records)))
        return Fail(error, "cannot write the stage flags");
    // The new game's player start lies on the encounter stage.
    PlayerPosSpec start;
    start.name = std::string("start");
    start.valueB = kBootEncounterStage;
    const std::string playerPos = write_player_pos({start});
    const std::string chain = ScenarioChain();
    char scriptName[48];
    std::snprintf(scriptName, sizeof scriptName, "/encount/00_00_%08u.msg", kBootEncounterLeader);
    const std::string script = write_msg_image(LeaderTalk());
    const std::string messages = write_pac_encount({{EncountListSpec{true, {LeaderTalk()}}}}, {});
    for (const char* suffix : kLanguageSuffixes) {
        if (!write_file_bytes(root + "/data/scenario" + suffix + "/scenario.bin", chain)) return Fail(error, "cannot write the scenario chain");
        fs::create_directories(fs::path(root + "/data/wdr" + suffix + "/encount"), ec);
        if (!write_file_bytes(root + "/data/wdr" + suffix + scriptName, script)) return Fail(error, "cannot write the leader's script");
        if (!write_file_bytes(root + "/data/wdr" + suffix + "/common/pac_encount.bin", messages))
            return Fail(error, "cannot write the encounter messages");
        const std::string wdr = root + "/data/wdr" + suffix + "/pac/pac_STID_";
        std::string placement;
        if (!ReadFile(wdr + kFirstStageFolder + ".bin", &placement)) return Fail(error, "cannot read " + wdr + kFirstStageFolder + ".bin");
        if (!write_file_bytes(wdr + kEncounterStageFolder + ".bin", placement)) return Fail(error, "cannot write the stage placement");
        if (!write_file_bytes(root + "/data/scenario" + suffix + "/player_pos.bin", playerPos)) return Fail(error, "cannot write the player start");
    }
    return true;
}

}  // namespace zelk_test
