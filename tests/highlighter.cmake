# XML colouring of text documents.
quillmere_add_test(test_xmlhighlighter test_xmlhighlighter.cpp)
