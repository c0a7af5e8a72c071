# cmake -DSOURCE=DIR -P PackageLists.cmake
#
# The packages that README.md, BUILDING.md and HACKING.md name for a task
# are those of tools/packages.txt, the one list (.ci/run installs from it):
# for each place below, the set of package names it shows, every suite's
# name alike, must equal that of its tasks. A package added to the list but
# not to the docs, or named in the docs but not installed by CI, fails.

# Four items a place: FILE, LINE, CELL, TASKS. LINE is the start of a
# table row, or N for the Nth line of FILE that starts with apt-get and
# installs with --no-install-recommends, as a shell block's does; CELL the
# row's cell that names the packages (0 for such a line, whose words after
# the options count).
set(places
    README.md 1 0 "program release tests"
    README.md 2 0 "package manual"
    BUILDING.md "| the program, as a distribution builds it |" 2 program
    BUILDING.md "| the program, optimised and static |" 2 release
    BUILDING.md "| the tests and the benchmarks |" 2 tests
    BUILDING.md "| the Debian package |" 2 package
    BUILDING.md "| clang++ |" 2 clang
    BUILDING.md "| clang++ over libc++ |" 2 libcxx
    BUILDING.md "| another Linux target |" 2 cross
    BUILDING.md "| 64-bit Windows |" 2 windows
    BUILDING.md "| a release of every target |" 2 release-all
    HACKING.md "| `cmake --workflow --preset dev` |" 3 test-tools
    HACKING.md "| `.ci/lint` |" 3 lint
    HACKING.md "| `.ci/static-links` |" 3 static-links
    HACKING.md "| `.ci/reproducible` |" 3 reproducible
    HACKING.md "| `.ci/fresh-root" 3 fresh-root)

cmake_policy(VERSION 3.25)
include("${SOURCE}/cmake/RequirePrograms.cmake")

# The list: each task's packages, whatever suite they are for.
guarded_demo_tasks(tasks)
foreach(task IN LISTS tasks)
    guarded_demo_task_packages(${task} task_${task})
endforeach()

# The packages of the list's command lines, which configure and the scripts
# name where a command is missing, are those of its tasks.
set(every_task_package "")
foreach(task IN LISTS tasks)
    list(APPEND every_task_package ${task_${task}})
endforeach()
guarded_demo_command_lines(command_lines)
foreach(line IN LISTS command_lines)
    string(REGEX REPLACE "^[^:]*: " "" names "${line}")
    separate_arguments(names UNIX_COMMAND "${names}")
    foreach(name IN LISTS names)
        # g++-* stands for the targets' compilers, which TargetDocs.cmake
        # checks against the docs.
        if(NOT name MATCHES "\\*" AND NOT name IN_LIST every_task_package)
            message(SEND_ERROR "tools/packages.txt: \"command ${line}\" names ${name}, which no task installs")
        endif()
    endforeach()
endforeach()

