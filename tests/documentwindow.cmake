quillmere_add_test(test_documentwindow documentwindow/tst_documentwindow.cpp)
quillmere_add_test(test_xmlelement documentwindow/tst_xmlelement.cpp)

# The same window under LeakSanitizer (gcc's liblsan); the suppressions
# cover leaks inside the toolkit's own libraries.
quillmere_add_test(test_documentwindow_leaks documentwindow/tst_documentwindow_leaks.cpp)
target_link_options(test_documentwindow_leaks PRIVATE -fsanitize=leak)
set_tests_properties(test_documentwindow_leaks PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/documentwindow/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0")
