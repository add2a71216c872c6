# Puts the shipped files of one folder (report templates, example workbooks) into the program
# folder without ever replacing one the operator changed there:
#   cmake -DSOURCE=<shipped folder> -DTARGET=<program folder's copy> -P install-shipped.cmake
# A manifest in TARGET records the hash of every file as it was installed. A shipped file is
# copied where there is none, and replaces the copy only while that copy is still byte for byte
# what was installed; a copy that differs from its record, or has no record and differs from the
# shipped file, is the operator's and stays. Deleting a copy brings the shipped file back.
# Builds from before the manifest left no record: -DHISTORY=<file> lists ("hash name" a line)
# every earlier shipped version, and a copy with no record that is one of them is still ours.
cmake_minimum_required(VERSION 3.22)

if(NOT SOURCE OR NOT TARGET)
    message(FATAL_ERROR "install-shipped.cmake needs -DSOURCE=<folder> -DTARGET=<folder>")
endif()

set(manifest "${TARGET}/.shipped-files")
file(MAKE_DIRECTORY "${TARGET}")

# Reads a list of "SHA-256 name" lines into <prefix>_<MD5 of name>, a list of hashes per name.
function(read_hashes file prefix)
    if(NOT file OR NOT EXISTS "${file}")
        return()
    endif()
    file(STRINGS "${file}" lines ENCODING UTF-8)
    foreach(line IN LISTS lines)
        string(LENGTH "${line}" length)
        if(length GREATER 65)
            string(SUBSTRING "${line}" 0 64 hash)
            string(SUBSTRING "${line}" 65 -1 name)
            string(MD5 key "${name}")
            list(APPEND "${prefix}_${key}" "${hash}")
            set("${prefix}_${key}" "${${prefix}_${key}}" PARENT_SCOPE)
        endif()
    endforeach()
endfunction()

# The manifest: each file's hash as installed. The history: earlier shipped versions.
read_hashes("${manifest}" recorded)
read_hashes("${HISTORY}" earlier)

file(GLOB_RECURSE shipped_files LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/*")
list(SORT shipped_files)
set(records "")
foreach(name IN LISTS shipped_files)
    set(source_file "${SOURCE}/${name}")
    set(target_file "${TARGET}/${name}")
    string(MD5 key "${name}")
    set(recorded "${recorded_${key}}")
    file(SHA256 "${source_file}" shipped)
    set(install FALSE)
    set(keep "${shipped}")
    if(NOT EXISTS "${target_file}")
        set(install TRUE)
    else()
        file(SHA256 "${target_file}" present)
        if(present STREQUAL shipped)
            # Already the shipped file: nothing to copy.
        elseif(recorded AND present STREQUAL recorded)
            set(install TRUE)
        elseif(NOT recorded AND present IN_LIST "earlier_${key}")
            # Installed by a build from before the manifest and never changed since.
            set(install TRUE)
        else()
            # The operator's own: kept, and its record too, so it is never taken for ours.
            set(keep "${recorded}")
            message(STATUS "kept the changed ${target_file}")
        endif()
    endif()
    if(install)
        # Through a temporary file: an interrupted copy never leaves half a template behind.
        get_filename_component(folder "${target_file}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(COPY_FILE "${source_file}" "${target_file}.installing")
        file(RENAME "${target_file}.installing" "${target_file}")
    endif()
    if(keep)
        string(APPEND records "${keep} ${name}\n")
    endif()
endforeach()

set(old_records "")
if(EXISTS "${manifest}")
    file(READ "${manifest}" old_records)
endif()
if(NOT records STREQUAL old_records)
    file(WRITE "${manifest}.installing" "${records}")
    file(RENAME "${manifest}.installing" "${manifest}")
endif()
