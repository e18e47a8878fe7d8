# Every C and C++ source follows .clang-format; the check reports, it never rewrites.
# Run with -DSOURCE_DIR=... -DCLANG_FORMAT=...
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/host/*.h ${SOURCE_DIR}/host/*.cpp ${SOURCE_DIR}/emulator/*.c
  ${SOURCE_DIR}/plugin/*.h ${SOURCE_DIR}/plugin/*.cpp ${SOURCE_DIR}/assets/*.h ${SOURCE_DIR}/assets/*.cpp
  ${SOURCE_DIR}/setup/*.h ${SOURCE_DIR}/setup/*.cpp ${SOURCE_DIR}/runtime/*.h ${SOURCE_DIR}/runtime/*.cpp
  ${SOURCE_DIR}/mod_files/*.h ${SOURCE_DIR}/mod_files/*.cpp ${SOURCE_DIR}/preview/*.h ${SOURCE_DIR}/preview/*.cpp
  ${SOURCE_DIR}/preview_program/*.h ${SOURCE_DIR}/preview_program/*.cpp
  ${SOURCE_DIR}/sim/*.h ${SOURCE_DIR}/sim/*.cpp ${SOURCE_DIR}/sim/*.c
  ${SOURCE_DIR}/scenario/*.h ${SOURCE_DIR}/scenario/*.cpp ${SOURCE_DIR}/archive_writer/*.h ${SOURCE_DIR}/archive_writer/*.cpp
  ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.c ${SOURCE_DIR}/tests/*.cpp
  ${SOURCE_DIR}/fuzz/*.cpp ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/testsupport/*.h
  ${SOURCE_DIR}/testsupport/*.cpp)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE failed ERROR_VARIABLE complaints)
if(failed)
  message(FATAL_ERROR "sources not formatted as .clang-format says (run clang-format -i on them):\n${complaints}")
endif()
