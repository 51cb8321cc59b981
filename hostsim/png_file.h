// PNG files as the host reads and writes them: the header checked before anything is decoded,
// corrupt files told apart from a lack of memory, and writes that leave a whole file or none.
#pragma once

#include <cairo.h>

#include <string>

namespace hostsim {

struct PngSize {
  long width = 0, height = 0;
};

// The size in the PNG's header, read without decoding the image; throws FileError for a path
// that is not a regular file, a file that is not a PNG, and a header that fails its checksum.
PngSize ReadPngHeader(const std::string& path);

// Decodes the PNG into a new cairo image surface (the caller destroys it) once every chunk of the
// file has passed the host's own check (hostsim/png_layout.h), checksums included; throws
// FileError, saying "corrupt PNG image" for a file that fails the check or does not decode.
cairo_surface_t* ReadPng(const std::string& path);

// Writes the surface as a PNG through a temporary file renamed into place; throws FileError
// naming the path and the system's reason.
void WritePngFile(cairo_surface_t* surface, const std::string& path);

}  // namespace hostsim
