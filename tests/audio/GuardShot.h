// Finding a guard's digitised shot in what the sound device played: the
// start of each shot sound the loaded game gives its guards, correlated
// against the whole output.
#pragma once

#include "app/frmGame.h"
#include "data/modVSwap.h"
#include "script/GameDefinition.h"
#include "tests/audio/DiskAudio.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace velmora::test {

// The shot sounds of the loaded game's guards (its "Guard" class), as the
// first 50 ms of sound of each (a shot starts with silence) at the mix rate.
// An error text when the game has no guard or a shot is not digitised.
struct GuardShots {
    std::vector<int> sounds;
    std::vector<std::vector<double>> starts;
    std::string error;
};

inline GuardShots LoadGuardShots() {
    GuardShots shots;
    const GameDefinition& game = CurrentGame();
    const auto guard = std::find_if(game.Classes.begin(), game.Classes.end(),
                                    [](const ActorClass& c) { return c.Name == "Guard"; });
    if (guard == game.Classes.end()) {
        shots.error = "the game has no Guard";
        return shots;
    }
    shots.sounds = guard->Sounds[as_shoot];
    if (shots.sounds.empty())
        shots.error = "the guard has no shot";
    for (const int sound : shots.sounds) {
        const auto entry = std::find(game.DigiMap.begin(), game.DigiMap.end(), sound);
        std::vector<std::uint8_t> samples;
        if (entry == game.DigiMap.end() ||
            !LoadSound(static_cast<int>(entry - game.DigiMap.begin()), samples)) {
            shots.error = "the guard's shot is not digitised";
            return shots;
        }
        const auto loud = std::find_if(samples.begin(), samples.end(),
                                       [](std::uint8_t v) { return std::abs(v - 128) > 8; });
        std::vector<double> start = Upsampled(std::vector<std::uint8_t>(loud, samples.end()), 1.0);
        start.resize(std::min<std::size_t>(start.size(), 2205));
        shots.starts.push_back(std::move(start));
    }
    return shots;
}

// The best likeness of any of the shots anywhere in the output, at any
// volume; above 0.8 the shot was heard (music under it lowers the figure).
inline double ShotLikeness(const DiskAudio::Output& out, const GuardShots& shots) {
    std::vector<double> mono(out.left.size());
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = (static_cast<double>(out.left[i]) + out.right[i]) / 2.0;
    double best = 0.0;
    for (const std::vector<double>& start : shots.starts)
        best = std::max(best, FindSound(mono, start, 2).correlation);
    return best;
}

inline constexpr double kShotHeard = 0.8;

} // namespace velmora::test
