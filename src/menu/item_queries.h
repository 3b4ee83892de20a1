// The inventory questions of the item menus live with the item services.
#pragma once

#include "src/item_inventory.h"
