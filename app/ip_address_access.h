#pragma once

// What a screen reader reads of an address control: each of its four number
// fields, named by the control's owner, reads as the whole dotted address,
// with the caret and the selection at their places in it, so that "192" in
// "192.168.1.10" is heard as part of the address and not as a number of its
// own.

// Makes the fields of every address control read this way; called by the
// control, once is enough.
void InstallAddressFieldAccess();
