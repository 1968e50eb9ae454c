// Another program racing the editor for a file name: by turns makes the name a symbolic link to
// the target, over whatever is there, and removes it, pausing the given number of microseconds
// after each, for the given number of seconds. Says "looping" once the link is first in place.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 5)
        return 2;
    const std::string target = argv[1];
    const std::string link = argv[2];
    const std::string temporary = link + ".relink";
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(std::atof(argv[3]) * 1000));
    const long pause = std::atol(argv[4]);
    bool told = false;
    for (unsigned long turn = 0; std::chrono::steady_clock::now() < end; ++turn) {
        if (turn % 2 == 0) {
            // A rename puts the link in place even over a file the editor has just made.
            ::unlink(temporary.c_str());
            if (::symlink(target.c_str(), temporary.c_str()) == 0)
                std::rename(temporary.c_str(), link.c_str());
            if (!told) {
                std::puts("looping");
                std::fflush(stdout);
                told = true;
            }
        } else {
            ::unlink(link.c_str());
        }
        if (pause > 0)
            ::usleep(useconds_t(pause));
    }
    ::unlink(temporary.c_str());
    return 0;
}
