# What goes into /usr/share/doc/qvd4ren beside the tool: the README, the
# licence as a machine-readable copyright file, the changelog and the
# examples for running the tool daily; and the manual page. Compressed where
# Debian wants it.
set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/qvd4ren)
set(debian ${CMAKE_CURRENT_LIST_DIR})

# The copyright file carries LICENSE's text, from its permission notice on,
# as the body of the Expat licence paragraph.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/LICENSE ${debian}/copyright.head)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" start)
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(READ ${debian}/copyright.head head)
file(WRITE ${CMAKE_BINARY_DIR}/copyright "${head} ${licence}\n")

set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
set(readme ${CMAKE_BINARY_DIR}/README.md.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND gzip -9nc ${debian}/changelog > ${changelog}
  DEPENDS ${debian}/changelog
  VERBATIM)
add_custom_command(OUTPUT ${readme}
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/README.md > ${readme}
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md
  VERBATIM)
add_custom_target(qvd4ren_docs ALL DEPENDS ${changelog} ${readme})

install(FILES ${CMAKE_BINARY_DIR}/copyright ${changelog} ${readme}
  DESTINATION ${docdir})

# The examples and the manual page, naming the places of the install's
# prefix (see installed_places.cmake).
install(CODE "
  set(examples [[${CMAKE_SOURCE_DIR}/docs/examples]])
  set(manual_page [[${CMAKE_SOURCE_DIR}/docs/qvd4ren.1]])
  set(manual [[${manual}]])
  set(staging [[${CMAKE_BINARY_DIR}/installed]])
  set(bindir [[${CMAKE_INSTALL_BINDIR}]])
  set(docdir [[${docdir}]])
  set(mandir [[${CMAKE_INSTALL_MANDIR}]])
  include([[${debian}/installed_places.cmake]])")
