// Stands for the host's message handler of a design (GetIMessageHandler): messages gathered
// while the design is worked on (a netlist written, a run ended), shown in the desktop's
// message window when the handler is flushed.
#pragma once

#include "platform/host/core/Message.h"

#include <vector>

class IDesktop;

class DesignMessageHandler {
public:
    // One flush: the host's code and flag, its context and how many messages it showed.
    struct Flush {
        int code = 0;
        bool flag = false;
        BrevixCommandContext context;
        size_t count = 0;
    };

    explicit DesignMessageHandler(IDesktop* desktop = nullptr) : m_desktop(desktop) {}
    void SetDesktop(IDesktop* desktop) { m_desktop = desktop; }

    void AddMessage(const BrevixMessage& message) { m_messages.push_back(message); }
    size_t GetMessageCount() const { return m_messages.size(); }
    const std::vector<BrevixMessage>& GetMessages() const { return m_messages; }
    // Posts the gathered messages, oldest first, with the context to the desktop's message
    // window (none: they are dropped) and forgets them; answers how many there were.
    size_t FlushMessages(int code, bool flag, const BrevixCommandContext& context);
    const std::vector<Flush>& GetFlushes() const { return m_flushes; }

private:
    IDesktop* m_desktop;
    std::vector<BrevixMessage> m_messages;
    std::vector<Flush> m_flushes;
};
