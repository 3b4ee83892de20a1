// The staged battle's start, for the end-to-end run: the first chapter's battle of the fight's story chain
// with a disposition that puts the protagonist at a place of its own (away from where the story left him),
// so that the mission stack taking the battle's start shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zelk_test {

// Where and facing which way the battle's disposition puts the protagonist.
constexpr std::array<float, 4> kStagedBattlePlayerStart = {1.5f, 0.0f, -1.0f, 1.0f};
constexpr uint16_t kStagedBattlePlayerHeading = 0x4000;

// Rewrites a generated tree: the fight's story chain (the new game opens on the first chapter's battle)
// with the battle's disposition replaced by one whose protagonist stands at kStagedBattlePlayerStart. False (with
// the reason) when a file cannot be written.
bool write_staged_battle_start(const std::string& root, std::string* error);

}  // namespace zelk_test
