// VSWAP and the extra sound file AUDIOMUS: the directory and sound
// information, then every wall, sprite and sound. Flags: bit 0 with AUDIOMUS.
#include "data/modDataPath.h"
#include "data/modVSwap.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace velmora;

// Builds a page file from the first input part, with or without an extra sound file beside it,
// then opens it and decodes its pages by kind, walls and sprites first and sounds last.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::FuzzInput input = fuzz::SplitInput(data, size, 2);
    DataPathState paths;
    paths.GameDataFolder = fuzz::ScratchFolder();
    paths.DataFileExtension = "FZ";
    paths.PageFilePath = fuzz::WriteScratchFile("VSWAP.FZ", input.parts[0]);
    // The file is removed when the flag is clear, because one written for an earlier input would
    // otherwise still lie in the scratch folder.
    if ((input.flags & 1) != 0)
        fuzz::WriteScratchFile("AUDIOMUS.FZ", input.parts[1]);
    else
        fuzz::RemoveScratchFile("AUDIOMUS.FZ");
    SetDataPath(paths);
    fuzz::RunReader([] {
        if (!InitializeVSWAP())
            return;
        const PageFileState& pages = PageFile();
        IndexedPicture picture;
        // Pages below FirstSpritePage load as walls and the rest up to FirstSoundPage as sprites;
        // PageCount bounds the loop as well.
        for (int c = 0; c < pages.FirstSoundPage && c < pages.PageCount; ++c)
            fuzz::RunReader([&] {
                if (c < pages.FirstSpritePage)
                    LoadWall(c, picture);
                else
                    LoadSprite(c, picture);
            });
        std::vector<std::uint8_t> samples;
        for (int s = 0; s < static_cast<int>(pages.SoundInfoTable.size()); ++s)
            fuzz::RunReader([&] { LoadSound(s, samples); });
    });
    ReleasePageFile();
    return 0;
}
