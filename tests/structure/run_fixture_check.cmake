# Preprocesses one source with a target's include path into a depfile and
# runs include_check on it as an object of that target: -DCOMPILER
# -DINCLUDE_DIRS -DSOURCE -DDEPFILE -DCHECK -DARGS -DTARGET. Headers the
# include path does not reach count as found (-MG), so only include_check
# decides.
set(flags)
foreach(dir ${INCLUDE_DIRS})
  list(APPEND flags -I${dir})
endforeach()
execute_process(COMMAND ${COMPILER} -std=c++20 -M -MG -MF ${DEPFILE} ${flags} ${SOURCE}
                RESULT_VARIABLE compiled)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "the fixture ${SOURCE} does not preprocess")
endif()
execute_process(COMMAND ${CHECK} ${ARGS} --object-of ${TARGET} --depfile ${DEPFILE}
                RESULT_VARIABLE checked)
message("include_check: exit ${checked}")
