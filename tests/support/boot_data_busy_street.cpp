#include "tests/support/boot_data_busy_street.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "src/effect/body_effect_modules.h"
#include "tests/support/boot_data_encounter_stage.h"
#include "tests/support/boot_data_street_encounter.h"
#include "tests/support/boot_data_street_placement.h"
#include "tests/support/boot_data_tree.h"
#include "tests/support/ccc_data_writer.h"
#include "tests/support/interest_placement_writer.h"
#include "tests/support/msg_script_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/rain_writer.h"
#include "tests/support/random_encount_writer.h"
#include "tests/support/stage_flag_writer.h"
#include "tests/support/stage_placement_writer.h"
#include "tests/support/stage_profile_writer.h"

namespace zelk_test {
namespace {
namespace busy_street_tree {

const char* const kLanguageSuffixes[] = {"_ja", "_zh", "_ko", "_en"};
constexpr const char* kFirstStageFolder = "TE_0019";
constexpr const char* kAreaProfile = "TE_0019/AR01/ar01_base.txt";
constexpr const char* kRainFile = "rain.bin";
constexpr uint32_t kFirstStageWorld = 150;
// The street's path group (its walkers follow its edges).
constexpr uint32_t kStreetGroup = 1;
// The first stretch of each arm is kept clear: the player starts at the crossing.
constexpr float kArmClear = 4.0f;

bool Fail(std::string* error, const std::string& what) {
    if (error != nullptr) *error = what;
    return false;
}

// The stretches the passers-by stand on: east, north and west from the crossing's clear stretch to the
// arm's end, and the far half of the south arm, beyond the encounter's leader, whom the player walks up to.
struct Stretch {
    float dir[2];
    float from, to;
};
constexpr Stretch kStretches[4] = {{{1, 0}, kArmClear, kStreetArm},
                                   {{0, 1}, kArmClear, kStreetArm},
                                   {{-1, 0}, kArmClear, kStreetArm},
                                   {{0, -1}, kStreetArm / 2 + kArmClear / 2, kStreetArm}};

// Where the passer-by `i` of `n` stands: on the stretches in turn, spread along each, and across the street
// in four lanes, so that no two stand on one spot.
void PlaceOnTheStreet(uint32_t i, uint32_t n, float (&at)[3]) {
    const Stretch& s = kStretches[i % 4];
    const uint32_t along = i / 4, perStretch = (n + 3) / 4;
    const float d = s.from + (s.to - s.from) * (float(along) + 0.5f) / float(perStretch > 0 ? perStretch : 1);
    const float lanes[4] = {-1.2f, -0.4f, 0.4f, 1.2f};
    const float across = lanes[along % 4];
    at[0] = s.dir[0] * d - s.dir[1] * across;
    at[1] = 0.0f;
    at[2] = s.dir[1] * d + s.dir[0] * across;
}

constexpr uint32_t kNoWords[4] = {};

struct People {
    std::vector<PlacementRecordSpec>& records;
    std::vector<std::pair<uint32_t, PlacedPasserbySpec>>& standing;
    uint32_t total = 0;
    uint32_t next = 0;  // the next passer-by's number

