// Module-wide access to the host desktop the product factory was initialised with, for
// every subsystem of the module (null before the factory's initialisation).
#pragma once

class IDesktop;
class MessageWindow;

IDesktop* GetDesktop();
// The desktop's message window (its first operation), or null without a desktop.
MessageWindow* GetDesktopMessageHandler();
