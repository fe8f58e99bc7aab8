// velmora-data skeleton: a starting ZPK script for an open data set. It names
// the game type guessed from the data, an episode per ten maps, the status
// bar and the tile chunk, walls and doors within the data's wall textures,
// and lists every picture as a commented role candidate, so that it passes
// the checker as written and loads the first map.
#pragma once

#include <string>

namespace velmora {

struct GameTypeGuess {
    int gameType = 0;   // the gt_ value
    std::string reason; // what in the data decided it, for the script's comment
};

// From the open data set (see DataSetSession): EGA sets are Catacomb types,
// with a side-bar shaped picture gt_catacomb3d, without gt_catacombtrilogy;
// VGA sets are gt_blakestone when a map's object plane sets its floor and
// ceiling (the codes 0xFB00 and 0xFE00) or no picture is shaped like a
// 40-row status bar, else gt_normal.
GameTypeGuess GuessGameType();

// The script's text, lines ended with CR LF as the reader wants them.
std::string SkeletonScript();

} // namespace velmora
