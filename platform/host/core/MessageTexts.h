// The message texts of the host's message libraries: the message window builds a message's
// text from the text registered for its library and number.
#pragma once

#include <vector>

#include "platform/host/core/AString.h"

// Registers the text of message `number` of the library with base `base`: "%1", "%2", ...
// stand for the message's arguments in the order they were added ("%%" is a percent sign).
// A later registration of the same message replaces the text. The host's own libraries
// (7000, the simulator engine's messages) have their texts from the start.
void RegisterMessageText(int base, int number, const AString& text);
// The registered text, or empty.
AString GetRegisteredMessageText(int base, int number);
// Whether any text of the library is registered.
bool HasMessageTexts(int base);
// A text with its "%N" replaced by the arguments (a missing argument stays "%N").
AString FormatMessageText(const AString& text, const std::vector<AString>& arguments);
