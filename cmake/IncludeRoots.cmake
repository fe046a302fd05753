# Per-target include folders. Every header is included by its path from the repository root
# ("driver/support/folders.h"), yet no target gets the root itself: each library has an include
# folder of its own in the build tree, <build>/include/<target>, holding links to the headers of
# its own source folders only, and exports it. A target so sees the headers of exactly the
# targets it links (and of those they link publicly); an include of any other folder does not
# compile. A folder's headers are linked one by one, so a folder inside another (platform/automation/win
# in platform/automation) stays with the target that builds it.
#
# halcyra_include_root(<target> [FOLDERS <folder>...] [HEADERS <header>...] [PRIVATE])
#   FOLDERS  source folders, from the repository root, whose headers are the target's (default:
#            the folder of the calling CMakeLists.txt)
#   HEADERS  single headers of another folder the target builds some sources of
#   PRIVATE  for the target's own sources only (a module nothing links, the internals of a
#            library): <build>/include/<target>.private
# A second call for the same target adds to its folder.
set(HALCYRA_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)
set_property(GLOBAL PROPERTY HALCYRA_INCLUDE_ROOT_TARGETS "")
set_property(GLOBAL PROPERTY HALCYRA_INCLUDE_ROOT_NAMES "")

function(halcyra_include_root target)
  cmake_parse_arguments(ARG "PRIVATE" "" "FOLDERS;HEADERS" ${ARGN})
  if(NOT ARG_FOLDERS AND NOT ARG_HEADERS)
    file(RELATIVE_PATH ARG_FOLDERS ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(root_name ${target})
  if(ARG_PRIVATE)
    set(root_name ${target}.private)
  endif()
  set(root ${HALCYRA_INCLUDE_ROOTS}/${root_name})
  set(headers "")
  foreach(folder IN LISTS ARG_FOLDERS)
    # A header added or removed later reconfigures the build.
    file(GLOB found CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND headers ${found})
    # Links of headers that moved away go with them.
    file(GLOB stale LIST_DIRECTORIES false ${root}/${folder}/*)
    if(stale)
      file(REMOVE ${stale})
    endif()
  endforeach()
  list(APPEND headers ${ARG_HEADERS})
  foreach(header IN LISTS headers)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "halcyra_include_root(${target}): no header ${header}")
    endif()
    get_filename_component(folder ${header} DIRECTORY)
    file(MAKE_DIRECTORY ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${root}/${header} SYMBOLIC)
    set_property(GLOBAL APPEND PROPERTY HALCYRA_INCLUDE_ROOT_FOLDERS_${root_name} ${folder})
  endforeach()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(ARG_PRIVATE)
    set(scope PRIVATE)
  else()
    set(scope PUBLIC)
  endif()
  get_property(known GLOBAL PROPERTY HALCYRA_INCLUDE_ROOT_NAMES)
  if(NOT root_name IN_LIST known)
    target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${root}>)
    set_property(GLOBAL APPEND PROPERTY HALCYRA_INCLUDE_ROOT_NAMES ${root_name})
  endif()
  get_property(targets GLOBAL PROPERTY HALCYRA_INCLUDE_ROOT_TARGETS)
  if(NOT target IN_LIST targets)
    set_property(GLOBAL APPEND PROPERTY HALCYRA_INCLUDE_ROOT_TARGETS ${target})
  endif()
endfunction()

# For <target>, which builds some of <of>'s sources itself or tests its internals without
# linking it: the include folders a dependent of <of> gets, or <of>'s private root when it names
# one ("automation.private").
function(halcyra_use_include_root target of)
  if(TARGET ${of})
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${of},INTERFACE_INCLUDE_DIRECTORIES>)
  else()
    target_include_directories(${target} PRIVATE ${HALCYRA_INCLUDE_ROOTS}/${of})
  endif()
endfunction()

# Every target of <dir> and the folders below it, into <out>.
function(halcyra_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    halcyra_targets_below(${subdir} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# <build>/include-roots.txt for the check of tests/layering, a line per target that compiles:
# its own folders (none but for the targets with an include root), those of them it exports,
# the targets it links directly that have one, and every include folder it compiles with.
function(halcyra_write_include_roots)
  get_property(rooted GLOBAL PROPERTY HALCYRA_INCLUDE_ROOT_TARGETS)
  halcyra_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(content "# target | own folders | exported folders | linked targets with an include root | include folders\n")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "GLOBAL_TARGET")
      continue()
    endif()
    get_property(exported GLOBAL PROPERTY HALCYRA_INCLUDE_ROOT_FOLDERS_${target})
    get_property(private GLOBAL PROPERTY HALCYRA_INCLUDE_ROOT_FOLDERS_${target}.private)
    set(folders ${exported} ${private})
    list(REMOVE_DUPLICATES folders)
    list(REMOVE_DUPLICATES exported)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
      set(property INTERFACE_INCLUDE_DIRECTORIES)
    else()
      get_target_property(links ${target} LINK_LIBRARIES)
      set(property INCLUDE_DIRECTORIES)
    endif()
    set(linked "")
    foreach(link IN LISTS links)
      if(TARGET "${link}")
        get_target_property(aliased ${link} ALIASED_TARGET)
        if(aliased)
          set(link ${aliased})
        endif()
        if(link IN_LIST rooted)
          list(APPEND linked ${link})
        endif()
      endif()
    endforeach()
    list(JOIN folders " " folders)
    list(JOIN exported " " exported)
    list(JOIN linked " " linked)
    string(APPEND content
      "${target} | ${folders} | ${exported} | ${linked} | $<JOIN:$<TARGET_PROPERTY:${target},${property}>, >\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/include-roots.txt CONTENT "${content}")
endfunction()

# The tests', benchmarks' and fuzz targets' own helpers ("tests/support/temp_folder.h") for
# <target>, which is one of them (PUBLIC: for the tests that link it too), and the platform
# fixture they stand on (halcyra_test_platform, tests/support/platform_fixture.h): their folders
# are no layer, and the product's headers still come only with the targets linked.
set(HALCYRA_TEST_INCLUDE_ROOT ${HALCYRA_INCLUDE_ROOTS}/halcyra_tests)
foreach(folder IN ITEMS tests bench fuzz)
  file(MAKE_DIRECTORY ${HALCYRA_TEST_INCLUDE_ROOT})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${HALCYRA_TEST_INCLUDE_ROOT}/${folder} SYMBOLIC)
endforeach()
function(halcyra_test_includes target)
  set(scope PRIVATE)
  if(ARGN STREQUAL "PUBLIC")
    set(scope PUBLIC)
  endif()
  target_include_directories(${target} ${scope} ${HALCYRA_TEST_INCLUDE_ROOT})
  if(NOT target STREQUAL "halcyra_test_platform")
    target_link_libraries(${target} ${scope} halcyra_test_platform)
  endif()
endfunction()
