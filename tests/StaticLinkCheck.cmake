# cmake -DPROGRAM=... (-DREADELF=... | -DOBJDUMP=... -DSYSTEM_DLLS=...) -P StaticLinkCheck.cmake
#
# Fails unless the statically linked PROGRAM starts on its own: an ELF file
# (read with READELF) with no NEEDED entry and no program interpreter, or a
# PE file (read with OBJDUMP) that imports no DLL but those in SYSTEM_DLLS
# (names separated by spaces).

if(NOT READELF AND NOT OBJDUMP)
    message(FATAL_ERROR "no readelf or objdump was found for this toolchain: CMAKE_READELF or CMAKE_OBJDUMP is empty")
endif()

function(read tool)
    execute_process(COMMAND ${ARGV} "${PROGRAM}" RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(failed)
        message(FATAL_ERROR "${ARGV} ${PROGRAM} failed: ${errors}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

if(READELF)
    read("${READELF}" --dynamic)
    string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${output}")
    if(needed)
        message(SEND_ERROR "${PROGRAM} needs shared libraries: ${needed}")
    endif()
    read("${READELF}" --program-headers)
    if(output MATCHES "INTERP")
        message(SEND_ERROR "${PROGRAM} asks for a program interpreter (a dynamic loader)")
    endif()
else()
    read("${OBJDUMP}" --private-headers)
    string(REGEX MATCHALL "DLL Name: [^\n]*" imports "${output}")
    list(TRANSFORM imports REPLACE "^DLL Name: " "")
    list(REMOVE_DUPLICATES imports)
    separate_arguments(system_dlls UNIX_COMMAND "${SYSTEM_DLLS}")
    list(REMOVE_ITEM imports ${system_dlls})
    if(imports)
        message(SEND_ERROR "${PROGRAM} imports DLLs beyond Windows' own: ${imports}")
    endif()
endif()
