# CPack's post-build script, for a program linked statically: gives each
# .deb the Built-Using field that RuntimeNotices.cmake wrote the value of
# (the file CPACK_GUARDED_DEMO_BUILT_USING), which CPack has no variable
# for (CMake 3.25 to 4.3). dpkg-deb unpacks the package that CPack wrote,
# the field goes into its control file before the description, and
# dpkg-deb builds it again from the same files: gzip-compressed as CPack's,
# owner and group root, in sorted order, and, where SOURCE_DATE_EPOCH is
# set, with that time, so that two builds still give the same bytes.
# dpkg-deb unpacks every mode as the package has it, whatever the umask.
if(NOT CPACK_GENERATOR STREQUAL "DEB" OR NOT CPACK_GUARDED_DEMO_BUILT_USING)
    return()
endif()
file(STRINGS "${CPACK_GUARDED_DEMO_BUILT_USING}" built_using)
if(built_using STREQUAL "")
    message(FATAL_ERROR "${CPACK_GUARDED_DEMO_BUILT_USING} is empty: no source of what the program carries")
endif()
set(work "${CPACK_TOPLEVEL_DIRECTORY}/built-using")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    file(REMOVE_RECURSE "${work}")
    execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${work}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${package}: dpkg-deb could not unpack it")
    endif()
    file(READ "${work}/DEBIAN/control" control)
    string(REPLACE "\nDescription:" "\nBuilt-Using: ${built_using}\nDescription:" with_field "${control}")
    if(with_field STREQUAL control)
        message(FATAL_ERROR "${package}: its control file has no Description field")
    endif()
    file(WRITE "${work}/DEBIAN/control" "${with_field}")
    execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build "${work}" "${package}" OUTPUT_QUIET
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${package}: dpkg-deb could not build it again with its Built-Using field")
    endif()
endforeach()
file(REMOVE_RECURSE "${work}")
