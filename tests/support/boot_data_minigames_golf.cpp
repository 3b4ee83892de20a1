#include "tests/support/boot_data_minigames_golf.h"

#include "src/minigame/19Golf/golf_course.h"
#include "src/minigame/19Golf/golf_manager.h"
#include "src/minigame/19Golf/mini19_golf.h"
#include "tests/support/boot_data_minigames.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/cmt_writer.h"
#include "tests/support/csb_writer.h"
#include "tests/support/golf_layouts.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/sound_data_writer.h"

namespace zelk_test {
namespace {
namespace golf_tree {

const char* const kSuffixes[] = {"_ja", "_zh", "_ko", "_en"};
// The named flags the golf game addresses reach up to the story challenges' (1394).
constexpr int32_t kNamedFlagCount = 1400;
// The challenge's hole and its fly-over: forty-five keys from high above the tee down toward the cup.
constexpr int32_t kChallengeHole = 2;
constexpr int kFlyOverKeys = 45;

std::string FlyOverFile() {
    const mng_golf::GolfPoint tee = mng_golf::kHoleTee[kChallengeHole];
    const mng_golf::GolfPoint cup = mng_golf::kHoleCup[kChallengeHole];
    cmt_path path;
    path.flags = kCmtFlagLookAt;
    for (int k = 0; k < kFlyOverKeys; ++k) {
        const float t = float(k) / float(kFlyOverKeys - 1);
        const float eye[3] = {tee.x, tee.y + 30.0f - 15.0f * t, tee.z + (cup.z - tee.z) * 0.8f * t};
        const float target[3] = {cup.x, cup.y, cup.z};
        path.keys.push_back(cmt_look_at_key(eye, 50.0f, target, 0.0f));
    }
    cmt_spec spec;
    spec.paths = {path};
    const std::vector<uint8_t> bytes = cmt_build(spec);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace golf_tree
}  // namespace

void golf_story_flags(ScenarioStateDesc& state) {
    uint32_t clerkFlagBit = 0;
    for (const MinigameEntrance& m : minigame_entrances())
        if (m.actionId == kMini19GolfActionId) clerkFlagBit = m.flagBit;
    if (state.namedFlags.size() < size_t(golf_tree::kNamedFlagCount)) {
        const uint16_t group = uint16_t(state.groups.size());
        ScenarioStateDesc::Group spare;
        spare.name = "GOLF_NAMED";
        for (size_t n = state.namedFlags.size(); n < size_t(golf_tree::kNamedFlagCount); ++n) {
            state.namedFlags.push_back({group, uint16_t(spare.flags.size())});
            spare.flags.push_back("GOLF_NAMED_" + std::to_string(n));
        }
        state.groups.push_back(spare);
    }
    state.namedFlags[size_t(mng_golf::kGolfFlagNearestPin)] = {0, uint16_t(clerkFlagBit)};
}

void golf_minigame_files(std::vector<std::pair<std::string, std::string>>& files) {
    using namespace golf_tree;
    files.emplace_back("data/minigame/golf/cam/hole02/Camera_Root.cmt", FlyOverFile());
    // The course's ambience (the stream player reads an AIX stream from the ".adx" file of its name in
    // "data/snda2/"): a minute.
    files.emplace_back("data/snda2/stream/amb_golf.adx", write_test_stream_file(2, 48000, 48000 * 60));
}

void golf_layout_members(std::vector<ParMember>& members) {
    members.push_back(ParMember{std::string(mng_golf::kGolfPlayLayout) + ".csb", write_csb(golf_hud_project()), 0, -1});
    members.push_back(ParMember{std::string(mng_golf::kGolfScoreLayout) + ".csb", write_csb(golf_score_project()), 0, -1});
    // The window layout is shared with other screens of the pack: an existing one serves (the golf game shows
    // none of its objects by number), so the pack keeps one member of the name.
    const std::string window = std::string(mng_golf::kGolfWindowLayout) + ".csb";
    for (const ParMember& m : members)
        if (m.path == window) return;
    members.push_back(ParMember{window, write_csb(golf_window_project()), 0, -1});
}

}  // namespace zelk_test
