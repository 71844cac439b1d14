# Run by ctest: builds each layer probe (BUILD, PROBES as "target|REFUSED or BUILDS|header"
# separated by ";", FOLDERS the layers' folders) and checks that the build refuses exactly the includes it must, for
# the reason that the header cannot be found; then checks that no source of the layers'
# folders (under SOURCE) reaches another folder with a relative include
# ("../store/record.h"), which would go round the include roots.
set(failures "")
foreach(probe IN LISTS PROBES)
  string(REPLACE "|" ";" fields "${probe}")
  list(GET fields 0 target)
  list(GET fields 1 expect)
  list(GET fields 2 header)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD}" --target "${target}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(FIND "${output}" "${header}" named)
  if(expect STREQUAL "BUILDS")
    if(NOT status EQUAL 0)
      string(APPEND failures "${target}: including ${header} must build, and did not:\n${output}\n")
    endif()
  elseif(status EQUAL 0)
    string(APPEND failures "${target}: including ${header} must be refused, and built\n")
  elseif(named EQUAL -1 OR NOT output MATCHES "No such file or directory|file not found")
    string(APPEND failures "${target}: refused, but not for a missing ${header}:\n${output}\n")
  else()
    message(STATUS "${target}: refused as it must be")
  endif()
endforeach()

set(sources "")
foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE found RELATIVE "${SOURCE}" "${SOURCE}/${folder}/*.cpp" "${SOURCE}/${folder}/*.h")
  list(APPEND sources ${found})
endforeach()
list(REMOVE_DUPLICATES sources)
foreach(file IN LISTS sources)
  file(STRINGS "${SOURCE}/${file}" climbing REGEX "^[ \t]*#[ \t]*include[ \t]*\"\\.\\./")
  if(climbing)
    string(APPEND failures "${file}: an include climbs out of its folder: ${climbing}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
