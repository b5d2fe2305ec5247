# "orvane --help" and "orvane --version" answer on standard output and end with status 0,
# on a machine without a display and with no project at hand.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{QT_QPA_PLATFORM})

foreach(option --help -h --version)
    if(option STREQUAL "--version")
        set(expected "^orvane [0-9]+\\.[0-9]+")
    else()
        set(expected "^Usage: orvane .*--project DIR.*--headless.*--version")
    endif()
    execute_process(COMMAND ${ORVANE} --project ${WORK} ${option}
                    WORKING_DIRECTORY ${WORK} TIMEOUT 30
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${option}: status ${status}: ${err}")
    endif()
    if(NOT out MATCHES "${expected}")
        message(FATAL_ERROR "${option}: unexpected output: ${out}")
    endif()
    if(NOT err STREQUAL "")
        message(FATAL_ERROR "${option}: wrote to standard error: ${err}")
    endif()
endforeach()
