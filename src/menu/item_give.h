// Giving the player an item with its message lives with the item services.
#pragma once

#include "src/item_inventory.h"
