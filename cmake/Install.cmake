# The install (cmake --install, laid out with GNUInstallDirs) and its Debian package (cpack -G DEB).
# Installed, the program folder is only read: the program in bin/, its two libraries in a folder
# of their own, what ships (data.bin, the help) in share/ruvello, each found relative to the
# program so that the install works under any prefix; the desktop entry, the icon and the
# metainfo (desktop/) where desktops look for them.

set(_desktop ${PROJECT_SOURCE_DIR}/desktop)
set(_entries ${CMAKE_INSTALL_DATADIR}/applications)
set(_icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
set(_icon_sizes 48 128 256)

# The uninstall target's record of what an install put in place (cmake/InstallRecord.cmake): the
# folders that do not exist yet are noted before the first file is installed; the folders that are
# Ruvello's alone go with it once empty, also when an earlier install made them.
set(_folders ${CMAKE_INSTALL_BINDIR} ${RUVELLO_INSTALL_LIBDIR} ${RUVELLO_INSTALL_SHAREDIR}/help ${_entries}
    ${CMAKE_INSTALL_DATADIR}/metainfo ${_icons}/scalable/apps)
foreach(size ${_icon_sizes})
  list(APPEND _folders ${_icons}/${size}x${size}/apps)
endforeach()
install(CODE "set(STEP begin)
set(BUILD_DIR [==[${CMAKE_BINARY_DIR}]==])
set(FOLDERS [==[${_folders}]==])
set(OWN_FOLDERS [==[${RUVELLO_INSTALL_SHAREDIR}/help;${RUVELLO_INSTALL_SHAREDIR};${RUVELLO_INSTALL_LIBDIR}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/InstallRecord.cmake]==])")

set_target_properties(ruvello PROPERTIES INSTALL_RPATH "$ORIGIN/${RUVELLO_LIB_FROM_BIN}")
set_target_properties(tessaro PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ruvello RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS vimbrel tessaro LIBRARY DESTINATION ${RUVELLO_INSTALL_LIBDIR})
install(FILES ${RUVELLO_SHIPPED_DB} DESTINATION ${RUVELLO_INSTALL_SHAREDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help DESTINATION ${RUVELLO_INSTALL_SHAREDIR})

# The menu entry names the program where this install put it.
install(CODE "set(ENTRY [==[${_desktop}/${RUVELLO_APP_ID}.desktop]==])
set(ENTRY_DIR [==[${_entries}]==])
set(BIN_DIR [==[${CMAKE_INSTALL_BINDIR}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake]==])")
install(FILES ${_desktop}/${RUVELLO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_desktop}/icons/${RUVELLO_APP_ID}.svg DESTINATION ${_icons}/scalable/apps)
foreach(size ${_icon_sizes})
  install(FILES ${_desktop}/icons/${size}/${RUVELLO_APP_ID}.png DESTINATION ${_icons}/${size}x${size}/apps)
endforeach()
# Last: the record of what this install put in place.
install(CODE "set(STEP end)
include([==[${PROJECT_SOURCE_DIR}/cmake/InstallRecord.cmake]==])")
add_custom_target(uninstall COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
                  COMMENT "Removing what cmake --install of this build folder installed" VERBATIM)

# The package installs under /usr, whatever prefix the build was configured with. Its Depends are
# what the program links, found by dpkg-shlibdeps, and the fonts and translations it shows.
set(CPACK_PACKAGE_NAME ruvello)
set(CPACK_PACKAGE_VENDOR "Ruvello")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Analisi e previsioni del Lotto italiano")
set(CPACK_PACKAGE_CONTACT "Gli sviluppatori di Ruvello <sviluppo@ruvello.it>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation2, fonts-crosextra-carlito, qt6-translations-l10n")
# The Help buttons and the exports open their files with the desktop's opener.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# The description's first line is the summary above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Ruvello tiene l'intero archivio storico delle estrazioni del Lotto italiano,
dal 1939 a oggi, in un database locale, lo aggiorna dall'archivio pubblicato
dal concessionario e offre la ricerca delle estrazioni, frequenze e ritardi,
distanze, statistiche degli ambi, sistemi di numeri e previsioni con catene di
Markov e reti neurali. Le previsioni non promettono alcuna vincita.")
include(CPack)
