// How render/platform/library_lifetime.h learns of an unload on Windows: the library's entry point
// (effect/platform/windows/library_entry.cpp) says so at DLL_PROCESS_DETACH for an unload, before
// the C runtime runs the static destructors.
#pragma once

void MarkLibraryUnloading();
