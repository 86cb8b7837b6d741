/*
 * Runs one command against a loaded product module and reports on standard output, with problems
 * on standard error. RunFactoryCommand parses the words after the command into an Options, then
 * hands the loader to the function for that command. The listing, the options dialog and the
 * module use each build their own CDesktop, fetch the factory through the module's exported entry
 * point, initialise it on that desktop and release it before they return. The exit code is 2 for
 * wrong usage and 1 for a failed step. The exports command unloads the module, so the caller's
 * loader may come back without it.
 */
#include "tools/host/FactoryCommands.h"

#include "platform/host/core/Message.h"
#include "platform/host/core/OutputFiles.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/design/FileTypes.h"
#include "platform/host/design/HostLibraries.h"
#include "platform/host/design/Report.h"
#include "platform/mfc/UiDriver.h"
#include "platform/win/Registry.h"

#include <cstdio>
#include <memory>

namespace host {

namespace {

using GetFactoryFn = void* (*)(const GUID&);
using HResultFn = HRESULT (*)();

// One set of fields serves all the commands, so a command can be given an option it does not read:
// exports and reload use none of them. An empty file name means that the option was not given.
struct Options {
    std::string optionsFile;
    std::string registryFile;
    std::vector<std::string> uiScripts;
    std::string error;
};

// Starts at 1 because args[0] is the command itself. A repeated --options or --registry replaces
// the earlier value, while each --ui adds a script, kept in command-line order.
bool ParseOptions(const std::vector<std::string>& args, Options& o)
{
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The bounds test keeps args[++i] inside the vector. An option that comes last without its
        // value therefore falls to the else branch: "factory --options" is answered with
        // "unexpected argument '--options'".
        if ((a == "--options" || a == "--registry" || a == "--ui") && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (a == "--options")
                o.optionsFile = v;
            else if (a == "--registry")
                o.registryFile = v;
            else
                o.uiScripts.push_back(v);
        } else {
            o.error = "unexpected argument '" + a + "'";
            return false;
        }
    }
    return true;
}

std::string Narrow(const AString& s) { return s.UTF8(); }

std::string Hex(HRESULT hr)
{
    // Ten characters and the terminating null need 11 bytes. E_FAIL, for example, comes out as
    // 0x80004005 and S_OK as 0x00000000.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

// The first line of a command's string-table text (its status-bar prompt).
std::string CommandText(UINT id)
{
    AString text = LoadStringById(id);
    // A text without a newline is taken whole. A missing text has to stay empty here, because
    // CheckExports and UseModule take an empty answer to mean that the string is not there.
    size_t nl = text.find(L'\n');
    return Narrow(nl == AString::npos ? text : AString(text.substr(0, nl)));
}

// Walks the menu depth first, indenting each popup's items by two more spaces than the popup's own
// line.
void ListMenu(const CMenu& menu, const std::string& indent, std::list<CCmdTarget*>& targets)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const CMenu::Item* item = menu.GetItem(i);
        if (item->popup) {
            std::printf("%spopup %s\n", indent.c_str(), Narrow(item->text).c_str());
            ListMenu(*item->popup, indent + "  ", targets);
            continue;
        }
        bool handled = false, enabled = false;
        // The first target that answers for the command decides its state and ends the search, so
        // the order of the list matters. An item that no target answers for is printed as
        // unhandled, which is not the same as disabled.
        for (CCmdTarget* t : targets) {
            CCmdUI ui(item->id);
            if (t->QueryCommandState(item->id, ui)) {
                handled = true;
                enabled = ui.m_bEnabled;
                break;
            }
        }
        std::printf("%sitem %u %s [%s]%s\n", indent.c_str(), item->id, Narrow(item->text).c_str(),
                    !handled ? "unhandled" : enabled ? "enabled" : "disabled", item->checked ? " image" : "");
    }
}

// A pointer that is not null carries a reference which the caller must give back with Release. On
// null the reason has already been printed, so callers just return their failure.
IFactory* GetFactory(const ModuleLoader& module)
{
    auto get = reinterpret_cast<GetFactoryFn>(module.Symbol("DllGetFactoryInterface"));
    if (!get) {
        std::fprintf(stderr, "tarvic-host: the module has no DllGetFactoryInterface\n");
        return nullptr;
    }
    auto* factory = static_cast<IFactory*>(get(IidOf<IFactory>()));
    if (!factory) std::fprintf(stderr, "tarvic-host: the module hands out no factory\n");
    return factory;
}

