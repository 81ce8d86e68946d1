// A program without libraries of ours, so that the process tests can copy it under a product's name.
//   record-args FILE ARGS...   writes each argument followed by a NUL byte into FILE
//   sleep SECONDS              waits
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "record-args") == 0)
    {
        // Written under another name and renamed, so the file appears complete.
        const std::string part = std::string(argv[2]) + ".part";
        FILE* file = std::fopen(part.c_str(), "wb");
        if (!file)
            return 1;
        for (int i = 3; i < argc; ++i)
            std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file);
        std::fclose(file);
        return std::rename(part.c_str(), argv[2]) == 0 ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "sleep") == 0)
    {
        ::sleep(static_cast<unsigned>(std::atoi(argv[2])));
        return 0;
    }
    return 64;
}
