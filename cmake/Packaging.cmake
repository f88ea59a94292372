# Debian packages built with CPack (scripts/package.sh): one package per component.
#   launcher → voran-launcher: the desktop program, its GTK/WebKit module, its menu entry, icons and
#              AppStream metainfo.
#   relay    → voran-relay: the Workspace relay with a systemd unit running it as its own user.
# A new package is one more component: its install rules below, its name and control files in
# the CPACK_DEBIAN_<COMPONENT>_* settings, and its name in VORAN_PACKAGE_COMPONENTS.
set(VORAN_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(VORAN_PACKAGE_COMPONENTS "")
include(GNUInstallDirs)

# --- voran-launcher -------------------------------------------------------------------------
if(TARGET voran-launcher)
  list(APPEND VORAN_PACKAGE_COMPONENTS launcher)
  set(app_id com.voran.launcher)
  set(launcher_files ${VORAN_PACKAGING_DIR}/launcher)
  install(TARGETS voran-launcher RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT launcher)
  # Found by the program relative to its own file: bin/../lib/voran-launcher/. dpkg-shlibdeps
  # scans it too, so the package still depends on GTK and WebKitGTK.
  install(TARGETS voran-launcher-gtk LIBRARY DESTINATION ${VORAN_GTK_MODULE_DIR} COMPONENT launcher)
  install(FILES ${launcher_files}/${app_id}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT launcher)
  install(FILES ${launcher_files}/${app_id}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT launcher)

  # The metainfo names the release it describes.
  string(TIMESTAMP VORAN_RELEASE_DATE "%Y-%m-%d" UTC)
  configure_file(${launcher_files}/${app_id}.metainfo.xml.in
                 ${CMAKE_BINARY_DIR}/packaging/${app_id}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/${app_id}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT launcher)

  # Bitmap icons for menus and docks that do not draw SVG, rendered from the same drawing.
  find_program(VORAN_RSVG_CONVERT rsvg-convert)
  if(VORAN_RSVG_CONVERT)
    set(icon_pngs "")
    foreach(size 16 24 32 48 64 128 256)
      set(png ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}/${app_id}.png)
      add_custom_command(
        OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}
        COMMAND ${VORAN_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${launcher_files}/${app_id}.svg
        DEPENDS ${launcher_files}/${app_id}.svg
        VERBATIM)
      list(APPEND icon_pngs ${png})
      install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
              COMPONENT launcher)
    endforeach()
    add_custom_target(voran-package-icons ALL DEPENDS ${icon_pngs})
  else()
    message(STATUS "rsvg-convert not found: the launcher package carries only the SVG icon")
  endif()

  set(CPACK_DEBIAN_LAUNCHER_PACKAGE_NAME voran-launcher)
  set(CPACK_DEBIAN_LAUNCHER_PACKAGE_SECTION devel)
  string(CONCAT CPACK_COMPONENT_LAUNCHER_DESCRIPTION
      "Desktop launcher of VORAN Engine and VORAN Mobile\n"
      "Hosts the two VORAN web products in their own windows, serves them from loopback\n"
      "HTTP servers, gives the Engine real project files with backups, and installs\n"
      "signed product updates. Lives in the notification area.")
endif()

# --- voran-relay ----------------------------------------------------------------------------
if(TARGET voran-relay)
  list(APPEND VORAN_PACKAGE_COMPONENTS relay)
  set(relay_files ${VORAN_PACKAGING_DIR}/relay)
  install(TARGETS voran-relay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT relay)
  install(FILES ${relay_files}/voran-relay.service DESTINATION /lib/systemd/system COMPONENT relay)
  install(FILES ${relay_files}/voran-relay.default DESTINATION /etc/default
          RENAME voran-relay COMPONENT relay)
  set(CPACK_DEBIAN_RELAY_PACKAGE_NAME voran-relay)
  set(CPACK_DEBIAN_RELAY_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_RELAY_PACKAGE_DEPENDS "passwd, init-system-helpers")
  set(CPACK_DEBIAN_RELAY_PACKAGE_CONTROL_EXTRA
      ${relay_files}/postinst ${relay_files}/prerm ${relay_files}/postrm ${relay_files}/conffiles)
  set(CPACK_DEBIAN_RELAY_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  string(CONCAT CPACK_COMPONENT_RELAY_DESCRIPTION
      "VORAN Workspace relay\n"
      "The WebSocket relay through which VORAN Engine hosts live sessions and VORAN\n"
      "Mobile joins them, with persistent team rooms. Runs as a systemd service under\n"
      "its own user, keeping its rooms in /var/lib/voran-relay.")
endif()

# --- common settings ------------------------------------------------------------------------
# scripts/package.sh builds the packaged programs itself; cpack need not build every test first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME voran)
set(CPACK_PACKAGE_VENDOR VORAN)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "VORAN <soporte@voran.app>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://voran.app)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${VORAN_PACKAGE_COMPONENTS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)
