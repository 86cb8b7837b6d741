// Room for texts that grow large (a netlist of a million lines): the text grows by doubling,
// and once large it moves to memory the system may back with large pages, so the first touch
// of each new small page is not paid again and again as the text grows.
#pragma once

#include <cstddef>

#include "platform/host/core/AString.h"

// Makes room in `text` for at least `extra` more characters without changing its content.
void ReserveTextRoom(AString& text, size_t extra);
