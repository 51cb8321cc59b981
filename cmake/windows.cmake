# What the 64-bit Windows build alone needs, cross-compiled with MinGW-w64
# (cmake/mingw-w64-x86_64.cmake) against the libraries scripts/build-windows-deps makes: the
# imported static libraries of that prefix, and Numbrell.aex linked statically so that it needs
# only Windows' own DLLs. Included by CMakeLists.txt.
enable_language(RC)

if(NOT NUMBRELL_WINDOWS_DEPS OR NOT EXISTS ${NUMBRELL_WINDOWS_DEPS}/lib/libcairo.a)
  message(FATAL_ERROR "NUMBRELL_WINDOWS_DEPS must name the prefix scripts/build-windows-deps prints")
endif()

# The compiler's runtime (libstdc++, libgcc, winpthread) goes inside each binary.
add_link_options(-static)

# A static library of the cross-built prefix, with what it needs after it.
function(numbrell_windows_library name file)
  add_library(${name} STATIC IMPORTED)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${NUMBRELL_WINDOWS_DEPS}/lib/${file}
    INTERFACE_INCLUDE_DIRECTORIES ${NUMBRELL_WINDOWS_DEPS}/include)
  if(ARGN)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARGN}")
  endif()
endfunction()
numbrell_windows_library(win::glew libglew32.a opengl32)
set_property(TARGET win::glew APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS GLEW_STATIC GLEW_NO_GLU)
numbrell_windows_library(win::pixman libpixman-1.a)
# zlib is Debian's own MinGW-w64 build.
add_library(win::zlib STATIC IMPORTED)
set_target_properties(win::zlib PROPERTIES IMPORTED_LOCATION /usr/x86_64-w64-mingw32/lib/libz.a)
numbrell_windows_library(win::png libpng16.a win::zlib)
numbrell_windows_library(win::freetype libfreetype.a win::zlib)
numbrell_windows_library(win::cairo libcairo.a win::pixman win::png win::freetype gdi32 msimg32)
set_property(TARGET win::cairo APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS CAIRO_WIN32_STATIC_BUILD)
set_property(TARGET win::cairo APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${NUMBRELL_WINDOWS_DEPS}/include/cairo)
numbrell_windows_library(win::duktape libduktape.a)
numbrell_windows_library(win::gtest libgtest.a)
numbrell_windows_library(win::gtest_main libgtest_main.a win::gtest)

# nlohmann-json and CLI11 are headers only: Debian's serve every compiler.
set(NUMBRELL_HEADER_ONLY ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${NUMBRELL_HEADER_ONLY})
file(CREATE_LINK /usr/include/nlohmann ${NUMBRELL_HEADER_ONLY}/nlohmann SYMBOLIC)
file(CREATE_LINK /usr/include/CLI ${NUMBRELL_HEADER_ONLY}/CLI SYMBOLIC)

set(NUMBRELL_EFFECT_LIBRARIES win::glew win::cairo user32 gdi32 shell32)
# The property list is the resource "PIPL"; the .def exports EffectMain alone; the library's own
# entry point wraps the C runtime's.
set(NUMBRELL_EFFECT_LIBRARY_SOURCES effect/Numbrell.rc effect/Numbrell.def effect/platform/windows/library_entry.cpp)
set(NUMBRELL_HOST_LIBRARIES win::cairo win::duktape win::zlib)
set(NUMBRELL_HOST_PUBLIC_INCLUDES ${NUMBRELL_HEADER_ONLY})
set(NUMBRELL_TEST_LIBRARIES win::gtest_main)
set(NUMBRELL_TEST_DISCOVERY DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
# The prefix has no benchmark library.
set(NUMBRELL_BENCH OFF)

# The effect library: Numbrell.aex.
function(numbrell_effect_library target)
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".aex")
  target_compile_definitions(${target} PRIVATE "NUMBRELL_EXPORT=__declspec(dllexport)")
  target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--entry=NumbrellLibraryEntry)
endfunction()

function(numbrell_host_executable target)
endfunction()

# Shipped stripped: the debug information and symbols (two thirds of the file, and the build
# machine's paths) go to NAME.debug beside it, which a debugger finds through the debug link.
find_program(NUMBRELL_OBJCOPY x86_64-w64-mingw32-objcopy REQUIRED)
function(numbrell_shipped_library target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${NUMBRELL_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${NUMBRELL_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
      $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}> VERBATIM)
endfunction()
