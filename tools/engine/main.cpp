// tarvic-engine: the stand-in simulator engine, a local COM server started by the host's
// activation. "-regserver" registers it in the registry file the host names to it.
#include "engine/OrvelEngineInterfaces.h"
#include "platform/win/CodePage.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"
#include "tools/engine/StandInEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

int RegisterServer()
{
    const char* file = std::getenv(win::kRegistryFileVariable);
    if (!file || !*file) {
        std::fprintf(stderr, "tarvic-engine: no registry file named (%s)\n", win::kRegistryFileVariable);
        return 1;
    }
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        std::fprintf(stderr, "tarvic-engine: cannot tell its own path\n");
        return 1;
    }
    HRESULT hr = win::Registry::Instance().Open(file);
    if (SUCCEEDED(hr))
        hr = win::com::RegisterLocalServer(kOrvelEngineProgId, CLSID_OrvelEngine, win::Utf8ToWide(self.string()));
    if (FAILED(hr)) {
        std::fprintf(stderr, "tarvic-engine: cannot register in %s (0x%08X)\n", file, static_cast<unsigned>(hr));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    orvel_engine::RegisterInterfaces();
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-regserver") == 0 || std::strcmp(argv[i], "/regserver") == 0) return RegisterServer();
    if (!win::com::IsEmbedding()) {
        std::fprintf(stderr, "usage: tarvic-engine -regserver\n"
                             "  (otherwise it is started by the host's activation of \"Orvelsimengine.OrvelEngineV3\")\n");
        return 2;
    }
    engine_tool::InstallEngineMessageHandling();
    HRESULT hr = win::com::ServeEmbedding(CLSID_OrvelEngine, &engine_tool::StandInEngine::Create);
    std::fflush(nullptr);
    // Jobs may still run on their threads: the process ends without unwinding them.
    _exit(FAILED(hr) ? 1 : 0);
}
