/*
 * Builds the mission object that belongs to the type number in a mission description.
 * CreateMission is the entry point: it rejects a null description, pushes the mission heap
 * category for the length of the call and passes the description to BuildMissionKind. That
 * function is one switch from type number to class, and several numbers can lead to the same
 * class. Each constructor receives the whole description, so a shared class can still tell its
 * types apart. The result is a plain pointer that nothing here keeps, and it can be null.
 */
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "src/mission/mission_desc.h"
#include "src/mission/mission_kinds.h"
#include "src/util/math_helper.h"

namespace {

// Reads desc->type without a null test, so the caller must have checked the description. Each
// object is made with the non-throwing new: when memory runs out the constructor is skipped and
// the case returns null instead of raising an exception. A new mission type needs a case here, or
// it ends in the default branch.
CMission* BuildMissionKind(const SMissionDesc* desc) {
    switch (desc->type) {
        case 101: return new (std::nothrow) CMissionMacroSystemLoad(desc);
        // Ten types share this class: 102, 114, 116, 125, 145 to 148, 150 and 151. It reads the
        // type from its description to vary its behaviour. For example, 148 starts with a white
        // fade, 114 also waits for the boot loaders, and 116 and 125 end by selecting a scenario.
        case 102: return new (std::nothrow) CMissionMacroOneSheet(desc);
        // Type 1000, at the end of the switch, builds the same class.
        case 103: return new (std::nothrow) CMissionMacroEvent(desc);
        // The front-end missions use this number, 104, when they send the player back to the
        // title, so the two must stay equal.
        case 104: return new (std::nothrow) CMissionMacroTitle(desc);
        case 105: return new (std::nothrow) CMissionMacroMemcardSave(desc);
        case 106: return new (std::nothrow) CMissionMacroChapter(desc);
        case 107: return new (std::nothrow) CMissionMacroResult(desc);
        case 108: return new (std::nothrow) CMissionMacroStaffRoll(desc);
        case 110: return new (std::nothrow) CMissionMacroSystemSave(desc);
        case 112: return new (std::nothrow) CMissionMacroUltimateBox(desc);
        case 114: return new (std::nothrow) CMissionMacroOneSheet(desc);
        case 116: return new (std::nothrow) CMissionMacroOneSheet(desc);
        case 123: return new (std::nothrow) CMissionMacroMovieReview(desc);
        case 124: return new (std::nothrow) CMissionSoftwareReset(desc);
        case 125: return new (std::nothrow) CMissionMacroOneSheet(desc);
        case 127: return new (std::nothrow) CMissionMacroContinueEvent(desc);
        case 128: return new (std::nothrow) CMissionMacroTrophyInstall(desc);
        case 129: return new (std::nothrow) CMissionMacroAutoInstall(desc);
        // This case stands out of numeric order, which has no effect on a switch. When adding a
        // type, search the whole list for its number, as a duplicate case does not compile.
        case 156: return new (std::nothrow) CMissionMacroLoadGame(desc);
        case 131: return new (std::nothrow) CMissionMacroPatch(desc);
        case 133: return new (std::nothrow) CMissionMacroMemcardPachiLoad(desc);
        case 140: return new (std::nothrow) CMissionMacroNpSignIn(desc);
        case 141: return new (std::nothrow) CMissionMacroInstall(desc);
        case 142: return new (std::nothrow) CMissionMacroHddCheck(desc);
        case 144: return new (std::nothrow) CMissionMacroKan(desc);
        case 145: return new (std::nothrow) CMissionMacroOneSheet(desc);
        case 146: return new (std::nothrow) CMissionMacroOneSheet(desc);
        case 147: return new (std::nothrow) CMissionMacroOneSheet(desc);
        case 148: return new (std::nothrow) CMissionMacroOneSheet(desc);
        case 150: return new (std::nothrow) CMissionMacroOneSheet(desc);
        case 151: return new (std::nothrow) CMissionMacroOneSheet(desc);
        // Types 201 to 203 are one class and differ only in the description they pass.
        case 201: return new (std::nothrow) CMissionMacroMini01Cabaret(desc);
        case 202: return new (std::nothrow) CMissionMacroMini01Cabaret(desc);
        case 203: return new (std::nothrow) CMissionMacroMini01Cabaret(desc);
        case 204: return new (std::nothrow) CMissionMacroMini02CabaIkusei(desc);
        case 205: return new (std::nothrow) CMissionMacroMini03Massage(desc);
        case 207: return new (std::nothrow) CMissionMacroMini05Billiard(desc);
        case 208: return new (std::nothrow) CMissionMacroMini06Karaoke(desc);
        case 209: return new (std::nothrow) CMissionMacroMini07Bowling(desc);
        case 210: return new (std::nothrow) CMissionMacroMini08Tintiro(desc);
        case 211: return new (std::nothrow) CMissionMacroMini09Chohan(desc);
        case 212: return new (std::nothrow) CMissionMacroMini10Hanafuda(desc);
        case 213: return new (std::nothrow) CMissionMacroMini11Roulette(desc);
        case 214: return new (std::nothrow) CMissionMacroMini12Poker(desc);
        case 215: return new (std::nothrow) CMissionMacroMini13BlackJack(desc);
        case 216: return new (std::nothrow) CMissionMacroMini14Klimbo(desc);
        case 217: return new (std::nothrow) CMissionMacroMini15Quelbo(desc);
        case 218: return new (std::nothrow) CMissionMacroMini16Shogi(desc);
        // Types 232 and 233 further down build this class too.
        case 219: return new (std::nothrow) CMissionMacroMini17Mahjong(desc);
        case 220: return new (std::nothrow) CMissionMacroMini18BattingCenter(desc);
        case 221: return new (std::nothrow) CMissionMacroMini19Golf(desc);
        case 227: return new (std::nothrow) CMissionMacroMini25Oichokabu(desc);
        // The number in a class name does not follow the type number: 228 builds the class
        // numbered 27, while 229 builds the one numbered 26. Take the pairing from this table and
        // do not calculate it.
        case 228: return new (std::nothrow) CMissionMacroMini27Fishing(desc);
        case 229: return new (std::nothrow) CMissionMacroMini26Shooting(desc);
        // Types 230 and 231 share this class.
        case 230: return new (std::nothrow) CMissionMacroMini04Darts(desc);
        case 231: return new (std::nothrow) CMissionMacroMini04Darts(desc);
        case 232: return new (std::nothrow) CMissionMacroMini17Mahjong(desc);
        case 233: return new (std::nothrow) CMissionMacroMini17Mahjong(desc);
        case 234: return new (std::nothrow) CMissionMacroMini28Pachi(desc);
        case 235: return new (std::nothrow) CMissionMacroMini29TableTennis(desc);
        case 236: return new (std::nothrow) CMissionMacroMini30Bakara(desc);
        case 237: return new (std::nothrow) CMissionMacroMini31Shooting2(desc);
        case 238: return new (std::nothrow) CMissionMacroMini32BoatChase(desc);
        case 299: return new (std::nothrow) CMissionMacroMini32BoatChaseUltimate(desc);
        case 300: return new (std::nothrow) CMissionMacroAdventure(desc);
        case 301: return new (std::nothrow) CMissionMacroAdventureEscape(desc);
        case 302: return new (std::nothrow) CMissionMacroAdventurePursuit(desc);
        case 303: return new (std::nothrow) CMissionMacroAdventureShowPub(desc);
        case 304: return new (std::nothrow) CMissionMacroAdventureSurvive(desc);
        case 305: return new (std::nothrow) CMissionMacroSurvivalBattleAdventure(desc);
        case 306: return new (std::nothrow) CMissionMacroAdventureUltimate(desc);
        case 307: return new (std::nothrow) CMissionMacroVoiceTalk(desc);
        case 401: return new (std::nothrow) CMissionMacroBattle(desc);
        case 403: return new (std::nothrow) CMissionMacroColosseum(desc);
        case 404: return new (std::nothrow) CMissionMacroTutorial(desc);
        case 408: return new (std::nothrow) CMissionMacroMasterBattle(desc);
        case 409: return new (std::nothrow) CMissionMacroUltimateBattle(desc);
        case 412: return new (std::nothrow) CMissionMacroIF7Battle(desc);
        case 413: return new (std::nothrow) CMissionMacroSurvivalBattle(desc);
        case 414: return new (std::nothrow) CMissionMacroColosseumExtra(desc);
        case 1000: return new (std::nothrow) CMissionMacroEvent(desc);
        // The numbering has gaps, and a number without a case gives null. Types 109, 206 and 402
        // all end here, for example.
        default: return nullptr;
    }
}

}  // namespace

// Null can mean a null description, a type without a case or a failed allocation, and the caller
// cannot tell which from the result. It must test the pointer before using it.
CMission* CreateMission(const SMissionDesc* desc) {
    if (desc == nullptr) return nullptr;
    // A refused push (the category stack is full) must not pop the caller's category.
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_MISSION, 0));
    // The object is allocated and constructed before the scope object above is destroyed, so the
    // constructor still runs under the mission category.
    return BuildMissionKind(desc);
}
