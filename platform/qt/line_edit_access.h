#pragma once

// Text fields as a screen reader reads them: the field's text is one run of
// text attributes. The toolkit's own reading gives each character a run that
// ends where it starts, and Orca, which speaks a line run by run, then leaves
// the last character unspoken ("500" for a field showing 5000). Password
// fields keep the toolkit's own reading.

class QLineEdit;

namespace platform {

// Leaves `field` to an accessible of its own (a control made of fields that
// reads them as one): the reading installed below passes it over.
void KeepOwnAccessible(QLineEdit* field);

// Makes every text field of the program read so (once per process; call
// before the first window is shown).
void InstallLineEditAccessibility();

}  // namespace platform
