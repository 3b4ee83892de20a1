#include "tests/support/boot_data_minigames_crane.h"

#include <cstdint>
#include <cstring>

#include "src/minigame/14Klimbo/ufo_files.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/bux_file_writer.h"
#include "tests/support/csb_writer.h"
#include "tests/support/prglay_writer.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/stage_area_writer.h"
#include "tests/support/stage_flag_writer.h"
#include "tests/support/stage_profile_writer.h"

namespace zelk_test {
namespace {
namespace crane_tree {

// The booth's area: its folder and number (below the street's play area, so that the stage finds it first
// when the player stands in both).
constexpr const char* kBoothArea = "AR00";
constexpr int32_t kBoothAreaId = 0;
constexpr int32_t kPlayAreaId = 1;
constexpr int32_t kEastAreaId = 2;
// The stage whose play area holds the booth, and its stage-flag record: the booth area wants the play area
// beside it, so the stage keeps two areas about the player.
constexpr uint32_t kFieldStage = 150;
constexpr int32_t kTwoAreasPlusOne = 3;
// The prize the machines hold: the first kind (its blueprint the first of the pack's prize files).
constexpr int32_t kPrizeKind = 0;
constexpr int32_t kFixedOne = 0x10000;

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The pack member of a path below the pack's mount folder.
std::string Member(const char* path) {
    const size_t mount = std::strlen(mg_ufo::kUfoMount);
    return std::string(path + mount + 1);
}

// The names of the layout files in the pack: three variants of each of the seven prize sets, then the
// story's three layouts.
std::vector<std::string> LayoutNames() {
    const char* const sets[] = {"01_hina", "02_big", "03_jump", "04_slope", "05_spiral", "06_fall", "07"};
    std::vector<std::string> names;
    for (const char* set : sets)
        for (int variant = 1; variant <= 3; ++variant)
            names.push_back(std::string("layout_") + set + "_0" + std::to_string(variant) + "_s.bux_layout");
    for (const char* story : {"tenkei_start", "tenkei_end", "tenkei_right"})
        names.push_back(std::string("layout_") + story + "_s.bux_layout");
    return names;
}

// "ufo.par": the booth's own file, the first prize kind's blueprint and a layout of one such prize, high in
// the machine, in every layout slot.
std::string BoothPack() {
    BuxBlueprintSpec floor;
    floor.name = "booth_floor";
    floor.flags = 0x1;  // fixed
    BuxBlueprintSpec prize;
    prize.name = "piyo_y";
    std::vector<ParMember> members = {
        {Member(mg_ufo::kUfoStageBlueprints), Text(WriteBuxFile({floor})), 0, -1},
        {"prizes_piyo_y.bux", Text(WriteBuxFile({prize})), 0, -1},
    };
    BuxLayoutRecord record;
    record.kind = kPrizeKind;
    record.position = {0, kFixedOne, 0};
    record.rotation = {0, 0, 0, kFixedOne};
    const std::string layout = Text(WriteBuxLayout({record}));
    for (const std::string& name : LayoutNames()) members.push_back({name, layout, 0, -1});
    return write_par(members);
}

// The field's profiles with the booth's area in the stage list (in area order) and its part layout.
std::vector<ParMember> Profiles() {
    std::vector<ParMember> profiles = first_stage_profiles();
    const std::string folder = std::string("TE_0019/") + kBoothArea + "/";
    for (ParMember& m : profiles)
        if (m.path == "TE_0019/TE_0019.txt")
            m.data = StageProfileWriter()
                         .Entry("PREP/prep.txt")
                         .Entry("ARCMN/arcmn.txt")
                         .Entry(std::string(kBoothArea) + "/booth.txt")
                         .Entry("AR01/ar01.txt")
                         .Entry("AR02/ar02.txt")
                         .Text();
    profiles.push_back({folder + "booth.txt", StageProfileWriter().Entry("booth_base.txt", "[A-]").Text(), 0, -1});
    profiles.push_back({folder + "booth_base.txt", StageProfileWriter().Tag("PRGLAY").Entry("booth.lay").Text(), 0, -1});
    profiles.push_back({"TE_0019/AR02/ar02.txt", StageProfileWriter().Entry("ar02_base.txt", "[A-]").Text(), 0, -1});
    profiles.push_back({"TE_0019/AR02/ar02_base.txt", StageProfileWriter().Tag("PFNAME").Entry("ar02").Text(), 0, -1});
    profiles.push_back({"about.txt", "generated for the boot run\n", 0, -1});
    return profiles;
}

// The areas, in number order (the stage takes the first that holds the player, and keeps an area while it
// still holds him): the booth's small box; the street's play area north of it (the 100 m square about the
// start, down to the booth's edge); and the street east of the booth, down the rest of the square. The
// booth keeps the play area (with the street's floor) beside it, as the east street does. Neighbouring
// boxes reach a centimetre into each other, so no point between them belongs to none.
std::string Areas() {
    const float x0 = kCraneBoothBox[0], x1 = kCraneBoothBox[1], z0 = kCraneBoothBox[2], z1 = kCraneBoothBox[3];
    constexpr float kOverlap = 0.01f, kHalf = 50.0f;
    const auto box = [](int32_t id, float a, float b, float c, float d, std::vector<uint8_t> ids) {
        AreaRecordSpec r = AreaRecordSpec::Box(id, a, b, c, d);
        r.ids = ids;
        r.nearCount = uint8_t(ids.size());
        r.bottom = -1000.0f;
        return r;
    };
    return StageAreaFile({{{box(kBoothAreaId, x0, x1, z0, z1, {uint8_t(kBoothAreaId), uint8_t(kPlayAreaId)}),
                            box(kPlayAreaId, -kHalf, kHalf, z1 - kOverlap, kHalf, {uint8_t(kPlayAreaId)}),
                            box(kEastAreaId, x1 - kOverlap, kHalf, -kHalf, z1 + kOverlap,
                                {uint8_t(kEastAreaId), uint8_t(kPlayAreaId)})}}});
}

std::string StageFlags() {
    StageFlagSpec flags;
    flags.nearClip = 0.1f;
    flags.farClip = 1000.0f;
    std::vector<StageFlagSpec> records(kFieldStage + 1, flags);
    records[kFieldStage].pendingLimitPlusOne = kTwoAreasPlusOne;
    return StageFlagFile(records);
}

}  // namespace crane_tree
}  // namespace

void crane_tree_files(std::vector<std::pair<std::string, std::string>>& files) {
    using namespace crane_tree;
    files.emplace_back(mg_ufo::kUfoPack, BoothPack());
    files.emplace_back("data/stage/PROFILE.par", write_par(Profiles()));
    files.emplace_back("data/stage/TE_0019/ARCMN/area.bin", Areas());
    PrglayLayoutSpec parts;
    parts.records.push_back(PrglayRecordSpec::Of("Klimbo", 1, 0));
    const std::vector<uint8_t> layout = PrglayFile(parts);
    files.emplace_back(std::string("data/stage/TE_0019/") + kBoothArea + "/booth.lay", std::string(layout.begin(), layout.end()));
    files.emplace_back("data/stage/FLAG_DATA/stage_flag.dat", StageFlags());
}

void crane_story_flags(ScenarioStateDesc& state) {
    ScenarioStateDesc::Group spare;
    spare.name = "CRANE_SPARE";
    const uint16_t spareGroup = uint16_t(state.groups.size());
    for (int32_t n = int32_t(state.namedFlags.size()); n <= kCraneFirstSeatingFlag; ++n) {
        uint16_t group = spareGroup, bit = uint16_t(spare.flags.size());
        if (n == kCraneEntryRequestFlag) group = 0, bit = uint16_t(kCraneEntryFlagBit);
        else if (n == kCraneAtMachineFlag) group = 0, bit = uint16_t(kCraneEntryFlagBit + 1);
        else if (n == kCraneFirstSeatingFlag) group = 0, bit = uint16_t(kCraneEntryFlagBit + 2);
        else spare.flags.push_back("S" + std::to_string(n));
        state.namedFlags.push_back({group, bit});
    }
    state.groups.push_back(spare);
}

void crane_layout_members(std::vector<ParMember>& members) {
    // Eight objects, each with the nodes the game addresses: the digit (2) and the prompt texts (4, 6).
    CsbProjectSpec hud;
    for (int i = 0; i < 8; ++i) hud.objects.push_back(csb_tree({2, 4, 6}, kCsbNodeText, 10));
    members.push_back(ParMember{"pjs_mg_ufo.csb", write_csb(hud), 0, -1});
}

}  // namespace zelk_test
