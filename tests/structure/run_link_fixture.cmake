# Runs include_check's layer rule on a copy of the targets file in which
# TARGET also links ADD: -DTARGETS -DTARGET -DADD -DCOPY -DCHECK -DARGS. The
# changed line follows the real ones, and a later line of a target replaces
# an earlier one.
file(READ ${TARGETS} table)
string(REGEX MATCH "(^|\n)${TARGET}\t[^\n]*" line "${table}")
string(STRIP "${line}" line)
if(line STREQUAL "")
  message(FATAL_ERROR "${TARGET} is not in ${TARGETS}")
endif()
# The fifth field holds the links.
string(REGEX REPLACE "^([^\t]*\t[^\t]*\t[^\t]*\t[^\t]*\t)" "\\1${ADD};" changed "${line}")
file(WRITE ${COPY} "${table}${changed}\n")
list(TRANSFORM ARGS REPLACE "^${TARGETS}$" "${COPY}")
execute_process(COMMAND ${CHECK} ${ARGS} --object-of ${TARGET} --depfile /dev/null
                RESULT_VARIABLE checked)
message("include_check: exit ${checked}")
