// Random templates and property texts through the template expander: after a first byte of
// flags (bit 7: quiet mode), the input's lines are the template and up to eight property
// texts p0..p7. The template writer for many elements must give the same text, after a
// text already written, and advance the internal-net counter alike.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "netlist/ExpandNetlistProp.h"
#include "netlist/OrvelSimIPNetlist.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/schematic/Property.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096) return 0;
    static CDesktop desktop;
    static OrvelSimIPNetlist dialect(nullptr, nullptr, nullptr);
    dialect.SetDesktop(&desktop);
    desktop.GetMessageHandler()->Clear();

    const uint8_t flags = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    PropList props;
    int index = -1;
    while (true) {
        const size_t cut = rest.find('\n');
        const AString text = AString::FromUTF8(rest.substr(0, cut));
        if (index < 0) {
            props.AddText(L"TarvicNetlist", text);
        } else {
            Property* p = props.AddText(AString::Format(L"p%d", index), text);
            p->SetPropFlag(1, (flags >> (index % 8)) & 1);
            p->SetPropFlag(6, index == 3);
        }
        if (cut == std::string_view::npos || ++index >= 8) break;
        rest.remove_prefix(cut + 1);
    }
    const std::vector<AString> pins = {L"in", L"out"};
    int counter = flags;
    bool error = false;
    const AString expanded =
        ExpandNetlistPropEx(props, L"TarvicNetlist", pins, dialect, counter, nullptr, L"C1", (flags & 0x80) != 0, error);
    if ((flags & 0x80) == 0) {
        NetlistTemplateWriter writer(dialect);
        AString written = L"x ";
        int writerCounter = flags;
        writer.Append(written, props, {}, L"TarvicNetlist", pins, writerCounter, L"C1");
        if (written != L"x " + expanded || writerCounter != counter) __builtin_trap();
    }
    return 0;
}
