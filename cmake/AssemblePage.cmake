# Puts the browser page together as one file: the page's markup with the engine module,
# the worker script and the page script inside it. Run with -DTEMPLATE= -DENGINE=
# -DWORKER= -DPAGE= -DVERSION= -DOUTPUT=.
cmake_minimum_required(VERSION 3.25)
file(READ ${TEMPLATE} html)
file(READ ${ENGINE} engine)
file(READ ${WORKER} worker)
file(READ ${PAGE} page)
foreach(script engine worker page)
  string(FIND "${${script}}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${script} holds </script, which would end its script element early")
  endif()
endforeach()
string(REPLACE "@VERSION@" "${VERSION}" html "${html}")
string(REPLACE "@ENGINE@" "${engine}" html "${html}")
string(REPLACE "@WORKER@" "${worker}" html "${html}")
string(REPLACE "@PAGE@" "${page}" html "${html}")
file(WRITE ${OUTPUT} "${html}")
