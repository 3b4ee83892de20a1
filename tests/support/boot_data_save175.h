// The generated data tree's part for saving and loading: the layout of the save and load slot screen,
// which the save point's window and the title's Load open, and the files of the pause menu's options page,
// whose top menu returns to the title.
#pragma once

#include <string>
#include <vector>

#include "tests/support/par_writer.h"

namespace zelk_test {

// Adds to the members of the resident layout pack the slot screen's layout ("pjs_dlc_extra": sixteen
// objects, each with the text nodes 1-44 the screen addresses and animations 0-7) and the options page's
// ("pjs_option").
void save175_layout_members(std::vector<ParMember>& members);

// The resident picture pack ("data/2d/picture"): the options page's calibration picture.
std::string save175_picture_pack();

}  // namespace zelk_test
