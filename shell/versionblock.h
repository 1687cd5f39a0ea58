#ifndef VERSIONBLOCK_H
#define VERSIONBLOCK_H

#include <cstdint>

// ELF builds have no version resource; instead the executable carries this
// block in a section of its own, which readFileVersion looks up by name.
#define QUILLMERE_VERSION_SECTION ".quillmere_version"

// Marks a block of ours, so that a section of the same name written by
// something else is not taken for a version.
#define QUILLMERE_VERSION_SIGNATURE "QMVERSN1"
enum { QuillmereVersionSignatureSize = 8 };

// Layout of the block: the signature, then the file version and the product
// version as four 16-bit numbers each (most significant first), stored in
// the byte order of the executable.
struct QuillmereVersionBlock
{
    char signature[QuillmereVersionSignatureSize];
    uint16_t fileVersion[4];
    uint16_t productVersion[4];
};

enum { QuillmereVersionBlockSize = 24 };
static_assert(sizeof(QuillmereVersionBlock) == QuillmereVersionBlockSize,
              "the version block has no padding");

#endif // VERSIONBLOCK_H
