// The per-kind routine families: each stores the installers of its kinds into the installer table.
#include "src/enemy/enemy_arena_kinds.h"
#include "src/enemy/enemy_duels.h"
#include "src/enemy/enemy_gang_bosses.h"
#include "src/enemy/enemy_hidden_boss.h"
#include "src/enemy/enemy_installers.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_mirror_hunter.h"
#include "src/enemy/enemy_rivals.h"
#include "src/enemy/enemy_story_bosses.h"
#include "src/enemy/enemy_street_fighters.h"

// Each family writes straight into the shared table, so if two of them store the same row, the
// later call wins. The order matters for that reason, and the brawler and 132/139 families,
// registered after this function returns, can in turn replace rows set here.
void RegisterKindRoutineInstallers(EnemyInstallFn* table) {
    enemy_street::RegisterStreetFighterInstallers(table);
    enemy_gang::RegisterGangBossInstallers(table);
    enemy_gang::RegisterTrainingMasterInstallers(table);
    enemy_arena::RegisterArenaInstallers(table);
    enemy_duel::RegisterDuelInstallers(table);
    enemy_story::RegisterStoryBossInstallers(table);
    enemy_mirror::RegisterMirrorHunterInstallers(table);
    enemy_hidden::RegisterHiddenBossInstallers(table);
    enemy_rival::RegisterRivalInstallers(table);
    ekinds::RegisterEkindsInstallers(table);
}
