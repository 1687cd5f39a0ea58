// The version block of an ELF executable. Compiled into the program itself
// (never into a library, where the linker could drop it), with the numbers
// given as comma-separated compile definitions.
#include "versionblock.h"

#ifndef QUILLMERE_FILE_VERSION_PARTS
#define QUILLMERE_FILE_VERSION_PARTS 1, 0, 0, 0
#endif
#ifndef QUILLMERE_PRODUCT_VERSION_PARTS
#define QUILLMERE_PRODUCT_VERSION_PARTS 1, 0, 0, 0
#endif

__attribute__((section(QUILLMERE_VERSION_SECTION), used))
const QuillmereVersionBlock quillmereVersionBlock = {
    { 'Q', 'M', 'V', 'E', 'R', 'S', 'N', '1' },
    { QUILLMERE_FILE_VERSION_PARTS },
    { QUILLMERE_PRODUCT_VERSION_PARTS }
};