    // Returns the person's placement id, which is also the id of the person made from it.
    uint32_t AddPerson(const char* command, const char* line, const float* at = nullptr, const uint32_t* words = kNoWords) {
        PlacementRecordSpec r;
        r.id = kBusyStreetFirstPasserby + next;
        if (line != nullptr) {
            r.hasImage = true;
            r.image = one_talk_image({{line, -1, {}, false}});
            r.image.messages[0].timeMask = 15;
            r.image.messages[0].modeMask = 31;
            r.image.messages[0].weatherMask = 7;
        }
        records.push_back(r);
        PlacedPasserbySpec p;
        if (at != nullptr)
            for (int k = 0; k < 3; ++k) p.position[k] = at[k];
        else
            PlaceOnTheStreet(next, total, p.position);
        p.command = command;
        for (int k = 0; k < 4; ++k) p.words[k] = words[k];
        p.model = kStreetWalkerModel;
        p.group = kStreetGroup;
        // Facing along the street, half of them each way.
        p.heading = uint16_t((next % 4) * 0x4000 + ((next / 4) % 2) * 0x8000);
        standing.emplace_back(r.id, p);
        ++next;
        return r.id;
    }
    // A group walking together: its leader walks the street's path group, each member (1, 2, 3) keeps his
    // place in the wedge behind the leader, whom he knows by the leader's id.
    void AddWalkingGroup() {
        const uint32_t leader = AddPerson("ButukariLeader", nullptr);
        float at[3];
        PlaceOnTheStreet(next - 1, total, at);
        for (uint32_t n = 1; n < BusyStreetPeople::kWalkingGroupSize; ++n) {
            const float p[3] = {at[0] + 0.45f * (float(n) - 2.0f), at[1], at[2] + 0.45f};
            const uint32_t words[4] = {leader, n, 0, 0};
            AddPerson("ButukariMember", nullptr, p, words);
        }
    }
    // Three people standing together: the first where his number puts him, the other two an arm's length
    // from him across and along the street.
    void AddKnot() {
        float at[3];
        PlaceOnTheStreet(next, total, at);
        AddPerson("Idle", nullptr, at);
        const float offsets[2][2] = {{0.7f, 0.0f}, {0.35f, 0.6f}};
        for (const auto& o : offsets) {
            const float p[3] = {at[0] + o[0], at[1], at[2] + o[1]};
            AddPerson("Idle", nullptr, p);
        }
    }
};

// A crowd's interest point, facing along its lane: two on the ring's south-western lane, where the first
// walker the generator brings out comes out and the next ones walk on toward the south arm's end, two on the
// south arm's eastern lane down which the walkers from the crossing go. A walker passing within a few metres
// may join (every kind, the highest level) until its places are taken. The first comer founds the crowd and
// walks to its point; he must stand there before the encounter's talk begins (a walker still on his way when
// a conversation starts fades out), and from the encounter's start on no interest draws anybody.
constexpr int32_t kInterestKindCrowd = 8;
constexpr float kCrowdReach = 4.3f;
struct CrowdSpot {
    float x, z;
    int16_t heading;
};
constexpr int16_t kFacingSouth = -0x8000, kFacingSouthEast = 0x6000;
constexpr CrowdSpot kCrowdSpots[4] = {
    {-9.55f, -12.25f, kFacingSouthEast}, {1.49f, -3.44f, kFacingSouth}, {0.96f, -6.28f, kFacingSouth}, {-5.69f, -14.97f, kFacingSouthEast}};
PlacementRecordSpec CrowdInterest(uint32_t i) {
    test_support::InterestPlacementSpec spec;
    spec.position[0] = kCrowdSpots[i % 4].x + float(i / 4);
    spec.position[2] = kCrowdSpots[i % 4].z;
    spec.blockHeading = kCrowdSpots[i % 4].heading;
    const int32_t words[6] = {kInterestKindCrowd, 99, 0x00FFFFFF, int32_t(BusyStreetPeople::kCrowdPlaces), 0, 0};
    for (int k = 0; k < 6; ++k) spec.words[k] = words[k];
    spec.radius = kCrowdReach;
    const std::vector<uint8_t> payload = test_support::WriteStoredInterestPayload(spec);
    PlacementRecordSpec r;
    r.id = 17u << 24 | (kBusyStreetFirstInterest + i);
    r.params.assign(payload.begin(), payload.end());
    return r;
}

const char* const kLines[] = {"Looks like rain all night.", "Got a light?", "Not tonight, pal.", "Heard there was a fight."};

std::string Placement(const BusyStreetPeople& plan, std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<PlacementRecordSpec> records;
    std::vector<std::pair<uint32_t, PlacedPasserbySpec>> standing;
    first_stage_wanderer_records(records, standing, files);
    People people{records, standing, plan.Total()};
    for (uint32_t i = 0; i < plan.talkers; ++i) people.AddPerson("Idle", kLines[i % 4]);
    for (uint32_t i = 0; i < plan.knots; ++i) people.AddKnot();
    for (uint32_t i = 0; i < plan.walkingGroups; ++i) people.AddWalkingGroup();
    for (uint32_t i = 0; i < plan.walkers; ++i) people.AddPerson(kStreetPasserbyCommand, nullptr);
    for (uint32_t i = 0; i < plan.crowds; ++i) records.push_back(CrowdInterest(i));
    return first_stage_street(records, files, standing);
}

// The street's rain curtains: along both kerbs of each arm the rain runs off the eaves of the fronts, a
// horizontal polyline at eaves height from the crossing's corner to the arm's end, each arm one record whose
// box holds its two eaves and the street below them. The drops fall from the eaves to the street.
constexpr float kEavesHeight = 8.0f;
std::string RainStreaks() {
    RainStreakSpec spec;
    const float arms[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (const auto& d : arms) {
        RainStreakRecord r;
        r.entryIndex = uint32_t(spec.entries.size());
        r.entryCount = 4;
        r.writeBox = true;
        const float middle = (kStreetHalfWidth + kStreetArm) / 2, along = (kStreetArm - kStreetHalfWidth) / 2;
        r.centre = {d[0] * middle, kEavesHeight / 2, d[1] * middle, 1.0f};
        r.halfExtents = {d[0] != 0 ? along : kStreetHalfWidth, kEavesHeight / 2, d[1] != 0 ? along : kStreetHalfWidth, 0.0f};
        spec.records.push_back(r);
        // Each kerb: from the corner (w 0: a segment to the next anchor) to the arm's end (w 1: the end).
        for (float side : {-kStreetHalfWidth, kStreetHalfWidth}) {
            const float across[2] = {-d[1] * side, d[0] * side};
            spec.entries.push_back(RainAnchor(d[0] * kStreetHalfWidth + across[0], kEavesHeight, d[1] * kStreetHalfWidth + across[1], 0.0f));
            spec.entries.push_back(RainAnchor(d[0] * kStreetArm + across[0], kEavesHeight, d[1] * kStreetArm + across[1], 1.0f));
        }
    }
    return RainStreakFile(spec);
}

// The profile pack: the first stage's profiles, the play area's rain streaks listed beside its floor, and
// the same again under the encounter stage's folder (its stage list named after it).
std::string ProfilePack(bool rain) {
    std::vector<ParMember> members = first_stage_profiles();
    if (rain)
        for (ParMember& m : members)
            if (m.path == kAreaProfile) m.data += StageProfileWriter().Tag("STRAIN").Entry(kRainFile).Text();
    const size_t firstStage = members.size();
    const std::string from = std::string(kFirstStageFolder) + "/", to = std::string(kEncounterStageFolder) + "/";
    for (size_t i = 0; i < firstStage; ++i) {
        ParMember m = members[i];
        if (m.path.rfind(from, 0) != 0) continue;
        m.path = to + m.path.substr(from.size());
        if (m.path == to + kFirstStageFolder + ".txt") m.path = to + kEncounterStageFolder + ".txt";
        members.push_back(m);
    }
    members.push_back(ParMember{"about.txt", "generated for the boot run\n", 0, -1});
    return write_par(members);
}

// Both stages want one neighbour of the player's area, and both rain.
std::string StageFlags(bool rain) {
    StageFlagSpec flags;
    flags.nearClip = 0.1f;
    flags.farClip = 1000.0f;
    std::vector<StageFlagSpec> records(kFirstStageWorld + 1, flags);
    for (uint32_t stage : {kFirstStageWorld, kBootEncounterStage}) {
        records[stage].pendingLimitPlusOne = 2;
        if (rain) records[stage].stageBits |= kStageProfileRainBit;
    }
    return StageFlagFile(records);
}

// Twice the boot tree's street toughs; at 90 the two attackers in turn keep the player in his hit reactions
// until he is down, and the scripted fight never gets its punches in.
constexpr uint8_t kGangNearChance = 60;

// The encounter table with the gang's group size: no core members, and between gang - 1 and gang ordinary
// ones, the leader the first of them (a size row whose least and most are equal draws none at all).
std::string EncounterTable(uint32_t gang) {
    RandomEncountSpec table;
    table.stages.push_back(EncounterStageSpec{});
    AddBootEncounterTable(table);
    // A gang that comes at the player: near attacks far more often than the boot tree's street toughs.
    for (EncounterAreaSpec& area : table.areas) area.battle[1] = kGangNearChance;
    const uint8_t most = uint8_t(gang < 2 ? 2 : gang);
    table.sizes = {EncounterSizeSpec{1, uint8_t(most - 1), most, 0, 0}};
    return write_random_encount(table);
}

}  // namespace busy_street_tree
}  // namespace

BusyStreetPeople busy_street_people(uint32_t passersBy) {
    BusyStreetPeople p;
    p.talkers = passersBy / 10;
    p.knots = passersBy / 15;
    p.walkingGroups = passersBy / 24;
    p.walkers = passersBy - p.talkers - 3 * p.knots - BusyStreetPeople::kWalkingGroupSize * p.walkingGroups;
    p.crowds = passersBy / 25;
    return p;
}

bool write_busy_street_tree(const std::string& root, const BusyStreetSpec& spec, std::string* error) {
    using namespace busy_street_tree;
    if (spec.passersBy > kBusyStreetMostPassersBy) return Fail(error, "more passers-by than the wanderer manager holds");
    if (spec.gang > kBusyStreetMostGang) return Fail(error, "a larger gang than an encounter group holds");
    // The first stage's files first: the encounter stage is made from them.
    std::vector<std::pair<std::string, std::string>> files;
    const std::string placement = Placement(busy_street_people(spec.passersBy), files);
    for (const char* suffix : kLanguageSuffixes)
        files.emplace_back(std::string("data/wdr") + suffix + "/pac/pac_STID_" + kFirstStageFolder + ".bin", placement);
    if (spec.rain) files.emplace_back(std::string("data/stage/") + kFirstStageFolder + "/AR01/" + kRainFile, RainStreaks());
    for (const auto& [path, bytes] : files)
        if (!write_file_bytes(root + "/" + path, bytes)) return Fail(error, "cannot write " + root + "/" + path);
    if (!write_encounter_stage(root, error)) return false;
    files = {{"data/stage/PROFILE.par", ProfilePack(spec.rain)}, {"data/stage/FLAG_DATA/stage_flag.dat", StageFlags(spec.rain)}};
    const std::string table = EncounterTable(spec.gang);
    for (const char* suffix : kLanguageSuffixes) files.emplace_back(std::string("data/scenario") + suffix + "/random_battle.bin", table);
    for (const auto& [path, bytes] : files)
        if (!write_file_bytes(root + "/" + path, bytes)) return Fail(error, "cannot write " + root + "/" + path);
    return true;
}

}  // namespace zelk_test
