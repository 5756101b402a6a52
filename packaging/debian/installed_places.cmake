# Run by the install (install.cmake names it, with the variables below
# set): installs the example units, the crontab line and the manual page,
# which name the installed program and the examples' directory. As they
# stand they name Debian's places, which the package and any install to
# /usr keep; an install to another prefix (cmake --install: /usr/local by
# default, or --prefix) gets them rewritten for its own places.
#
#   examples  the examples' sources      manual_page  docs/qvd4ren.1
#   manual    the build's qvd4ren.1.gz   staging      a directory of the build
#   bindir, docdir, mandir  the install's directories, within its prefix
set(program ${CMAKE_INSTALL_PREFIX}/${bindir}/qvd4ren)
set(examples_dir ${CMAKE_INSTALL_PREFIX}/${docdir}/examples)
set(pieces ${examples}/qvd4ren.crontab ${examples}/qvd4ren.service
  ${examples}/qvd4ren.timer)
set(page ${manual})
if(NOT program STREQUAL "/usr/bin/qvd4ren")
  # A place of its own for each install, which may run beside another.
  string(SHA1 install "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  set(rewritten ${staging}/${install})
  file(MAKE_DIRECTORY ${rewritten})
  # The cron of Debian and others looks on a PATH of /usr/bin and /bin only.
  file(READ ${examples}/qvd4ren.crontab text)
  string(REPLACE "out=$(qvd4ren)" "out=$(${program})" text "${text}")
  file(WRITE ${rewritten}/qvd4ren.crontab "${text}")
  file(READ ${examples}/qvd4ren.service text)
  string(REPLACE "ExecStart=/usr/bin/qvd4ren" "ExecStart=${program}" text
    "${text}")
  file(WRITE ${rewritten}/qvd4ren.service "${text}")
  set(pieces ${rewritten}/qvd4ren.crontab ${rewritten}/qvd4ren.service
    ${examples}/qvd4ren.timer)

  file(READ ${manual_page} text)
  string(REPLACE "/usr/share/doc/qvd4ren/examples" "${examples_dir}" text
    "${text}")
  string(REPLACE "out=$(qvd4ren)" "out=$(${program})" text "${text}")
  file(WRITE ${rewritten}/qvd4ren.1 "${text}")
  execute_process(COMMAND gzip -9nf ${rewritten}/qvd4ren.1
    RESULT_VARIABLE gzipped)
  if(NOT gzipped EQUAL 0)
    message(FATAL_ERROR "gzip failed on the manual page: ${gzipped}")
  endif()
  set(page ${rewritten}/qvd4ren.1.gz)
endif()
file(INSTALL DESTINATION ${examples_dir} TYPE FILE FILES ${pieces})
file(INSTALL DESTINATION ${CMAKE_INSTALL_PREFIX}/${mandir}/man1 TYPE FILE
  FILES ${page})
