// Small levels with actors for the actor tests: a little script parsed on
// a made-up VGA set's counts gives the classes, a level drawn as text
// (tests/world/WorldFixture.h) the map, and the services record what the
// actors ask of the rest of the program.
#pragma once

#include "actors/ActorServices.h"
#include "actors/modActorStates.h"
#include "actors/modActors.h"
#include "core/modGlobal.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/world/WorldFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velmora::test {

class ActorTestServices : public ActorWorldServices {
  public:
    void PlaySoundNumber(int sound) override { sounds.push_back(sound); }
    void PlaySoundNumberAt(int sound, float, float) override { sounds.push_back(sound); }
    bool SoundNumberPlaying(int sound) override {
        if (playingPasses > 0) {
            --playingPasses;
            return true;
        }
        return false;
    }
    void LaunchProjectile(World&, int actor, int angleOffset) override {
        launches.push_back(angleOffset);
    }
    void DeathCamBanner() override { ++banners; }
    std::vector<int> sounds;
    std::vector<int> launches;
    int playingPasses = 0; // answers "still playing" this many times
    int banners = 0;
};

// Sprite numbers in the script count from the first sprite page (64).
constexpr int kFirstSprite = 64;

// The least game information followed by the test's blocks.
inline std::string FixtureScript(const std::vector<std::string>& blocks) {
    std::string text = MinimalGameInfo();
    for (const std::string& block : blocks)
        text += block;
    return text;
}

struct ActorLevel {
    GameDefinition game;
    World world;
    ActorTestServices services;

    ActorLevel(const std::string& script, const std::vector<std::string>& rows) {
        ParseOutcome outcome;
        Parse(outcome, script);
        if (!outcome.ok)
            throw std::runtime_error("fixture script, line " +
                                     std::to_string(outcome.ErrorLine() + 1) + ": " +
                                     outcome.Error());
        game = outcome.game;
        world.definition = &game;
        world.gameType = gt_normal;
        world.services = &services;
        world.player.Difficulty = 1; // baby quarters the player's damage
        world.player.Health = 100;
        BuildLevel(world, rows);
        services.InitActors(world);
        ResetRandom();
    }
    Actor& A(int slot) { return world.actors.Actors[slot]; }
    int Class(const std::string& name) const { return FindClass(game, name); }
    void Player(float x, float y, int angle = 0) { PlacePlayer(world, x, y, angle); }
    // Runs passes of ms each until done() holds (after a pass) or maxPasses.
    template <typename Done> bool RunUntil(Done done, int ms, int maxPasses) {
        for (int i = 0; i < maxPasses; ++i) {
            DoActors(world, ms);
            if (done())
                return true;
        }
        return false;
    }
};

} // namespace velmora::test
