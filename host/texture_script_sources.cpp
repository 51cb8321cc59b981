#include "host/texture_script_sources.h"

// The script texts arrive with the texture commands.
const char* ScaleTextureScriptSource() { return ""; }
const char* TextTextureScriptSource() { return ""; }
const char* GlyphTextureScriptSource() { return ""; }
