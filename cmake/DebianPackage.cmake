# The Debian package of the program, made by CPack from the install rules. `make package` and the
# test suite build it through tools/build-package.sh, which compiles with Debian's hardening flags.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME videoteka)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Videoteka developers")
# The project has no domain of its own yet: the address is on the one reserved for examples, as in
# the AppStream metainfo, and goes with it.
set(CPACK_PACKAGE_CONTACT "The Videoteka developers <videoteka@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://videoteka.example.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list of films in one window")
# Lines as they stand, each at most 80 characters; an empty line starts a paragraph.
set(CPACK_PACKAGE_DESCRIPTION "\
Videoteka keeps a list of films in one window. The title, genre, country,
year of release and running time of a film are typed into five fields, and a
table lists the films of a record file, a file of 72-byte records, one for
each film. A note with a film's title is kept in the text file exemple.text
in the current folder.

The texts in the files are in the legacy Windows code page of the locale's
language, such as Windows-1251 for Russian. The window's texts are Russian.

The command videoteka-films makes, checks, lists and imports record files from
the terminal. A sample list of films comes with it.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)

# Stripped as Debian strips: the compiler's notes go too.
set(CPACK_STRIP_FILES ON)
set(CPACK_VIDEOTEKA_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/RemoveBuildNotes.cmake)

# The libraries come from dpkg-shlibdeps; what the program loads at run time it must name itself.
# Qt's platform plugins are needed to open a window at all, and Qt's translations for its own texts
# (context menus) to read in Russian as the window does. The Tahoma face of fonts-wine is only
# recommended, since another face stands in without it, and so is the Wayland plugin, without
# which a Wayland session runs the program through XWayland.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wine, qt6-wayland")
# Packing builds nothing: the program is built first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
