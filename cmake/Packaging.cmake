# What `make install` puts where, and the Debian package CPack writes from
# it (scripts/package.sh). The manual pages are written from each program's
# --help by help2man, with the sections of data/man/PROGRAM.h2m.
include(GNUInstallDirs)

install(TARGETS ruze3 ruze3-cli boxsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The spooler's backend, where the spooler looks for backends (not a
# multiarch folder); readable and runnable by all, so it runs as the
# spooler's own user.
install(TARGETS ruze3-backend RUNTIME DESTINATION lib/cups/backend)
install(FILES data/net.ruze3.ruze3.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/net.ruze3.ruze3.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/ruze3.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES data/icons/ruze3-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ruze3.png)
endforeach()
install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian wants manual pages and the changelog compressed, reproducibly.
set(RUZE_PKG_DIR ${CMAKE_BINARY_DIR}/package-files)
find_program(HELP2MAN help2man)
find_program(GZIP gzip REQUIRED)
set(RUZE_COMPRESSED)
function(ruze_gzip source name)
  add_custom_command(OUTPUT ${RUZE_PKG_DIR}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RUZE_PKG_DIR}
    COMMAND ${GZIP} -9n -c ${source} > ${RUZE_PKG_DIR}/${name}.gz
    DEPENDS ${source} ${ARGN}
    VERBATIM)
  set(RUZE_COMPRESSED ${RUZE_COMPRESSED} ${RUZE_PKG_DIR}/${name}.gz PARENT_SCOPE)
endfunction()
ruze_gzip(${PROJECT_SOURCE_DIR}/data/changelog changelog)
ruze_gzip(${PROJECT_SOURCE_DIR}/docs/ADMINISTRATION.md ADMINISTRATION.md)
if(HELP2MAN)
  foreach(program ruze3 ruze3-cli boxsim)
    if(program STREQUAL "ruze3")
      set(summary "set up print server boxes and their printers")
    elseif(program STREQUAL "ruze3-cli")
      set(summary "run one command on a print server box, or find boxes, drivers and install printers")
    else()
      set(summary "a simulated print server box for the ruze3 tool")
    endif()
    # Sections of the page that --help does not hold (keyboard, environment,
    # where the administrator's guide is).
    set(include)
    set(sections ${PROJECT_SOURCE_DIR}/data/man/${program}.h2m)
    if(EXISTS ${sections})
      set(include --include=${sections})
    else()
      set(sections)
    endif()
    add_custom_command(OUTPUT ${RUZE_PKG_DIR}/${program}.1
      COMMAND ${CMAKE_COMMAND} -E make_directory ${RUZE_PKG_DIR}
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
              ${HELP2MAN} --no-info --no-discard-stderr --name=${summary} --version-string=${PROJECT_VERSION}
              --source=ruze3 ${include} --output=${RUZE_PKG_DIR}/${program}.1 $<TARGET_FILE:${program}>
      DEPENDS ${program} ${sections}
      VERBATIM)
    ruze_gzip(${RUZE_PKG_DIR}/${program}.1 ${program}.1 ${RUZE_PKG_DIR}/${program}.1)
  endforeach()
endif()
add_custom_target(ruze_package_files ALL DEPENDS ${RUZE_COMPRESSED})
foreach(page ruze3.1 ruze3-cli.1 boxsim.1)
  install(FILES ${RUZE_PKG_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 OPTIONAL)
endforeach()
install(FILES ${RUZE_PKG_DIR}/changelog.gz ${RUZE_PKG_DIR}/ADMINISTRATION.md.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ruze3)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ruze3 developers <dev@ruze3.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set up print server boxes and their printers")
# The synopsis is the summary above; CPack indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A desktop tool for a small network print server box with four USB printer
ports, Ethernet, optional WLAN and a 4G link. It finds boxes by their
announcements or reaches one by address, USB or an MQTT broker, shows and
changes the box's settings, and creates a CUPS queue for a printer on the
box with the driver that suits it.

The package also holds ruze3-cli, the same operations on the command line,
and boxsim, a simulated box to try the tool without one.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# From the linked libraries: Qt, libcups, libssl3 (TLS to the broker) and the rest.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# qt6-translations-l10n: Qt's own buttons and dialogs in the Chinese translation.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, cups-client, cups-filters, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "printer-driver-all, cups-pk-helper")
set(CPACK_STRIP_FILES ON)
set(CPACK_SET_DESTDIR OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
