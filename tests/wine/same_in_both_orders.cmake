# cmake -DAFTER=<dump> -DBEFORE=<dump> -P same_in_both_orders.cmake
# Fails unless the two scenario dumps are the same apart from "startUp", which says in which order
# the game filled its cells and which listeners the plugin registered: the plugin must make the
# same game whether the cells came before or after its Load.
foreach(dump AFTER BEFORE)
  if(NOT EXISTS "${${dump}}")
    message(FATAL_ERROR "no dump ${${dump}}")
  endif()
  file(READ "${${dump}}" text)
  string(JSON text REMOVE "${text}" startUp)
  set(game_${dump} "${text}")
endforeach()
string(JSON same EQUAL "${game_AFTER}" "${game_BEFORE}")
if(NOT same)
  message(FATAL_ERROR "${AFTER} and ${BEFORE} differ beyond the start-up order")
endif()
