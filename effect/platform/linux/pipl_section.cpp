// Carries the property list in the shared library's ".pipl" section, where the host reads it.
// Linked into the shared library only.
#include "effect/property_list.h"

extern "C" __attribute__((section(".pipl"), used, visibility("hidden")))
constinit const PropertyList kNumbrellPropertyList = BuildPropertyList();
