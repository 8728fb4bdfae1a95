# kavelmir_header_check(target...)
#
# Builds, as part of every build, one translation unit per header listed in
# the targets' sources, holding nothing but that header, and one holding all
# of them: a header that needs another to be included first, or two headers
# that cannot be included together, stop the build. The list of headers is
# also written to header_list.txt for the test that checks that every header
# of the tree is listed.
function(kavelmir_header_check)
  set(headers)
  foreach(target IN LISTS ARGN)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.hpp$")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE absolute)
        cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
        list(APPEND headers ${relative})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  list(SORT headers)

  set(check_dir ${PROJECT_BINARY_DIR}/header_check)
  set(units)
  set(all "// Every product header at once.\n")
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER ${header} stem)
    set(unit ${check_dir}/${stem}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${header}\"\n" @ONLY)
    list(APPEND units ${unit})
    string(APPEND all "#include \"${header}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${check_dir}/all_headers.cpp CONTENT "${all}" @ONLY)
  list(JOIN headers "\n" header_lines)
  file(CONFIGURE OUTPUT ${check_dir}/header_list.txt CONTENT "${header_lines}\n" @ONLY)

  add_library(header_check OBJECT ${units} ${check_dir}/all_headers.cpp)
  target_include_directories(header_check PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(header_check PRIVATE project_warnings)
  set(KAVELMIR_HEADER_LIST ${check_dir}/header_list.txt PARENT_SCOPE)
endfunction()
