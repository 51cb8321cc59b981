# The 64-bit Windows build, cross-compiled with MinGW-w64 (cmake/mingw-w64-x86_64.cmake) against
# the libraries scripts/build-windows-deps makes: Numbrell.aex, linked statically so that it needs
# only Windows' own DLLs.
enable_language(RC)

if(NOT NUMBRELL_WINDOWS_DEPS OR NOT EXISTS ${NUMBRELL_WINDOWS_DEPS}/lib/libcairo.a)
  message(FATAL_ERROR "NUMBRELL_WINDOWS_DEPS must name the prefix scripts/build-windows-deps prints")
endif()

add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(NUMBRELL_WERROR)
  add_compile_options(-Werror)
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
find_package(Threads REQUIRED)

# The effect's code, shared by the effect library and the unit tests.
file(GLOB EFFECT_SOURCES CONFIGURE_DEPENDS
  effect/*.cpp effect/platform/*.cpp host/*.cpp animation/*.cpp render/*.cpp render/platform/wgl/*.cpp banner/*.cpp)
list(REMOVE_ITEM EFFECT_SOURCES
  ${CMAKE_SOURCE_DIR}/effect/effect_main.cpp ${CMAKE_SOURCE_DIR}/effect/pipl_section.cpp
  ${CMAKE_SOURCE_DIR}/effect/platform/library_entry_win.cpp)
add_library(numbrell_effect STATIC ${EFFECT_SOURCES})
target_include_directories(numbrell_effect PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(numbrell_effect PUBLIC win::glew win::cairo user32 gdi32 shell32 Threads::Threads)

# The effect: Numbrell.aex, exporting EffectMain alone, with the property list as its resource.
add_library(Numbrell SHARED effect/effect_main.cpp effect/platform/library_entry_win.cpp effect/Numbrell.rc
  effect/Numbrell.def)
set_target_properties(Numbrell PROPERTIES PREFIX "" SUFFIX ".aex" OUTPUT_NAME Numbrell)
target_link_libraries(Numbrell PRIVATE numbrell_effect)
# The library's own entry point wraps the C runtime's.
set(NUMBRELL_LIBRARY_ENTRY -Wl,--entry=NumbrellLibraryEntry)
target_link_options(Numbrell PRIVATE -Wl,--no-undefined ${NUMBRELL_LIBRARY_ENTRY})

# The stand-in host. Each system's calls sit side by side in hostsim/platform/, each file built for
# its own system only.
numbrell_windows_library(win::duktape libduktape.a)
file(GLOB HOSTSIM_SOURCES CONFIGURE_DEPENDS hostsim/*.cpp hostsim/*/*.cpp)
add_library(hostsim STATIC ${HOSTSIM_SOURCES})
target_include_directories(hostsim PUBLIC ${CMAKE_SOURCE_DIR})
# nlohmann-json and CLI11 are headers only: Debian's serve every compiler.
set(NUMBRELL_HEADER_ONLY ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${NUMBRELL_HEADER_ONLY})
file(CREATE_LINK /usr/include/nlohmann ${NUMBRELL_HEADER_ONLY}/nlohmann SYMBOLIC)
file(CREATE_LINK /usr/include/CLI ${NUMBRELL_HEADER_ONLY}/CLI SYMBOLIC)
target_include_directories(hostsim SYSTEM PUBLIC ${NUMBRELL_HEADER_ONLY})
target_link_libraries(hostsim PUBLIC win::cairo win::duktape Threads::Threads)
target_compile_definitions(hostsim PUBLIC NUMBRELL_EFFECT_PATH="$<TARGET_FILE:Numbrell>")
add_dependencies(hostsim Numbrell)

# The command: numbrell.exe.
file(GLOB CLI_SOURCES CONFIGURE_DEPENDS cli/*.cpp cli/platform/*.cpp)
add_executable(numbrell ${CLI_SOURCES})
target_link_libraries(numbrell PRIVATE hostsim)
target_compile_definitions(numbrell PRIVATE NUMBRELL_EXAMPLES_DIR="${CMAKE_SOURCE_DIR}/examples")

# The portable part of the test suite, run under Wine. Left out: what looks at ELF files, interposes
# operator new or GLX calls, maps memory or makes FIFOs the Linux way, and the tests that run the
# command through a POSIX shell or send it POSIX signals (numbrell.exe's frames are compared with the
# Linux build's instead).
enable_testing()
add_library(NumbrellWholeTargets SHARED effect/effect_main.cpp effect/platform/library_entry_win.cpp
  effect/Numbrell.rc effect/Numbrell.def tests/whole_target_effect/whole_target_drawing.cpp)
set_target_properties(NumbrellWholeTargets PROPERTIES PREFIX "" SUFFIX ".aex")
target_link_libraries(NumbrellWholeTargets PRIVATE numbrell_effect)
target_link_options(NumbrellWholeTargets PRIVATE ${NUMBRELL_LIBRARY_ENTRY})
file(GLOB TEST_SOURCES CONFIGURE_DEPENDS tests/*.cpp tests/platform/*.cpp)
foreach(linux_only entry_point_test failing_allocations failing_frame_buffers frame_targets_test host_render_test
    scene_hostile_input_test x_windows
    cli_gl_info_test cli_interruption_test cli_render_test cli_usage_test controls_command_test
    cli_display_loss_test cli_stop_signals_test)
  list(REMOVE_ITEM TEST_SOURCES ${CMAKE_SOURCE_DIR}/tests/${linux_only}.cpp)
endforeach()
numbrell_windows_library(win::gtest libgtest.a)
numbrell_windows_library(win::gtest_main libgtest_main.a win::gtest)
# The contact sheet and the stop requests are tested directly, as on Linux.
add_executable(numbrell_tests ${TEST_SOURCES} cli/contact_sheet.cpp cli/stop_signals.cpp cli/platform/stop_signals_win.cpp)
target_link_libraries(numbrell_tests PRIVATE numbrell_effect hostsim win::gtest_main)
target_compile_definitions(numbrell_tests PRIVATE NUMBRELL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  NUMBRELL_CLI_PATH="$<TARGET_FILE:numbrell>"
  NUMBRELL_WHOLE_TARGET_EFFECT_PATH="$<TARGET_FILE:NumbrellWholeTargets>")
add_dependencies(numbrell_tests numbrell NumbrellWholeTargets)
include(GoogleTest)
gtest_discover_tests(numbrell_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
