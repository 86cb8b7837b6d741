// The module's string table (ids 34xxx, 38xxx, 55xxx and 60xxx), registered with the
// host's string loading when the module is loaded.
#pragma once

// Registers the table once; later calls do nothing. Runs by itself at load time.
void RegisterModuleStringTable();
