# Runs in CPack between staging the files and archiving them, and gives
# every staged folder mode 0755. The folders were made with
# CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS (CMakeLists.txt), but through
# the umask, which CMake (3.25 and 3.31 alike) and CPack apply to every
# folder they make: under a umask of 077 they would reach the package as
# 0700. The files need nothing: install() gives them 0644, or 0755 to the
# program, whatever the umask.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
