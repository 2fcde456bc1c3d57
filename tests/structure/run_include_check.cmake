# Runs include_check on the build's deps log (what the compiler read for
# every object): -DNINJA -DBUILD_DIR -DCHECK -DARGS (include_check's options).
execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t deps
                COMMAND ${CHECK} ${ARGS} --deps /dev/stdin
                RESULT_VARIABLE results)
foreach(result ${results})
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the include rule does not hold (see above)")
  endif()
endforeach()
