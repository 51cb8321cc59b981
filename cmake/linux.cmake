# What the Linux build alone needs: the system's libraries, the sanitizer builds, and the link
# flags of the effect library (its one export) and of the host programs. Included by CMakeLists.txt.

if(NUMBRELL_SANITIZE)
  # -O1 as the sanitizers' own guides advise: unoptimised, the pixel loops make the run far longer.
  # The sanitizers' checks make GCC's maybe-uninitialized analysis misfire (in libstdc++'s regex);
  # the other builds keep that warning.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1
    -Wno-maybe-uninitialized)
  add_link_options(-fsanitize=address,undefined)
  set(NUMBRELL_SANITIZER_DEFAULTS ${CMAKE_SOURCE_DIR}/tests/sanitizer_defaults.cpp)
endif()

if(NUMBRELL_TSAN)
  if(NUMBRELL_SANITIZE)
    message(FATAL_ERROR "ThreadSanitizer does not combine with AddressSanitizer: choose one")
  endif()
  # -O1 for the same reason, whatever the build type.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=thread)
endif()

find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
find_package(GLEW REQUIRED)
find_package(X11 REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_package(nlohmann_json REQUIRED)
# PNG data is inflated alongside the decoder, to refuse more of it than the image holds.
find_package(ZLIB REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
if(NUMBRELL_TESTS)
  find_package(GTest REQUIRED)
  set(NUMBRELL_TEST_LIBRARIES GTest::gtest GTest::gtest_main)
endif()
# Host scripts and expressions in hostsim.
find_path(DUKTAPE_INCLUDE_DIR duktape.h REQUIRED)
find_library(DUKTAPE_LIBRARY duktape REQUIRED)

set(NUMBRELL_EFFECT_LIBRARIES GLEW::GLEW OpenGL::GL OpenGL::GLX X11::X11 PkgConfig::CAIRO)
# The property list rides in the library file's ".pipl" section.
set(NUMBRELL_EFFECT_LIBRARY_SOURCES effect/platform/linux/pipl_section.cpp)
set(NUMBRELL_HOST_LIBRARIES ${CMAKE_DL_LIBS} PkgConfig::CAIRO PkgConfig::FONTCONFIG nlohmann_json::nlohmann_json ZLIB::ZLIB
  ${DUKTAPE_LIBRARY} OpenGL::GLX X11::X11)
set(NUMBRELL_HOST_PRIVATE_INCLUDES ${DUKTAPE_INCLUDE_DIR})
set(NUMBRELL_COMMAND_LIBRARIES CLI11::CLI11)
set(NUMBRELL_TEST_DISCOVERY DISCOVERY_TIMEOUT 60)

# The command starts its own X server as scripts/with-display does, from the same arguments.
set(xvfb_arguments_file ${CMAKE_SOURCE_DIR}/scripts/xvfb-server-arguments)
file(STRINGS ${xvfb_arguments_file} xvfb_arguments REGEX "^[^#]")
set_property(SOURCE ${CMAKE_SOURCE_DIR}/cli/platform/linux/gl_display.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS "NUMBRELL_XVFB_ARGUMENTS=\"${xvfb_arguments}\"")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${xvfb_arguments_file})

# The effect library: no "lib" prefix, EffectMain its only dynamic export.
function(numbrell_effect_library target)
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_compile_definitions(${target} PRIVATE "NUMBRELL_EXPORT=__attribute__((visibility(\"default\")))")
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/effect/exports.map -Wl,--no-undefined)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/effect/exports.map)
endfunction()

# A host program: the effect finds the host's page opener among the executable's exported symbols.
function(numbrell_host_executable target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()

# The library as shipped: as built.
function(numbrell_shipped_library target)
endfunction()
