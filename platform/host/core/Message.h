// Stand-in for the host's message objects (BrevixMessage, DesktopMessage) and its
// message-library registry (RegisterMessageLibrary).
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/CommandContext.h"

// One message for the message window: severity, three numbers (the library base, the
// entry within the library and the message id), the kind of element it is about, two
// texts and its arguments in the order they were added.
class BrevixMessage {
public:
    enum Severity { kWarning = 0, kError = 1, kInfo = 2 };

    BrevixMessage() = default;
    BrevixMessage(int severity, int library, int index, int id, int elementKind,
                  const AString& text1 = AString(), const AString& text2 = AString())
        : severity_(severity), library_(library), index_(index), id_(id), elementKind_(elementKind),
          text1_(text1), text2_(text2) {}

    int GetSeverity() const { return severity_; }
    int GetLibrary() const { return library_; }
    int GetIndex() const { return index_; }
    int GetId() const { return id_; }
    int GetElementKind() const { return elementKind_; }
    const AString& GetText1() const { return text1_; }
    const AString& GetText2() const { return text2_; }

    // Arguments are kept in the order added; `flag` is the caller's position number
    // (kept for reading back; -1 when not given).
    void AddArgument(const AString& value, int flag = -1);
    void AddArgument(const char* value, int flag = -1) { AddArgument(AString(value), flag); }
    void AddArgument(const wchar_t* value, int flag = -1) { AddArgument(AString(value), flag); }
    void AddArgument(int value, int flag = -1);
    void AddArgument(double value, int flag = -1);
    const std::vector<AString>& GetArguments() const { return arguments_; }
    const std::vector<int>& GetArgumentFlags() const { return argumentFlags_; }

    // The localised text, once the message window has built it.
    void SetMessageText(const AString& text) { messageText_ = text; }
    const AString& GetMessageText() const { return messageText_; }

    // The message as one text (for passing between processes) and back. Unpack accepts
    // only what Pack writes; on a malformed text it answers false and leaves the
    // message unchanged.
    AString Pack() const;
    bool Unpack(const AString& packed);

    bool operator==(const BrevixMessage& o) const;

private:
    int severity_ = kInfo;
    int library_ = 0;
    int index_ = 0;
    int id_ = 0;
    int elementKind_ = 0;
    AString text1_;
    AString text2_;
    std::vector<AString> arguments_;
    std::vector<int> argumentFlags_;
    AString messageText_;
};

// A message with the place it belongs to.
class DesktopMessage {
public:
    DesktopMessage() = default;
    DesktopMessage(const BrevixMessage& message, IProject* project, IDesignEditorInstance* designInstance,
                   IEditor* editor = nullptr, const void* module = nullptr, const AString& text = AString())
        : message_(message), context_(project, editor, designInstance, text), module_(module) {}
    DesktopMessage(const BrevixMessage& message, const BrevixCommandContext& context)
        : message_(message), context_(context) {}

    const BrevixMessage& GetMessage() const { return message_; }
    BrevixMessage& GetMessage() { return message_; }
    const BrevixCommandContext& GetContext() const { return context_; }
    const void* GetModule() const { return module_; }

private:
    BrevixMessage message_;
    BrevixCommandContext context_;
    const void* module_ = nullptr;
};

// Registers the name of a message library by its base number ("Tarvic" for 24000).
// A later registration of the same base replaces the name.
void RegisterMessageLibrary(int base, const char* name);
// The registered name, or empty when the base is unknown.
AString GetMessageLibraryName(int base);
