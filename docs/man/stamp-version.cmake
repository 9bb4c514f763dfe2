# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a manual page with the version in its title line: ".TH NAME 1 DATE "Quarrow"" becomes
# ".TH NAME 1 DATE "Quarrow VERSION"", so the page's footer names the release it documents.
#   cmake -DIN=page.1 -DOUT=build/page.1 -DVERSION=0.1.0 -P stamp-version.cmake
file(READ "${IN}" page)
string(REGEX REPLACE "(\n\\.TH [^\n]*)\"Quarrow\"" "\\1\"Quarrow ${VERSION}\"" stamped "${page}")
if(stamped STREQUAL page)
    message(FATAL_ERROR "${IN}: no .TH line with \"Quarrow\" to put the version into")
endif()
file(WRITE "${OUT}" "${stamped}")
