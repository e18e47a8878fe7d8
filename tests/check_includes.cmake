# Which folder's sources may include which: the plugin's layers from the host bindings up to the
# shell, and beside them the mod-file reader, the preview's portable explanation (which knows the
# simulated game only through what the preview program hands it: no sim/, no scenario/), the
# preview program, the simulated game (the game's objects above the checkers that watch the plugin)
# and the scenario runner. An include the table does not allow
# fails with the file and the line. Includes without a folder name the including file's own
# folder. Folders not in the table (tests, benchmarks, fuzzers, test support) may include anything.
# Run with -DSOURCE_DIR=...
cmake_minimum_required(VERSION 3.25)
set(layers
  "host: host"
  "assets: host assets"
  "setup: host assets setup"
  "runtime: host setup runtime"
  "plugin: host assets setup runtime plugin"
  "mod_files: mod_files assets host"
  "preview: preview mod_files assets setup host"
  "preview_program: preview_program preview mod_files assets setup host sim scenario"
  "sim: sim sim/checks"
  "sim/checks: sim/checks"
  "scenario: scenario sim sim/checks archive_writer"
  "archive_writer: archive_writer")

set(complaints "")
foreach(layer IN LISTS layers)
  string(REGEX MATCH "^([^:]+): (.*)$" _ "${layer}")
  set(folder "${CMAKE_MATCH_1}")
  set(allowedText "${CMAKE_MATCH_2}")
  string(REPLACE " " ";" allowed "${allowedText}")
  file(GLOB sources RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.c)
  foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include \"[^\"]+/[^\"/]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"(.+)/[^/\"]+\".*$" "\\1" included "${line}")
      if(NOT included IN_LIST allowed)
        string(APPEND complaints "  ${source}: ${line} (${folder} may include ${allowedText})\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(complaints)
  message(FATAL_ERROR "includes across the layers that are not allowed:\n${complaints}")
endif()