bool OpenDesktopOptions(CDesktop& desktop, const Options& o)
{
    // Without --options the store is left unopened and the command goes on with the desktop as
    // constructed.
    if (o.optionsFile.empty()) return true;
    // The option file is written back when an option changes: never a file a project keeps.
    if (const std::string refusal = outputfiles::Refusal(o.optionsFile); !refusal.empty()) {
        std::fprintf(stderr, "tarvic-host: cannot use the option file: %s; it is not written\n", refusal.c_str());
        return false;
    }
    AString error;
    if (desktop.GetOptionStore().Open(o.optionsFile, &error)) return true;
    std::fprintf(stderr, "tarvic-host: cannot use the option file: %s\n", Narrow(error).c_str());
    return false;
}

void PrintDefaults(CDesktop& desktop)
{
    for (const wchar_t* key : {L"CircuitSparamDef", L"IntegrationType", L"RunERCBeforeSimulation", L"UseDynLinkOutputVars"}) {
        // Has is asked first because GetRegistryInt answers the fallback 0 for a missing key. A
        // key stored as 0 prints "=0", and an absent one prints "not stored".
        if (desktop.GetOptionStore().Has(L"Tarvic Circuit", key))
            std::printf("default %s=%d\n", Narrow(key).c_str(), desktop.GetRegistryInt(0, L"Tarvic Circuit", key, 0));
        else
            std::printf("default %s not stored\n", Narrow(key).c_str());
    }
}

int ListFactory(const ModuleLoader& module, const Options& o)
{
    // These lists are read before the factory is fetched, so they show what is registered without
    // any call to InitializeFactory from this command.
    for (const AString& step : GetStartupLog()) std::printf("startup %s\n", Narrow(step).c_str());
    std::printf("message library 24000 %s\n", Narrow(GetMessageLibraryName(24000)).c_str());
    for (const auto& [id, name] : rep::GetCustomCategories()) std::printf("category %d %s\n", id, Narrow(name).c_str());
    for (const auto& [id, name] : rep::GetCustomDomains()) std::printf("domain %d %s\n", id, Narrow(name).c_str());

    CDesktop desktop;
    if (!OpenDesktopOptions(desktop, o)) return 1;
    CProject project(L"Project1");
    desktop.SetActiveProject(&project);
    IFactory* factory = GetFactory(module);
    if (!factory) return 1;
    if (!factory->InitializeFactory(&desktop)) {
        std::fprintf(stderr, "tarvic-host: the factory did not initialise\n");
        // The reference from GetFactory is given back on this path too, since nothing else
        // releases it.
        factory->Release();
        return 1;
    }
    std::printf("product %s (%s), design kind %s, category %s, environment %s\n",
                Narrow(factory->GetProductDisplayName()).c_str(), Narrow(factory->GetProductName()).c_str(),
                Narrow(factory->GetDesignKindName()).c_str(), Narrow(factory->GetDesignCategoryName()).c_str(),
                Narrow(factory->GetEnvironmentName()).c_str());
    std::printf("design type key %s, alternate %s, version %.1f\n", Narrow(factory->GetDesignTypeKey()).c_str(),
                Narrow(factory->GetAlternateDesignTypeKey()).c_str(), factory->GetFactoryVersion());
    // Printed after InitializeFactory, so defaults that the factory stores while it starts are
    // included.
    PrintDefaults(desktop);

    std::list<CCmdTarget*> targets;
    for (int kind : {kMenuInsert, kMenuOptions}) {
        std::vector<CMenu*> menus;
        // A fresh list for each menu kind, so that an item is asked only of the targets collected
        // with its own menu and not of those of the other kind.
        std::list<CCmdTarget*> own;
        if (!factory->CollectMenus(kind, menus, own)) {
            std::printf("menu kind %d: none\n", kind);
            continue;
        }
        std::printf("menu kind %d\n", kind);
        for (CMenu* m : menus) ListMenu(*m, "  ", own);
        targets.insert(targets.end(), own.begin(), own.end());
    }
    for (UINT id : {55537u, 55501u}) std::printf("command %u %s\n", id, CommandText(id).c_str());

    factory->BuildToolBars();
    // The toolbars are read back from the desktop's service, so BuildToolBars has to come before
    // this loop. Each button is printed as command/image/flags.
    for (const ToolBarDefinition& bar : desktop.GetToolBarService()->GetToolBars()) {
        std::printf("%s %s:", bar.isCategory ? "toolbar category" : "toolbar", Narrow(bar.name).c_str());
        for (const ToolBarButton& b : bar.buttons) std::printf(" %u/%u/%u", b.command, b.image, b.flags);
        std::printf("\n");
        // The buttons' prompts are listed for real toolbars only; a category gets just its one
        // line.
        if (!bar.isCategory)
            for (const ToolBarButton& b : bar.buttons) std::printf("  button %u %s\n", b.command, CommandText(b.command).c_str());
    }
    for (const CFileType& t : GetCustomFileTypes()) {
        // The list of custom file types is not limited to this factory, hence the match on its
        // identifier.
        if (t.id != factory->GetFileTypeID()) continue;
        std::printf("file type %d %s \"%s\" flags", t.id, Narrow(t.pattern).c_str(), Narrow(t.description).c_str());
        // Prints the positions of the set flags, not their combined value: with bits 0 and 3 set,
        // the line ends in "flags 0 3".
        for (size_t i = 0; i < t.flags.size(); ++i)
            if (t.flags.test(i)) std::printf(" %zu", i);
        std::printf("\n");
    }
    factory->Release();
    return 0;
}

