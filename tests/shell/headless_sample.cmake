# Runs the sample project for real without a display: its script enters a person, saves,
# searches and prints what it found, then ends the program.
file(REMOVE_RECURSE ${WORK})
file(COPY ${SAMPLE}/ DESTINATION ${WORK})
file(REMOVE ${WORK}/sqlite.db)
set(ENV{XDG_CONFIG_HOME} ${WORK}/.config)

execute_process(COMMAND ${ORVANE} --project ${WORK} --headless /selftest
                TIMEOUT 60
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
message("${err}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the headless run failed (${status})")
endif()
foreach(expected "found 1 person\\(s\\)" "Lovelace, Ada <ada@example.org>")
    if(NOT out MATCHES "${expected}")
        message(FATAL_ERROR "missing from the output: ${expected}")
    endif()
endforeach()
