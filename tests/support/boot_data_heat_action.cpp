/*
 * Builds the two halves of one heat action, a table row and an event archive, and adds both to a
 * file list. The halves are tied together only by values that must agree: the archive number in
 * the row and in the file name, and the effect names "blow" and "cost", which the timeline
 * elements use to refer to the row's effects. Renaming or renumbering on one side alone breaks the
 * link.
 */
#include "tests/support/boot_data_heat_action.h"

#include <cstdio>

#include "tests/support/hact_tev_writer.h"
#include "tests/support/par_writer.h"

namespace zelk_test {
namespace {
namespace heat_action_tree {

constexpr int32_t kNodeCamera = 1, kNodeActor = 3, kSubHuman = 0;
constexpr int32_t kElemCameraMotion = 1, kElemEffect = 9, kEffectNamed = 1019;
constexpr int32_t kConditionHeatAtLeast = 3, kConditionDistance = 7;
constexpr int32_t kSelectorSelf = 0, kSelectorAnyFighter = 2;


}  // namespace heat_action_tree
}  // namespace

std::string heat_action_table(HActCsvLayout* layout) {
    using namespace heat_action_tree;
    HActCsvEntry entry;
    entry.name = kHeatActionName;
    entry.archiveNo = kHeatActionArchive;
    entry.kind = 0;  // started by the fighter's own button
    entry.priority = 1;
    // The protagonist with a full gauge...
    HActCsvActor player;
    player.actorName = "player";
    player.AnyKind();
    player.selector = kSelectorSelf;
    HActCsvActorCond full;
    full.type = kConditionHeatAtLeast;
    // Parameters are 32-bit words, so float values go through hact_f32 while indices and amounts
    // are stored as plain integers.
    full.params[0] = hact_f32(1.0f);
    player.conds = {full};
    // ...and a fighter within reach of him (actor 0).
    HActCsvActor enemy;
    enemy.actorName = "enemy";
    enemy.AnyKind();
    enemy.selector = kSelectorAnyFighter;
    HActCsvActorCond near;
    near.type = kConditionDistance;
    // The distance is measured from the actor at index 0, so the player has to stay first in
    // entry.actors. The next two words are the range, 0 to 6 metres.
    near.params[0] = 0;
    near.params[1] = hact_f32(0.0f);
    near.params[2] = hact_f32(kHeatActionReach);
    enemy.conds = {near};
    entry.actors = {player, enemy};
    // The blow: damage of its base amount, the protagonist's human set (0) the attacker.
    HActCsvEffect blow;
    blow.name = "blow";
    blow.type = 0;
    blow.params[0] = uint32_t(kHeatActionDamage);
    blow.params[1] = 0;
    HActCsvEffect cost;
    cost.name = "cost";
    cost.type = 2;  // heat added to the node's actor
    // The cost is a negative addition: -2400 converts to 4294964896, which has the same 32 bits as
    // the signed value.
    cost.params[0] = uint32_t(-kHeatActionHeatCost);
    entry.effects = {blow, cost};
    HActCsvSpec spec;
    spec.entries = {entry};
    return write_hact_table(spec, layout);
}

std::string heat_action_archive() {
    using namespace heat_action_tree;
    TevSpec tev;
    TevNodeSpec camera;
    camera.id = 1;
    camera.name = "camera";
    camera.kind = kNodeCamera;
    TevElementSpec shot;
    shot.type = kElemCameraMotion;
    shot.start = 0.0f;
    // The shot runs from frame 0 to 40, the full length of the action, so the camera covers both
    // effects.
    shot.end = kHeatActionFrames;
    camera.elements = {shot};
    TevNodeSpec player;
    player.id = 2;
    player.name = "player";
    player.kind = kNodeActor;
    player.subKind = kSubHuman;
    TevElementSpec spend;
    spend.type = kElemEffect;
    spend.subKind = kEffectNamed;
    spend.effectName = "cost";
    // The heat is spent in frames 1 to 2, well before the blow at frame 20. The element sits on
    // the player's node because this effect changes the heat of the node's own actor.
    spend.start = 1.0f;
    spend.end = 2.0f;
    player.elements = {spend};
    TevNodeSpec enemy;
    enemy.id = 3;
    enemy.name = "enemy";
    enemy.kind = kNodeActor;
    enemy.subKind = kSubHuman;
    TevElementSpec blow;
    blow.type = kElemEffect;
    blow.subKind = kEffectNamed;
    blow.effectName = "blow";
    // The blow lasts one frame, 20 to 21, and must fall inside the 40 frames of the shot. It hangs
    // on the enemy's node, while the row's effect names the attacker.
    blow.start = kHeatActionBlowFrame;
    blow.end = kHeatActionBlowFrame + 1.0f;
    enemy.elements = {blow};
    tev.nodes = {camera, player, enemy};
    return write_par({{"hact_tev.bin", write_tev(tev)}});
}

void add_heat_action_files(std::vector<std::pair<std::string, std::string>>& files) {
    const std::string table = "data/hact/hact_csv.bin";
    bool replaced = false;
    // Replacing the bytes in place keeps the list from holding two different tables for one path;
    // the table is appended only when no entry matched.
    for (auto& [path, bytes] : files)
        if (path == table) {
            bytes = heat_action_table();
            replaced = true;
        }
    if (!replaced) files.emplace_back(table, heat_action_table());
    char archive[64];
    // Archive 1700 gives "data/hact/hact_all/1700.par", 27 characters, which fits the buffer;
    // shorter numbers are padded to four digits.
    std::snprintf(archive, sizeof archive, "data/hact/hact_all/%04d.par", int(kHeatActionArchive));
    files.emplace_back(archive, heat_action_archive());
}

}  // namespace zelk_test
