// The host process keeps the system GL loaded for its whole life, as a real host does its own.
#pragma once

namespace hostsim {

// Sets GLX up on a fresh X connection (which loads the GL vendor library, the driver and what
// they need), marks every library then loaded as never to be unloaded, and closes the
// connection again. Without it the GL libraries come and go with the effect's last context,
// and leak reports at exit lose the names of the driver's frames, so that its own known leaks
// can no longer be told from the effect's. No connection, and with it none of the driver's
// threads, is left open: the leak checker stops and walks every thread at exit, and driver
// threads still running (or being ended by the driver's own exit handler) then can crash it.
// Does nothing without a display. On Windows it pins opengl32.dll, and only that.
void KeepSystemGLLoaded();

}  // namespace hostsim
