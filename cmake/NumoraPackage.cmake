# `make package` (the package target): a Debian package of what `cmake --install` puts in
# place, its library dependencies computed by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME numora)
set(CPACK_PACKAGE_VENDOR Brellwick)
set(CPACK_PACKAGE_CONTACT "Brellwick <numora@brellwick.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "scientific calculator with a paper tape and five tools")
set(CPACK_PACKAGE_DESCRIPTION
    "Numora Pro is a push-button scientific calculator with 80-bit precision,
operator precedence, a memory register and a paper tape kept between runs.
Around it stand five tools: unit conversion across 25 unit types, mixed
fractions, a home loan calculator, a 3D surface plotter and a spreadsheet
for Excel 97 (.xls) workbooks. numora-cli drives the same libraries from a
terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://numora.brellwick.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(NUMORA_GUI)
  # Qt loads plugins at run time, unseen by dpkg-shlibdeps: the SVG icon engine draws the
  # buttons' pictures. The X11 platform comes with libqt6gui6 and serves Wayland sessions
  # too, through Xwayland; qt6-wayland is the native one.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6svg6)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/desktop/postinst ${PROJECT_SOURCE_DIR}/desktop/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