// Serves both directions. doRegister picks the entry point and the wording, and the listing that
// follows is the same, so after unregister it shows what is left in the file.
int Register(const ModuleLoader& module, const Options& o, bool doRegister)
{
    if (o.registryFile.empty()) {
        std::fprintf(stderr, "tarvic-host: %s needs --registry FILE\n", doRegister ? "register" : "unregister");
        return 2;
    }
    // The registry file is read and written back: never a file a project keeps.
    if (const std::string refusal = outputfiles::Refusal(o.registryFile); !refusal.empty()) {
        std::fprintf(stderr, "tarvic-host: the registry file %s; it is not written\n", refusal.c_str());
        return 1;
    }
    // The module's entry point takes no arguments and cannot be told which file to use, so the
    // shared registry has to be opened on it before fn is called.
    HRESULT hr = win::Registry::Instance().Open(o.registryFile);
    if (FAILED(hr)) {
        std::fprintf(stderr, "tarvic-host: cannot read the registry file %s (%s)\n",
                     win::Registry::Instance().LastError().c_str(), Hex(hr).c_str());
        return 1;
    }
    auto fn = reinterpret_cast<HResultFn>(module.Symbol(doRegister ? "DllRegisterServer" : "DllUnregisterServer"));
    if (!fn) {
        std::fprintf(stderr, "tarvic-host: the module cannot register itself\n");
        return 1;
    }
    hr = fn();
    std::printf("%s: %s\n", doRegister ? "DllRegisterServer" : "DllUnregisterServer", Hex(hr).c_str());
    win::Registry& reg = win::Registry::Instance();
    // A failed call with an empty LastError did not fail in the registry, and then only the
    // HRESULT printed above tells of it.
    if (FAILED(hr) && !reg.LastError().empty())
        std::fprintf(stderr, "tarvic-host: the registry file was not written: %s\n", reg.LastError().c_str());
    // The listing covers every class in the file, whoever registered it, and it is printed even
    // when the call failed.
    for (const std::wstring& clsid : reg.SubKeys(win::RootKey::ClassesRoot, L"CLSID")) {
        std::wstring key = L"CLSID\\" + clsid;
        auto progId = reg.GetString(win::RootKey::ClassesRoot, key + L"\\VersionIndependentProgID", L"");
        auto server = reg.GetString(win::RootKey::ClassesRoot, key + L"\\InprocServer32", L"");
        auto model = reg.GetString(win::RootKey::ClassesRoot, key + L"\\InprocServer32", L"ThreadingModel");
        CLSID found;
        // The order of the tests matters: progId is dereferenced only when it is present, and
        // found is read only after CLSIDFromProgID has filled it. The class resolves when its
        // ProgID leads back to the same CLSID that it was listed under.
        bool resolves = progId && SUCCEEDED(CLSIDFromProgID(progId->c_str(), &found)) && win::GuidToString(found) == clsid;
        std::printf("class %s %s server %s model %s%s\n", Narrow(clsid).c_str(), progId ? Narrow(*progId).c_str() : "-",
                    server ? Narrow(*server).c_str() : "-", model ? Narrow(*model).c_str() : "-",
                    resolves ? " progid-resolves" : "");
    }
    for (const std::wstring& lib : reg.SubKeys(win::RootKey::ClassesRoot, L"TypeLib")) std::printf("typelib %s\n", Narrow(lib).c_str());
    for (const std::wstring& app : reg.SubKeys(win::RootKey::ClassesRoot, L"AppID")) std::printf("appid %s\n", Narrow(app).c_str());
    // Follows the entry point's result alone. A class whose ProgID does not resolve changes its
    // printed line but not the exit code.
    return FAILED(hr) ? 1 : 0;
}

