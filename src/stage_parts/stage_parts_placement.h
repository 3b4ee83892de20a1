// Placement of the stage parts of a stage-data block: every record of the block's "PRGLAY" layouts is
// matched by its 32-byte type key against the 45 part types; types 0-38 become parts made by the factory and
// set up from their record, type 39 is ignored, types 40-44 go to the special loaders of cars and fish.
#pragma once

#include <cstdint>

class CFileStagePgl;
struct StagePartRecord;
namespace stage {
class CStageArea;
}

// The part types by index (the index is the type).
enum StagePartType : int32_t {
    kStagePartTestBall = 0,
    kStagePartTestWindDir = 1,
    kStagePartTestMesh = 2,
    kStagePartCoinLocker = 3,
    kStagePartSignalC = 4,
    kStagePartSignalH = 5,
    kStagePartElectricFan = 6,
    kStagePartRotationObj = 7,
    kStagePartElevator = 8,
    kStagePartLantern = 9,
    kStagePartLanternBB = 10,
    kStagePartLanternTC = 11,
    kStagePartSeaBottom = 12,
    kStagePartDiscoball = 13,
    kStagePartTaxi = 14,
    kStagePartHotelDoor = 15,
    kStagePartAutoDoor = 16,
    kStagePartRope = 17,
    kStagePartLastElevator = 18,
    kStagePartSeaTop = 19,
    kStagePartHeatFloor = 20,
    kStagePartMonorail = 21,
    kStagePartKlimbo = 22,
    kStagePartMonitor = 23,
    kStagePartFadeShutter = 24,
    kStagePartDummyArea = 25,
    kStagePartJellyFish = 26,
    kStagePartWindowRain = 27,
    kStagePartGlass = 28,
    kStagePartMouse = 29,
    kStagePartMovie = 30,
    kStagePartRipple = 31,
    kStagePartDartsM = 32,
    kStagePartDartsP = 33,
    kStagePartSuisou = 34,
    kStagePartMetro = 35,
    kStagePartMetroMesh = 36,
    kStagePartWaterPool = 37,
    kStagePartSearchlight = 38,
    kStagePartExecOnly = 39,
    kStagePartCar = 40,
    kStagePartExCar = 41,
    kStagePartCarLight = 42,
    kStagePartCarDriver = 43,
    kStagePartFish = 44,
};

// The type names, and their 32-byte name keys (built during static initialisation, never changed).
extern const char* const StagePartTypeNames[45];
extern uint8_t StagePartTypeKeys[45][32];
// The type of a 32-byte type key (plain equality of all 32 bytes), or -1.
int32_t FindStagePartType(const uint8_t key[32]);

// The area whose block is being placed; kept after placement until the next one.
extern stage::CStageArea* StagePartPlacementArea;

// A special loader of types 40-44: gets the record and its layout and decides itself whether it makes a
// part (through CreateStagePart) or adds to one made earlier.
using StagePartLoader = void (*)(StagePartRecord* record, CFileStagePgl* layout);
// Installs the loader of a type 40-44 (others are refused). Returns the previous one.
StagePartLoader SetStagePartLoader(int32_t type, StagePartLoader load);

// Places the parts of `count` layouts of one block of `area` (layouts without data are skipped). A placement
// into an empty registry leaves every part inactive and hidden until its next update; one into a registry
// that already holds parts activates and shows its factory-made parts at once.
void PlaceStageParts(CFileStagePgl* const* layouts, uint32_t count, stage::CStageArea* area);
