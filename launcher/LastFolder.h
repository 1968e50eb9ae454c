// The game folder the launcher used last, kept in "zylcrew/zylcrew-open.conf" under the
// user's configuration folder (XDG_CONFIG_HOME, or ~/.config), as the line
// "lastGameFolder=<path>", the path's bytes percent-encoded so that any folder is kept as it is.
// The file is read and written as every outside file is (base::InputFile, base::OutputFile):
// a FIFO or a link planted in its place is neither waited on nor written through.
#pragma once

#include <QByteArray>
#include <QString>

namespace launcher {

class LastFolder
{
public:
    // The file under the given configuration folder; by default the user's.
    explicit LastFolder(const QString &configHome = QString());

    // The folder remembered (native bytes), or an empty array when there is none or the value
    // is no path (it holds an encoded NUL).
    QByteArray read() const;
    // Remembering is a convenience: a folder that cannot be written is left as it is.
    void write(const QByteArray &folder) const;

    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
};

} // namespace launcher
