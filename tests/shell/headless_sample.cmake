# Runs the sample project for real without a display: its script enters a person, prints
# the person's card, saves, searches, prints what it found and the list report, then ends
# the program. The reports come as PDF files, read back as text.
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

# Reports without a user are written as PDF files; their paths are the error output's
# lines that end in ".pdf", the card's first.
string(REGEX MATCHALL "[^\n]*\\.pdf" pdfs "${err}")
list(LENGTH pdfs count)
if(NOT count EQUAL 2)
    message(FATAL_ERROR "expected two report files, got: ${pdfs}")
endif()
set(texts "")
foreach(pdf ${pdfs})
    execute_process(COMMAND pdftotext -layout ${pdf} - OUTPUT_VARIABLE text RESULT_VARIABLE rc)
    file(REMOVE ${pdf})
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "pdftotext could not read ${pdf}")
    endif()
    list(APPEND texts "${text}")
endforeach()
list(GET texts 0 card)
list(GET texts 1 people)
foreach(expected "Lovelace Ada" "E-mail: ada@example.org")
    if(NOT card MATCHES "${expected}")
        message(FATAL_ERROR "missing from the card report: ${expected}\n${card}")
    endif()
endforeach()
foreach(expected "People by company" "Lovelace Ada +ada@example.org" "People in this company: 1"
        "People listed: 1 \\(One\\)" "Page 1 of 1")
    if(NOT people MATCHES "${expected}")
        message(FATAL_ERROR "missing from the list report: ${expected}\n${people}")
    endif()
endforeach()
