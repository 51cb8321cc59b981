/*
 * Defines the three script texts, built at load from their sources, and the render lock.
 */
#include "effect/process_objects.h"

#include "effect/texture_script_sources.h"

const std::string ScaleTextureScript = ScaleTextureScriptSource();
const std::string TextTextureScript = TextTextureScriptSource();
const std::string GlyphTextureScript = GlyphTextureScriptSource();

std::recursive_mutex RenderMutex;
