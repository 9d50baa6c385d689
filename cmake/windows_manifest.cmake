# figedit_windows_manifest(VAR): configures the program's manifest into the current binary
# folder and sets VAR to a resource script holding it alone, for programs that carry no other
# resources (the tests), and FIGEDIT_MANIFEST to the manifest itself.
function(figedit_windows_manifest var)
  set(FIGEDIT_VERSION_QUAD
      ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  set(FIGEDIT_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/figedit.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/figedit.manifest ${FIGEDIT_MANIFEST}
                 @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/manifest.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/manifest.rc @ONLY)
  set(${var} ${CMAKE_CURRENT_BINARY_DIR}/manifest.rc PARENT_SCOPE)
  set(FIGEDIT_MANIFEST ${FIGEDIT_MANIFEST} PARENT_SCOPE)
  set(FIGEDIT_VERSION_QUAD ${FIGEDIT_VERSION_QUAD} PARENT_SCOPE)
endfunction()
