// Stand-in for the host desktop's message window: keeps every posted message with its
// context, builds message texts, and holds a queue of pending messages.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "platform/host/core/Message.h"

// The desktop owns one; tests read back what was posted. User-interface thread only.
class MessageWindow {
public:
    // Posts with the current command context, or with the context given.
    void Post(const BrevixMessage& message);
    void Post(const BrevixMessage& message, const BrevixCommandContext& context);
    void Post(const DesktopMessage& message);

    // The context that plain Post uses (set by whoever runs a command or writes a netlist).
    void SetCurrentContext(const BrevixCommandContext& context) { current_ = context; }
    const BrevixCommandContext& GetCurrentContext() const { return current_; }

    // What was posted, oldest first, each with its text already built.
    const std::vector<DesktopMessage>& GetMessages() const { return posted_; }
    size_t GetCount() const { return posted_.size(); }
    // Text of the last message posted, empty when none.
    AString GetLastMessageText() const;
    // Number of posted messages with the given id (and library, when not -1).
    size_t CountById(int id, int library = -1) const;
    void Clear() { posted_.clear(); }

    // The text of a message: its own message text when set, else
    // "<library name or number> <id>: <text1> <arguments separated by ", ">".
    AString GetMessageText(const BrevixMessage& message) const;

    // Messages waiting to be shown (queued by code that has no context at hand).
    void QueuePending(const BrevixMessage& message) { pending_.push_back(message); }
    // The oldest pending message, removed from the queue; null when none.
    std::unique_ptr<BrevixMessage> TakePending();
    size_t GetPendingCount() const { return pending_.size(); }
    // Posts every pending message with the context, in order.
    void FlushPending(const BrevixCommandContext& context);

private:
    std::vector<DesktopMessage> posted_;
    std::deque<BrevixMessage> pending_;
    BrevixCommandContext current_;
};
