// Kinds 132 and 139: a shared template with a few additions.
#include "src/enemy/enemy_installers.h"

void RegisterKind132And139Installers(EnemyInstallFn* /*table*/) {}
