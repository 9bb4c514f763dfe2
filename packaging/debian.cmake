# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by CPack from the installed files: from a release build,
#   cpack -G DEB --config build/release/CPackConfig.cmake   (or scripts/package)
# Its dependencies are computed from the binaries with dpkg-shlibdeps (dpkg-dev).

set(QUARROW_PACKAGE_MAINTAINER "The Quarrow developers <developers@quarrow.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

# The package's documentation: the copyright in Debian's machine-readable form and the
# changelog, compressed as Debian's tools expect (gzip -9n).
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quarrow)
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog newest_entry LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^quarrow \\(${PROJECT_VERSION}\\) ")
    message(WARNING "packaging/changelog: the newest entry is not for version ${PROJECT_VERSION}; add one")
endif()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                   COMMAND ${QUARROW_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog >
                           ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
                   VERBATIM)
add_custom_target(quarrow_package_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${doc_dir})

# A stripped install (cmake --install --strip, and CPack) leaves out the compilers' notes too, as
# Debian's own packages do: strip without options keeps the .comment section.
set(stripped_programs ${CMAKE_INSTALL_BINDIR}/quarrow-cli)
if(QUARROW_BUILD_GUI)
    list(APPEND stripped_programs ${CMAKE_INSTALL_BINDIR}/quarrow)
endif()
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(program ${stripped_programs})
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\"
                            RESULT_VARIABLE status)
            if(NOT status EQUAL 0)
                message(FATAL_ERROR \"cannot strip \${program}\")
            endif()
        endforeach()
    endif()
")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarrow)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quarrow developers")
set(CPACK_PACKAGE_CONTACT "${QUARROW_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "export part of an iTunes library with a folder of its music")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_INSTALL_DIRECTORY quarrow)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUARROW_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window draws its icon with Qt's SVG plugin, opens on a Wayland desktop as a Wayland window
# (X11 is built into Qt), shows Qt's own dialog texts in the user's language, and converts
# copies while synchronizing with ffmpeg when it is there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6svg6, qt6-wayland, qt6-translations-l10n, ffmpeg")
# Directories and control files as dpkg expects them (0755 and 0644), whatever the umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

include(CPack)
