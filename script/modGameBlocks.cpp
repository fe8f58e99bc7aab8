// Game-wide blocks: gameinfo, episode, gamepal, digimap.
#include "script/ZPKReader.h"

#include <algorithm>
#include <string>

namespace velmora {

namespace {

// Reads the game-wide blocks of a script into the shared game_ definition. Each parser gives
// ReadBlockLines a handler that receives one line, splits it, checks the numbers against ranges
// taken from the loaded data and stores them, returning false for a line it refuses. Completeness
// is not judged here: ValidateGameDefinition later looks for roles still at -1. Order between
// blocks matters, because the amounts stored here limit the object types ParseObjects accepts, and
// the end-art flag raised here decides which pictures validation demands.
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// "??:??", "#:[0-5]#" or "##:[0-5]#".
bool IsParTime(const std::string& text) {
    if (text == "??:??") return true;
    const std::size_t colon = text.find(':');
    // Text without a colon gives npos, which is neither 1 nor 2, so empty text ends here as well.
    if (colon != 1 && colon != 2) return false;
    // Exactly two characters must follow the colon, which also keeps the index reads below inside
    // the string: "1:30" has its colon at 1 and size 4, while "1:3" and "1:300" are refused.
    if (text.size() != colon + 3) return false;
    for (std::size_t p = 0; p < colon; ++p)
        if (!IsDigitChar(text[p])) return false;
    return text[colon + 1] >= '0' && text[colon + 1] <= '5' && IsDigitChar(text[colon + 2]);
}

} // namespace

// A role number indexes a table, so it is bounded by that table's count, while the value is
// bounded by the kind of data it points to. Setting a role again replaces the earlier value; only
// setreadthis refuses a repeat.
bool ZPKReader::ParseGameInfo(int& i) {
    int endLine = -1;
    return ReadBlockLines(i, endLine, [&](int line, const std::string& word) {
        if (word == "gameinfo") return true;
        const std::vector<std::string> p = SplitArgs(Line(line), word == "setdifficulty" ? 4 : 3);
        int role = 0;
        int value = 0;
        if (word == "setdifficulty") {
            if (!ReadNumber(p[1], line, 0, DifficultyCount - 1, role)) return false;
            if (!ReadNumber(p[2], line, pictureRange_, value)) return false;
            game_.Difficulties[role].Picture = value;
            if (!p[3].empty()) {
                std::string name;
                if (!ResolveToken(p[3], line, name)) return false;
                game_.Difficulties[role].Name = name;
            }
            return true;
        }
        if (word == "setpicture") {
            if (!ReadNumber(p[1], line, 0, PictureRoleCount - 1, role)) return false;
            if (role == pt_deathcam) {
                if (!ReadSprite(p[2], line, value)) return false;
            } else if (role == pt_tile8) {
                // The tile8 chunk may also be the one just before the extra chunks: if those start
                // at 150, 149 is accepted and 148 is not.
                const int lastPicture = extraChunkRange_.min - 1;
                if (!ReadNumber(p[2], line, lastPicture, lastChunk_, value)) return false;
            } else if (!ReadNumber(p[2], line, pictureRange_, value)) {
                return false;
            }
            game_.PictureRoles[role] = value;
            return true;
        }
        if (word == "setpalette") {
            if (!ReadNumber(p[1], line, 0, PaletteRoleCount - 1, role)) return false;
            if (!ReadNumber(p[2], line, extraChunkRange_, value)) return false;
            game_.PaletteRoles[role] = value;
            return true;
        }
        if (word == "setsound") {
            if (!ReadNumber(p[1], line, 0, SoundRoleCount - 1, role)) return false;
            if (!ReadNumber(p[2], line, soundRange_, value)) return false;
            game_.SoundRoles[role] = value;
            return true;
        }
        if (word == "setsong") {
            if (!ReadNumber(p[1], line, 0, MusicRoleCount - 1, role)) return false;
            if (!ReadNumber(p[2], line, songRange_, value)) return false;
            game_.MusicRoles[role] = value;
            return true;
        }
        if (word == "setcolor") {
            if (!ReadNumber(p[1], line, 0, ColorRoleCount - 1, role)) return false;
            if (!ReadColor(p[2], line, value)) return false;
            game_.ColorRoles[role] = value;
            return true;
        }
        if (word == "setfont") {
            if (!ReadNumber(p[1], line, 0, FontRoleCount - 1, role)) return false;
            // Fonts are written as chunk numbers, not counted from 0: with firstFontChunk 1 and
            // fontCount 2 the script may give 1 or 2.
            const int first = limits_.firstFontChunk;
            if (!ReadNumber(p[2], line, first, first + limits_.fontCount - 1, value)) return false;
            game_.FontRoles[role] = value;
            return true;
        }
        if (word == "setamount") {
            if (!ReadNumber(p[1], line, 0, AmountCount - 1, role)) return false;
            // addtype reads the health and ammo maximum at the moment a type is added, so a later
            // setamount does not recheck types already stored.
            if (!ReadNumber(p[2], line, 0, 500, value)) return false;
            game_.Amounts[role] = value;
            return true;
        }
        if (word == "nointermission") {
            game_.NoIntermission = true;
            return true;
        }
        if (word == "gametype") {
            if (!ReadNumber(p[1], line, gt_normal, gt_catacombtrilogy, value)) return false;
            game_.GameType = value;
            return true;
        }
        if (word == "setreadthis") {
            if (!ReadNumber(p[1], line, extraChunkRange_, value)) return false;
            game_.EndArtUsed = true;
            // Any chunk of 0 or more counts as already set, so the field has to start out
            // negative.
            if (game_.ReadThisChunk >= 0) {
                ReportScriptError("ReadThis chunk number is already defined.", line);
                return false;
            }
            game_.ReadThisChunk = value;
            return true;
        }
        ReportScriptError("Unknown command", line);
        return false;
    });
}

// Builds the episode in a local and appends it to game_.Episodes only after the block and the
// final map check succeed, so a failed block leaves no half-filled episode. The header's first map
// counts from 0 in the map file; maps inside the block are written from 1 and kept from 0.
bool ZPKReader::ParseEpisode(int& i) {
    EpisodeDef episode;
    const std::vector<std::string> first = SplitArgs(Line(i), 3);
    if (!ReadNumber(first[1], i, 0, limits_.mapCount - 1, episode.FirstMap)) return false;
    if (first[2].empty()) {
        ReportScriptError("The episode must have a name.", i);
        return false;
    }
    if (!ResolveToken(first[2], i, episode.Name)) return false;
    // The map commands write straight into these ten entries, so they must exist before the block
    // is read; nummaps can shorten or extend the list.
    for (int m = 0; m < 10; ++m) episode.Maps.push_back(DefaultMapSettings(m, limits_.egaDataSet));

    const int firstLine = i;
    int endLine = -1;
    const bool ok = ReadBlockLines(i, endLine, [&](int line, const std::string& word) {
        const bool wholeRest = word == "startmap" || word == "nummaps" || word == "menupic";
        const bool fourParts = word == "flatcolors" || word == "addendscreen";
        const std::vector<std::string> p = SplitArgs(Line(line), wholeRest ? 2 : fourParts ? 4 : 3);
        // Taken anew for each line, so the accepted map numbers follow an earlier nummaps: map 12
        // is refused until the count has been raised to at least 12.
        const int mapCount = static_cast<int>(episode.Maps.size());
        int map = 0;
        int value = 0;
        // Reads the 1-based map argument into a 0-based index.
        auto readMap = [&](const std::string& argument, int& index) {
            if (!ReadIndex(argument, line, 1, mapCount, index)) return false;
            --index;
            return true;
        };

        if (word == "startmap") {
            if (!readMap(p[1], map)) return false;
            episode.StartMap = map;
            return true;
        }
        if (word == "nummaps") {
            if (!ReadIndex(p[1], line, 1, std::max(1, limits_.mapCount), value)) return false;
            // Dropping the map a new game starts on would start it outside the episode.
            if (value <= episode.StartMap) {
                // StartMap counts from 0, so with the start on map 5 (index 4) nummaps 4 is
                // refused and nummaps 5 is accepted.
                ReportScriptError("Number too small.", line);
                return false;
            }
            // An exit set before may point at a map that is now dropped; only the
            // last map's default exit (its own index + 1) may lie past the maps.
            for (int m = 0; m < std::min(value, mapCount); ++m) {
                const MapSettings& kept = episode.Maps[static_cast<std::size_t>(m)];
                // m + 1 can reach value only for the last kept map. With nummaps 8, map 8 (m is 7)
                // may still lead to index 8, but map 3 leading there is an error.
                const auto pastTheMaps = [&](int target) { return target >= value && target != m + 1; };
                const char* const exit = pastTheMaps(kept.NextMap) ? "exit"
                                         : pastTheMaps(kept.SecretNextMap) ? "secret exit"
                                                                           : nullptr;
                if (exit != nullptr) {
                    ReportScriptError("Map " + std::to_string(m + 1) + "'s " + exit +
                                          " leads past the episode's maps.",
                                      line);
                    return false;
                }
            }
            // Maps below both counts keep the settings they were given, so nummaps may come after
            // map commands.
            if (value < mapCount) episode.Maps.resize(static_cast<std::size_t>(value));
            for (int m = mapCount; m < value; ++m) episode.Maps.push_back(DefaultMapSettings(m, limits_.egaDataSet));
            return true;
        }
        if (word == "menupic") {
            if (!ReadNumber(p[1], line, pictureRange_, value)) return false;
            episode.MenuPicture = value;
            return true;
        }
        if (word == "addvictoryscreen") {
            VictoryScreen screen;
            if (!ReadNumber(p[1], line, pictureRange_, screen.Picture)) return false;
            if (!ReadNumber(p[2], line, 1, 350, screen.DisplayTime)) return false;
            episode.VictoryScreens.push_back(screen);
            return true;
        }
        if (word == "addendscreen") {
            EndScreen screen;
            if (!ReadNumber(p[1], line, pictureRange_, screen.Picture)) return false;
            if (!ReadNumber(p[2], line, -1, lastChunk_, screen.Palette)) return false;
            // ReadNumber takes one unbroken range, so the gap between -1, which means no palette
            // chunk, and the first extra chunk has to be refused separately.
            if (screen.Palette != -1 &&
                (screen.Palette < extraChunkRange_.min || screen.Palette > extraChunkRange_.max)) {
                ReportScriptError("Not a valid palette chunk.", line);
                return false;
            }
            if (!ReadText(p[3], line, screen.Text)) return false;
            episode.EndScreens.push_back(screen);
            return true;
        }

        // The rest name a map of the episode first.
        const bool known = word == "mapceiling" || word == "mapfloor" || word == "flatcolors" ||
                           word == "mapdoneendart" || word == "mapstartendart" || word == "mapareanames" ||
                           word == "mapexit" || word == "mapsecret" || word == "mapmusic" ||
                           word == "mapdefeatedtext" || word == "mappartime";
        // Checked before the map argument, so a misspelt command is reported as unknown and not as
        // a bad map number. A new map command needs an entry in this list and a branch below,
        // since whatever passes the list without a branch is handled as mappartime.
        if (!known) {
            ReportScriptError("Unknown command", line);
            return false;
        }
        if (!readMap(p[1], map)) return false;
        MapSettings& settings = episode.Maps[static_cast<std::size_t>(map)];
        if (word == "mapceiling") return ReadColor(p[2], line, settings.CeilingColor);
        if (word == "mapfloor") return ReadColor(p[2], line, settings.FloorColor);
        if (word == "flatcolors")
            return ReadColor(p[2], line, settings.FloorColor) && ReadColor(p[3], line, settings.CeilingColor);
        if (word == "mapdoneendart" || word == "mapstartendart" || word == "mapareanames") {
            if (!ReadNumber(p[2], line, extraChunkRange_, value)) return false;
            // The comma keeps both assignments under the same condition. Start and done texts
            // raise EndArtUsed, which makes validation require the window pictures; area names do
            // not.
            if (word == "mapdoneendart") settings.DoneText = value, game_.EndArtUsed = true;
            else if (word == "mapstartendart") settings.StartText = value, game_.EndArtUsed = true;
            else settings.AreaNames = value;
            return true;
        }
        if (word == "mapexit") {
            int target = 0;
            if (!readMap(p[2], target)) return false;
            settings.NextMap = target;
            return true;
        }
        if (word == "mapsecret") {
            int target = 0;
            if (!readMap(p[2], target)) return false;
            settings.SecretNextMap = target;
            MapSettings& targetMap = episode.Maps[static_cast<std::size_t>(target)];
            // A text set earlier with mapdefeatedtext is kept, and a later one replaces this
            // default. The doubled backslash stores a backslash and an n as two characters, not a
            // line break.
            if (targetMap.CompletedText.empty()) targetMap.CompletedText = "secret floor\\n completed!";
            return true;
        }
        if (word == "mapmusic") return ReadNumber(p[2], line, songRange_, settings.Music);
        if (word == "mapdefeatedtext") return ReadText(p[2], line, settings.CompletedText);
        // mappartime
        std::string time;
        if (!ReadText(p[2], line, time)) return false;
        if (!IsParTime(time)) {
            ReportScriptError("Invalid par time.", line);
            return false;
        }
        settings.ParTime = time;
        return true;
    });
    if (!ok) return false;
    // Level set-up loads FirstMap + map of the episode from the map file.
    if (episode.FirstMap + static_cast<int>(episode.Maps.size()) > limits_.mapCount) {
        // This can be checked only after the block, as nummaps changes the size. With 60 maps in
        // the file and FirstMap 55, the ten default maps would reach 65, so nummaps 5 or less is
        // needed.
        ReportScriptError("The episode's maps run past the map file.", firstLine);
        return false;
    }
    game_.Episodes.push_back(std::move(episode));
    return true;
}

// Each line is one color in palette order, starting directly with its red value, so the handler
// ignores the command word.
bool ZPKReader::ParseGamePal(int& i) {
    if (game_.GamePalDefined) {
        ReportScriptError("Only one GamePal block allowed.", i);
        return false;
    }
    game_.GamePalDefined = true;
    const int needed = limits_.egaDataSet ? 16 : 256;
    const char* const countMessage = limits_.egaDataSet ? "GamePal block needs 16 colors." : "GamePal block needs 256 colors.";
    int count = 0;
    int endLine = -1;
    const bool ok = ReadBlockLines(i, endLine, [&](int line, const std::string&) {
        // Keeps the store below from passing index 255. The limit is 256 for the EGA data set too,
        // where 17 to 256 colors are refused by the count check after the block.
        if (count == 256) {
            ReportScriptError(countMessage, line);
            return false;
        }
        const std::vector<std::string> p = SplitArgs(Line(line), 3);
        int red = 0, green = 0, blue = 0;
        if (!ReadNumber(p[0], line, 0, 255, red) || !ReadNumber(p[1], line, 0, 255, green) ||
            !ReadNumber(p[2], line, 0, 255, blue))
            return false;
        // Red takes the lowest byte, then green, then blue, and the top byte stays 0: 255, 128, 0
        // becomes 0x000080FF.
        game_.GamePalette[static_cast<std::size_t>(count++)] =
            static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
            static_cast<std::uint32_t>(blue) << 16;
        return true;
    });
    if (!ok) return false;
    // Too few colors can be noticed only when the block is over, so the error carries its end
    // line.
    if (count != needed) {
        ReportScriptError(countMessage, endLine);
        return false;
    }
    return true;
}

// Sound numbers are appended in script order, so a number's position in DigiMap is that of its
// line. A further block adds to the list instead of replacing it.
bool ZPKReader::ParseDigiMap(int& i) {
    int endLine = -1;
    return ReadBlockLines(i, endLine, [&](int line, const std::string&) {
        if (LowerText(Line(line)) == "digimap") return true;
        int sound = 0;
        if (!ReadNumber(Line(line), line, soundRange_, sound)) return false;
        game_.DigiMap.push_back(sound);
        return true;
    });
}

} // namespace velmora
