# The installed program in the layout Linux expects below CMAKE_INSTALL_PREFIX, and the
# Debian package made from it (`cpack -G DEB` in the build folder, or ./run.sh package).
# The program finds its read-only resources in ../share/velmora beside its folder, and its
# window and browser view modules in ../lib/velmora, so "bin", "share" and "lib" stay fixed
# names here.

set(velmora_desktop_dir ${PROJECT_SOURCE_DIR}/resources/desktop)
set(velmora_generated_dir ${PROJECT_BINARY_DIR}/resources/desktop)

install(TARGETS velmora RUNTIME DESTINATION bin)
install(TARGETS velmora_window LIBRARY DESTINATION lib/velmora)
if(TARGET velmora_web_engine)
  install(TARGETS velmora_web_engine LIBRARY DESTINATION lib/velmora)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/trans ${PROJECT_SOURCE_DIR}/resources/examples
        DESTINATION share/velmora)
install(FILES ${velmora_desktop_dir}/velmora.desktop DESTINATION share/applications)
install(FILES ${velmora_desktop_dir}/example.harnwick.Velmora.metainfo.xml DESTINATION share/metainfo)
install(FILES ${velmora_desktop_dir}/velmora.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${velmora_desktop_dir}/velmora.bash-completion DESTINATION share/bash-completion/completions
        RENAME velmora)

# The bitmap icons are rendered from the SVG, and the manual page compressed, at build time.
find_program(VELMORA_RSVG_CONVERT rsvg-convert)
find_program(VELMORA_GZIP gzip REQUIRED)
set(velmora_generated ${velmora_generated_dir}/velmora.1.gz)
add_custom_command(
  OUTPUT ${velmora_generated_dir}/velmora.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${velmora_generated_dir}
  COMMAND ${VELMORA_GZIP} -9nc ${velmora_desktop_dir}/velmora.1 > ${velmora_generated_dir}/velmora.1.gz
  DEPENDS ${velmora_desktop_dir}/velmora.1
  VERBATIM)
install(FILES ${velmora_generated_dir}/velmora.1.gz DESTINATION share/man/man1)
if(VELMORA_RSVG_CONVERT)
  foreach(size 16 24 32 48 64 128 256)
    set(png ${velmora_generated_dir}/${size}x${size}/velmora.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${velmora_generated_dir}/${size}x${size}
      COMMAND ${VELMORA_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${velmora_desktop_dir}/velmora.svg
      DEPENDS ${velmora_desktop_dir}/velmora.svg
      VERBATIM)
    list(APPEND velmora_generated ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(WARNING "rsvg-convert (Debian package librsvg2-bin) not found: only the scalable icon is installed")
endif()
add_custom_target(velmora_desktop_files ALL DEPENDS ${velmora_generated})

# The package's version is the one the program shows.
file(STRINGS ${PROJECT_SOURCE_DIR}/text/program_identity.h velmora_version_line REGEX "kProgramVersion = ")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" velmora_program_version "${velmora_version_line}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${velmora_program_version})
set(CPACK_PACKAGE_VENDOR Harnwick)
set(CPACK_PACKAGE_CONTACT "Harnwick <support@harnwick.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "website crawler and offline copier")
# Lines of the long description stay below 80 columns, as Debian's control files want.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Velmora crawls a website over HTTP and HTTPS, or walks a folder that holds\n"
       "a copy of one, records what it learns about every address, saves the site\n"
       "with its links rewritten so the copy browses offline, and exports XML\n"
       "sitemaps and CSV tables. It has a desktop window and a command line that\n"
       "turns an address into an offline copy.")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.harnwick.example/)
# The dependencies are read from the libraries the program is linked with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, ca-certificates")
include(CPack)
