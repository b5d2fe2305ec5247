# Runs "orvane --check" twice on a copy of the sample project: the first run creates the
# database with every table, the second executes no CREATE statement; both succeed.
file(REMOVE_RECURSE ${WORK})
file(COPY ${SAMPLE}/ DESTINATION ${WORK})
file(REMOVE ${WORK}/sqlite.db)
set(ENV{XDG_CONFIG_HOME} ${WORK}/.config)

execute_process(COMMAND ${ORVANE} --project ${WORK} --check
                RESULT_VARIABLE first_status OUTPUT_VARIABLE first_out ERROR_VARIABLE first_err)
message("${first_out}")
if(NOT first_status EQUAL 0)
    message(FATAL_ERROR "first run failed (${first_status}): ${first_err}")
endif()
if(NOT EXISTS ${WORK}/sqlite.db)
    message(FATAL_ERROR "sqlite.db was not created")
endif()
foreach(table companies countries people calls)
    if(NOT first_out MATCHES "executed: CREATE TABLE IF NOT EXISTS \"${table}\"")
        message(FATAL_ERROR "table ${table} was not created")
    endif()
endforeach()
if(NOT first_out MATCHES "DbConnected: true")
    message(FATAL_ERROR "not connected")
endif()

execute_process(COMMAND ${ORVANE} --project ${WORK} --check
                RESULT_VARIABLE second_status OUTPUT_VARIABLE second_out ERROR_VARIABLE second_err)
message("${second_out}")
if(NOT second_status EQUAL 0)
    message(FATAL_ERROR "second run failed (${second_status}): ${second_err}")
endif()
if(second_out MATCHES "CREATE")
    message(FATAL_ERROR "the second run executed a CREATE statement")
endif()
