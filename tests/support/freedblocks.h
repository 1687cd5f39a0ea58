#ifndef FREEDBLOCKS_H
#define FREEDBLOCKS_H

// Small blocks freed between blocks still in use, as a closed document's
// model leaves the heap: their pages stay resident until the heap is told
// to give them back.
#include <cstdlib>
#include <cstring>
#include <vector>

class FreedBlocks
{
public:
    // About p_Megabytes freed; one block in 256 stays, so that no freed run
    // reaches the heap's end, where glibc would give it back by itself.
    explicit FreedBlocks(int p_Megabytes)
        : blocks(size_t(p_Megabytes) * 10000)
    {
        for (char *&block : blocks) {
            block = static_cast<char *>(std::malloc(100));
            std::memset(block, 1, 100);
        }
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (i % 256 != 255) {
                std::free(blocks[i]);
                blocks[i] = nullptr;
            }
        }
    }
    ~FreedBlocks()
    {
        for (char *block : blocks)
            std::free(block);
    }

private:
    std::vector<char *> blocks;
};

#endif // FREEDBLOCKS_H
