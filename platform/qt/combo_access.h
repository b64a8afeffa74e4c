#pragma once

// Combo boxes as a screen reader reads them: the chosen item as the box's
// text, so that it is read with the box's name on focus, and each new choice
// on the focused box spoken as it is made, by the arrow keys on the closed
// box as well.

namespace platform {

// Makes every combo box of the program read so (once per process; call
// before the first window is shown).
void InstallComboBoxAccessibility();

}  // namespace platform
