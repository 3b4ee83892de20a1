// Which club hostess the story has put forward: the club records answer (the first hostess whose active story
// flag is set; 11 when none).
#pragma once

#include "src/minigame/01Cabaret/cabaret_records.h"
