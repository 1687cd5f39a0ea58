# The shell's widgets: strip entry, documents strip, find and about dialogs.
quillmere_add_test(shellwidgets_entry shellwidgets/tst_stripentry.cpp)
quillmere_add_test(shellwidgets_strip shellwidgets/tst_documentsstrip.cpp)
quillmere_add_test(shellwidgets_find shellwidgets/tst_finddialog.cpp)
quillmere_add_test(shellwidgets_about shellwidgets/tst_aboutdialog.cpp)
