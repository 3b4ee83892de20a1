// The installer-table rows of the orbiting, charge-frame, special and staged kinds.
#include "src/enemy/enemy_kind_think.h"

namespace ekinds {

// Fills the caller's table with one installer per listed kind and leaves the other entries as they
// were. The table must have room for kEnemyInstallerKinds entries, since that is the limit the
// loop checks against.
void RegisterEkindsInstallers(EnemyInstallFn* table) {
    struct Row {
        int32_t kind;
        EnemyInstallFn install;
    };
    // A kind number is the index into the table, so it should appear once: with a repeated kind,
    // the later row would win. Kinds 23 to 26 share the installer of kind 16, so a change to
    // InstallKind16 reaches five kinds.
    const Row rows[] = {
        {14, &InstallKind14},
        {15, &InstallKind15},
        {16, &InstallKind16},
        {21, &InstallKind21},
        {23, &InstallKind16},
        {24, &InstallKind16},
        {25, &InstallKind16},
        {26, &InstallKind16},
        {27, &InstallKind27},
        {29, &InstallKind29},
        {30, &InstallKind30},
        {32, &InstallKind32},
        {33, &InstallKind33},
        {36, &InstallKind36},
        {37, &InstallKind37},
        {38, &InstallKind38},
        {40, &InstallKind40},
        {43, &InstallKind43},
        {45, &InstallKind45},
        {46, &InstallKind46},
        {47, &InstallKind47},
        {54, &InstallKind54},
        {56, &InstallKind56},
        {57, &InstallKind57},
        {58, &InstallKind58},
        {59, &InstallKind59},
        {60, &InstallKind60},
        {64, &InstallKind64},
        {74, &InstallKind74},
        {76, &InstallKind76},
        {77, &InstallKind77},
        {78, &InstallKind78},
        {80, &InstallKind80},
        {86, &InstallKind86},
        {87, &InstallKind87},
        {88, &InstallKind88},
        {95, &InstallKind95},
        {100, &InstallKind100},
        {120, &InstallKind120},
        {130, &InstallKind130},
        {131, &InstallKind131},
        {134, &InstallKind134},
        {136, &InstallKind136},
        {137, &InstallKind137},
        {138, &InstallKind138},
        {177, &InstallKind177},
    };
    // A row outside the table's range is skipped silently, so its kind would keep whatever entry
    // it had.
    for (const Row& r : rows)
        if (r.kind >= 0 && r.kind < kEnemyInstallerKinds) table[r.kind] = r.install;
}

}  // namespace ekinds
