/*
 * Writes the street fight's story chain below the root, then the battle's disposition with both
 * fighters moved. The chain goes first so that this disposition is the one left in the tree, and a
 * failure in either step returns false.
 */
#include "tests/support/boot_data_staged_battle_start.h"

#include "tests/support/boot_data_street_fight.h"
#include "tests/support/enemy_dispose_writer.h"
#include "tests/support/par_writer.h"

namespace zelk_test {

bool write_staged_battle_start(const std::string& root, std::string* error) {
    if (!write_street_fight_story_chain(root, error)) return false;
    // The fight's disposition, the protagonist moved: the enemy still stands four metres ahead of him.
    DisposeFileSpec spec;
    DisposeRecordSpec player;
    player.name = "player";
    player.model = "c_am_man";
    player.bytes92 = {0, 1, 1, 10, 1, 255};
    player.position = kStagedBattlePlayerStart;
    player.heading = kStagedBattlePlayerHeading;
    DisposeRecordSpec enemy;
    enemy.name = "Foe_a";
    enemy.model = "c_am_man";
    enemy.hp = kFightEnemyHealth;
    enemy.bytes92 = {0, 1, 2, 5, 1, 255};
    // Derived from the player's start so the gap holds if that moves: x is 1.5 + 4 = 5.5, z stays
    // -1. The headings 0x4000 and 0xC000 lie half the 16-bit range apart.
    enemy.position = {kStagedBattlePlayerStart[0] + 4.0f, 0.0f, kStagedBattlePlayerStart[2], 1.0f};
    enemy.heading = 0xC000;
    spec.records = {player, enemy};
    const std::string path = root + "/data/enemy_dispose/" + kFightDisposition + ".bin";
    if (!write_file_bytes(path, write_enemy_dispose(spec))) {
        if (error != nullptr) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace zelk_test
