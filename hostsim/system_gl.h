// The host process keeps the system GL loaded for its whole life, as a real host does its own.
#pragma once

namespace hostsim {

// Opens an X connection with GLX set up on it (which loads the GL vendor library and driver)
// and never closes it. Without it the GL libraries come and go with the effect's last context,
// and leak reports at exit lose the names of the driver's frames, so that its own known leaks
// can no longer be told from the effect's. Does nothing without a display.
void KeepSystemGLLoaded();

}  // namespace hostsim
