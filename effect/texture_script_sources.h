// The texts of the three host scripts, kept in the library.
#pragma once

const char* ScaleTextureScriptSource();
const char* TextTextureScriptSource();
const char* GlyphTextureScriptSource();
