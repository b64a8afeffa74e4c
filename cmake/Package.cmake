# The Debian package (scripts/package.sh): everything the install rules
# (cmake/Install.cmake) put under /usr, with the dependencies that
# dpkg-shlibdeps finds for the programs' shared libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rigset)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tesmar Norvik Kelda Technology Co., Ltd.")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "commission and debug Ethernet field devices")
# The long description as dpkg shows it: lines of at most 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "rigset finds a maker's Ethernet field devices (digital and mixed I/O modules,"
  "an absolute encoder, stepper-motor drivers) on a network adapter, changes"
  "their network settings and opens a debug window per device over Modbus TCP:"
  "inputs and outputs, motion commands, the parameter table, waveform recording"
  "and firmware upload over TFTP."
  "Only the small helper rigset-net-helper holds the network rights; root and"
  "the members of the group rigset may run it.")
# The release preset installs under /usr too, so a path the build writes
# into a program (CMAKE_INSTALL_FULL_LIBEXECDIR) is where the package puts it.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RIGSET_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# postinst: addgroup for the group rigset, setcap for the helper's rights.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, libcap2-bin")
# What the installed program counts on without needing it: bash-completion
# loads rigset-cli's completion, a font with Chinese characters shows the
# texts that are Chinese in every language, and Qt's Wayland platform lets
# the program run natively in a Wayland session (without it, it runs through
# the session's X server).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion, fonts-wqy-microhei | fonts-noto-cjk, qt6-wayland")
# conffiles: the helper's configuration file, kept as the administrator
# changed it across upgrades.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/postrm
  ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
