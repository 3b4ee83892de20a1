// The first stage at scale for the generated data tree: its street peopled with many passers-by (walkers
// wandering the street, people standing about in knots of three, talkers standing with a line each), rain
// over the street, and the street encounter with a gang of a chosen size. The new game's field is the
// encounter stage (the first stage's world under another id, whose encounter point always holds a group):
// the gang's leader waits ahead of the player's start, and the rest of his gang come out of the passers-by
// when the fight begins. Written over a tree from write_boot_data_tree; every file is one the game's own
// loaders read.
#pragma once

#include <cstdint>
#include <string>

namespace zelk_test {

struct BusyStreetSpec {
    uint32_t passersBy = 100;  // the placed passers-by on top of the stage's own people
    uint32_t gang = 6;         // the encounter group's size, its leader among them (0: as 1, for a run that fights none)
    bool rain = true;
};

// How the passers-by are laid out: every tenth one a talker, a fifth of them standing in knots of three,
// a sixth walking in groups of four (a leader walking the street and three members in a wedge behind him),
// the rest walking alone; one crowd's interest point for every twenty-five of them. The placement's kind-10 groups only mark their members as group members, whom no
// manager makes people of, so the tree holds none; the street's couples are the walkers the generator pairs.
struct BusyStreetPeople {
    uint32_t talkers = 0;
    uint32_t knots = 0;        // threes standing together
    uint32_t walkingGroups = 0;  // fours walking together
    uint32_t walkers = 0;
    // Interest points on the walkers' lanes, each drawing walkers who pass near into a crowd that
    // gathers there and then walks on together; they place nobody themselves.
    uint32_t crowds = 0;
    static constexpr uint32_t kCrowdPlaces = 3;
    uint32_t Total() const { return talkers + 3 * knots + kWalkingGroupSize * walkingGroups + walkers; }
    static constexpr uint32_t kWalkingGroupSize = 4;
};
BusyStreetPeople busy_street_people(uint32_t passersBy);

// The passers-by a street may hold: the wanderer manager keeps at most 200 people (its instance limit), and
// as the street's graph appears it sets aside 75 hidden spares for the walker generator before the placed
// people are made; 125 placed people are left, the stage's own four among them.
constexpr uint32_t kBusyStreetMostPassersBy = 121;
// The encounter group's most members (the encounter slot's capacity).
constexpr uint32_t kBusyStreetMostGang = 8;

// The first placement id of the passers-by (the low 24 bits; kind 0), and of the interest points (kind 17).
constexpr uint32_t kBusyStreetFirstPasserby = 0x1000;
constexpr uint32_t kBusyStreetFirstInterest = 0x2000;
// The game's weather the tree is meant for: rain (the stage flags give both stages their rain bit and the
// play area its streak file; the weather itself is the game's state, set by whoever runs the tree).
constexpr int32_t kBusyStreetRainWeather = 1;

// Rewrites the tree at root (written by write_boot_data_tree): the first stage's wanderer placement and rain
// streaks, the encounter stage made from them (write_encounter_stage), both stages' profiles and flags with
// their rain, and the encounter table's group size. False with error set when the request asks for more than
// the limits above or a file could not be written or read.
bool write_busy_street_tree(const std::string& root, const BusyStreetSpec& spec, std::string* error = nullptr);

}  // namespace zelk_test
