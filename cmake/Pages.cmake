# Builds the web pages with npm and embeds their bytes into the native programs.
set(VORAN_PAGES_DIR ${CMAKE_SOURCE_DIR}/pages)
set(VORAN_PAGES_OUT ${CMAKE_BINARY_DIR}/pages)
set(VORAN_PAGE_FILES
  ${VORAN_PAGES_OUT}/index.html
  ${VORAN_PAGES_OUT}/Voran_Engine.html
  ${VORAN_PAGES_OUT}/Voran_Mobile.html)

file(GLOB_RECURSE VORAN_PAGE_SOURCES CONFIGURE_DEPENDS
  ${VORAN_PAGES_DIR}/src/*
  ${VORAN_PAGES_DIR}/cli/*
  ${VORAN_PAGES_DIR}/scripts/*)

find_program(NODE_EXECUTABLE node REQUIRED)
add_custom_command(
  OUTPUT ${VORAN_PAGE_FILES}
  COMMAND ${CMAKE_COMMAND} -E env VORAN_PAGE_VERSION=${PROJECT_VERSION}
          ${NODE_EXECUTABLE} ${VORAN_PAGES_DIR}/scripts/build.mjs --out ${VORAN_PAGES_OUT}
  DEPENDS ${VORAN_PAGE_SOURCES} ${VORAN_PAGES_DIR}/package-lock.json
  WORKING_DIRECTORY ${VORAN_PAGES_DIR}
  COMMENT "Building the web pages"
  VERBATIM)
add_custom_target(voran_pages DEPENDS ${VORAN_PAGE_FILES})

# The product version, from project(... VERSION ...) only.
configure_file(${CMAKE_SOURCE_DIR}/cmake/product_version.h.in ${CMAKE_BINARY_DIR}/generated/product_version.h @ONLY)

# The pages are linked in with the assembler's .incbin: the bytes on disk after seeding are
# exactly the bytes built above.
set(VORAN_EMBED_SOURCE ${CMAKE_BINARY_DIR}/generated/embedded_pages.cpp)
if(WIN32)
  # PE/COFF: read-only data is .rdata, and the assembler has no .previous.
  set(VORAN_INCBIN_SECTION [[".section .rdata,\"dr\"\n"]])
  set(VORAN_INCBIN_RESTORE [[".text\n"]])
else()
  set(VORAN_INCBIN_SECTION [[".section .rodata\n"]])
  set(VORAN_INCBIN_RESTORE [[".previous\n"]])
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/embedded_pages.cpp.in ${VORAN_EMBED_SOURCE} @ONLY)
# launcher/core makes the object depend on ${VORAN_PAGE_FILES}: a source property only counts in
# the folder of the target that compiles the source.

# The trusted public key, compiled in as text (empty when not configured).
set(VORAN_PUBKEY_TEXT "")
if(VORAN_PUBKEY_FILE)
  file(READ ${VORAN_PUBKEY_FILE} VORAN_PUBKEY_TEXT)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VORAN_PUBKEY_FILE})
endif()
set(VORAN_PUBKEY_SOURCE ${CMAKE_BINARY_DIR}/generated/public_key.cpp)
configure_file(${CMAKE_SOURCE_DIR}/cmake/public_key.cpp.in ${VORAN_PUBKEY_SOURCE} @ONLY)
