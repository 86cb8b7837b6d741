#include "tools/host/DesignCommands.h"

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Factory.h"
#include "platform/host/design/ProjectDesigns.h"
#include "tools/host/Project.h"

#include "platform/host/core/TabFile.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace host {

namespace {

using GetFactoryFn = void* (*)(const GUID&);

constexpr std::uintmax_t kMaxScriptBytes = 64u << 20;

// Splits a script line into words: blanks separate, single quotes group ('' is a quote).
bool SplitLine(const std::string& line, std::vector<std::string>& words, std::string& error)
{
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        std::string word;
        if (line[i] == '\'') {
            ++i;
            for (;;) {
                if (i >= line.size()) {
                    error = "unterminated quote";
                    return false;
                }
                if (line[i] == '\'') {
                    if (i + 1 < line.size() && line[i + 1] == '\'') {
                        word += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                word += line[i++];
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        words.push_back(word);
    }
    return true;
}

class Session {
public:
    Session(IFactory* factory, const std::string& path) : m_factory(factory), m_path(path) {}
    ~Session()
    {
        // The designs go before the module's factory does.
        m_project.reset();
    }

    bool Open(std::string& error)
    {
        struct stat st;
        if (::stat(m_path.c_str(), &st) != 0) {
            if (errno == ENOENT) return true;  // a new project
            error = m_path + ": " + tabfile::SystemCause(errno);
            return false;
        }
        if (!m_file.Open(m_path)) {
            error = m_file.Error();
            return false;
        }
        return design_io::ReadProjectDesigns(*m_factory, *m_project, m_file.Root(), m_other, error);
    }

    DesignBase* Make(const AString& name, int flag)
    {
        IDesign* design = m_factory->CreateDesign(m_project.get(), name, flag);
        auto* base = dynamic_cast<DesignBase*>(design);
        if (!base) {
            delete design;
            return nullptr;
        }
        m_project->AddDesign(base);
        return base;
    }

    DesignBase* Find(const std::string& name) { return design_io::FindDesign(*m_project, AString(name)); }

    bool Save(const std::string& path, std::string& error)
    {
        io::CBlock root(Project::kTopBlockName);
        design_io::WriteProjectDesigns(*m_project, m_other, root);
        m_file.Root() = root;
        if (!m_file.Save(path)) {
            error = m_file.Error();
            return false;
        }
        return true;
    }

private:
    IFactory* m_factory;
    std::string m_path;
    std::unique_ptr<CProject> m_project = std::make_unique<CProject>(L"Project1");
    Project m_file;
    std::vector<std::shared_ptr<io::CBlock_item>> m_other;
};

// A data block's own block as a script argument.
ScriptArgInfo BlockArg(const wchar_t* itemName, const std::string& name, const io::CBlock& extra)
{
    io::CBlock b(itemName);
    b << io::CBlock_named_value(L"name", io::CBlock_value(AString(name)));
    for (auto it = extra.begin(); it != extra.end(); ++it) b.Append(*it);
    return ScriptArgInfo(b);
}

io::CBlock TemperatureItems(const std::string& value)
{
    io::CBlock extra;
    io::CBlock_func f(L"temperaturedata");
    f << io::CBlock_value(0) << io::CBlock_value(AString(value));
    extra << f;
    return extra;
}

io::CBlock IncludeItems(const std::string& path)
{
    io::CBlock extra;
    extra << io::CBlock_named_value(L"filename", io::CBlock_value(AString(path)));
    extra << io::CBlock_named_value(L"filelocation", io::CBlock_value(0));
    return extra;
}

bool RunScriptStep(DesignBase* design, const wchar_t* command, const std::vector<ScriptArgInfo>& args,
                   std::string& error)
{
    IScriptModule* script = design->GetScriptModule(L"DataBlock");
    if (!script) {
        error = "the design has no data blocks";
        return false;
    }
    AString out, err;
    if (!script->RunScriptCommand(command, args, out, err)) {
        error = err.UTF8();
        return false;
    }
    std::printf("%s", out.UTF8().c_str());
    return true;
}

// One step of the script; false with `error` set when it fails.
bool RunStep(Session& s, const std::vector<std::string>& w, std::string& error)
{
    const std::string& op = w[0];
    auto need = [&](size_t n) {
        if (w.size() == n) return true;
        error = op + ": expected " + std::to_string(n - 1) + " arguments";
        return false;
    };
    if (op == "new-design") {
        if (!need(2)) return false;
        if (s.Find(w[1])) {
            error = "a design named '" + w[1] + "' exists";
            return false;
        }
        if (!s.Make(AString(w[1]), 0)) {
            error = "the module makes no design";
            return false;
        }
        std::printf("design '%s' created\n", w[1].c_str());
        return true;
    }
    if (op == "save") {
        if (w.size() > 2) return need(2);
        return s.Save(w.size() == 2 ? w[1] : std::string(), error);
    }
    if (w.size() < 2) {
        error = op + ": no design named";
        return false;
    }
    DesignBase* d = s.Find(w[1]);
    if (!d) {
        error = "no design named '" + w[1] + "'";
        return false;
    }
    if (op == "undo" || op == "redo") {
        if (!need(2)) return false;
        const AString text = op == "undo" ? d->GetCommandProcessor().GetUndoText() : d->GetCommandProcessor().GetRedoText();
        if (!(op == "undo" ? d->Undo() : d->Redo())) {
            error = "nothing to " + op;
            return false;
        }
        std::printf("%s %s\n", op.c_str(), text.UTF8().c_str());
        return true;
    }
    if (op == "list") return need(2) && RunScriptStep(d, L"List", {}, error);
    if (op == "add-temperature")
        return need(4) && RunScriptStep(d, L"AddTemperatureDataBlock",
                                        {BlockArg(L"temperatureblock", w[2], TemperatureItems(w[3]))}, error);
    if (op == "add-include")
        return need(4) &&
               RunScriptStep(d, L"AddNetlistDataBlock", {BlockArg(L"includeblock", w[2], IncludeItems(w[3]))}, error);
    if (op == "edit-temperature")
        return need(5) && RunScriptStep(d, L"EditTemperatureDataBlock",
                                        {ScriptArgInfo(AString(), AString(w[2])),
                                         BlockArg(L"temperatureblock", w[3], TemperatureItems(w[4]))},
                                        error);
    if (op == "rename")
        return need(4) && RunScriptStep(d, L"Rename",
                                        {ScriptArgInfo(AString(), AString(w[2])), ScriptArgInfo(AString(), AString(w[3]))},
                                        error);
    if (op == "remove") return need(3) && RunScriptStep(d, L"Remove", {ScriptArgInfo(AString(), AString(w[2]))}, error);
    error = "unknown step '" + op + "'";
    return false;
}

}  // namespace

bool IsDesignCommand(const std::string& command) { return command == "design"; }

const char* DesignCommandsUsage()
{
    return "  design <project> <script>  run a design script on a project (created when missing);\n"
           "                            steps, one a line: new-design D | add-temperature D NAME VALUE |\n"
           "                            add-include D NAME PATH | edit-temperature D NAME NEWNAME VALUE |\n"
           "                            rename D OLD NEW | remove D NAME | undo D | redo D | list D | save [PATH]\n";
}

int RunDesignCommand(const ModuleLoader& module, const std::vector<std::string>& args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "usage:\n%s", DesignCommandsUsage());
        return 2;
    }
    std::string script, cause;
    switch (tabfile::ReadWhole(args[2], kMaxScriptBytes, script, &cause)) {
    case tabfile::ReadStatus::kRead: break;
    case tabfile::ReadStatus::kMissing: cause = tabfile::SystemCause(ENOENT); break;
    case tabfile::ReadStatus::kTooLarge: cause = "too large for a script"; break;
    case tabfile::ReadStatus::kUnreadable: break;
    }
    if (!cause.empty()) {
        std::fprintf(stderr, "tarvic-host: cannot read script %s: %s\n", args[2].c_str(), cause.c_str());
        return 1;
    }
    std::istringstream in(script);
    auto get = reinterpret_cast<GetFactoryFn>(module.Symbol("DllGetFactoryInterface"));
    IFactory* factory = get ? static_cast<IFactory*>(get(IidOf<IFactory>())) : nullptr;
    if (!factory) {
        std::fprintf(stderr, "tarvic-host: the module hands out no factory\n");
        return 1;
    }
    CDesktop desktop;
    factory->InitializeFactory(&desktop);
    int rc = 0;
    {
        Session session(factory, args[1]);
        std::string error;
        if (!session.Open(error)) {
            std::fprintf(stderr, "tarvic-host: cannot open project %s\n", error.c_str());
            rc = 1;
        }
        std::string line;
        int lineNo = 0;
        while (rc == 0 && std::getline(in, line)) {
            ++lineNo;
            std::vector<std::string> words;
            if (!SplitLine(line, words, error) || (!words.empty() && words[0] == "save" && words.size() == 1 &&
                                                   !session.Save(args[1], error))) {
                std::fprintf(stderr, "tarvic-host: %s:%d: %s\n", args[2].c_str(), lineNo, error.c_str());
                rc = 1;
                break;
            }
            if (words.empty() || (words[0] == "save" && words.size() == 1)) {
                if (!words.empty()) std::printf("project saved: %s\n", args[1].c_str());
                continue;
            }
            if (!RunStep(session, words, error)) {
                std::fprintf(stderr, "tarvic-host: %s:%d: %s\n", args[2].c_str(), lineNo, error.c_str());
                rc = 1;
            } else if (words[0] == "save") {
                std::printf("project saved: %s\n", words[1].c_str());
            }
        }
    }
    factory->UninitializeFactory();
    factory->Release();
    return rc;
}

}  // namespace host
