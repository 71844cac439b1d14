# Folders are layers: the code of a folder may include its own headers and those of the
# layers below it, never a header of a layer above. The table names, for each folder, the
# folders whose headers it may include besides its own:
#
#   app -> commands -> forms, menus -> console -> platform;  store -> platform;
#   tool -> interchange -> store/record.h (that header alone), platform;  tool -> store;
#   build_helpers: ZANTP.SCR's builder and the fuzz replay;  bench: the benchmarks.
#
# A layer's private folders hold what its own code alone may include: the others see the
# layer's folder without them (store/internal/: the data file, the page cache, the journal,
# the index builder and the insertion).
#
# A folder declares its layer with zantp_layer(<folder>) before its targets; they (and the
# folders below it, unless those declare their own) then compile with one include root that
# holds a link to each folder of its row and nothing else, so that an include of any other
# folder's header fails to compile ("No such file or directory").
set(ZANTP_LAYERS platform store console forms menus commands app interchange tool build_helpers bench)
set(ZANTP_LAYER_SEES_platform "")
set(ZANTP_LAYER_SEES_store platform)
set(ZANTP_LAYER_SEES_console platform)
set(ZANTP_LAYER_SEES_forms console platform)
set(ZANTP_LAYER_SEES_menus console platform)
set(ZANTP_LAYER_SEES_commands forms menus console store platform)
set(ZANTP_LAYER_SEES_app commands forms menus console store platform)
set(ZANTP_LAYER_SEES_interchange store/record.h platform)
set(ZANTP_LAYER_SEES_tool interchange store platform)
set(ZANTP_LAYER_SEES_build_helpers platform)
set(ZANTP_LAYER_SEES_bench tool interchange store platform)
set(ZANTP_LAYER_PRIVATE_store internal)

# Sets <out> to the include root of a layer, creating it in the build tree: a folder with a
# link, under its own name, to each folder that the layer sees (a folder still to be
# written gets its link too, so that it is held to the rule from its first file).
function(zantp_layer_root layer out)
  if(NOT DEFINED ZANTP_LAYER_SEES_${layer})
    message(FATAL_ERROR "zantp_layer: no layer \"${layer}\" in cmake/zantp_layers.cmake")
  endif()
  string(REPLACE "/" "_" name "${layer}")
  set(root "${PROJECT_BINARY_DIR}/layers/${name}")
  foreach(seen IN ITEMS ${layer} ${ZANTP_LAYER_SEES_${layer}})
    get_filename_component(parent "${root}/${seen}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(seen STREQUAL layer OR NOT DEFINED ZANTP_LAYER_PRIVATE_${seen})
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${seen}" "${root}/${seen}" SYMBOLIC)
      continue()
    endif()
    # Seen from outside: a folder of links to each of its entries but the private folders
    # (looked for again at each build, so that a new header is seen from its first use).
    if(IS_SYMLINK "${root}/${seen}")
      file(REMOVE "${root}/${seen}")
    endif()
    file(REMOVE_RECURSE "${root}/${seen}")
    file(MAKE_DIRECTORY "${root}/${seen}")
    file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}/${seen}"
         "${PROJECT_SOURCE_DIR}/${seen}/*")
    list(REMOVE_ITEM entries ${ZANTP_LAYER_PRIVATE_${seen}})
    foreach(entry IN LISTS entries)
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${seen}/${entry}" "${root}/${seen}/${entry}" SYMBOLIC)
    endforeach()
  endforeach()
  set(${out} "${root}" PARENT_SCOPE)
endfunction()

# Gives the targets of the calling folder the include root of its layer, in place of any
# that a parent folder set.
function(zantp_layer layer)
  zantp_layer_root(${layer} root)
  set_property(DIRECTORY PROPERTY INCLUDE_DIRECTORIES "${root}")
endfunction()

# A probe of the rule: an object file, built only on demand, of one source that includes
# <header> from the include root that <layer>'s folder uses (or, for a folder not written
# yet, would use). The test Layers.RefuseAnIncludeOfAHigherLayer builds each probe and
# expects REFUSED or BUILDS.
function(zantp_layer_probe layer header expect)
  string(MAKE_C_IDENTIFIER "layer_probe_${layer}_${header}" target)
  set(source "${PROJECT_BINARY_DIR}/layer_probes/${target}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "#include \"${header}\"\n")
  add_library(${target} OBJECT EXCLUDE_FROM_ALL "${source}")
  if(IS_DIRECTORY "${PROJECT_SOURCE_DIR}/${layer}")
    get_property(dirs DIRECTORY "${PROJECT_SOURCE_DIR}/${layer}" PROPERTY INCLUDE_DIRECTORIES)
  else()
    zantp_layer_root(${layer} dirs)
  endif()
  set_property(TARGET ${target} PROPERTY INCLUDE_DIRECTORIES "${dirs}")
  set_property(GLOBAL APPEND PROPERTY ZANTP_LAYER_PROBES "${target}|${expect}|${header}")
endfunction()
