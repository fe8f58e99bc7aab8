# Warnings are errors everywhere in the project's own code.
add_compile_options(-Wall -Wextra -Wpedantic -Werror -Wshadow -Wno-unused-parameter)
# GCC 12 at -O3 (the release build) reports -Wrestrict overlaps inside
# libstdc++'s own std::string code that cannot happen (GCC bugs 105329, 105651),
# and, in the release build, "may be used uninitialized" inside std::variant's
# copy of a fully constructed value. The other builds keep the
# latter warning.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict $<$<CONFIG:Release>:-Wno-maybe-uninitialized>)
  # The sanitizers' instrumentation brings the same false reports inside
  # std::function (std::regex's matchers, for one).
  if(VELMORA_SANITIZE)
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
if(VELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# velmora_library(NAME SOURCES a.cpp ... DEPENDS lib ...): one static library
# per subsystem folder, with the project root as include root.
function(velmora_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()
