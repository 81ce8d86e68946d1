// Second process for the system-layer tests.
//   write-registry KEY NAME VALUE   writes a registry value; exit 0 on success
//   read-registry KEY NAME          prints the value's bytes; exit 2 when it is missing
//   lock NAME SECONDS               takes the single-instance lock, prints "locked" and holds it
#include "platform/system/RegistryKey.h"
#include "platform/system/SingleInstanceLock.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 64;
    const std::string mode = argv[1];
    if (mode == "write-registry" && argc == 5)
    {
        RegistryKey key;
        if (key.Create(argv[2]) != ERROR_SUCCESS)
            return 1;
        return key.SetStringValue(argv[3], argv[4]) == ERROR_SUCCESS ? 0 : 1;
    }
    if (mode == "read-registry" && argc == 4)
    {
        RegistryKey key;
        CString value;
        if (key.Open(argv[2]) != ERROR_SUCCESS || key.QueryStringValue(argv[3], value) != ERROR_SUCCESS)
            return 2;
        std::fwrite(value.GetString(), 1, static_cast<size_t>(value.GetLength()), stdout);
        return 0;
    }
    if (mode == "lock" && argc == 4)
    {
        SingleInstanceLock lock(argv[2]);
        if (!lock.TryLock())
            return 1;
        std::printf("locked\n");
        std::fflush(stdout);
        ::sleep(static_cast<unsigned>(std::atoi(argv[3])));
        return 0;
    }
    return 64;
}
