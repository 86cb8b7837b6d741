// The module's resources for its entry points and product factory: COM registration
// scripts, menus, the circuit options dialog, the product bitmap and command texts.
#pragma once

#include "platform/mfc/Resources.h"
#include "platform/win/ModuleInstance.h"

#include <cstddef>

namespace tarvic_res {

// REGISTRY resources: 1100 (application identifier, not run), 1101 (product factory),
// 2101-2103 (scripting classes).
extern const win::RegistryResource kRegistryScripts[];
extern const std::size_t kRegistryScriptCount;

// Menus 1100 (insert), 1102 (options), 1104 (the design's main menu), 2000 (report views),
// the folder menus 503, 605, 608, 609, 610 and 1199 and the setup row's menu 506; dialogs
// 516 (circuit options) and 1140 (load-pull settings), bitmap 1100.
const ResourceTable& ModuleResourceTable();

// Registers the command texts (55537, 55501 and the toolbar commands) with the host's
// string loading; later calls do nothing. Runs by itself at load time.
void RegisterFactoryStringTable();
// Takes them away again; runs by itself when the module is unloaded.
void UnregisterFactoryStringTable();

} // namespace tarvic_res
