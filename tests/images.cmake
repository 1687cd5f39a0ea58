# The compiled-in image collection and the program that draws it.
quillmere_add_test(test_images test_images.cpp)
target_link_libraries(test_images PRIVATE Qt5::Gui)
target_compile_definitions(test_images PRIVATE DRAWIMAGES_PATH="$<TARGET_FILE:drawimages>")
add_dependencies(test_images drawimages)
