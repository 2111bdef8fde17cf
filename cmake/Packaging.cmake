# The Debian package (cpack -G DEB in the build folder): the two programs, the desktop
# entry, the icons, the AppStream metadata and the manual page, with the libraries
# they need found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME mnemora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Z80 Mnemora developers")
set(CPACK_PACKAGE_CONTACT "Z80 Mnemora developers <packages@z80mnemora.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "translator of Intel 8080 assembly sources into Z80 sources")
set(CPACK_PACKAGE_DESCRIPTION
    "Z80 Mnemora converts Intel 8080 assembly sources (MACRO-80 syntax and the\n"
    "dialects of other 8080 assemblers) into Zilog Z80 sources line by line,\n"
    "driven by two editable opcode translation listings, and can verify that\n"
    "each translated line assembles to the bytes of its 8080 line. It comes as\n"
    "a desktop program (mnemora) and a command-line program (mnemora-cli).")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://z80mnemora.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# mnemora-cli carries GCC's C++ runtime inside, which spares the loader most of a short
# run's work; a fix in that runtime reaches it with a rebuild of this package. (The
# desktop program links the shared runtime, so the package depends on libstdc++6 anyway.)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# Loaded at run time, so invisible to dpkg-shlibdeps: the X11 platform plugin and the
# SVG image plugin that draws the pictures.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")

# Debian wants the manual pages and the changelog compressed, and a copyright file.
set(packaging ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging})
add_custom_command(OUTPUT ${packaging}/mnemora.1.gz ${packaging}/mnemora-cli.1.gz ${packaging}/changelog.gz
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/doc/mnemora.1 > ${packaging}/mnemora.1.gz
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/doc/mnemora-cli.1 > ${packaging}/mnemora-cli.1.gz
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/resources/packaging/changelog > ${packaging}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/mnemora.1 ${PROJECT_SOURCE_DIR}/doc/mnemora-cli.1
          ${PROJECT_SOURCE_DIR}/resources/packaging/changelog
  COMMENT "Compressing the manual pages and the changelog")
add_custom_target(packaging-files ALL
  DEPENDS ${packaging}/mnemora.1.gz ${packaging}/mnemora-cli.1.gz ${packaging}/changelog.gz)
install(FILES ${packaging}/mnemora.1.gz ${packaging}/mnemora-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mnemora RENAME changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/resources/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mnemora)

include(CPack)
