// The module's string table (ids 34xxx, 38xxx, 55xxx and 60xxx), registered with the
// host's string loading while the module is loaded.
#pragma once

// Registers the table once; later calls do nothing. Runs by itself at load time.
void RegisterModuleStringTable();
// Takes the table away again; runs by itself when the module is unloaded, so the host
// never looks a text up in a module that is gone.
void UnregisterModuleStringTable();
