# Run by the build, once the program is linked:
#
#   cmake -DNAME=PROJECT -DLICENSE=FILE -DPROGRAM=PATH -DOUTPUT=FOLDER
#         [-DLINK_INPUTS=FILE -DSOURCE_DIR=FOLDER -DBINARY_DIR=FOLDER]
#         -P packaging/RuntimeNotices.cmake
#
# Writes in OUTPUT the Debian package's copyright file, in Debian's
# machine-readable format: every file under the project's licence, LICENSE.
# With LINK_INPUTS, the files that the static link of the program read, as
# its linker wrote them (--dependency-file), it writes more, from dpkg:
# each input that is not the project's own (below SOURCE_DIR or
# BINARY_DIR) is a file of an installed Debian package (dpkg -S), and the
# source package of each such package (dpkg-query) is code that the
# program carries, as are the sources that such a package's own Built-Using
# field names (a cross toolchain's libc6-dev-ARCH-cross, built from
# cross-toolchain-base, names glibc there). So:
#   built-using  the value of the package's Built-Using field: each of those
#                sources with its exact version, "NAME (= VERSION)", by
#                name, joined by ", ";
#   copyright    gains a paragraph for PATH, the program as the package
#                installs it, under the project's licence and each such
#                package's notice: its copyright file as the build machine
#                has it, /usr/share/doc/PACKAGE/copyright, in a licence
#                paragraph named after its source;
#   NOTICES      the same notices for the release archives, as plain text,
#                and after them, in full, each licence of
#                /usr/share/common-licenses that they point to, which a
#                system other than Debian lacks.
# None of them holds a path of the build, so that they are the same bytes
# wherever the build runs.
cmake_policy(VERSION 3.25)

foreach(variable NAME LICENSE PROGRAM OUTPUT)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "RuntimeNotices.cmake: -D${variable}=... is missing")
    endif()
endforeach()

