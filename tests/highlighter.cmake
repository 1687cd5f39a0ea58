# XML colouring of text documents.
quillmere_add_test(test_xmlhighlighter test_xmlhighlighter.cpp)
# Colouring of the text views on demand, against colouring everything first.
quillmere_add_test(test_viewhighlighter test_viewhighlighter.cpp)
