// The dojo's training-menu icons: one object of the icon layout ("pjs_t_ikusei_icon") per menu, in a slot
// size and a list size. An icon is shown with its level marks hidden; a facility level shows one mark, and
// the done and closing looks are animations. The object order, node numbers and animation numbers are this
// program's own.
#pragma once

#include <cstdint>

class CCSEObjAll;
class CSEObj;

enum TrainingIconKind : int32_t {
    kTrainingIconRegular = 0,  // regular menus 0-8
    kTrainingIconSpecial = 1,  // special menus 0-8
};
enum TrainingIconVariant : int32_t {
    kTrainingIconSlot = 0,  // the schedule's slot size
    kTrainingIconList = 1,  // the menu list's size
};
// Looks of an icon: the facility level 0-2, the finished slot and the closing animation.
enum TrainingIconLook : int32_t {
    kTrainingIconLevel0 = 0,
    kTrainingIconLevel1 = 1,
    kTrainingIconLevel2 = 2,
    kTrainingIconDone = 3,
    kTrainingIconClose = 4,
};

// No node in a table entry.
constexpr int32_t kTrainingIconNoNode = -1;
// The nodes of one menu's icon that its looks switch: up to three hidden when the icon is made, and the node
// each facility level 0-2 shows.
struct TrainingIconParts {
    int32_t hidden[3];
    int32_t level[3];
};

// The project object of an icon, or -1 for a code outside 0-8 or an unknown kind or variant.
int32_t TrainingMenuIconObject(int32_t kind, int32_t code, int32_t variant);
// The switched nodes of an icon; null where TrainingMenuIconObject has no object.
const TrainingIconParts* TrainingMenuIconParts(int32_t kind, int32_t code, int32_t variant);
// A new shown instance of the icon with its parts hidden (the caller owns it); null without a built icon
// layout or for a code that has no icon (empty slots, continuations).
CSEObj* MakeTrainingMenuIcon(const CCSEObjAll* icons, int32_t kind, int32_t code, int32_t variant);
// The look of a facility level: levels outside 0-2 show the nearest one.
int32_t TrainingIconLevelLook(int32_t level);
// Shows the icon with a look: a level look shows that level's node and hides the other levels' nodes, the
// done and closing looks play their animations. Nothing for a null icon.
void SetTrainingMenuIconLook(CSEObj* icon, int32_t look);
// The animation a look plays; the level looks play none and answer the rest pose, 0.
int32_t TrainingMenuIconAnim(int32_t look);
