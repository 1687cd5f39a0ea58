#ifndef FILESIZELIMIT_H
#define FILESIZELIMIT_H

#include <sys/resource.h>

// Keeps every file this process writes below a size while it lives: writes
// past it fail with "File too large", as on a full disk, for any user.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();

private:
    rlimit saved;
    void (*previousHandler)(int);
};

#endif // FILESIZELIMIT_H
