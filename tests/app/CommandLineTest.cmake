# Runs PROGRAM with ARG and no display at all (DISPLAY, WAYLAND_DISPLAY and
# QT_QPA_PLATFORM unset): it must exit with EXPECT_STATUS, with EXPECT (a
# regular expression) on stdout and EXPECT_ERR on stderr, or nothing there
# when EXPECT_ERR is empty: --help and --version answer, a wrong command line
# is refused, before any window.
execute_process(COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ${PROGRAM} ${ARG}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
if(NOT rc STREQUAL "${EXPECT_STATUS}")
  message(FATAL_ERROR "${PROGRAM} ${ARG} without a display: exit status ${rc}\n${err}")
endif()
if(NOT out MATCHES "${EXPECT}")
  message(FATAL_ERROR "${PROGRAM} ${ARG}: \"${EXPECT}\" not in its output:\n${out}")
endif()
if(EXPECT_ERR STREQUAL "")
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} ${ARG} wrote to stderr:\n${err}")
  endif()
elseif(NOT err MATCHES "${EXPECT_ERR}")
  message(FATAL_ERROR "${PROGRAM} ${ARG}: \"${EXPECT_ERR}\" not on its stderr:\n${err}")
endif()
