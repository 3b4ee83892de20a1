// The registration seam of the stage-part classes: each function installs the makers (SetStagePartMaker) and
// special loaders (SetStagePartLoader) of one group of part types. EnsureStagePartsRegistered calls all four
// once, before the first part is made or placed.
#pragma once

void RegisterPopulationStageParts();   // street cars and fish
void RegisterModelArrayStageParts();   // the model-array gimmicks
void RegisterOwnGeometryStageParts();  // gimmicks that draw through geometries of their own
void RegisterStreetStageParts();       // signals, taxis and the other street furniture
