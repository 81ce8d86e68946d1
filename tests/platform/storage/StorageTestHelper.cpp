// Second process for the storage tests: "open PATH" exits 0 when the storage could be opened, else 1.
#include "platform/storage/CompoundStorage.h"

#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "open") != 0)
        return 64;
    return CompoundStorage::Open(argv[2]) ? 0 : 1;
}
