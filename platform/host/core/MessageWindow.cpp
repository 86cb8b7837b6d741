/*
 * Turns messages into readable text and keeps them in the order posted. Every Post overload ends
 * in the DesktopMessage one, which stores the message, fills in a missing text and, for an error,
 * updates the process-wide count and last text shared by all windows. Pending messages stay
 * outside this path, without text or count, until FlushPending posts them or TakePending hands
 * them out.
 */
#include "platform/host/core/MessageWindow.h"

#include "platform/host/core/MessageTexts.h"
#include "platform/host/core/PostedErrors.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<size_t> errorsPosted{0};
std::mutex lastErrorLock;
AString lastError;
}  // namespace

void MessageWindow::Post(const BrevixMessage& message) { Post(message, current_); }

void MessageWindow::Post(const BrevixMessage& message, const BrevixCommandContext& context) {
    Post(DesktopMessage(message, context));
}

void MessageWindow::Post(const DesktopMessage& message) {
    posted_.push_back(message);
    // The reference points into the vector, so the text goes to the stored copy and not the
    // caller's message. A text built here stays as it is when other texts are registered later.
    BrevixMessage& m = posted_.back().GetMessage();
    if (m.GetMessageText().empty()) m.SetMessageText(GetMessageText(m));
    if (m.GetSeverity() == BrevixMessage::kError) {
        {
            const std::lock_guard<std::mutex> lock(lastErrorLock);
            lastError = m.GetMessageText();
        }
        // Counted after the text is stored, so a thread that sees the higher count finds this text
        // or a newer one.
        ++errorsPosted;
    }
}

size_t GetErrorsPosted() { return errorsPosted.load(); }

AString GetLastPostedErrorText()
{
    const std::lock_guard<std::mutex> lock(lastErrorLock);
    return lastError;
}

AString MessageWindow::GetMessageText(const BrevixMessage& m) const {
    if (!m.GetMessageText().empty()) return m.GetMessageText();
    const std::vector<AString>& arguments = m.GetArguments();
    // A message of no library and no message number is a plain text, its arguments after it.
    if (m.GetLibrary() == 0 && m.GetId() == 0) {
        AString text = m.GetText1();
        // Text1 "Net" with arguments a and b gives "Net: a, b"; without text1 it gives "a, b".
        if (!arguments.empty()) text += (text.empty() ? AString() : AString(L": ")) + AString::Join(arguments, L", ");
        return text;
    }
    // The message's library and number. The engine's translated error messages name their
    // library in the id place and their number in the index place.
    int base = m.GetLibrary(), number = m.GetId();
    // The places shift only when the library itself has no texts and the id is a library that has
    // some: library 3, id 7000, index 12 is then read as message 12 of library 7000.
    if (!HasMessageTexts(base) && HasMessageTexts(m.GetId())) {
        base = m.GetId();
        number = m.GetIndex();
    }
    AString library = GetMessageLibraryName(base);
    if (library.empty()) library = AString::Format("%d", base);
    AString text = AString::Format("%s %d:", library, number);
    const AString registered = GetRegisteredMessageText(base, number);
    if (!registered.empty()) {
        // The element the message is about leads the sentence.
        if (!m.GetText1().empty()) text += L" " + m.GetText1() + L":";
        return text + L" " + FormatMessageText(registered, arguments);
    }
    if (!m.GetText1().empty()) text += L" " + m.GetText1();
    if (!arguments.empty()) text += L" " + AString::Join(arguments, L", ");
    return text;
}

AString MessageWindow::GetLastMessageText() const {
    return posted_.empty() ? AString() : posted_.back().GetMessage().GetMessageText();
}

// Compares the fields as posted, so a message whose id place holds its library is counted under
// that library's number.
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
