# Main window, start-up and the executable's version.

quillmere_add_test(test_mainwindow mainwindow/test_mainwindow.cpp)

if(NOT WIN32 AND NOT APPLE)
    # Copies of the program with a start-up probe linked in, each with its
    # own version block (or none).
    function(mainwindow_add_probe name)
        add_executable(${name} ${PROJECT_SOURCE_DIR}/shell/main.cpp
                       ${CMAKE_CURRENT_SOURCE_DIR}/mainwindow/startupprobe.cpp)
        target_link_libraries(${name} PRIVATE quillmere_shell quillmere_document quillmere_images)
        if(ARGC GREATER 1)
            quillmere_add_version_block(${name} ${ARGV1} ${ARGV2})
        endif()
    endfunction()
    mainwindow_add_probe(probe_version_none)
    mainwindow_add_probe(probe_version_3_12 3.12.0.7 4.0.0.0)
    mainwindow_add_probe(probe_version_1_2 1.2.0.0 1.2.0.0)
    mainwindow_add_probe(probe_version_65535 65535.65535.0.65535 65535.65535.65535.65535)

    quillmere_add_test(test_fileversion mainwindow/test_fileversion.cpp)
    add_dependencies(test_fileversion quillmere probe_version_none probe_version_3_12
                     probe_version_1_2 probe_version_65535)
    target_compile_definitions(test_fileversion PRIVATE
        QM_PROBE_NOBLOCK="$<TARGET_FILE:probe_version_none>"
        QM_PROBE_3_12="$<TARGET_FILE:probe_version_3_12>"
        QM_PROBE_1_2="$<TARGET_FILE:probe_version_1_2>"
        QM_PROBE_65535="$<TARGET_FILE:probe_version_65535>"
        QM_PROGRAM="$<TARGET_FILE:quillmere>"
        QM_PROGRAM_VERSION="${QUILLMERE_FILE_VERSION}")
endif()

if(UNIX AND NOT APPLE)
    # The Windows resource script and version reader, built with MinGW.
    add_test(NAME mainwindow_mingw
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/mainwindow/mingw-check.sh
                     ${PROJECT_BINARY_DIR}/shell/quillmere.rc
                     ${PROJECT_SOURCE_DIR}/shell
                     ${CMAKE_CURRENT_SOURCE_DIR}/mainwindow/versiondriver.cpp
                     ${CMAKE_CURRENT_BINARY_DIR}/mingw-check
                     ${QUILLMERE_FILE_VERSION} ${QUILLMERE_PRODUCT_VERSION})
    set_tests_properties(mainwindow_mingw PROPERTIES SKIP_RETURN_CODE 77)

    # The real program under Xvfb, driven with xdotool; its screenshots are left
    # in the build folder (tests/e2e).
    add_test(NAME mainwindow_end_to_end
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/mainwindow/e2e.sh
                     $<TARGET_FILE:quillmere>
                     ${CMAKE_CURRENT_SOURCE_DIR}/data/mainwindow
                     ${CMAKE_CURRENT_BINARY_DIR}/e2e)
    set_tests_properties(mainwindow_end_to_end PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 200
                         RUN_SERIAL ON)

    # What cmake --install puts in place.
    add_test(NAME mainwindow_install
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/mainwindow/install-check.sh
                     ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/install-check)
endif()
