// The installer-table rows of the orbiting, charge-frame, special and staged kinds.
#include "src/enemy/enemy_kind_think.h"

namespace ekinds {

void RegisterEkindsInstallers(EnemyInstallFn* table) {
    struct Row {
        int32_t kind;
        EnemyInstallFn install;
    };
    const Row rows[] = {
        {14, &InstallKind14},  {16, &InstallKind16},  {23, &InstallKind16},  {24, &InstallKind16},
        {25, &InstallKind16},  {26, &InstallKind16},  {29, &InstallKind29},  {37, &InstallKind37},  {38, &InstallKind38},  {40, &InstallKind40},  {43, &InstallKind43},  {45, &InstallKind45},  {74, &InstallKind74},  {76, &InstallKind76},
        {77, &InstallKind77},  {80, &InstallKind80},  {177, &InstallKind177},
    };
    for (const Row& r : rows)
        if (r.kind >= 0 && r.kind < kEnemyInstallerKinds) table[r.kind] = r.install;
}

}  // namespace ekinds
