# Runs PROGRAM with ARG and no display at all (DISPLAY, WAYLAND_DISPLAY and
# QT_QPA_PLATFORM unset): it must exit 0 with EXPECT (a regular expression)
# on stdout and nothing on stderr, as --help and --version must.
execute_process(COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ${PROGRAM} ${ARG}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "${PROGRAM} ${ARG} without a display: exit status ${rc}\n${err}")
endif()
if(NOT out MATCHES "${EXPECT}")
  message(FATAL_ERROR "${PROGRAM} ${ARG}: \"${EXPECT}\" not in its output:\n${out}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} ${ARG} wrote to stderr:\n${err}")
endif()
