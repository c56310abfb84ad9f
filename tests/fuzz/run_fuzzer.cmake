# Runs one fuzz target for SECONDS seconds on a copy of its seed corpus in
# WORK, so that neither the inputs it adds nor the crash files it writes land
# in the source tree; its temporary working directory, which a crash leaves
# behind, is made there too. Fails when the fuzzer does.
#   cmake -DFUZZER=... -DSEEDS=... -DWORK=... -DSECONDS=... -DMAX_LEN=... -P run_fuzzer.cmake

foreach(var FUZZER SEEDS WORK SECONDS MAX_LEN)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "run_fuzzer.cmake needs -D${var}=...")
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts ${WORK}/tmp)
file(GLOB seeds ${SEEDS}/*)
file(COPY ${seeds} DESTINATION ${WORK}/corpus)

execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${WORK}/tmp
        ${FUZZER}
        -max_total_time=${SECONDS}
        -timeout=10
        -rss_limit_mb=2048
        -max_len=${MAX_LEN}
        -print_final_stats=1
        -artifact_prefix=${WORK}/artifacts/
        ${WORK}/corpus
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE result)

file(GLOB artifacts ${WORK}/artifacts/*)
if(NOT result EQUAL 0 OR artifacts)
    message(FATAL_ERROR "${FUZZER} failed (${result}); inputs that made it fail: ${artifacts}")
endif()
