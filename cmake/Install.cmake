# Where `cmake --install` and the Debian package (cmake/Package.cmake) put
# the program and its desktop files. Included after every folder, so that a
# target built elsewhere is known here; a target that a build leaves out is
# left out of the install too.
include(GNUInstallDirs)

# The name the desktop knows the program by: the desktop entry, the icon and
# the AppStream metainfo (the about box's web address, reversed).
set(RIGSET_APP_ID com.norvik.rigset)
set(RIGSET_MAINTAINER "Norvik Kelda rigset team <rigset@norvik-kelda.example>")

if(TARGET rigset)
  install(TARGETS rigset RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The helper that holds the network rights. It is installed like any
# program here; the package's postinst gives it its group, mode and
# capabilities (packaging/debian/postinst).
if(TARGET rigset-net-helper)
  install(TARGETS rigset-net-helper RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/rigset)
  # The administrator's list of public networks the helper may add an
  # address in: a conffile of the package (packaging/debian/conffiles), in
  # /etc whatever the prefix, as the helper reads it there.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/net-helper.conf DESTINATION /etc/rigset
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  # The helper's lock (/var/lib/rigset/net-helper.lock) is no file of the
  # package's, which an upgrade would replace: the package's postinst makes
  # it. A plain `cmake --install` as root onto this machine makes it here.
  install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "" AND NOT EXISTS /var/lib/rigset/net-helper.lock)
      file(MAKE_DIRECTORY /var/lib/rigset)
      file(TOUCH /var/lib/rigset/net-helper.lock)
      execute_process(COMMAND chown root:rigset /var/lib/rigset/net-helper.lock RESULT_VARIABLE not_grouped)
      if(not_grouped)
        message(WARNING "no group rigset: only root can use the network helper until /var/lib/rigset/net-helper.lock belongs to it")
      endif()
      file(CHMOD /var/lib/rigset/net-helper.lock PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ)
    endif()
  ]])
endif()

# What an administrator allows rigset with, once: a firewalld service and a
# ufw application profile (both read from where their firewall looks,
# whatever the prefix), and the rule for a plain nftables set-up. Nothing
# here changes a firewall.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/firewall/rigset.xml DESTINATION /usr/lib/firewalld/services)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/firewall/rigset.ufw DESTINATION /etc/ufw/applications.d
  RENAME rigset)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/firewall/rigset.nft
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${RIGSET_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${RIGSET_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
if(TARGET rigset_icons)
  foreach(size IN LISTS RIGSET_ICON_SIZES)
    install(FILES ${PROJECT_BINARY_DIR}/res/icons/${size}x${size}/apps/rigset.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${RIGSET_APP_ID}.png)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/res/app.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${RIGSET_APP_ID}.svg)
endif()

# The manual pages and the package's change log, compressed as Debian wants
# them (-n: no name or time stamp, so the same input gives the same file).
set(rigset_doc_out ${PROJECT_BINARY_DIR}/packaging)
# The change log's date is the release date that the metainfo gives this
# version (cmake/ReleaseDate.cmake).
include(${PROJECT_SOURCE_DIR}/cmake/ReleaseDate.cmake)
rigset_release_date(${PROJECT_SOURCE_DIR}/packaging/${RIGSET_APP_ID}.metainfo.xml ${PROJECT_VERSION}
  RIGSET_CHANGELOG_DATE)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${rigset_doc_out}/changelog @ONLY)
set(rigset_man_pages ${PROJECT_SOURCE_DIR}/docs/man/rigset.1)
if(TARGET rigset-cli)
  list(APPEND rigset_man_pages ${PROJECT_SOURCE_DIR}/cli/rigset-cli.1)
endif()
set(rigset_man_gz)
foreach(page IN LISTS rigset_man_pages)
  get_filename_component(name ${page} NAME)
  add_custom_command(OUTPUT ${rigset_doc_out}/${name}.gz
    COMMAND gzip -9n -c ${page} > ${rigset_doc_out}/${name}.gz
    DEPENDS ${page} VERBATIM)
  list(APPEND rigset_man_gz ${rigset_doc_out}/${name}.gz)
endforeach()
add_custom_command(OUTPUT ${rigset_doc_out}/changelog.gz
  COMMAND gzip -9n -c ${rigset_doc_out}/changelog > ${rigset_doc_out}/changelog.gz
  DEPENDS ${rigset_doc_out}/changelog VERBATIM)
add_custom_target(rigset_docs ALL DEPENDS ${rigset_man_gz} ${rigset_doc_out}/changelog.gz)

install(FILES ${rigset_man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${rigset_doc_out}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME rigset)

# The user guides in English and Chinese with their pictures
# (scripts/guide-pictures.sh makes them), beside each other as in docs/.
install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.md ${PROJECT_SOURCE_DIR}/docs/guide.zh_CN.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/guide DESTINATION ${CMAKE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.png")
