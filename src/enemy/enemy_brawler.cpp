// The brawler template think routines and their installers.
#include "src/enemy/enemy_installers.h"

void RegisterBrawlerInstallers(EnemyInstallFn* /*table*/) {}