# The package names in TEXT, in `result`: every word of its `code` spans, or
# of all of it where it has none, that can be a Debian package's name.
function(package_names text result)
    string(REGEX MATCHALL "`[^`]*`" spans "${text}")
    if(spans)
        string(REPLACE "`" " " text "${spans}")
    endif()
    string(REPLACE ";" " " text "${text}")
    separate_arguments(words UNIX_COMMAND "${text}")
    set(names "")
    foreach(word IN LISTS words)
        if(word MATCHES "^[a-z0-9][a-z0-9+.-]+$")
            list(APPEND names "${word}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
    list(SORT names)
    set(${result} "${names}" PARENT_SCOPE)
endfunction()

# The lines of TEXT that start with START, in `result`, as a list whose
# items have their ";" replaced by ",": a cell may hold one.
function(lines_starting text start result)
    set(lines "")
    string(LENGTH "${text}" length)
    string(LENGTH "${start}" start_length)
    set(rest "\n${text}")
    while(1)
        string(FIND "${rest}" "\n${start}" at)
        if(at EQUAL -1)
            break()
        endif()
        math(EXPR at "${at} + 1")
        string(SUBSTRING "${rest}" ${at} -1 rest)
        string(FIND "${rest}" "\n" end)
        string(SUBSTRING "${rest}" 0 ${end} line)
        string(REPLACE ";" "," line "${line}")
        list(APPEND lines "${line}")
        if(end EQUAL -1)
            break()
        endif()
        string(SUBSTRING "${rest}" ${end} -1 rest)
    endwhile()
    set(${result} "${lines}" PARENT_SCOPE)
endfunction()

# Every task but ci (the rest of what .ci/run calls, which a minimal system
# mostly has) is shown by a place: a task added to the list and to no doc
# fails.
set(shown_tasks "")
list(LENGTH places items)
math(EXPR last "${items} - 1")
foreach(index RANGE 3 ${last} 4)
    list(GET places ${index} place_tasks)
    separate_arguments(place_tasks UNIX_COMMAND "${place_tasks}")
    list(APPEND shown_tasks ${place_tasks})
endforeach()
foreach(task IN LISTS tasks)
    if(NOT task STREQUAL "ci" AND NOT task IN_LIST shown_tasks)
        message(SEND_ERROR "tools/packages.txt: no doc shows the packages of the task ${task} (the places of "
                           "tests/PackageLists.cmake)")
    endif()
endforeach()

foreach(index RANGE 0 ${last} 4)
    math(EXPR next "${index} + 3")
    list(SUBLIST places ${index} 4 place)
    list(POP_FRONT place file start cell wanted)
    file(READ "${SOURCE}/${file}" text)
    if(start MATCHES "^[0-9]+$")
        # A shell block's install line, as the reader runs it.
        lines_starting("${text}" "apt-get " candidates)
        set(lines "")
        foreach(line IN LISTS candidates)
            if(line MATCHES "install --no-install-recommends ")
                list(APPEND lines "${line}")
            endif()
        endforeach()
        set(what "${file}'s apt-get install line ${start}")
        list(LENGTH lines count)
        if(count LESS start)
            message(SEND_ERROR "${file}: ${count} apt-get install lines, not ${start}")
            continue()
        endif()
        math(EXPR index "${start} - 1")
        list(GET lines ${index} line)
        string(REGEX REPLACE "^.*apt-get install( +-[-a-z]+)*" "" found "${line}")
    else()
        lines_starting("${text}" "${start}" lines)
        list(LENGTH lines count)
        if(NOT count EQUAL 1)
            message(SEND_ERROR "${file}: ${count} rows start with \"${start}\", not one")
            continue()
        endif()
        set(what "${file}'s row \"${start}\"")
        string(REPLACE "|" ";" cells "${lines}")
        list(GET cells ${cell} found)
    endif()
    package_names("${found}" shown)

    separate_arguments(wanted UNIX_COMMAND "${wanted}")
    set(expected "")
    foreach(task IN LISTS wanted)
        if(NOT DEFINED task_${task})
            message(FATAL_ERROR "tools/packages.txt has no task ${task}")
        endif()
        list(APPEND expected ${task_${task}})
    endforeach()
    list(REMOVE_DUPLICATES expected)
    list(SORT expected)

    if(NOT shown STREQUAL expected)
        set(extra ${shown})
        list(REMOVE_ITEM extra ${expected})
        set(missing ${expected})
        if(shown)
            list(REMOVE_ITEM missing ${shown})
        endif()
        list(JOIN wanted " " wanted)
        list(JOIN missing " " missing)
        list(JOIN extra " " extra)
        message(SEND_ERROR "${what} differs from tools/packages.txt (${wanted}): "
                           "it lacks \"${missing}\" and has \"${extra}\" beyond it")
    else()
        list(JOIN shown " " shown)
        message(STATUS "${what}: ${shown}")
    endif()
endforeach()
