// The game folder the launcher used last, kept in "zylcrew/zylcrew-open.conf" under the
// user's configuration folder (XDG_CONFIG_HOME, or ~/.config).
#pragma once

#include <QString>

namespace launcher {

class LastFolder
{
public:
    // The file under the given configuration folder; by default the user's.
    explicit LastFolder(const QString &configHome = QString());

    // The folder remembered, or an empty string when there is none.
    QString read() const;
    // Remembering is a convenience: a folder that cannot be written is left as it is.
    void write(const QString &folder) const;

    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
};

} // namespace launcher
