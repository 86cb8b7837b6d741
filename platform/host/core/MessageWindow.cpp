#include "platform/host/core/MessageWindow.h"

void MessageWindow::Post(const BrevixMessage& message) { Post(message, current_); }

void MessageWindow::Post(const BrevixMessage& message, const BrevixCommandContext& context) {
    Post(DesktopMessage(message, context));
}

void MessageWindow::Post(const DesktopMessage& message) {
    posted_.push_back(message);
    BrevixMessage& m = posted_.back().GetMessage();
    if (m.GetMessageText().empty()) m.SetMessageText(GetMessageText(m));
}

AString MessageWindow::GetMessageText(const BrevixMessage& m) const {
    if (!m.GetMessageText().empty()) return m.GetMessageText();
    AString library = GetMessageLibraryName(m.GetLibrary());
    if (library.empty()) library = AString::Format("%d", m.GetLibrary());
    AString text = AString::Format("%s %d:", library, m.GetId());
    if (!m.GetText1().empty()) text += L" " + m.GetText1();
    if (!m.GetArguments().empty()) text += L" " + AString::Join(m.GetArguments(), L", ");
    return text;
}

AString MessageWindow::GetLastMessageText() const {
    return posted_.empty() ? AString() : posted_.back().GetMessage().GetMessageText();
}

size_t MessageWindow::CountById(int id, int library) const {
    size_t n = 0;
    for (const DesktopMessage& d : posted_)
        if (d.GetMessage().GetId() == id && (library == -1 || d.GetMessage().GetLibrary() == library)) ++n;
    return n;
}

std::unique_ptr<BrevixMessage> MessageWindow::TakePending() {
    if (pending_.empty()) return nullptr;
    auto m = std::make_unique<BrevixMessage>(std::move(pending_.front()));
    pending_.pop_front();
    return m;
}

void MessageWindow::FlushPending(const BrevixCommandContext& context) {
    while (!pending_.empty()) {
        BrevixMessage m = std::move(pending_.front());
        pending_.pop_front();
        Post(m, context);
    }
}
