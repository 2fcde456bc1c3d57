# Control libraries: a control is a MODULE library that exports its class
# module and registers itself in a class registry file; the build registers
# what it builds.
#
# pv_add_control(target [SOURCES ...] [LIBS ...] [REGISTRY file] [NO_REGISTER])
#   Makes `target` a control library (or turns an existing MODULE target into
#   one), links the dispatch layer, hides every symbol but the exported
#   entries, and after each build registers it with pvregsvr in REGISTRY
#   (default: ${PV_CLASS_REGISTRY_FILE}). NO_REGISTER leaves registration to
#   whoever uses the library (tests that register into a file of their own).
function(pv_add_control target)
  cmake_parse_arguments(C "NO_REGISTER" "REGISTRY" "SOURCES;LIBS" ${ARGN})
  if(TARGET ${target})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "MODULE_LIBRARY")
      message(FATAL_ERROR "pv_add_control: ${target} must be a MODULE library")
    endif()
    if(C_SOURCES)
      target_sources(${target} PRIVATE ${C_SOURCES})
    endif()
  else()
    add_library(${target} MODULE ${C_SOURCES})
  endif()
  pv_target_defaults(${target})
  target_link_libraries(${target} PRIVATE pv_dispatch ${C_LIBS})
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
  if(NOT C_NO_REGISTER)
    set(registry "${PV_CLASS_REGISTRY_FILE}")
    if(C_REGISTRY)
      set(registry "${C_REGISTRY}")
    endif()
    add_dependencies(${target} pvregsvr)
    # Registration is not a leak check: the sanitizer build keeps quiet here.
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
              $<TARGET_FILE:pvregsvr> --registry "${registry}" $<TARGET_FILE:${target}>
      COMMENT "Registering ${target} in ${registry}"
      VERBATIM)
  endif()
endfunction()
