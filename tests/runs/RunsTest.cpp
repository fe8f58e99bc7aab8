// The regression runs: every NAME.txt here is played headless at 640x400 and
// the state it ends in must hold everything NAME.json says (README.md).
#include "app/InputScript.h"
#include "app/frmGameSelect.h"
#include "tests/audio/DiskAudio.h"
#include "tests/audio/GuardShot.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/PlayFolder.h"
#include "tools/demo/MakeDemo.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Where expected differs from actual, or "": objects need their keys,
// arrays need each of their elements somewhere in the actual array, other
// values must be equal.
std::string Mismatch(const json& expected, const json& actual, const std::string& path) {
    if (expected.is_object()) {
        if (!actual.is_object())
            return path + ": expected an object, got " + actual.dump();
        for (const auto& [key, value] : expected.items()) {
            if (!actual.contains(key))
                return path + "." + key + ": missing";
            const std::string inner = Mismatch(value, actual[key], path + "." + key);
            if (!inner.empty())
                return inner;
        }
        return {};
    }
    if (expected.is_array()) {
        if (!actual.is_array())
            return path + ": expected an array, got " + actual.dump();
        for (const json& wanted : expected) {
            const bool found = std::any_of(actual.begin(), actual.end(), [&](const json& item) {
                return Mismatch(wanted, item, path).empty();
            });
            if (!found)
                return path + ": no element matches " + wanted.dump();
        }
        return {};
    }
    return expected == actual ? std::string()
                              : path + ": expected " + expected.dump() + ", got " + actual.dump();
}

TEST(RunComparison, FindsEveryKindOfDifference) {
    const json actual = json::parse(R"({"map":1,"player":{"x":2.5,"tile_x":2},
        "doors":[{"x":1,"state":"closed"},{"x":4,"state":"open"}],"keys":[0,2]})");
    struct Case {
        const char* expected;
        const char* mismatch;
    };
    const Case cases[] = {
        {R"({"map":1,"player":{"tile_x":2},"doors":[{"x":4,"state":"open"}],"keys":[2]})", ""},
        {R"({"map":2})", "$.map: expected 2, got 1"},
        {R"({"player":{"x":2.25}})", "$.player.x: expected 2.25, got 2.5"},
        {R"({"player":{"angle":0}})", "$.player.angle: missing"},
        {R"({"doors":[{"x":1,"state":"open"}]})",
         "$.doors: no element matches {\"state\":\"open\",\"x\":1}"},
        {R"({"keys":[1]})", "$.keys: no element matches 1"},
        {R"({"map":{"n":1}})", "$.map: expected an object, got 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mismatch(json::parse(c.expected), actual, "$"), c.mismatch) << c.expected;
}

// What the sound device played in a run, as facts for the expected state:
// "music" when some 20 ms of the output are centred and not silent (music is
// never placed; a placed sound makes the channels differ), "shot" when a
// guard's digitised shot is in it. Such a run is replayed in real time, so
// the output holds the whole run from the level's start.
json HeardFacts(const test::DiskAudio::Output& out, const test::GuardShots& shots) {
    constexpr std::size_t kHeardFrames = 882;
    std::size_t centred = 0;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < out.left.size(); ++i) {
        if (out.left[i] != out.right[i])
            centred = 0;
        else if (out.left[i] != 0)
            ++centred;
        longest = std::max(longest, centred);
    }
    return {{"music", longest >= kHeardFrames},
            {"shot", test::ShotLikeness(out, shots) > test::kShotHeard}};
}

// The guard's shots of a run's game, loaded with the script the run plays
// (the one it names, else the one its data files' extension picks).
test::GuardShots RunGuardShots(const InputScript& input, const std::string& gameFolder) {
    const std::string name = !input.script.empty()
                                 ? input.script
                                 : frmGameSelect::DataFileExtension(gameFolder) + ".zpk";
    const std::string script = test::ScriptPath(name);
    if (script.empty()) {
        test::GuardShots none;
        none.error = "script " + name + " not found";
        return none;
    }
    test::HarnessOptions options;
    options.startLevel = false;
    test::EngineHarness harness(gameFolder, script, options);
    return test::LoadGuardShots();
}

// The data set a run names: a shared real set by its folder name, or, for
// "demo-TYPE", the set make-demo makes of that type, written into the folder
// with its script. False when the set is not there.
bool AddRunGame(test::PlayFolder& folder, const std::string& game) {
    const std::string prefix = "demo-";
    if (game.rfind(prefix, 0) != 0)
        return folder.AddGame(game);
    const std::optional<demo::DemoType> type = demo::DemoTypeFromName(game.substr(prefix.size()));
    if (!type)
        return false;
    const demo::DemoSet set = demo::BuildDemo(*type);
    demo::WriteDemo(set, folder.MakeGameFolder(game),
                    folder / ("Scripts/" + set.Data.Extension + ".zpk"));
    return true;
}

// Every input file here (a .txt that begins "velmora-input").
std::vector<std::string> RunNames() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(VELMORA_RUNS_DIR, error))
        if (entry.path().extension() == ".txt" &&
            test::ReadFile(entry.path().string()).rfind("velmora-input", 0) == 0)
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Runs : public ::testing::TestWithParam<std::string> {};

TEST_P(Runs, EndsInTheExpectedState) {
    const std::string base = std::string(VELMORA_RUNS_DIR) + "/" + GetParam();
    const InputScriptResult input = ReadInputScriptFile(base + ".txt");
    ASSERT_EQ(input.error, "");
    ASSERT_FALSE(input.script.game.empty()) << "a run names its data set: game NAME";
    test::PlayFolder folder;
    if (!AddRunGame(folder, input.script.game))
        GTEST_SKIP() << "data set " << input.script.game << " not found";
    ASSERT_TRUE(fs::exists(base + ".json")) << "each run has its expected state beside it";
    const json expected = json::parse(test::ReadFile(base + ".json"));
    // A run whose expected state says what is heard plays on SDL's disk
    // driver, at the recorded speed since the driver plays in real time.
    std::vector<std::string> arguments = {"--play", base + ".txt", "--state-json",
                                          folder / "state.json", "--resolution", "640x400"};
    std::optional<test::DiskAudio> disk;
    test::GuardShots shots;
    if (expected.contains("audio")) {
        shots = RunGuardShots(input.script, folder.Root() + "/Games/" + input.script.game);
        ASSERT_EQ(shots.error, "");
        disk.emplace();
        arguments.push_back("--real-time");
    }
    ASSERT_EQ(folder.Run(arguments), 0);
    json actual = json::parse(test::ReadFile(folder / "state.json"));
    if (disk)
        actual["audio"] = HeardFacts(disk->Read(), shots);
    EXPECT_EQ(Mismatch(expected, actual, "$"), "") << actual.dump(2);
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0)
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Regression, Runs, ::testing::ValuesIn(RunNames()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Runs);

} // namespace
} // namespace velmora
