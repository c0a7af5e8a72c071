# Runs in CPack after its generator has written the packages, and touches
# only the .deb files among them. A .deb is an ar archive of three
# members (debian-binary, control.tar.*, data.tar.*), and CPack gives each
# member the mode of the temporary file it wrote, which follows the umask;
# dpkg-deb writes 0644. This sets the mode field of every member header to
# 100644, so that the umask of the build never reaches the package.
#
# An ar archive is "!<arch>\n" and then, for each member, a 60-byte text
# header (name 16, time 12, owner 6, group 6, mode 8, size 10, "`\n") and its
# data, padded to an even length.
set(mode_file "${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode")
file(WRITE "${mode_file}" "100644  ")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    file(SIZE "${package}" package_size)
    set(header 8)
    while(header LESS package_size)
        file(READ "${package}" fields OFFSET ${header} LIMIT 60)
        string(SUBSTRING "${fields}" 48 10 member_size)
        string(STRIP "${member_size}" member_size)
        if(NOT member_size MATCHES "^[0-9]+$")
            message(FATAL_ERROR "${package}: no ar member header at byte ${header}")
        endif()
        math(EXPR mode_offset "${header} + 40")
        execute_process(COMMAND dd "of=${package}" bs=1 seek=${mode_offset} count=8 conv=notrunc status=none
                        INPUT_FILE "${mode_file}" RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "${package}: could not set the mode of the ar member at byte ${header}")
        endif()
        math(EXPR header "${header} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
endforeach()
