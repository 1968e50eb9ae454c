// A file descriptor owned by one scope: closed when the scope ends, whatever happens.
#pragma once

#include <unistd.h>

namespace base {

class FileDescriptor
{
public:
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~FileDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    // Negative when the open it was given failed.
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

} // namespace base
