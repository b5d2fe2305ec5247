# Runs the project of tests/fixtures/legacy-script without a display: a script written for
# the Windows runtime, whose main form's show procedure drives every event of the project.
# Each event procedure writes a line "> ..."; they must all come, in this order.
file(REMOVE_RECURSE ${WORK})
file(COPY ${PROJECT}/ DESTINATION ${WORK})
set(ENV{XDG_CONFIG_HOME} ${WORK}/.config)

execute_process(COMMAND ${ORVANE} --project ${WORK} --headless
                TIMEOUT 30
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
message("${err}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the headless run failed (${status})")
endif()
if(out MATCHES "Script error" OR err MATCHES "Script error")
    message(FATAL_ERROR "the script did not compile")
endif()
set(expected
    "> показ Start"
    "> статусов 3"
    "> DoClick кнопкаОтчет False"
    "> отчёт ОТД-7-"
    "> печать копий=0 принтер=|"
    "> после печати False"
    "> статус в работе action=|"
    "> задач 1"
    "> клиент Иван sender=|"
    "> срочно True"
    "> отчёты открыты фОтчеты"
    "> итог ОТД Иван"
    "> отчёты закрыты False"
    "> ответ да=True"
    "> ответ 6"
    "> итого 15")
set(from 0)
foreach(line ${expected})
    string(SUBSTRING "${out}" ${from} -1 rest)
    string(FIND "${rest}" "${line}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "missing, or out of order, in the output: ${line}")
    endif()
    math(EXPR from "${from} + ${at}")
endforeach()
