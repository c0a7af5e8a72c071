# cmake -P tools/ListTargets.cmake
#
# Prints one line for each visible configure preset of CMakePresets.json
# that builds with a toolchain file of its own, that is for every target
# other than the build machine's own g++:
#
#   PRESET|TOOLCHAIN FILE|SYSTEM|PROCESSOR|EMULATOR
#
# SYSTEM and PROCESSOR are the toolchain's CMAKE_SYSTEM_NAME and
# CMAKE_SYSTEM_PROCESSOR (empty for a native one), EMULATOR its
# CMAKE_CROSSCOMPILING_EMULATOR with spaces between the words (empty where
# the programs run natively). The scripts that loop over the targets read
# them here, so that each target is named once, in the presets.

get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
file(READ "${source_dir}/CMakePresets.json" presets)

function(print_target name toolchain)
    include("${toolchain}")
    set(emulator "")
    if(DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
        list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    endif()
    set(system "")
    if(DEFINED CMAKE_SYSTEM_NAME)
        set(system "${CMAKE_SYSTEM_NAME}")
    endif()
    set(processor "")
    if(DEFINED CMAKE_SYSTEM_PROCESSOR)
        set(processor "${CMAKE_SYSTEM_PROCESSOR}")
    endif()
    file(RELATIVE_PATH relative "${source_dir}" "${toolchain}")
    # message() writes to standard error; this is the script's output.
    execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${name}|${relative}|${system}|${processor}|${emulator}")
endfunction()

string(JSON count LENGTH "${presets}" configurePresets)
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    string(JSON preset GET "${presets}" configurePresets ${index})
    string(JSON hidden ERROR_VARIABLE no_hidden GET "${preset}" hidden)
    string(JSON toolchain ERROR_VARIABLE no_toolchain GET "${preset}" toolchainFile)
    if(no_toolchain OR (NOT no_hidden AND hidden))
        continue()
    endif()
    string(JSON name GET "${preset}" name)
    string(REPLACE "\${sourceDir}" "${source_dir}" toolchain "${toolchain}")
    print_target("${name}" "${toolchain}")
endforeach()
