// Palette flashes: the red damage flash and the yellow bonus flash. The view
// is drawn by a 3D device, so a flash tints the ambient light and the ceiling
// and floor clear colours instead of changing the palette.
#pragma once

#include <cstdint>

namespace velmora {

void StartDamageFlash(int points);
void StartBonusFlash();
void ClearFlashes();
// Once per pass of the play loop, with the pass's length in milliseconds.
void UpdateFlash(int frameMilliseconds);
// Ambient light 0x00RRGGBB from the components (clamped to 0..255) and the
// clear colours tinted by the same factors.
void SetTint(int red, int green, int blue);

int DamageTime();
int BonusTime();

} // namespace velmora