int EditOptions(const ModuleLoader& module, const Options& o)
{
    CDesktop desktop;
    if (!OpenDesktopOptions(desktop, o)) return 1;
    CScriptedUiDriver driver;
    // Each script is parsed before the factory is fetched, so a bad one ends the command with 2
    // and no dialog is opened.
    for (const std::string& s : o.uiScripts) {
        AString error;
        if (!driver.AddScript(AString::FromUTF8(s), &error)) {
            std::fprintf(stderr, "tarvic-host: bad --ui script: %s\n", Narrow(error).c_str());
            return 2;
        }
    }
    // Declared after the driver, so it is destroyed first and the driver outlives its use by the
    // scope.
    CScopedUiDriver scope(&driver);
    IFactory* factory = GetFactory(module);
    if (!factory) return 1;
    if (!factory->InitializeFactory(&desktop)) {
        std::fprintf(stderr, "tarvic-host: the factory did not initialise\n");
        factory->Release();
        return 1;
    }
    // Without scripts the dialog is still opened once; with three scripts it is opened three
    // times.
    size_t runs = o.uiScripts.empty() ? 1 : o.uiScripts.size();
    for (size_t i = 0; i < runs; ++i) factory->ShowCircuitOptions();
    for (const UiDialogRecord& r : driver.Records()) {
        std::printf("dialog %u \"%s\" ->%s\n", r.templateId, Narrow(r.title).c_str(), r.result == IDOK ? " OK" : " Cancel");
        for (const AString& e : r.errors) std::printf("  problem: %s\n", Narrow(e).c_str());
    }
    factory->Release();
    // A failed write does not show in the dialog's result, so the store is asked here. The
    // defaults are printed only when there is no such error, so that values which never reached
    // the file are not reported as stored.
    const std::string& saveError = desktop.GetOptionStore().SaveError();
    if (!saveError.empty()) {
        std::fprintf(stderr, "tarvic-host: the options were not stored: %s\n", saveError.c_str());
        return 1;
    }
    PrintDefaults(desktop);
    return 0;
}

int CheckExports(ModuleLoader& module)
{
    auto get = reinterpret_cast<GetFactoryFn>(module.Symbol("DllGetFactoryInterface"));
    auto canUnload = reinterpret_cast<HResultFn>(module.Symbol("DllCanUnloadNow"));
    // All the entry points are looked up before any is called; if one is missing, the command
    // stops here with 1. Beyond this point the exit code is 0 and the findings are in the printed
    // lines.
    bool ok = get && canUnload && module.Symbol("DllGetClassObject") && module.Symbol("DllRegisterServer") &&
              module.Symbol("DllUnregisterServer");
    std::printf("exports %s\n", ok ? "present" : "missing");
    if (!ok) return 1;
    std::printf("DllCanUnloadNow before: %s\n", Hex(canUnload()).c_str());
    // Asks for an interface other than IFactory, and asks DllCanUnloadNow again afterwards to show
    // whether the request changed its answer.
    void* unknown = get(IID_IClassFactory);
    std::printf("unknown interface: %s\n", unknown ? "pointer" : "null");
    std::printf("DllCanUnloadNow after unknown: %s\n", Hex(canUnload()).c_str());
    // Two requests should give one object with two references. b stays valid after a is released
    // because it holds a reference of its own, and the count that b's Release returns is what is
    // left after both.
    auto* a = static_cast<IFactory*>(get(IidOf<IFactory>()));
    auto* b = static_cast<IFactory*>(get(IidOf<IFactory>()));
    std::printf("same factory: %s\n", a && a == b ? "yes" : "no");
    if (a) a->Release();
    ULONG left = b ? b->Release() : 0;
    std::printf("references left: %u\n", static_cast<unsigned>(left));
    std::printf("DllCanUnloadNow after release: %s\n", Hex(canUnload()).c_str());
    // Once the module is gone, the host finds none of its texts (and reads no freed memory).
    const bool unloaded = module.Unload();
    std::printf("module unloaded: %s\n", unloaded ? "yes" : "no (still mapped)");
    const std::string text = CommandText(55537);
    std::printf("module text after unload: %s\n", text.empty() ? "none" : text.c_str());
    return 0;
}

