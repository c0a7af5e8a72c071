# cmake -P tools/TargetPresets.cmake [OUTPUT]
#
# Writes the presets of the targets of cmake/targets.txt, which
# CMakePresets.json includes, to cmake/presets/targets.json (or OUTPUT),
# on the hidden presets they share, cmake/presets/base.json: for
# each row with a preset, a configure, a build, a test and a workflow preset
# of that name. The test guarded-demo.target-presets fails where the file is
# not what this writes; run it again after changing the table.

cmake_policy(VERSION 3.25)
get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
include("${source_dir}/cmake/Targets.cmake")
set(output "${source_dir}/cmake/presets/targets.json")
if(CMAKE_ARGC GREATER 3)
    set(output "${CMAKE_ARGV3}")
endif()

set(configure "")
set(build "")
set(test "")
set(workflow "")
guarded_demo_target_rows(rows)
foreach(row IN LISTS rows)
    string(REPLACE "|" ";" words "${row}")
    list(GET words 0 preset)
    if(preset STREQUAL "-")
        continue()
    endif()
    guarded_demo_target(PRESET "${preset}" target)
    # Every preset names its row, for the packaging's names; a Linux row's
    # toolchain reads it too.
    if(target_TOOLCHAIN)
        set(toolchain "${target_TOOLCHAIN}")
        set(display "${target_NAME} (cmake/toolchains/${toolchain})")
    else()
        set(toolchain linux-cross.cmake)
        set(display "Linux on Debian's ${target_ARCH} (g++ cross compiler, run under qemu)")
    endif()
    set(cache ", \"cacheVariables\": {\"GUARDED_DEMO_TARGET\": \"${preset}\"}")
    string(APPEND configure
           "    {\n      \"name\": \"${preset}\", \"displayName\": \"${display}\", \"inherits\": \"other-target\",\n"
           "      \"toolchainFile\": \"\${sourceDir}/cmake/toolchains/${toolchain}\"${cache}\n    },\n")
    string(APPEND build "    {\"name\": \"${preset}\", \"configurePreset\": \"${preset}\"},\n")
    string(APPEND test "    {\"name\": \"${preset}\", \"inherits\": \"test-base\", \"configurePreset\": \"${preset}\"},\n")
    string(APPEND workflow
           "    {\"name\": \"${preset}\", \"steps\": [{\"type\": \"configure\", \"name\": \"${preset}\"}, "
           "{\"type\": \"build\", \"name\": \"${preset}\"}, {\"type\": \"test\", \"name\": \"${preset}\"}]},\n")
endforeach()
foreach(kind configure build test workflow)
    string(REGEX REPLACE ",\n$" "\n" ${kind} "${${kind}}")
endforeach()
file(
    WRITE "${output}"
    "{\n  \"version\": 6,\n  \"include\": [\"base.json\"],\n"
    "  \"configurePresets\": [\n${configure}  ],\n"
    "  \"buildPresets\": [\n${build}  ],\n"
    "  \"testPresets\": [\n${test}  ],\n"
    "  \"workflowPresets\": [\n${workflow}  ]\n}\n")
