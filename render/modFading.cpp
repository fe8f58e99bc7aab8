/*
 * Keeps two countdowns in milliseconds, one for damage and one for a bonus, and turns them into a
 * tint of the 3D view. The Start functions load the countdowns; UpdateFlash derives a strength
 * from the time left, runs the time down and hands a colour to SetTint. SetTint changes the
 * ambient light and both clear colours together, so walls and background shift alike.
 */
#include "render/modFading.h"

#include "platform/modDirectX.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

struct FadingState {
    int damageTime = 0;
    int bonusTime = 0;
};

FadingState fading;

std::uint32_t TintColour(const std::array<float, 4>& value, float r, float g, float b) {
    auto channel = [](float v) {
        return static_cast<std::uint32_t>(std::clamp(std::nearbyint(v * 255.0f), 0.0f, 255.0f));
    };
    return (channel(value[3]) << 24) | (channel(value[0] * r) << 16) | (channel(value[1] * g) << 8) |
           channel(value[2] * b);
}

} // namespace

// Hits add up: the new time goes on top of what is left, about 14.29 ms a point, so 7 points add
// 100 ms.
void StartDamageFlash(int points) {
    fading.damageTime = static_cast<int>(
        std::nearbyint(static_cast<double>(fading.damageTime) + points * 14.285714));
}

void StartBonusFlash() { fading.bonusTime = 258; }

void ClearFlashes() {
    fading.damageTime = 0;
    fading.bonusTime = 0;
}

int DamageTime() { return fading.damageTime; }
int BonusTime() { return fading.bonusTime; }

void SetTint(int red, int green, int blue) {
    red = std::clamp(red, 0, 255);
    green = std::clamp(green, 0, 255);
    blue = std::clamp(blue, 0, 255);
    SetAmbient((static_cast<std::uint32_t>(red) << 16) | (static_cast<std::uint32_t>(green) << 8) |
               static_cast<std::uint32_t>(blue));
    const float r = static_cast<float>(red) / 255.0f;
    const float g = static_cast<float>(green) / 255.0f;
    const float b = static_cast<float>(blue) / 255.0f;
    const auto& values = ClearColourValues();
    SetTintedClearColours(TintColour(values[0], r, g, b), TintColour(values[1], r, g, b));
}

void UpdateFlash(int frameMilliseconds) {
    int bonus = 0;
    if (fading.bonusTime > 0) {
        // The strength is 3 down to 172 ms, 2 down to 86 ms, then 1.
        bonus = std::min(3, fading.bonusTime / 86 + 1);
        fading.bonusTime = std::max(0, fading.bonusTime - frameMilliseconds);
    }
    if (fading.damageTime > 0) {
        const int damage = std::min(
            6, static_cast<int>(std::nearbyint(static_cast<float>(fading.damageTime) / 143.0f + 1.0f)));
        fading.damageTime = std::max(0, fading.damageTime - frameMilliseconds);
        if (damage > 0) {
            // With 100 ms left the strength is 2 and green and blue drop to 192; the cap of 6
            // gives 64. Returning here lets damage hide a bonus, whose time has still run down
            // above.
            const int gb = 255 - damage * 255 / 8;
            SetTint(255 + damage / 8, gb, gb);
            return;
        }
    }
    if (bonus <= 0) {
        // Back to white once, not on every pass.
        if (Ambient() != 0x00FFFFFF)
            SetTint(255, 255, 255);
        return;
    }
    const auto floorDiv = [](int a, int b) {
        return static_cast<int>(std::floor(static_cast<double>(a) / b));
    };
    SetTint(255 + floorDiv(bonus, 20), 255 + floorDiv(-7 * bonus, 20), 255 - floorDiv(255 * bonus, 20));
}

} // namespace velmora
