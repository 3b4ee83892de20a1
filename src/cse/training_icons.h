// The dojo's training-menu icons: one object of the icon layout ("pjs_t_ikusei_icon") per menu, in a slot
// size and a list size, whose animations give its looks. Stand-in: the icon project's object order and
// animation numbers are this program's own until the project is authored.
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

// The project object of an icon, or -1 for a code outside 0-8 or an unknown kind or variant.
int32_t TrainingMenuIconObject(int32_t kind, int32_t code, int32_t variant);
// A new hidden instance of the icon (the caller owns it); null without a built icon layout or for a code
// that has no icon (empty slots, continuations).
CSEObj* MakeTrainingMenuIcon(const CCSEObjAll* icons, int32_t kind, int32_t code, int32_t variant);
// The look of a facility level: levels outside 0-2 show the nearest one.
int32_t TrainingIconLevelLook(int32_t level);
// Shows the icon with a look. Nothing for a null icon.
void SetTrainingMenuIconLook(CSEObj* icon, int32_t look);
// The animation a look plays.
int32_t TrainingMenuIconAnim(int32_t look);
