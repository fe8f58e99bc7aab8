/*
 * Turns a text map into the numbered planes of a MapContent. ParseTextMap collects keys, rows and
 * sizes in one pass over the lines and checks them afterwards, so a key may be defined below the
 * rows that use it. It then lays the rows on a grid, flood-fills the floor of plane 0 to number
 * the areas, and writes one array of values for each plane. ParseValue hands out placeholders for
 * floors and doors, because their final codes depend on neighbouring cells and need the whole
 * grid.
 */
#include "tools/demo/DemoMaps.h"

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::demo {

namespace {

// Lies outside the 0 to 0xFFFF a plain value may take, so it cannot be mistaken for a map code.
constexpr int kAreaMarker = -1;
// Bit 16 sits just above a 16-bit code: door:90 is held as 0x1005A, and the low half gives 90
// back.
constexpr int kDoorFlag = 0x10000; // a door code still to be oriented

struct Key {
    std::vector<int> Values;
};

int ParseValue(const std::string& word, int lineNumber) {
    if (word == "area")
        return kAreaMarker;
    if (word.rfind("door:", 0) == 0)
        return kDoorFlag | std::stoi(word.substr(5));
    try {
        std::size_t used = 0;
        // Base 0 also accepts hexadecimal, so 0x6A reads as 106, and a leading zero means octal.
        // The used count turns down a word with anything after its number, such as 12x.
        const int value = std::stoi(word, &used, 0);
        if (used == word.size() && value >= 0 && value <= 0xFFFF)
            return value;
    } catch (const std::exception&) {
    }
    throw std::runtime_error("text map line " + std::to_string(lineNumber) + ": bad value " + word);
}

} // namespace

MapContent ParseTextMap(std::string_view text, int planeCount) {
    MapContent map;
    std::map<char, Key> keys;
    std::vector<std::string> rows;
    int width = 0, height = 0;
    char pad = 0;
    bool inRows = false;
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Tested before comments and blank lines, because inside the block those are map rows too;
        // only a line of exactly "end" closes it.
        if (inRows) {
            if (line == "end") {
                inRows = false;
                continue;
            }
            rows.push_back(line);
            continue;
        }
        if (line.empty() || line[0] == ';')
            continue;
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "name") {
            map.Name = line.size() > 5 ? line.substr(5) : "";
        } else if (command == "size") {
            words >> width >> height;
        } else if (command == "pad") {
            std::string p;
            words >> p;
            pad = p.empty() ? 0 : p[0];
        } else if (command == "key") {
            std::string c;
            words >> c;
            Key key;
            std::string word;
            while (words >> word)
                key.Values.push_back(ParseValue(word, number));
            if (c.size() != 1 || key.Values.empty() || static_cast<int>(key.Values.size()) > planeCount)
                throw std::runtime_error("text map line " + std::to_string(number) +
                                         ": a key is one character and a value for each plane");
            // Fills the planes the key left out, so valueAt can index any plane.
            key.Values.resize(static_cast<std::size_t>(planeCount), 0);
            keys[c[0]] = key;
        } else if (command == "rows") {
            inRows = true;
        } else {
            throw std::runtime_error("text map line " + std::to_string(number) + ": unknown " + command);
        }
    }
    if (rows.empty())
        throw std::runtime_error("text map without rows");
    // The size line is only a minimum: with size 10 10 and a row of 12 characters the map becomes
    // 12 wide.
    for (const std::string& row : rows)
        width = std::max(width, static_cast<int>(row.size()));
    height = std::max(height, static_cast<int>(rows.size()));
    if (pad != 0 && !keys.contains(pad))
        throw std::runtime_error("text map: the pad key has no values");

    // The cells' keys, padding included.
    std::vector<char> cells(static_cast<std::size_t>(width * height), pad);
    // Rows are laid from the top left, so padding falls to the right and below. Without a pad key
    // those cells hold character 0, which the key check below rejects.
    for (int y = 0; y < static_cast<int>(rows.size()); ++y)
        for (int x = 0; x < static_cast<int>(rows[static_cast<std::size_t>(y)].size()); ++x)
            cells[static_cast<std::size_t>(y * width + x)] = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    for (const char c : cells)
        if (!keys.contains(c))
            throw std::runtime_error(std::string("text map: the key '") + c + "' is not defined");

    const auto valueAt = [&](int x, int y, int plane) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 1; // outside counts as wall
        return keys.at(cells[static_cast<std::size_t>(y * width + x)]).Values[static_cast<std::size_t>(plane)];
    };
    const auto isFloor = [&](int x, int y) { return valueAt(x, y, 0) == kAreaMarker; };
    // Floor is -1 and an empty code is 0, so the first test drops both; the flag test drops doors.
    const auto isWall = [&](int x, int y) {
        const int v = valueAt(x, y, 0);
        return v > 0 && (v & kDoorFlag) == 0;
    };

    // Areas: connected floor, doors and walls dividing them.
    std::vector<int> area(cells.size(), -1);
    int areas = 0;
    for (int start = 0; start < width * height; ++start) {
        if (area[static_cast<std::size_t>(start)] >= 0 || !isFloor(start % width, start / width))
            continue;
        std::vector<int> stack{start};
        // Marked when pushed, not when popped, so no cell enters the stack twice.
        area[static_cast<std::size_t>(start)] = areas;
        while (!stack.empty()) {
            const int cell = stack.back();
            stack.pop_back();
            const int cx = cell % width, cy = cell / width;
            const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            for (int d = 0; d < 4; ++d) {
                const int nx = cx + dx[d], ny = cy + dy[d];
                if (nx < 0 || ny < 0 || nx >= width || ny >= height || !isFloor(nx, ny))
                    continue;
                const std::size_t n = static_cast<std::size_t>(ny * width + nx);
                if (area[n] < 0) {
                    area[n] = areas;
                    stack.push_back(static_cast<int>(n));
                }
            }
        }
        ++areas;
    }
    // 99 areas take the codes 108 to 206; a hundredth would need 207.
    if (kFirstAreaCode + areas - 1 > 206)
        throw std::runtime_error("text map: more than 99 areas");

    map.Width = width;
    map.Height = height;
    for (int plane = 0; plane < planeCount; ++plane) {
        std::vector<std::uint16_t> values(cells.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int v = valueAt(x, y, plane);
                // This test has to come before the door test: -1 has every bit set, the door flag
                // included.
                if (v == kAreaMarker) {
                    v = kFirstAreaCode + area[static_cast<std::size_t>(y * width + x)];
                } else if ((v & kDoorFlag) != 0) {
                    const int code = v & 0xFFFF;
                    // Walls both above and below keep the code, so door:90 gives 90; any other
                    // surroundings give 91. The map's edge counts as wall here.
                    v = isWall(x, y - 1) && isWall(x, y + 1) ? code : code + 1;
                }
                values[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint16_t>(v);
            }
        map.Planes.push_back(values);
    }
    return map;
}

} // namespace velmora::demo
