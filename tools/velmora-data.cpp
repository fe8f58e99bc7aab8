// velmora-data: what a game data set holds, its pictures and sounds as PNG
// and WAV files, and unpacked game executables.
#include "tools/DataTool.h"

#include <iostream>

int main(int argc, char** argv) {
    return velmora::RunDataTool(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                std::cerr);
}