# The project's licence, and the holders its copyright line names.
file(READ "${LICENSE}" licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
set(holders "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^MIT License\n\nCopyright [^\n]*\n\n" "" licence "${licence}")

# paragraph_text(TEXT RESULT): TEXT as the continuation lines of a field:
# each line indented by one space, an empty one written " .".
function(paragraph_text text result)
    string(REGEX REPLACE "\n+$" "" text "${text}")
    string(REGEX REPLACE "(^|\n)[ \t]*(\n|$)" "\\1.\\2" text "${text}")
    string(REPLACE "\n" "\n " text " ${text}")
    set(${result} "${text}" PARENT_SCOPE)
endfunction()

paragraph_text("${licence}" mit)
set(header "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${NAME}

Files: *
Copyright: ${holders}
License: MIT
")
set(mit_paragraph "
License: MIT
${mit}
")

if(NOT DEFINED LINK_INPUTS)
    file(WRITE "${OUTPUT}/copyright" "${header}${mit_paragraph}")
    return()
endif()

# ---- What the link read ----

# Make's syntax: "PROGRAM: INPUT INPUT ...", its lines continued by a
# backslash, a space in a name escaped by one, then a rule of its own for
# each input.
file(READ "${LINK_INPUTS}" rules)
string(REPLACE "\\\n" " " rules "${rules}")
string(REPLACE "\\ " "<space>" rules "${rules}")
string(REGEX MATCH "^[^\n]*" inputs "${rules}")
string(REGEX REPLACE "^[^:]*: *" "" inputs "${inputs}")
separate_arguments(inputs UNIX_COMMAND "${inputs}")
set(system_inputs "")
foreach(input IN LISTS inputs)
    string(REPLACE "<space>" " " input "${input}")
    # A relative name is the build folder's own.
    if(NOT IS_ABSOLUTE "${input}")
        continue()
    endif()
    cmake_path(NORMAL_PATH input)
    cmake_path(IS_PREFIX SOURCE_DIR "${input}" NORMALIZE in_source)
    cmake_path(IS_PREFIX BINARY_DIR "${input}" NORMALIZE in_build)
    if(NOT in_source AND NOT in_build)
        list(APPEND system_inputs "${input}")
    endif()
endforeach()
list(REMOVE_DUPLICATES system_inputs)
if(NOT system_inputs)
    message(FATAL_ERROR "RuntimeNotices.cmake: ${LINK_INPUTS} names no file beyond the project's own")
endif()

# packages_of(PATHS RESULT UNKNOWN): the packages that hold the PATHS, as
# dpkg -S says, in RESULT, and the paths it knows no package of in UNKNOWN.
function(packages_of paths result unknown)
    execute_process(COMMAND dpkg -S ${paths} OUTPUT_VARIABLE answer ERROR_QUIET)
    set(found "")
    set(holders "")
    string(REPLACE "\n" ";" lines "${answer}")
    foreach(line IN LISTS lines)
        # "PACKAGE[, PACKAGE...]: PATH"; a diversion's lines say otherwise.
        if(line MATCHES "^([^ :]+(:[^ :]+)?(, [^ :]+(:[^ :]+)?)*): (/.*)$")
            list(APPEND found "${CMAKE_MATCH_5}")
            string(REPLACE ", " ";" names "${CMAKE_MATCH_1}")
            list(APPEND holders ${names})
        endif()
    endforeach()
    set(missing "")
    foreach(path IN LISTS paths)
        if(NOT path IN_LIST found)
            list(APPEND missing "${path}")
        endif()
    endforeach()
    set(${result} "${holders}" PARENT_SCOPE)
    set(${unknown} "${missing}" PARENT_SCOPE)
endfunction()

packages_of("${system_inputs}" packages unknown)
# dpkg knows a file by the name its package installs it under, which a
# symbolic link on the way may hide.
if(unknown)
    set(resolved "")
    foreach(path IN LISTS unknown)
        file(REAL_PATH "${path}" real)
        list(APPEND resolved "${real}")
    endforeach()
    packages_of("${resolved}" more unknown)
    list(APPEND packages ${more})
endif()
if(unknown)
    list(JOIN unknown ", " unknown)
    message(FATAL_ERROR "RuntimeNotices.cmake: the link read ${unknown}, which no installed Debian package holds "
                        "(dpkg -S): the package cannot name the source of what the program carries from it")
endif()
list(REMOVE_DUPLICATES packages)
list(SORT packages)

# ---- Their sources ----

execute_process(
    COMMAND dpkg-query -W "-f=\${binary:Package}\t\${Package}\t\${source:Package}\t\${source:Version}\t\${Built-Using}\n"
            ${packages}
    OUTPUT_VARIABLE answer
    RESULT_VARIABLE status)
if(status)
    message(FATAL_ERROR "RuntimeNotices.cmake: dpkg-query -W ${packages} failed")
endif()
string(REPLACE "\n" ";" lines "${answer}")
set(built_using "")
set(sources "")
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([^\t]*)\t([^\t]*)\t([^\t]*)\t([^\t]*)\t([^\t]*)$")
        continue()
    endif()
    set(package "${CMAKE_MATCH_2}")
    set(source "${CMAKE_MATCH_3}")
    set(version "${CMAKE_MATCH_4}")
    set(its_built_using "${CMAKE_MATCH_5}")
    list(APPEND built_using "${source} (= ${version})")
    string(MAKE_C_IDENTIFIER "${source} ${version}" key)
    if(NOT DEFINED packages_${key})
        list(APPEND sources "${source}|${version}|${key}")
    endif()
    list(APPEND packages_${key} "${package}")
    if(NOT its_built_using STREQUAL "")
        string(REPLACE ", " ";" named "${its_built_using}")
        list(APPEND built_using ${named})
        set(built_from_${key} "${its_built_using}")
    endif()
endforeach()
list(REMOVE_DUPLICATES built_using)
list(SORT built_using)
list(JOIN built_using ", " built_using)
file(WRITE "${OUTPUT}/built-using" "${built_using}\n")

# ---- Their notices ----

set(listing "")
set(notices "")
set(licence_names MIT)
set(licence_paragraphs "")
set(licences_named "")
foreach(entry IN LISTS sources)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 source)
    list(GET entry 1 version)
    list(GET entry 2 key)
    list(REMOVE_DUPLICATES packages_${key})
    list(JOIN packages_${key} ", " named)
    string(APPEND listing "\n  ${source} ${version}: ${named}")
    if(DEFINED built_from_${key})
        string(APPEND listing ", itself built using ${built_from_${key}}")
    endif()
    # One notice a source, the copyright file of the first of its
    # packages: a source's packages share it.
    list(GET packages_${key} 0 first)
    set(notice "/usr/share/doc/${first}/copyright")
    if(NOT EXISTS "${notice}")
        message(FATAL_ERROR "RuntimeNotices.cmake: ${notice} is not on this machine, and it is the notice of "
                            "${source}, whose code the program carries")
    endif()
    file(READ "${notice}" text)
    string(APPEND notices "\n======== ${source} ${version}: ${notice}\n\n${text}")
    paragraph_text("${text}" text)
    string(APPEND licence_paragraphs "\nLicense: ${source}\n${text}\n")
    list(APPEND licence_names "${source}")
    string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9+-]+(\\.[0-9]+)*" named "${text}")
    list(APPEND licences_named ${named})
endforeach()
list(JOIN licence_names " and " expression)
paragraph_text("The program is linked statically: beside this project's code it carries
code of these Debian source packages, from the files of theirs that its
link read (the Built-Using field names them):
${listing}

Each licence paragraph named after one of them is its notice, the build
machine's /usr/share/doc/PACKAGE/copyright." comment)
file(WRITE "${OUTPUT}/copyright" "${header}
Files: ${PROGRAM}
Copyright: ${holders}
License: ${expression}
Comment:
${comment}
${mit_paragraph}${licence_paragraphs}")

# The licences the notices point to, each once, under the name it is
# linked from (GPL, GPL-3) read once.
set(full_texts "")
set(read "")
list(REMOVE_DUPLICATES licences_named)
list(SORT licences_named)
foreach(path IN LISTS licences_named)
    if(NOT EXISTS "${path}")
        continue()
    endif()
    file(REAL_PATH "${path}" real)
    if(real IN_LIST read)
        continue()
    endif()
    list(APPEND read "${real}")
    file(READ "${real}" text)
    cmake_path(GET real FILENAME name)
    string(APPEND full_texts "\n======== /usr/share/common-licenses/${name}\n\n${text}")
endforeach()
file(WRITE "${OUTPUT}/NOTICES" "The program is linked statically: beside its own code, under the MIT
licence of LICENSE, it carries code of these Debian source packages, from
the files of theirs that its link read:
${listing}

The notice of each follows, as Debian ships it
(/usr/share/doc/PACKAGE/copyright), and after them the full text of each
licence of /usr/share/common-licenses that they point to.
${notices}${full_texts}")
