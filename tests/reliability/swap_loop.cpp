// Another program swapping a listed picture over and over: in the directory given, puts the FIFO
// "pipe" and then a fresh copy of the bitmap file given in the place of the name given, by turns,
// each by one rename. Says "swapping" once under way and stops when its input closes.
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

bool readAll(const std::string &path, std::vector<char> *bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + count);
    ::close(fd);
    return count == 0;
}

bool writeAll(const std::string &path, const std::vector<char> &bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    return ::close(fd) == 0 && written;
}

bool inputClosed()
{
    pollfd input{0, POLLIN, 0};
    return ::poll(&input, 1, 0) > 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4)
        return 2;
    const std::string directory = argv[1];
    const std::string target = directory + '/' + argv[2];
    const std::string pipe = directory + "/pipe";
    const std::string fifoTurn = directory + "/turn.fifo";
    const std::string bitmapTurn = directory + "/turn.bmp";
    std::vector<char> bitmap;
    if (!readAll(argv[3], &bitmap))
        return 1;
    std::puts("swapping");
    std::fflush(stdout);
    while (!inputClosed()) {
        if (::link(pipe.c_str(), fifoTurn.c_str()) != 0 || ::rename(fifoTurn.c_str(), target.c_str()) != 0)
            return 1;
        if (!writeAll(bitmapTurn, bitmap) || ::rename(bitmapTurn.c_str(), target.c_str()) != 0)
            return 1;
    }
    return 0;
}
