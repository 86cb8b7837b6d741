// The output names of a DC operating point as the bias display reads them: node voltages
// "V(path.net)", branch currents "I<pin>(<element>)", the instance paths inside them and
// the aliases that name the output another output stands for.
#pragma once

#include "platform/host/core/AString.h"

#include <vector>

// The text of a voltage output name without its first two and its last character (the
// "V(" and ")"), split at "."; false, with `parts` empty, for a name too short to hold them.
bool SplitVoltageOutputName(const AString& name, std::vector<AString>& parts);

// A current output name without its first and last character: the text before the first
// "(" is the pin text (may be empty), the rest the element text. False for a name too short
// to hold both characters, or without "(".
bool SplitCurrentOutputName(const AString& name, AString& pin, AString& element);

// An instance-path part "text/name": the child instance's name (after the last "/"); false
// for a part of another form (no "/", or nothing after it).
bool InstancePathChild(const AString& part, AString& child);

// The net an alias voltage output names: the alias without its first two and its last
// character, from after its last "." when it has one. False when the alias is too short.
bool NetNameFromAlias(const AString& alias, AString& net);

// The voltage source an alias current output names: the alias without its last character
// and without everything up to its first "(", from after its last "."; when that reads "V"
// followed by a name, the name. False otherwise.
bool VoltageSourceFromAlias(const AString& alias, AString& component);
