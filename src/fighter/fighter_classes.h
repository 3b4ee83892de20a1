// The concrete fighter classes, chosen by the creation record's role: Player (and Hodan, the first
// protagonist), Enemy (and Npc, allies), Chaser and Mannequin.
#pragma once

#include "src/fighter/chaser.h"
#include "src/fighter/enemy.h"
#include "src/fighter/npc.h"
#include "src/fighter/player.h"
