# cmake -DSOURCE=DIR -P TargetDocs.cmake
#
# The docs follow cmake/targets.txt, the table of the release's targets:
# README.md's table of release files has one row for each target, naming
# its archive and, for a target with a Debian architecture, its package;
# and BUILDING.md's table of platforms has one row for each other Linux
# target, naming its cross compiler's package, g++-TRIPLET (the triplet from
# dpkg-architecture, in Debian's name for it), and its preset. A row added to the table and not to
# the docs fails, and so does a row of the docs that names another target's
# files. Without dpkg-architecture the test says so and is skipped.

cmake_policy(VERSION 3.25)
include("${SOURCE}/cmake/RequirePrograms.cmake")
file(READ "${SOURCE}/README.md" readme)
file(READ "${SOURCE}/BUILDING.md" building)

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

find_program(dpkg_architecture dpkg-architecture)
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

    if(preset STREQUAL "-" OR target_ARCH STREQUAL "-" OR NOT dpkg_architecture)
        continue()
    endif()
    guarded_demo_debian_architecture("${target_ARCH}" GNU_TYPE triplet)
    guarded_demo_cross_package("${triplet}" compiler)
    table_rows("${building}" "`${compiler}`" found)
    list(LENGTH found count)
    string(FIND "${found}" "`${preset}`" at)
    if(NOT count EQUAL 1)
        message(SEND_ERROR "BUILDING.md: ${count} table rows name `${compiler}`, not one")
    elseif(at EQUAL -1)
        message(SEND_ERROR "BUILDING.md: the row of `${compiler}` does not name the preset `${preset}`")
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

if(NOT dpkg_architecture)
    set(reason "skipped: BUILDING.md's compilers not checked: needs dpkg-architecture (Debian package dpkg-dev)")
    if(DEFINED ENV{GUARDED_DEMO_SKIP_REASON_FILE})
        file(WRITE "$ENV{GUARDED_DEMO_SKIP_REASON_FILE}" "${reason}\n")
    endif()
    message("${reason}")
endif()
