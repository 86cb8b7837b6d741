// Stands for the host's user-interface strings about typed values (the error box of a
// value field that does not read as a value of its kind: text 1148 with the typed text, caption 1149).
#pragma once

// Registers the strings once (the host does so when its value tables are set up).
void RegisterValueUiStrings();
