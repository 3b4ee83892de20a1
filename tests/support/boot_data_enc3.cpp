/*
 * Makes a copy of the first stage under a second folder name and points the new game at it. The
 * loose files and each language's placement are copied from what is already on disk, so the tree
 * must be complete before the call. The profile pack, stage flags and player start are built in
 * memory and replace the files written earlier. The first failure ends the work and leaves the
 * files already written in place.
 */
#include "tests/support/boot_data_enc3.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "tests/support/boot_data_enc175.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/par_writer.h"
#include "tests/support/scenario_file_writer.h"
#include "tests/support/stage_flag_writer.h"

namespace zelk_test {
namespace {
namespace enc3_tree {

const char* const kLanguageSuffixes[] = {"_ja", "_zh", "_ko", "_en"};
constexpr const char* kFirstStageFolder = "TE_0019";

// Returns false in every case, so a caller can record the message and leave in one statement; a
// null error just drops the message.
bool Fail(std::string* error, const std::string& what) {
    if (error != nullptr) *error = what;
    return false;
}

// Binary mode keeps the bytes exact on platforms that translate line ends. When the file can't be
// opened, out keeps its old value.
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
    // The loop appends to the vector it reads, so the bound is taken first; otherwise it would
    // also walk its own copies.
    const size_t firstStage = members.size();
    const std::string from = std::string(kFirstStageFolder) + "/", to = std::string(kEncounterStageFolder) + "/";
    for (size_t i = 0; i < firstStage; ++i) {
        // A copy, not a reference: push_back may reallocate the vector and leave a reference
        // dangling.
        ParMember m = members[i];
        if (m.path.rfind(from, 0) != 0) continue;
        // "TE_0019/TE_0019.txt" first becomes "TE_0009/TE_0019.txt", and the check below then
        // gives "TE_0009/TE_0009.txt".
        m.path = to + m.path.substr(from.size());
        // The stage list is named after its stage.
        if (m.path == to + kFirstStageFolder + ".txt") m.path = to + kEncounterStageFolder + ".txt";
        members.push_back(m);
    }
    members.push_back(ParMember{"about.txt", "generated for the boot run\n", 0, -1});
    return write_par(members);
}

}  // namespace enc3_tree
}  // namespace

bool write_enc3_encounter_stage(const std::string& root, std::string* error) {
    using namespace enc3_tree;
    namespace fs = std::filesystem;
    std::error_code ec;
    // The areas' loose files (boundaries, floor, collision, lights).
    const fs::path from = fs::path(root) / "data/stage" / kFirstStageFolder, to = fs::path(root) / "data/stage" / kEncounterStageFolder;
    // Overwriting lets the call be repeated on the same tree, and passing ec turns a failed copy
    // into an error message instead of an exception.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) return Fail(error, "cannot copy " + from.string() + ": " + ec.message());
    if (!write_file_bytes(root + "/data/stage/PROFILE.par", ProfilePack())) return Fail(error, "cannot write the profile pack");
    // The stage flags: the encounter stage, as the first stage, wants one neighbour of the player's area.
    StageFlagSpec flags;
    flags.nearClip = 0.1f;
    flags.farClip = 1000.0f;
    // 151 records make index 150, the first stage, the last valid one; kBootEncounterStage has to
    // stay below that too.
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
    for (const char* suffix : kLanguageSuffixes) {
        const std::string wdr = root + "/data/wdr" + suffix + "/pac/pac_STID_";
        std::string placement;
        // Read separately for each suffix, so each language keeps its own placement bytes.
        if (!ReadFile(wdr + kFirstStageFolder + ".bin", &placement)) return Fail(error, "cannot read " + wdr + kFirstStageFolder + ".bin");
        if (!write_file_bytes(wdr + kEncounterStageFolder + ".bin", placement)) return Fail(error, "cannot write the stage placement");
        if (!write_file_bytes(root + "/data/scenario" + suffix + "/player_pos.bin", playerPos)) return Fail(error, "cannot write the player start");
    }
    return true;
}

}  // namespace zelk_test
