// The stand-in host's packing commands: a solution file packed, a packed file unpacked.
#include <exception>
#include <memory>
#include <string>

#include "network/CoSimulationExportVisitor.h"
#include "network/ENMFListing.h"
#include "network/NetworkDataSolution.h"
#include "network/NetworkListing.h"
#include "platform/host/core/TabFile.h"

// A null path or callback returns 1 without a report, since error itself may be the missing one.
// Past that check, a std::exception becomes reason text instead of crossing the C interface.
extern "C" int TarvicPackNetworkFile(const char* path, int binary, void (*out)(const char*, size_t, void*),
                                     void (*error)(const char*, void*), void* context)
{
    if (!path || !out || !error)
        return 1;
    // The prefix comes first so that whichever step fails only has to append its cause, and the
    // one error call at the end serves them all.
    std::string reason = std::string("cannot pack network file ") + path + ": ";
    try {
        std::unique_ptr<CNetworkDataSolution> solution(ReadNetworkSolutionFile(path, reason));
        if (solution) {
            CCoSimulationExportVisitor visitor(binary != 0, false);
            if (solution->Accept(&visitor)) {
                std::string bytes;
                if (binary != 0) {
                    // One byte per character of the binary form.
                    bytes.reserve(visitor.m_PackedText.size());
                    // Each character is cut to its low eight bits: 0x00E9 gives the one byte E9,
                    // where UTF-8 would give C3 A9 and shift all that follows.
                    for (wchar_t c : visitor.m_PackedText)
                        bytes.push_back(static_cast<char>(static_cast<unsigned char>(c)));
                } else {
                    bytes = visitor.m_PackedText.UTF8();
                }
                // The size goes along because binary data may contain zero bytes. The buffer is
                // local, so the receiver must copy what it keeps before returning.
                out(bytes.data(), bytes.size(), context);
                return 0;
            }
            reason.append("the solution cannot be packed\n");
        }
    } catch (const std::exception& e) {
        reason.append(e.what()).append("\n");
    }
    error(reason.c_str(), context);
    return 1;
}

extern "C" int TarvicUnpackNetworkFile(const char* path, void (*out)(const char*, void*),
                                       void (*error)(const char*, void*), void* context)
{
    if (!path || !out || !error)
        return 1;
    std::string reason = std::string("cannot unpack network file ") + path + ": ";
    try {
        std::string bytes;
        std::string cause;
        const tabfile::ReadStatus status = tabfile::ReadWhole(path, kMaxModelFileBytes, bytes, &cause);
        if (status != tabfile::ReadStatus::kRead) {
            AppendModelFileReadFailure(reason, status, cause);
        } else {
            const AString text = AString::FromUTF8(bytes);
            // The BSTR can be freed before the result is used: unpacking first converts the text
            // into its own buffer, and it catches std::exception itself, so a malformed string
            // reaches the free too.
            BSTR packed = SysAllocStringLen(text.data(), static_cast<unsigned>(text.size()));
            std::unique_ptr<CNetworkDataSolution> solution(UnpackNetworkSolution(packed));
            SysFreeString(packed);
            if (solution) {
                out(ListNetworkSolution(*solution, {}, false).c_str(), context);
                return 0;
            }
            reason.append("no network solution in the packed text\n");
        }
    } catch (const std::exception& e) {
        reason.append(e.what()).append("\n");
    }
    error(reason.c_str(), context);
    return 1;
}
