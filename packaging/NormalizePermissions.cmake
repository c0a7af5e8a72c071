# Runs in CPack between staging the files and archiving them: every staged
# folder gets mode 0755 and every staged file 0644, or 0755 where its owner
# may run it. CMake creates install folders through the umask, so without
# this a umask of 077 would reach the package.
execute_process(COMMAND chmod -R u+rwX,go+rX,go-w "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "could not set the modes of the staged files in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
