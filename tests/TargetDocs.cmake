# cmake -DSOURCE=DIR -P TargetDocs.cmake
#
# The docs follow cmake/targets.txt, the table of the release's targets:
# README.md's table of release files has one row for each target, naming
# its archive and, for a target with a Debian architecture, its package:
# the one copy of the table's rows, kept where a user reads which file to
# take. A row added to the table and not to README.md fails, and so does a
# row there that names another target's files.

cmake_policy(VERSION 3.25)
include("${SOURCE}/cmake/Targets.cmake")
file(READ "${SOURCE}/README.md" readme)

# The lines of TEXT that start with "| " and hold NEEDLE, in `result`.
function(table_rows text needle result)
    string(REPLACE ";" "," text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(found "")
    foreach(line IN LISTS lines)
        string(FIND "${line}" "${needle}" at)
        if(line MATCHES "^\\| " AND NOT at EQUAL -1)
            list(APPEND found "${line}")
        endif()
    endforeach()
    set(${result} "${found}" PARENT_SCOPE)
endfunction()

guarded_demo_target_rows(rows)
set(archives "")
foreach(row IN LISTS rows)
    string(REPLACE "|" ";" words "${row}")
    list(GET words 0 preset)
    guarded_demo_target(PRESET "${preset}" target)
    set(archive "`guarded-demo-VERSION-${target_NAME}.tar.gz`")
    if(target_TOOLCHAIN)
        set(archive "`guarded-demo-VERSION-${target_NAME}.zip`")
    endif()
    list(APPEND archives "${archive}")
    table_rows("${readme}" "${archive}" found)
    list(LENGTH found count)
    if(NOT count EQUAL 1)
        message(SEND_ERROR "README.md: ${count} table rows name ${archive}, not one")
    elseif(NOT target_ARCH STREQUAL "-")
        set(deb "`guarded-demo_VERSION_${target_ARCH}.deb`")
        string(FIND "${found}" "${deb}" at)
        if(at EQUAL -1)
            message(SEND_ERROR "README.md: the row of ${archive} does not name ${deb}")
        endif()
    endif()

endforeach()

# No row of README's table names a release file of no target.
string(REGEX MATCHALL "`guarded-demo-VERSION-[^`]*`" named "${readme}")
list(REMOVE_DUPLICATES named)
foreach(file IN LISTS named)
    if(NOT file IN_LIST archives AND NOT file MATCHES "TARGET")
        message(SEND_ERROR "README.md names ${file}, the archive of no row of cmake/targets.txt")
    endif()
endforeach()

