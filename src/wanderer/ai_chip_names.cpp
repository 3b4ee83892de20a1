/*
 * Translates between chip names and numbers and creates a chip from its number. Two parallel
 * arrays, one of names and one of creators, are indexed by that number, and a sorted copy of the
 * names serves the binary search. Data that holds a name goes through AIChipNameLookup and then
 * CreateAIChip, which turns the lookup's -1 into a null chip.
 */
#include "src/wanderer/ai_chip_names.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "src/wanderer/ai_chip_kinds.h"

namespace {

// The position is the number and also the chip's kind code, so entries must not be reordered, and
// kChipCreators must keep the same order. One name too few would leave a null at the end, which
// strcmp in the sort cannot take.
constexpr const char* kChipNames[kAIChipNameCount] = {
    "Idle",           "WalkOnPath",        "RunToEntity",          "Wandering",
    "Approach",       "ReturnHome",        "Stalk",                "Navi",
    "SetScenarioState", "Talk",            "RandomEncountApproach", "WalkToEntity",
    "TalkSmoking",    "AdvActEscape",      "EncountAround",        "Barker",
    "SmokingEncountApproach", "EncountIdle", "Sign",               "Pickpocket",
    "Hato",           "ButukariLeader",    "ButukariMember",       "ScenarioBTLWaller",
    "Arowana",        "BrokerWait",        "BrokerWalk",           "ShowPub",
    "Fall",           "Karasu",            "Balloon",              "StalkHaveBag",
    "Cat",            "Dog",               "ScenarioBTLWallerMain", "Cha06KorvNavi",
    "ReturnHomeLater", "ScenarioBTLWallerNoBibiri", "NaviHaveBag", "DashToEntity",
    "TroskReferee",   "DamageWalkOnPath",  "DamageWalkToEntity",   "DamageRunToEntity",
    "WallReturn",     "TagHunter",         "DrovsCook",            "DummyIdle",
    "CHA01Tamsel",    "TroskWalkToEntity", "NPCAudience",          "ScatterLeader",
    "ScatterMember",  "MoveToEntity",      "WalkUp",               "Wait",
    "PoliceCheckup",  "Prowl",             "MinegawaTrace",        "FixedAudience",
    "AttackWaller",   "PoliceIdle",
};

struct ChipNameEntry {
    const char* name;
    int32_t number;
    // Filled with the same value as number, matching AIChipCreationType.
    int32_t type;
};

// The name table ordered byte-wise, built once before first use; nothing is allocated.
struct ChipNameTable {
    std::array<ChipNameEntry, kAIChipNameCount> entries{};
    ChipNameTable() {
        // The number is stored before sorting because the sort destroys the link between position
        // and number.
        for (int32_t i = 0; i < kAIChipNameCount; ++i) entries[size_t(i)] = {kChipNames[i], i, i};
        // The lookup must search with this same strcmp order. Capitals come before small letters,
        // so "CHA01Tamsel" sorts ahead of "Cat".
        std::sort(entries.begin(), entries.end(),
                  [](const ChipNameEntry& a, const ChipNameEntry& b) { return std::strcmp(a.name, b.name) < 0; });
    }
};

// The local static is built on the first call, so a lookup made during static initialisation still
// finds a sorted table.
const ChipNameTable& ChipNames() {
    static const ChipNameTable table;
    return table;
}

using ChipCreator = AIChip* (*)();
// Entry n must create the chip that kChipNames[n] names; 32, for example, is Cat in both. A
// missing entry would leave a null function pointer at the end, and CreateAIChip calls the entry
// without testing it.
constexpr ChipCreator kChipCreators[kAIChipNameCount] = {
    CreateAIChipIdle,           CreateAIChipWalkOnPath,        CreateAIChipRunToEntity,
    CreateAIChipWandering,      CreateAIChipApproach,          CreateAIChipReturnHome,
    CreateAIChipStalk,          CreateAIChipNavi,              CreateAIChipSetScenarioState,
    CreateAIChipTalk,           CreateAIChipRandomEncountApproach, CreateAIChipWalkToEntity,
    CreateAIChipTalkSmoking,    CreateAIChipAdvActEscape,      CreateAIChipEncountAround,
    CreateAIChipBarker,         CreateAIChipSmokingEncountApproach, CreateAIChipEncountIdle,
    CreateAIChipSign,           CreateAIChipPickpocket,        CreateAIChipHato,
    CreateAIChipButukariLeader, CreateAIChipButukariMember,    CreateAIChipScenarioBTLWaller,
    CreateAIChipArowana,        CreateAIChipBrokerWait,        CreateAIChipBrokerWalk,
    CreateAIChipShowPub,        CreateAIChipFall,              CreateAIChipKarasu,
    CreateAIChipBalloon,        CreateAIChipStalkHaveBag,      CreateAIChipCat,
    CreateAIChipDog,            CreateAIChipScenarioBTLWallerMain, CreateAIChipCha06KorvNavi,
    CreateAIChipReturnHomeLater, CreateAIChipScenarioBTLWallerNoBibiri, CreateAIChipNaviHaveBag,
    CreateAIChipDashToEntity,   CreateAIChipTroskReferee,      CreateAIChipDamageWalkOnPath,
    CreateAIChipDamageWalkToEntity, CreateAIChipDamageRunToEntity, CreateAIChipWallReturn,
    CreateAIChipTagHunter,      CreateAIChipDrovsCook,         CreateAIChipDummyIdle,
    CreateAIChipCHA01Tamsel,    CreateAIChipTroskWalkToEntity, CreateAIChipNPCAudience,
    CreateAIChipScatterLeader,  CreateAIChipScatterMember,     CreateAIChipMoveToEntity,
    CreateAIChipWalkUp,         CreateAIChipWait,              CreateAIChipPoliceCheckup,
    CreateAIChipProwl,          CreateAIChipMinegawaTrace,     CreateAIChipFixedAudience,
    CreateAIChipAttackWaller,   CreateAIChipPoliceIdle,
};

}  // namespace

// "Cat" gives 32, while "cat" sorts after every name, reaches the end and gives kAIChipNoName.
int32_t AIChipNameLookup(const char* name) {
    if (name == nullptr) return kAIChipNoName;
    const auto& e = ChipNames().entries;
    auto it = std::lower_bound(e.begin(), e.end(), name,
                               [](const ChipNameEntry& a, const char* n) { return std::strcmp(a.name, n) < 0; });
    // lower_bound finds the first name not below the request, which need not be equal: "Dash"
    // lands on "DashToEntity" and is refused. The end test comes first because the end iterator
    // has no entry to read.
    if (it == e.end() || std::strcmp(it->name, name) != 0) return kAIChipNoName;
    return it->number;
}

const char* AIChipNameOf(int32_t number) {
    return number >= 0 && number < kAIChipNameCount ? kChipNames[number] : nullptr;
}

int32_t AIChipCreationType(int32_t number) { return number >= 0 && number < kAIChipNameCount ? number : -1; }

// Null has two causes, a number outside 0-61 or a full pool; AIChipCreationType tells them apart.
AIChip* CreateAIChip(int32_t kind) {
    const int32_t type = AIChipCreationType(kind);
    return type >= 0 ? kChipCreators[type]() : nullptr;
}
