# The Debian package of the program, made by CPack from the install rules (`make package`).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME videoteka)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Videoteka developers")
set(CPACK_PACKAGE_CONTACT "The Videoteka developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list of films in one window")
set(CPACK_PACKAGE_DESCRIPTION
    "Videoteka keeps a list of films: the title, genre, country, year of release and running time \
of a film are typed into five fields, and a table shows the films of a record file.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries come from dpkg-shlibdeps; what the program loads at run time it must name itself:
# Qt's platform plugins, and fonts-wine for the Tahoma face the window is laid out in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wine")
# Packing builds nothing: `make package` builds the program first, the test suite has built it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