// The module used as the environment uses it: its factory started on a desktop, a design
// made in a project, a text of its string table read. False when a step fails.
bool UseModule(const ModuleLoader& module)
{
    CDesktop desktop;
    auto project = std::make_unique<CProject>(L"Project1");
    desktop.SetActiveProject(project.get());
    IFactory* factory = GetFactory(module);
    if (!factory) return false;
    bool ok = factory->InitializeFactory(&desktop);
    // After a failed initialisation no design is made, but the function does not return early: the
    // teardown below runs either way and ok carries the failure out.
    IDesign* design = ok ? factory->CreateDesign(project.get(), AString(L"Amp"), 0) : nullptr;
    if (design) project->AddDesign(design);  // the project frees it
    ok = ok && design != nullptr;
    ok = ok && !CommandText(55537).empty();
    // The designs go before the factory does.
    desktop.SetActiveProject(nullptr);
    // The desktop was given only a raw pointer to the project, so it had to drop it before the
    // project is destroyed. The reset frees the design while the factory that made it is still
    // held.
    project.reset();
    factory->UninitializeFactory();
    factory->Release();
    return ok;
}

// Uses the module, unloads it with its addresses kept out of reuse, loads it again and uses
// it once more: what the module left registered with the host must not lead into the copy
// that is gone.
int Reload(ModuleLoader& module)
{
    // A failed first use does not stop the command. The module is still unloaded and tried again,
    // and both uses have to succeed for exit code 0.
    const bool used = UseModule(module);
    std::printf("module used: %s\n", used ? "yes" : "no");
    const bool unloaded = module.Unload(true);
    std::printf("module unloaded: %s\n", unloaded ? "yes" : "no (still mapped)");
    // A failed load has to end the command, since UseModule would look for its entry point in a
    // module that is not there.
    if (!module.Load(module.Path())) {
        std::fprintf(stderr, "tarvic-host: cannot load module %s again: %s\n", module.Path().c_str(),
                     module.Error().c_str());
        return 1;
    }
    const bool again = UseModule(module);
    std::printf("module used again: %s\n", again ? "yes" : "no");
    return used && again ? 0 : 1;
}

} // namespace

// The names here must match the dispatch in RunFactoryCommand, which takes any name it does not
// know for "exports".
bool IsFactoryCommand(const std::string& command)
{
    return command == "factory" || command == "register" || command == "unregister" || command == "options" ||
           command == "exports" || command == "reload";
}

const char* FactoryCommandsUsage()
{
    return "  factory [--options FILE]   initialise the product factory and list what the module added\n"
           "  register --registry FILE   register the module's COM classes in a registry file\n"
           "  unregister --registry FILE remove them again\n"
           "  options [--options FILE] [--ui SCRIPT]...\n"
           "                             run the circuit options dialog once per script\n"
           "                             (e.g. \"check 1176=1; text 1179=FFT; click 1\")\n"
           "  exports                    check the module's entry points\n"
           "  reload                     use the module, unload it, load it again and use it again\n";
}

// args must hold at least the command, since args[0] is read without a check. Callers ask
// IsFactoryCommand first.
int RunFactoryCommand(ModuleLoader& module, const std::vector<std::string>& args)
{
    Options o;
    if (!ParseOptions(args, o)) {
        std::fprintf(stderr, "tarvic-host: %s\n", o.error.c_str());
        return 2;
    }
    const std::string& c = args[0];
    if (c == "factory") return ListFactory(module, o);
    if (c == "register") return Register(module, o, true);
    if (c == "unregister") return Register(module, o, false);
    if (c == "options") return EditOptions(module, o);
    if (c == "reload") return Reload(module);
    return CheckExports(module);
}

} // namespace host
